#pragma once

// The run-length codes of the companion channel files, one encoder and one decoder
// per type, behind TKQ_File's EncodeFrame and DecodeFrame.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kq::companion {

// Decoders fill zeroed planes of n box pixels, walking the box row by row; they stop
// at the end of the data or of the box, whichever comes first, and never read past
// the data nor write past a plane.
void DecodeZ(std::span<const uint8_t> data, size_t rows, uint8_t *px, uint8_t *zv, size_t n);
void DecodeX(std::span<const uint8_t> data, uint8_t *px, size_t n);
void DecodeS(std::span<const uint8_t> data, uint8_t *px, size_t n);
// rgb holds three bytes per pixel: red, green, blue.
void DecodeA(std::span<const uint8_t> data, uint8_t *rgb, uint8_t *alpha, size_t n);

// The most bytes an encoder can write for a box of that type and size (0 for an
// unknown type).
size_t WorstCaseSize(char type, size_t width, size_t height);

// Encoders write into out (WorstCaseSize bytes at least) and return the length used.
size_t EncodeZ(const uint8_t *px, const uint8_t *zv, size_t width, size_t height, uint8_t *out);
size_t EncodeX(const uint8_t *px, size_t n, uint8_t *out);
size_t EncodeS(const uint8_t *px, size_t n, uint8_t *out);
size_t EncodeA(const uint8_t *rgb, const uint8_t *alpha, size_t n, uint8_t *out);

} // namespace kq::companion
