#pragma once

#include <QPushButton>

namespace kq {

// A dialog created once and shown again and again starts each time with Ok as its
// default button and the focus on first: Qt lets a focused Cancel take the default
// over, and a dialog shown again gives the focus back to it, so Enter would cancel.
// Called from the dialog's showEvent.
inline void StartWithOk(QPushButton *ok, QWidget *first) {
  first->setFocus(Qt::OtherFocusReason);
  ok->setDefault(true);
}

} // namespace kq
