#include "shp/gui/StripBox.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace kq {

TStripBox::TStripBox(QWidget *parent) : QScrollArea(parent) {
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The dialog shares its room out by stretch alone: the size the strip has now (which
  // follows the room through its zoom) must not feed back into the room it gets.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
}

void TStripBox::wheelEvent(QWheelEvent *event) {
  // The horizontal bar takes the wheel's turn as its own step, up or left alike.
  QCoreApplication::sendEvent(horizontalScrollBar(), event);
}

} // namespace kq
