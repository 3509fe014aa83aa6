/*
 * Lets the user pick a sprite file one folder at a time: an editable combo of the folder's
 * ancestors, an icon list of subfolders and sprite files, and a preview panel. ChangeDirectory
 * normalises a path and RefreshFileList rebuilds the list together with thumbs_, whose slot index
 * each file item stores under Qt::UserRole while folders store -1. The item delegate fetches
 * thumbnails through Thumbnail, which reads a file's first frame once, on first request. Selecting
 * a file loads it into preview_, which feeds both the timed animation and the stacked strip of all
 * frames. The folder is read from an INI file at construction and written back in done.
 */
#include "dialogs/FormOpen.h"

#include "base/AppPaths.h"
#include "base/Error.h"
#include "base/FileIO.h"
#include "dialogs/OpenItemDelegate.h"
#include "document/FirstFrameImage.h"
#include "document/KQF.h"
#include "document/KQLoader.h"
#include "raster/Blend.h"
#include "raster/Checker.h"
#include "widgets/ImageView.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <system_error>

namespace kq {

namespace fs = std::filesystem;

namespace {

// Side of the checker picture laid under the 158-pixel preview view.
constexpr int kCheckerSize = 192;
// The all-frames strip stops before its picture would pass this many pixels.
constexpr qint64 kMaxStripPixels = qint64{64} << 20;

// The error_code overload makes a missing or unreadable path give false instead of throwing.
bool IsDirectory(const fs::path &path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// The file-system root has no parent folder to go up to.
bool HasParent(const fs::path &dir) {
  // For example "/home" has a relative part and a parent, while "/" has none.
  return dir.has_relative_path();
}

} // namespace

TFrmOpen::TFrmOpen(QWidget *parent, fs::path iniPath) : QDialog(parent), iniPath_(std::move(iniPath)) {
  setWindowTitle(QStringLiteral(" Open File"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  resize(670, 468);
  // An empty path given by the caller falls back to the shared state file.
  if (iniPath_.empty())
    iniPath_ = StateFilePath("opendialog.ini");

  auto *grid = MakeChild<QGridLayout>(this);
  auto *top = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  ShellComboBox = MakeChild<QComboBox>(this);
  ShellComboBox->setEditable(true);
  ShellComboBox->setInsertPolicy(QComboBox::NoInsert);
  ShellComboBox->setMaxVisibleItems(8);
  UpFolderButton = MakeChild<QToolButton>(this);
  UpFolderButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
  UpFolderButton->setToolTip(QStringLiteral("Up Directory"));
  // Enabled again only when a listing adds the ".." entry.
  UpFolderButton->setEnabled(false);
  top->addWidget(ShellComboBox, 1);
  top->addWidget(UpFolderButton);
  grid->addLayout(top, 0, 0);

  FileList = MakeChild<QListWidget>(this);
  FileList->setViewMode(QListView::IconMode);
  FileList->setMovement(QListView::Static);
  FileList->setResizeMode(QListView::Adjust);
  FileList->setWrapping(true);
  FileList->setGridSize(TOpenItemDelegate::CellSize());
  FileList->setUniformItemSizes(true);
  FileList->setSelectionMode(QAbstractItemView::SingleSelection);
  // The delegate gets a callback, so thumbnails are read only for the items it asks about.
  FileList->setItemDelegate(
      MakeChild<TOpenItemDelegate>(this, [this](int index) { return Thumbnail(index); }));
  FileList->setStyleSheet(QStringLiteral("QListWidget { background: rgb(233, 233, 233); }"));
  // Mouse tracking lets eventFilter see plain mouse moves over the list, which give it focus; the
  // list itself is filtered for Return and Enter.
  FileList->viewport()->setMouseTracking(true);
  FileList->installEventFilter(this);
  FileList->viewport()->installEventFilter(this);
  grid->addWidget(FileList, 1, 0);

  auto *bottom = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  FileNameEdit = MakeChild<QLineEdit>(this);
  // Filled only by selecting a file, never typed; its text decides whether Ok is enabled.
  FileNameEdit->setEnabled(false);
  OkButton = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  CloseButton = MakeChild<QPushButton>(this, QStringLiteral("Cancel"));
  // Neither button becomes default when focused, leaving Return in the list to eventFilter.
  OkButton->setAutoDefault(false);
  CloseButton->setAutoDefault(false);
  bottom->addWidget(FileNameEdit, 1);
  bottom->addWidget(OkButton);
  bottom->addWidget(CloseButton);
  grid->addLayout(bottom, 2, 0, 1, 2);

  auto *side = MakeChild<QVBoxLayout>(static_cast<QWidget *>(nullptr));
  auto *previewPanel = MakeChild<QFrame>(this);
  previewPanel->setFrameShape(QFrame::StyledPanel);
  previewPanel->setFixedSize(160, 160);
  // Both views share one rectangle: the checker underneath, the centred, proportionally scaled
  // preview on top.
  CheckBGImage = MakeChild<TImageView>(previewPanel);
  CheckBGImage->setGeometry(1, 1, 158, 158);
  PreviewImage = MakeChild<TImageView>(previewPanel);
  PreviewImage->setGeometry(1, 1, 158, 158);
  PreviewImage->SetCenter(true);
  PreviewImage->SetStretch(true);
  PreviewImage->SetProportional(true);
  side->addWidget(previewPanel, 0, Qt::AlignHCenter);
  ScrollBox = MakeChild<QScrollArea>(this);
  ScrollBox->setFixedWidth(193);
  ScrollBox->setMinimumHeight(241);
  ScrollBox->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  // Created without a parent; setWidget makes the scroll area its owner.
  PreviewAllImg = MakeChild<TImageView>(static_cast<QWidget *>(nullptr));
  ScrollBox->setWidget(PreviewAllImg);
  side->addWidget(ScrollBox, 1);
  grid->addLayout(side, 0, 1, 2, 1);

  PreviewTimer = MakeChild<QTimer>(this);
  // Each animation frame is shown for 350 ms.
  PreviewTimer->setInterval(350);

  connect(UpFolderButton, &QToolButton::clicked, this, &TFrmOpen::UpFolderButtonClick);
  connect(ShellComboBox, &QComboBox::activated, this, &TFrmOpen::ShellComboBoxChange);
  connect(ShellComboBox->lineEdit(), &QLineEdit::returnPressed, this, &TFrmOpen::ShellComboBoxKeyPress);
  connect(FileList, &QListWidget::itemSelectionChanged, this, &TFrmOpen::FileListItemSelectionsChanged);
  connect(FileList, &QListWidget::itemDoubleClicked, this, [this] { OpenSelected(); });
  connect(FileNameEdit, &QLineEdit::textChanged, this, &TFrmOpen::FileNameEditChange);
  connect(OkButton, &QPushButton::clicked, this, [this] {
    Accepted = true;
    accept();
  });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(PreviewTimer, &QTimer::timeout, this, &TFrmOpen::PreviewTimerTimer);

  // FormCreate.
  CheckBGImage->SetPicture(ToQImage(TileToSize(Checker8(), kCheckerSize, kCheckerSize)));
  // The name field is still empty here, so this disables Ok.
  FileNameEditChange();
  const QString exeDir = FromPath(ExecutableDir());
  QSettings ini(FromPath(iniPath_), QSettings::IniFormat);
  // The executable's folder is the default when no folder was saved, and also the fallback when
  // the saved one no longer exists.
  fs::path start = ToPath(ini.value(QStringLiteral("Main/Directory"), exeDir).toString());
  if (!IsDirectory(start))
    start = ExecutableDir();
  ChangeDirectory(start);
}

TFrmOpen::~TFrmOpen() = default;

bool TFrmOpen::IsSpriteFile(const QString &name) {
  return IsSpriteKind(SpriteKindOf(ToPath(name)));
}

void TFrmOpen::Report(const QString &text) {
  if (ReportError)
    ReportError(text);
  else
    QMessageBox::critical(this, windowTitle().trimmed(), text);
}

void TFrmOpen::ChangeDirectory(const fs::path &path) {
  if (IsDirectory(path)) {
    std::error_code ec;
    // Resolves "." and ".." parts; when that fails the path is kept as given.
    fs::path dir = fs::weakly_canonical(path, ec);
    if (ec)
      dir = path;
    // For example "/home/me/" has an empty filename and becomes "/home/me"; a root has no relative
    // path and keeps its separator.
    if (dir.has_relative_path() && !dir.has_filename())
      dir = dir.parent_path(); // no trailing separator
    current_ = dir;
    RefreshFileList();
    return;
  }
  // Not a folder of the file system: nothing to list.
  listed_ = false;
  FileList->clear();
  thumbs_.clear();
  UpFolderButton->setEnabled(false);
}

void TFrmOpen::FillComboBox() {
  // Signals stay blocked while the items are rebuilt, so the changes reach none of the connected
  // handlers.
  ShellComboBox->blockSignals(true);
  ShellComboBox->clear();
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
  std::vector<fs::path> chain;
  // Collects current_ and each parent up to the root; the equality test also stops on a path that
  // is its own parent.
  for (fs::path p = current_;; p = p.parent_path()) {
    chain.push_back(p);
    if (!HasParent(p) || p.parent_path() == p)
      break;
  }
  std::reverse(chain.begin(), chain.end());
  int depth = 0;
  for (const fs::path &p : chain) {
    // The root shows its full path, the others only their last part, indented two spaces per
    // level: "/", "  home", "    me".
    const QString name = HasParent(p) ? FromPath(p.filename()) : FromPath(p);
    ShellComboBox->addItem(folder, QString(depth * 2, QLatin1Char(' ')) + name, FromPath(p));
    ++depth;
  }
  // The deepest item is current_, and the edit text shows its full path rather than the indented
  // name.
  ShellComboBox->setCurrentIndex(ShellComboBox->count() - 1);
  ShellComboBox->setEditText(FromPath(current_));
  ShellComboBox->blockSignals(false);
}

void TFrmOpen::RefreshFileList() {
  // Listing the same folder twice in a row is skipped; showEvent clears listed_ to force a fresh
  // listing.
  if (listed_ && current_ == lastListed_)
    return;
  lastListed_ = current_;
  listed_ = true;
  FillComboBox();
  // Stays disabled unless the ".." entry is added below.
  UpFolderButton->setEnabled(false);
  FileList->setUpdatesEnabled(false);
  FileList->clear();
  thumbs_.clear();

  std::vector<QString> folders;
  std::vector<QString> files;
  std::error_code ec;
  // Entries that cannot be read are skipped, and any other error ends the loop, keeping what was
  // listed so far.
  for (fs::directory_iterator it(current_, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const QString name = FromPath(it->path().filename());
    std::error_code typeError;
    // An entry whose type cannot be read is not counted as a folder and is then judged by its
    // name.
    if (it->is_directory(typeError))
      folders.push_back(name);
    else if (IsSpriteFile(name))
      files.push_back(name);
  }
  // Sorted by name: the order the file system returns means nothing to the user.
  const auto byName = [](const QString &a, const QString &b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names equal but for case are ordered case-sensitively, so "A" and "a" always come out in the
    // same order.
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // ".." goes first and only where there is a parent folder to go up to.
  if (HasParent(current_))
    folders.insert(folders.begin(), QStringLiteral(".."));

  for (const QString &name : folders) {
    auto *item = MakeChild<QListWidgetItem>(FileList, name);
    // -1 marks a folder; file items below store their index into thumbs_.
    item->setData(Qt::UserRole, -1);
    if (name == QLatin1String(".."))
      UpFolderButton->setEnabled(true);
  }
  // One slot per file, in the sorted order, so file i owns slot i.
  thumbs_.resize(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    auto *item = MakeChild<QListWidgetItem>(FileList, files[i]);
    item->setData(Qt::UserRole, static_cast<int>(i));
    thumbs_[i].File = current_ / ToPath(files[i]);
    thumbs_[i].Kind = SpriteKindOf(thumbs_[i].File);
  }
  FileList->setUpdatesEnabled(true);
}

const QImage *TFrmOpen::Thumbnail(int index) {
  // Folders (-1) and stale indices get no picture.
  if (index < 0 || static_cast<size_t>(index) >= thumbs_.size())
    return nullptr;
  TThumbSlot &slot = thumbs_[static_cast<size_t>(index)];
  if (!slot.Tried) {
    slot.Tried = true; // a file that fails is drawn broken and not read again
    // Counts only the files actually read, not the repeated requests.
    ++thumbnailReads_;
    try {
      slot.Picture = ToQImage(FirstFrameImage(slot.File, slot.Kind));
    } catch (const std::exception &) {
      slot.Picture = QImage();
    }
  }
  // An empty picture, from a failed or empty read, is returned as no picture.
  return slot.Picture.isNull() ? nullptr : &slot.Picture;
}

void TFrmOpen::ClearPreview() {
  PreviewTimer->stop();
  preview_.reset();
  previewFrame_ = 0;
  PreviewImage->SetPicture(QImage());
  PreviewAllImg->SetPicture(QImage());
  // Shrinking the view to nothing leaves the scroll area nothing to scroll.
  PreviewAllImg->resize(0, 0);
}

void TFrmOpen::FileListItemSelectionsChanged() {
  const QList<QListWidgetItem *> selected = FileList->selectedItems();
  // Folders carry -1 and fall through to clearing the choice below.
  const int index = selected.isEmpty() ? -1 : selected.front()->data(Qt::UserRole).toInt();
  if (index >= 0 && static_cast<size_t>(index) < thumbs_.size() &&
      IsSpriteKind(thumbs_[static_cast<size_t>(index)].Kind)) {
    const QString caption = selected.front()->text();
    const TSpriteKind kind = thumbs_[static_cast<size_t>(index)].Kind;
    // The old preview is dropped before loading, so a failed load leaves the panel empty.
    ClearPreview();
    ChosenFile = FromPath(current_ / ToPath(caption));
    FileNameEdit->setText(caption);
    try {
      preview_ = LoadSpriteFile(ToPath(ChosenFile), kind, false);
      // A valid file may hold no frames: that leaves nothing to open.
      RequireFrames(*preview_, ToPath(ChosenFile));
    } catch (const std::exception &e) {
      // Nothing to open: the choice goes with the failed file.
      preview_.reset();
      ChosenFile.clear();
      FileNameEdit->clear();
      Report(QString::fromStdString(e.what()));
      return;
    }
    previewFrame_ = 0;
    ShowPreviewFrame();
    ShowAllFrames();
    // A single frame shows still; the timer runs only when there is something to step through.
    if (preview_->FrameCount() > 1)
      PreviewTimer->start();
    return;
  }
  // A folder or no selection clears the name, which disables Ok.
  FileNameEdit->clear();
  ChosenFile.clear();
  ClearPreview();
}

void TFrmOpen::ShowPreviewFrame() {
  if (!preview_ || preview_->FrameCount() == 0) {
    PreviewImage->SetPicture(QImage());
    return;
  }
  // previewPng_ is reused for each frame rather than allocated anew.
  preview_->CompositeToPNG(preview_->GetFrame(previewFrame_), previewPng_);
  PreviewImage->SetPicture(previewPng_);
}

void TFrmOpen::PreviewTimerTimer() {
  if (!preview_ || preview_->FrameCount() == 0)
    return;
  // Wraps around: with 4 frames, frame 3 is followed by frame 0.
  previewFrame_ = (previewFrame_ + 1) % preview_->FrameCount();
  ShowPreviewFrame();
}

void TFrmOpen::ShowAllFrames() {
  // Each new strip starts scrolled to its top.
  ScrollBox->ensureVisible(0, 0);
  if (!preview_ || preview_->FrameCount() == 0 || preview_->Width == 0 || preview_->Height == 0) {
    PreviewAllImg->SetPicture(QImage());
    PreviewAllImg->resize(0, 0);
    return;
  }
  const int w = preview_->Width;
  const int h = preview_->Height;
  // For a 100 by 100 sprite, 67,108,864 / 10,000 allows 6710 frames; a frame larger than the limit
  // still gives 1.
  const qint64 fit = std::max<qint64>(1, kMaxStripPixels / (qint64{w} * h));
  const int frames = static_cast<int>(std::min<qint64>(preview_->FrameCount(), fit));
  // The checker fills the whole strip, and frame i is drawn over it at y = i × h.
  Image strip = TileToSize(Checker8(), w, frames * h);
  Image frame;
  for (int i = 0; i < frames; ++i) {
    preview_->CompositeToPNG(preview_->GetFrame(i), frame);
    DrawPictureAt(strip, frame, 0, i * h);
  }
  // The view is sized to the strip so the scroll area can scroll through all of it.
  PreviewAllImg->resize(w, frames * h);
  PreviewAllImg->SetPicture(strip);
}

void TFrmOpen::OpenSelected() {
  const QList<QListWidgetItem *> selected = FileList->selectedItems();
  if (selected.isEmpty())
    return;
  const QString caption = selected.front()->text();
  const fs::path target = current_ / ToPath(caption);
  // A name with an extension that is not a folder counts as a file choice and accepts only when Ok
  // is enabled; otherwise the name is treated as a folder to enter.
  if (caption != QLatin1String("..") && !LowerExtension(ToPath(caption)).empty() && !IsDirectory(target)) {
    if (OkButton->isEnabled()) {
      Accepted = true;
      accept();
    }
    return;
  }
  if (caption == QLatin1String("..")) {
    if (HasParent(current_))
      ChangeDirectory(current_.parent_path());
  } else if (IsDirectory(target)) {
    ChangeDirectory(target);
  }
}

void TFrmOpen::UpFolderButtonClick() {
  // A parent folder that has gone missing leaves the dialog where it is.
  if (HasParent(current_) && IsDirectory(current_.parent_path()))
    ChangeDirectory(current_.parent_path());
}

void TFrmOpen::ShellComboBoxChange(int index) {
  // Each item's data holds the full path, not the indented name it shows.
  if (index >= 0 && index < ShellComboBox->count())
    ChangeDirectory(ToPath(ShellComboBox->itemData(index).toString()));
}

void TFrmOpen::ShellComboBoxKeyPress() {
  // A typed path that is not a folder is replaced by the current folder's path again.
  const fs::path typed = ToPath(ShellComboBox->currentText().trimmed());
  if (!typed.empty() && IsDirectory(typed))
    ChangeDirectory(typed);
  else
    ShellComboBox->setEditText(FromPath(current_));
}

void TFrmOpen::FileNameEditChange() {
  OkButton->setEnabled(!FileNameEdit->text().isEmpty());
}

void TFrmOpen::showEvent(QShowEvent *event) {
  Accepted = false;
  // The folder's contents may have changed since the last showing, so it is always relisted, and
  // the earlier choice is cleared.
  listed_ = false;
  RefreshFileList();
  ChosenFile.clear();
  FileNameEdit->clear();
  FileNameEditChange();
  QDialog::showEvent(event);
}

void TFrmOpen::done(int result) {
  // Saves the current folder on every close, Ok or Cancel, and stops the animation first.
  PreviewTimer->stop();
  QSettings ini(FromPath(iniPath_), QSettings::IniFormat);
  ini.setValue(QStringLiteral("Main/Directory"), FromPath(current_));
  ini.sync();
  QDialog::done(result);
}

bool TFrmOpen::eventFilter(QObject *watched, QEvent *event) {
  if (watched == FileList && event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    // Return or Enter in the list opens the selection and is consumed, so it does not reach the
    // dialog.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      OpenSelected();
      return true;
    }
  }
  // Moving the mouse over the list gives it keyboard focus, so Return then acts on the list.
  if (watched == FileList->viewport() && event->type() == QEvent::MouseMove)
    FileList->setFocus();
  return QDialog::eventFilter(watched, event);
}

} // namespace kq
