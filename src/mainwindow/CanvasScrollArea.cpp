#include "mainwindow/CanvasScrollArea.h"

#include "widgets/QtChild.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

namespace kq {

void TViewAxis::Rescale(int extent, int oldZoom, int newZoom, int anchor) {
  Extent = extent;
  if (oldZoom > 0 && newZoom > 0) {
    // The point under the anchor in sprite pixels, with its place inside the pixel...
    const double pos = (anchor - Start + 0.5) / oldZoom;
    // ...lands in the same pixel after the zoom.
    Start = anchor - static_cast<int>(std::floor(pos * newZoom));
  }
  Fit();
}

TCanvasScrollArea::TCanvasScrollArea(QWidget *parent) : QScrollArea(parent) {
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto *content = MakeChild<QWidget>(static_cast<QWidget *>(nullptr));
  content->setAutoFillBackground(false); // the viewport's grey shows through
  setWidget(content);
  x_.View = viewport()->width();
  y_.View = viewport()->height();
  Place();
}

void TCanvasScrollArea::SetCanvas(QWidget *canvas) {
  canvas_ = canvas;
  canvas_->setParent(widget());
  CentreCanvas();
}

QPoint TCanvasScrollArea::ViewCentre() const {
  return {viewport()->width() / 2, viewport()->height() / 2};
}

void TCanvasScrollArea::CentreCanvas() {
  const bool shown = canvas_ != nullptr && !canvas_->isHidden();
  x_.View = viewport()->width();
  y_.View = viewport()->height();
  x_.Extent = shown ? canvas_->width() : 0;
  y_.Extent = shown ? canvas_->height() : 0;
  x_.Centre();
  y_.Centre();
  Place();
}

void TCanvasScrollArea::RescaleCanvas(int oldZoom, int newZoom, QPoint anchor) {
  if (canvas_ == nullptr)
    return;
  x_.Rescale(canvas_->width(), oldZoom, newZoom, anchor.x());
  y_.Rescale(canvas_->height(), oldZoom, newZoom, anchor.y());
  Place();
}

void TCanvasScrollArea::Place() {
  placing_ = true;
  widget()->setFixedSize(x_.ContentLength(), y_.ContentLength());
  if (canvas_ != nullptr)
    canvas_->move(x_.SpriteOffset(), y_.SpriteOffset());
  for (auto [bar, axis] : {std::pair{horizontalScrollBar(), &x_}, std::pair{verticalScrollBar(), &y_}}) {
    bar->setRange(0, axis->High - axis->Low);
    bar->setPageStep(axis->View);
    bar->setValue(axis->ScrollValue());
  }
  widget()->move(-x_.ScrollValue(), -y_.ScrollValue());
  placing_ = false;
}

void TCanvasScrollArea::resizeEvent(QResizeEvent *event) {
  placing_ = true; // the base clamps the bars to the old content: no scroll of the user's
  QScrollArea::resizeEvent(event);
  placing_ = false;
  x_.Resize(viewport()->width());
  y_.Resize(viewport()->height());
  Place();
}

void TCanvasScrollArea::scrollContentsBy(int dx, int dy) {
  QScrollArea::scrollContentsBy(dx, dy);
  if (placing_)
    return;
  // The user scrolled: room the view no longer uses beyond the usual goes.
  const int lowX = x_.Low, lowY = y_.Low, highX = x_.High, highY = y_.High;
  x_.ScrollTo(horizontalScrollBar()->value());
  y_.ScrollTo(verticalScrollBar()->value());
  if (x_.Low != lowX || x_.High != highX || y_.Low != lowY || y_.High != highY)
    Place();
}

} // namespace kq
