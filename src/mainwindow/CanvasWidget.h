#pragma once

#include "editor/core/EdUnit.h"

#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace kq {

// The canvas: one widget that paints, for the exposed part only, the background tile
// and every visible picture of the editor state in stacking order, each sprite pixel
// as a Zoom x Zoom square, blended by alpha. Its size is Width x Zoom by
// Height x Zoom; the main window sets it.
class TCanvasWidget : public QWidget, public TCanvasListener {
  Q_OBJECT
public:
  explicit TCanvasWidget(TEditorStuff &editor, QWidget *parent = nullptr);
  ~TCanvasWidget() override;

  void PictureChanged(int index, const TRect &area) override;
  void PictureVisibilityChanged(int index) override;
  void BackgroundChanged() override;

  // The screen rectangle that shows an area of a picture's pixels.
  QRect ScreenRect(int index, const TRect &area) const;

  // Mouse handlers (the drawing tools), in screen pixels of the canvas.
  std::function<void(QMouseEvent *)> OnMouseDown;
  std::function<void(QMouseEvent *)> OnMouseMove;
  std::function<void(QMouseEvent *)> OnMouseUp;

  // Everything painted since the last reset, for tests and measurements.
  const QRegion &PaintedRegion() const { return painted_; }
  void ResetPaintedRegion() { painted_ = QRegion(); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  int ZoomFactor() const;
  void PaintRect(QPainter &painter, const QRect &rect);

  TEditorStuff &editor_;
  std::vector<uint32_t> buffer_;
  QRegion painted_;
};

} // namespace kq
