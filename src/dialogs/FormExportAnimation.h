#pragma once

#include "anim/AnimOptions.h"
#include "base/Progress.h"
#include "raster/Image.h"
#include "widgets/UserPrompts.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace kq {

class TAnimDecoder;
class TAnimExport;
class TImageView;
class TKQF;

// File > Export > Animation: the sprite as one animated WebP or GIF picture. The
// preview plays the very file the options make (at scale 1, enlarged on screen), read
// back from its bytes, so a GIF shows its palette; it is made a few frames at a time
// between the window's events. Ok writes the file with a progress dialog.
class TFrmExportAnimation : public QDialog {
  Q_OBJECT
public:
  static constexpr int PreviewSize = 256;

  explicit TFrmExportAnimation(QWidget *parent = nullptr);
  ~TFrmExportAnimation() override;

  // Set by Ok once the file was written; the caller reads it after the dialog closed.
  bool Accepted = false;
  // What was written, for the status bar: "Wrote hero.webp: 64 frames, 1.2 MB".
  QString WrittenNote;
  // Where the options are remembered between runs (an INI file); empty: not kept.
  std::filesystem::path SettingsPath;

  QLineEdit *FileEdit = nullptr;
  QPushButton *BrowseButton = nullptr;
  QComboBox *FormatCombo = nullptr; // 0 WebP, 1 GIF
  QSpinBox *FpsSpin = nullptr;
  QSpinBox *ScaleSpin = nullptr;
  QComboBox *LoopCombo = nullptr; // 0 forever, 1 once
  QRadioButton *TransparentRadio = nullptr;
  QRadioButton *ColourRadio = nullptr;
  QToolButton *ColourButton = nullptr;
  QComboBox *ViewCombo = nullptr; // composite, side colours, z-buffer
  TImageView *PreviewBack = nullptr;
  TImageView *PreviewImage = nullptr;
  QLabel *PreviewLabel = nullptr; // preparing / frame n of N
  QLabel *SizeLabel = nullptr;    // output size, frames, file size
  QLabel *NoteLabel = nullptr;    // GIF timing and colours
  QPushButton *OkButton = nullptr;
  QPushButton *CancelButton = nullptr;
  QTimer *EncodeTimer = nullptr;
  QTimer *PlayTimer = nullptr;

  // The prompts of the window that opened the dialog (Qt's own when none is set).
  void SetPrompts(TUserPrompts *prompts) { prompts_.Lend(prompts); }
  // The background colour chooser; tests answer it. Nothing when cancelled.
  std::function<std::optional<uint32_t>(uint32_t current)> ChooseColour;
  // Runs the writing on another thread behind a progress dialog; false when the user
  // stopped it, and the work's own errors are thrown here. The window that lends the
  // document sets one that also keeps its own use of the document away meanwhile.
  std::function<bool(const QString &text, int total, const std::function<void(const TFrameProgress &)> &work)>
      RunWork;

  // Borrows the document until Release. The file name offered is the sprite's with the
  // format's extension; playbackFps (0 for none) sets the frame rate, else the last one
  // used stays. The other options keep their last values for the whole run.
  void Prepare(TKQF &document, const std::filesystem::path &spriteFile, int playbackFps);
  void Release();

  TAnimOptions Options() const;
  // The file the preview is named after: the name typed, with the format's extension
  // added when it has none of the two. Ok checks the name further (OkButtonClick).
  std::filesystem::path OutputFile() const;

  void OptionsChanged();
  void FormatComboChange();
  void BrowseButtonClick();
  void ColourButtonClick();
  void EncodeTimerTimer();
  void PlayTimerTimer();
  void OkButtonClick();

  // What the preview holds: done once the whole file was made and read back.
  bool PreviewReady() const { return decoder_ != nullptr; }
  int PreviewFrame() const { return shownFrame_; }
  int PreviewFrameCount() const { return previewFrames_; }
  size_t PreviewBytes() const { return previewBytes_; }
  // The size of the file at the chosen scale once worked out (after the preview).
  bool ScaledSizeReady() const;
  size_t ScaledBytes() const { return scaledBytes_; }

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

private:
  TUserPrompts &Prompts() { return prompts_.Get(); }
  void RestartPreview();
  // Works out the file's size at the chosen scale (the preview is made at scale 1).
  void RestartSizeJob();
  void LoadSettings();
  void SaveSettings() const;
  void ShowPreviewFrame(const Image &screen);
  void UpdateLabels();
  void UpdateColourButton();

  TKQF *document_ = nullptr;
  TFormPrompts prompts_;
  uint32_t background_ = 0xFFFFFF;
  // The preview: the job making it, its bytes, then the player reading them back.
  TAnimOptions previewOptions_;
  std::unique_ptr<TAnimExport> job_;
  std::vector<uint8_t> bytes_;
  std::unique_ptr<TAnimDecoder> decoder_;
  Image screen_;
  int shownFrame_ = -1;
  int previewFrames_ = 0;
  size_t previewBytes_ = 0;
  int previewPalette_ = 0;
  bool previewReduced_ = false;
  QString previewError_;
  std::unique_ptr<TAnimExport> sizeJob_;
  size_t sizeCount_ = 0;
  size_t scaledBytes_ = 0;
  int scaledScale_ = 0;
  bool settingsLoaded_ = false;
};

} // namespace kq
