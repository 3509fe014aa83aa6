#include "mainwindow/CanvasWidget.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace kq {

namespace {
const QColor kOutside(0x6C, 0x6C, 0x6C);
}

TCanvasWidget::TCanvasWidget(TEditorStuff &editor, QWidget *parent) : QWidget(parent), editor_(editor) {
  // Every pixel is painted by paintEvent; no background erase, no flicker.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setCursor(Qt::CrossCursor);
  setMouseTracking(true);
  editor_.SetListener(this);
}

TCanvasWidget::~TCanvasWidget() {
  editor_.SetListener(nullptr);
}

int TCanvasWidget::ZoomFactor() const {
  return std::max<int>(editor_.Zoom, 1);
}

QRect TCanvasWidget::ScreenRect(int index, const TRect &area) const {
  const Image &picture = editor_.Pictures[static_cast<size_t>(index)].Picture;
  const int z = ZoomFactor();
  const qint64 panelW = static_cast<qint64>(editor_.Width()) * z;
  const qint64 panelH = static_cast<qint64>(editor_.Height()) * z;
  if (picture.width() <= 0 || picture.height() <= 0 || area.Empty())
    return {};
  // A picture is stretched over the whole panel whatever its own resolution.
  const qint64 x0 = area.X * panelW / picture.width();
  const qint64 y0 = area.Y * panelH / picture.height();
  const qint64 x1 = ((area.X + area.W) * panelW + picture.width() - 1) / picture.width();
  const qint64 y1 = ((area.Y + area.H) * panelH + picture.height() - 1) / picture.height();
  return QRect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
               static_cast<int>(y1 - y0));
}

void TCanvasWidget::PictureChanged(int index, const TRect &area) {
  if (editor_.Pictures[static_cast<size_t>(index)].Visible)
    update(ScreenRect(index, area));
}

void TCanvasWidget::PictureVisibilityChanged(int index) {
  // Only the part that can hold visible pixels looks different.
  update(ScreenRect(index, editor_.Pictures[static_cast<size_t>(index)].Content));
}

void TCanvasWidget::BackgroundChanged() {
  update();
}

void TCanvasWidget::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  for (const QRect &rect : event->region())
    PaintRect(painter, rect);
  painted_ += event->region();
}

// The paint order, bottom up: (1) the background tile, (2) pictures drawn under the
// layers, (3) the layer pictures and the side-colour or z-buffer view - these three
// blended by ComposeCanvas at sprite resolution for the exposed part only, then
// enlarged without smoothing - and (4) overlays at their own resolution, stretched
// over the sprite: the selection outline. Nothing is kept at the zoomed size.
void TCanvasWidget::PaintRect(QPainter &painter, const QRect &rect) {
  const int z = ZoomFactor();
  const int w = editor_.Width();
  const int h = editor_.Height();
  const QRect sprite(0, 0, w * z, h * z);
  const QRect inside = rect & sprite;
  if (!editor_.Document || inside.isEmpty()) {
    painter.fillRect(rect, kOutside);
    return;
  }
  if (inside != rect) {
    const QRegion outside = QRegion(rect) - QRegion(inside);
    for (const QRect &r : outside)
      painter.fillRect(r, kOutside);
  }

  // (1) to (3): the sprite pixels under the exposed part.
  const int sx0 = inside.left() / z;
  const int sy0 = inside.top() / z;
  const int sx1 = (inside.right() + z) / z;
  const int sy1 = (inside.bottom() + z) / z;
  const TRect area{sx0, sy0, sx1 - sx0, sy1 - sy0};
  const size_t need = static_cast<size_t>(area.W) * static_cast<size_t>(area.H);
  if (buffer_.size() < need)
    buffer_.resize(need);
  ComposeCanvas(editor_, area, buffer_.data(), static_cast<size_t>(area.W));
  const QImage composed(reinterpret_cast<const uchar *>(buffer_.data()), area.W, area.H, area.W * 4,
                        QImage::Format_RGB32);
  painter.setClipRect(inside);
  painter.drawImage(QRect(sx0 * z, sy0 * z, area.W * z, area.H * z), composed);

  // (4) The selection overlay may have twice the sprite's resolution.
  const TCanvasPicture &overlay = editor_.Pictures[TEditorStuff::SelectionPicture];
  if (overlay.Visible && !overlay.Picture.isNull()) {
    const QImage view(reinterpret_cast<const uchar *>(overlay.Picture.data()), overlay.Picture.width(),
                      overlay.Picture.height(), overlay.Picture.width() * 4, QImage::Format_ARGB32);
    painter.drawImage(sprite, view);
  }
  painter.setClipping(false);
}

void TCanvasWidget::mousePressEvent(QMouseEvent *event) {
  if (OnMouseDown)
    OnMouseDown(event);
}

void TCanvasWidget::mouseMoveEvent(QMouseEvent *event) {
  if (OnMouseMove)
    OnMouseMove(event);
}

void TCanvasWidget::mouseReleaseEvent(QMouseEvent *event) {
  if (OnMouseUp)
    OnMouseUp(event);
}

} // namespace kq
