#include "shp/core/ShpWriter.h"

#include "base/Error.h"
#include "shp/core/Format40Encoder.h"
#include "shp/core/Format80Encoder.h"
#include "shp/core/ShpLayout.h"
#include "shp/core/ZeroRunEncoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <unordered_map>

namespace kq {

namespace {

// What the games' files hold in the reference fields of a 0x20 frame: the index of the
// 0x40 frame its chain starts with, and this format byte.
constexpr uint8_t kChainReferenceFormat = 0x48;
// Readers take a Format40 frame's reference as a 16-bit offset (OpenRA's loader reads
// no more): only a key frame starting below 64 KiB can be the base of such a delta.
constexpr uint64_t kMaxReferenceOffset = 0xFFFF;

void Put16(std::vector<uint8_t> &out, size_t at, uint64_t v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void Put24(std::vector<uint8_t> &out, size_t at, uint64_t v) {
  Put16(out, at, v);
  out[at + 2] = static_cast<uint8_t>((v >> 16) & 0xFF);
}
void Put32(std::vector<uint8_t> &out, size_t at, uint64_t v) {
  Put24(out, at, v);
  out[at + 3] = static_cast<uint8_t>((v >> 24) & 0xFF);
}

uint64_t HashBytes(std::span<const uint8_t> bytes) {
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ bytes.size();
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  }
  for (; i < bytes.size(); ++i)
    hash = (hash ^ bytes[i]) * 0x100000001B3ull;
  return hash;
}

// Blocks of data already in the file, found again by their bytes.
class TSharedBlocks {
public:
  explicit TSharedBlocks(const std::vector<uint8_t> &file) : file_(file) {}
  // Offset of an earlier block with these bytes and this tag, or 0.
  uint64_t Find(std::span<const uint8_t> bytes, uint64_t tag, uint64_t &hash) const {
    hash = HashBytes(bytes) ^ (tag * 0xC2B2AE3D27D4EB4Full);
    const auto [first, last] = blocks_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      const TBlock &block = it->second;
      if (block.Tag == tag && block.Size == bytes.size() &&
          std::equal(bytes.begin(), bytes.end(), file_.begin() + static_cast<ptrdiff_t>(block.Offset)))
        return block.Offset;
    }
    return 0;
  }
  void Add(uint64_t hash, uint64_t tag, uint64_t offset, size_t size) {
    blocks_.emplace(hash, TBlock{offset, size, tag});
  }

private:
  struct TBlock {
    uint64_t Offset;
    size_t Size;
    uint64_t Tag;
  };
  const std::vector<uint8_t> &file_;
  std::unordered_multimap<uint64_t, TBlock> blocks_;
};

void CheckPlanes(const TShpIndexFrames &frames) {
  const size_t plane = static_cast<size_t>(frames.Width) * static_cast<size_t>(frames.Height);
  for (size_t f = 0; f < frames.Frames.size(); ++f)
    if (frames.Frames[f].size() != plane)
      throw Error("frame " + std::to_string(f + 1) + " does not have the canvas size " +
                  std::to_string(frames.Width) + " x " + std::to_string(frames.Height));
}

std::vector<uint8_t> WriteTD(const TShpIndexFrames &frames, bool keyFramesOnly,
                             const TShpWriteProgress &progress) {
  const size_t n = frames.Frames.size();
  const size_t dataStart = ShpTDHeaderSize + (n + 2) * ShpTDEntrySize;
  std::vector<uint8_t> file(dataStart, 0);
  Put16(file, 0, n);
  Put16(file, 6, static_cast<uint64_t>(frames.Width));
  Put16(file, 8, static_cast<uint64_t>(frames.Height));
  struct TEntry {
    uint64_t Offset = 0;
    uint64_t Size = 0;
    uint8_t Format = ShpFormat80;
    uint64_t Reference = 0;
    uint8_t ReferenceFormat = 0;
  };
  std::vector<TEntry> entries(n);
  // Every frame has data of its own: readers look frames up by their data offset, so no
  // two entries may share one. A frame equal to an earlier one costs little all the
  // same: its key frame is encoded once and copied, and it can be a delta of no change
  // over that key frame, or the earlier frame's delta over its key frame again.
  struct TKnownPlane {
    size_t Frame;                     // its first frame
    size_t KeySize;                   // the size of its key frame code
    uint64_t KeyOffset;               // where that code lies in the file; 0 until written
    std::optional<size_t> Standalone; // its first frame written as a key frame or a 0x40 delta
  };
  std::unordered_multimap<uint64_t, TKnownPlane> known;
  TFormat80Encoder keyEncoder;
  TFormat40Encoder deltaEncoder;
  std::vector<uint8_t> key, overKey, overSame, overPrevious;
  // The key frame deltas of format 0x40 build on: the latest one a reference can name.
  std::optional<size_t> baseKey;
  size_t chainStart = 0; // the 0x40 frame a run of 0x20 frames follows
  bool inChain = false;
  size_t largest = 0;
  for (size_t f = 0; f < n; ++f) {
    const std::vector<uint8_t> &plane = frames.Frames[f];
    const uint64_t hash = HashBytes(plane);
    const auto [first, last] = known.equal_range(hash);
    auto same =
        std::find_if(first, last, [&](const auto &e) { return frames.Frames[e.second.Frame] == plane; });
    key.clear();
    if (same == last) {
      keyEncoder.Encode(plane, key);
      same = known.emplace(hash, TKnownPlane{f, key.size(), 0, std::nullopt});
    }
    TKnownPlane &seen = same->second;
    // The smallest of a key frame, a delta over the base key frame, a delta as the equal
    // frame before has it and, inside a chain, a delta over the frame before.
    size_t size40 = SIZE_MAX;
    size_t sizeSame = SIZE_MAX;
    size_t size20 = SIZE_MAX;
    uint64_t sameReference = 0;
    // No delta is smaller than one of no change: with that, the others are not tried.
    bool noChange = false;
    if (!keyFramesOnly && seen.Standalone) {
      const TEntry &earlier = entries[*seen.Standalone];
      overSame.clear();
      if (earlier.Format == ShpFormat40OverKey) {
        sameReference = earlier.Reference;
        overSame.assign(file.begin() + static_cast<ptrdiff_t>(earlier.Offset),
                        file.begin() + static_cast<ptrdiff_t>(earlier.Offset + earlier.Size));
        sizeSame = overSame.size();
      } else if (earlier.Offset <= kMaxReferenceOffset) {
        sameReference = earlier.Offset;
        sizeSame = deltaEncoder.Encode(plane, plane, overSame);
        noChange = true;
      }
    }
    if (!keyFramesOnly && baseKey && !noChange) {
      overKey.clear();
      size40 = deltaEncoder.Encode(frames.Frames[*baseKey], plane, overKey);
    }
    if (!keyFramesOnly && inChain && !noChange) {
      overPrevious.clear();
      size20 = deltaEncoder.Encode(frames.Frames[f - 1], plane, overPrevious);
    }
    TEntry &entry = entries[f];
    entry.Offset = file.size();
    const auto startChain = [&](const std::vector<uint8_t> &code, uint64_t reference) {
      file.insert(file.end(), code.begin(), code.end());
      entry.Format = ShpFormat40OverKey;
      entry.Reference = reference;
      entry.ReferenceFormat = ShpFormat80;
      chainStart = f;
      inChain = true;
      if (!seen.Standalone)
        seen.Standalone = f;
    };
    if (seen.KeySize <= std::min({size40, sizeSame, size20})) {
      if (seen.KeyOffset != 0) {
        file.resize(file.size() + seen.KeySize);
        std::copy_n(file.begin() + static_cast<ptrdiff_t>(seen.KeyOffset), seen.KeySize,
                    file.begin() + static_cast<ptrdiff_t>(entry.Offset));
      } else {
        if (key.empty())
          keyEncoder.Encode(plane, key);
        file.insert(file.end(), key.begin(), key.end());
        seen.KeyOffset = entry.Offset;
      }
      if (entry.Offset <= kMaxReferenceOffset) {
        baseKey = f;
        // A key frame a reference can name is the best standalone copy there is.
        if (!seen.Standalone || entries[*seen.Standalone].Format != ShpFormat80)
          seen.Standalone = f;
      }
      inChain = false;
    } else if (size40 <= std::min(sizeSame, size20)) {
      startChain(overKey, entries[*baseKey].Offset);
    } else if (sizeSame <= size20) {
      startChain(overSame, sameReference);
    } else {
      file.insert(file.end(), overPrevious.begin(), overPrevious.end());
      entry.Format = ShpFormat40OverPrevious;
      entry.Reference = chainStart;
      entry.ReferenceFormat = kChainReferenceFormat;
    }
    entry.Size = file.size() - entry.Offset;
    largest = std::max<size_t>(largest, entry.Size);
    if (file.size() > MaxTDFileSize)
      throw Error("the frames need more than the " + std::to_string(MaxTDFileSize >> 20) +
                  " MiB the Tiberian Dawn / Red Alert layout can address");
    if (progress)
      progress(static_cast<int>(f + 1), static_cast<int>(n));
  }
  Put16(file, 10, std::min<size_t>(largest, 0xFFFF));
  for (size_t f = 0; f < n; ++f) {
    const size_t at = ShpTDHeaderSize + f * ShpTDEntrySize;
    Put24(file, at, entries[f].Offset);
    file[at + 3] = entries[f].Format;
    Put24(file, at + 4, entries[f].Reference);
    file[at + 7] = entries[f].ReferenceFormat;
  }
  // Entry n holds the end of the data; entry n + 1 stays zero.
  Put24(file, ShpTDHeaderSize + n * ShpTDEntrySize, file.size());
  return file;
}

struct TBox {
  size_t Left = 0, Top = 0, Width = 0, Height = 0;
};

// The smallest rectangle holding every non-zero index; 0 x 0 when there is none.
TBox NonZeroBox(const uint8_t *plane, size_t width, size_t height) {
  size_t left = width;
  size_t right = 0;
  size_t top = height;
  size_t bottom = 0;
  for (size_t y = 0; y < height; ++y) {
    const uint8_t *row = plane + y * width;
    const uint8_t *end = row + width;
    const uint8_t *first = std::find_if(row, end, [](uint8_t v) { return v != 0; });
    if (first == end)
      continue;
    const auto last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first),
                                   [](uint8_t v) { return v != 0; });
    left = std::min(left, static_cast<size_t>(first - row));
    right = std::max(right, static_cast<size_t>(last.base() - row));
    top = std::min(top, y);
    bottom = y + 1;
  }
  if (top >= bottom)
    return {};
  return {left, top, right - left, bottom - top};
}

std::vector<uint8_t> WriteTS(const TShpIndexFrames &frames, const TShpWriteProgress &progress) {
  const size_t n = frames.Frames.size();
  const size_t width = static_cast<size_t>(frames.Width);
  std::vector<uint8_t> file(ShpTSHeaderSize + n * ShpTSFrameHeaderSize, 0);
  Put16(file, 2, width);
  Put16(file, 4, static_cast<uint64_t>(frames.Height));
  Put16(file, 6, n);
  TSharedBlocks shared(file);
  std::vector<uint8_t> runs;
  for (size_t f = 0; f < n; ++f) {
    const uint8_t *plane = frames.Frames[f].data();
    const TBox box = NonZeroBox(plane, width, static_cast<size_t>(frames.Height));
    const size_t header = ShpTSHeaderSize + f * ShpTSFrameHeaderSize;
    if (box.Width > 0) {
      // Zero-run lines when they are smaller than the raw rows.
      runs.clear();
      const size_t rawSize = box.Width * box.Height;
      const bool zeroRuns = EncodeZeroRuns(plane, width, box.Left, box.Top, box.Width, box.Height, runs) &&
                            runs.size() < rawSize;
      if (!zeroRuns) {
        runs.resize(rawSize);
        for (size_t r = 0; r < box.Height; ++r)
          std::memcpy(runs.data() + r * box.Width, plane + (box.Top + r) * width + box.Left, box.Width);
      }
      const uint32_t flags = zeroRuns ? ShpTSZeroRuns : ShpTSRawRows;
      // The rows' meaning depends on the rectangle's size and the flags, not on its place.
      const uint64_t tag = (uint64_t{flags} << 32) | (box.Width << 16) | box.Height;
      uint64_t hash = 0;
      uint64_t offset = shared.Find(runs, tag, hash);
      if (offset == 0) {
        offset = file.size();
        file.insert(file.end(), runs.begin(), runs.end());
        shared.Add(hash, tag, offset, runs.size());
        if (file.size() > 0xFFFFFFFFull)
          throw Error(
              "the frames need more than the 4 GiB the Tiberian Sun / Red Alert 2 layout can address");
      }
      Put16(file, header, box.Left);
      Put16(file, header + 2, box.Top);
      Put16(file, header + 4, box.Width);
      Put16(file, header + 6, box.Height);
      Put32(file, header + 8, flags);
      Put32(file, header + 20, offset);
    } else {
      // No rectangle and no data, marked as the games' own files mark it: a loader
      // takes a first frame of 0 x 0 with type 0 for no SHP file at all.
      Put32(file, header + 8, ShpTSEmptyFrame);
    }
    if (progress)
      progress(static_cast<int>(f + 1), static_cast<int>(n));
  }
  // Raw rows could end in the bytes of the trailer's mark; one byte more keeps the
  // reader from taking the last frame's pixels for a palette.
  if (file.size() >= ShpTrailerSize && std::equal(ShpTrailerTail.begin(), ShpTrailerTail.end(),
                                                  file.end() - static_cast<ptrdiff_t>(ShpTrailerTail.size())))
    file.push_back(0);
  return file;
}

} // namespace

const char *ShpLayoutKey(TShpLayout layout) {
  return layout == TShpLayout::TiberianDawn ? "td" : "ts";
}

const char *ShpLayoutName(TShpLayout layout) {
  return layout == TShpLayout::TiberianDawn ? "Tiberian Dawn / Red Alert" : "Tiberian Sun / Red Alert 2";
}

void CheckShpFits(int64_t width, int64_t height, int64_t frames, TShpLayout layout) {
  if (width <= 0 || height <= 0)
    throw Error("a sprite of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels has nothing to write");
  if (width > MaxShpSide || height > MaxShpSide)
    throw Error("a canvas of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels is larger than an SHP file holds (" + std::to_string(MaxShpSide) + " x " +
                std::to_string(MaxShpSide) + ")");
  if (frames <= 0)
    throw Error("a sprite without frames cannot be written as an SHP file");
  if (frames > MaxShpFrames)
    throw Error(std::to_string(frames) + " frames are more than an SHP file of the " + ShpLayoutName(layout) +
                " layout holds (" + std::to_string(MaxShpFrames) + ")");
}

std::vector<uint8_t> WriteShp(const TShpIndexFrames &frames, TShpLayout layout, bool keyFramesOnly,
                              const TShpWriteProgress &progress) {
  CheckShpFits(frames.Width, frames.Height, static_cast<int64_t>(frames.Frames.size()), layout);
  CheckPlanes(frames);
  return layout == TShpLayout::TiberianDawn ? WriteTD(frames, keyFramesOnly, progress)
                                            : WriteTS(frames, progress);
}

} // namespace kq
