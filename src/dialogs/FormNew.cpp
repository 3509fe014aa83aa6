#include "dialogs/FormNew.h"

namespace kq {

TFrmNew::TFrmNew(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" New"));
}

} // namespace kq
