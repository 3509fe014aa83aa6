#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <optional>

class QCommandLineParser;

namespace kq {

// The editor's command line: an optional sprite file to open and
// --autosave-interval SECONDS (5 to a day), which is kept in the program's settings.
struct TStartupOptions {
  static constexpr int DefaultAutosaveInterval = 60;
  static constexpr int MinAutosaveInterval = 5;
  // A day: longer would mean no periodic copy at all, and the timer counts milliseconds in an int.
  static constexpr int MaxAutosaveInterval = 24 * 60 * 60;

  QString File;
  std::optional<int> AutosaveInterval;

  // Declares the options (with --help) on parser.
  static void Declare(QCommandLineParser &parser);
  // Reads them from a parser that processed the command line; false with error set for
  // a value that is not a whole number of seconds of 5 or more.
  static bool Read(const QCommandLineParser &parser, TStartupOptions &options, QString &error);
};

// The autosave interval to use: the one given (then stored in settingsFile, an INI
// file) or else the stored one, or else the default.
int AutosaveIntervalSetting(const std::filesystem::path &settingsFile, std::optional<int> given);

// The program's settings file, kept where the other state files are (see StateFilePath).
std::filesystem::path SettingsFilePath();

} // namespace kq
