/*
 * Reads and writes the animation and view settings under fixed keys in an INI file through
 * QSettings. Load falls back to the struct's default for each value that is missing or unusable.
 */
#include "mainwindow/AnimationSettings.h"

#include "widgets/PathText.h"

#include <QSettings>

namespace kq {

namespace {

constexpr const char *kFpsKey = "Animation/PlaybackFps";
constexpr const char *kOnionKey = "Animation/OnionSkin";
constexpr const char *kCheckerKey = "View/Checkerboard"; // "light" or "dark"

} // namespace

TAnimationSettings TAnimationSettings::Load(const std::filesystem::path &file) {
  TAnimationSettings stored;
  if (file.empty())
    return stored;
  const QSettings settings(FromPath(file), QSettings::IniFormat);
  bool ok = false;
  // toInt sets ok to false for a missing or non-numeric value; that case, or a number outside
  // MinFps to MaxFps such as 0, keeps DefaultFps.
  const int fps = settings.value(QString::fromLatin1(kFpsKey)).toInt(&ok);
  // A value edited out of range by hand is not used.
  if (ok && fps >= MinFps && fps <= MaxFps)
    stored.Fps = fps;
  stored.OnionSkin = settings.value(QString::fromLatin1(kOnionKey), false).toBool();
  // Any value other than "dark", a missing one included, gives the light checkerboard.
  stored.DarkChecker = settings.value(QString::fromLatin1(kCheckerKey)).toString() == QStringLiteral("dark");
  return stored;
}

void TAnimationSettings::Save(const std::filesystem::path &file) const {
  if (file.empty())
    return;
  QSettings settings(FromPath(file), QSettings::IniFormat);
  settings.setValue(QString::fromLatin1(kFpsKey), Fps);
  settings.setValue(QString::fromLatin1(kOnionKey), OnionSkin);
  settings.setValue(QString::fromLatin1(kCheckerKey),
                    DarkChecker ? QStringLiteral("dark") : QStringLiteral("light"));
  // Writes to the file now rather than when settings goes out of scope.
  settings.sync();
}

} // namespace kq
