/*
 * Turns each Sprite menu command into a TSpriteChange, checks it against the document and runs it
 * as a TSpriteStep through RunStep. RunChange does the check before the step is created. A refused
 * change therefore throws and leaves the document and its history untouched.
 */
#include "editor/core/SpriteCommands.h"

#include "base/Error.h"
#include "editor/core/EditUndo.h"
#include "editor/core/SpriteStep.h"

#include <memory>

namespace kq {

namespace {

TStepPlace RunChange(TEditorStuff &ed, const TSpriteChange &change, std::string name) {
  if (!ed.Document || ed.Document->FrameCount() == 0)
    throw Error("There is no sprite to change.");
  // Refused before anything is committed or recorded.
  CheckSpriteChange(*ed.Document, change);
  // A negative shown-frame index is recorded as frame 0.
  const int shown = std::max(ShownFrameIndex(ed), 0);
  return RunStep(ed, std::make_unique<TSpriteStep>(change, std::move(name), shown));
}

} // namespace

TStepPlace ChangeCanvasSize(TEditorStuff &ed, int width, int height, TAnchor anchor) {
  // Checked here because CanvasSizeChange reads the document's size.
  if (!ed.Document)
    throw Error("There is no sprite to change.");
  const TSpriteChange change = CanvasSizeChange(*ed.Document, width, height, anchor);
  return RunChange(ed, change, SpriteChangeName(change));
}

TStepPlace CropToSelection(TEditorStuff &ed) {
  if (!ed.HasSelection())
    throw Error("Select the part of the sprite to keep first.");
  // Only the part of the selection inside the frame is kept.
  const TRect r = ed.SelectionRect.Intersected({0, 0, ed.Width(), ed.Height()});
  return RunChange(ed, CropChange(r), "Crop to Selection " + SizeText(r.W, r.H));
}

TTrimResult TrimSprite(TEditorStuff &ed) {
  if (!ed.Document)
    throw Error("There is no sprite to change.");
  const int w = ed.Width();
  const int h = ed.Height();
  const std::optional<TSpriteChange> change = TrimChange(*ed.Document);
  if (!change)
    return {std::nullopt, "Nothing to trim: every frame is transparent"};
  const std::string text = "Trimmed " + SizeText(w, h) + " \u2192 " + SizeText(change->Width, change->Height);
  // A trim that keeps the size and moves nothing would be an empty history step, so it is reported
  // and not run.
  if (change->Width == w && change->Height == h && change->DX == 0 && change->DY == 0)
    return {std::nullopt, "Nothing to trim: the sprite is " + SizeText(w, h) + " already"};
  return {
      RunChange(ed, *change, "Trim " + SizeText(w, h) + " \u2192 " + SizeText(change->Width, change->Height)),
      text};
}

TStepPlace ScaleSprite(TEditorStuff &ed, bool up, int factor) {
  // Without a document, RunChange throws before the factor is checked.
  const TSpriteChange change = TSpriteChange::Scale(up, factor);
  return RunChange(ed, change, SpriteChangeName(change));
}

TStepPlace FlipSprite(TEditorStuff &ed, TSpriteOp op) {
  const TSpriteChange change = TSpriteChange::Flip(op);
  return RunChange(ed, change, SpriteChangeName(change));
}

} // namespace kq
