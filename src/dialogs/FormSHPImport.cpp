/*
 * A titled dialog with no content of its own yet.
 */
#include "dialogs/FormSHPImport.h"

namespace kq {

TFrmSHPImport::TFrmSHPImport(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" "));
}

} // namespace kq
