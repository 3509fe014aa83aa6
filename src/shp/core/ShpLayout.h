#pragma once

// The byte layout of the two kinds of SHP file, as the reader reads it and the writer
// writes it. All numbers in the files are little-endian.
#include <array>
#include <cstddef>
#include <cstdint>

namespace kq {

// The values of TSHP::SHPType.
enum class TShpLayout : uint8_t { TiberianDawn = 1, TiberianSun = 2 };

// Tiberian Dawn / Red Alert: a 14-byte header (frame count, x, y, width, height,
// largest frame, flags), then n + 2 entries of 8 bytes: a 24-bit data offset and the
// format byte, a reference and its format byte. Entry n holds the end of the data.
inline constexpr size_t ShpTDHeaderSize = 14;
inline constexpr size_t ShpTDEntrySize = 8;
// Format bytes of an entry.
inline constexpr uint8_t ShpFormat80 = 0x80;             // a key frame
inline constexpr uint8_t ShpFormat40OverKey = 0x40;      // a delta over the frame at the reference offset
inline constexpr uint8_t ShpFormat40OverPrevious = 0x20; // a delta over the frame before

// Tiberian Sun / Red Alert 2: an 8-byte header (0, width, height, frame count), then a
// 24-byte header per frame: x, y, width, height, compression flags, colour, reserved,
// data offset (0: no data).
inline constexpr size_t ShpTSHeaderSize = 8;
inline constexpr size_t ShpTSFrameHeaderSize = 24;
// The compression flags: bit 1 set means zero-run lines, clear raw rows.
inline constexpr uint32_t ShpTSZeroRunsBit = 2;
inline constexpr uint32_t ShpTSRawRows = 1;
inline constexpr uint32_t ShpTSZeroRuns = 3;
// The flags of a frame without data (0 x 0, offset 0) in the games' own files.
inline constexpr uint32_t ShpTSEmptyFrame = 1;

// Either layout may end in a trailer of 778 bytes: a palette, the game, the palette
// kind, and a 0 byte and "EXTRA" at the very end.
inline constexpr size_t ShpTrailerSize = 778;
inline constexpr std::array<uint8_t, 6> ShpTrailerTail = {0, 'E', 'X', 'T', 'R', 'A'};

// What either layout can hold: sizes and the frame count are 16-bit, and the Tiberian
// Dawn layout's offsets 24-bit.
inline constexpr int64_t MaxShpSide = 65535;
inline constexpr int64_t MaxShpFrames = 65535;
inline constexpr uint64_t MaxTDFileSize = 0xFFFFFF;

} // namespace kq
