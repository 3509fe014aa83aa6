#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One QApplication for every GUI test. Without a display the widgets still work on
// Qt's offscreen platform, also when the test list is read at build time.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // The windows keep state (recovery copies, settings) in the user's folders: here
  // they go to a private folder that is removed at the end.
  QTemporaryDir home;
  qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
  qputenv("APPDATA", home.filePath(QStringLiteral("appdata")).toLocal8Bit());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
