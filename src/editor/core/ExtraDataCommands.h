#pragma once

// The extra data panel's commands on the frame shown - adding, editing and deleting a
// point - each one step of the document's history (ExtraDataStep.h). They do what the
// frame-level functions of ExtraDataPoints.h do and return what those return.
#include "editor/core/EdUnit.h"
#include "editor/core/ExtraDataPoints.h"

namespace kq {

// Throws kq::Error, changing nothing, when the frame is full or no frame is shown.
size_t AddExtraDataPoint(TEditorStuff &ed, const TExtraDataPoint &point);
// False (no step) when there is no point at index.
bool EditExtraDataPoint(TEditorStuff &ed, size_t index, const TExtraDataPoint &point);
// The index of the point to select then, -1 for none; no step without a point at index.
int DeleteExtraDataPoint(TEditorStuff &ed, size_t index);

} // namespace kq
