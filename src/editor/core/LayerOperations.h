#pragma once

// The layer panel's commands on the frame shown - Add Layer, Delete Layer, hiding and
// showing a layer - each one step of the document's history. Each returns where it
// shows; the caller then shows that place (ShowPlace in FrameSwitch.h).
#include "editor/core/EdUnit.h"

#include <optional>

namespace kq {

// The index of the frame shown; throws kq::Error when there is none.
int RequireShownFrame(const TEditorStuff &ed);

bool CanAddLayer(const TEditorStuff &ed);
// The current layer can go: it is not layer 1, which a frame always keeps.
bool CanDeleteLayer(const TEditorStuff &ed);

// An empty layer (transparent everywhere) becomes the current one: on top of the stack
// when layer 1 or the top layer is current, else in the current layer's place, which
// moves up with every layer above it. Throws kq::Error when the frame holds 255 layers.
TStepPlace AddLayer(TEditorStuff &ed);
// Deletes the current layer; the layer that takes its place, or the new top layer,
// becomes current. Throws kq::Error for layer 1.
TStepPlace DeleteLayer(TEditorStuff &ed);
// Hides or shows a layer of the frame shown; nothing for layer 1, which is always
// shown, or when the layer is so already.
std::optional<TStepPlace> SetLayerVisible(TEditorStuff &ed, int layer, bool visible);

} // namespace kq
