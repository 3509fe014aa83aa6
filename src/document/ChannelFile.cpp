// Companion channel files: reading and writing the header and the frame records, whose
// data the four run-length codes (ChannelCodecs) pack. The full-canvas planes are in
// ChannelPlanes.cpp.
#include "document/ChannelFile.h"

#include "document/ChannelCodecs.h"
#include "document/SpriteKind.h"

#include "base/ByteReader.h"
#include "base/Error.h"
#include "base/FileIO.h"
#include "base/Parallel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace kq {

using namespace companion;

namespace {

// Every code of every type yields at most 128 pixels per data byte: type A's run
// byte 0 (128), X's 0x7F and S's 0xFF (127 each), Z's (0, 255) pair (127.5 per byte).
// A box with more pixels than that cannot be what its data describes, so the reader
// refuses it instead of allocating planes for it: the planes of a file can never
// exceed 128 pixels per byte of the file.
constexpr uint64_t kMaxPixelsPerDataByte = 128;
constexpr size_t kFrameRecordMinBytes = 10; // ExtraSize, FrameWidth, FrameHeight, DataSize

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool KnownType(char type) {
  return type == 'Z' || type == 'X' || type == 'S' || type == 'A';
}

size_t PixelBytes(char type) {
  return type == 'A' ? 3 : 1;
}

std::string FrameName(int index) {
  return "frame " + std::to_string(index);
}

// A box read from a record without data has no planes; it is written without data.
bool HasPlanes(const TChannelFrame &frame) {
  return !frame.Pixels.empty() || !frame.AlphaValues.empty();
}

// Encodes the box of frame into out (WorstCaseSize bytes at least). Planes must match
// the box; an absent one encodes as zeros.
size_t EncodeBox(char type, const TChannelFrame &frame, uint8_t *out) {
  if (!KnownType(type))
    throw Error(std::string("cannot write frames of the unknown channel type '") + type + "'");
  const size_t n = frame.BoxSize();
  if (n == 0)
    return 0;
  const size_t pixelBytes = n * PixelBytes(type);
  auto check = [](const std::vector<uint8_t> &plane, size_t size, const char *what) {
    if (!plane.empty() && plane.size() != size)
      throw Error(std::string("the ") + what + " plane holds " + std::to_string(plane.size()) +
                  " bytes, its box needs " + std::to_string(size));
  };
  check(frame.Pixels, pixelBytes, "pixel");
  check(frame.ZValues, n, "z-buffer");
  check(frame.AlphaValues, n, "alpha");
  std::vector<uint8_t> zeros;
  if (frame.Pixels.empty() || (type == 'Z' && frame.ZValues.empty()) ||
      (type == 'A' && frame.AlphaValues.empty()))
    zeros.assign(pixelBytes, 0);
  auto plane = [&](const std::vector<uint8_t> &p) { return p.empty() ? zeros.data() : p.data(); };
  switch (type) {
  case 'Z':
    return EncodeZ(plane(frame.Pixels), plane(frame.ZValues), frame.FrameWidth, frame.FrameHeight, out);
  case 'X':
    return EncodeX(plane(frame.Pixels), n, out);
  case 'S':
    return EncodeS(plane(frame.Pixels), n, out);
  default:
    return EncodeA(plane(frame.Pixels), plane(frame.AlphaValues), n, out);
  }
}

} // namespace

TKQ_File::TKQ_File(char channelType) : ChannelType(Upper(channelType)) {}

char TKQ_File::TypeForFileName(const std::filesystem::path &fileName) {
  return CompanionTypeLetter(SpriteKindOf(fileName));
}

void TKQ_File::AddFrames(int count) {
  if (count <= 0)
    return;
  Frames.resize(Frames.size() + static_cast<size_t>(count));
}

TChannelFrame &TKQ_File::GetFrame(int index) {
  if (index < 0 || index >= FrameCount())
    throw Error("frame index " + std::to_string(index) + " is outside 0.." +
                std::to_string(FrameCount() - 1));
  return Frames[static_cast<size_t>(index)];
}

const TChannelFrame &TKQ_File::GetFrame(int index) const {
  return const_cast<TKQ_File *>(this)->GetFrame(index);
}

// ---- reading

void TKQ_File::LoadFromFile(const std::filesystem::path &fileName) {
  FileReader in(fileName);
  LoadFrom(in);
}

void TKQ_File::LoadFromMemory(std::span<const uint8_t> data, const std::string &name) {
  FileReader in(data.data(), data.size(), name);
  LoadFrom(in);
}

void TKQ_File::LoadFrom(FileReader &in) {
  uint8_t head[6];
  in.read(head, sizeof head, "header");
  in.skip(Le16(head + 4));
  uint8_t type = 0;
  in.read(&type, 1, "type letter");
  uint8_t countBytes[2];
  in.read(countBytes, 2, "frame count");
  size_t count = Le16(countBytes);
  if (PreviewOnly && count != 0)
    count = 1;

  // Parsed into a second object so that a failure leaves this one unchanged.
  TKQ_File loaded(static_cast<char>(type));
  loaded.PreviewOnly = PreviewOnly;
  const size_t reserve = std::min<uint64_t>(count, in.remaining() / kFrameRecordMinBytes + 1);
  loaded.Frames.reserve(reserve);
  std::vector<std::vector<uint8_t>> data;
  data.reserve(reserve);
  for (size_t i = 0; i < count; ++i) {
    loaded.Frames.emplace_back();
    data.push_back(loaded.ReadFrame(in, static_cast<int>(i), loaded.Frames.back()));
  }
  // The records are read in order; their data decode independently, on every thread.
  ForEachFrame(loaded.Frames.size(), [&](size_t i) {
    if (!data[i].empty())
      loaded.DecodeFrame(loaded.Frames[i], data[i]);
    std::vector<uint8_t>().swap(data[i]);
  });
  loaded.ComputeCanvasSize();
  *this = std::move(loaded);
}

std::vector<uint8_t> TKQ_File::ReadFrame(FileReader &in, int index, TChannelFrame &frame) const {
  frame = TChannelFrame{};
  const std::string name = FrameName(index);
  // Sizes are checked against what is left of the file before anything is allocated.
  auto need = [&](uint64_t n, const char *what) {
    if (n > in.remaining())
      throw Error(in.path(), name + ": file ends inside its " + what + " (needs " + std::to_string(n) +
                                 " bytes at offset " + std::to_string(in.pos()) + ", the file has " +
                                 std::to_string(in.remaining()) + " left)");
  };
  uint8_t word[4];
  need(2, "extra block size");
  in.read(word, 2, "extra block size");
  const uint16_t extraSize = Le16(word);
  if (extraSize != 0) {
    need(extraSize, "extra block");
    frame.Extra.resize(extraSize);
    in.read(frame.Extra.data(), extraSize, "extra block");
    if (extraSize >= 4) {
      frame.X = static_cast<int16_t>(Le16(frame.Extra.data()));
      frame.Y = static_cast<int16_t>(Le16(frame.Extra.data() + 2));
    }
  }
  need(8, "box size and data size");
  in.read(word, 2, "width");
  frame.FrameWidth = Le16(word);
  in.read(word, 2, "height");
  frame.FrameHeight = Le16(word);
  in.read(word, 4, "data size");
  const uint32_t dataSize = Le32(word);
  if (frame.FrameWidth == 0 || frame.FrameHeight == 0 || dataSize == 0)
    return {};

  need(dataSize, "data");
  const uint64_t pixels = frame.BoxSize();
  if (pixels > kMaxPixelsPerDataByte * dataSize)
    throw Error(in.path(), name + ": its box of " + std::to_string(frame.FrameWidth) + " x " +
                               std::to_string(frame.FrameHeight) + " pixels is larger than its " +
                               std::to_string(dataSize) + " bytes of data can describe");
  std::vector<uint8_t> data(dataSize);
  in.read(data.data(), dataSize, "data");
  return data;
}

void TKQ_File::DecodeFrame(TChannelFrame &frame, std::span<const uint8_t> data) const {
  const size_t n = frame.BoxSize();
  frame.Pixels.assign(n * PixelBytes(ChannelType), 0);
  frame.ZValues.clear();
  frame.AlphaValues.clear();
  switch (ChannelType) {
  case 'Z':
    frame.ZValues.assign(n, 0);
    DecodeZ(data, frame.FrameHeight, frame.Pixels.data(), frame.ZValues.data(), n);
    break;
  case 'X':
    DecodeX(data, frame.Pixels.data(), n);
    break;
  case 'S':
    DecodeS(data, frame.Pixels.data(), n);
    break;
  case 'A':
    frame.AlphaValues.assign(n, 0);
    DecodeA(data, frame.Pixels.data(), frame.AlphaValues.data(), n);
    break;
  default:
    break; // an unknown type leaves its frames undecoded
  }
}

void TKQ_File::ComputeCanvasSize() {
  auto even = [](int64_t v) { return v + (v & 1); };
  int64_t width = 0;
  int64_t height = 0;
  for (const TChannelFrame &f : Frames) {
    width = even(std::max<int64_t>(width, f.FrameWidth));
    height = even(std::max<int64_t>(height, f.FrameHeight));
  }
  for (const TChannelFrame &f : Frames) {
    int64_t t = f.X + width / 2;
    if (t < 0)
      width += 2 * -t;
    t = f.Y + height / 2;
    if (t < 0)
      height += 2 * -t;
    width = even(width);
    height = even(height);
    width = even(std::max<int64_t>(width, 2 * std::abs(int64_t{f.X} + f.FrameWidth)));
    height = even(std::max<int64_t>(height, 2 * std::abs(int64_t{f.Y} + f.FrameHeight)));
  }
  // With 16-bit offsets and sizes this stays below 2 * (32768 + 65535).
  Width = static_cast<int32_t>(width);
  Height = static_cast<int32_t>(height);
}

// ---- writing

std::vector<uint8_t> TKQ_File::EncodeFrame(const TChannelFrame &frame) const {
  if (frame.BoxSize() == 0)
    return {};
  std::vector<uint8_t> out(WorstCaseSize(ChannelType, frame.FrameWidth, frame.FrameHeight));
  out.resize(EncodeBox(ChannelType, frame, out.data()));
  return out;
}

namespace {

// One frame record; the box is encoded into scratch (WorstCaseSize bytes at least).
void WriteFrame(char type, const std::function<void(const uint8_t *, size_t)> &sink, int index,
                TChannelFrame &frame, uint8_t *scratch) {
  size_t dataSize = 0;
  try {
    if (HasPlanes(frame))
      dataSize = EncodeBox(type, frame, scratch);
  } catch (const Error &e) {
    throw Error(FrameName(index) + ": " + e.what());
  }
  if (dataSize > UINT32_MAX)
    throw Error(FrameName(index) + ": its encoded data exceeds 4 GB");
  // The offset lives in the first 4 bytes of the extra block: a frame with an offset
  // needs a block of at least that size to keep it.
  if (frame.Extra.size() < 4 && (!frame.Extra.empty() || frame.X != 0 || frame.Y != 0))
    frame.Extra.resize(4, 0);
  if (frame.Extra.size() > 0xFFFF)
    throw Error(FrameName(index) + ": its extra block is larger than 65535 bytes");
  if (!frame.Extra.empty()) {
    Poke16(frame.Extra.data(), static_cast<uint16_t>(frame.X));
    Poke16(frame.Extra.data() + 2, static_cast<uint16_t>(frame.Y));
  }
  uint8_t head[2];
  Poke16(head, frame.ExtraSize());
  sink(head, 2);
  sink(frame.Extra.data(), frame.Extra.size());
  uint8_t sizes[8];
  Poke16(sizes, frame.FrameWidth);
  Poke16(sizes + 2, frame.FrameHeight);
  Poke32(sizes + 4, static_cast<uint32_t>(dataSize));
  sink(sizes, 8);
  sink(scratch, dataSize);
}

} // namespace

std::vector<uint8_t> TKQ_File::HeadBytes(size_t frameCount) const {
  if (!KnownType(ChannelType))
    throw Error(std::string("cannot write a companion file of the unknown channel type '") + ChannelType +
                "'");
  if (frameCount > static_cast<size_t>(MaxFrames))
    throw Error("a companion file holds at most 65535 frames; this one has " + std::to_string(frameCount));
  const auto type = static_cast<uint8_t>(ChannelType);
  return {0xFF,
          'K',
          static_cast<uint8_t>(ChannelType == 'Z' ? '.' : 'Q'),
          type,
          0,
          0,
          type,
          static_cast<uint8_t>(frameCount & 0xFF),
          static_cast<uint8_t>(frameCount >> 8)};
}

std::vector<uint8_t> TKQ_File::FrameRecord(int index, TChannelFrame &frame) const {
  const size_t scratchSize =
      HasPlanes(frame) ? WorstCaseSize(ChannelType, frame.FrameWidth, frame.FrameHeight) : 0;
  const auto scratch = std::make_unique_for_overwrite<uint8_t[]>(scratchSize);
  std::vector<uint8_t> record;
  WriteFrame(
      ChannelType, [&record](const uint8_t *data, size_t n) { record.insert(record.end(), data, data + n); },
      index, frame, scratch.get());
  return record;
}

void TKQ_File::WriteTo(const std::function<void(const uint8_t *, size_t)> &sink) {
  const std::vector<uint8_t> head = HeadBytes(Frames.size());
  sink(head.data(), head.size());
  // One encoding buffer for every frame, left uninitialised: only what an encoder
  // writes is ever read.
  size_t scratchSize = 0;
  for (const TChannelFrame &frame : Frames)
    if (HasPlanes(frame))
      scratchSize = std::max(scratchSize, WorstCaseSize(ChannelType, frame.FrameWidth, frame.FrameHeight));
  const auto scratch = std::make_unique_for_overwrite<uint8_t[]>(scratchSize);
  for (size_t i = 0; i < Frames.size(); ++i)
    WriteFrame(ChannelType, sink, static_cast<int>(i), Frames[i], scratch.get());
}

std::vector<uint8_t> TKQ_File::SaveToBytes() {
  // Reserved, not touched: the output then never moves while it grows.
  uint64_t worstTotal = 9;
  for (const TChannelFrame &frame : Frames)
    worstTotal += 10 + frame.Extra.size() +
                  (HasPlanes(frame) ? WorstCaseSize(ChannelType, frame.FrameWidth, frame.FrameHeight) : 0);
  constexpr uint64_t kMaxReserve = uint64_t{1} << 28;
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(std::min(worstTotal, kMaxReserve)));
  WriteTo([&out](const uint8_t *data, size_t n) { out.insert(out.end(), data, data + n); });
  return out;
}

void TKQ_File::SaveToFile(const std::filesystem::path &fileName) {
  // Straight to the file, frame by frame; the old file stays until all of it is written.
  AtomicFileWriter out(fileName);
  try {
    WriteTo([&out](const uint8_t *data, size_t n) { out.write(data, n); });
  } catch (const Error &e) {
    const std::string what = e.what();
    if (what.rfind(PathToUtf8(fileName), 0) == 0)
      throw; // the writer's own errors name the file already
    throw Error(fileName, what);
  }
  out.commit();
}

} // namespace kq
