/*
 * Runs the SHP import dialog: an SHP frame strip at the top and a sprite frame strip at the
 * bottom, each in its own scroll box, with the mapping list, its buttons, the frame labels and
 * Ok/Cancel between them. PrepareImport loads both files into Import behind a progress dialog,
 * then fills the list, sizes the window and reports list lines it cannot use. Clicks and buttons
 * pass to Import, and the labels, list and strip cells are then redrawn from Import's state.
 * Strips ask ShpPicture and SpritePicture for cells only as they come into view, so both must cope
 * with an Import emptied by Release. Resizing either box refits the strips' zoom through the event
 * filter.
 */
#include "shp/gui/FormSHPImport.h"

#include "raster/Image.h"
#include "shp/core/ShpFrameImage.h"
#include "shp/gui/FrameStrip.h"
#include "shp/gui/StripBox.h"
#include "widgets/BackgroundWork.h"
#include "widgets/DialogStart.h"
#include "widgets/Icons.h"
#include "widgets/ImageView.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"
#include "widgets/UserPrompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <memory>
#include <system_error>

namespace kq {

namespace {

// The dialog's size when first built, applied at the end of BuildForm; PrepareImport may later
// make it taller, never narrower.
constexpr int kClientWidth = 849;
constexpr int kClientHeight = 490;
constexpr int kButtonIconSize = 20;
// The strips take the dialog's height before the gap below the controls gets any.
constexpr int kStripStretch = 100;
// The most a strip box insists on: taller strips may be cut at the foot.
constexpr int kMaxStripMinimum = 300;

// The tooltip is the hint followed by the shortcut's platform text in parentheses, so the hint and
// the key shown can never disagree with the shortcut that is set.
QToolButton *MakeImageButton(QWidget *parent, const char *icon, const char *hint, const QKeySequence &key) {
  auto *button = MakeChild<QToolButton>(parent);
  button->setIcon(KQIcon(icon));
  button->setIconSize(QSize(kButtonIconSize, kButtonIconSize));
  button->setToolTip(QString::fromLatin1(hint) + QStringLiteral(" (") +
                     key.toString(QKeySequence::NativeText) + QStringLiteral(")"));
  button->setShortcut(key);
  return button;
}

// What a strip box needs besides its strip: its frame and a scroll bar below.
int BoxExtras(const QScrollArea *box) {
  // The frame width counts twice because it is on both the top and bottom edges; this total is
  // used both for a box's least height and for the room left for the strip's zoom.
  return 2 * box->frameWidth() + box->horizontalScrollBar()->sizeHint().height();
}

QScrollArea *MakeStripBox(QWidget *parent, TFrameStrip *strip) {
  // The TStripBox is handed back as a QScrollArea, so the callers here only use the scroll area's
  // interface.
  auto *box = MakeChild<TStripBox>(parent);
  box->setWidget(strip);
  return box;
}

// Which palette the SHP's frames are drawn with.
QString PaletteText(const TSHP &shp) {
  // A named palette file takes precedence over a palette in the SHP's trailer. Only its last
  // folder and file name are shown: a palette at .../ts/unittem.pal reads "Palette:
  // ts/unittem.pal".
  if (!shp.PaletteFileName.empty())
    return QStringLiteral("Palette: ") +
           FromPath(shp.PaletteFileName.parent_path().filename() / shp.PaletteFileName.filename());
  if (shp.HasTrailer)
    return QStringLiteral("Palette: the SHP file's own");
  return QStringLiteral("Palette: no game palette found: grey ramp");
}

} // namespace

TFrmSHPImport::TFrmSHPImport(QWidget *parent) : QDialog(parent) {
  // Named, so that the task bar and window lists can tell it from the main window.
  setWindowTitle(QStringLiteral("SHP Import"));
  // The frame labels are built first so that UpdateFrameLabels can show Import's values before any
  // file is loaded.
  BuildForm();
  UpdateFrameLabels();
}

TFrmSHPImport::~TFrmSHPImport() = default;

void TFrmSHPImport::BuildForm() {
  auto *outer = MakeChild<QVBoxLayout>(this);
  outer->setContentsMargins(6, 6, 6, 6);

  Image1 = MakeChild<TFrameStrip>(this);
  // The strip pulls each picture through this callback when a cell is needed, rather than being
  // handed all frames up front.
  Image1->SetPictureSource([this](int frame) { return ShpPicture(frame); });
  Image1->OnFrameClicked = [this](Qt::MouseButton button, int frame) { Image1MouseUp(button, frame); };
  ScrollBox1 = MakeStripBox(this, Image1);
  // Box resizes reach eventFilter, which recomputes the strip zoom for the new height.
  ScrollBox1->installEventFilter(this);
  // Each strip's stretch of kStripStretch outweighs the stretch of 1 added below, so the strips
  // take extra height first.
  outer->addWidget(ScrollBox1, kStripStretch);
  PaletteLabel = MakeChild<QLabel>(this);
  outer->addWidget(PaletteLabel);

  // Room the strips do not take stays between the controls and the sprite strip,
  // which keeps to the bottom.
  auto *middle = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  // The row is added to the outer layout before it is filled; the widgets made with this as parent
  // are placed into it by the add calls below.
  outer->addLayout(middle);
  StatusLabel = MakeChild<QLabel>(this);
  StatusLabel->setTextFormat(Qt::PlainText);
  StatusLabel->setWordWrap(true);
  StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The label stays hidden until ReportListLines has idle lines to name.
  StatusLabel->hide();
  outer->addWidget(StatusLabel);
  outer->addStretch(1);

  auto *values = MakeChild<QGridLayout>(static_cast<QWidget *>(nullptr));
  values->setHorizontalSpacing(8);
  // Each row has a plain caption in column 0 and a bold value label in column 1; the least width
  // keeps room for a frame number.
  auto addValue = [&](int row, const char *caption) {
    values->addWidget(MakeChild<QLabel>(this, QString::fromLatin1(caption)), row, 0);
    auto *value = MakeChild<QLabel>(this);
    value->setMinimumWidth(40);
    QFont bold = value->font();
    bold.setBold(true);
    value->setFont(bold);
    values->addWidget(value, row, 1);
    return value;
  };
  // The first two rows are the SHP range and the last two the sprite range, all filled by
  // UpdateFrameLabels.
  StartFrameLabel = addValue(0, "Start Frame:");
  CountLabel = addValue(1, "Count:");
  DestFrameLabel = addValue(2, "Dest Frame:");
  Count2Label = addValue(3, "Count:");
  middle->addLayout(values);

  PngSpeedButton1 = MakeImageButton(this, "add", "Add Mapping", QKeySequence(Qt::Key_Insert));
  middle->addWidget(PngSpeedButton1);

  ListBox = MakeChild<QListWidget>(this);
  // Only one row can be picked at a time, which is the row DeleteButtonClick removes.
  ListBox->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox->setFixedWidth(200);
  ListBox->setFixedHeight(110);
  middle->addWidget(ListBox);

  auto *listButtons = MakeChild<QVBoxLayout>(static_cast<QWidget *>(nullptr));
  DeleteButton = MakeImageButton(this, "remove", "Delete Mapping", QKeySequence(Qt::Key_Delete));
  PngSpeedButton2 = MakeImageButton(this, "open", "Load Mappings", QKeySequence(Qt::CTRL | Qt::Key_O));
  listButtons->addWidget(DeleteButton);
  listButtons->addWidget(PngSpeedButton2);
  listButtons->addStretch(1);
  middle->addLayout(listButtons);
  middle->addStretch(1);

  auto *closing = MakeChild<QVBoxLayout>(static_cast<QWidget *>(nullptr));
  HasShadowsCheck = MakeChild<QCheckBox>(this, QStringLiteral("Has Shadows"));
  ShadowsNote = MakeChild<QLabel>(this);
  ShadowsNote->setWordWrap(true);
  ShadowsNote->setFixedWidth(170);
  ShadowsNote->hide();
  Button2 = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  Button1 = MakeChild<QPushButton>(this, QStringLiteral("Cancel"));
  // Being the default button, Ok is what Enter triggers.
  Button2->setDefault(true);
  closing->addWidget(HasShadowsCheck);
  closing->addWidget(ShadowsNote);
  closing->addStretch(1);
  closing->addWidget(Button2);
  closing->addWidget(Button1);
  middle->addLayout(closing);

  Image2 = MakeChild<TFrameStrip>(this);
  Image2->SetSeparatorsInBandOnly(true);
  Image2->SetPictureSource([this](int frame) { return SpritePicture(frame); });
  Image2->OnFrameClicked = [this](Qt::MouseButton button, int frame) { Image2MouseUp(button, frame); };
  ScrollBox2 = MakeStripBox(this, Image2);
  ScrollBox2->installEventFilter(this);
  outer->addWidget(ScrollBox2, kStripStretch);

  connect(PngSpeedButton1, &QToolButton::clicked, this, &TFrmSHPImport::PngSpeedButton1Click);
  connect(DeleteButton, &QToolButton::clicked, this, &TFrmSHPImport::DeleteButtonClick);
  connect(PngSpeedButton2, &QToolButton::clicked, this, &TFrmSHPImport::PngSpeedButton2Click);
  connect(ListBox, &QListWidget::itemSelectionChanged, this, &TFrmSHPImport::ListBoxClick);
  connect(Button2, &QPushButton::clicked, this, &TFrmSHPImport::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &TFrmSHPImport::Button1Click);
  connect(HasShadowsCheck, &QCheckBox::toggled, this, &TFrmSHPImport::UpdateShadowsNote);
  // Delete stays disabled until ListBoxClick sees a selected row.
  DeleteButton->setEnabled(false);
  resize(kClientWidth, kClientHeight);
}

// Only std::exception is caught and shown under MessageTitle; anything else still propagates out
// of the handler.
void TFrmSHPImport::RunAction(const std::function<void()> &action) {
  try {
    action();
  } catch (const std::exception &e) {
    Prompts().ShowError(this, QString::fromLatin1(MessageTitle), QString::fromStdString(e.what()));
  }
}

bool TFrmSHPImport::PrepareImport(const std::filesystem::path &shpFileName,
                                  const std::filesystem::path &targetFileName) {
  // The old list goes first, so a load that fails or is stopped leaves no stale lines on view.
  DeleteButton->setEnabled(false);
  ListBox->clear();
  try {
    const std::unique_ptr<TProgressFeedback> feedback =
        Prompts().BeginProgress(parentWidget(), QString::fromLatin1(MessageTitle),
                                QStringLiteral("Reading the SHP file and the sprite"), 0);
    // The import's objects are not looked at by this window until the work is over.
    if (!RunWithProgress(*feedback, [this, &shpFileName, &targetFileName](const TFrameProgress &progress) {
          // When the user stops the progress dialog, RunWithProgress returns false and everything
          // loaded so far is released.
          Import.PrepareImport(shpFileName, targetFileName, TSHPImport::TListSource::ImportFile, progress);
        })) {
      Release();
      return false;
    }
    // A throw from loading or from RequireLayout releases what was loaded and passes the exception
    // on to the caller unchanged.
    Import.ImportSHP->RequireLayout();
  } catch (...) {
    Release();
    throw;
  }
  RefillList();
  const QString howTo = QStringLiteral(": a left click picks the first frame, a right click the last");
  Image1->setToolTip(FromPath(shpFileName.filename()) + howTo);
  Image2->setToolTip(FromPath(targetFileName.filename()) + howTo);
  PaletteLabel->setText(PaletteText(*Import.ImportSHP));
  UpdateShadowsNote();
  // Both strips start afresh; their cells are drawn as they come into view.
  DrawShpStrip();
  // The sprite strip is sized from the sprite's own frame count and frame size, not from the
  // SHP's.
  const TKQF &sprite = *Import.ImportSprite;
  Image2->Reset(sprite.FrameCount(), sprite.Width, sprite.Height);
  // FitStrips sets the boxes' least heights before the layout is activated, so the heights
  // measured next already take them into account.
  FitStrips();
  // Tall strips get the height they need, as far as the screen allows.
  layout()->activate();
  // Each box adds the height its strip still lacks. For example, a strip of 250 with extras of 20
  // in a box of 200 lacks 70; if the other strip fits, the window grows by 70.
  const int missing = std::max(Image1->PlainHeight() + BoxExtras(ScrollBox1) - ScrollBox1->height(), 0) +
                      std::max(Image2->PlainHeight() + BoxExtras(ScrollBox2) - ScrollBox2->height(), 0);
  if (missing > 0) {
    const QScreen *shownOn = screen();
    // The growth is capped at the screen's available height less 80; with no screen known, the
    // full shortfall is allowed. The outer max means the window is never made smaller here.
    const int room = shownOn != nullptr ? shownOn->availableGeometry().height() - 80 : height() + missing;
    resize(width(), std::max(height(), std::min(height() + missing, room)));
  }
  // Both strips start scrolled back to their first frame.
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox2->horizontalScrollBar()->setValue(0);
  UpdateFrameLabels();
  // A companion .import file that cannot be used is only warned about; the import goes on with an
  // empty list.
  if (!Import.ImportFileProblem.empty())
    Prompts().Ask(this, QString::fromLatin1(MessageTitle),
                  QString::fromStdString(Import.ImportFileProblem) +
                      QStringLiteral("\n\nThe mapping list starts empty; Ok replaces that file with the "
                                     "list made here."),
                  TUserPrompts::TIcon::Warning, {TUserPrompts::TButton::Ok});
  ReportListLines(Import.ImportFileName());
  return true;
}

// The idle lines go to the status line, while skipped lines are shown in a warning; n picks
// singular or plural wording, so three skipped lines read "3 lines cannot be used".
void TFrmSHPImport::ReportListLines(const std::filesystem::path &listFile) {
  // The status line takes room from the strips only while it has something to say.
  StatusLabel->setText(Import.IdleLines.empty()
                           ? QString()
                           : FromPath(listFile.filename()) + QStringLiteral(": ") +
                                 QString::fromStdString(DescribeIdleLines(Import.IdleLines, "; ")));
  StatusLabel->setVisible(!Import.IdleLines.empty());
  const size_t n = Import.SkippedLines.size();
  if (n == 0)
    return;
  const QString text = FromPath(listFile) +
                       (n == 1 ? QStringLiteral(": one line cannot be used and was left out:\n")
                               : QStringLiteral(": %1 lines cannot be used and were left out:\n").arg(n)) +
                       QString::fromStdString(DescribeSkippedLines(Import.SkippedLines)) +
                       QStringLiteral("\n\nThe other lines are applied; Ok writes the list shown here.");
  Prompts().Ask(this, QString::fromLatin1(MessageTitle), text, TUserPrompts::TIcon::Warning,
                {TUserPrompts::TButton::Ok});
}

void TFrmSHPImport::FitStrips() {
  for (const auto &[box, strip] : {std::pair{ScrollBox1, Image1}, std::pair{ScrollBox2, Image2}}) {
    // However small the window is made, the frame numbers at a strip's foot stay in
    // view (up to a strip height any screen has room for).
    box->setMinimumHeight(std::min(strip->PlainHeight() + BoxExtras(box), kMaxStripMinimum));
    // A larger window shows larger frames: the largest whole zoom at which the strip
    // fits its box.
    const int pictureRows = strip->PlainHeight() - TFrameStrip::NumberBand;
    const int room = box->height() - BoxExtras(box) - TFrameStrip::NumberBand;
    // For example, with PlainHeight 120 and a NumberBand of 20, pictureRows is 100; a 340-high box
    // with extras of 20 leaves room 300, so the zoom is 3, held between 1 and MaxStripZoom. The
    // max with 1 keeps clamp's bounds in order if MaxStripZoom is set below 1, and an empty strip
    // gets zoom 1.
    strip->SetZoom(pictureRows > 0 ? std::clamp(room / pictureRows, 1, std::max(MaxStripZoom, 1)) : 1);
  }
}

bool TFrmSHPImport::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Resize && (watched == ScrollBox1 || watched == ScrollBox2))
    FitStrips();
  // The event is still passed on, so the boxes resize and repaint as usual.
  return QDialog::eventFilter(watched, event);
}

void TFrmSHPImport::Release() {
  // Import is reset first; the strips are then emptied so they ask the picture callbacks for
  // nothing more.
  Import.Reset();
  ListBox->clear();
  DeleteButton->setEnabled(false);
  Image1->Reset(0, 0, 0);
  Image2->Reset(0, 0, 0);
  Image1->setToolTip({});
  Image2->setToolTip({});
  PaletteLabel->clear();
  StatusLabel->clear();
  StatusLabel->hide();
  UpdateShadowsNote();
  UpdateFrameLabels();
}

void TFrmSHPImport::UpdateShadowsNote() {
  // The error_code overload makes a failed check count as "no file" rather than throw. The note
  // only appears when a sprite is loaded and the box is ticked.
  std::error_code ec;
  const bool missing = Import.ImportSprite && HasShadowsCheck->isChecked() &&
                       !std::filesystem::is_regular_file(Import.ShadowChannelFileName(), ec);
  if (missing)
    ShadowsNote->setText(QStringLiteral("No %1 beside the sprite: there are no shadows to import.")
                             .arg(FromPath(Import.ShadowChannelFileName().filename())));
  ShadowsNote->setVisible(missing);
}

QImage TFrmSHPImport::ShpPicture(int frame) {
  // An empty image is returned when no SHP is held or the frame lies past its end, since the strip
  // can ask after Release or before a load.
  if (!Import.ImportSHP || frame >= Import.ShpFrameCount())
    return {};
  return ToQImage(ShpFrameImage(*Import.ImportSHP, frame));
}

QImage TFrmSHPImport::SpritePicture(int frame) {
  TKQF *sprite = Import.ImportSprite.get();
  if (sprite == nullptr || frame >= sprite->FrameCount())
    return {};
  Image picture;
  sprite->LayerToPNG(sprite->GetFrame(frame), picture, 0);
  return ToQImage(picture);
}

void TFrmSHPImport::DrawShpStrip() {
  // ImportSHP is dereferenced without a check, so this is only valid while an SHP is loaded.
  Image1->Reset(Import.ShpFrameCount(), Import.ImportSHP->Width, Import.ImportSHP->Height);
}

void TFrmSHPImport::UpdateFrameLabels() {
  StartFrameLabel->setText(QString::number(Import.SourceStart));
  CountLabel->setText(QString::number(Import.SourceCount));
  DestFrameLabel->setText(QString::number(Import.DestStart));
  Count2Label->setText(QString::number(Import.DestCount));
  // The strips highlight the same ranges the labels show, keeping both views of the picked mapping
  // in step.
  Image1->SetPicked(Import.SourceStart, Import.SourceCount);
  Image2->SetPicked(Import.DestStart, Import.DestCount);
}

void TFrmSHPImport::RefillList() {
  ListBox->clear();
  for (const std::string &line : Import.Lines)
    ListBox->addItem(QString::fromStdString(line));
  DeleteButton->setEnabled(false);
}

void TFrmSHPImport::Image1MouseUp(Qt::MouseButton button, int frame) {
  // Import decides how a left or other click changes the range; the labels and highlights are then
  // redrawn from its new values.
  Import.PickShpFrame(frame, button == Qt::LeftButton);
  UpdateFrameLabels();
}

void TFrmSHPImport::Image2MouseUp(Qt::MouseButton button, int frame) {
  Import.PickSpriteFrame(frame, button == Qt::LeftButton);
  UpdateFrameLabels();
}

void TFrmSHPImport::PngSpeedButton1Click() {
  RunAction([this] {
    // If AddMapping throws, no row is added. The new row is read from Import.Lines so the list
    // widget mirrors those lines, and only the sprite frames the mapping covers are redrawn.
    Import.AddMapping();
    ListBox->addItem(QString::fromStdString(Import.Lines.back()));
    Image2->Invalidate(Import.DestStart, Import.DestCount);
  });
}

void TFrmSHPImport::ListBoxClick() {
  const int row = ListBox->currentRow();
  // The button is enabled only for a selected row inside the list.
  DeleteButton->setEnabled(!ListBox->selectedItems().isEmpty() && row >= 0 && row < ListBox->count());
}

void TFrmSHPImport::DeleteButtonClick() {
  const int row = ListBox->currentRow();
  // The row is checked against Import.Lines, which the list widget shows row for row.
  if (!DeleteButton->isEnabled() || row < 0 || row >= static_cast<int>(Import.Lines.size()))
    return;
  RunAction([this, row] {
    // The line is parsed before it is deleted so that its sprite range is still known for the
    // redraw afterwards.
    const TSHPMapping mapping = ParseMapping(Import.Lines[static_cast<size_t>(row)]);
    Import.DeleteMapping(row);
    // takeItem hands over the item, and the unique_ptr deletes it.
    std::unique_ptr<QListWidgetItem>(ListBox->takeItem(row)).reset();
    ListBox->clearSelection();
    // Clearing the current row means a later Delete press cannot act on a row that no longer
    // matches.
    ListBox->setCurrentRow(-1);
    DeleteButton->setEnabled(false);
    Image2->Invalidate(mapping.DestStart, mapping.DestCount);
  });
}

void TFrmSHPImport::PngSpeedButton2Click() {
  RunAction([this] {
    // Nothing happens without a loaded sprite, and an empty choice means the chooser was
    // cancelled.
    if (!Import.ImportSprite)
      return;
    const QString start = FromPath(Import.ShpFileName.parent_path());
    const QString chosen = Prompts().ChooseOpenFile(this, QStringLiteral("Load Mappings"), start,
                                                    QString::fromLatin1(MappingFileFilter), nullptr);
    if (chosen.isEmpty())
      return;
    Import.LoadMappings(ToPath(chosen));
    RefillList();
    // The loaded file replaces the whole list, so every sprite frame is redrawn, not just one
    // range.
    Image2->Invalidate(0, Import.SpriteFrameCount());
    ReportListLines(ToPath(chosen));
  });
}

void TFrmSHPImport::Button2Click() {
  RunAction([this] {
    // The box is read before the progress dialog opens, and it is passed into the save by value.
    const bool shadows = HasShadowsCheck->isChecked();
    const std::unique_ptr<TProgressFeedback> feedback = Prompts().BeginProgress(
        this, QString::fromLatin1(MessageTitle), QStringLiteral("Writing the imported sprite"), 0);
    // The strips draw from the sprite being written: they wait until it is written.
    struct TFrozen {
      QWidget *Strips[2];
      // The destructor turns updates back on for every way out of the action: a stop, a throw or a
      // successful save.
      ~TFrozen() {
        for (QWidget *strip : Strips)
          strip->setUpdatesEnabled(true);
      }
    } frozen{{Image1, Image2}};
    for (QWidget *strip : frozen.Strips)
      strip->setUpdatesEnabled(false);
    if (!RunWithProgress(*feedback,
                         [this, shadows](const TFrameProgress &progress) { Import.Save(shadows, progress); }))
      return; // stopped: nothing was written, the dialog stays
    Accepted = true;
    accept();
  });
}

void TFrmSHPImport::Button1Click() {
  reject();
}

void TFrmSHPImport::showEvent(QShowEvent *event) {
  // Accepted is cleared each time the dialog is shown, so an Ok from an earlier showing is not
  // carried over.
  Accepted = false;
  StartWithOk(Button2, Button2);
  QDialog::showEvent(event);
}

} // namespace kq
