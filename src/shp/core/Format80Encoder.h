#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kq {

// Format80 (LCW) compression of one whole frame plane, as DecodeFormat80 reads it
// back: literals, fills, copies from a distance behind and copies from absolute
// positions of the plane (which a 16-bit position can reach only in its first 64 KiB).
// Copies never overlap their own output, so decoders that copy in blocks read the same
// bytes as those that copy one at a time. The commands are chosen by the cheapest
// parse over the matches a hash-chain search finds; the encoder keeps its work
// buffers between frames, so one object should serve a whole sprite.
class TFormat80Encoder {
public:
  // Appends the code of plane, ending with the end command, to out.
  void Encode(std::span<const uint8_t> plane, std::vector<uint8_t> &out);

private:
  void FindMatches(const uint8_t *data, size_t n);
  void ChooseCommands(size_t n);
  void Emit(const uint8_t *data, size_t n, std::vector<uint8_t> &out) const;

  // Per position: the run of equal bytes starting there, the longest earlier copy
  // any command can reach and the longest one within the short copy's distance.
  std::vector<uint32_t> run_;
  std::vector<uint32_t> farLength_;
  std::vector<uint32_t> farSource_;
  std::vector<uint8_t> nearLength_;
  std::vector<uint16_t> nearDistance_;
  // Hash chains of 3-byte prefixes.
  std::vector<int32_t> head_;
  std::vector<int32_t> chain_;
  // The parse: bytes needed from each position to the end, and the command taken there.
  std::vector<uint32_t> cost_;
  std::vector<uint32_t> command_;
  std::vector<uint32_t> window_;
};

// One-shot form for tests and tools.
std::vector<uint8_t> EncodeFormat80(std::span<const uint8_t> plane);

} // namespace kq
