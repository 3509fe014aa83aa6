#include "dialogs/FormSaveOptions.h"

namespace kq {

TFrmSaveOptions::TFrmSaveOptions(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Save Options"));
}

} // namespace kq
