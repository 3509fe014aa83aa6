#include "shp/core/Format40Encoder.h"

#include <algorithm>

namespace kq {

namespace {

// The commands' reach, as the decoder reads them.
constexpr size_t kMaxShortSkip = 127;  // 0x81..0xFF
constexpr size_t kMaxLongSkip = 32767; // 0x80 and a word below 0x8000
constexpr size_t kMaxShortXor = 127;   // 0x01..0x7F and the bytes
constexpr size_t kMaxShortFill = 255;  // 0x00, count, value
constexpr size_t kMaxLongFill = 16383; // 0x80 and a word from 0xC000, value
// Unchanged runs at least this long always end the XOR bytes before them.
constexpr size_t kMinSplitSkip = 3;

constexpr uint32_t Command(TFormat40Encoder::TCommand kind, size_t length) {
  return (static_cast<uint32_t>(kind) << 24) | static_cast<uint32_t>(length);
}

void PutWord(std::vector<uint8_t> &out, size_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

} // namespace

size_t TFormat40Encoder::Encode(std::span<const uint8_t> base, std::span<const uint8_t> target,
                                std::vector<uint8_t> &out) {
  const size_t n = std::min(base.size(), target.size());
  const size_t start = out.size();
  xor_.resize(n);
  for (size_t i = 0; i < n; ++i)
    xor_[i] = static_cast<uint8_t>(base[i] ^ target[i]);
  same_.resize(n);
  if (n > 0) {
    same_[n - 1] = 1;
    for (size_t p = n - 1; p-- > 0;)
      same_[p] = xor_[p] == xor_[p + 1] ? same_[p + 1] + 1 : 1;
  }
  cost_.resize(n + 1);
  command_.resize(n);
  window_.resize(n + 1);
  // Three unchanged bytes or more are always skipped: taking them into XOR bytes costs
  // more than a skip and a new header. Between such runs the commands are parsed on
  // their own, so the work grows with the changed bytes, not the plane.
  const auto longUnchanged = [this](size_t p) { return xor_[p] == 0 && same_[p] >= kMinSplitSkip; };
  for (size_t p = 0; p < n;) {
    if (longUnchanged(p)) {
      EmitSkip(same_[p], out);
      p += same_[p];
      continue;
    }
    size_t end = p + 1;
    while (end < n && !longUnchanged(end))
      ++end;
    ParseChanged(p, end);
    EmitChanged(p, end, out);
    p = end;
  }
  out.push_back(0x80);
  PutWord(out, 0);
  return out.size() - start;
}

void TFormat40Encoder::EmitSkip(size_t length, std::vector<uint8_t> &out) {
  while (length > 0) {
    // Short skips while three of them cover the rest, else one long one.
    if (length <= 3 * kMaxShortSkip) {
      const size_t step = std::min(length, kMaxShortSkip);
      out.push_back(static_cast<uint8_t>(0x80 | step));
      length -= step;
    } else {
      const size_t step = std::min(length, kMaxLongSkip);
      out.push_back(0x80);
      PutWord(out, step);
      length -= step;
    }
  }
}

void TFormat40Encoder::ParseChanged(size_t first, size_t end) {
  cost_[end] = 0;
  // Runs of XOR bytes: the cheapest place to end one, a sliding minimum as in Format80.
  size_t front = 0;
  size_t back = 0;
  const auto value = [this](size_t q) { return q + cost_[q]; };
  for (size_t p = end; p-- > first;) {
    const size_t q = p + 1;
    while (back > front && value(window_[back - 1]) >= value(q))
      --back;
    window_[back++] = static_cast<uint32_t>(q);
    while (window_[front] > p + kMaxShortXor)
      ++front;
    size_t best = 1 + (window_[front] - p) + cost_[window_[front]];
    uint32_t command = Command(kXor, window_[front] - p);
    const auto consider = [&](size_t bytes, TCommand kind, size_t length) {
      const size_t total = bytes + cost_[p + length];
      if (total < best) {
        best = total;
        command = Command(kind, length);
      }
    };
    const size_t run = std::min<size_t>(same_[p], end - p);
    if (xor_[p] == 0) {
      consider(1, kSkip, run); // shorter than kMinSplitSkip here
    } else {
      consider(3, kFill, std::min(run, kMaxShortFill));
      if (run > kMaxShortFill)
        consider(4, kFill, std::min(run, kMaxLongFill));
    }
    cost_[p] = static_cast<uint32_t>(best);
    command_[p] = command;
  }
}

void TFormat40Encoder::EmitChanged(size_t first, size_t end, std::vector<uint8_t> &out) const {
  for (size_t p = first; p < end;) {
    const TCommand kind = static_cast<TCommand>(command_[p] >> 24);
    const size_t length = command_[p] & 0xFFFFFF;
    switch (kind) {
    case kSkip:
      out.push_back(static_cast<uint8_t>(0x80 | length));
      break;
    case kXor:
      out.push_back(static_cast<uint8_t>(length));
      out.insert(out.end(), xor_.begin() + static_cast<ptrdiff_t>(p),
                 xor_.begin() + static_cast<ptrdiff_t>(p + length));
      break;
    case kFill:
      if (length <= kMaxShortFill) {
        out.push_back(0x00);
        out.push_back(static_cast<uint8_t>(length));
      } else {
        out.push_back(0x80);
        PutWord(out, 0xC000 | length);
      }
      out.push_back(xor_[p]);
      break;
    }
    p += length;
  }
}

} // namespace kq
