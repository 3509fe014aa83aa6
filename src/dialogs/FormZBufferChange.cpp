/*
 * Creates the z-buffer range dialog, setting only its window title.
 */
#include "dialogs/FormZBufferChange.h"

namespace kq {

TFrmZBufferChange::TFrmZBufferChange(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Change ZBuffer Min/Max"));
}

} // namespace kq
