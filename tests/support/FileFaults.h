#pragma once

// Failures of the file layer on demand (see base/FileFaults.h), and a record of the
// steps it took.
#include "base/FileFaults.h"

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace kqtest {

// While it lives, `step` fails with `error` for every path whose file name is `name`
// (every path when name is empty), from the `from`-th such call on (1 = the first).
class FailStep {
public:
  FailStep(kq::TFileStep step, std::string name, int error = EIO, int from = 1)
      : scope_([=, this](kq::TFileStep s, const std::filesystem::path &path) {
          if (s != step || (!name.empty() && path.filename().string() != name))
            return 0;
          std::lock_guard lock(mutex_);
          return ++calls_ >= from ? error : 0;
        }) {}
  int Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

private:
  std::mutex mutex_;
  int calls_ = 0;
  kq::TFileFaultScope scope_;
};

// Notes every step of the file layer, in order, as "Step file-name".
class StepLog {
public:
  StepLog()
      : scope_([this](kq::TFileStep s, const std::filesystem::path &path) {
          std::lock_guard lock(mutex_);
          steps_.push_back(std::string(Name(s)) + " " + path.filename().string());
          return 0;
        }) {}
  std::vector<std::string> Steps() {
    std::lock_guard lock(mutex_);
    return steps_;
  }
  static const char *Name(kq::TFileStep s) {
    using S = kq::TFileStep;
    switch (s) {
    case S::Create:
      return "Create";
    case S::Write:
      return "Write";
    case S::Sync:
      return "Sync";
    case S::Rename:
      return "Rename";
    case S::Link:
      return "Link";
    case S::SyncFolder:
      return "SyncFolder";
    case S::Open:
      return "Open";
    case S::Read:
      return "Read";
    case S::List:
      return "List";
    case S::LockOpen:
      return "LockOpen";
    }
    return "?";
  }

private:
  std::mutex mutex_;
  std::vector<std::string> steps_;
  kq::TFileFaultScope scope_;
};

} // namespace kqtest
