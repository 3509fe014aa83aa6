#pragma once

#include "colour/Palette16.h"
#include "tools/gui/CompanionToolForm.h"

namespace kq {

// The tool that moves every frame of a companion file by the same offset from the
// canvas centre, with the unchanged and the moved sprite side by side.
class TFrmChangeOffset : public TCompanionToolForm {
  Q_OBJECT
public:
  explicit TFrmChangeOffset(QWidget *parent = nullptr);

  QLineEdit *XOff = nullptr;
  QLineEdit *YOff = nullptr;

  // Loads the file twice and the .p16 palette beside it (missing: black) and empties
  // the offset boxes, so the file starts unmoved. Throws kq::Error.
  void OpenOffsetFile(const std::filesystem::path &fileName);
  // The changed copy from the unchanged one moved by the two boxes' amounts.
  void ApplyOffsets();

  const TTriplePalette &OffsetPalette() const { return palette_; }

protected:
  Image RenderFrame(const TKQ_File &file, int index, int width, int height) const override;

private:
  TTriplePalette palette_{};
};

} // namespace kq
