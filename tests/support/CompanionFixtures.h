#pragma once

// Small companion files for the tests of the tools and Copy Extra Data.
#include "document/ChannelFile.h"
#include "document/KQF.h"

#include <filesystem>
#include <vector>

namespace kqtest {

// A frame of w x h box pixels at (x, y) from the canvas centre, with index and depth
// values from the lists (repeated to fill the box) and extra data points after the
// 4-byte offset.
inline kq::TChannelFrame ChannelFrame(int16_t x, int16_t y, uint16_t w, uint16_t h,
                                      const std::vector<uint8_t> &index,
                                      const std::vector<uint8_t> &depth = {},
                                      const std::vector<kq::TExtraDataPoint> &points = {}) {
  kq::TChannelFrame f;
  f.X = x;
  f.Y = y;
  f.FrameWidth = w;
  f.FrameHeight = h;
  const size_t n = size_t{w} * h;
  for (size_t i = 0; i < n; ++i)
    f.Pixels.push_back(index[i % index.size()]);
  for (size_t i = 0; !depth.empty() && i < n; ++i)
    f.ZValues.push_back(depth[i % depth.size()]);
  f.Extra.assign(4, 0);
  for (const kq::TExtraDataPoint &p : points)
    for (int16_t v : {p.X, p.Y, p.Z}) {
      f.Extra.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) & 0xFF));
      f.Extra.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
  return f;
}

inline kq::TKQ_File CompanionFile(char type, std::vector<kq::TChannelFrame> frames) {
  kq::TKQ_File file(type);
  file.Frames = std::move(frames);
  file.ComputeCanvasSize();
  return file;
}

inline kq::TKQ_File LoadCompanion(const std::filesystem::path &path) {
  kq::TKQ_File file('Z');
  file.LoadFromFile(path);
  return file;
}

} // namespace kqtest
