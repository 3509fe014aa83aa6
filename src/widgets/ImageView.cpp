/*
 * Draws one QImage inside a rectangle that PictureRect works out from the stretch, proportional
 * and centre flags. Each setter repaints only on a real change. Core images are converted by
 * copying their pixels.
 */
#include "widgets/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace kq {

QImage ToQImage(const Image &image) {
  if (image.isNull())
    return {};
  // The view wraps the core image's bytes without owning them, with 4 bytes per pixel per row;
  // copy() gives the result its own pixels.
  const QImage view(reinterpret_cast<const uchar *>(image.data()), image.width(), image.height(),
                    static_cast<qsizetype>(image.width()) * 4, QImage::Format_ARGB32);
  return view.copy();
}

TImageView::TImageView(QWidget *parent) : QWidget(parent) {}

void TImageView::SetPicture(const QImage &picture) {
  picture_ = picture;
  update();
}

void TImageView::SetPicture(const Image &picture) {
  SetPicture(ToQImage(picture));
}

void TImageView::SetStretch(bool on) {
  if (stretch_ != on) {
    stretch_ = on;
    update();
  }
}

void TImageView::SetProportional(bool on) {
  if (proportional_ != on) {
    proportional_ = on;
    update();
  }
}

void TImageView::SetCenter(bool on) {
  if (center_ != on) {
    center_ = on;
    update();
  }
}

QRect TImageView::PictureRect() const {
  // 64-bit values, so products such as iw * ch cannot overflow int.
  const qint64 iw = picture_.width();
  const qint64 ih = picture_.height();
  const qint64 cw = width();
  const qint64 ch = height();
  qint64 w = iw;
  qint64 h = ih;
  // Any zero size keeps the picture at its natural size.
  if (iw > 0 && ih > 0 && cw > 0 && ch > 0) {
    const bool tooBig = iw > cw || ih > ch;
    // Scales to fit along the tighter side. For example, a 400x200 picture in a 185x185 view gives
    // 400*185 > 200*185, so w = 185 and h = 200*185/400 = 92.
    if (proportional_ && (stretch_ || tooBig)) {
      if (iw * ch > ih * cw) {
        w = cw;
        h = ih * cw / iw;
      } else {
        h = ch;
        w = iw * ch / ih;
      }
    } else if (stretch_) {
      w = cw;
      h = ch;
    }
  }
  qint64 x = 0;
  qint64 y = 0;
  if (center_) {
    // The offset is negative when an unscaled picture is larger than the widget, which centres it
    // and clips both sides.
    x = (cw - w) / 2;
    y = (ch - h) / 2;
  }
  return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

void TImageView::paintEvent(QPaintEvent *) {
  if (picture_.isNull())
    return;
  QPainter painter(this);
  const QRect target = PictureRect();
  // Shrinking smooths; enlarging keeps the pixels square.
  painter.setRenderHint(QPainter::SmoothPixmapTransform,
                        target.width() < picture_.width() || target.height() < picture_.height());
  painter.drawImage(target, picture_);
}

void TImageView::mousePressEvent(QMouseEvent *event) {
  if (OnMouseDown)
    OnMouseDown(event);
}

void TImageView::mouseMoveEvent(QMouseEvent *event) {
  if (OnMouseMove)
    OnMouseMove(event);
}

} // namespace kq
