/*
 * Constructs the offset dialog with a blank title and no controls.
 */
#include "dialogs/FormChangeOffset.h"

namespace kq {

TFrmChangeOffset::TFrmChangeOffset(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" "));
}

} // namespace kq
