#pragma once

// Small SHP files of both layouts, assembled byte by byte for the tests.
#include "shp/core/GamePalettes.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kqtest {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes &out, unsigned v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void Put24(Bytes &out, unsigned v) {
  Put16(out, v & 0xFFFF);
  out.push_back(static_cast<uint8_t>((v >> 16) & 0xFF));
}
inline void Put32(Bytes &out, unsigned v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

struct TDFrame {
  uint8_t Format = 0x80;
  int Reference = -1; // for 0x40: index of the frame whose data offset is referenced
  Bytes Data;
};

// Tiberian Dawn / Red Alert layout; entry n holds the file size, entry n + 1 zero
// (or the other way round with endAtLastEntry).
inline Bytes MakeTD(unsigned width, unsigned height, const std::vector<TDFrame> &frames,
                    bool endAtLastEntry = false) {
  const unsigned n = static_cast<unsigned>(frames.size());
  Bytes out;
  Put16(out, n);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  Put16(out, 0);
  Put16(out, 0);
  std::vector<unsigned> offsets;
  unsigned at = 14 + (n + 2) * 8;
  for (const auto &f : frames) {
    offsets.push_back(at);
    at += static_cast<unsigned>(f.Data.size());
  }
  for (unsigned i = 0; i < n; ++i) {
    Put24(out, offsets[i]);
    out.push_back(frames[i].Format);
    Put24(out, frames[i].Reference >= 0 ? offsets[static_cast<size_t>(frames[i].Reference)] : 0);
    out.push_back(frames[i].Reference >= 0 ? 0x80 : 0);
  }
  for (int e = 0; e < 2; ++e) {
    Put24(out, (e == 1) == endAtLastEntry ? at : 0);
    Put24(out, 0);
    Put16(out, 0);
  }
  for (const auto &f : frames)
    out.insert(out.end(), f.Data.begin(), f.Data.end());
  return out;
}

struct TSFrame {
  unsigned X = 0, Y = 0, Width = 0, Height = 0;
  unsigned Flags = 0; // bit 1: zero-run lines
  bool HasData = true;
  Bytes Data;
};

inline Bytes MakeTS(unsigned width, unsigned height, const std::vector<TSFrame> &frames) {
  const unsigned n = static_cast<unsigned>(frames.size());
  Bytes out;
  Put16(out, 0);
  Put16(out, width);
  Put16(out, height);
  Put16(out, n);
  unsigned at = 8 + n * 24;
  for (const auto &f : frames) {
    Put16(out, f.X);
    Put16(out, f.Y);
    Put16(out, f.Width);
    Put16(out, f.Height);
    Put32(out, f.Flags);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, f.HasData ? at : 0);
    if (f.HasData)
      at += static_cast<unsigned>(f.Data.size());
  }
  for (const auto &f : frames)
    if (f.HasData)
      out.insert(out.end(), f.Data.begin(), f.Data.end());
  return out;
}

// One zero-run line from its body (the length word is added).
inline Bytes ZeroRunLine(const Bytes &body) {
  Bytes out;
  Put16(out, static_cast<unsigned>(body.size() + 2));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Appends the 778-byte EXTRA trailer; palette entry i is (i, i, i) in blue, green, red.
inline void AddTrailer(Bytes &file, uint8_t game, uint8_t kind) {
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c)
      file.push_back(static_cast<uint8_t>(i));
  file.push_back(game);
  file.push_back(kind);
  file.push_back(0);
  file.push_back(0);
  file.push_back(0);
  for (char c : std::string("EXTRA"))
    file.push_back(static_cast<uint8_t>(c));
}

// A 6-bit .pal file whose every entry is (red, green, blue).
inline void WritePal(const std::filesystem::path &path, uint8_t red, uint8_t green, uint8_t blue) {
  std::filesystem::create_directories(path.parent_path());
  Bytes bytes;
  for (int i = 0; i < 256; ++i) {
    bytes.push_back(red);
    bytes.push_back(green);
    bytes.push_back(blue);
  }
  WriteAll(path, bytes);
}

} // namespace kqtest
