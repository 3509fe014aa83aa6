#include "shp/gui/StripBox.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QWheelEvent>

namespace kq {

TStripBox::TStripBox(QWidget *parent) : QScrollArea(parent) {
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TStripBox::wheelEvent(QWheelEvent *event) {
  // The horizontal bar takes the wheel's turn as its own step, up or left alike.
  QCoreApplication::sendEvent(horizontalScrollBar(), event);
}

} // namespace kq
