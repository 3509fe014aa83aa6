#pragma once

#include "tools/core/ZBufferTool.h"
#include "tools/gui/CompanionToolForm.h"

namespace kq {

// The tool that rescales the depths of a z-buffer file from its own range to a new
// one, with the unchanged and the rescaled depths side by side as grey pictures.
class TFrmZBufferChange : public TCompanionToolForm {
  Q_OBJECT
public:
  explicit TFrmZBufferChange(QWidget *parent = nullptr);

  QLineEdit *MinZ = nullptr;
  QLineEdit *MaxZ = nullptr;
  // The range applied, when it is not what the boxes say (a value above 255, a MinZ
  // not below MaxZ); empty otherwise. The base's Note.
  QLabel *AppliedLabel = nullptr;

  // Loads the file twice, measures its depth range, puts it into the boxes and applies
  // it (as each later change of a box does). Throws kq::Error, also for a file without
  // depths (kqtool zrange's refusal), and then holds nothing.
  void OpenZFile(const std::filesystem::path &fileName);
  // The changed copy from the unchanged one and the two boxes.
  void ApplyZRange();

protected:
  Image RenderFrame(const TKQ_File &file, int index, int width, int height) const override;

private:
  TFileZRange range_;
};

} // namespace kq
