#pragma once

#include <QPoint>
#include <QScrollArea>

#include <algorithm>

namespace kq {

// One direction of the canvas view: where the sprite lies in the view and how far the
// view scrolls. The view scrolls until either edge of the sprite reaches the view's
// middle, so that any pixel can be brought under any point of the view's inner half
// and a small sprite can sit in the middle. A zoom step at the pointer may need more
// room than that to keep the pixel under it; the range then stretches to hold the
// view where it is, and shrinks back as the view is scrolled towards the sprite.
struct TViewAxis {
  int View = 0;   // the view's length, screen pixels
  int Extent = 0; // the sprite's length on screen
  int Start = 0;  // where the sprite starts in the view (negative when scrolled past it)
  int Low = 0;    // the range of Start the scroll bar spans
  int High = 0;

  void Fit() {
    Low = std::min(View / 2 - Extent, Start);
    High = std::max(View / 2, Start);
  }
  void Centre() {
    Start = (View - Extent) / 2;
    Fit();
  }
  // The view's middle stays on the same point of the sprite.
  void Resize(int view) {
    Start += view / 2 - View / 2;
    View = view;
    Fit();
  }
  // The sprite was scaled from oldZoom to newZoom; the sprite pixel under anchor (a
  // point of the view) stays under it.
  void Rescale(int extent, int oldZoom, int newZoom, int anchor);
  int ContentLength() const { return View + High - Low; }
  int SpriteOffset() const { return High; } // the sprite's place in the content
  int ScrollValue() const { return High - Start; }
  void ScrollTo(int value) {
    Start = High - value;
    Fit();
  }
};

// The scroll area of the canvas: the canvas (the sprite at its zoom) sits in a grey
// content widget with room round it as TViewAxis describes, centred when a sprite is
// shown. The scroll bars are always there, so the view keeps its size.
class TCanvasScrollArea : public QScrollArea {
  Q_OBJECT
public:
  explicit TCanvasScrollArea(QWidget *parent = nullptr);

  // The widget that shows the sprite; the area's content widget becomes its parent.
  void SetCanvas(QWidget *canvas);
  QWidget *Content() const { return widget(); }
  // The canvas has its new size: the sprite is centred in the view.
  void CentreCanvas();
  // The canvas has its size at newZoom, from oldZoom: the sprite pixel under anchor
  // (a point of the view) stays under it.
  void RescaleCanvas(int oldZoom, int newZoom, QPoint anchor);
  // The middle of the view, in the view's coordinates.
  QPoint ViewCentre() const;
  const TViewAxis &AxisX() const { return x_; }
  const TViewAxis &AxisY() const { return y_; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;

private:
  void Place();

  QWidget *canvas_ = nullptr;
  TViewAxis x_, y_;
  bool placing_ = false;
};

} // namespace kq
