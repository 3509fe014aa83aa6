#include "dialogs/FormOpen.h"

namespace kq {

TFrmOpen::TFrmOpen(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Open File"));
}

} // namespace kq
