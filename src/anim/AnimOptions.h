#pragma once

// What an animated picture of a sprite is made of: the file format, the frame rate, the
// pixel scale, looping, the background and which view of each frame is shown.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kq {

class TKQF;

enum class TAnimFormat { WebP, Gif };
// The pictures of a frame the editor's preview shows: the composite, the side-colour
// view (marked pixels green, the rest grey) and the z-buffer view (depth as grey).
enum class TAnimView { Composite, SideColours, ZBuffer };

struct TAnimOptions {
  static constexpr int MinFps = 1;
  static constexpr int MaxFps = 60;
  static constexpr int DefaultFps = 10;
  static constexpr int MinScale = 1;
  static constexpr int MaxScale = 8;

  TAnimFormat Format = TAnimFormat::WebP;
  int Fps = DefaultFps;
  // Every sprite pixel becomes Scale x Scale pixels of the same colour.
  int Scale = 1;
  bool LoopForever = true; // else the animation plays once
  // Transparent pixels stay transparent unless the frames are flattened onto
  // Background (0xRRGGBB), which makes every pixel opaque.
  bool Flatten = false;
  uint32_t Background = 0xFFFFFF;
  TAnimView View = TAnimView::Composite;

  friend bool operator==(const TAnimOptions &, const TAnimOptions &) = default;
};

// The largest side each format can store.
inline constexpr int MaxWebPSide = 16383;
inline constexpr int MaxGifSide = 65535;

// The format a file name asks for by its extension (.webp, .gif in any case).
std::optional<TAnimFormat> AnimFormatForFile(const std::filesystem::path &file);
// The extension of a format, with its dot.
const char *AnimFormatExtension(TAnimFormat format);

// Throws kq::Error naming file when a value is out of range or the sprite cannot be
// written in that format (no frames, or too large once scaled).
void CheckAnimExport(const TKQF &doc, const TAnimOptions &options, const std::filesystem::path &file);

// When frame i (from 0) starts, in milliseconds: the exact time rounded to the nearest
// millisecond, so the frames keep the rate on average.
int64_t AnimFrameStartMs(int64_t frame, int fps);
// GIF stores delays in hundredths of a second: 100 / fps rounded to the nearest (halves
// to even), at least 2, since players show shorter delays as a tenth of a second.
int GifDelayCentiseconds(int fps);
// The rate a GIF plays at for fps, for telling the user, or nothing when it is exact:
// "GIF keeps delays in 1/100 s: 30 fps plays at 33.3 fps (3/100 s a frame)".
std::string GifTimingNote(int fps);

// The view names the command line takes: composite, side, zbuffer.
std::optional<TAnimView> ParseAnimView(std::string_view name);
// A colour written as RRGGBB (or #RRGGBB) in hexadecimal, as 0xRRGGBB.
std::optional<uint32_t> ParseRgbHex(std::string_view text);

} // namespace kq
