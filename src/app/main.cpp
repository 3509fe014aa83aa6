#include "mainwindow/AppForms.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/PathText.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char *argv[]) {
  QApplication app(argc, argv);
  kq::TAppForms forms;
  kq::TFrmMain &window = *forms.Main;
  window.show();
  // A sprite named on the command line (or by a file manager's "open with") is shown at once.
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() > 1) {
    const std::filesystem::path file = kq::ToPath(arguments.at(1));
    window.RunCommand([&] { window.OpenFile(file); });
  }
  return QApplication::exec();
}
