#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kq {

class FileReader;
class TKQF;

// The first four bytes of every .kqf file.
inline constexpr uint8_t KQFMagic[4] = {'K', 'Q', 'F', 0};

// Colour planes are little-endian words in the file.
inline void SwapWordsIfBigEndian([[maybe_unused]] std::vector<uint16_t> &words) {
  if constexpr (std::endian::native == std::endian::big)
    for (auto &w : words)
      w = static_cast<uint16_t>((w >> 8) | (w << 8));
}

// Where each part of a document lands in its .kqf file. Every section holds its frames
// in order, so one frame's planes sit at offsets computed from the frames before it;
// this lets a writer place a frame's planes without assembling the whole file.
struct TKQFLayout {
  static constexpr uint64_t HeaderSize = 20;

  uint64_t PlaneSize = 0; // Width x Height
  bool HasSide = false;
  bool HasZ = false;
  std::vector<uint8_t> LayerCounts;   // per frame
  std::vector<uint64_t> FirstRecords; // per frame: index of its record 0
  uint64_t RecordCount = 0;

  // Throws kq::Error for more than 65535 frames.
  static TKQFLayout Of(const TKQF &doc);

  uint64_t FrameCount() const { return LayerCounts.size(); }
  uint64_t Records(size_t frame) const { return uint64_t{LayerCounts[frame]} + 1; }
  uint64_t HeadSize() const { return HeaderSize + FrameCount() * 8 + RecordCount; }
  uint64_t SideStart() const { return HeadSize(); }
  uint64_t ZStart() const { return SideStart() + (HasSide ? FrameCount() * PlaneSize : 0); }
  uint64_t ColourStart() const { return ZStart() + (HasZ ? FrameCount() * PlaneSize : 0); }
  uint64_t AlphaStart() const { return ColourStart() + RecordCount * 2 * PlaneSize; }
  // End of the planes; the extra data block, when there is one, follows.
  uint64_t DataEnd() const { return AlphaStart() + RecordCount * PlaneSize; }

  uint64_t SideAt(size_t frame) const { return SideStart() + frame * PlaneSize; }
  uint64_t ZAt(size_t frame) const { return ZStart() + frame * PlaneSize; }
  uint64_t ColourAt(size_t frame) const { return ColourStart() + FirstRecords[frame] * 2 * PlaneSize; }
  uint64_t AlphaAt(size_t frame) const { return AlphaStart() + FirstRecords[frame] * PlaneSize; }

  friend bool operator==(const TKQFLayout &, const TKQFLayout &) = default;
};

// The 20-byte header of a .kqf file.
struct TKQFHeader {
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint16_t FrameCount = 0;
  uint32_t RecordCount = 0;
  bool HasSide = false;
  bool HasZ = false;
  // Where the planes end; the extra data block, when there is one, follows.
  uint64_t DataEnd = 0;
};

// Reads the header at the start of in: the one place that tells a .kqf file from any
// other. A file that does not begin with the .kqf magic gives nullopt. A header cut
// short, or one announcing more planes than the file holds, is a kq::Error naming the
// file, so nothing is allocated for a header that claims more than the file holds.
std::optional<TKQFHeader> ReadKQFHeader(FileReader &in);
// The kq::Error for a file that ReadKQFHeader found no .kqf file.
[[noreturn]] void ThrowNotKQF(const std::filesystem::path &fileName);

// The header, frame table and layer flags of the document's .kqf file (HeadSize()
// bytes). A layer without planes is written as a shown layer, as the writer creates
// its planes before taking the flag.
std::vector<uint8_t> KQFHeadBytes(const TKQF &doc, const TKQFLayout &layout);
// The extra data block: the per-frame sizes, their total and the points; empty when no
// frame has extra data. Throws kq::Error for a frame of more than 65535 bytes.
std::vector<uint8_t> KQFExtraBlock(const TKQF &doc);

} // namespace kq
