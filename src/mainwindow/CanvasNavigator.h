#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>

#include <functional>

class QWidget;
class QKeyEvent;
class QWheelEvent;

namespace kq {

// Moving around the canvas view. The wheel scrolls (Shift+wheel sideways), Ctrl+wheel
// asks for one zoom step per notch at the pointer, and a left-button drag while Space
// is held pans. While Space is held the canvas's tools get no button presses. Space is
// taken wherever the keyboard focus is in the window, except in text fields.
class TCanvasNavigator : public QObject {
  Q_OBJECT
public:
  // area: the scroll area whose widget is canvas; window: the window whose keys count.
  TCanvasNavigator(QScrollArea *area, QWidget *canvas, QWidget *window);

  // One step in (+1) or out (-1) at a point of the view (viewport coordinates).
  std::function<void(int step, QPoint viewportPos)> OnZoomStep;
  // Space went down or up, or a pan started or ended: the cursor follows.
  std::function<void()> OnStateChanged;
  // Whether the canvas is there to move around (a document is shown).
  std::function<bool()> Enabled;
  // Shift or Ctrl went down or up in the window (a shape being dragged follows them).
  std::function<void(Qt::KeyboardModifiers)> OnModifiersChanged;

  bool SpaceHeld() const { return space_; }
  bool Panning() const { return panning_; }
  // Scrolls the view by screen pixels (positive: towards the right and the bottom).
  void ScrollBy(int dx, int dy);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool Wheel(QWheelEvent *event);
  void NoteModifierKey(QObject *watched, const QKeyEvent *key, bool down);
  void SetSpace(bool held);
  bool InWindow(QObject *watched) const;

  // The filter sees the application's events, also while the window is being taken
  // down: the widgets are watched, not owned.
  QPointer<QScrollArea> area_;
  QPointer<QWidget> canvas_;
  QWidget *window_;
  bool space_ = false;
  bool panning_ = false;
  // Buttons whose press went to panning, not to the tools: their release does too.
  Qt::MouseButtons taken_;
  QPoint panFrom_;
  int zoomDelta_ = 0;
};

} // namespace kq
