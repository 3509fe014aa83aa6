#include "dialogs/FormAbout.h"

namespace kq {

TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" About"));
}

} // namespace kq
