#pragma once

// Whole-sprite changes of size and orientation: a new canvas (grown, shrunk, cropped or
// trimmed), scaling by a whole factor, flipping and turning. Each works on every frame
// and every plane at once - all layers (hidden ones and the composite too), the
// side-colour and z-buffer planes - and moves the extra data points with the pixels, so
// that the sprite afterwards is what a sprite made directly with that content would be.
// Absent planes stay absent. Frames are worked on in parallel.
#include "document/KQF.h"
#include "raster/Rect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kq {

// Where a new canvas keeps the old picture: a compass point or the centre.
enum class TAnchor { NorthWest, North, NorthEast, West, Centre, East, SouthWest, South, SouthEast };

enum class TSpriteOp {
  Canvas,    // a new size; old pixel (x, y) goes to (x + DX, y + DY); outside is transparent
  ScaleUp,   // every pixel becomes Factor x Factor pixels
  ScaleDown, // every Factor x Factor block becomes one pixel; only when that loses nothing
  FlipHorizontal,
  FlipVertical,
  Rotate180,
};

struct TSpriteChange {
  TSpriteOp Op = TSpriteOp::Canvas;
  int Width = 0; // Canvas: the new size
  int Height = 0;
  int DX = 0;
  int DY = 0;
  int Factor = 1; // ScaleUp, ScaleDown

  static TSpriteChange Flip(TSpriteOp op) { return {op, 0, 0, 0, 0, 1}; }
  static TSpriteChange Scale(bool up, int factor) {
    return {up ? TSpriteOp::ScaleUp : TSpriteOp::ScaleDown, 0, 0, 0, 0, factor};
  }
};

// The largest side a sprite may have (a .kqf header holds 16 bits).
constexpr int MaxSpriteSide = 65535;
// The most the planes of a changed sprite may take together.
constexpr uint64_t MaxChangedSpriteBytes = uint64_t{4} << 30;

// A new width x height canvas holding the old picture at the anchor. Centred, the
// canvas centre (width div 2, height div 2) stays on the same pixel of the picture.
TSpriteChange CanvasSizeChange(const TKQF &doc, int width, int height, TAnchor anchor);
// The canvas becomes the rectangle (which may reach past the old canvas).
TSpriteChange CropChange(const TRect &rect);
// The smallest rectangle holding every pixel of any layer of any frame whose alpha is
// not 0; empty when there is none.
TRect OpaqueBounds(const TKQF &doc);
// The smallest canvas of even width and height, centred on the old canvas centre, that
// holds OpaqueBounds (so that the frames' offsets from the centre stay as they were);
// nothing when the sprite has no opaque pixel.
std::optional<TSpriteChange> TrimChange(const TKQF &doc);

// The size the sprite has after the change.
int ChangedWidth(const TKQF &doc, const TSpriteChange &change);
int ChangedHeight(const TKQF &doc, const TSpriteChange &change);

// Throws kq::Error with a message for the user when the change cannot be made: a size
// of 0 or past MaxSpriteSide, a factor outside 2..8 (up) or 2..4 (down), a down-scale
// that would lose pixels, a sprite larger than MaxChangedSpriteBytes, an extra data point that would not fit
// its 16 bits.
void CheckSpriteChange(const TKQF &doc, const TSpriteChange &change);

// The frames after a Canvas or Scale change, made from the document's frames (which
// stay as they are). Call CheckSpriteChange first.
std::vector<std::unique_ptr<TKQFFrame>> ChangedFrames(const TKQF &doc, const TSpriteChange &change);
// A flip or turn of every frame in place; doing it twice gives the sprite back exactly.
void FlipFrames(TKQF &doc, TSpriteOp op);

// Checks and makes the change on the document; what it held before is given back
// (empty for a flip or turn, which is its own undo).
std::vector<std::unique_ptr<TKQFFrame>> ApplySpriteChange(TKQF &doc, const TSpriteChange &change);

// What a scale, flip or turn is called: "Scale ×2", "Scale 1/2", "Flip Horizontal",
// "Flip Vertical", "Rotate 180°"; a canvas change "Canvas Size 64×64".
std::string SpriteChangeName(const TSpriteChange &change);
// "64×48"
std::string SizeText(int width, int height);

} // namespace kq
