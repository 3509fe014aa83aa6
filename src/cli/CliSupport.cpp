/*
 * Gives the pieces every kqtool command shares. TCommandList runs the one subcommand whose options
 * CLI11 parsed. TProgress draws a self-overwriting "frame n of N" line on stderr, only when it is
 * a terminal and quiet is off. The extension checks either throw kq::Error naming the file or, as
 * CLI11 validators, return a usage message. OpenSprite refuses a name that is not a sprite file
 * before anything is loaded.
 */
#include "cli/CliSupport.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"
#include "document/KQLoader.h"

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kqcli {

namespace {

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

} // namespace

bool TCommandList::RunChosen() const {
  // Entries are tried in the order they were added, and only the first parsed one runs.
  for (const Entry &entry : commands_)
    if (entry.Command->parsed()) {
      entry.Run();
      return true;
    }
  return false;
}

// Whether to draw is decided once here; while disabled, calls do nothing and the destructor prints
// nothing.
TProgress::TProgress(const TGlobalOptions &options) : enabled_(!options.Quiet && StderrIsTerminal()) {}

TProgress::~TProgress() {
  // The final newline is written only if a line was drawn, so later output starts on a line of its
  // own.
  if (shown_)
    std::cerr << "\n";
}

void TProgress::operator()(int done, int total) {
  if (!enabled_)
    return;
  // '\r' returns to the start of the line so each call overwrites the last; the flush shows it
  // without a newline.
  std::cerr << "\rframe " << done << " of " << total << std::flush;
  shown_ = true;
}

void RequireExtension(const fs::path &file, std::initializer_list<const char *> exts,
                      const std::string &what) {
  // Both sides are compared in lower case, so "IMAGE.PNG" passes for ".png".
  const std::string ext = kq::LowerExtension(file);
  for (const char *e : exts)
    if (ext == e)
      return;
  RejectExtension(file, what);
}

void RejectExtension(const fs::path &file, const std::string &what) {
  // The message shows the extension as written, not lowered.
  const std::string ext = file.extension().string();
  throw kq::Error(file,
                  "not " + what + (ext.empty() ? " (it has no extension)" : " (extension " + ext + ")"));
}

kq::TSpriteKind RequireSpriteFile(const fs::path &file) {
  const kq::TSpriteKind kind = kq::SpriteKindOf(file);
  if (!kq::IsSpriteKind(kind))
    RejectExtension(file, "a sprite file (.kqf, .kqz, .kqx or .kqs)");
  return kind;
}

kq::TSpriteKind RequireCompanionFile(const fs::path &file) {
  const kq::TSpriteKind kind = kq::SpriteKindOf(file);
  if (!kq::IsCompanionKind(kind))
    RejectExtension(file, "a companion file (.kqz, .kqx or .kqs)");
  return kind;
}

CLI::Validator SpriteOutputFile() {
  return CLI::Validator(
      [](std::string &name) -> std::string {
        if (kq::IsSpriteKind(kq::SpriteKindOf(name)))
          return {};
        std::string message = name + " is not a sprite file name: it must end in .kqf, .kqz, .kqx or .kqs";
        // A .png name gets a pointer to export-png on top of the usual message.
        if (kq::LowerExtension(name) == ".png")
          message += " (to write PNG images, use export-png)";
        return message;
      },
      "a .kqf, .kqz, .kqx or .kqs file");
}

std::unique_ptr<kq::TKQF> OpenSprite(const fs::path &file) {
  // The kind comes from the name alone, and an unknown extension throws before the file is read.
  return OpenSprite(file, RequireSpriteFile(file));
}

std::unique_ptr<kq::TKQF> OpenSprite(const fs::path &file, kq::TSpriteKind kind) {
  return kq::LoadSpriteFile(file, kind, false);
}

void AddSaveSwitches(CLI::App *command, TSaveSwitchOptions &options) {
  // IsMember limits the value to "on" and "off"; the commands compare it with "on".
  command
      ->add_option("--side-colours", options.SideColours,
                   "Companion files: keep side colours as the palette's side-colour ramp (default on)")
      ->check(CLI::IsMember({"on", "off"}));
  command->add_flag("--unit", options.Unit, "Companion files: reserve the unit shades (needs side colours)");
  command->add_flag("--unit-fall", options.UnitFall,
                    "Companion files: reserve the unit-fall shades too (needs --unit and side colours)");
}

} // namespace kqcli
