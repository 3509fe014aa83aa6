/*
 * Puts the prompt seam on Qt: message boxes translate the seam's button and icon enums into
 * QMessageBox's own. Every file chooser runs through RunFileDialog, which forces Qt's non-native
 * dialog, fits the list's columns to their text and writes the chosen filter back to the caller.
 * The picture choosers also add a column that previews the file under the cursor over a
 * checkerboard. Progress is either silent (the base class) or a window-modal QProgressDialog whose
 * Step and KeepAlive pump events, so that Cancel is heard. TFormPrompts hands out a lent seam when
 * one is set, else one TQtPrompts it makes on first use and keeps.
 */
#include "widgets/UserPrompts.h"

#include "raster/Checker.h"
#include "widgets/ImageView.h"
#include "widgets/QtChild.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QTreeView>
#include <QVBoxLayout>

namespace kq {

namespace {

// Each seam button has a standard QMessageBox button; the return after the switch is reached only
// by a value outside the enum.
QMessageBox::StandardButton ToStandard(TUserPrompts::TButton b) {
  switch (b) {
  case TUserPrompts::TButton::Ok:
    return QMessageBox::Ok;
  case TUserPrompts::TButton::Cancel:
    return QMessageBox::Cancel;
  case TUserPrompts::TButton::Yes:
    return QMessageBox::Yes;
  case TUserPrompts::TButton::No:
    return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// The seam's Error is Qt's Critical; the other icons keep their names.
QMessageBox::Icon ToIcon(TUserPrompts::TIcon icon) {
  switch (icon) {
  case TUserPrompts::TIcon::None:
    return QMessageBox::NoIcon;
  case TUserPrompts::TIcon::Information:
    return QMessageBox::Information;
  case TUserPrompts::TIcon::Warning:
    return QMessageBox::Warning;
  case TUserPrompts::TIcon::Error:
    return QMessageBox::Critical;
  case TUserPrompts::TIcon::Question:
    return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

// Qt's file list starts with fixed column widths that cut sizes and dates short
// ("23....KiB"); every folder listed sets them to their text instead.
void FitColumnsToText(QFileDialog &dialog) {
  // The list is found by the object name Qt gives it inside its own dialog; when either piece is
  // not found, the columns keep Qt's widths.
  auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
  auto *model = dialog.findChild<QFileSystemModel *>();
  if (view == nullptr || model == nullptr)
    return;
  // Queued, so the resize runs from the event loop once directoryLoaded has returned and the
  // folder's rows are in the view.
  QObject::connect(
      model, &QFileSystemModel::directoryLoaded, view,
      [view] {
        for (int column = 0; column < view->header()->count(); ++column)
          view->resizeColumnToContents(column);
      },
      Qt::QueuedConnection);
}

// Runs a configured file dialog; the chosen file or an empty string.
QString RunFileDialog(QFileDialog &dialog, const QString &filter, int *filterIndex) {
  // Forced here for every chooser, since the column fitting and the picture preview reach into the
  // widgets of Qt's own dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  FitColumnsToText(dialog);
  // "A (*.a);;B (*.b);;" gives two filters: empty pieces are dropped, so filterIndex counts only
  // the filters kept.
  const QStringList filters = filter.split(QStringLiteral(";;"), Qt::SkipEmptyParts);
  dialog.setNameFilters(filters);
  // A negative or too large index leaves the filter Qt selects by itself.
  if (filterIndex != nullptr && *filterIndex >= 0 && *filterIndex < filters.size())
    dialog.selectNameFilter(filters[*filterIndex]);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // Written back even after Cancel, so the caller can offer the same filter next time; a selected
  // filter not found in the list leaves the index as it was.
  if (filterIndex != nullptr) {
    const auto index = filters.indexOf(dialog.selectedNameFilter());
    if (index >= 0)
      *filterIndex = static_cast<int>(index);
  }
  // Only the first selected file is returned; both file modes used here select one.
  if (!accepted || dialog.selectedFiles().isEmpty())
    return {};
  return dialog.selectedFiles().constFirst();
}

// Feedback that shows nothing and never stops the work.
class TSilentProgress : public TProgressFeedback {
public:
  bool Step(int, int) override { return true; }
};

// The range's maximum is at least 1, so a total of 0 still gives a range of 0 to 1 rather than 0
// to 0.
class TDialogProgress : public TProgressFeedback {
public:
  TDialogProgress(QWidget *parent, const QString &title, const QString &text, int total)
      : dialog_(text, QStringLiteral("Cancel"), 0, std::max(total, 1), parent), text_(text) {
    dialog_.setWindowTitle(title);
    dialog_.setWindowModality(Qt::WindowModal);
    // The dialog stays hidden unless the work looks like it will last longer than 400 ms.
    dialog_.setMinimumDuration(400);
    // Without this, reaching the maximum would reset the dialog before the caller has finished
    // with it.
    dialog_.setAutoReset(false);
    dialog_.setValue(0);
  }
  bool Step(int done, int total) override {
    dialog_.setMaximum(std::max(total, 1));
    // The label is rebuilt on every step: text "Exporting" at step 3 of 12 reads "Exporting\nframe
    // 3 of 12".
    dialog_.setLabelText(text_ + QStringLiteral("\nframe %1 of %2").arg(done).arg(total));
    dialog_.setValue(done); // processes events: the window repaints, Cancel is heard
    return !dialog_.wasCanceled();
  }
  bool KeepAlive() override {
    // Once shown, the window-modal dialog keeps the user's input away from the window
    // behind it and hears its Cancel button; before that, input waits until the work
    // is over.
    if (dialog_.isVisible())
      QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
  }

private:
  QProgressDialog dialog_;
  QString text_;
};

// Both sides of the square preview, in pixels.
constexpr int kPreviewSide = 160;
// Pictures larger than this are not read for the preview.
constexpr qint64 kMaxPreviewPixels = qint64{1} << 24;

// The picture under the chooser's cursor, fitted into the preview over a checkerboard
// (small sprite frames enlarged by whole steps, so their pixels stay square).
void ShowPicturePreview(QLabel *picture, QLabel *caption, const QString &path) {
  // The checkerboard is drawn first, so transparent parts of the picture show it; an empty path or
  // an unreadable file leaves only the board, with an empty caption.
  QImage shown = ToQImage(TileToSize(Checker8(), kPreviewSide, kPreviewSide));
  QImageReader reader(path);
  // The size comes from the header alone, so the pixel limit (1 << 24, that is 4096 x 4096) is
  // checked before anything is decoded.
  const QSize size = reader.size();
  QString text;
  // The product is taken in qint64, so that a huge width times height cannot overflow int.
  if (!path.isEmpty() && size.isValid() && qint64{size.width()} * size.height() <= kMaxPreviewPixels) {
    const QImage image = reader.read();
    if (!image.isNull()) {
      QSize fitted = image.size();
      // 1000 x 500 shrinks to 160 x 80; 20 x 30 grows by min(160/20, 160/30) = min(8, 5) = 5 to
      // 100 x 150; 100 x 150 stays as it is, at factor 1.
      if (fitted.width() > kPreviewSide || fitted.height() > kPreviewSide)
        fitted.scale(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
      else
        fitted *= std::max(1, std::min(kPreviewSide / fitted.width(), kPreviewSide / fitted.height()));
      QPainter painter(&shown);
      // Smoothing only when shrinking; frames enlarged by whole steps keep hard pixel edges.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, fitted.width() < image.width());
      // Centred in the square: a fitted 100 x 150 is drawn at (30, 5).
      painter.drawImage(
          QRect(QPoint((kPreviewSide - fitted.width()) / 2, (kPreviewSide - fitted.height()) / 2), fitted),
          image);
      // The caption gives the file's own size, not the size shown.
      text = QStringLiteral("%1 x %2").arg(image.width()).arg(image.height());
    }
  }
  picture->setPixmap(QPixmap::fromImage(shown));
  caption->setText(text);
}

// Adds the picture preview beside the list of a (non-native) file dialog.
void AddPicturePreview(QFileDialog &dialog) {
  // Qt's non-native dialog lays its widgets out on a grid; any other layout gets no preview.
  auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
  if (grid == nullptr)
    return;
  auto *box = MakeChild<QWidget>(&dialog);
  auto *column = MakeChild<QVBoxLayout>(box);
  column->setContentsMargins(4, 0, 0, 0);
  auto *picture = MakeChild<QLabel>(box);
  picture->setFixedSize(kPreviewSide + 4, kPreviewSide + 4);
  picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  picture->setAlignment(Qt::AlignCenter);
  auto *caption = MakeChild<QLabel>(box);
  caption->setAlignment(Qt::AlignCenter);
  column->addWidget(picture);
  column->addWidget(caption);
  column->addStretch(1);
  // The preview goes in row 1, in a new column to the right of every column the grid already has.
  grid->addWidget(box, 1, grid->columnCount());
  // Room for the list beside the preview.
  dialog.resize(dialog.sizeHint().expandedTo(QSize(880, 460)));
  // The empty board is shown before any file is under the cursor.
  ShowPicturePreview(picture, caption, QString());
  // Connected with box as context, so the connection goes when the box, a child of the dialog, is
  // deleted.
  QObject::connect(&dialog, &QFileDialog::currentChanged, box,
                   [picture, caption](const QString &path) { ShowPicturePreview(picture, caption, path); });
}

// A file dialog for PNG pictures with the preview; saving asks nothing and appends
// nothing, the caller decides.
QString ChoosePicture(QWidget *parent, const QString &caption, const QString &startPath,
                      const QString &filter, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, caption, startPath);
  dialog.setAcceptMode(mode);
  // Saving accepts a name that does not exist yet; opening accepts only an existing file.
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  // No overwrite question and no default suffix: the caller checks the name itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
  AddPicturePreview(dialog);
  // No filter index, so the filter chosen here is not remembered.
  return RunFileDialog(dialog, filter, nullptr);
}

} // namespace

// The base ignores every argument and returns feedback that never stops the work.
std::unique_ptr<TProgressFeedback> TUserPrompts::BeginProgress(QWidget *, const QString &, const QString &,
                                                               int) {
  return std::make_unique<TSilentProgress>();
}

TUserPrompts::TButton TQtPrompts::Ask(QWidget *parent, const QString &title, const QString &text, TIcon icon,
                                      const std::vector<TButton> &buttons) {
  // The box starts with no buttons; only the requested ones are added, in order.
  QMessageBox box(ToIcon(icon), title, text, QMessageBox::NoButton, parent);
  for (TButton b : buttons)
    box.addButton(ToStandard(b));
  // exec returns the standard button pressed, which is matched back to the seam's button below.
  const int result = box.exec();
  for (TButton b : buttons)
    if (result == ToStandard(b))
      return b;
  // When nothing matched, a box with only Ok reports Ok, and any other box reports Cancel.
  return buttons.size() == 1 ? buttons.front() : TButton::Cancel;
}

QString TQtPrompts::ChooseOpenFile(QWidget *parent, const QString &caption, const QString &startPath,
                                   const QString &filter, int *filterIndex) {
  QFileDialog dialog(parent, caption, startPath);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return RunFileDialog(dialog, filter, filterIndex);
}

QString TQtPrompts::ChooseSaveFile(QWidget *parent, const QString &caption, const QString &startPath,
                                   const QString &filter, const QString &defaultSuffix, int *filterIndex) {
  QFileDialog dialog(parent, caption, startPath);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt appends the suffix to a name typed without an extension; the overwrite question stays on,
  // since DontConfirmOverwrite is not set.
  dialog.setDefaultSuffix(defaultSuffix);
  return RunFileDialog(dialog, filter, filterIndex);
}

bool TQtPrompts::RunDialog(QDialog &dialog) {
  return dialog.exec() == QDialog::Accepted;
}

QString TQtPrompts::ChooseOpenPicture(QWidget *parent, const QString &caption, const QString &startPath,
                                      const QString &filter) {
  return ChoosePicture(parent, caption, startPath, filter, QFileDialog::AcceptOpen);
}

QString TQtPrompts::ChooseSavePicture(QWidget *parent, const QString &caption, const QString &startPath,
                                      const QString &filter) {
  return ChoosePicture(parent, caption, startPath, filter, QFileDialog::AcceptSave);
}

std::unique_ptr<TProgressFeedback> TQtPrompts::BeginProgress(QWidget *parent, const QString &title,
                                                             const QString &text, int total) {
  return std::make_unique<TDialogProgress>(parent, title, text, total);
}

// A lent seam always wins; own_ is made only on the first call without one, and it stays alive
// after later lends.
TUserPrompts &TFormPrompts::Get() {
  if (lent_ != nullptr)
    return *lent_;
  if (!own_)
    own_ = std::make_unique<TQtPrompts>();
  return *own_;
}

} // namespace kq
