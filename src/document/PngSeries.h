#pragma once

// PNG series: one colour image per frame with a side-colour mask ("s.png") and a
// depth image ("z.png") beside it. A series shares a base B; frame n uses
// B + N + ".png", B + N + "s.png" and B + N + "z.png", N being n in decimal padded with
// zeros to at least 4 digits. The chosen file of a series is B + "0000.png", so B is
// the chosen name without its last 8 characters.
#include "base/Progress.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kq {

class TKQF;

// Called after each frame with the number of frames done and the total (see
// TFrameProgress: in frame order, maybe from another thread, may throw to stop).
using TSeriesProgress = TFrameProgress;

// n padded on the left with zeros to at least 4 digits.
std::string PadFrameNumber(int n);

// The base B of the series a chosen file belongs to. Throws kq::Error when the file
// name is shorter than 8 characters (the base would reach into the folder).
std::filesystem::path::string_type SeriesBase(const std::filesystem::path &chosen);
// B + N + suffix + ".png", with suffix "", "s" or "z".
std::filesystem::path SeriesFileName(const std::filesystem::path::string_type &base, int n,
                                     std::string_view suffix = "");

// Writes the three images of every frame: the composite's colours widened by shifts,
// the side mask (0, 255, 0) or black, and the depth as (z and F8, z and FC, z and F8),
// each with the composite's alpha and the colour of transparent pixels as it is.
// Existing files are replaced; the images are all written before any of them replaces
// a file, so a failure leaves every existing file as it was. Frames are rendered and
// encoded on every thread (ThreadCount) and written in order: the files are the same
// whatever the number of threads.
void ExportPngSeries(TKQF &doc, const std::filesystem::path &first, const TSeriesProgress &progress = {});

// Builds an untitled sprite from the series that the chosen file belongs to: the
// frame size is the chosen file's, the frames run from B0000.png to the first missing
// number. Each colour pixel is blended toward white by its alpha, (c a + 255 (255 - a)
// + 127) div 255 per channel, and narrowed to RGB565; the alpha is kept. A side pixel
// counts when it is exactly (0, 255, 0); the depth is the red byte. Images of another
// size or a series without B0000.png are refused with a kq::Error naming the file;
// when several frames are faulty, the first in order is the one reported. Frames are
// read on every thread.
std::unique_ptr<TKQF> ImportPngSeries(const std::filesystem::path &chosen,
                                      const TSeriesProgress &progress = {});

} // namespace kq
