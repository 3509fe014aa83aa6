#pragma once

// Change Offset: every frame of a companion file moves by the same amount relative
// to the canvas centre; pixels, extra data points and frame count stay as loaded.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace kq {

class TKQ_File;

// The amount typed into an offset box: a signed integer, 0 when the text is no number.
int32_t OffsetAmountFromText(std::string_view text);

// modified's frame offsets become source's plus the amounts, in 16-bit arithmetic
// (only the low 16 bits of each amount count, and the sums wrap), then modified's
// canvas is recomputed. modified is a copy of source: the amounts never accumulate.
// Throws kq::Error when the two hold different numbers of frames.
void ApplyOffsets(const TKQ_File &source, TKQ_File &modified, int32_t dx, int32_t dy);

// Loads the file, moves its frames and writes it back over itself.
void ChangeOffsetFile(const std::filesystem::path &fileName, int32_t dx, int32_t dy);

} // namespace kq
