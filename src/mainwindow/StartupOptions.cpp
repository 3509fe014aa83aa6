/*
 * Declares the editor's command-line options on a QCommandLineParser, reads the parsed values back
 * into TStartupOptions, and settles the autosave interval against an INI settings file. Declare
 * goes on the parser before it processes the arguments and Read after. The interval Read leaves in
 * AutosaveInterval is what AutosaveIntervalSetting takes as given, and it is written to the
 * settings there, so later starts without the option use it too.
 */
#include "mainwindow/StartupOptions.h"

#include "base/AppPaths.h"
#include "widgets/PathText.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QSettings>

namespace kq {

namespace {

// The option's name without its leading dashes, and the INI key (group "Autosave") under which the
// interval is stored.
constexpr const char *kIntervalOption = "autosave-interval";
constexpr const char *kIntervalKey = "Autosave/IntervalSeconds";

} // namespace

void TStartupOptions::Declare(QCommandLineParser &parser) {
  parser.setApplicationDescription(QStringLiteral("KQ Workshop, a sprite editor."));
  parser.addHelpOption();
  parser.addOption(QCommandLineOption(
      QString::fromLatin1(kIntervalOption),
      QStringLiteral("Write a recovery copy of a changed sprite every SECONDS seconds (%1 to %2; "
                     "default %3). Kept for later starts.")
          .arg(MinAutosaveInterval)
          .arg(MaxAutosaveInterval)
          .arg(DefaultAutosaveInterval),
      QStringLiteral("SECONDS")));
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A sprite file to open."),
                               QStringLiteral("[FILE]"));
}

// Only the first positional argument becomes the file; any others are ignored. Without the option,
// AutosaveInterval stays unset and the result is true.
bool TStartupOptions::Read(const QCommandLineParser &parser, TStartupOptions &options, QString &error) {
  const QStringList files = parser.positionalArguments();
  if (!files.isEmpty())
    options.File = files.first();
  if (!parser.isSet(QString::fromLatin1(kIntervalOption)))
    return true;
  const QString text = parser.value(QString::fromLatin1(kIntervalOption));
  bool ok = false;
  // toInt refuses text such as "10s" or "1.5", and the range check refuses "3" or "90000"; the
  // message quotes the text as it was typed.
  const int seconds = text.toInt(&ok);
  if (!ok || seconds < MinAutosaveInterval || seconds > MaxAutosaveInterval) {
    error = QStringLiteral("--autosave-interval needs a whole number of seconds from %1 to %2 (not \"%3\")")
                .arg(MinAutosaveInterval)
                .arg(MaxAutosaveInterval)
                .arg(text);
    return false;
  }
  options.AutosaveInterval = seconds;
  return true;
}

// With no settings path nothing is read or stored. A given value is written and synced at once:
// after --autosave-interval 30 this returns 30, and a later start without the option reads 30
// back.
int AutosaveIntervalSetting(const std::filesystem::path &settingsFile, std::optional<int> given) {
  if (settingsFile.empty())
    return given.value_or(TStartupOptions::DefaultAutosaveInterval);
  QSettings settings(FromPath(settingsFile), QSettings::IniFormat);
  if (given) {
    settings.setValue(QString::fromLatin1(kIntervalKey), *given);
    settings.sync();
    return *given;
  }
  bool ok = false;
  // A missing or non-numeric key leaves ok false, which gives the default of 60.
  const int stored = settings.value(QString::fromLatin1(kIntervalKey)).toInt(&ok);
  // A value edited out of range by hand is not used.
  return ok && stored >= TStartupOptions::MinAutosaveInterval &&
                 stored <= TStartupOptions::MaxAutosaveInterval
             ? stored
             : TStartupOptions::DefaultAutosaveInterval;
}

std::filesystem::path SettingsFilePath() {
  return StateFilePath("settings.ini");
}

} // namespace kq
