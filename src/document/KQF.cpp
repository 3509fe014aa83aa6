/*
 * Holds a sprite document's frames and their layer records, and builds each frame's composite from
 * its layers. Frames are owned through unique_ptr, so InsertFrame, RemoveFrame and SwapFrames move
 * pointers and never planes; they check indices through GetFrame. Layer record 0 is the composite:
 * when a frame is Dirty, GetLayer(frame, 0) calls RebuildComposite, which copies layer 1 into
 * record 0 and paints every visible layer from 2 upwards over it with MergeLayer. Extra data
 * points live in ExtraData as 6-byte slots of three little-endian 16-bit words.
 */
#include "document/KQF.h"

#include "base/Error.h"
#include "document/KQFLayout.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kq {

// Each word is assembled low byte first, then read as signed, so the bytes FE FF give -2. Nothing
// is checked here: the caller keeps index below ExtraPointCount().
TExtraDataPoint TKQFFrame::ExtraPoint(size_t index) const {
  const uint8_t *p = ExtraData.data() + index * 6;
  auto word = [p](int i) { return static_cast<int16_t>(p[2 * i] | (p[2 * i + 1] << 8)); };
  return {word(0), word(1), word(2)};
}

// A slot past the end first grows the block with zeros, so index 2 on an empty block gives 18
// bytes with slots 0 and 1 at (0,0,0). Each value goes through uint16_t, so -2 is stored as FE FF.
void TKQFFrame::SetExtraPoint(size_t index, const TExtraDataPoint &point) {
  if (ExtraData.size() < (index + 1) * 6)
    ExtraData.resize((index + 1) * 6, 0);
  uint8_t *p = ExtraData.data() + index * 6;
  const int16_t v[3] = {point.X, point.Y, point.Z};
  for (int i = 0; i < 3; ++i) {
    const auto u = static_cast<uint16_t>(v[i]);
    p[2 * i] = static_cast<uint8_t>(u & 0xFF);
    p[2 * i + 1] = static_cast<uint8_t>(u >> 8);
  }
}

void TKQFFrame::SetExtraPoints(const std::vector<TExtraDataPoint> &points) {
  // assign also drops any trailing bytes that did not make a whole point, so the block ends up
  // exactly 6 bytes per point.
  ExtraData.assign(points.size() * 6, 0);
  for (size_t i = 0; i < points.size(); ++i)
    SetExtraPoint(i, points[i]);
}

TKQF::TKQF(uint16_t width, uint16_t height) : Width(width), Height(height) {}

std::unique_ptr<TKQF> TKQF::CreateFromFile(const std::filesystem::path &fileName, bool previewOnly) {
  auto doc = std::make_unique<TKQF>(0, 0);
  doc->PreviewOnly = previewOnly;
  if (!doc->LoadFromFile(fileName))
    ThrowNotKQF(fileName);
  return doc;
}

TKQFFrame &TKQF::GetFrame(int index) {
  if (index < 0 || index >= FrameCount())
    throw Error("frame index " + std::to_string(index) + " is outside 0.." +
                std::to_string(FrameCount() - 1));
  return *Frames[static_cast<size_t>(index)];
}

const TKQFFrame &TKQF::GetFrame(int index) const {
  return const_cast<TKQF *>(this)->GetFrame(index);
}

// A count of zero or below adds nothing; each new frame is NewFrame(), with two empty records and
// no planes.
void TKQF::AddFrames(int count) {
  if (count <= 0)
    return;
  Frames.reserve(Frames.size() + static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    Frames.push_back(std::make_unique<TKQFFrame>(NewFrame()));
}

// The checks run before the move, so on any throw the caller still owns the frame. An index equal
// to FrameCount() appends.
void TKQF::InsertFrame(int index, std::unique_ptr<TKQFFrame> &&frame) {
  if (!frame)
    throw Error("no frame to insert");
  if (FrameCount() >= MaxFrames)
    throw Error("a sprite holds at most " + std::to_string(MaxFrames) + " frames");
  if (index < 0 || index > FrameCount())
    throw Error("frame index " + std::to_string(index) + " is outside 0.." + std::to_string(FrameCount()));
  Frames.insert(Frames.begin() + index, std::move(frame));
}

std::unique_ptr<TKQFFrame> TKQF::RemoveFrame(int index) {
  // Throws before the iterator is formed, so a bad index never reaches erase.
  GetFrame(index); // checks the index
  auto at = Frames.begin() + index;
  // The frame leaves with all its planes and can go back in through InsertFrame.
  std::unique_ptr<TKQFFrame> frame = std::move(*at);
  Frames.erase(at);
  return frame;
}

void TKQF::SwapFrames(int a, int b) {
  GetFrame(a);
  GetFrame(b);
  std::swap(Frames[static_cast<size_t>(a)], Frames[static_cast<size_t>(b)]);
}

void TKQF::AddLayers(TKQFFrame &frame, uint8_t count) {
  if (count == 0)
    return;
  // The sum is computed as int, so 250 + 10 = 260 is caught instead of wrapping in uint8_t. New
  // records have no planes and are not Visible.
  if (frame.LayerCount() + count > MaxLayers)
    throw Error("a frame holds at most 255 layers");
  frame.Layers.resize(frame.Layers.size() + count);
}

void TKQF::InsertLayers(TKQFFrame &frame, uint8_t index, uint8_t count) {
  // Index 0 is the composite's slot, so inserting there is ignored, as is a count of 0.
  if (count == 0 || index == 0)
    return;
  if (frame.LayerCount() + count > MaxLayers)
    throw Error("a frame holds at most 255 layers");
  // Records are inserted at index, so the old records from index upwards move up by count. For 3
  // layers, index 4 appends after layer 3 and index 2 lifts old layers 2 and 3 to 2 + count and 3
  // + count.
  if (index > frame.LayerCount() + 1)
    throw Error("layer index " + std::to_string(index) + " lies above the top layer");
  frame.Layers.insert(frame.Layers.begin() + index, count, TKQFLayer{});
}

void TKQF::DeleteLayer(TKQFFrame &frame, uint8_t index) {
  if (index == 0 || index > frame.LayerCount())
    throw Error("layer index " + std::to_string(index) + " is not a real layer");
  // At least one real layer is kept, so that record 1 exists for RebuildComposite to copy.
  if (frame.LayerCount() == 1)
    throw Error("the last layer of a frame cannot be deleted");
  frame.Layers.erase(frame.Layers.begin() + index);
}

TKQFLayer &TKQF::GetLayer(TKQFFrame &frame, uint8_t index) {
  if (index > frame.LayerCount())
    throw Error("layer index " + std::to_string(index) + " lies above the top layer");
  if (index == 0)
    RebuildComposite(frame);
  return frame.Layers[index];
}

void TKQF::EnsureLayerPlanes(TKQFLayer &layer) const {
  // Only a colour plane that was absent turns the layer Visible. The alpha plane is filled on its
  // own, so a layer that had colours but no alpha becomes fully transparent.
  if (layer.Pixels.empty()) {
    layer.Pixels.assign(PlaneSize(), 0);
    layer.Visible = true;
  }
  if (layer.Alpha.empty())
    layer.Alpha.assign(PlaneSize(), 0);
}

void TKQF::SetLayerData(TKQFLayer &layer, const uint16_t *colours, const uint8_t *alpha) const {
  EnsureLayerPlanes(layer);
  const size_t n = PlaneSize();
  // A canvas with no pixels copies nothing. Otherwise colours and alpha must each point to at
  // least PlaneSize() values.
  if (n == 0)
    return;
  std::memcpy(layer.Pixels.data(), colours, n * sizeof(uint16_t));
  std::memcpy(layer.Alpha.data(), alpha, n);
}

void TKQF::CopyLayer(TKQFLayer &destination, const TKQFLayer &source) const {
  if (&destination == &source)
    return;
  // A plane of the wrong size, whether absent or from another canvas size, reads as zeros. Each
  // plane is judged on its own, so a source with colours but no alpha copies its colours with
  // alpha 0.
  if (source.Pixels.size() != PlaneSize() || source.Alpha.size() != PlaneSize()) {
    // An absent source plane reads as zeros.
    TKQFLayer zero;
    EnsureLayerPlanes(zero);
    const TKQFLayer &from = source.Pixels.size() == PlaneSize() ? source : zero;
    const TKQFLayer &fromAlpha = source.Alpha.size() == PlaneSize() ? source : zero;
    SetLayerData(destination, from.Pixels.data(), fromAlpha.Alpha.data());
    return;
  }
  SetLayerData(destination, source.Pixels.data(), source.Alpha.data());
}

void TKQF::MergeLayer(TKQFLayer &destination, const TKQFLayer &source) const {
  const size_t n = PlaneSize();
  // Both source planes must be exactly canvas-sized; only then is the destination given planes.
  if (source.Pixels.size() != n || source.Alpha.size() != n)
    return; // a layer without planes paints nothing
  EnsureLayerPlanes(destination);
  uint16_t *dc = destination.Pixels.data();
  uint8_t *da = destination.Alpha.data();
  const uint16_t *sc = source.Pixels.data();
  const uint8_t *sa = source.Alpha.data();
  // Without branches, a loop each, so that the compiler can do many pixels at a time and
  // a speckled alpha costs no more than a solid one.
  for (size_t i = 0; i < n; ++i)
    dc[i] = sa[i] != 0 ? sc[i] : dc[i];
  // An alpha of 1 counts as fully opaque: that pixel's colour is replaced and its alpha becomes
  // 255, while alpha 0 leaves the pixel as it was.
  for (size_t i = 0; i < n; ++i)
    da[i] = sa[i] != 0 ? uint8_t{255} : da[i];
}

void TKQF::RebuildComposite(TKQFFrame &frame) {
  // A clean frame costs nothing, so GetLayer(frame, 0) can be called freely.
  if (!frame.Dirty)
    return;
  EnsureLayerPlanes(frame.Layers[0]);
  EnsureLayerPlanes(frame.Layers[1]);
  // Layer 1 is copied whatever its Visible flag says. Later layers are merged in ascending order,
  // so a higher layer wins wherever it is opaque.
  CopyLayer(frame.Layers[0], frame.Layers[1]);
  for (size_t j = 2; j < frame.Layers.size(); ++j)
    if (frame.Layers[j].Visible)
      MergeLayer(frame.Layers[0], frame.Layers[j]);
  // Cleared only once every merge has run.
  frame.Dirty = false;
}

} // namespace kq
