#pragma once

#include <functional>

namespace kq {

// Told after each step of long work how many of the total steps are done. The batch
// paths call it in step order, one call at a time, though not always from the thread
// that started the work. It may throw to stop the work; a stopped save or export
// replaces no file.
using TFrameProgress = std::function<void(int done, int total)>;

} // namespace kq
