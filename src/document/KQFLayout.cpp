/*
 * Works out and checks the fixed part of a .kqf file: each frame's first record, the header with
 * the frame table and layer flags, and the extra data block. When writing, TKQFLayout::Of counts
 * the records and notes whether any frame carries side or z planes, and KQFHeadBytes and
 * KQFExtraBlock turn that into bytes. When reading, ReadKQFHeader tells a non-.kqf file from a
 * damaged one, and CheckedDataEnd confirms that every plane the header announces fits in the file
 * before LoadFrom allocates anything.
 */
#include "document/KQFLayout.h"

#include "base/ByteReader.h"
#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"

#include <algorithm>
#include <cstring>

namespace kq {

TKQFLayout TKQFLayout::Of(const TKQF &doc) {
  if (doc.FrameCount() > TKQF::MaxFrames)
    throw Error("a .kqf file holds at most 65535 frames; this sprite has " +
                std::to_string(doc.FrameCount()));
  TKQFLayout layout;
  layout.PlaneSize = doc.PlaneSize();
  layout.LayerCounts.reserve(doc.Frames.size());
  layout.FirstRecords.reserve(doc.Frames.size());
  for (const auto &frame : doc.Frames) {
    layout.LayerCounts.push_back(frame->LayerCount());
    // A frame's first record is the running sum of earlier frames' LayerCount() + 1, so frames
    // with 2 and 3 layers start at 0 and 3, giving a RecordCount of 7.
    layout.FirstRecords.push_back(layout.RecordCount);
    layout.RecordCount += uint64_t{frame->LayerCount()} + 1;
    // The flag is set when any frame has the plane.
    layout.HasSide = layout.HasSide || !frame->SideCols.empty();
    layout.HasZ = layout.HasZ || !frame->ZBuffer.empty();
  }
  return layout;
}

namespace {

// Where the planes that a header announces end, checked against the file's size.
uint64_t CheckedDataEnd(const TKQFHeader &h, uint64_t fileSize, const std::filesystem::path &fileName) {
  const uint64_t p = uint64_t{h.Width} * h.Height;
  const uint64_t frameCount = h.FrameCount;
  const uint64_t recordCount = h.RecordCount;
  // With 16-bit sizes and a 32-bit record count every term fits in 64 bits except the
  // colour planes, which are checked with a division.
  const uint64_t planeBytes = p * 3; // colour and alpha of one record
  if (recordCount != 0 && planeBytes != 0 && recordCount > (UINT64_MAX / 2) / planeBytes)
    throw Error(fileName, "header announces more layer data than any file can hold");
  const uint64_t dataEnd = TKQFLayout::HeaderSize + frameCount * 8 + recordCount +
                           (h.HasSide ? frameCount * p : 0) + (h.HasZ ? frameCount * p : 0) +
                           recordCount * planeBytes;
  // For a 4 x 2 canvas with 3 frames, 5 records and side colours only, this is 20 + 24 + 5 + 24 +
  // 5·24 = 193 bytes.
  if (dataEnd > fileSize)
    throw Error(fileName, "file is truncated: its header announces " + std::to_string(dataEnd) +
                              " bytes of frames and layers, the file has " + std::to_string(fileSize));
  return dataEnd;
}

} // namespace

std::optional<TKQFHeader> ReadKQFHeader(FileReader &in) {
  uint8_t bytes[TKQFLayout::HeaderSize] = {};
  // A file shorter than the header reads only what it has. Fewer than 4 bytes or a wrong magic
  // means "not a .kqf file"; a right magic in a file under 20 bytes counts as damaged.
  const size_t got = static_cast<size_t>(std::min<uint64_t>(in.size(), TKQFLayout::HeaderSize));
  in.read(bytes, got, "header");
  if (got < 4 || std::memcmp(bytes, KQFMagic, 4) != 0)
    return std::nullopt;
  if (got < TKQFLayout::HeaderSize)
    throw Error(in.path(), "file ends inside the 20-byte header");
  TKQFHeader h;
  h.Width = Le16(bytes + 4);
  h.Height = Le16(bytes + 6);
  // The frame count is a 16-bit field, which is where MaxFrames comes from.
  h.FrameCount = Le16(bytes + 8);
  h.RecordCount = Le32(bytes + 12);
  h.HasSide = bytes[16] != 0;
  h.HasZ = bytes[17] != 0;
  h.DataEnd = CheckedDataEnd(h, in.size(), in.path());
  return h;
}

void ThrowNotKQF(const std::filesystem::path &fileName) {
  throw Error(fileName, "not a KQ sprite file (it does not start with the .kqf magic)");
}

std::vector<uint8_t> KQFHeadBytes(const TKQF &doc, const TKQFLayout &layout) {
  // The frame table of 8-byte entries starts at HeaderSize, and the flags follow with one byte per
  // record. Bytes 2 and 3 of each entry stay zero; bytes 4 to 7 hold the first record.
  std::vector<uint8_t> head(static_cast<size_t>(layout.HeadSize()), 0);
  std::memcpy(head.data(), KQFMagic, 4);
  Poke16(head.data() + 4, doc.Width);
  Poke16(head.data() + 6, doc.Height);
  Poke16(head.data() + 8, static_cast<uint16_t>(doc.Frames.size()));
  Poke32(head.data() + 12, static_cast<uint32_t>(layout.RecordCount));
  head[16] = layout.HasSide ? 1 : 0;
  head[17] = layout.HasZ ? 1 : 0;
  uint8_t *entry = head.data() + TKQFLayout::HeaderSize;
  uint8_t *flag = entry + doc.Frames.size() * 8;
  for (size_t i = 0; i < doc.Frames.size(); ++i) {
    const TKQFFrame &frame = *doc.Frames[i];
    entry[0] = frame.LayerCount();
    entry[1] = frame.CurrentLayer;
    Poke32(entry + 4, static_cast<uint32_t>(layout.FirstRecords[i]));
    entry += 8;
    for (const auto &layer : frame.Layers)
      *flag++ = layer.Visible || layer.Pixels.empty() ? 1 : 0;
  }
  return head;
}

std::vector<uint8_t> KQFExtraBlock(const TKQF &doc) {
  uint64_t total = 0;
  for (const auto &frame : doc.Frames) {
    if (frame->ExtraData.size() > 0xFFFF)
      throw Error("a frame holds more than 65535 bytes of extra data");
    total += frame->ExtraData.size();
  }
  // With no extra data the block is left out entirely, which LoadFrom reads as "no block".
  if (total == 0)
    return {};
  const size_t sizes = doc.Frames.size() * 2;
  // The layout is: 2-byte sizes per frame, the 4-byte total, then the data in frame order. Two
  // frames holding 6 and 0 bytes give 4 + 4 + 6 = 14 bytes.
  std::vector<uint8_t> block(sizes + 4);
  block.reserve(sizes + 4 + static_cast<size_t>(total));
  for (size_t i = 0; i < doc.Frames.size(); ++i)
    Poke16(block.data() + 2 * i, doc.Frames[i]->ExtraSize());
  Poke32(block.data() + sizes, static_cast<uint32_t>(total));
  for (const auto &frame : doc.Frames)
    block.insert(block.end(), frame->ExtraData.begin(), frame->ExtraData.end());
  return block;
}

} // namespace kq
