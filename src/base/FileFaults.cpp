#include "base/FileFaults.h"

#include "base/Error.h"

#include <atomic>

namespace kq {

namespace {

// The only mutable state of the file layer, and set only by tests.
std::atomic<const TFileFaultScope::TFault *> gFault{nullptr};

} // namespace

TFileFaultScope::TFileFaultScope(TFault fault) : fault_(std::move(fault)) {
  const TFault *none = nullptr;
  if (!gFault.compare_exchange_strong(none, &fault_))
    throw Error("a file fault scope is already active");
}

TFileFaultScope::~TFileFaultScope() {
  gFault.store(nullptr);
}

int InjectedFault(TFileStep step, const std::filesystem::path &path) {
  const TFileFaultScope::TFault *fault = gFault.load(std::memory_order_acquire);
  return fault == nullptr ? 0 : (*fault)(step, path);
}

} // namespace kq
