#pragma once

// main() of a benchmark of the Qt shell: one QApplication, on the offscreen platform
// unless another is asked for, with the user's folders in a private temporary folder
// so that the windows' autosave and settings never touch the real ones.
#include "support/PrivateUserFolders.h"
#include "support/TestSupport.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace kqbench {

inline int RunGuiBenchmarks(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const kqtest::TempDir userFolders;
  kqtest::UsePrivateUserFolders(userFolders.path());
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace kqbench
