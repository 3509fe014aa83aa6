/*
 * Runs the export-animation dialog. The form's options become a TAnimExport job, which encodes in
 * time slices on a zero-interval timer: first at scale 1 into memory for the preview, then, for a
 * scale above 1, a second job that only counts bytes for the size label. The finished preview
 * bytes go to a TAnimDecoder, which PlayTimer steps frame by frame, and each frame is enlarged by
 * the scale on screen. Prepare must give a document before the dialog shows, and Release drops it
 * along with every job. Ok checks the name, asks before replacing a file and writes it through
 * RunWork, saving the settings only on success.
 */
#include "dialogs/FormExportAnimation.h"

#include "anim/AnimDecoder.h"
#include "anim/AnimExport.h"
#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"
#include "raster/Checker.h"
#include "widgets/BackgroundWork.h"
#include "widgets/ImageView.h"
#include "widgets/OutputNames.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"
#include "widgets/UserPrompts.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace kq {

namespace {

namespace fs = std::filesystem;

constexpr const char *kTitle = "Export Animation";
constexpr const char *kFilter = "Animated WebP (*.webp);;Animated GIF (*.gif)";
// How long one slice of preview work may keep the window from its events.
constexpr int kSliceMs = 25;

QString SizeText(size_t bytes) {
  return FileSizeText(bytes);
}

constexpr const char *kFormatKey = "ExportAnimation/Format";         // webp, gif
constexpr const char *kScaleKey = "ExportAnimation/Scale";           // 1..8
constexpr const char *kLoopKey = "ExportAnimation/Loop";             // forever, once
constexpr const char *kBackgroundKey = "ExportAnimation/Background"; // transparent, RRGGBB
constexpr const char *kColourKey = "ExportAnimation/Colour";         // RRGGBB
constexpr const char *kViewKey = "ExportAnimation/View";             // composite, side, zbuffer
// The list order matches ViewCombo's items, which LoadSettings and SaveSettings both depend on.
const QStringList kViewNames = {QStringLiteral("composite"), QStringLiteral("side"),
                                QStringLiteral("zbuffer")};

} // namespace

TFrmExportAnimation::TFrmExportAnimation(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Export Animation"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // Returns the chosen colour as 0xRRGGBB without the alpha byte of QRgb; a cancelled dialog gives
  // nullopt.
  ChooseColour = [this](uint32_t current) -> std::optional<uint32_t> {
    const QColor chosen =
        QColorDialog::getColor(QColor::fromRgb(current), this, QStringLiteral("Background Colour"),
                               QColorDialog::DontUseNativeDialog);
    if (!chosen.isValid())
      return std::nullopt;
    return static_cast<uint32_t>(chosen.rgb() & 0xFFFFFF);
  };
  // The progress window lives only while the work runs. Its result is what OkButtonClick takes as
  // whether the file was written.
  RunWork = [this](const QString &text, int total, const std::function<void(const TFrameProgress &)> &work) {
    const std::unique_ptr<TProgressFeedback> feedback =
        Prompts().BeginProgress(this, QString::fromLatin1(kTitle), text, total);
    return RunWithProgress(*feedback, work);
  };

  auto *outer = MakeChild<QVBoxLayout>(this);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  auto *row = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  row->setSpacing(12);
  outer->addLayout(row);

  // The preview: the animation over a checkerboard, which shows through transparency.
  auto *left = MakeChild<QVBoxLayout>(static_cast<QWidget *>(nullptr));
  row->addLayout(left);
  auto *previewFrame = MakeChild<QFrame>(this);
  previewFrame->setFrameShape(QFrame::StyledPanel);
  previewFrame->setFrameShadow(QFrame::Sunken);
  previewFrame->setFixedSize(PreviewSize + 4, PreviewSize + 4);
  PreviewBack = MakeChild<TImageView>(previewFrame);
  PreviewBack->setGeometry(2, 2, PreviewSize, PreviewSize);
  // Both views cover the same rectangle. The picture view is created second, so it is drawn over
  // the checkerboard.
  PreviewBack->SetPicture(TileToSize(Checker8(), PreviewSize, PreviewSize));
  PreviewImage = MakeChild<TImageView>(previewFrame);
  PreviewImage->setGeometry(2, 2, PreviewSize, PreviewSize);
  PreviewImage->SetCenter(true);
  PreviewImage->SetProportional(true);
  PreviewImage->setToolTip(QStringLiteral("The file as it will be written; click to play it again"));
  // A click restarts playback from the first frame, which also resumes a play-once preview that
  // stopped on its last frame.
  PreviewImage->OnMouseDown = [this](QMouseEvent *) {
    if (decoder_) {
      decoder_->Rewind();
      shownFrame_ = -1;
      PlayTimerTimer();
    }
  };
  left->addWidget(previewFrame);
  PreviewLabel = MakeChild<QLabel>(this);
  PreviewLabel->setAlignment(Qt::AlignHCenter);
  left->addWidget(PreviewLabel);
  left->addStretch(1);

  auto *form = MakeChild<QFormLayout>(static_cast<QWidget *>(nullptr));
  row->addLayout(form);
  auto *fileRow = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  FileEdit = MakeChild<QLineEdit>(this);
  FileEdit->setMinimumWidth(300);
  BrowseButton = MakeChild<QPushButton>(this, QStringLiteral("Browse…"));
  fileRow->addWidget(FileEdit, 1);
  fileRow->addWidget(BrowseButton);
  form->addRow(QStringLiteral("File:"), fileRow);

  FormatCombo = MakeChild<QComboBox>(this);
  FormatCombo->addItem(QStringLiteral("Animated WebP (lossless, full alpha)"));
  FormatCombo->addItem(QStringLiteral("Animated GIF (255 colours, alpha on or off)"));
  form->addRow(QStringLiteral("Format:"), FormatCombo);

  FpsSpin = MakeChild<QSpinBox>(this);
  FpsSpin->setRange(TAnimOptions::MinFps, TAnimOptions::MaxFps);
  FpsSpin->setValue(TAnimOptions::DefaultFps);
  FpsSpin->setSuffix(QStringLiteral(" fps"));
  form->addRow(QStringLiteral("Frame rate:"), FpsSpin);

  ScaleSpin = MakeChild<QSpinBox>(this);
  ScaleSpin->setRange(TAnimOptions::MinScale, TAnimOptions::MaxScale);
  ScaleSpin->setPrefix(QStringLiteral("x "));
  ScaleSpin->setToolTip(QStringLiteral("Every sprite pixel becomes a square of this many pixels a side"));
  form->addRow(QStringLiteral("Scale:"), ScaleSpin);

  LoopCombo = MakeChild<QComboBox>(this);
  LoopCombo->addItem(QStringLiteral("Loop forever"));
  LoopCombo->addItem(QStringLiteral("Play once"));
  form->addRow(QStringLiteral("Playback:"), LoopCombo);

  auto *backgroundRow = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  TransparentRadio = MakeChild<QRadioButton>(this, QStringLiteral("Transparent"));
  TransparentRadio->setChecked(true);
  ColourRadio = MakeChild<QRadioButton>(this, QStringLiteral("Colour:"));
  ColourButton = MakeChild<QToolButton>(this);
  ColourButton->setToolTip(QStringLiteral("Choose the colour the frames are flattened onto"));
  backgroundRow->addWidget(TransparentRadio);
  backgroundRow->addWidget(ColourRadio);
  backgroundRow->addWidget(ColourButton);
  backgroundRow->addStretch(1);
  form->addRow(QStringLiteral("Background:"), backgroundRow);

  ViewCombo = MakeChild<QComboBox>(this);
  ViewCombo->addItem(QStringLiteral("Composite"));
  ViewCombo->addItem(QStringLiteral("Side colours"));
  ViewCombo->addItem(QStringLiteral("Z-buffer"));
  form->addRow(QStringLiteral("View:"), ViewCombo);

  SizeLabel = MakeChild<QLabel>(this);
  SizeLabel->setWordWrap(true);
  form->addRow(SizeLabel);
  NoteLabel = MakeChild<QLabel>(this);
  NoteLabel->setWordWrap(true);
  NoteLabel->setMinimumHeight(3 * NoteLabel->fontMetrics().height());
  NoteLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  form->addRow(NoteLabel);

  auto *buttons = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  outer->addSpacing(6);
  outer->addLayout(buttons);
  buttons->addStretch(1);
  OkButton = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  CancelButton = MakeChild<QPushButton>(this, QStringLiteral("Cancel"));
  OkButton->setDefault(true);
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);

  EncodeTimer = MakeChild<QTimer>(this);
  EncodeTimer->setInterval(0);
  connect(EncodeTimer, &QTimer::timeout, this, &TFrmExportAnimation::EncodeTimerTimer);
  PlayTimer = MakeChild<QTimer>(this);
  PlayTimer->setSingleShot(true);
  connect(PlayTimer, &QTimer::timeout, this, &TFrmExportAnimation::PlayTimerTimer);

  // Every option change goes through OptionsChanged, which decides whether the preview file must
  // be made again.
  connect(FormatCombo, &QComboBox::currentIndexChanged, this, &TFrmExportAnimation::FormatComboChange);
  for (QSpinBox *spin : {FpsSpin, ScaleSpin})
    connect(spin, &QSpinBox::valueChanged, this, &TFrmExportAnimation::OptionsChanged);
  for (QComboBox *combo : {LoopCombo, ViewCombo})
    connect(combo, &QComboBox::currentIndexChanged, this, &TFrmExportAnimation::OptionsChanged);
  connect(TransparentRadio, &QRadioButton::toggled, this, &TFrmExportAnimation::OptionsChanged);
  connect(ColourButton, &QToolButton::clicked, this, &TFrmExportAnimation::ColourButtonClick);
  connect(BrowseButton, &QPushButton::clicked, this, &TFrmExportAnimation::BrowseButtonClick);
  // A name typed with the other format's extension chooses that format.
  connect(FileEdit, &QLineEdit::editingFinished, this, [this] {
    // This runs on editingFinished only, so a name still being typed never switches the format. A
    // change of the combo fires FormatComboChange.
    const auto format = AnimFormatForFile(ToPath(FileEdit->text().trimmed()));
    if (format)
      FormatCombo->setCurrentIndex(*format == TAnimFormat::Gif ? 1 : 0);
  });
  connect(OkButton, &QPushButton::clicked, this, &TFrmExportAnimation::OkButtonClick);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Draws the swatch for the default background before any settings are read.
  UpdateColourButton();
}

TFrmExportAnimation::~TFrmExportAnimation() = default;

void TFrmExportAnimation::Prepare(TKQF &document, const fs::path &spriteFile, int playbackFps) {
  document_ = &document;
  // Settings are read on the first Prepare only, so later choices in this dialog carry over when
  // it is opened again.
  if (!settingsLoaded_) {
    settingsLoaded_ = true;
    LoadSettings();
  }
  {
    // The blocker keeps the new rate from starting a preview of its own. RestartPreview at the end
    // makes one preview with all the values.
    const QSignalBlocker block(FpsSpin);
    if (playbackFps > 0)
      FpsSpin->setValue(std::clamp(playbackFps, TAnimOptions::MinFps, TAnimOptions::MaxFps));
  }
  // The sprite's own name; a sprite never saved goes where the last export went.
  fs::path offered = spriteFile;
  // An untitled sprite is offered in the folder of the name already in the box, or in the home
  // folder if that name has no folder.
  if (spriteFile.empty() || spriteFile == UntitledFileName) {
    const fs::path last = ToPath(FileEdit->text().trimmed());
    const fs::path folder = last.has_parent_path() ? last.parent_path() : ToPath(QDir::homePath());
    offered = folder / UntitledFileName;
  }
  // The offered name carries the current format's extension.
  FileEdit->setText(FromPath(ChangeExtension(offered, AnimFormatExtension(Options().Format))));
  RestartPreview();
}

void TFrmExportAnimation::LoadSettings() {
  if (SettingsPath.empty())
    return;
  const QSettings settings(FromPath(SettingsPath), QSettings::IniFormat);
  // All the restored widgets are blocked, so restoring them starts no preview and rewrites no
  // extension. Prepare restarts the preview once afterwards.
  const QSignalBlocker blockFormat(FormatCombo), blockScale(ScaleSpin), blockLoop(LoopCombo),
      blockTransparent(TransparentRadio), blockColour(ColourRadio), blockView(ViewCombo);
  // The comparison converts to index 0 or 1, so any stored value but gif, including none, selects
  // WebP.
  FormatCombo->setCurrentIndex(settings.value(QString::fromLatin1(kFormatKey)).toString() ==
                               QStringLiteral("gif"));
  bool ok = false;
  const int scale = settings.value(QString::fromLatin1(kScaleKey)).toInt(&ok);
  if (ok && scale >= TAnimOptions::MinScale && scale <= TAnimOptions::MaxScale)
    ScaleSpin->setValue(scale);
  LoopCombo->setCurrentIndex(settings.value(QString::fromLatin1(kLoopKey)).toString() ==
                             QStringLiteral("once"));
  // The colour is stored as hex. A value that does not parse, or is above 0xFFFFFF, keeps the
  // current background.
  const uint colour = settings.value(QString::fromLatin1(kColourKey)).toString().toUInt(&ok, 16);
  if (ok && colour <= 0xFFFFFF)
    background_ = colour;
  const bool flatten =
      settings.value(QString::fromLatin1(kBackgroundKey)).toString() == QStringLiteral("colour");
  (flatten ? ColourRadio : TransparentRadio)->setChecked(true);
  // An unknown or missing view name gives indexOf -1, which is clamped to 0, the composite view.
  ViewCombo->setCurrentIndex(std::max<int>(
      0, static_cast<int>(kViewNames.indexOf(settings.value(QString::fromLatin1(kViewKey)).toString()))));
  // background_ was set directly, and that alone redraws nothing.
  UpdateColourButton();
}

void TFrmExportAnimation::SaveSettings() const {
  if (SettingsPath.empty())
    return;
  QSettings settings(FromPath(SettingsPath), QSettings::IniFormat);
  const TAnimOptions o = Options();
  settings.setValue(QString::fromLatin1(kFormatKey),
                    o.Format == TAnimFormat::Gif ? QStringLiteral("gif") : QStringLiteral("webp"));
  settings.setValue(QString::fromLatin1(kScaleKey), o.Scale);
  settings.setValue(QString::fromLatin1(kLoopKey),
                    o.LoopForever ? QStringLiteral("forever") : QStringLiteral("once"));
  settings.setValue(QString::fromLatin1(kBackgroundKey),
                    o.Flatten ? QStringLiteral("colour") : QStringLiteral("transparent"));
  settings.setValue(QString::fromLatin1(kColourKey),
                    QStringLiteral("%1").arg(background_, 6, 16, QLatin1Char('0')));
  settings.setValue(QString::fromLatin1(kViewKey), kViewNames.value(ViewCombo->currentIndex()));
  settings.sync();
}

void TFrmExportAnimation::Release() {
  EncodeTimer->stop();
  PlayTimer->stop();
  job_.reset();
  sizeJob_.reset();
  decoder_.reset();
  bytes_ = {};
  document_ = nullptr;
  // The shown frame is cleared too, because the decoder it came from is gone.
  PreviewImage->SetPicture(QImage());
}

TAnimOptions TFrmExportAnimation::Options() const {
  TAnimOptions o;
  o.Format = FormatCombo->currentIndex() == 1 ? TAnimFormat::Gif : TAnimFormat::WebP;
  o.Fps = FpsSpin->value();
  o.Scale = ScaleSpin->value();
  o.LoopForever = LoopCombo->currentIndex() == 0;
  o.Flatten = ColourRadio->isChecked();
  o.Background = background_;
  // The index order matches kViewNames; any index other than 1 or 2 means composite.
  o.View = ViewCombo->currentIndex() == 1   ? TAnimView::SideColours
           : ViewCombo->currentIndex() == 2 ? TAnimView::ZBuffer
                                            : TAnimView::Composite;
  return o;
}

fs::path TFrmExportAnimation::OutputFile() const {
  const QString text = FileEdit->text().trimmed();
  if (text.isEmpty())
    return {};
  fs::path file = ToPath(text);
  // A name without a recognised animation extension gets the format's extension appended with +=,
  // and keeps whatever extension it already had.
  if (!AnimFormatForFile(file))
    file += AnimFormatExtension(Options().Format);
  return file;
}

void TFrmExportAnimation::FormatComboChange() {
  const fs::path file = ToPath(FileEdit->text().trimmed());
  const char *ext = AnimFormatExtension(Options().Format);
  // Only a name that already ends in an animation extension is renamed. Any other extension is
  // left for Ok to ask about.
  if (AnimFormatForFile(file) && LowerExtension(file) != ext)
    FileEdit->setText(FromPath(ChangeExtension(file, ext)));
  OptionsChanged();
}

void TFrmExportAnimation::OptionsChanged() {
  // A new scale only enlarges the same frames: the preview file stays as it is.
  TAnimOptions o = Options();
  // Scale is set to 1 before the comparison because previewOptions_ is only ever assigned with
  // scale 1.
  o.Scale = 1;
  // If the file options are the same and a job or decoder exists, only the on-screen enlargement
  // and the scaled size need redoing. With neither (after a preview error, for example), any
  // change rebuilds the preview.
  if (o == previewOptions_ && (job_ || decoder_)) {
    // shownFrame_ >= 0 means screen_ holds a decoded frame that can be redrawn at the new scale.
    if (shownFrame_ >= 0)
      ShowPreviewFrame(screen_);
    if (decoder_)
      RestartSizeJob();
    UpdateLabels();
    return;
  }
  RestartPreview();
}

void TFrmExportAnimation::BrowseButtonClick() {
  // filter preselects the file type for the current format. It is used below when the chosen name
  // has no animation extension.
  int filter = Options().Format == TAnimFormat::Gif ? 1 : 0;
  const QString chosen = Prompts().ChooseSaveFile(
      this, QString::fromLatin1(kTitle), FromPath(OutputFile()), QString::fromLatin1(kFilter),
      filter == 1 ? QStringLiteral("gif") : QStringLiteral("webp"), &filter);
  if (chosen.isEmpty())
    return;
  FileEdit->setText(chosen);
  const auto format = AnimFormatForFile(ToPath(chosen));
  // The chosen name's extension wins over the file type picked. Setting the combo fires
  // FormatComboChange.
  FormatCombo->setCurrentIndex(format ? (*format == TAnimFormat::Gif ? 1 : 0) : filter);
}

void TFrmExportAnimation::ColourButtonClick() {
  if (!ChooseColour)
    return;
  const std::optional<uint32_t> chosen = ChooseColour(background_);
  if (!chosen)
    return;
  // Masked again because ChooseColour can be replaced by a hook that returns any value.
  background_ = *chosen & 0xFFFFFF;
  UpdateColourButton();
  // If the colour radio is already on, no toggle fires, so the change is passed on by hand.
  if (ColourRadio->isChecked())
    OptionsChanged();
  else
    ColourRadio->setChecked(true); // toggling restarts the preview
}

void TFrmExportAnimation::UpdateColourButton() {
  QPixmap swatch(28, 14);
  swatch.fill(QColor::fromRgb(background_));
  QPainter painter(&swatch);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
  painter.end();
  ColourButton->setIcon(QIcon(swatch));
  ColourButton->setIconSize(swatch.size());
}

bool TFrmExportAnimation::ScaledSizeReady() const {
  // True only for the scale now in the box, and only once the size job has finished; scaledScale_
  // 0 means no size is known.
  return scaledScale_ != 0 && scaledScale_ == ScaleSpin->value() && !sizeJob_;
}

void TFrmExportAnimation::RestartSizeJob() {
  sizeJob_.reset();
  sizeCount_ = 0;
  scaledScale_ = 0;
  const int scale = ScaleSpin->value();
  // No size job is needed at scale 1, where the preview file's size is already the answer. None is
  // started without a document or after a failed preview either.
  if (document_ == nullptr || scale == 1 || !previewError_.isEmpty())
    return;
  try {
    TAnimOptions o = Options();
    sizeJob_ = std::make_unique<TAnimExport>(
        *document_, o, [this](const uint8_t *, size_t size) { sizeCount_ += size; }, OutputFile().filename());
    scaledScale_ = scale;
    // The timer is shared: EncodeTimerTimer runs the size job only after job_ is gone.
    EncodeTimer->start();
  } catch (const std::exception &) {
    sizeJob_.reset(); // the size stays untold; Ok says what is wrong
  }
}

void TFrmExportAnimation::RestartPreview() {
  EncodeTimer->stop();
  PlayTimer->stop();
  // Everything made for the previous options is dropped before a new job starts, including a
  // running size job.
  job_.reset();
  sizeJob_.reset();
  scaledScale_ = 0;
  decoder_.reset();
  bytes_ = {};
  shownFrame_ = -1;
  previewFrames_ = 0;
  previewBytes_ = 0;
  previewError_.clear();
  if (document_ != nullptr) {
    // The preview file is made at scale 1 and enlarged on screen: the scale repeats
    // pixels, so the colours, the palette and the frames are those of the real file.
    TAnimOptions o = Options();
    o.Scale = 1;
    previewOptions_ = o;
    try {
      job_ = std::make_unique<TAnimExport>(
          *document_, o,
          [this](const uint8_t *bytes, size_t size) { bytes_.insert(bytes_.end(), bytes, bytes + size); },
          OutputFile().empty() ? fs::path("animation") : OutputFile().filename());
      EncodeTimer->start();
    } catch (const std::exception &e) {
      // A job that cannot start leaves no timer running, and its message appears in the notes.
      previewError_ = QString::fromStdString(e.what());
    }
  }
  UpdateLabels();
}

void TFrmExportAnimation::EncodeTimerTimer() {
  // The size job runs only after the preview job has finished, so the two never share a slice.
  if (!job_ && sizeJob_) {
    // After the preview: the file's size at the chosen scale, counted, not kept.
    try {
      QElapsedTimer slice;
      slice.start();
      // At least one step runs each tick, and more follow until 25 ms have passed, so the dialog
      // stays responsive.
      do
        sizeJob_->Step();
      while (!sizeJob_->Done() && slice.elapsed() < kSliceMs);
      if (!sizeJob_->Done())
        return;
      // ScaledSizeReady turns true once sizeJob_ is reset below.
      scaledBytes_ = sizeCount_;
    } catch (const std::exception &) {
      scaledScale_ = 0; // too large to work out: the size stays untold
    }
    sizeJob_.reset();
    EncodeTimer->stop();
    UpdateLabels();
    return;
  }
  if (!job_) {
    EncodeTimer->stop();
    return;
  }
  try {
    QElapsedTimer slice;
    slice.start();
    do
      job_->Step();
    while (!job_->Done() && slice.elapsed() < kSliceMs);
    if (!job_->Done()) {
      PreviewLabel->setText(
          QStringLiteral("Preparing the preview… %1 %").arg(100 * job_->StepsDone() / job_->StepCount()));
      return;
    }
    EncodeTimer->stop();
    // The job's counts are copied for the labels before the job is destroyed.
    previewFrames_ = job_->FramesWritten();
    previewPalette_ = job_->PaletteSize();
    previewReduced_ = job_->ColoursReduced();
    previewBytes_ = bytes_.size();
    job_.reset();
    // The collected bytes move into the decoder, and bytes_ is then reset to a known empty state.
    decoder_ = std::make_unique<TAnimDecoder>(std::move(bytes_));
    bytes_ = {};
  } catch (const std::bad_alloc &) {
    previewError_ = QStringLiteral("Not enough memory for the preview");
  } catch (const std::exception &e) {
    previewError_ = QString::fromStdString(e.what());
  }
  // On an error the preview is abandoned, and no size job starts because RestartSizeJob refuses
  // after an error.
  if (!previewError_.isEmpty()) {
    EncodeTimer->stop();
    job_.reset();
    decoder_.reset();
    UpdateLabels();
    return;
  }
  // Only now, with the preview done, is the scaled size counted.
  RestartSizeJob();
  UpdateLabels();
  // Shows the first frame at once instead of waiting for the play timer.
  PlayTimerTimer();
}

void TFrmExportAnimation::PlayTimerTimer() {
  if (!decoder_)
    return;
  try {
    int duration = 0;
    // Next returns false past the last frame. When looping, the decoder is rewound and asked
    // again, and a second false ends playback.
    if (!decoder_->Next(screen_, duration)) {
      // Played once: it stays on the last frame until the preview is clicked.
      if (LoopCombo->currentIndex() == 1)
        return;
      decoder_->Rewind();
      shownFrame_ = -1;
      if (!decoder_->Next(screen_, duration))
        return;
    }
    ++shownFrame_;
    ShowPreviewFrame(screen_);
    PreviewLabel->setText(QStringLiteral("Frame %1 of %2").arg(shownFrame_ + 1).arg(previewFrames_));
    // Durations under 10 ms are raised to 10, so a zero-length frame cannot make the timer spin.
    PlayTimer->start(std::max(duration, 10));
  } catch (const std::exception &e) {
    previewError_ = QString::fromStdString(e.what());
    decoder_.reset();
    UpdateLabels();
  }
}

void TFrmExportAnimation::ShowPreviewFrame(const Image &screen) {
  // FastTransformation repeats pixels, the same enlargement the export's scale makes, so no new
  // file is needed.
  const int s = ScaleSpin->value();
  QImage picture = ToQImage(screen);
  if (s > 1)
    picture = picture.scaled(picture.width() * s, picture.height() * s, Qt::IgnoreAspectRatio,
                             Qt::FastTransformation);
  PreviewImage->SetPicture(picture);
}

void TFrmExportAnimation::UpdateLabels() {
  const TAnimOptions o = Options();
  const bool gif = o.Format == TAnimFormat::Gif;
  if (document_ == nullptr) {
    SizeLabel->clear();
    NoteLabel->clear();
    PreviewLabel->clear();
    return;
  }
  const int frames = document_->FrameCount();
  // Until the preview file is made, the sprite's frame count is the estimate: frames
  // equal to the one before them are merged into it.
  const QString count = PreviewReady() ? QStringLiteral("%1 frames").arg(previewFrames_)
                                       : QStringLiteral("about %1 frames").arg(frames);
  // How long one round plays: GIF frames last whole hundredths of a second.
  const double seconds =
      gif ? frames * GifDelayCentiseconds(o.Fps) / 100.0 : static_cast<double>(frames) / o.Fps;
  QString size = QStringLiteral("Output: %1 x %2 pixels, %3, %4 s")
                     .arg(int64_t{document_->Width} * o.Scale)
                     .arg(int64_t{document_->Height} * o.Scale)
                     .arg(count)
                     .arg(seconds, 0, 'f', 1);
  if (PreviewReady()) {
    // At scale 1 the preview file is the real file, so its size is exact.
    if (o.Scale == 1)
      size += QStringLiteral("\nFile size: %1").arg(SizeText(previewBytes_));
    else if (ScaledSizeReady())
      size += QStringLiteral("\nFile size: %1 (%2 at scale 1)")
                  .arg(SizeText(scaledBytes_), SizeText(previewBytes_));
    else
      size += QStringLiteral("\nFile size at scale 1: %1; at scale %2: working it out…")
                  .arg(SizeText(previewBytes_))
                  .arg(o.Scale);
  }
  SizeLabel->setText(size);

  QStringList notes;
  // An error replaces the frame counter with No preview, and the error text comes first in the
  // notes.
  if (!previewError_.isEmpty()) {
    notes << previewError_;
    PreviewLabel->setText(QStringLiteral("No preview"));
  } else if (!PreviewReady()) {
    PreviewLabel->setText(QStringLiteral("Preparing the preview…"));
  }
  if (gif) {
    const std::string timing = GifTimingNote(o.Fps);
    if (!timing.empty())
      notes << QString::fromStdString(timing) + QStringLiteral(".");
    // The palette figures are known only after the preview job has reported them.
    if (PreviewReady())
      notes << (previewReduced_ ? QStringLiteral("More than 255 colours: each is shown by the nearest of the "
                                                 "palette's %1.")
                                      .arg(previewPalette_)
                                : QStringLiteral("All %1 colours are kept exactly.").arg(previewPalette_));
    if (!o.Flatten)
      notes << QStringLiteral("Pixels with alpha below 128 become transparent, the rest opaque.");
  } else {
    notes << QStringLiteral("Every colour and alpha is kept exactly.");
  }
  NoteLabel->setText(notes.join(QLatin1Char('\n')));
}

void TFrmExportAnimation::OkButtonClick() {
  if (document_ == nullptr)
    return;
  const QString title = QString::fromLatin1(kTitle);
  // Only what the user named is written: no file part, a missing folder or an
  // extension of no animation format is not guessed at.
  const QString typed = FileEdit->text().trimmed();
  // OutputNameProblem checks the text as typed, before any extension is added.
  if (const QString problem = OutputNameProblem(typed); !problem.isEmpty()) {
    Prompts().ShowError(this, title, problem);
    return;
  }
  fs::path file = ToPath(typed);
  // An unknown extension is asked about. A name with no extension gets the format's extension
  // without a question, because the short-circuit skips Ask.
  if (!AnimFormatForFile(file)) {
    const fs::path named = ChangeExtension(file, AnimFormatExtension(Options().Format));
    if (!file.extension().empty() &&
        Prompts().Ask(this, title,
                      QStringLiteral("%1 is no animation format: the editor writes Animated WebP (.webp) and "
                                     "Animated GIF (.gif).\nWrite %2 instead?")
                          .arg(FromPath(file.extension()), FromPath(named.filename())),
                      TUserPrompts::TIcon::Question,
                      {TUserPrompts::TButton::Yes, TUserPrompts::TButton::No}) != TUserPrompts::TButton::Yes)
      return;
    file = named;
  }
  // The box shows the name actually written, so a later Browse or retry starts from it.
  FileEdit->setText(FromPath(file));
  std::error_code ec;
  if (fs::exists(file, ec) &&
      Prompts().Ask(this, title,
                    QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(FromPath(file)),
                    TUserPrompts::TIcon::Question,
                    {TUserPrompts::TButton::Yes, TUserPrompts::TButton::No}) != TUserPrompts::TButton::Yes)
    return;

  // The preview rests while the file is written.
  const bool encoding = EncodeTimer->isActive();
  EncodeTimer->stop();
  PlayTimer->stop();
  bool written = false;
  int framesWritten = 0;
  try {
    TKQF &doc = *document_;
    const TAnimOptions options = Options();
    const int frames = doc.FrameCount();
    written = RunWork(QStringLiteral("Writing %1").arg(FromPath(file.filename())), frames,
                      [&doc, &options, &file, frames, &framesWritten](const TFrameProgress &progress) {
                        // Told in frames; a GIF passes over every frame twice.
                        framesWritten = ExportAnimation(doc, options, file, [&](int done, int total) {
                          // Progress is rescaled to frames; for example, step 30 of 60 over 30
                          // frames reports 15. The 64-bit product avoids overflow.
                          progress(static_cast<int>(int64_t{done} * frames / total), frames);
                        });
                      });
    // A stop writes nothing: the file replaces the old one only once complete.
  } catch (const std::bad_alloc &) {
    Prompts().ShowError(this, title, QStringLiteral("Not enough memory to write %1.").arg(FromPath(file)));
  } catch (const std::exception &e) {
    Prompts().ShowError(this, title, QString::fromStdString(e.what()));
  }
  // Settings are saved only after a successful write.
  if (written) {
    WrittenNote = WroteText(file, framesWritten);
    SaveSettings();
    Accepted = true;
    accept();
    return;
  }
  // Nothing was written, so the preview resumes where it was.
  if (encoding)
    EncodeTimer->start();
  else
    PlayTimerTimer();
}

void TFrmExportAnimation::showEvent(QShowEvent *event) {
  // Each showing starts with no result, so a stale Accepted or note from an earlier run cannot be
  // read.
  Accepted = false;
  WrittenNote.clear();
  QDialog::showEvent(event);
}

void TFrmExportAnimation::done(int result) {
  // Ok, Cancel and the close button all end here, so the timers stop and no slice runs on a hidden
  // dialog.
  EncodeTimer->stop();
  PlayTimer->stop();
  QDialog::done(result);
}

} // namespace kq
