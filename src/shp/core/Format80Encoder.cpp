#include "shp/core/Format80Encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kq {

namespace {

// The commands' reach, in the terms the decoder reads them.
constexpr size_t kMinCopy = 3;
constexpr size_t kMaxLiteral = 63;        // 0x81..0xBF
constexpr size_t kMaxNearLength = 10;     // 0x00..0x7F: 3..10 bytes
constexpr size_t kMaxNearDistance = 4095; // 12 bits
constexpr size_t kMaxShortCopy = 64;      // 0xC0..0xFD: 3..64 bytes
constexpr size_t kMaxWord = 65535;        // counts and positions of 0xFE and 0xFF
constexpr size_t kMaxPosition = 65535;    // absolute copies reach the first 64 KiB only

// The search gives up after this many candidates or once a match is this long; inside
// a run this long only the fill command is considered; past a match this long the
// next positions take its continuation without searching.
constexpr int kMaxChainDepth = 16;
constexpr size_t kNiceLength = 64;
constexpr size_t kRunSkip = 16;
constexpr size_t kInheritLength = 32;

constexpr size_t kHashBits = 16;

enum TCommand : uint32_t { kLiteral = 0, kFill = 1, kNear = 2, kFar = 3 };
constexpr uint32_t Command(TCommand kind, size_t length) {
  return (static_cast<uint32_t>(kind) << 24) | static_cast<uint32_t>(length);
}
constexpr TCommand KindOf(uint32_t command) {
  return static_cast<TCommand>(command >> 24);
}
constexpr size_t LengthOf(uint32_t command) {
  return command & 0xFFFFFF;
}

inline uint32_t Hash3(const uint8_t *p) {
  const uint32_t key =
      static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16);
  return (key * 0x9E3779B1u) >> (32 - kHashBits);
}

// Length of the common prefix of a and b, at most limit.
inline size_t MatchLength(const uint8_t *a, const uint8_t *b, size_t limit) {
  size_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x = 0;
    uint64_t y = 0;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    const uint64_t diff = x ^ y;
    if (diff != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return n + static_cast<size_t>(std::countr_zero(diff)) / 8;
      else
        return n + static_cast<size_t>(std::countl_zero(diff)) / 8;
    }
    n += 8;
  }
  while (n < limit && a[n] == b[n])
    ++n;
  return n;
}

void PutWord(std::vector<uint8_t> &out, size_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

} // namespace

void TFormat80Encoder::Encode(std::span<const uint8_t> plane, std::vector<uint8_t> &out) {
  const size_t n = plane.size();
  if (n > 0) {
    FindMatches(plane.data(), n);
    ChooseCommands(n);
    Emit(plane.data(), n, out);
  }
  out.push_back(0x80);
}

void TFormat80Encoder::FindMatches(const uint8_t *data, size_t n) {
  run_.resize(n);
  farLength_.assign(n, 0);
  farSource_.resize(n);
  nearLength_.assign(n, 0);
  nearDistance_.resize(n);
  chain_.resize(n);
  head_.assign(size_t{1} << kHashBits, -1);

  run_[n - 1] = 1;
  for (size_t p = n - 1; p-- > 0;)
    run_[p] = data[p] == data[p + 1] ? run_[p + 1] + 1 : 1;

  for (size_t p = 0; p + kMinCopy <= n; ++p) {
    const bool insideRun = p > 0 && data[p - 1] == data[p] && run_[p] >= kRunSkip;
    const uint32_t hash = Hash3(data + p);
    const size_t maxLength = std::min(n - p, kMaxWord);

    // The rest of a long copy found just before needs no search of its own.
    if (p > 0 && farLength_[p - 1] > kInheritLength && farSource_[p - 1] + 1 <= kMaxPosition) {
      farLength_[p] = farLength_[p - 1] - 1;
      farSource_[p] = farSource_[p - 1] + 1;
      const size_t distance = p - farSource_[p];
      if (distance <= kMaxNearDistance) {
        nearLength_[p] = static_cast<uint8_t>(std::min<size_t>(farLength_[p], kMaxNearLength));
        nearDistance_[p] = static_cast<uint16_t>(distance);
      }
    } else if (!insideRun) {
      size_t bestFar = 0;
      size_t bestNear = 0;
      int depth = kMaxChainDepth;
      for (int32_t candidate = head_[hash]; candidate >= 0 && depth-- > 0;
           candidate = chain_[static_cast<size_t>(candidate)]) {
        const size_t source = static_cast<size_t>(candidate);
        const size_t distance = p - source;
        const bool nearReach = distance <= kMaxNearDistance && bestNear < kMaxNearLength;
        const bool farReach = source <= kMaxPosition;
        if (!nearReach && !farReach)
          continue;
        // A copy never reads bytes it writes itself.
        const size_t limit = std::min(maxLength, distance);
        const size_t wanted = nearReach ? std::min(bestNear, bestFar) : bestFar;
        if (limit <= wanted || data[source + wanted] != data[p + wanted])
          continue;
        const size_t length = MatchLength(data + source, data + p, limit);
        if (length < kMinCopy)
          continue;
        if (farReach && length > bestFar) {
          bestFar = length;
          farLength_[p] = static_cast<uint32_t>(length);
          farSource_[p] = static_cast<uint32_t>(source);
        }
        if (nearReach && length > bestNear) {
          bestNear = std::min(length, kMaxNearLength);
          nearLength_[p] = static_cast<uint8_t>(bestNear);
          nearDistance_[p] = static_cast<uint16_t>(distance);
        }
        if (bestFar >= kNiceLength && (bestNear >= kMaxNearLength || distance > kMaxNearDistance))
          break;
      }
    }
    // Positions deep inside a run stay out of the chains: they would only fill them
    // with copies the fill command makes cheaper.
    if (!insideRun) {
      chain_[p] = head_[hash];
      head_[hash] = static_cast<int32_t>(p);
    }
  }
}

void TFormat80Encoder::ChooseCommands(size_t n) {
  cost_.resize(n + 1);
  command_.resize(n);
  window_.resize(n + 1);
  cost_[n] = 1; // the end command
  // Literal runs: the cheapest place q in (p, p + 63] to end one, kept as a sliding
  // minimum of q + cost[q] (a deque of positions, nearest the window's far end first).
  size_t front = 0;
  size_t back = 0;
  const auto literalValue = [this](size_t q) { return q + cost_[q]; };
  for (size_t p = n; p-- > 0;) {
    const size_t q = p + 1;
    while (back > front && literalValue(window_[back - 1]) >= literalValue(q))
      --back;
    window_[back++] = static_cast<uint32_t>(q);
    while (window_[front] > p + kMaxLiteral)
      ++front;
    const size_t literalEnd = window_[front];
    size_t best = 1 + (literalEnd - p) + cost_[literalEnd];
    uint32_t command = Command(kLiteral, literalEnd - p);

    const auto consider = [&](size_t bytes, TCommand kind, size_t length) {
      const size_t total = bytes + cost_[p + length];
      if (total < best) {
        best = total;
        command = Command(kind, length);
      }
    };
    const size_t run = std::min<size_t>(run_[p], kMaxWord);
    if (run >= kMinCopy)
      consider(4, kFill, run);
    const size_t nearLength = nearLength_[p];
    for (size_t length = kMinCopy; length <= nearLength; ++length)
      consider(2, kNear, length);
    const size_t farLength = farLength_[p];
    if (farLength >= kMinCopy) {
      // Short absolute copies the near copy cannot make, the longest short one, and
      // the long form for anything longer.
      for (size_t length = std::max(kMinCopy, nearLength + 1); length <= std::min(farLength, kMaxNearLength);
           ++length)
        consider(3, kFar, length);
      consider(3, kFar, std::min(farLength, kMaxShortCopy));
      if (farLength > kMaxShortCopy)
        consider(5, kFar, farLength);
    }
    cost_[p] = static_cast<uint32_t>(best);
    command_[p] = command;
  }
}

void TFormat80Encoder::Emit(const uint8_t *data, size_t n, std::vector<uint8_t> &out) const {
  out.reserve(out.size() + cost_[0]);
  for (size_t p = 0; p < n;) {
    const uint32_t command = command_[p];
    const size_t length = LengthOf(command);
    switch (KindOf(command)) {
    case kLiteral:
      out.push_back(static_cast<uint8_t>(0x80 | length));
      out.insert(out.end(), data + p, data + p + length);
      break;
    case kFill:
      out.push_back(0xFE);
      PutWord(out, length);
      out.push_back(data[p]);
      break;
    case kNear: {
      const size_t distance = nearDistance_[p];
      out.push_back(static_cast<uint8_t>(((length - kMinCopy) << 4) | (distance >> 8)));
      out.push_back(static_cast<uint8_t>(distance & 0xFF));
      break;
    }
    case kFar:
      if (length <= kMaxShortCopy) {
        out.push_back(static_cast<uint8_t>(0xC0 + (length - kMinCopy)));
      } else {
        out.push_back(0xFF);
        PutWord(out, length);
      }
      PutWord(out, farSource_[p]);
      break;
    }
    p += length;
  }
}

std::vector<uint8_t> EncodeFormat80(std::span<const uint8_t> plane) {
  std::vector<uint8_t> out;
  TFormat80Encoder encoder;
  encoder.Encode(plane, out);
  return out;
}

} // namespace kq
