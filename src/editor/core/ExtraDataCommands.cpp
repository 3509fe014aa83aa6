/*
 * Runs the extra data panel's point commands on the shown frame and records each real change as
 * one history step. ChangePoints does the shared work: it finds the frame index, commits any
 * pending pixel change so the steps stay in order, copies the frame's point block, runs the
 * frame-level function and adds a step holding the old block only if the bytes differ.
 */
#include "editor/core/ExtraDataCommands.h"

#include "base/Error.h"
#include "editor/core/EditUndo.h"
#include "editor/core/ExtraDataStep.h"

#include <utility>

namespace kq {

namespace {

// Runs change on the shown frame's points; when they changed, the block from before
// becomes a step of the action.
template <class Change>
auto ChangePoints(TEditorStuff &ed, TExtraDataStep::TAction action, size_t index, Change change) {
  // The frame's index is needed for the step; -1 means no document or a frame that is no longer in
  // it.
  const int frame = ShownFrameIndex(ed);
  if (frame < 0)
    throw Error("There is no frame to change.");
  if (UndoPending(ed))
    CommitUndo(ed);
  // The copy is the old block; on an unchanged block it is simply dropped, so a failed edit or
  // delete leaves no empty step.
  std::vector<uint8_t> before = ed.Frame->ExtraData;
  const auto result = change(*ed.Frame);
  if (ed.Frame->ExtraData != before)
    ed.History.Add(std::make_unique<TExtraDataStep>(action, frame, index, std::move(before)));
  return result;
}

} // namespace

size_t AddExtraDataPoint(TEditorStuff &ed, const TExtraDataPoint &point) {
  // The new point's index is the count before adding; 0 without a frame only fills the argument,
  // since ChangePoints then throws.
  const size_t index = ed.Frame != nullptr ? ed.Frame->ExtraPointCount() : 0;
  return ChangePoints(ed, TExtraDataStep::TAction::Add, index,
                      [&](TKQFFrame &frame) { return AddExtraPoint(frame, point); });
}

bool EditExtraDataPoint(TEditorStuff &ed, size_t index, const TExtraDataPoint &point) {
  return ChangePoints(ed, TExtraDataStep::TAction::Edit, index,
                      [&](TKQFFrame &frame) { return EditExtraPoint(frame, index, point); });
}

int DeleteExtraDataPoint(TEditorStuff &ed, size_t index) {
  return ChangePoints(ed, TExtraDataStep::TAction::Delete, index,
                      [&](TKQFFrame &frame) { return DeleteExtraPoint(frame, index); });
}

} // namespace kq
