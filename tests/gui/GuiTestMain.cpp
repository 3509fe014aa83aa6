#include "support/PrivateUserFolders.h"
#include "support/TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

// One QApplication for every GUI test. Without a display the widgets still work on
// Qt's offscreen platform, also when the test list is read at build time.
int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  const kqtest::TempDir userFolders;
  kqtest::UsePrivateUserFolders(userFolders.path());
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
