#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kq {

// Where an encoder's bytes go, in order: a file being written or a buffer. It throws
// (kq::Error) when the bytes cannot be taken.
using TByteSink = std::function<void(const uint8_t *data, size_t size)>;

} // namespace kq
