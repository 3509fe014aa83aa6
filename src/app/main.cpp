#include "base/Parallel.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/StartupOptions.h"
#include "widgets/PathText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string_view>

#ifdef _WIN32
#include <windows.h>
#endif

#ifdef KQ_TEST_HOOKS
#include "app/TestHooks.h"
#endif

namespace {

bool AsksForHelp(int argc, char *argv[]) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a == "--help" || a == "-?" || a == "--help-all")
      return true;
  }
  return false;
}

void ReportUsageError(const QString &error) {
#ifdef _WIN32
  // No console to print to: the message goes where Qt shows its own usage errors.
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(error.utf16()), L"KQ Workshop", MB_ICONERROR);
#else
  std::fprintf(stderr, "KQ_Workshop: %s\n", error.toLocal8Bit().constData());
#endif
}

} // namespace

int main(int argc, char *argv[]) {
  QCommandLineParser parser;
  kq::TStartupOptions::Declare(parser);
  if (AsksForHelp(argc, argv)) {
    // Help needs no window, so it is given without a display too.
    QCoreApplication commandLine(argc, argv);
    parser.process(commandLine); // prints the help and ends the program
  }
  QApplication app(argc, argv);
  // Desktops match the window to the installed kq-workshop.desktop (its icon and name).
  QGuiApplication::setDesktopFileName(QStringLiteral("kq-workshop"));
  parser.process(app); // unknown options end here; Qt's own were taken by app
  kq::TStartupOptions options;
  QString error;
  if (!kq::TStartupOptions::Read(parser, options, error)) {
    ReportUsageError(error);
    return 2;
  }

  // KQ_THREADS limits the threads of saving and importing; all cores by default.
  std::optional<kq::TThreadLimit> threadLimit;
  if (const int threads = kq::ThreadsFromEnvironment(); threads > 0)
    threadLimit.emplace(threads);

  kq::TAppForms forms;
  kq::TFrmMain &window = *forms.Main;
  window.SetAutosaveInterval(kq::AutosaveIntervalSetting(kq::SettingsFilePath(), options.AutosaveInterval));
#ifdef KQ_TEST_HOOKS
  kq::PrepareTestHooks(window);
#endif
  window.show();
  // A sprite named on the command line (or by a file manager's "open with") is shown at once.
  if (!options.File.isEmpty()) {
    const std::filesystem::path file = kq::ToPath(options.File);
    window.RunCommand([&] { window.OpenFile(file); });
  }
  // Then the work a crashed editor left behind is offered, over the shown window.
  QTimer::singleShot(0, &window, [&window] {
    window.RunCommand([&window] { window.OfferRecoveryCopies(); });
#ifdef KQ_TEST_HOOKS
    kq::RunTestHooks(window);
#endif
  });
  return QApplication::exec();
}
