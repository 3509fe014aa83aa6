#pragma once

// What every kqtool command shares: the list of commands, the global switches, the
// progress line and the checks of file-name extensions.
#include "base/PathText.h"
#include "document/SpriteKind.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace kq {
class TKQF;
class TSHP;
} // namespace kq

namespace kqcli {

namespace fs = std::filesystem;

struct TGlobalOptions {
  bool Quiet = false;
};

// The subcommands and what each runs once the command line has been parsed.
class TCommandList {
public:
  void Add(CLI::App *command, std::function<void()> run) { commands_.push_back({command, std::move(run)}); }
  // Runs the command that was given; false when there was none.
  bool RunChosen() const;

private:
  struct Entry {
    CLI::App *Command;
    std::function<void()> Run;
  };
  std::vector<Entry> commands_;
};

// "frame n of N" on one line of stderr, only when stderr is a terminal and --quiet
// was not given.
class TProgress {
public:
  explicit TProgress(const TGlobalOptions &options);
  ~TProgress();
  TProgress(const TProgress &) = delete;
  TProgress &operator=(const TProgress &) = delete;

  void operator()(int done, int total);
  std::function<void(int, int)> Callback() {
    return [this](int done, int total) { (*this)(done, total); };
  }

private:
  bool enabled_ = false;
  bool shown_ = false;
};

// Throws kq::Error naming the file unless its extension (compared in lower case) is
// one of exts; what says which kind of file was expected. For files other than sprites
// (PNG images); a sprite file's kind comes from the checks below.
void RequireExtension(const fs::path &file, std::initializer_list<const char *> exts,
                      const std::string &what);
// The kq::Error for a file of the wrong kind, naming its extension as written.
[[noreturn]] void RejectExtension(const fs::path &file, const std::string &what);
// The kind of a sprite file a command reads, decided once from its name: .kqf, .kqz,
// .kqx or .kqs, else a kq::Error.
kq::TSpriteKind RequireSpriteFile(const fs::path &file);
// The companion files the tools change: .kqz, .kqx, .kqs.
kq::TSpriteKind RequireCompanionFile(const fs::path &file);
// The check of a file a command writes a sprite to: one of the four sprite
// extensions, else a usage error naming them (a .png one points to export-png).
CLI::Validator SpriteOutputFile();

// Opens a sprite file as the editor opens it (after RequireSpriteFile). A .kqf file
// whose magic is wrong reads as a document without frames; that is refused here.
std::unique_ptr<kq::TKQF> OpenSprite(const fs::path &file);
std::unique_ptr<kq::TKQF> OpenSprite(const fs::path &file, kq::TSpriteKind kind);

// A path as text for messages and JSON (UTF-8).
inline std::string PathText(const fs::path &path) {
  return kq::PathToUtf8(path);
}

// A file or folder named on the command line: the option's UTF-8 text as a path that
// keeps every character (see TUtf8CommandLine), used where a path is wanted.
class TPathArg {
public:
  TPathArg &operator=(const std::string &utf8) {
    path_ = kq::PathFromUtf8(utf8);
    return *this;
  }
  operator const fs::path &() const { return path_; }
  const fs::path &path() const { return path_; }
  bool empty() const { return path_.empty(); }

private:
  fs::path path_;
};

// The three save switches of a companion file, as options of a command.
struct TSaveSwitchOptions {
  std::string SideColours = "on";
  bool Unit = false;
  bool UnitFall = false;
};
void AddSaveSwitches(CLI::App *command, TSaveSwitchOptions &options);

// Registration of each group of commands.
void AddDocumentCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &global);
void AddInfoCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &global);
void AddToolCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &global);
void AddShpCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &global);
void AddThumbnailCommand(CLI::App &app, TCommandList &commands);
void AddAnimCommand(CLI::App &app, TCommandList &commands, const TGlobalOptions &global);
void AddSpriteCommands(CLI::App &app, TCommandList &commands);

// Loads an SHP file and chooses its palette the way the import does (from paletteDir,
// or the program's palette folder when it is empty). A file in which neither layout is
// recognised has no frames; it is refused rather than shown empty.
std::unique_ptr<kq::TSHP> LoadShp(const fs::path &file, const fs::path &paletteDir);

// Used by info for .shp files.
nlohmann::json DescribeShpFile(const fs::path &file, const fs::path &paletteDir);
void PrintShpText(const nlohmann::json &description);

} // namespace kqcli
