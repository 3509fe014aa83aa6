#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kq {

// The rectangle (x, y, w, h) of a canvas plane canvasWidth bytes wide as zero-run
// lines, as DecodeZeroRuns reads them: per row a 16-bit length counting the whole line,
// then each non-zero byte as itself and each run of zeros as 0 and a count of 1 to 255.
// Every row is written to its end, trailing zeros included, as the games' own files
// do. Appends to out and returns true; returns false, with out as it was, when a line
// would be longer than its 16-bit length can say.
bool EncodeZeroRuns(const uint8_t *canvas, size_t canvasWidth, size_t x, size_t y, size_t w, size_t h,
                    std::vector<uint8_t> &out);

} // namespace kq
