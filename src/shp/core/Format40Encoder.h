#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kq {

// Format40 (XOR delta) of a whole frame plane over a base plane of the same size, as
// DecodeFormat40 reads it back: runs of unchanged bytes are skipped, changed bytes are
// stored as their XOR with the base, singly or as a fill of one XOR value. The code
// reaches every byte of the plane (the reader leaves bytes no command reaches at 0,
// the games keep the base there; covered bytes read the same in both) and ends with
// the end command. The commands are chosen by the cheapest parse of each stretch of
// changed bytes. Keeps its work buffers between frames.
class TFormat40Encoder {
public:
  // Appends the code of target over base (both as long) to out; returns its size.
  size_t Encode(std::span<const uint8_t> base, std::span<const uint8_t> target, std::vector<uint8_t> &out);

  enum TCommand : uint32_t { kSkip = 0, kXor = 1, kFill = 2 };

private:
  static void EmitSkip(size_t length, std::vector<uint8_t> &out);
  void ParseChanged(size_t first, size_t end);
  void EmitChanged(size_t first, size_t end, std::vector<uint8_t> &out) const;

  std::vector<uint8_t> xor_;
  std::vector<uint32_t> same_; // run of equal XOR values starting at each position
  std::vector<uint32_t> cost_;
  std::vector<uint32_t> command_;
  std::vector<uint32_t> window_;
};

} // namespace kq
