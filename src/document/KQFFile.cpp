// The .kqf file: a 20-byte header, then frame table, layer flags, side-colour and
// z-buffer planes, colour planes, alpha planes and an optional extra data block.
#include "document/KQF.h"

#include "base/ByteReader.h"
#include "base/Error.h"
#include "base/FileIO.h"
#include "base/Parallel.h"
#include "document/KQFLayout.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kq {

namespace {

// The file stores words little-endian, so they are swapped after reading on a big-endian host.
void ReadWords(FileReader &in, std::vector<uint16_t> &plane, size_t count) {
  plane.resize(count);
  in.read(plane.data(), count * sizeof(uint16_t), "colour planes");
  SwapWordsIfBigEndian(plane);
}

void ReadBytes(FileReader &in, std::vector<uint8_t> &plane, size_t count, const char *what) {
  plane.resize(count);
  in.read(plane.data(), count, what);
}

} // namespace

bool TKQF::LoadFromFile(const std::filesystem::path &fileName) {
  // The name is set before anything is read, so it changes even when the file proves not to be a
  // .kqf file or throws.
  FileName = PathToUtf8(fileName);
  FileReader in(fileName);
  return LoadFrom(in);
}

bool TKQF::LoadFromMemory(const uint8_t *data, size_t size, const std::string &name) {
  FileReader in(data, size, name);
  return LoadFrom(in);
}

bool TKQF::LoadFrom(FileReader &in) {
  const std::filesystem::path &fileName = in.path();
  // Cleared first, so a false return or a throw leaves no frames. Width and Height keep their old
  // values until the end.
  Clear();

  // Everything the header announces must be in the file before anything is allocated.
  const std::optional<TKQFHeader> header = ReadKQFHeader(in);
  if (!header)
    return false; // not a .kqf file: a document without frames
  const uint16_t width = header->Width;
  const uint16_t height = header->Height;
  const uint64_t frameCount = header->FrameCount;
  const uint64_t recordCount = header->RecordCount;
  const bool hasSide = header->HasSide;
  const bool hasZ = header->HasZ;
  // The product is taken in 64 bits, since 65535 x 65535 overflows 32 bits.
  const uint64_t p = uint64_t{width} * height;
  const uint64_t dataEnd = header->DataEnd;
  // The planes follow each other in the order the writer uses. For example, a 4 x 2 canvas (p 8)
  // with 3 frames, 5 records and side colours only gives: side at 20 + 24 + 5 = 49, z and colour
  // at 73, alpha at 73 + 5·16 = 153.
  const uint64_t sideStart = TKQFLayout::HeaderSize + frameCount * 8 + recordCount;
  const uint64_t zStart = sideStart + (hasSide ? frameCount * p : 0);
  const uint64_t colourStart = zStart + (hasZ ? frameCount * p : 0);
  const uint64_t alphaStart = colourStart + recordCount * 2 * p;

  const bool preview = PreviewOnly;
  // A preview of a sprite with no frames yields only the canvas size and reads no frame table.
  if (preview && frameCount == 0) {
    Width = width;
    Height = height;
    return true;
  }
  const uint64_t framesRead = preview ? 1 : frameCount;

  std::vector<uint8_t> table;
  // ReadKQFHeader has already checked that everything up to dataEnd is inside the file, so this
  // and every later allocation is bounded by the file's size.
  ReadBytes(in, table, static_cast<size_t>(framesRead * 8), "frame table");

  // Layer records of each frame, checked against the header's total.
  std::vector<uint8_t> layerCounts(static_cast<size_t>(framesRead), 1);
  uint64_t recordsUsed = 0;
  for (size_t i = 0; i < framesRead; ++i) {
    const uint8_t count = table[i * 8];
    // A preview takes one record per frame and tolerates a count of 0, because it reads only
    // record 0. A layerCounts entry of 1 keeps Layers at two records.
    if (count == 0 && !preview)
      throw Error(fileName, "frame " + std::to_string(i) + " has a layer count of 0");
    layerCounts[i] = preview ? 1 : count;
    recordsUsed += preview ? 1 : uint64_t{count} + 1;
  }
  // Frames with 2 and 3 layers need 3 + 4 = 7 records. A header that announces more records is
  // accepted, and the extra ones are never read.
  if (recordsUsed > recordCount)
    throw Error(fileName, "the frames' layer counts need " + std::to_string(recordsUsed) +
                              " layer records, the header announces " + std::to_string(recordCount));

  std::vector<uint8_t> flags;
  // The flags come right after the whole frame table. A preview read only part of the table, so
  // the seek is needed.
  in.seek(TKQFLayout::HeaderSize + frameCount * 8);
  ReadBytes(in, flags, static_cast<size_t>(recordsUsed), "layer flags");

  std::vector<std::unique_ptr<TKQFFrame>> frames;
  frames.reserve(static_cast<size_t>(framesRead));
  for (size_t i = 0; i < framesRead; ++i) {
    auto frame = std::make_unique<TKQFFrame>(NewFrame());
    frame->Layers.resize(size_t{layerCounts[i]} + 1);
    const uint8_t current = table[i * 8 + 1];
    // Out-of-range values are pulled into 1..count, so 0 becomes 1 and 9 with 3 layers becomes 3.
    // A preview keeps the raw byte.
    frame->CurrentLayer = preview ? current : std::clamp<uint8_t>(current, 1, layerCounts[i]);
    frames.push_back(std::move(frame));
  }

  const size_t plane = static_cast<size_t>(p);
  if (hasSide) {
    // Planes are stored frame after frame, so a preview reads only the first frame's plane at the
    // start of each area.
    in.seek(sideStart);
    for (auto &frame : frames)
      ReadBytes(in, frame->SideCols, plane, "side-colour planes");
  }
  if (hasZ) {
    in.seek(zStart);
    for (auto &frame : frames)
      ReadBytes(in, frame->ZBuffer, plane, "z-buffer planes");
  }
  // A preview takes record 0 (the stored composite) of the first frame only.
  const size_t recordsPerFrameLimit = preview ? 1 : SIZE_MAX;
  // Numbers the records as they are read, frame by frame and record 0 upwards within each frame.
  // When all frames are read, this number is the record's position in the file and in flags; a
  // preview reads only record 0 of frame 0.
  auto readRecords = [&](auto &&readOne) {
    size_t record = 0;
    for (auto &frame : frames) {
      const size_t n = std::min(frame->Layers.size(), recordsPerFrameLimit);
      for (size_t j = 0; j < n; ++j)
        readOne(frame->Layers[j], record++);
    }
  };
  // All colour planes come before any alpha plane, so the records are walked twice with a seek in
  // between.
  in.seek(colourStart);
  readRecords([&](TKQFLayer &layer, size_t record) {
    ReadWords(in, layer.Pixels, plane);
    layer.Visible = flags[record] != 0;
  });
  in.seek(alphaStart);
  readRecords([&](TKQFLayer &layer, size_t) { ReadBytes(in, layer.Alpha, plane, "alpha planes"); });

  // Bytes after dataEnd are the extra block, so a file ending exactly at dataEnd has none. A
  // preview skips the block.
  if (!preview && dataEnd < in.size()) {
    in.seek(dataEnd);
    const uint64_t sizesBytes = frameCount * 2;
    // The per-frame sizes (2 bytes each) and the 4-byte total must both be present before anything
    // is allocated.
    if (in.remaining() < sizesBytes + 4)
      throw Error(fileName, "file ends inside the extra data block");
    std::vector<uint8_t> sizes;
    ReadBytes(in, sizes, static_cast<size_t>(sizesBytes), "extra data sizes");
    uint8_t totalBytes[4];
    in.read(totalBytes, 4, "extra data total");
    const uint64_t total = Le32(totalBytes);
    uint64_t sum = 0;
    for (size_t i = 0; i < frameCount; ++i)
      sum += Le16(sizes.data() + 2 * i);
    // The sizes may sum to less than the total; only the summed bytes are read, and they go to
    // each frame in order.
    if (sum > total || total > in.remaining())
      throw Error(fileName, "the extra data block announces more bytes than it holds");
    for (size_t i = 0; i < frameCount; ++i)
      ReadBytes(in, frames[i]->ExtraData, Le16(sizes.data() + 2 * i), "extra data");
  }

  // The document takes the new canvas and frames only after everything has been read.
  Width = width;
  Height = height;
  Frames = std::move(frames);
  return true;
}

void TKQF::SaveToFile(const std::filesystem::path &fileName, const TFrameProgress &progress) {
  // The writer replaces the target only at commit, so a throw from WriteTo leaves the old file and
  // the old FileName.
  AtomicFileWriter out(fileName);
  WriteTo(out, progress);
  out.commit();
  // Only a file that exists may become the document's name.
  FileName = PathToUtf8(fileName);
}

void TKQF::PrepareForWrite(TKQFFrame &frame) {
  // Every record, including the composite, ends up with both planes, so WriteTo can write
  // PlaneSize() bytes from each.
  GetLayer(frame, 0); // rebuilds a dirty composite
  for (auto &layer : frame.Layers)
    EnsureLayerPlanes(layer);
}

void TKQF::PrepareAllForWrite(const std::function<void()> &step) {
  // Frames share nothing: each rebuilds its own composite and planes.
  ForEachFrame(
      Frames.size(), [&](size_t i) { PrepareForWrite(*Frames[i]); },
      [&](size_t) {
        if (step)
          step();
      });
}

void TKQF::WriteTo(AtomicFileWriter &out, const TFrameProgress &progress) {
  const std::filesystem::path &fileName = out.target();
  // Limits are checked before any frame is prepared, so a sprite that cannot be written is not
  // rebuilt first.
  if (FrameCount() > MaxFrames)
    throw Error(fileName,
                "a .kqf file holds at most 65535 frames; this sprite has " + std::to_string(FrameCount()));
  for (auto &frame : Frames)
    if (frame->ExtraData.size() > 0xFFFF)
      throw Error(fileName, "a frame holds more than 65535 bytes of extra data");
  const int total = FrameCount();
  // Progress reports 0 once per prepared frame, then 1..total as each frame's colour planes are
  // written.
  PrepareAllForWrite([&] {
    if (progress)
      progress(0, total);
  });

  const size_t plane = PlaneSize();
  const TKQFLayout layout = TKQFLayout::Of(*this);
  const bool hasSide = layout.HasSide;
  const bool hasZ = layout.HasZ;
  // Header, frame table and layer flags, followed by the side, z, colour, alpha and extra areas,
  // in the order LoadFrom reads them.
  const std::vector<uint8_t> head = KQFHeadBytes(*this, layout);
  out.write(head.data(), head.size());
  // The zero buffer is allocated only if some frame has a side or z plane. Once the header flag is
  // set, a frame without that plane writes zeros, so every frame has one.
  const std::vector<uint8_t> zeros(hasSide || hasZ ? plane : 0, 0);
  auto writePlanes = [&](bool present, std::vector<uint8_t> TKQFFrame::*member) {
    if (!present)
      return;
    for (auto &frame : Frames) {
      const auto &bytes = (*frame).*member;
      out.write(bytes.empty() ? zeros.data() : bytes.data(), plane);
    }
  };
  writePlanes(hasSide, &TKQFFrame::SideCols);
  writePlanes(hasZ, &TKQFFrame::ZBuffer);
  int written = 0;
  for (auto &frame : Frames) {
    for (auto &layer : frame->Layers) {
      // The file is little-endian, so a big-endian host writes a swapped copy and the layer keeps
      // its native words.
      if constexpr (std::endian::native == std::endian::big) {
        std::vector<uint16_t> swapped = layer.Pixels;
        SwapWordsIfBigEndian(swapped);
        out.write(swapped.data(), plane * 2);
      } else {
        out.write(layer.Pixels.data(), plane * 2);
      }
    }
    // The colour planes are two thirds of the file.
    if (progress)
      progress(++written, total);
  }
  // Alpha planes go in the same record order as the colour planes.
  for (auto &frame : Frames)
    for (auto &layer : frame->Layers)
      out.write(layer.Alpha.data(), plane);

  // Empty when no frame has extra data, so the file ends at dataEnd and LoadFrom finds no block.
  const std::vector<uint8_t> extra = KQFExtraBlock(*this);
  out.write(extra.data(), extra.size());
}

} // namespace kq
