/*
 * Turns the companion dialog into a tool that shifts every frame of a file. The two boxes become X
 * and Y offsets that also accept a minus sign. Any edit of either box rebuilds the changed copy
 * from the unchanged one. Frames are drawn in colour with the palette read from the .p16 file
 * beside the file.
 */
#include "tools/gui/FormChangeOffset.h"

#include "base/FileIO.h"
#include "tools/core/OffsetTool.h"
#include "tools/core/ToolPreview.h"
#include "widgets/DigitKeyFilter.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace kq {

TFrmChangeOffset::TFrmChangeOffset(QWidget *parent)
    : TCompanionToolForm(parent, "Change Offset", "+- X Offset", "+- Y Offset") {
  // The base's two edit boxes, under their own names.
  XOff = Edit1;
  YOff = Edit2;
  // Frames move left and up by negative amounts.
  for (QLineEdit *edit : {XOff, YOff})
    for (TDigitKeyFilter *filter : edit->findChildren<TDigitKeyFilter *>())
      filter->AllowMinus = true;
  // textChanged fires on each keystroke, so the preview follows the typing.
  connect(XOff, &QLineEdit::textChanged, this, &TFrmChangeOffset::ApplyOffsets);
  connect(YOff, &QLineEdit::textChanged, this, &TFrmChangeOffset::ApplyOffsets);
}

void TFrmChangeOffset::OpenOffsetFile(const std::filesystem::path &fileName) {
  LoadCopies(fileName);
  palette_ = LoadPalette16(ChangeExtension(fileName, ".p16"));
  {
    // Every file starts unmoved: amounts typed for an earlier one, even a cancelled
    // one, must not reach it unseen.
    const QSignalBlocker xBlocker(XOff);
    const QSignalBlocker yBlocker(YOff);
    XOff->clear();
    YOff->clear();
  }
  // Applied once here, because the blocked clears sent no textChanged.
  ApplyOffsets();
}

void TFrmChangeOffset::ApplyOffsets() {
  if (Source() == nullptr)
    return;
  const int32_t dx = OffsetAmountFromText(XOff->text().toStdString());
  const int32_t dy = OffsetAmountFromText(YOff->text().toStdString());
  // Rebuilt from Source every time, so typing 1 and then 12 moves the frames by 12 and not by 13.
  kq::ApplyOffsets(*Source(), *MutableModified(), dx, dy);
  RefreshPreview();
}

Image TFrmChangeOffset::RenderFrame(const TKQ_File &file, int index, int width, int height) const {
  return ColourPreview(file, index, palette_, {width, height});
}

} // namespace kq
