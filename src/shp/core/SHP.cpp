/*
 * Loads an SHP sprite in either of two byte layouts, decodes every frame into a canvas-sized plane
 * of palette indices, and renders these on request into colour, opacity and side-mask planes.
 * LoadFrom resets the sprite, detects the layout and hands the bytes to ReadTDLayout or
 * ReadTSLayout, and each of these ends in ReadTrailer, which can replace the palette, game and
 * kind. Width and Height, set by the readers, size every plane that follows. The frame getters go
 * through RenderFrame, which redoes a frame's planes only when it was never rendered or is Dirty.
 */
#include "shp/core/SHP.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "shp/core/ShpLayout.h"

#include <algorithm>
#include <unordered_map>

namespace kq {

namespace {

// Little-endian reads with no bounds check: each byte from at onward that the width needs must lie
// inside d.
uint16_t U16(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}
uint32_t U24(std::span<const uint8_t> d, size_t at) {
  return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
         (static_cast<uint32_t>(d[at + 2]) << 16);
}
uint32_t U32(std::span<const uint8_t> d, size_t at) {
  return U24(d, at) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// The compressed input of a frame: from its data offset to the end of the file.
// An offset that points into the headers or past the end gives no input at all.
std::span<const uint8_t> FrameInput(std::span<const uint8_t> data, size_t dataStart, uint64_t offset) {
  if (offset < dataStart || offset >= data.size())
    return {};
  return data.subspan(static_cast<size_t>(offset));
}

bool IsIsoBuilding(TSHPPaletteKind kind) {
  return kind == TSHPPaletteKind::BuildingIsoSnow || kind == TSHPPaletteKind::BuildingIsoTemperate ||
         kind == TSHPPaletteKind::BuildingIsoUrban;
}

} // namespace

TSHP::TSHP() {
  Palette[0] = BackgroundColour;
  for (int k = 1; k < 256; ++k) {
    // A grey ramp over indices 1 to 255: index 1 gives 0, index 128 gives 127 and index 255 gives
    // 255.
    const auto grey = static_cast<uint8_t>((k - 1) * 255 / 254);
    Palette[static_cast<size_t>(k)] = {grey, grey, grey};
  }
}

void TSHP::RequireLayout() const {
  if (SHPType == 0)
    throw Error(FileName, "not an SHP file (neither the Tiberian Dawn / Red Alert nor the Tiberian Sun / Red "
                          "Alert 2 layout)");
}

void TSHP::Clear() {
  Frames.clear();
  // Dropping the isometric palette makes the next render of the fourth frame read it again for the
  // new file's game and kind.
  IsoPalette.reset();
}

void TSHP::SetFrameCount(int count) {
  Frames.resize(static_cast<size_t>(std::max(count, 0)));
}

void TSHP::MarkAllFramesDirty() {
  for (auto &frame : Frames)
    frame.Dirty = true;
}

void TSHP::LoadFromFile(const std::filesystem::path &fileName) {
  Clear();
  Theater = TheaterFromExtension(fileName);
  FileName = PathToUtf8(fileName);
  const std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  LoadFrom(bytes, FileName);
}

void TSHP::LoadFromMemory(std::span<const uint8_t> data, const std::string &name) {
  Clear();
  FileName = name;
  LoadFrom(data, name);
}

uint8_t TSHP::DetectSHPType(std::span<const uint8_t> data) {
  const uint64_t size = data.size();
  if (size >= ShpTDHeaderSize) {
    const uint64_t n = U16(data, 0);
    const uint16_t width = U16(data, 6);
    const uint16_t height = U16(data, 8);
    // The first layout needs a nonzero count, width and height, and room for n + 2 entries after
    // the header (counted in 64 bits). It also needs the offset in entry n or n + 1 to equal the
    // file size.
    if (n != 0 && width != 0 && height != 0 && size - ShpTDHeaderSize >= (n + 2) * ShpTDEntrySize) {
      const size_t entryN = ShpTDHeaderSize + static_cast<size_t>(n) * ShpTDEntrySize;
      if (U24(data, entryN) == size || U24(data, entryN + ShpTDEntrySize) == size)
        return 1;
    }
  }
  // This test runs only when the first one fails, and the first word must be 0. A count of 1
  // passes even with a zero width or height, and ReadTSLayout loads that as one blank frame. A
  // count of 0 never passes.
  if (size >= ShpTSHeaderSize && U16(data, 0) == 0) {
    const uint16_t width = U16(data, 2);
    const uint16_t height = U16(data, 4);
    const uint64_t n = U16(data, 6);
    if (((width != 0 && height != 0 && n != 0) || n == 1) &&
        size - ShpTSHeaderSize >= n * ShpTSFrameHeaderSize)
      return 2;
  }
  return 0;
}

void TSHP::LoadFrom(std::span<const uint8_t> data, const std::string &name) {
  // These resets come before detection, so a file in neither layout ends with no frames, a 0 x 0
  // canvas and no trailer.
  PaletteKind = TSHPPaletteKind::Unit;
  HasTrailer = false;
  Width = 0;
  Height = 0;
  SHPType = DetectSHPType(data);
  if (SHPType == 1)
    ReadTDLayout(data, name);
  else if (SHPType == 2)
    ReadTSLayout(data, name);
  else
    return;
  // Only a sprite without a trailer has its palette kind guessed from the frame count, and a
  // second-layout one its game refined.
  if (!HasTrailer) {
    GuessPaletteKind(FrameCount());
    if (SHPType == 2)
      RefineTSGame();
  }
}

void TSHP::ReservePixels(uint64_t frames, const std::string &name) {
  // In 64 bits the product cannot wrap, since 65535 frames of 65535 x 65535 pixels stay below
  // 2^64. The check runs before any plane is allocated.
  const uint64_t bytes = frames * static_cast<uint64_t>(Width) * static_cast<uint64_t>(Height);
  if (bytes > MaxPixelBytes)
    throw Error(name, "its " + std::to_string(frames) + " frames of " + std::to_string(Width) + " x " +
                          std::to_string(Height) + " pixels need more memory than allowed (" +
                          std::to_string(bytes >> 20) + " MiB)");
}

void TSHP::ReadTDLayout(std::span<const uint8_t> data, const std::string &name) {
  Game = TSHPGame::TiberianDawn;
  Width = U16(data, 6);
  Height = U16(data, 8);
  const size_t n = U16(data, 0);
  ReservePixels(n, name);
  // Frame data begins after n + 2 entries, which DetectSHPType found inside the file.
  const size_t dataStart = ShpTDHeaderSize + (n + 2) * ShpTDEntrySize;
  const size_t planeSize = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  SetFrameCount(static_cast<int>(n));
  // Latest frame decoded from each data offset, for the references of Format40 frames.
  std::unordered_map<uint32_t, size_t> frameAtOffset;
  for (size_t f = 0; f < n; ++f) {
    const size_t entry = ShpTDHeaderSize + f * ShpTDEntrySize;
    const uint32_t offset = U24(data, entry);
    const uint8_t format = data[entry + 3];
    const uint32_t reference = U24(data, entry + 4);
    TSHPFrame &frame = Frames[f];
    frame.X = 0;
    frame.Y = 0;
    frame.FrameWidth = static_cast<uint16_t>(Width);
    frame.FrameHeight = static_cast<uint16_t>(Height);
    frame.Dirty = true;
    const std::span<const uint8_t> input = FrameInput(data, dataStart, offset);
    const TSHPFrame *base = nullptr;
    bool known = true;
    switch (format) {
    case ShpFormat80:
      break;
    // The base is the previous frame's decoded plane. Frame 0 has none, and a frame without a base
    // is decoded as Format80 below.
    case ShpFormat40OverPrevious:
      if (f > 0)
        base = &Frames[f - 1];
      break;
    case ShpFormat40OverKey: {
      // Only frames already read are in the map, so a reference to a later frame or to an offset
      // no frame uses finds no base.
      const auto it = frameAtOffset.find(reference);
      if (it != frameAtOffset.end())
        base = &Frames[it->second];
      break;
    }
    default:
      known = false;
      break;
    }
    if (!known) {
      // An unknown format keeps no pixels and a 0 x 0 rectangle, so it renders as background with
      // opacity 0.
      frame.FrameWidth = 0;
      frame.FrameHeight = 0;
    } else {
      // Zeroing first leaves every byte the decoder does not reach at index 0, which renders
      // transparent.
      frame.Pixels.assign(planeSize, 0);
      if (base != nullptr)
        DecodeFormat40(input, base->Pixels, frame.Pixels);
      else
        DecodeFormat80(input, frame.Pixels);
    }
    // This is recorded after the lookup and for every frame. A later frame at the same offset
    // replaces the earlier one, and a frame that refers to its own offset finds the earlier one.
    frameAtOffset[offset] = f;
  }
  ReadTrailer(data);
}

void TSHP::ReadTSLayout(std::span<const uint8_t> data, const std::string &name) {
  Game = TSHPGame::TiberianSun;
  const uint16_t width = U16(data, 2);
  const uint16_t height = U16(data, 4);
  const size_t n = U16(data, 6);
  if (width == 0 || height == 0 || n == 0) {
    // Count 1 on an empty canvas: one blank frame and nothing more to read.
    SetFrameCount(1);
    return;
  }
  Width = width;
  Height = height;
  const size_t dataStart = ShpTSHeaderSize + n * ShpTSFrameHeaderSize;
  // Frames without data still render into canvas-sized planes: all of them count.
  ReservePixels(n, name);
  const size_t planeSize = static_cast<size_t>(Width) * static_cast<size_t>(Height);
  SetFrameCount(static_cast<int>(n));
  for (size_t f = 0; f < n; ++f) {
    const size_t header = ShpTSHeaderSize + f * ShpTSFrameHeaderSize;
    TSHPFrame &frame = Frames[f];
    frame.Dirty = true;
    const uint32_t offset = U32(data, header + 20);
    // Offset 0 marks a frame without data: it keeps no pixels and the 0 x 0 rectangle it was
    // created with.
    if (offset == 0)
      continue;
    const int x = U16(data, header);
    const int y = U16(data, header + 2);
    const int w = U16(data, header + 4);
    const int h = U16(data, header + 6);
    const bool zeroRuns = (U32(data, header + 8) & ShpTSZeroRunsBit) != 0;
    frame.Pixels.assign(planeSize, 0);
    const std::span<const uint8_t> input = FrameInput(data, dataStart, offset);
    if (zeroRuns)
      DecodeZeroRuns(input, frame.Pixels, Width, Height, x, y, w, h);
    else
      DecodeRawRows(input, frame.Pixels, Width, Height, x, y, w, h);
    // Keep only the part of the rectangle that lies on the canvas.
    const int left = std::min(x, Width);
    const int top = std::min(y, Height);
    frame.X = static_cast<uint16_t>(left);
    frame.Y = static_cast<uint16_t>(top);
    // On a canvas 100 wide, x = 90 and w = 20 give X 90 and width 10, and x = 120 gives X 100 and
    // width 0.
    frame.FrameWidth = static_cast<uint16_t>(std::min(x + w, Width) - left);
    frame.FrameHeight = static_cast<uint16_t>(std::min(y + h, Height) - top);
  }
  ReadTrailer(data);
}

void TSHP::ReadTrailer(std::span<const uint8_t> data) {
  const size_t size = data.size();
  if (size < ShpTrailerSize)
    return;
  if (!std::equal(ShpTrailerTail.begin(), ShpTrailerTail.end(),
                  data.begin() + static_cast<std::ptrdiff_t>(size - ShpTrailerTail.size())))
    return;
  // From the trailer's start come 256 colours of three bytes each, then the game byte at 768 and
  // the palette-kind byte at 769.
  const size_t start = size - ShpTrailerSize;
  for (size_t i = 0; i < 256; ++i)
    Palette[i] = {data[start + 3 * i], data[start + 3 * i + 1], data[start + 3 * i + 2]};
  PaletteFileName.clear();
  // Values outside the enumerations would name no palette folder or table row:
  // such a byte leaves the reader's own value in place.
  const uint8_t game = data[start + 768];
  const uint8_t kind = data[start + 769];
  if (game < SHPGameCount)
    Game = static_cast<TSHPGame>(game);
  if (kind < SHPPaletteKindCount)
    PaletteKind = static_cast<TSHPPaletteKind>(kind);
  MarkAllFramesDirty();
  HasTrailer = true;
}

TSHPFrame &TSHP::CheckedFrame(int index) {
  if (index < 0 || index >= FrameCount())
    throw Error(FileName, "frame " + std::to_string(index) + " does not exist (the file has " +
                              std::to_string(FrameCount()) + " frames)");
  return Frames[static_cast<size_t>(index)];
}

const TTriplePalette &TSHP::LoadIsoPalette() {
  if (!IsoPalette) {
    // The palette is stored only after ReadGamePalette returns, so when reading throws, IsoPalette
    // stays empty and the next call tries again.
    auto palette = std::make_unique<TTriplePalette>();
    ReadGamePalette(IsoPaletteFileName(), *palette);
    IsoPalette = std::move(palette);
  }
  return *IsoPalette;
}

void TSHP::RenderFrame(int index) {
  TSHPFrame &frame = CheckedFrame(index);
  // A frame that is rendered and not Dirty is returned as it is. On a 0 x 0 canvas nothing is
  // rendered and the planes stay as they were.
  if ((!frame.RGB.empty() && !frame.Dirty) || Width == 0 || Height == 0)
    return;
  TTriplePalette framePalette;
  const TTriplePalette *palette = &framePalette;
  if (index == 3 && IsIsoBuilding(PaletteKind)) {
    palette = &LoadIsoPalette(); // before touching the planes, so a failure can be retried
  } else {
    framePalette = Palette;
    // Index 0 always shows the background colour in the sprite's palette, while the isometric
    // palette is used unchanged.
    framePalette[0] = BackgroundColour;
  }
  const size_t cw = static_cast<size_t>(Width);
  const size_t planeSize = cw * static_cast<size_t>(Height);
  frame.RGB.assign(planeSize, BackgroundColour);
  frame.Opacity.assign(planeSize, 0);
  frame.SideMask.assign(planeSize, 0);
  // Dirty is cleared before the pixel check, so a frame without a full plane of pixels stays
  // rendered as background with opacity 0 until it is marked dirty again.
  frame.Dirty = false;
  if (frame.Pixels.size() != planeSize)
    return;
  for (size_t r = 0; r < frame.FrameHeight; ++r) {
    // The rectangle lies on the canvas: the first layout's frames fill it, and the second layout's
    // are clipped on reading.
    const size_t start = (frame.Y + r) * cw + frame.X;
    const uint8_t *src = frame.Pixels.data() + start;
    TRGBTriple *rgb = frame.RGB.data() + start;
    uint8_t *opacity = frame.Opacity.data() + start;
    uint8_t *side = frame.SideMask.data() + start;
    for (size_t c = 0; c < frame.FrameWidth; ++c) {
      const uint8_t v = src[c];
      rgb[c] = (*palette)[v];
      opacity[c] = v != 0 ? 255 : 0;
      // Index 0 is transparent, and only indices 16 to 31 set the side mask.
      side[c] = v >= 16 && v <= 31 ? 255 : 0;
    }
  }
}

const std::vector<TRGBTriple> &TSHP::GetFrameRGB(int index) {
  RenderFrame(index);
  return Frames[static_cast<size_t>(index)].RGB;
}

const std::vector<uint8_t> &TSHP::GetFrameOpacity(int index) {
  RenderFrame(index);
  return Frames[static_cast<size_t>(index)].Opacity;
}

const std::vector<uint8_t> &TSHP::GetFrameSideMask(int index) {
  RenderFrame(index);
  return Frames[static_cast<size_t>(index)].SideMask;
}

} // namespace kq
