#pragma once

#include "base/Error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace kq {

// A cursor over a byte span that refuses to read past its end. Every reader of
// outside data goes through one of these, so a short or damaged file becomes a
// clear error instead of a read out of bounds.
class ByteReader {
public:
  ByteReader(std::span<const uint8_t> data, std::string what) : data_(data), what_(std::move(what)) {}

  size_t pos() const { return pos_; }
  size_t size() const { return data_.size(); }
  size_t remaining() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ >= data_.size(); }
  const std::string &what() const { return what_; }

  void need(size_t n, const char *field) const {
    if (n > remaining())
      throw Error(what_ + ": truncated " + field + " at byte " + std::to_string(pos_) + " (needs " +
                  std::to_string(n) + " bytes, " + std::to_string(remaining()) + " left)");
  }
  void seek(size_t pos) {
    if (pos > data_.size())
      throw Error(what_ + ": offset " + std::to_string(pos) + " lies past the end of the data");
    pos_ = pos;
  }
  void skip(size_t n, const char *field) {
    need(n, field);
    pos_ += n;
  }
  uint8_t u8(const char *field) {
    need(1, field);
    return data_[pos_++];
  }
  uint16_t u16(const char *field) {
    need(2, field);
    const uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  int16_t i16(const char *field) { return static_cast<int16_t>(u16(field)); }
  uint32_t u32(const char *field) {
    need(4, field);
    const uint32_t v = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                       (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                       (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  std::span<const uint8_t> bytes(size_t n, const char *field) {
    need(n, field);
    auto s = data_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  void copy(void *dst, size_t n, const char *field) {
    auto s = bytes(n, field);
    if (n != 0)
      std::memcpy(dst, s.data(), n);
  }

private:
  std::span<const uint8_t> data_;
  std::string what_;
  size_t pos_ = 0;
};

// Little-endian words at a raw position, for codecs that already checked the bounds.
inline uint16_t Le16(const uint8_t *p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t Le32(const uint8_t *p) {
  return static_cast<uint32_t>(Le16(p)) | (static_cast<uint32_t>(Le16(p + 2)) << 16);
}
inline void Poke16(uint8_t *p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Poke32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

// Little-endian appends for writers that assemble their output in memory.
inline void PutU8(std::string &out, uint8_t v) {
  out.push_back(static_cast<char>(v));
}
inline void PutU16(std::string &out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
inline void PutU32(std::string &out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace kq
