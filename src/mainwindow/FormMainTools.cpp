// Canvas mouse input and the drawing tools.
#include "mainwindow/FormMain.h"

#include <QLabel>

namespace kq {

void TFrmMain::PencilButtonClick(int tag) {
  Ed.Tool = static_cast<uint8_t>(tag);
}

void TFrmMain::LayerMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y) {
  (void)button;
  (void)buttons;
  (void)x;
  (void)y;
}

void TFrmMain::LayerMouseMove(Qt::MouseButtons buttons, int x, int y) {
  (void)buttons;
  if (Ed.Zoom == 0)
    return;
  // The sprite pixel under the pointer, not clamped: a drag may leave the canvas.
  StatusPanels[0]->setText(QStringLiteral("%1,%2").arg(x / Ed.Zoom).arg(y / Ed.Zoom));
}

} // namespace kq
