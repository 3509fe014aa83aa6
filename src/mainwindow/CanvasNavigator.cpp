#include "mainwindow/CanvasNavigator.h"

#include "widgets/KeyFocus.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace kq {

namespace {

constexpr int kNotch = 120; // the wheel's angle delta of one notch

} // namespace

TCanvasNavigator::TCanvasNavigator(QScrollArea *area, QWidget *canvas, QWidget *window)
    : QObject(window), area_(area), canvas_(canvas), window_(window) {
  // Space counts wherever the focus is in the window, so the keys are watched before
  // any widget sees them; the mouse and the wheel only on the canvas and its view.
  QApplication::instance()->installEventFilter(this);
}

void TCanvasNavigator::ScrollBy(int dx, int dy) {
  QScrollBar *h = area_->horizontalScrollBar();
  QScrollBar *v = area_->verticalScrollBar();
  h->setValue(h->value() + dx);
  v->setValue(v->value() + dy);
}

bool TCanvasNavigator::InWindow(QObject *watched) const {
  const auto *w = qobject_cast<const QWidget *>(watched);
  return w != nullptr && w->window() == window_;
}

void TCanvasNavigator::SetSpace(bool held) {
  if (space_ == held)
    return;
  space_ = held;
  if (OnStateChanged)
    OnStateChanged();
}

void TCanvasNavigator::NoteModifierKey(QObject *watched, const QKeyEvent *key, bool down) {
  const Qt::KeyboardModifier bit = key->key() == Qt::Key_Shift     ? Qt::ShiftModifier
                                   : key->key() == Qt::Key_Control ? Qt::ControlModifier
                                                                   : Qt::NoModifier;
  if (bit == Qt::NoModifier || key->isAutoRepeat() || !OnModifiersChanged || !InWindow(watched))
    return;
  // The key's own bit from whether it went down: platforms disagree on whether a
  // modifier key's event already holds it.
  Qt::KeyboardModifiers modifiers = key->modifiers();
  modifiers.setFlag(bit, down);
  OnModifiersChanged(modifiers);
}

bool TCanvasNavigator::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  switch (type) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::WindowDeactivate:
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick:
  case QEvent::MouseMove:
  case QEvent::MouseButtonRelease:
  case QEvent::Wheel:
    break;
  default:
    return false;
  }
  if (area_.isNull() || canvas_.isNull())
    return false;
  const bool onView = watched == canvas_ || watched == area_->viewport();
  switch (type) {
  case QEvent::KeyPress: {
    const auto *key = static_cast<QKeyEvent *>(event);
    NoteModifierKey(watched, key, true);
    if (key->key() != Qt::Key_Space || !InWindow(watched))
      return false;
    if (!space_) {
      const bool chord = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
      // Space is typed in a text field, not held to pan.
      if (chord || TakesText(QApplication::focusWidget()) || (Enabled && !Enabled()))
        return false;
      SetSpace(true);
    }
    return true; // the key's repeats too: no button under the focus is pressed by it
  }
  case QEvent::KeyRelease: {
    const auto *key = static_cast<QKeyEvent *>(event);
    NoteModifierKey(watched, key, false);
    if (key->key() != Qt::Key_Space || !space_ || !InWindow(watched))
      return false;
    if (!key->isAutoRepeat())
      SetSpace(false);
    return true;
  }
  case QEvent::WindowDeactivate:
    // The release would go to another window.
    if (watched == window_) {
      panning_ = false;
      taken_ = {};
      SetSpace(false);
    }
    return false;
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    if (!onView || !space_)
      return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    taken_ |= mouse->button();
    if (mouse->button() == Qt::LeftButton && !panning_) {
      panning_ = true;
      panFrom_ = mouse->globalPosition().toPoint();
      if (OnStateChanged)
        OnStateChanged();
    }
    return true;
  }
  case QEvent::MouseMove: {
    if (!onView || !panning_)
      return false;
    // Global positions: the canvas moves under the pointer while it pans.
    const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    const QPoint delta = at - panFrom_;
    panFrom_ = at;
    ScrollBy(-delta.x(), -delta.y());
    return true;
  }
  case QEvent::MouseButtonRelease: {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (!onView || !(taken_ & mouse->button()))
      return false;
    taken_ &= ~mouse->button();
    if (mouse->button() == Qt::LeftButton && panning_) {
      panning_ = false;
      if (OnStateChanged)
        OnStateChanged();
    }
    return true;
  }
  case QEvent::Wheel:
    // The canvas passes the wheel on to its view, which gets it here.
    return watched == area_->viewport() && Wheel(static_cast<QWheelEvent *>(event));
  default:
    return false;
  }
}

bool TCanvasNavigator::Wheel(QWheelEvent *event) {
  if (Enabled && !Enabled())
    return false;
  const QPoint angle = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    // High-resolution wheels send parts of a notch: a step per whole notch.
    zoomDelta_ += angle.y() != 0 ? angle.y() : angle.x();
    const QPoint at = event->position().toPoint();
    for (; zoomDelta_ >= kNotch; zoomDelta_ -= kNotch)
      if (OnZoomStep)
        OnZoomStep(1, at);
    for (; zoomDelta_ <= -kNotch; zoomDelta_ += kNotch)
      if (OnZoomStep)
        OnZoomStep(-1, at);
    return true;
  }
  // Screen pixels: a touchpad gives them; a wheel notch scrolls a few lines.
  QPoint pixels = event->pixelDelta();
  if (pixels.isNull())
    pixels = angle * QApplication::wheelScrollLines() * area_->verticalScrollBar()->singleStep() / kNotch;
  if (event->modifiers() & Qt::ShiftModifier)
    pixels = QPoint(pixels.y() != 0 ? pixels.y() : pixels.x(), 0);
  ScrollBy(-pixels.x(), -pixels.y());
  return true;
}

} // namespace kq
