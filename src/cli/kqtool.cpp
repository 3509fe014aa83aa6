// kqtool: batch front end over the core, for pipelines and scripts. Exit status 0 on
// success, 1 with one line "kqtool: FILE: what is wrong" on stderr for any error, 2
// for a usage error.
#include "base/Parallel.h"
#include "cli/CliSupport.h"
#include "cli/Utf8CommandLine.h"

#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>

namespace {

// One line, whatever the message holds.
std::string OneLine(std::string text) {
  for (char &c : text)
    if (c == '\n' || c == '\r')
      c = ' ';
  return text;
}

int Run(int argc, char **argv) {
  CLI::App app{"kqtool: batch conversion and inspection of KQ Workshop sprite files"};
  app.name("kqtool");
  // Options are -x and --name on every platform. CLI11 would also take Windows-style
  // /name switches there, and so read every path rooted at "/" (the current drive's root
  // on Windows) as an option; subcommands inherit the setting, so it comes first.
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  app.fallthrough();
  kqcli::TGlobalOptions global;
  app.add_flag("-q,--quiet", global.Quiet, "Show no progress");
  int jobs = 0;
  app.add_option("--jobs", jobs, "Threads for the work on frames (default: KQ_THREADS, else every core)")
      ->check(CLI::Range(1, 1024));
  app.set_version_flag("--version", std::string("kqtool ") + KQ_VERSION);

  kqcli::TCommandList commands;
  kqcli::AddDocumentCommands(app, commands, global);
  kqcli::AddInfoCommands(app, commands, global);
  kqcli::AddToolCommands(app, commands, global);
  kqcli::AddShpCommands(app, commands, global);
  kqcli::AddThumbnailCommand(app, commands);
  kqcli::AddAnimCommand(app, commands, global);
  kqcli::AddSpriteCommands(app, commands);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  // One thread runs the single-threaded path; the files written are the same.
  std::optional<kq::TThreadLimit> threadLimit;
  if (const int threads = jobs > 0 ? jobs : kq::ThreadsFromEnvironment(); threads > 0)
    threadLimit.emplace(threads);

  try {
    commands.RunChosen();
  } catch (const std::bad_alloc &) {
    std::cerr << "kqtool: not enough memory\n";
    return 1;
  } catch (const std::exception &e) {
    std::cerr << "kqtool: " << OneLine(e.what()) << "\n";
    return 1;
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "kqtool: cannot write the output\n";
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  try {
    kqcli::TUtf8CommandLine commandLine(argc, argv);
    return Run(commandLine.Count(), commandLine.Values());
  } catch (...) {
    std::cerr << "kqtool: internal error\n";
    return 1;
  }
}
