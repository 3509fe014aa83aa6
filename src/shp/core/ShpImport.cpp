/*
 * Builds a sprite from a companion channel file, overlays ranges of SHP frames onto it, then saves
 * the sprite, its mapping list and possibly a shadow sprite. PrepareImport has to run first: it
 * loads the SHP and the companion file, sizes a sprite to the larger of the two canvases, copies
 * every companion frame in, measures z and height extents and may replay a mapping list. Each
 * imported SHP frame is rendered, centred in the sprite canvas and given a z-buffer synthesised
 * from those measurements. Mapping lines stay in Lines as text and are parsed again each time they
 * are applied. Deleting a line restores its frames from the companion file.
 */
#include "shp/core/ShpImport.h"

#include "base/Error.h"
#include "base/FileBatch.h"
#include "base/FileIO.h"
#include "base/Parallel.h"

#include <algorithm>

namespace kq {

namespace fs = std::filesystem;

// A source larger than the target is cropped around its centre. Example: w = 10, W = 6 gives left
// = -2, from = 2 and count = min(10, 8) - 2 = 6, so source columns 2..7 land in columns 0..5. With
// w = 4, W = 8, left = 2 and all 4 columns go to columns 2..5. An odd difference leaves the extra
// column or row on the right or bottom.
template <typename T>
std::vector<T> TSHPImport::Centre(const std::vector<T> &plane, int w, int h, int W, int H) {
  if (w == W && h == H && plane.size() == static_cast<size_t>(W) * static_cast<size_t>(H))
    return plane;
  std::vector<T> out(static_cast<size_t>(W) * static_cast<size_t>(H), T{});
  // The absent plane is a wrong-length vector, including an empty one.
  if (plane.size() != static_cast<size_t>(w) * static_cast<size_t>(h))
    return out; // an absent plane reads as zeros
  const int left = (W - w) / 2;
  const int top = (H - h) / 2;
  for (int y = 0; y < h; ++y) {
    const int to = top + y;
    // Rows that fall above or below the target when cropping vertically are dropped.
    if (to < 0 || to >= H)
      continue;
    const int from = std::max(0, -left);
    const int count = std::min(w, W - left) - from;
    if (count <= 0)
      continue;
    std::copy_n(plane.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(w) +
                                                       static_cast<size_t>(from)),
                count,
                out.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(to) * static_cast<size_t>(W) +
                                                     static_cast<size_t>(left + from)));
  }
  return out;
}

// The body lives in this file, so callers elsewhere can only use these two element types.
template std::vector<uint8_t> TSHPImport::Centre(const std::vector<uint8_t> &, int, int, int, int);
template std::vector<uint16_t> TSHPImport::Centre(const std::vector<uint16_t> &, int, int, int, int);

fs::path TSHPImport::KqfFileName() const {
  return ChangeExtension(ShpFileName, ".kqf");
}

fs::path TSHPImport::ImportFileName() const {
  return ChangeExtension(ShpFileName, ".import");
}

fs::path TSHPImport::ShadowsFileName() const {
  // The name without its extension, then "_shadows.kqf" (not an extension change),
  // joined as a path so that no character of the name passes through narrow text.
  fs::path name = ShpFileName.stem();
  name += "_shadows.kqf";
  return ShpFileName.parent_path() / name;
}

// The shadow channel sits beside the companion file, not beside the SHP.
fs::path TSHPImport::ShadowChannelFileName() const {
  return ChangeExtension(TargetFileName, ".kqs");
}

void TSHPImport::Reset() {
  ImportSHP.reset();
  ImportChannel.reset();
  ImportSprite.reset();
  ShpFileName.clear();
  TargetFileName.clear();
  ChannelPalette.fill(0);
  Lines.clear();
  ImportFileProblem.clear();
  SkippedLines.clear();
  IdleLines.clear();
  SourceStart = 0;
  // The edited mapping starts as one frame: SHP frame 0 to sprite frame 0.
  SourceCount = 1;
  DestStart = 0;
  DestCount = 1;
  SpriteMinZ = 0;
  SpriteZRange = 0;
  ShpHeightRange = 0;
}

std::unique_ptr<TKQF> TSHPImport::NewSprite(const TKQ_File &channel) const {
  // Each side is the larger of the SHP canvas and the companion canvas, so Centre only pads
  // companion frames that are smaller. The sprite gets one frame per companion frame.
  const int64_t width = std::max<int64_t>(ImportSHP->Width, channel.Width);
  const int64_t height = std::max<int64_t>(ImportSHP->Height, channel.Height);
  // The sides are stored as uint16_t below, and int64_t keeps the byte product from overflowing.
  // Example: 256 x 256 x 100 frames x 8 is 52,428,800 bytes.
  if (width > 65535 || height > 65535)
    throw Error(TargetFileName, "a sprite of " + std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels is too large (at most 65535 x 65535)");
  // Colour, alpha, composite, side colours and z-buffer: 8 bytes per pixel and frame.
  const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                         static_cast<uint64_t>(channel.FrameCount()) * 8;
  if (bytes > MaxSpriteBytes)
    throw Error(TargetFileName, "its " + std::to_string(channel.FrameCount()) + " frames of " +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    " pixels need more memory than allowed");
  auto sprite = std::make_unique<TKQF>(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  sprite->AddFrames(channel.FrameCount());
  return sprite;
}

void TSHPImport::PrepareImport(const fs::path &shpFileName, const fs::path &targetFileName,
                               TListSource listSource, const TFrameProgress &progress) {
  // Clears any earlier preparation, so nothing of it survives into this one.
  Reset();
  try {
    ShpFileName = shpFileName;
    TargetFileName = targetFileName;

    ImportSHP = std::make_unique<TSHP>();
    ImportSHP->PaletteFolder = PaletteFolder;
    ImportSHP->LoadFromFile(shpFileName);
    // The SHP's own folder setting is empty, so the program's default folder is used.
    ImportSHP->ChoosePalette(PaletteFolder.empty() ? DefaultPaletteFolder() : PaletteFolder);

    ImportChannel = std::make_unique<TKQ_File>('Z');
    ImportChannel->LoadFromFile(targetFileName);
    ChannelPalette = ReadPalette16(ChangeExtension(targetFileName, ".p16"));

    ImportSprite = NewSprite(*ImportChannel);
    // Steps: every companion frame, then every frame a mapping writes (known once the
    // list is read, so the total may grow once).
    int done = 0;
    int total = ImportChannel->FrameCount();
    // done and total are captured by reference, so the increases of total at the mapping loop show
    // in every later report.
    const TStep step = [&] {
      if (progress)
        progress(++done, total);
    };
    CopyChannelFramesInto(*ImportChannel, *ImportSprite, 0, ImportChannel->FrameCount(), 0, step);
    // Has to run after the companion copy and before any mapping. The sprite z-buffers then still
    // hold companion values, and SynthesiseZBuffer reads the results when the mappings are
    // applied.
    Measure();
    if (listSource == TListSource::ImportFile)
      ReadListBesideShp();
    if (!Lines.empty()) {
      const auto mappings = ParsedLines();
      // All destinations are checked before the first mapping writes, so a bad line cannot leave
      // earlier mappings applied.
      CheckDestinations(mappings, ImportSprite->FrameCount(), "sprite");
      for (const auto &m : mappings)
        total += !MappingImportsNothing(m) && ShpFrameCount() > 0 ? m.DestCount : 0;
      ApplyMappingsTo(*ImportSprite, mappings, step);
    }
  } catch (...) {
    // Leaves the object as if nothing had been prepared.
    Reset();
    throw;
  }
}

void TSHPImport::ReadListBesideShp() {
  if (!FileExists(ImportFileName()))
    return;
  // A list that cannot be read does not stop the import: it starts without one.
  try {
    // With refuseUseless false, a list whose every line is skipped is accepted: Lines stays empty
    // and SkippedLines names the lines.
    ReadCheckedList(ImportFileName(), false);
  } catch (const Error &e) {
    // Only kq::Error is caught here; other exceptions reach PrepareImport, which resets and
    // rethrows.
    ImportFileProblem = e.what();
  }
}

void TSHPImport::ReadCheckedList(const fs::path &f, bool refuseUseless) {
  // Destinations are judged against the sprite, which already holds the companion frames.
  TCheckedMappingList checked = CheckMappingLines(ReadImportFile(f), ImportSprite->FrameCount());
  // Refuses only a non-empty list with no usable line; an empty file just yields empty lists.
  if (refuseUseless && checked.Lines.empty() && !checked.Skipped.empty())
    throw Error(f, "no line of the list can be used: " + DescribeSkippedLines(checked.Skipped, "; "));
  // Members change only after every check has passed, so a throw keeps the previous list.
  Lines = std::move(checked.Lines);
  SkippedLines = std::move(checked.Skipped);
  IdleLines = std::move(checked.Idle);
}

void TSHPImport::Measure() {
  // Lowest z and z range over every sprite frame's whole z-buffer plane.
  int minZ = 255;
  int maxZ = 0;
  for (const auto &frame : ImportSprite->Frames) {
    if (frame->ZBuffer.empty())
      continue;
    const auto [lo, hi] = std::minmax_element(frame->ZBuffer.begin(), frame->ZBuffer.end());
    minZ = std::min<int>(minZ, *lo);
    maxZ = std::max<int>(maxZ, *hi);
  }
  SpriteMinZ = static_cast<uint16_t>(minZ);
  SpriteZRange = static_cast<uint16_t>(maxZ > minZ ? maxZ - minZ : 0);

  // Vertical extent of the opaque pixels of all SHP frames together.
  const TSHP &shp = *ImportSHP;
  const size_t cw = static_cast<size_t>(shp.Width);
  int top = -1;
  int bottom = -1;
  for (const TSHPFrame &frame : shp.Frames) {
    // Frames whose pixel plane is not canvas-sized are left out of the height measurement.
    if (frame.Pixels.size() != cw * static_cast<size_t>(shp.Height))
      continue;
    for (int r = 0; r < frame.FrameHeight; ++r) {
      // Pixels covers the whole canvas, and the frame's rectangle sits at X, Y inside it.
      const uint8_t *row = frame.Pixels.data() + (frame.Y + static_cast<size_t>(r)) * cw + frame.X;
      if (std::any_of(row, row + frame.FrameWidth, [](uint8_t v) { return v != 0; })) {
        const int y = frame.Y + r;
        top = top < 0 ? y : std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  // Example: opaque rows from 10 down to 90 give 80; no opaque pixel at all gives 0.
  ShpHeightRange = static_cast<uint16_t>(top < 0 ? 0 : bottom - top);
}

void TSHPImport::CopyChannelFrames(int first, int count, int destFirst) {
  if (!ImportChannel || !ImportSprite)
    throw Error("no import has been prepared");
  CopyChannelFramesInto(*ImportChannel, *ImportSprite, first, count, destFirst);
}

void TSHPImport::CopyChannelFramesInto(const TKQ_File &channel, TKQF &sprite, int first, int count,
                                       int destFirst, const TStep &step) {
  // A count of 0 or less returns before the range check, so it never throws, whatever the indices.
  if (count <= 0)
    return;
  // The 64-bit sums keep first + count from overflowing int.
  if (first < 0 || destFirst < 0 || int64_t{first} + count > channel.FrameCount() ||
      int64_t{destFirst} + count > sprite.FrameCount())
    throw Error("frames " + std::to_string(first) + " to " + std::to_string(int64_t{first} + count - 1) +
                " of the companion file cannot go to frames " + std::to_string(destFirst) + " and on of a " +
                std::to_string(sprite.FrameCount()) + "-frame sprite");
  const int w = channel.Width;
  const int h = channel.Height;
  const int W = sprite.Width;
  const int H = sprite.Height;
  // Each companion frame goes to a sprite frame of its own: frames on every thread.
  ForEachFrame(
      static_cast<size_t>(count),
      [&](size_t k) {
        const int index = first + static_cast<int>(k);
        const auto colours = Centre(channel.ExpandColors16(index, ChannelPalette), w, h, W, H);
        const auto opacity = Centre(channel.ExpandAlpha(index), w, h, W, H);
        const auto sideCols = Centre(channel.ExpandSideCols(index), w, h, W, H);
        const auto zBuffer = Centre(channel.ExpandZBuffer(index), w, h, W, H);
        WriteSpriteFrame(sprite, destFirst + static_cast<int>(k), colours, opacity, sideCols, zBuffer,
                         &channel.GetFrame(index).Extra);
      },
      [&](size_t) {
        if (step)
          step();
      });
}

void TSHPImport::WriteSpriteFrame(TKQF &sprite, int index, const std::vector<uint16_t> &colours,
                                  const std::vector<uint8_t> &opacity, const std::vector<uint8_t> &sideCols,
                                  const std::vector<uint8_t> &zBuffer, const std::vector<uint8_t> *extra) {
  const size_t n = sprite.PlaneSize();
  // Centre always returns W x H planes, so a mismatch means the sprite's planes are sized
  // differently.
  if (colours.size() != n || opacity.size() != n || sideCols.size() != n || zBuffer.size() != n)
    throw Error("the planes of sprite frame " + std::to_string(index) + " do not have the sprite's size");
  TKQFFrame &frame = sprite.GetFrame(index);
  frame.Dirty = true;
  sprite.SetLayerData(sprite.GetLayer(frame, 1), colours.data(), opacity.data());
  // SHP imports pass null, which keeps the frame's existing extra data; a block of 4 bytes or
  // fewer clears it.
  if (extra != nullptr) {
    // The block's first 4 bytes are the companion file's frame offset.
    if (extra->size() > 4)
      frame.ExtraData.assign(extra->begin() + 4, extra->end());
    else
      frame.ExtraData.clear();
  }
  frame.ZBuffer = zBuffer;
  frame.SideCols = sideCols;
}

// Finds the lowest row with any opaque pixel, scanning up from the bottom. Opaque pixels above it
// get a z that rises with their distance from that row, so that ShpHeightRange rows span
// SpriteZRange. Transparent pixels stay 0, and a frame with no opaque pixel gives an all-zero
// plane. Example: bottom 100, row 60, ShpHeightRange 80, SpriteZRange 160: rise = (40 * 160 + 79)
// / 80 = 80, so with SpriteMinZ 40 the value is 120.
std::vector<uint8_t> TSHPImport::SynthesiseZBuffer(const std::vector<uint8_t> &opacity, int width,
                                                   int height) const {
  std::vector<uint8_t> z(opacity.size(), 0);
  const size_t w = static_cast<size_t>(width);
  int bottom = -1;
  for (int r = height - 1; r >= 0 && bottom < 0; --r) {
    const auto row = opacity.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(r) * w);
    if (std::any_of(row, row + static_cast<ptrdiff_t>(w), [](uint8_t a) { return a != 0; }))
      bottom = r;
  }
  const int64_t range = ShpHeightRange;
  for (int r = 0; r <= bottom; ++r) {
    // Exact ceiling of (bottom - r) / ShpHeightRange x SpriteZRange; a figure on a
    // single row (range 0) lies at SpriteMinZ.
    const int64_t rise = range == 0 ? 0 : ((bottom - r) * int64_t{SpriteZRange} + range - 1) / range;
    // Only the low 8 bits are stored.
    const auto value = static_cast<uint8_t>((SpriteMinZ + rise) & 0xFF);
    const size_t start = static_cast<size_t>(r) * w;
    for (size_t x = 0; x < w; ++x)
      if (opacity[start + x] != 0)
        z[start + x] = value;
  }
  return z;
}

void TSHPImport::CheckDestinations(const std::vector<TSHPMapping> &mappings, int spriteFrames,
                                   const char *what) const {
  // The first failing mapping throws, with its text in front of the problem.
  for (const auto &m : mappings)
    if (const std::string problem = MappingProblem(m, spriteFrames, what); !problem.empty())
      throw Error("mapping " + FormatMapping(m) + ": " + problem);
}

void TSHPImport::ImportFrames(const TSHPMapping &mapping) {
  if (!ImportSHP || !ImportSprite)
    throw Error("no import has been prepared");
  ImportFramesInto(*ImportSprite, mapping);
}

void TSHPImport::ImportFramesInto(TKQF &sprite, const TSHPMapping &m, const TStep &step) {
  // Returns before the destination check, so an idle line that points past the sprite never
  // throws.
  if (MappingImportsNothing(m))
    return;
  CheckDestinations({m}, sprite.FrameCount(), "sprite");
  TSHP &shp = *ImportSHP;
  // Comes after the check, so a bad destination throws even for an SHP without frames.
  const int n = shp.FrameCount();
  if (n == 0)
    return;
  const auto source = [&](int i) {
    // Example: with 10 SHP frames, a source of 12 reads frame 9 and a negative one reads frame 0.
    return static_cast<int>(std::clamp<int64_t>(MappingSourceFrame(m, i), 0, n - 1));
  };
  // Render every source frame first: a frame that cannot be shown (a missing
  // isometric palette) stops the mapping before any sprite frame changed. The
  // destination frames then only read the rendered planes, so they are converted on
  // every thread (two of them may share a source frame).
  for (int i = 0; i < m.DestCount; ++i)
    shp.GetFrameRGB(source(i));

  const int w = shp.Width;
  const int h = shp.Height;
  const int W = sprite.Width;
  const int H = sprite.Height;
  // Threads reach the SHP only through this const view, reading the planes rendered above.
  const TSHP &rendered = shp;
  ForEachFrame(
      static_cast<size_t>(m.DestCount),
      [&](size_t index) {
        const int i = static_cast<int>(index);
        const TSHPFrame &frame = rendered.Frames[static_cast<size_t>(source(i))];
        std::vector<uint16_t> shpColours(frame.RGB.size());
        std::transform(frame.RGB.begin(), frame.RGB.end(), shpColours.begin(),
                       [](TRGBTriple t) { return RGBToColor16(t.Red, t.Green, t.Blue); });
        const auto colours = Centre(shpColours, w, h, W, H);
        const auto opacity = Centre(frame.Opacity, w, h, W, H);
        const auto sideCols = Centre(frame.SideMask, w, h, W, H);
        // Built from the centred opacity, so rows are counted in the sprite canvas.
        const auto zBuffer = SynthesiseZBuffer(opacity, W, H);
        WriteSpriteFrame(sprite, m.DestStart + i, colours, opacity, sideCols, zBuffer, nullptr);
      },
      [&](size_t) {
        if (step)
          step();
      });
}

void TSHPImport::ApplyMappingsTo(TKQF &sprite, const std::vector<TSHPMapping> &mappings, const TStep &step) {
  // Applied in list order: a later mapping overwrites an earlier one on a shared destination
  // frame.
  for (const auto &m : mappings)
    ImportFramesInto(sprite, m, step);
}

std::vector<TSHPMapping> TSHPImport::ParsedLines() const {
  return ParseMappings(Lines);
}

void TSHPImport::ApplyMappings() {
  if (!ImportSprite)
    throw Error("no import has been prepared");
  // Every line is parsed and checked before any frame is written; no progress is reported.
  const auto mappings = ParsedLines();
  CheckDestinations(mappings, ImportSprite->FrameCount(), "sprite");
  for (const auto &m : mappings)
    ImportFramesInto(*ImportSprite, m);
}

void TSHPImport::ApplyShadowMappings(TKQF &sprite) {
  const auto mappings = ParsedLines();
  CheckDestinations(mappings, sprite.FrameCount(), "shadow sprite");
  const int n = ShpFrameCount();
  for (auto m : mappings) {
    // The shadow frames of a game SHP are its second half.
    m.SourceStart = static_cast<int32_t>(std::min<int64_t>(int64_t{m.SourceStart} + n / 2, n));
    ImportFramesInto(sprite, m);
  }
}

void TSHPImport::PickShpFrame(int frame, bool first) {
  if (frame < 0 || frame >= ShpFrameCount())
    return;
  if (first)
    SourceStart = frame;
  else
    SourceCount = frame - SourceStart + 1;
}

void TSHPImport::PickSpriteFrame(int frame, bool first) {
  if (frame < 0 || frame >= SpriteFrameCount())
    return;
  if (first)
    DestStart = frame;
  else
    DestCount = frame - DestStart + 1;
}

void TSHPImport::AddMapping() {
  const TSHPMapping m = CurrentMapping();
  if (!ImportSHP || !ImportSprite)
    throw Error("no import has been prepared");
  if (MappingImportsNothing(m))
    throw Error("The mapping " + FormatMapping(m) +
                " cannot be added: a count of 0 or less imports nothing.");
  if (const std::string problem = MappingProblem(m, ImportSprite->FrameCount()); !problem.empty())
    throw Error("The mapping " + FormatMapping(m) + " cannot be added: " + problem + ".");
  // The frames are imported before the line is stored, so a failing import (such as a missing
  // palette) adds no line.
  ImportFrames(m);
  Lines.push_back(FormatMapping(m));
}

void TSHPImport::DeleteMapping(int index) {
  if (index < 0 || index >= static_cast<int>(Lines.size()))
    throw Error("there is no mapping " + std::to_string(index) + " to delete");
  // The stored text is parsed again, since Lines holds only text.
  const TSHPMapping m = ParseMapping(Lines[static_cast<size_t>(index)]);
  // A line that imported nothing may point past the sprite; it must still go away.
  const int64_t first = std::max<int64_t>(m.DestStart, 0);
  // Example: DestStart 8, count 5 on a 10-frame sprite restores frames 8 and 9. The companion file
  // has as many frames as the sprite, so the same indices are valid there.
  const int64_t last = std::min<int64_t>(int64_t{m.DestStart} + m.DestCount, SpriteFrameCount());
  if (last > first)
    CopyChannelFrames(static_cast<int>(first), static_cast<int>(last - first), static_cast<int>(first));
  // Erased only after the restore, so a failing restore keeps the line.
  Lines.erase(Lines.begin() + index);
}

void TSHPImport::LoadMappings(const fs::path &fileName) {
  if (!ImportSprite)
    throw Error("no import has been prepared");
  // Reading comes first, so a refused file leaves the frames and the list as they were.
  ReadCheckedList(fileName, true);
  // Every frame goes back to its companion state before the new list is replayed on top.
  CopyChannelFrames(0, ImportSprite->FrameCount(), 0);
  ApplyMappings();
}

std::unique_ptr<TKQ_File> TSHPImport::LoadShadowChannel() const {
  if (!FileExists(ShadowChannelFileName()))
    return nullptr;
  auto shadows = std::make_unique<TKQ_File>('S');
  shadows->LoadFromFile(ShadowChannelFileName());
  return shadows;
}

std::unique_ptr<TKQF> TSHPImport::BuildShadowSprite(const TKQ_File &shadows) {
  // Sized from the shadow file's canvas and frame count, then its frames are copied in before the
  // shadow mappings.
  auto sprite = NewSprite(shadows);
  CopyChannelFramesInto(shadows, *sprite, 0, shadows.FrameCount(), 0);
  if (!Lines.empty())
    ApplyShadowMappings(*sprite);
  return sprite;
}

void TSHPImport::SaveShadowSprite(const fs::path &fileName) {
  if (!ImportSHP || !ImportSprite)
    throw Error("no import has been prepared");
  const auto shadows = LoadShadowChannel();
  if (!shadows)
    return;
  BuildShadowSprite(*shadows)->SaveToFile(fileName);
}

void TSHPImport::Save(bool hasShadows, const TFrameProgress &progress) {
  if (!ImportSHP || !ImportSprite)
    throw Error("no import has been prepared");
  const auto mappings = ParsedLines();
  CheckDestinations(mappings, ImportSprite->FrameCount(), "sprite");
  // The shadow sprite is built in full before the first file is written.
  std::unique_ptr<TKQF> shadowSprite;
  if (hasShadows) {
    if (const auto shadows = LoadShadowChannel()) {
      // A mapping that fits the sprite but not the shadow file fails here, before any file is
      // opened.
      CheckDestinations(mappings, shadows->FrameCount(), "shadow file");
      shadowSprite = BuildShadowSprite(*shadows);
    }
  }
  // The files are replaced as one set: all of them or, on any failure, none.
  const int first = ImportSprite->FrameCount();
  // Progress runs over both sprites: with 40 frames each, shadow frame 3 is reported as 43 of 80.
  const int total = first + (shadowSprite ? shadowSprite->FrameCount() : 0);
  FileBatch batch;
  ImportSprite->WriteTo(batch.Open(KqfFileName()), [&](int done, int) {
    if (progress)
      progress(done, total);
  });
  // The list is saved as the same text lines that are shown and replayed.
  batch.Open(ImportFileName()).write(JoinImportLines(Lines));
  if (shadowSprite)
    shadowSprite->WriteTo(batch.Open(ShadowsFileName()), [&](int done, int) {
      if (progress)
        progress(first + done, total);
    });
  batch.Commit();
}

} // namespace kq
