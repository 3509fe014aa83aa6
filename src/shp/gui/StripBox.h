#pragma once

#include <QScrollArea>

namespace kq {

// The scroll box of a frame strip. A strip runs sideways only, so the mouse wheel
// moves the strip under the pointer left and right instead of doing nothing.
class TStripBox : public QScrollArea {
  Q_OBJECT
public:
  explicit TStripBox(QWidget *parent = nullptr);

protected:
  void wheelEvent(QWheelEvent *event) override;
};

} // namespace kq
