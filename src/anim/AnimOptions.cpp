/*
 * Validates and converts animation settings. It picks a format from a file extension, rejects a
 * frame rate, scale or sprite size a format cannot hold, turns a frame rate into frame start times
 * and GIF delays, and parses the command line's view names and hex colours.
 */
#include "anim/AnimOptions.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"

#include <algorithm>
#include <cstdio>

namespace kq {

std::optional<TAnimFormat> AnimFormatForFile(const std::filesystem::path &file) {
  const std::string ext = LowerExtension(file);
  if (ext == ".webp")
    return TAnimFormat::WebP;
  if (ext == ".gif")
    return TAnimFormat::Gif;
  return std::nullopt;
}

const char *AnimFormatExtension(TAnimFormat format) {
  // Every format other than Gif gives ".webp".
  return format == TAnimFormat::Gif ? ".gif" : ".webp";
}

void CheckAnimExport(const TKQF &doc, const TAnimOptions &options, const std::filesystem::path &file) {
  if (options.Fps < TAnimOptions::MinFps || options.Fps > TAnimOptions::MaxFps)
    throw Error(file, "the frame rate must lie between " + std::to_string(TAnimOptions::MinFps) + " and " +
                          std::to_string(TAnimOptions::MaxFps) + " frames per second");
  if (options.Scale < TAnimOptions::MinScale || options.Scale > TAnimOptions::MaxScale)
    throw Error(file, "the scale must lie between " + std::to_string(TAnimOptions::MinScale) + " and " +
                          std::to_string(TAnimOptions::MaxScale));
  if (doc.FrameCount() == 0 || doc.Width == 0 || doc.Height == 0)
    throw Error(file, "the sprite has no frames to animate");
  // The product is taken in 64 bits so that a large side times the scale cannot overflow: a
  // 2100-pixel side at scale 8 is 16800, which is over the WebP limit but within the GIF one.
  const int64_t side = std::max<int64_t>(doc.Width, doc.Height) * options.Scale;
  const bool gif = options.Format == TAnimFormat::Gif;
  const int64_t limit = gif ? MaxGifSide : MaxWebPSide;
  if (side > limit)
    throw Error(file, std::string(gif ? "GIF" : "WebP") + " pictures are at most " + std::to_string(limit) +
                          " pixels a side; this sprite at scale " + std::to_string(options.Scale) + " is " +
                          std::to_string(side));
}

// Adding fps before dividing by 2 fps rounds halves up: frame 1 at 16 fps is (2000 + 16) / 32 = 63
// (exact 62.5), and frame 2 at 3 fps is 4003 / 6 = 667 (exact 666.67).
int64_t AnimFrameStartMs(int64_t frame, int fps) {
  // 1000 frame / fps to the nearest millisecond, halves up.
  return (frame * 2000 + fps) / (2 * static_cast<int64_t>(fps));
}

int GifDelayCentiseconds(int fps) {
  const int whole = 100 / fps;
  const int rest = 100 % fps;
  int delay = whole;
  // Worked cases: 30 fps gives whole 3 and rest 10, 20 < 30, so 3. At 40 fps, 2.5 has an even
  // whole part, so it stays 2. At 60 fps, whole 1 and rest 40, 80 > 60, so 2.
  if (2 * rest > fps || (2 * rest == fps && whole % 2 == 1))
    ++delay;
  return std::max(delay, 2);
}

std::string GifTimingNote(int fps) {
  const int delay = GifDelayCentiseconds(fps);
  // An exact delay, such as 10 fps giving 10/100 s, needs no note.
  if (delay * fps == 100)
    return {};
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", 100.0 / delay);
  std::string shown = rate;
  // A whole rate loses its ".0": 60 fps gives delay 2, which shows as "50", not "50.0".
  if (shown.size() > 2 && shown.compare(shown.size() - 2, 2, ".0") == 0)
    shown.resize(shown.size() - 2);
  return "GIF keeps delays in 1/100 s: " + std::to_string(fps) + " fps plays at " + shown + " fps (" +
         std::to_string(delay) + "/100 s a frame)";
}

std::optional<TAnimView> ParseAnimView(std::string_view name) {
  if (name == "composite")
    return TAnimView::Composite;
  if (name == "side")
    return TAnimView::SideColours;
  if (name == "zbuffer")
    return TAnimView::ZBuffer;
  return std::nullopt;
}

std::optional<uint32_t> ParseRgbHex(std::string_view text) {
  if (!text.empty() && text.front() == '#')
    text.remove_prefix(1);
  // Only one leading '#' is dropped, so "##ffffff", "fff" and an empty text all fail here on
  // length.
  if (text.size() != 6)
    return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    if (digit < 0)
      return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

} // namespace kq
