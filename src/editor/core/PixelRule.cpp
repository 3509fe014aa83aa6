/*
 * Builds per-pixel rules bound to the current frame's raw plane pointers. The constructor takes
 * the current layer's colour words and alpha, plus the side-colour or z-buffer plane by edit type.
 * Pencil and Eraser pick the mode and value, and Apply or ApplyRun write through those pointers.
 */
#include "editor/core/PixelRule.h"

#include "colour/ViewColours.h"

#include <algorithm>

namespace kq {

TPixelRule::TPixelRule(Mode mode, TEditorStuff &ed, uint8_t value) : mode_(mode), value_(value) {
  TKQFLayer &layer = ed.Frame->Layers[ed.Frame->CurrentLayer];
  words_ = layer.Pixels.data();
  // The alpha is taken in every edit type, since SetWhereOpaque tests the current layer's alpha;
  // in edit type 0, plane_ stays null, and the modes chosen there do not touch it.
  alpha_ = layer.Alpha.data();
  if (ed.EditType == 1)
    plane_ = ed.Frame->SideCols.data();
  else if (ed.EditType == 2)
    plane_ = ed.Frame->ZBuffer.data();
}

TPixelRule TPixelRule::Pencil(TEditorStuff &ed, TColor colour) {
  switch (ed.EditType) {
  case 0: {
    TPixelRule rule(Mode::Paint, ed, 0);
    rule.word_ = ColorToColor16(colour);
    return rule;
  }
  case 1:
    // Side colours are marks, not colours: only opaque pixels take them.
    return {Mode::SetWhereOpaque, ed, 255};
  // Any edit type other than 0 and 1 is treated as the z-buffer; a grey whose red is 128 gives
  // depth 128.
  default:
    // The z-buffer colours are greys: red says it all.
    return {Mode::SetWhereOpaque, ed, RedOfColor(colour)};
  }
}

TPixelRule TPixelRule::Eraser(TEditorStuff &ed) {
  switch (ed.EditType) {
  case 0:
    return {Mode::Clear, ed, 0};
  case 1:
    return {Mode::Set, ed, 0}; // the mark goes whatever the alpha
  default:
    return {Mode::SetWhereOpaque, ed, 0};
  }
}

void TPixelRule::ApplyRun(size_t i, size_t n) const {
  switch (mode_) {
  case Mode::Paint:
    std::fill_n(words_ + i, n, word_);
    std::fill_n(alpha_ + i, n, uint8_t{255});
    break;
  case Mode::Clear:
    std::fill_n(alpha_ + i, n, uint8_t{0});
    break;
  case Mode::SetWhereOpaque:
    // No fill here: each pixel is tested against its own alpha.
    for (size_t k = i; k < i + n; ++k)
      if (alpha_[k] != 0)
        plane_[k] = value_;
    break;
  case Mode::Set:
    std::fill_n(plane_ + i, n, value_);
    break;
  }
}

} // namespace kq
