#pragma once

// The Sprite menu's commands on the editor: each changes every frame as one step of the
// document's history (SpriteStep.h) and returns where it shows; the caller then shows
// that place (ShowPlace in FrameSwitch.h), which renders the frame at the new size.
#include "editor/core/EdUnit.h"
#include "editor/core/SpriteTransform.h"

#include <optional>
#include <string>

namespace kq {

// Each throws kq::Error with a message for the user, changing nothing, when refused.
TStepPlace ChangeCanvasSize(TEditorStuff &ed, int width, int height, TAnchor anchor);
// The selection becomes the canvas.
TStepPlace CropToSelection(TEditorStuff &ed);
// What Trim did, for the status bar: "Trimmed 128×128 → 46×38"; nothing changes when
// the sprite is trimmed already (the text says so).
struct TTrimResult {
  std::optional<TStepPlace> Place;
  std::string Text;
};
TTrimResult TrimSprite(TEditorStuff &ed);
// factor 2..8 scales up; down: 2..4 for 1/2, 1/3 and 1/4.
TStepPlace ScaleSprite(TEditorStuff &ed, bool up, int factor);
// FlipHorizontal, FlipVertical or Rotate180.
TStepPlace FlipSprite(TEditorStuff &ed, TSpriteOp op);

} // namespace kq
