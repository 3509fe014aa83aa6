#pragma once

#include <cstdint>

namespace kq {

// The machine's physical memory in bytes, or 0 when the system does not say. A file
// whose contents would need more than this cannot be opened, however it is stored.
uint64_t PhysicalMemoryBytes();

} // namespace kq
