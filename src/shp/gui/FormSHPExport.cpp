/*
 * A dialog that collects the SHP file to write, its layout, its palette and an optional shadow
 * sprite, and works out the export again whenever one of them changes. Prepare must be called
 * before the dialog is shown, and Release drops what it holds. Recompute calls PrepareShpExport
 * and keeps the result in prepared_, which enables Ok; any error clears prepared_ and appears in
 * the status line. layoutChosen_ and paletteChosen_ keep the user's choices when the defaults for
 * a new file name are applied, and a single-shot timer delays work while the user types. Ok writes
 * the bytes already prepared, after asking whether to replace an existing file.
 */
#include "shp/gui/FormSHPExport.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"
#include "document/KQLoader.h"
#include "raster/Checker.h"
#include "widgets/ImageView.h"
#include "widgets/OutputNames.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"
#include "widgets/UserPrompts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <new>

namespace kq {

namespace fs = std::filesystem;

namespace {

// The previews show the first frame within a square of this side.
constexpr int kPreviewSide = 240;
// Typing in a name field works the export out again after this pause.
constexpr int kRecomputeDelayMs = 300;

// These extensions are the ones the name check in Recompute lists in its message.
constexpr const char *kShpFilter = "SHP files (*.shp *.tem *.sno *.urb *.lun *.des *.ubn *.int *.win)";
constexpr const char *kPaletteFilter = "Game palettes (*.pal)";
constexpr const char *kShadowFilter = "Shadow sprites (*.kqs *.kqf);;Sprites (*.kqf *.kqz *.kqx *.kqs)";

// Keeps the wait cursor up for one scope, and the destructor restores it even when an exception
// leaves the scope. Copying is deleted so that each override is paired with exactly one restore.
class TBusyCursor {
public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  TBusyCursor(const TBusyCursor &) = delete;
  TBusyCursor &operator=(const TBusyCursor &) = delete;
};

// Uses the view's size explicitly, so the name does not need a terminating null.
QString EnumName(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// A picture at a whole-number zoom (or shrunk) to fit the preview square, over the
// checker pattern the editor shows behind transparency.
QImage PreviewPicture(const Image &picture) {
  // A null picture gives a null image, which the views show as empty.
  if (picture.isNull())
    return {};
  const QImage source = ToQImage(picture);
  // A 100 x 50 picture gets min(2, 4) = 2 and is shown at 200 x 100. A 300 x 100 picture gets
  // min(0, 2) = 0, raised to 1, and because 300 is more than 240 it is shrunk with its aspect kept
  // to 240 x 80.
  const int zoom = std::max(1, std::min(kPreviewSide / source.width(), kPreviewSide / source.height()));
  QImage scaled = source.width() * zoom <= kPreviewSide && source.height() * zoom <= kPreviewSide
                      ? source.scaled(source.width() * zoom, source.height() * zoom)
                      : source.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio);
  // The checker is tiled to the scaled size, so the background covers exactly the picture and no
  // more.
  QImage shown = ToQImage(TileToSize(Checker8(), scaled.width(), scaled.height()));
  QPainter painter(&shown);
  painter.drawImage(0, 0, scaled);
  return shown;
}

QLabel *RowCaption(QWidget *parent, const char *text) {
  auto *label = MakeChild<QLabel>(parent, QString::fromLatin1(text));
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

} // namespace

// The timer is single-shot, and each restart by ScheduleRecompute pushes its timeout back, so
// Recompute runs only after typing pauses for kRecomputeDelayMs.
TFrmSHPExport::TFrmSHPExport(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(Caption));
  BuildForm();
  recomputeTimer_ = MakeChild<QTimer>(this);
  recomputeTimer_->setSingleShot(true);
  recomputeTimer_->setInterval(kRecomputeDelayMs);
  connect(recomputeTimer_, &QTimer::timeout, this, [this] { Recompute(); });
}

TFrmSHPExport::~TFrmSHPExport() = default;

// The grid has the file in row 0, the defaults note in row 1, the layout in row 2, the palette in
// rows 3 to 5 and the shadows in row 6. Only column 1 stretches.
void TFrmSHPExport::BuildForm() {
  auto *outer = MakeChild<QVBoxLayout>(this);
  // Nested layouts get no parent widget, because this dialog already has outer as its layout; each
  // one is added into outer, grid or a row instead.
  auto *grid = MakeChild<QGridLayout>(static_cast<QWidget *>(nullptr));
  grid->setColumnStretch(1, 1);
  outer->addLayout(grid);

  grid->addWidget(RowCaption(this, "File:"), 0, 0);
  FileEdit = MakeChild<QLineEdit>(this);
  FileEdit->setMinimumWidth(380);
  grid->addWidget(FileEdit, 0, 1);
  FileButton = MakeChild<QPushButton>(this, QStringLiteral("Choose..."));
  grid->addWidget(FileButton, 0, 2);
  DefaultsLabel = MakeChild<QLabel>(this);
  DefaultsLabel->setTextFormat(Qt::PlainText);
  DefaultsLabel->setWordWrap(true);
  // Two lines, whatever the reason says, so that the form does not move as names change.
  DefaultsLabel->setMinimumHeight(2 * DefaultsLabel->fontMetrics().lineSpacing());
  DefaultsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->addWidget(DefaultsLabel, 1, 1, 1, 2);

  grid->addWidget(RowCaption(this, "Layout:"), 2, 0);
  LayoutBox = MakeChild<QComboBox>(this);
  // The placeholder is shown while the index is -1, which ApplyDefaults sets when it finds
  // nothing; Recompute then asks the user to choose.
  LayoutBox->setPlaceholderText(QStringLiteral("Choose the layout"));
  // Each item carries its layout as int data, which findData and currentData read back.
  LayoutBox->addItem(QString::fromLatin1(ShpLayoutName(TShpLayout::TiberianSun)),
                     static_cast<int>(TShpLayout::TiberianSun));
  LayoutBox->addItem(QString::fromLatin1(ShpLayoutName(TShpLayout::TiberianDawn)),
                     static_cast<int>(TShpLayout::TiberianDawn));
  auto *layoutRow = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  layoutRow->addWidget(LayoutBox);
  KeyFramesCheck = MakeChild<QCheckBox>(this, QStringLiteral("Key frames only (no Format40 deltas)"));
  layoutRow->addWidget(KeyFramesCheck);
  layoutRow->addStretch(1);
  grid->addLayout(layoutRow, 2, 1);

  grid->addWidget(RowCaption(this, "Palette:"), 3, 0);
  FolderPaletteRadio =
      MakeChild<QRadioButton>(this, QStringLiteral("The one the game reader chooses for the file's name"));
  FolderPaletteRadio->setChecked(true);
  grid->addWidget(FolderPaletteRadio, 3, 1, 1, 2);
  FilePaletteRadio = MakeChild<QRadioButton>(this, QStringLiteral("This file:"));
  // The group keeps the two radios exclusive and gives the one buttonClicked signal connected
  // below.
  auto *paletteGroup = MakeChild<QButtonGroup>(this);
  paletteGroup->addButton(FolderPaletteRadio);
  paletteGroup->addButton(FilePaletteRadio);
  auto *paletteRow = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  paletteRow->addWidget(FilePaletteRadio);
  PaletteEdit = MakeChild<QLineEdit>(this);
  paletteRow->addWidget(PaletteEdit, 1);
  grid->addLayout(paletteRow, 4, 1);
  PaletteButton = MakeChild<QPushButton>(this, QStringLiteral("Choose..."));
  grid->addWidget(PaletteButton, 4, 2);
  PaletteLabel = MakeChild<QLabel>(this);
  PaletteLabel->setWordWrap(true);
  PaletteLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  grid->addWidget(PaletteLabel, 5, 1, 1, 2);

  grid->addWidget(RowCaption(this, "Shadows:"), 6, 0);
  auto *shadowRow = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  ShadowsCheck = MakeChild<QCheckBox>(this, QStringLiteral("Shadow frames from:"));
  shadowRow->addWidget(ShadowsCheck);
  ShadowsEdit = MakeChild<QLineEdit>(this);
  shadowRow->addWidget(ShadowsEdit, 1);
  grid->addLayout(shadowRow, 6, 1);
  ShadowsButton = MakeChild<QPushButton>(this, QStringLiteral("Choose..."));
  grid->addWidget(ShadowsButton, 6, 2);

  auto *previews = MakeChild<QGridLayout>(static_cast<QWidget *>(nullptr));
  previews->addWidget(MakeChild<QLabel>(this, QStringLiteral("Frame 1 of the sprite")), 0, 0,
                      Qt::AlignHCenter);
  previews->addWidget(MakeChild<QLabel>(this, QStringLiteral("Frame 1 in the game palette")), 0, 1,
                      Qt::AlignHCenter);
  SpritePreview = MakeChild<TImageView>(this);
  GamePreview = MakeChild<TImageView>(this);
  for (TImageView *view : {SpritePreview, GamePreview}) {
    view->setFixedSize(kPreviewSide, kPreviewSide);
    view->SetCenter(true);
  }
  previews->addWidget(SpritePreview, 1, 0, Qt::AlignHCenter);
  previews->addWidget(GamePreview, 1, 1, Qt::AlignHCenter);
  outer->addLayout(previews);

  auto *note = MakeChild<QLabel>(
      this,
      QStringLiteral("The z-buffer and the extra data are not part of the SHP format and are not written."));
  note->setWordWrap(true);
  outer->addWidget(note);

  auto *bottom = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  StatusLabel = MakeChild<QLabel>(this);
  StatusLabel->setWordWrap(true);
  StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bottom->addWidget(StatusLabel, 1);
  OkButton = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  OkButton->setDefault(true);
  CancelButton = MakeChild<QPushButton>(this, QStringLiteral("Cancel"));
  bottom->addWidget(OkButton, 0, Qt::AlignBottom);
  bottom->addWidget(CancelButton, 0, Qt::AlignBottom);
  outer->addLayout(bottom);

  // textEdited fires only for the user's typing, not for setText, so names set by code do not
  // schedule a recompute.
  connect(FileEdit, &QLineEdit::textEdited, this, [this] { ScheduleRecompute(); });
  // Typing a palette path counts as choosing a palette file.
  connect(PaletteEdit, &QLineEdit::textEdited, this, [this] {
    paletteChosen_ = true;
    FilePaletteRadio->setChecked(true);
    ScheduleRecompute();
  });
  connect(ShadowsEdit, &QLineEdit::textEdited, this, [this] { ScheduleRecompute(); });
  // activated fires only when the user picks an item, so setCurrentIndex in ApplyDefaults does not
  // mark the layout as chosen.
  connect(LayoutBox, &QComboBox::activated, this, [this] {
    layoutChosen_ = true;
    Recompute();
  });
  // Only one radio is connected, so switching between the two palette choices recomputes once.
  // Code that sets the radios blocks this signal.
  connect(FolderPaletteRadio, &QRadioButton::toggled, this, [this] { Recompute(); });
  // A click on either palette choice is the user's, not a default.
  connect(paletteGroup, &QButtonGroup::buttonClicked, this, [this] { paletteChosen_ = true; });
  connect(ShadowsCheck, &QCheckBox::toggled, this, [this] { Recompute(); });
  connect(KeyFramesCheck, &QCheckBox::toggled, this, [this] { Recompute(); });
  connect(FileButton, &QPushButton::clicked, this, [this] { FileButtonClick(); });
  connect(PaletteButton, &QPushButton::clicked, this, [this] { PaletteButtonClick(); });
  connect(ShadowsButton, &QPushButton::clicked, this, [this] { ShadowsButtonClick(); });
  connect(OkButton, &QPushButton::clicked, this, [this] { OkButtonClick(); });
  // Cancel only closes the dialog; Accepted stays false as Prepare left it.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Only a pointer to the sprite is kept, so the sprite must outlive the dialog's use of it until
// Release.
void TFrmSHPExport::Prepare(const TKQF &sprite, const fs::path &outFile) {
  Release();
  Accepted = false;
  sprite_ = &sprite;
  // Resetting both flags lets the defaults for this file name fill the layout and palette.
  layoutChosen_ = false;
  paletteChosen_ = false;
  FileEdit->setText(FromPath(outFile));
  ApplyDefaults(outFile);
  // The shadow sprite of an import, or the sprite's own shadow file, when there is one.
  ShadowsEdit->clear();
  ShadowsCheck->setChecked(false);
  const fs::path spriteFile(sprite.FileName);
  // The first candidate that exists wins, with _shadows.kqf checked before .kqs. The check
  // candidate != spriteFile skips a .kqs sprite, for which ChangeExtension gives back its own
  // path.
  for (const fs::path &candidate : {spriteFile.parent_path() / (spriteFile.stem().string() + "_shadows.kqf"),
                                    ChangeExtension(spriteFile, ".kqs")}) {
    // An untitled sprite has no folder to look in.
    if (sprite.FileName != UntitledFileName && FileExists(candidate) && candidate != spriteFile) {
      ShadowsEdit->setText(FromPath(candidate));
      break;
    }
  }
  // Both previews take the size of the sprite's picture, so that each sits right under
  // its caption.
  const QImage picture = sprite.FrameCount() > 0 ? PreviewPicture(SpriteFramePicture(sprite, 0)) : QImage();
  SpritePreview->SetPicture(picture);
  // Without a first frame, both previews keep the full square.
  const QSize size = picture.isNull() ? QSize(kPreviewSide, kPreviewSide) : picture.size();
  SpritePreview->setFixedSize(size);
  GamePreview->setFixedSize(size);
  Recompute();
}

// Stopping the timer keeps a pending Recompute from running after the sprite is gone. Recompute
// returns early while sprite_ is null.
void TFrmSHPExport::Release() {
  recomputeTimer_->stop();
  sprite_ = nullptr;
  prepared_.reset();
  defaults_ = {};
  defaultsFor_.clear();
  shadows_.reset();
  shadowsFile_.clear();
  confirmedFile_.clear();
  SpritePreview->SetPicture(QImage());
  GamePreview->SetPicture(QImage());
}

// Records which file name the defaults belong to, so Recompute applies them again only when the
// name changes. An untitled sprite passes an empty path.
void TFrmSHPExport::ApplyDefaults(const fs::path &outFile) {
  defaultsFor_ = outFile;
  const fs::path spriteFile =
      sprite_->FileName == UntitledFileName ? fs::path() : ToPath(QString::fromStdString(sprite_->FileName));
  defaults_ = FindShpExportDefaults(spriteFile, outFile, PaletteFolder);
  const bool found = defaults_.Source != TShpExportDefaults::TSource::None;
  if (!layoutChosen_)
    LayoutBox->setCurrentIndex(found ? LayoutBox->findData(static_cast<int>(defaults_.Layout)) : -1);
  if (!paletteChosen_) {
    // Blocked, so setting the radios here does not start a Recompute, which itself calls this
    // method.
    const QSignalBlocker quiet(FolderPaletteRadio);
    if (found && !defaults_.Palette.File.empty()) {
      FilePaletteRadio->setChecked(true);
      PaletteEdit->setText(FromPath(defaults_.Palette.File));
    } else {
      FolderPaletteRadio->setChecked(true);
    }
  }
  if (!found)
    DefaultsLabel->setText(
        QStringLiteral("No SHP file tells the layout: there is no SHP file to replace, and "
                       "none named after the sprite lies beside it."));
  else if (defaults_.Palette.File.empty())
    DefaultsLabel->setText(
        QStringLiteral("Layout preselected: %1; the reader finds no palette for %2.")
            .arg(QString::fromStdString(defaults_.Why), FromPath(defaults_.ShpFile.filename())));
  else
    DefaultsLabel->setText(
        QStringLiteral("Layout and palette preselected: %1.").arg(QString::fromStdString(defaults_.Why)));
}

fs::path TFrmSHPExport::OutFile() const {
  return ToPath(FileEdit->text().trimmed());
}

void TFrmSHPExport::ScheduleRecompute() {
  recomputeTimer_->start();
}

// Caches the loaded shadow sprite by its path. shadows_ is reset before loading, so a load that
// throws leaves it empty and the next call tries again.
const TKQF *TFrmSHPExport::Shadows() {
  const fs::path file = ToPath(ShadowsEdit->text().trimmed());
  if (file != shadowsFile_ || !shadows_) {
    shadows_.reset();
    shadowsFile_ = file;
    if (file.empty())
      throw Error("no shadow sprite is named");
    shadows_ = LoadSpriteFile(file, false);
  }
  return shadows_.get();
}

void TFrmSHPExport::UpdateControls() {
  const int layout = LayoutBox->currentIndex() < 0 ? 0 : LayoutBox->currentData().toInt();
  const bool ts = layout == static_cast<int>(TShpLayout::TiberianSun);
  // Key frames only applies to the Tiberian Dawn layout, and shadows only to the Tiberian Sun
  // layout.
  KeyFramesCheck->setEnabled(layout == static_cast<int>(TShpLayout::TiberianDawn));
  ShadowsCheck->setEnabled(ts);
  // The edit is usable only while the box is checked, but the button stays enabled because
  // choosing a file checks the box.
  ShadowsEdit->setEnabled(ts && ShadowsCheck->isChecked());
  ShadowsButton->setEnabled(ts);
  OkButton->setEnabled(prepared_.has_value());
}

// Clearing prepared_ first means any throw below leaves Ok disabled.
void TFrmSHPExport::Recompute() {
  recomputeTimer_->stop();
  prepared_.reset();
  UpdateControls();
  if (sprite_ == nullptr)
    return;
  const TBusyCursor busy;
  GamePreview->SetPicture(QImage());
  PaletteLabel->clear();
  const fs::path out = OutFile();
  try {
    if (out.empty())
      throw Error("name the SHP file to write");
    // Only the file named is written: no folder is made for it.
    if (const QString problem = OutputNameProblem(FileEdit->text()); !problem.isEmpty())
      throw Error(problem.toStdString());
    // The name is checked before the defaults, which depend on the file to replace.
    if (!IsShpFileName(out))
      throw Error(out,
                  "not an SHP file name: it must end in .shp or a theater's extension (.tem, .sno, .urb, "
                  ".lun, .des, .ubn, .int, .win)");
    // Another file to write may be another file to replace: its defaults, where the
    // user has not chosen.
    if (out != defaultsFor_) {
      // UpdateControls runs again because ApplyDefaults can change the layout, and with it which
      // controls apply.
      ApplyDefaults(out);
      UpdateControls();
    }
    if (LayoutBox->currentIndex() < 0)
      throw Error("choose the layout");
    TShpExportOptions options;
    options.Layout = static_cast<TShpLayout>(LayoutBox->currentData().toInt());
    options.PaletteFolder = PaletteFolder;
    options.KeyFramesOnly = KeyFramesCheck->isChecked();
    if (FilePaletteRadio->isChecked()) {
      options.PaletteFile = ToPath(PaletteEdit->text().trimmed());
      if (options.PaletteFile.empty())
        throw Error("choose the palette file");
      // The defaults' palette keeps what the reader took their file for.
      if (defaults_.Source != TShpExportDefaults::TSource::None &&
          options.PaletteFile == defaults_.Palette.File && *options.Layout == defaults_.Layout) {
        options.PaletteFile.clear();
        options.Defaults = defaults_;
      }
    }
    // The isEnabled test ignores a box that was left checked when the layout was switched to
    // Tiberian Dawn.
    const bool withShadows = ShadowsCheck->isEnabled() && ShadowsCheck->isChecked();
    // Loading the shadows can throw, and the handlers below catch that like any other problem.
    prepared_ = PrepareShpExport(*sprite_, withShadows ? Shadows() : nullptr, out, options);
  } catch (const std::bad_alloc &) {
    ShowProblem(QStringLiteral("Not enough memory to work out this export."));
    return;
  } catch (const std::exception &e) {
    ShowProblem(QString::fromStdString(e.what()));
    return;
  }
  const TShpExportPalette &palette = prepared_->Palette;
  QString used = QStringLiteral("Uses ") + FromPath(palette.File);
  const QString reading = QStringLiteral("%1 %2 file, theater %3")
                              .arg(EnumName(SHPGameNames[static_cast<size_t>(palette.Game)]),
                                   EnumName(SHPPaletteKindNames[static_cast<size_t>(palette.Kind)]),
                                   EnumName(SHPTheaterNames[static_cast<size_t>(palette.Theater)]));
  // Says why this palette was used: picked automatically by the reader, chosen for a named file,
  // or given by the user, which adds nothing.
  if (palette.Automatic)
    used += QStringLiteral(": the reader's choice for a ") + reading;
  else if (!palette.ChosenFor.empty())
    used += QStringLiteral(": the reader's choice for %1, a ").arg(FromPath(palette.ChosenFor.filename())) +
            reading;
  if (!palette.IsoFile.empty())
    used += QStringLiteral("; frame 4 with ") + FromPath(palette.IsoFile);
  PaletteLabel->setText(used);
  QString status = QStringLiteral("%1 x %2, %3 frames")
                       .arg(prepared_->Width)
                       .arg(prepared_->Height)
                       .arg(prepared_->Frames);
  if (prepared_->ShadowFrames > 0)
    status += QStringLiteral(" + %1 shadow frames").arg(prepared_->ShadowFrames);
  status += QStringLiteral(": %1 bytes").arg(static_cast<qulonglong>(prepared_->Bytes.size()));
  // Escaped because the label also shows ShowProblem's HTML, and a name with < or & must not be
  // read as markup.
  StatusLabel->setText(status.toHtmlEscaped());
  ShowPreviews();
  UpdateControls();
}

// Drops the prepared export, so Ok is disabled while the problem is shown.
void TFrmSHPExport::ShowProblem(const QString &text) {
  prepared_.reset();
  StatusLabel->setText(QStringLiteral("<span style='color:#b00000'>%1</span>").arg(text.toHtmlEscaped()));
  UpdateControls();
}

void TFrmSHPExport::ShowPreviews() {
  try {
    // A preview that fails clears only the picture, while the status and Ok stay as Recompute left
    // them.
    GamePreview->SetPicture(PreviewPicture(ExportedFramePicture(*prepared_, 0)));
  } catch (const std::exception &) {
    GamePreview->SetPicture(QImage()); // the file itself is still good
  }
}

void TFrmSHPExport::FileButtonClick() {
  const QString chosen =
      Prompts().ChooseSaveFile(this, QString::fromLatin1(Caption), FileEdit->text(),
                               QString::fromLatin1(kShpFilter), QStringLiteral("shp"), nullptr);
  if (chosen.isEmpty())
    return;
  FileEdit->setText(chosen);
  // A path picked in the save dialog is recorded, so OkButtonClick does not ask again whether to
  // replace it.
  confirmedFile_ = ToPath(chosen);
  Recompute();
}

void TFrmSHPExport::PaletteButtonClick() {
  QString start = PaletteEdit->text();
  // With no path typed yet, the dialog starts in the palette folder, or the default folder when
  // none is set.
  if (start.isEmpty())
    start = FromPath(PaletteFolder.empty() ? DefaultPaletteFolder() : PaletteFolder);
  const QString chosen = Prompts().ChooseOpenFile(this, QStringLiteral("The Game Palette"), start,
                                                  QString::fromLatin1(kPaletteFilter), nullptr);
  if (chosen.isEmpty())
    return;
  PaletteEdit->setText(chosen);
  paletteChosen_ = true;
  // The layout follows the palette's game folder; it can still be changed afterwards.
  if (const std::optional<TShpLayout> layout = ShpLayoutOfPalette(ToPath(chosen))) {
    LayoutBox->setCurrentIndex(LayoutBox->findData(static_cast<int>(*layout)));
    layoutChosen_ = true;
  }
  // Blocked so that the radio's toggle does not run Recompute on top of the explicit call below.
  const QSignalBlocker quiet(FolderPaletteRadio);
  FilePaletteRadio->setChecked(true);
  Recompute();
}

void TFrmSHPExport::ShadowsButtonClick() {
  const QString chosen =
      Prompts().ChooseOpenFile(this, QStringLiteral("The Shadow Sprite"), ShadowsEdit->text(),
                               QString::fromLatin1(kShadowFilter), nullptr);
  if (chosen.isEmpty())
    return;
  ShadowsEdit->setText(chosen);
  // Blocked for the same reason; the Recompute below still enables the edit through
  // UpdateControls.
  const QSignalBlocker quiet(ShadowsCheck);
  ShadowsCheck->setChecked(true);
  Recompute();
}

void TFrmSHPExport::OkButtonClick() {
  // A pending timer means prepared_ does not yet reflect the latest typing, so it is worked out
  // now.
  if (recomputeTimer_->isActive())
    Recompute();
  if (!prepared_)
    return;
  const fs::path out = OutFile();
  // Replacing a file asks first, unless it is the very path picked in the save dialog.
  if (FileExists(out) && out != confirmedFile_) {
    const auto answer = Prompts().Ask(
        this, QString::fromLatin1(Caption), FromPath(out) + QStringLiteral(" already exists. Replace it?"),
        TUserPrompts::TIcon::Question, {TUserPrompts::TButton::Yes, TUserPrompts::TButton::No});
    if (answer != TUserPrompts::TButton::Yes)
      return;
  }
  try {
    const TBusyCursor busy;
    // Writes the bytes prepared earlier; nothing is encoded again here.
    WriteShpExport(*prepared_, out);
  } catch (const std::exception &e) {
    // On failure the dialog stays open and Accepted stays false.
    Prompts().ShowError(this, QString::fromLatin1(Caption), QString::fromStdString(e.what()));
    return;
  }
  // Set before accept, so the caller sees it once exec returns.
  Accepted = true;
  accept();
}

} // namespace kq
