#pragma once

// The pictures of a playing preview. Each frame is rendered once, in the edit type's
// view and scaled to the preview's box, and then shown from here until that frame
// changes, so that a loop costs a render only for the frames that were edited.
#include "document/KQF.h"
#include "raster/Image.h"

#include <cstddef>
#include <vector>

namespace kq {

// The picture the preview shows of a frame: in the view of an edit type (0 the
// composite, 1 the side-colour view, 2 the z-buffer view), at its own size when the
// sprite is smaller than box x box in both directions, else scaled to fit the box with
// its proportions kept. scratch receives the full-size render.
void RenderPreviewPicture(TKQF &doc, TKQFFrame &frame, int view, int box, Image &scratch, Image &out);

// The frame after index in a loop over count frames.
constexpr int NextPlaybackFrame(int index, int count) {
  return count <= 0 ? 0 : (index + 1) % count;
}

class TPlaybackFrames {
public:
  // Pictures held at most; past it frames are rendered each time they come round.
  static constexpr size_t MaxBytes = size_t{64} << 20;

  // Starts over for a document of frameCount frames, shown in view in a box of box x box.
  void Reset(int frameCount, int view, int box);
  // Frame index changed: it is rendered again when it next comes round.
  void Invalidate(int index);
  int View() const { return view_; }
  // The picture of frame index of doc, rendered now only when it is not held.
  const Image &Picture(TKQF &doc, int index);
  // Renders done since Reset, for tests and measurements.
  int Renders() const { return renders_; }
  size_t Bytes() const { return bytes_; }

private:
  std::vector<Image> pictures_;
  std::vector<bool> valid_;
  Image scratch_;
  Image uncached_;
  int view_ = 0;
  int box_ = 128;
  int renders_ = 0;
  size_t bytes_ = 0;
};

} // namespace kq
