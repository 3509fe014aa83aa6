/*
 * Implements three layer undo steps. TLayerSwapStep exchanges two neighbouring layers of one frame
 * through a single Run. TMergeDownStep keeps the lower layer as it was before the merge and the
 * upper layer it took out, and gives both back on Undo. TLayerToAllFramesStep appends an empty
 * layer to every frame and pops it off again. Each step checks the document before touching it, so
 * a step that throws leaves the frames as they were.
 */
#include "editor/core/LayerStackSteps.h"

#include "base/Error.h"
#include "base/Parallel.h"

#include <utility>

namespace kq {

namespace {

std::string OnFrame(int frame) {
  return " on frame " + FrameNumberText(frame);
}

// Capacity rather than size is counted, so the memory reserved by the vectors is reported.
size_t LayerBytes(const TKQFLayer &layer) {
  return layer.Pixels.capacity() * sizeof(uint16_t) + layer.Alpha.capacity();
}

} // namespace

TLayerSwapStep::TLayerSwapStep(int frameIndex, uint8_t from, uint8_t to)
    : frame_(frameIndex), from_(from), to_(to) {}

// The same exchange serves both directions; the caller passes the layer to make current
// afterwards.
TStepPlace TLayerSwapStep::Run(TKQF &doc, uint8_t current) {
  TKQFFrame &frame = doc.GetFrame(frame_);
  const int low = std::min(from_, to_);
  // For from 3 and to 2, low is 2, layer 3 must exist and max 3 equals low + 1; for 3 and 5 the
  // check fails because they are not neighbours.
  if (low < 1 || low + 1 > frame.LayerCount() || std::max(from_, to_) != low + 1)
    throw Error("Frame " + FrameNumberText(frame_) + " has no layers " + LayerNumberText(from_) + " and " +
                LayerNumberText(to_) + " to swap.");
  std::swap(frame.Layers[static_cast<size_t>(low)], frame.Layers[static_cast<size_t>(low + 1)]);
  frame.CurrentLayer = current;
  frame.Dirty = true;
  // Reach Layers makes ShowPlace render the frame anew.
  return {frame_, current, TStepReach::Layers, {}};
}

std::string TLayerSwapStep::Name() const {
  return "Move Layer " + LayerNumberText(from_) + (to_ > from_ ? " Up" : " Down") + OnFrame(frame_);
}

TMergeDownStep::TMergeDownStep(int frameIndex, uint8_t upper) : frame_(frameIndex), upper_(upper) {}

TStepPlace TMergeDownStep::Redo(TKQF &doc) {
  TKQFFrame &frame = doc.GetFrame(frame_);
  // merged_ stops a second Redo, and upper_ must have a layer below it, so it is at least 2.
  if (merged_ || upper_ < 2 || upper_ > frame.LayerCount())
    throw Error("Frame " + FrameNumberText(frame_) + " has no layer " + LayerNumberText(upper_) +
                " to merge down.");
  TKQFLayer &lower = frame.Layers[upper_ - 1U];
  TKQFLayer &upper = frame.Layers[upper_];
  lowerLayer_ = lower; // the only copy: the merge paints over it
  doc.MergeLayer(lower, upper);
  // The merged layer is made visible whatever the lower layer was, because it now carries the
  // upper layer's paint.
  lower.Visible = true;
  // The upper layer is moved out before the erase, which would otherwise destroy it.
  upperLayer_ = std::move(upper);
  frame.Layers.erase(frame.Layers.begin() + upper_);
  merged_ = true;
  frame.CurrentLayer = static_cast<uint8_t>(upper_ - 1);
  frame.Dirty = true;
  return {frame_, frame.CurrentLayer, TStepReach::Layers, {}};
}

TStepPlace TMergeDownStep::Undo(TKQF &doc) {
  TKQFFrame &frame = doc.GetFrame(frame_);
  // Layer upper_ - 1 must still exist, and the frame needs room for one more layer, or the upper
  // layer cannot be inserted back.
  if (!merged_ || upper_ - 1 > frame.LayerCount() || frame.LayerCount() >= TKQF::MaxLayers)
    throw Error("Layer " + LayerNumberText(upper_) + " cannot be put back into frame " +
                FrameNumberText(frame_) + ".");
  // The lower layer is restored in its place first, then the upper layer is inserted at its old
  // index above it.
  frame.Layers[upper_ - 1U] = std::move(lowerLayer_);
  frame.Layers.insert(frame.Layers.begin() + upper_, std::move(upperLayer_));
  // Both are reset once they are back in the frame, so Bytes no longer counts them.
  lowerLayer_ = {};
  upperLayer_ = {};
  merged_ = false;
  frame.CurrentLayer = upper_;
  frame.Dirty = true;
  return {frame_, upper_, TStepReach::Layers, {}};
}

size_t TMergeDownStep::Bytes() const {
  return sizeof(TMergeDownStep) + LayerBytes(upperLayer_) + LayerBytes(lowerLayer_);
}

std::string TMergeDownStep::Name() const {
  return "Merge Down Layer " + LayerNumberText(upper_) + OnFrame(frame_);
}

TLayerToAllFramesStep::TLayerToAllFramesStep(int shownFrame, uint8_t currentBefore)
    : shown_(shownFrame), currentBefore_(currentBefore) {}

TStepPlace TLayerToAllFramesStep::Redo(TKQF &doc) {
  // Every frame is checked first, so one full frame throws before any frame gets a layer.
  for (size_t i = 0; i < doc.Frames.size(); ++i)
    if (doc.Frames[i]->LayerCount() >= TKQF::MaxLayers)
      throw Error("Frame " + FrameNumberText(static_cast<int>(i)) + " holds " +
                  std::to_string(TKQF::MaxLayers) + " layers already, the most a frame can hold.");
  // Each call changes only frame i and gives it its own new layer.
  ForEachFrame(doc.Frames.size(), [&](size_t i) {
    TKQFFrame &frame = *doc.Frames[i];
    TKQFLayer layer;
    doc.EnsureLayerPlanes(layer); // shown, transparent everywhere
    frame.Layers.push_back(std::move(layer));
  });
  TKQFFrame &shown = doc.GetFrame(shown_);
  // Only the frame shown makes the new top layer current; the other frames keep their current
  // layer.
  shown.CurrentLayer = shown.LayerCount();
  // Reach Frames makes ShowPlace show the frame anew.
  return {shown_, shown.CurrentLayer, TStepReach::Frames, {}};
}

TStepPlace TLayerToAllFramesStep::Undo(TKQF &doc) {
  // A frame with a single layer has no added layer to remove; all frames are checked before any
  // layer is popped.
  for (size_t i = 0; i < doc.Frames.size(); ++i)
    if (doc.Frames[i]->LayerCount() < 2)
      throw Error("Frame " + FrameNumberText(static_cast<int>(i)) + " has no layer to take off.");
  for (auto &frame : doc.Frames) {
    frame->Layers.pop_back();
    // A current layer that pointed at the removed top layer drops to the new top.
    frame->CurrentLayer = std::min(frame->CurrentLayer, frame->LayerCount());
  }
  TKQFFrame &shown = doc.GetFrame(shown_);
  // The frame shown gets back the layer that was current before Redo.
  shown.CurrentLayer = currentBefore_;
  return {shown_, currentBefore_, TStepReach::Frames, {}};
}

} // namespace kq
