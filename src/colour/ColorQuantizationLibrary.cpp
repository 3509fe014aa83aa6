#include "colour/ColorQuantizationLibrary.h"

#include "base/Error.h"
#include "colour/RGBHelper.h"

namespace kq {

namespace {

void CollectLeaves(const TOctreeNode &node, std::vector<TQuad> &out) {
  if (node.Leaf) {
    // Truncating divisions: a merged leaf reads the floor of its averages.
    const auto average = [&node](int64_t sum) { return static_cast<uint8_t>(sum / node.Count); };
    out.push_back(MakeQuad(average(node.SumRed), average(node.SumGreen), average(node.SumBlue), 0));
    return;
  }
  for (const auto &child : node.Children)
    if (child)
      CollectLeaves(*child, out);
}

} // namespace

TColorQuantizer::TColorQuantizer(int colorLimit, int depth) : colorLimit_(colorLimit), depth_(depth) {
  // The text of the original assertion, which callers may already show to people.
  if (depth < 0 || depth > MaxDepth)
    throw Error("Assertion failure (ColorQuantizationLibrary.pas, line 126)");
  // A limit below one leaf cannot be met: the last merge always leaves the root.
  if (colorLimit < 1)
    throw Error("colour quantizer limit " + std::to_string(colorLimit) + " is below 1");
}

void TColorQuantizer::InsertColor(uint8_t red, uint8_t green, uint8_t blue, int64_t count) {
  std::unique_ptr<TOctreeNode> *slot = &root_;
  for (int level = 0;; ++level) {
    if (!*slot) {
      *slot = std::make_unique<TOctreeNode>();
      TOctreeNode &created = **slot;
      if (level == depth_) {
        created.Leaf = true;
        ++leafTotal_;
      } else {
        created.NextReducible = reducibleLists_[static_cast<size_t>(level)];
        reducibleLists_[static_cast<size_t>(level)] = &created;
      }
    }
    TOctreeNode &node = **slot;
    if (node.Leaf) {
      node.Count += count;
      node.SumRed += red * count;
      node.SumGreen += green * count;
      node.SumBlue += blue * count;
      return;
    }
    // An inner node lies above depth_ <= 8, so level <= 7 here.
    const int shift = 7 - level;
    const size_t index = static_cast<size_t>((((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) |
                                             ((blue >> shift) & 1));
    slot = &node.Children[index];
  }
}

bool TColorQuantizer::MergeDeepest() {
  int level = depth_ - 1;
  while (level > 0 && reducibleLists_[static_cast<size_t>(level)] == nullptr)
    --level;
  if (level < 0 || reducibleLists_[static_cast<size_t>(level)] == nullptr)
    return false; // only the root is left and it is a leaf already
  TOctreeNode &node = *reducibleLists_[static_cast<size_t>(level)];
  reducibleLists_[static_cast<size_t>(level)] = node.NextReducible;
  node.NextReducible = nullptr;

  // Every child is a leaf: an inner child would sit in a deeper, non-empty list.
  int64_t red = 0, green = 0, blue = 0;
  int merged = 0;
  for (auto &child : node.Children) {
    if (!child)
      continue;
    node.Count += child->Count;
    red += child->SumRed;
    green += child->SumGreen;
    blue += child->SumBlue;
    child.reset();
    ++merged;
  }
  node.Leaf = true;
  node.SumRed = red;
  node.SumGreen = green;
  node.SumBlue = blue;
  leafTotal_ -= merged - 1;
  return true;
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue) {
  AddColor(red, green, blue, 1);
}

void TColorQuantizer::AddColor(uint8_t red, uint8_t green, uint8_t blue, int64_t count) {
  InsertColor(red, green, blue, count);
  while (leafTotal_ > colorLimit_)
    if (!MergeDeepest())
      break;
}

void TColorQuantizer::ScanPixels(std::span<const TRGBTriple> pixels) {
  for (const TRGBTriple &p : pixels)
    AddColor(p.Red, p.Green, p.Blue);
}

std::vector<TQuad> TColorQuantizer::ReadPalette() const {
  std::vector<TQuad> out;
  if (root_) {
    out.reserve(static_cast<size_t>(leafTotal_));
    CollectLeaves(*root_, out);
  }
  return out;
}

} // namespace kq
