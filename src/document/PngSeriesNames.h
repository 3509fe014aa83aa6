#pragma once

// The names under which a PNG series is offered and written: the first file of a
// series always ends in "0000.png" (see PngSeries.h), whatever the user typed.
#include <filesystem>

namespace kq {

// The first file offered for exporting a document: its file name with the extension
// replaced by "0000.png" (tank.kqf offers tank0000.png). A stem that ends in a digit
// gets "_" first, so that its number cannot run into the frame numbers (s1.kqf offers
// s1_0000.png, not s10000.png).
std::filesystem::path OfferedSeriesName(const std::filesystem::path &documentFile);

// The first file of the series a typed name stands for: a name that ends in
// "0000.png" (in any case) as it is; a name with the extension .png gets "0000.png"
// after its stem (hero.png gives hero0000.png); any other name gets it appended
// (hero gives hero0000.png).
std::filesystem::path FirstFileOfSeries(const std::filesystem::path &typed);

// How many of the files that an export of frameCount frames to the series of first
// writes (colour, "s" and "z" image per frame) exist already.
int ExistingSeriesFiles(const std::filesystem::path &first, int frameCount);

} // namespace kq
