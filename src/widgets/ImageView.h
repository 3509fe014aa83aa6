#pragma once

#include "raster/Image.h"

#include <QImage>
#include <QWidget>

#include <functional>

namespace kq {

// A widget that shows one picture with alpha, like an image control: at its own size
// or stretched over the widget (keeping its proportions when asked), optionally
// centred. It fills no background, so whatever lies below shows through.
class TImageView : public QWidget {
  Q_OBJECT
public:
  explicit TImageView(QWidget *parent = nullptr);

  void SetPicture(const QImage &picture);
  void SetPicture(const Image &picture);
  const QImage &Picture() const { return picture_; }

  void SetStretch(bool on);
  void SetProportional(bool on);
  void SetCenter(bool on);
  bool Stretch() const { return stretch_; }

  // Where the picture lands in widget coordinates.
  QRect PictureRect() const;

  // Mouse handlers, in widget coordinates.
  std::function<void(QMouseEvent *)> OnMouseDown;
  std::function<void(QMouseEvent *)> OnMouseMove;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

private:
  QImage picture_;
  bool stretch_ = false;
  bool proportional_ = false;
  bool center_ = false;
};

// A copy of a core image as a QImage (both are 0xAARRGGBB straight alpha).
QImage ToQImage(const Image &image);

} // namespace kq
