#pragma once

#include "colour/Palette16.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kq {

// One node of the colour octree. A leaf holds the channel sums of the colours that
// ended in it; an inner node owns up to eight children, one per octant
// (red bit x 4 + green bit x 2 + blue bit).
struct TOctreeNode {
  bool Leaf = false;
  // 64-bit so that no number of added pixels can overflow the sums.
  int64_t Count = 0;
  int64_t SumRed = 0;
  int64_t SumGreen = 0;
  int64_t SumBlue = 0;
  // Next inner node of the same level in the quantizer's reducible list; not owned.
  TOctreeNode *NextReducible = nullptr;
  std::array<std::unique_ptr<TOctreeNode>, 8> Children;
};

// Octree colour quantization: colours go in one at a time, and whenever the tree holds
// more leaves than the limit, the newest inner node of the deepest level that still has
// inner nodes is folded into a leaf. ReadPalette walks the leaves depth first.
class TColorQuantizer {
public:
  static constexpr int MaxDepth = 8;

  // depth is the level at which nodes are made leaves (8: one leaf per exact colour).
  // Throws kq::Error for a depth outside 0..8 or a limit below 1.
  TColorQuantizer(int colorLimit, int depth);

  // Adds one colour and reduces the tree back to the limit.
  void AddColor(uint8_t red, uint8_t green, uint8_t blue);
  // Adds a colour count times in a row (count >= 1): the same tree as count single
  // adds, since a colour added again never creates a node.
  void AddColor(uint8_t red, uint8_t green, uint8_t blue, int64_t count);
  // Adds the pixels in order, as a 24-bit bitmap row would present them.
  void ScanPixels(std::span<const TRGBTriple> pixels);

  // One packed quad per leaf (blue in the low byte, top byte 0), each channel the
  // truncated average of the leaf; children in octant order 0..7. At most the limit.
  std::vector<TQuad> ReadPalette() const;

  int LeafTotal() const { return leafTotal_; }
  int ColorLimit() const { return colorLimit_; }
  int Depth() const { return depth_; }

private:
  void InsertColor(uint8_t red, uint8_t green, uint8_t blue, int64_t count);
  bool MergeDeepest();

  std::unique_ptr<TOctreeNode> root_;
  int leafTotal_ = 0;
  std::array<TOctreeNode *, MaxDepth> reducibleLists_{};
  int colorLimit_;
  int depth_;
};

} // namespace kq
