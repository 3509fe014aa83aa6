#include "mainwindow/FormMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(kq::TFrmMain::ProgramTitle));
  kq::TFrmMain window;
  window.show();
  return QApplication::exec();
}
