#pragma once

// The sample files of an SHP import: a companion sprite and a small SHP whose frames
// tell themselves apart.
#include "colour/Palette16.h"
#include "document/ChannelFile.h"
#include "shp/ShpFixtures.h"

#include <filesystem>

namespace kqtest {

// A companion file of type 'Z', 'X' or 'S' of frames w x h with every pixel set: in
// frame f, pixel i has index 1 + (i + f) % 60 (a shadow file: 1 on every third pixel,
// else 0), z 40 except 117 at pixel 5; frame 2 carries the extra block 1, 0, 2, 0, 3, 0.
inline void WriteSampleCompanion(const std::filesystem::path &file, char type, int frames, int w = 8,
                                 int h = 14) {
  kq::TKQ_File channel(type);
  channel.Width = static_cast<uint16_t>(w);
  channel.Height = static_cast<uint16_t>(h);
  channel.AddFrames(frames);
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (int f = 0; f < frames; ++f) {
    Bytes index(n), z(n, 40);
    for (size_t i = 0; i < n; ++i)
      index[i] =
          static_cast<uint8_t>(type == 'S' ? (i % 3 == 0 ? 1 : 0) : 1 + (i + static_cast<size_t>(f)) % 60);
    z[5] = 117;
    channel.StoreFrame(f, index, z);
  }
  if (frames > 2) {
    auto &extra = channel.GetFrame(2).Extra;
    for (uint8_t b : {1, 0, 2, 0, 3, 0})
      extra.push_back(b);
  }
  channel.SaveToFile(file);
}

// The .p16 beside a companion file: entry i is 0x0800 + i.
inline kq::TPalette16 WriteSamplePalette16(const std::filesystem::path &companion) {
  kq::TPalette16 palette{};
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = static_cast<uint16_t>(0x0800 + i);
  kq::WritePalette16(kq::ChangeExtension(companion, ".p16"), palette);
  return palette;
}

// A Tiberian Sun layout SHP of frames 6 x 12 frames: frame k carries index 40 + k at
// the bottom-left and, unless flat, side colour index 20 at (5, 2) and in frame 0 index
// 50 in the top row, so that the opaque pixels span 11 rows.
inline Bytes MakeSampleShp(unsigned frames, bool flat = false) {
  std::vector<TSFrame> list;
  for (unsigned k = 0; k < frames; ++k) {
    Bytes rows(6 * 12, 0);
    rows[11 * 6 + 0] = static_cast<uint8_t>(40 + k);
    if (!flat) {
      rows[2 * 6 + 5] = 20;
      if (k == 0)
        rows[0 * 6 + 3] = 50;
    }
    list.push_back({0, 0, 6, 12, 0, true, rows});
  }
  return MakeTS(6, 12, list);
}

} // namespace kqtest
