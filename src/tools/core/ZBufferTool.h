#pragma once

// Mass ZBuffer Change: every depth of a z-buffer file is rescaled linearly from the
// file's own range to a new one. Depth 0 marks pixels without depth and stays 0.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kq {

class TKQ_File;

// The lowest and highest depth over every frame's whole canvas (the zeros around and
// inside the figures count). A file without frames gives 255 and 0.
struct TFileZRange {
  uint8_t FileMinZ = 255;
  uint8_t FileMaxZ = 0;
};
TFileZRange MeasureZRange(const TKQ_File &file);

// The new range as the tool applies it: the maximum is limited to 255, the minimum to
// one below the maximum's low byte and then kept to 8 bits; the range is their
// difference in 8-bit arithmetic (so a maximum of 0 gives the minimum 255 and range 1).
struct TNewZRange {
  uint8_t NewMin = 0;
  uint8_t NewRange = 255;
};
TNewZRange NewZRange(int64_t newMin, int64_t newMax);
// From the two edit boxes: an empty text or one that is no number reads as 0 for the
// minimum and 255 for the maximum.
TNewZRange NewZRangeFromText(std::string_view minText, std::string_view maxText);

// The new depth of every old one: z becomes the integer part of the exact value
// ((z - FileMinZ) x NewRange) / OldRange + NewMin, capped at 255; 0 stays 0. With an
// old range of 0 every non-zero depth becomes NewMin.
std::array<uint8_t, 256> ZRangeTable(const TFileZRange &file, const TNewZRange &range);

// True when at least one frame carries a depth plane.
bool HasDepthPlanes(const TKQ_File &file);
// Refuses a file none of whose frames carries a depth plane (a plain or shadow file,
// also one named .kqz) with a kq::Error naming it: there is nothing to rescale.
void RequireDepthPlanes(const TKQ_File &file, const std::filesystem::path &fileName);

// The lowest and highest depth the new range gives (NewMin, and NewMin + NewRange
// capped at 255): what is applied, which is not always what was typed.
struct TAppliedZRange {
  int Min = 0;
  int Max = 255;
};
TAppliedZRange AppliedZRange(const TNewZRange &range);

// Copies every frame's depth values from source over modified's and rescales the
// non-zero ones. Frames without depth values are left alone. Throws kq::Error when
// the two hold different numbers of frames.
void ApplyZRange(const TKQ_File &source, TKQ_File &modified, const TFileZRange &file,
                 const TNewZRange &range);

// Loads a z-buffer file, rescales its depths to newMin..newMax (limited as the tool
// limits them) and writes it back over itself. A file whose frames have no depth
// plane is refused with a kq::Error and left untouched.
void ChangeZRangeFile(const std::filesystem::path &fileName, int64_t newMin, int64_t newMax);

} // namespace kq
