/*
 * Constructs the main window with the program's title and a 1024 x 768 starting size.
 */
#include "mainwindow/FormMain.h"

namespace kq {

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent) {
  setWindowTitle(QString::fromLatin1(ProgramTitle));
  resize(1024, 768);
}

} // namespace kq
