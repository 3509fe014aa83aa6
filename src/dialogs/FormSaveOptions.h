#pragma once

#include "colour/Palette16.h"
#include "document/ChannelFile.h"

#include <QDialog>
#include <QString>

#include <filesystem>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kq {

class TKQF;
class TCompanionMatcher;
class TImageView;

// The companion-file save options with a preview of the converted frames: the sprite
// as the file will hold it, rebuilt from palette indices, and the palette as a grid.
class TFrmSaveOptions : public QDialog {
  Q_OBJECT
public:
  static constexpr int PreviewSize = 192;

  explicit TFrmSaveOptions(QWidget *parent = nullptr);
  ~TFrmSaveOptions() override;

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;

  QLabel *Label1 = nullptr;
  TImageView *PreviewBack = nullptr;
  TImageView *PreviewImage = nullptr;
  TImageView *PaletteImg = nullptr;
  // These keep their states from one save to the next for the whole run.
  QCheckBox *HasSideCols = nullptr;
  QCheckBox *IsUnitCheck = nullptr;
  QCheckBox *UnitFallCheck = nullptr;
  QPushButton *Button2 = nullptr; // Ok
  QPushButton *Button1 = nullptr; // Cancel
  QTimer *Timer = nullptr;

  // Takes the document (borrowed until Release) and shows its first converted frame.
  void Prepare(const std::filesystem::path &fileName, TKQF &document);
  // Forgets the document once the caller is done with the dialog.
  void Release();
  void UpdatePreview(bool rebuildPalette);
  void HasSideColsClick();
  void IsUnitCheckClick();
  void TimerTimer();

  // What the preview shows: the palette, the preview file (type Z, frames converted
  // so far) and the frame index.
  const TTriplePalette &Palette() const { return palette_; }
  const TKQ_File &PreviewFile() const { return preview_; }
  int PreviewFrame() const { return frame_; }
  bool FrameConverted(int index) const;

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

private:
  void DrawPaletteGrid();

  TKQF *document_ = nullptr;
  TTriplePalette palette_{};
  TKQ_File preview_{'Z'};
  std::unique_ptr<TCompanionMatcher> matcher_;
  std::vector<bool> converted_;
  int frame_ = 0;
};

} // namespace kq
