/*
 * Sets up the left-edge tool bar: vertical, fixed in place, icons only, no margins.
 */
#include "mainwindow/VertToolbar.h"

namespace kq {

TVerticalToolBar::TVerticalToolBar(QWidget *parent) : QToolBar(parent) {
  setOrientation(Qt::Vertical);
  setMovable(false);
  setFloatable(false);
  setToolButtonStyle(Qt::ToolButtonIconOnly);
  setContentsMargins(0, 0, 0, 0);
}

} // namespace kq
