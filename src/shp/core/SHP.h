#pragma once

#include "colour/Palette16.h"
#include "shp/core/GamePalettes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kq {

// One frame of an SHP file. Every plane is canvas-sized (Width x Height of the TSHP)
// or empty; only the frame rectangle is ever written.
struct TSHPFrame {
  uint16_t X = 0;
  uint16_t Y = 0;
  uint16_t FrameWidth = 0;
  uint16_t FrameHeight = 0;
  std::vector<uint8_t> Pixels;   // palette indices; empty for a frame without data
  std::vector<TRGBTriple> RGB;   // rendered colour
  std::vector<uint8_t> Opacity;  // rendered, 0 or 255
  std::vector<uint8_t> SideMask; // rendered, 0 or 255
  bool Dirty = true;             // the rendered planes are out of date
};

// An SHP sprite of Tiberian Dawn / Red Alert (SHPType 1) or Tiberian Sun / Red Alert 2
// (SHPType 2). Frames are decoded at load time into palette indices and rendered
// through the current palette on demand.
class TSHP {
public:
  static constexpr TRGBTriple BackgroundColour{255, 2, 1}; // RGB(1, 2, 255)
  // Canvas pixels times frames may not exceed this unless the caller raises it; it
  // keeps a forged header from asking for gigabytes. Decoding needs one byte per pixel
  // and frame, rendering all frames five more.
  static constexpr uint64_t DefaultMaxPixelBytes = uint64_t{256} << 20;

  TSHP();

  std::string FileName = "unknown.shp";
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<TSHPFrame> Frames;
  TTriplePalette Palette{};
  std::unique_ptr<TTriplePalette> IsoPalette; // loaded on first need
  uint8_t SHPType = 0;                        // 0 none, 1 TD/RA layout, 2 TS/RA2 layout
  TSHPGame Game = TSHPGame::TiberianDawn;
  TSHPPaletteKind PaletteKind = TSHPPaletteKind::Animation;
  TSHPTheater Theater = TSHPTheater::Default;
  bool HasTrailer = false;
  // The .pal file the current palette came from; empty for the grey ramp or a trailer's.
  std::filesystem::path PaletteFileName;
  // Where the isometric palette of the fourth building frame comes from; empty means
  // the program's palette folder.
  std::filesystem::path PaletteFolder;
  uint64_t MaxPixelBytes = DefaultMaxPixelBytes;

  // Throws kq::Error when the file cannot be read or its frames need more memory than
  // MaxPixelBytes. Data that is merely damaged loads as far as it goes.
  void LoadFromFile(const std::filesystem::path &fileName);
  // The same on bytes in memory; name is used in messages only (the theater comes
  // from LoadFromFile's name alone).
  void LoadFromMemory(std::span<const uint8_t> data, const std::string &name = "unknown.shp");

  // Throws kq::Error naming the file when neither layout was recognised in it (such a
  // file loads without frames).
  void RequireLayout() const;

  void Clear();
  void SetFrameCount(int count);
  int FrameCount() const { return static_cast<int>(Frames.size()); }

  // Render the frame when needed and return one of its planes (canvas-sized; empty on a
  // 0 x 0 canvas). Throws kq::Error for an index outside the frames or a missing
  // isometric palette.
  const std::vector<TRGBTriple> &GetFrameRGB(int index);
  const std::vector<uint8_t> &GetFrameOpacity(int index);
  const std::vector<uint8_t> &GetFrameSideMask(int index);
  void MarkAllFramesDirty();

  // Game palettes (GamePalettes.cpp).
  void ChoosePalette(const std::filesystem::path &folder);
  void ChoosePalette() { ChoosePalette(DefaultPaletteFolder()); }
  void LoadPalette(const std::filesystem::path &fileName);
  void GuessPaletteKind(int count);
  void RefineTSGame();
  bool FrameContainsIndex(int index, uint8_t value) const;
  // The isometric palette's file for the current game and kind.
  std::filesystem::path IsoPaletteFileName() const;

  // Which layout the bytes hold: 0 none, 1 TD/RA, 2 TS/RA2.
  static uint8_t DetectSHPType(std::span<const uint8_t> data);

private:
  void LoadFrom(std::span<const uint8_t> data, const std::string &name);
  void ReadTDLayout(std::span<const uint8_t> data, const std::string &name);
  void ReadTSLayout(std::span<const uint8_t> data, const std::string &name);
  void ReadTrailer(std::span<const uint8_t> data);
  void ReservePixels(uint64_t frames, const std::string &name);
  void RenderFrame(int index);
  TSHPFrame &CheckedFrame(int index);
  const TTriplePalette &LoadIsoPalette();
};

// Format80 (LCW) into out, which is the whole frame plane; absolute copy positions
// count from its start. Stops at the end command, when out is full (even inside a
// command), at the end of input, or at a copy from outside the plane. Returns the
// number of bytes written.
size_t DecodeFormat80(std::span<const uint8_t> input, std::span<uint8_t> out);

// Format40 (XOR delta over base, which is as long as out or empty for all zeros).
// Output bytes no command reaches keep their value. Stops at the end command, at the
// end of the plane or of the input.
void DecodeFormat40(std::span<const uint8_t> input, std::span<const uint8_t> base, std::span<uint8_t> out);

// Zero-run lines of a frame rectangle (x, y, w, h) into a canvas plane of
// canvasWidth x canvasHeight; pixels outside the canvas or past a row's end are
// dropped. Returns the number of input bytes used.
size_t DecodeZeroRuns(std::span<const uint8_t> input, std::span<uint8_t> canvas, int canvasWidth,
                      int canvasHeight, int x, int y, int w, int h);

// Raw rows of a frame rectangle, clipped to the canvas the same way.
size_t DecodeRawRows(std::span<const uint8_t> input, std::span<uint8_t> canvas, int canvasWidth,
                     int canvasHeight, int x, int y, int w, int h);

} // namespace kq
