#pragma once

// What one pixel of the edited plane becomes under the pencil or the eraser, in the
// three edit types. A tool is a pairing of this rule with a shape (a point, a line, a
// rectangle, a flood region, see Shapes.h and FloodRegion.h): the shape says which
// pixels, the rule what each becomes, so every tool paints by the same rules.
#include "editor/core/EdUnit.h"

#include <cstddef>
#include <cstdint>

namespace kq {

class TPixelRule {
public:
  // The rules of the current frame's edited plane (the current layer in RGB, the
  // side-colour or z-buffer plane otherwise); the planes must exist at the document's
  // size.
  // RGB: the colour word of the slot colour and alpha 255. Side colours: a mark where
  // the current layer is opaque (the colour is not used). Z-buffer: the red of the
  // grey as the depth, where the current layer is opaque.
  static TPixelRule Pencil(TEditorStuff &ed, TColor colour);
  // RGB: alpha 0, the colour word stays. Side colours: no mark, whatever the alpha.
  // Z-buffer: depth 0 where the current layer is opaque.
  static TPixelRule Eraser(TEditorStuff &ed);

  void Apply(size_t i) const {
    switch (mode_) {
    case Mode::Paint:
      words_[i] = word_;
      alpha_[i] = 255;
      break;
    case Mode::Clear:
      alpha_[i] = 0;
      break;
    case Mode::SetWhereOpaque:
      if (alpha_[i] != 0)
        plane_[i] = value_;
      break;
    case Mode::Set:
      plane_[i] = value_;
      break;
    }
  }
  // The run of n pixels from index i, as n Apply calls.
  void ApplyRun(size_t i, size_t n) const;

private:
  enum class Mode : uint8_t { Paint, Clear, SetWhereOpaque, Set };
  TPixelRule(Mode mode, TEditorStuff &ed, uint8_t value);

  Mode mode_;
  uint16_t word_ = 0;
  uint8_t value_ = 0;
  uint16_t *words_ = nullptr;
  uint8_t *alpha_ = nullptr;
  uint8_t *plane_ = nullptr;
};

} // namespace kq
