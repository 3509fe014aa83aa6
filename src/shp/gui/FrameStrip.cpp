/*
 * Lays out and paints a row of frame cells, each a picture above a number band. Each picture is
 * made through the picture source only when its cell is first drawn, and is then cached. Reset and
 * SetZoom size the widget through FitSize. Invalidate and DropPicturesOutside return cells to
 * Missing and keep cachedBytes_ equal to the bytes the kept pictures hold. Draw, shared by
 * paintEvent and Render, paints the background, picked highlight, numbers, separators and then
 * pictures. A mouse release is mapped to a frame by FrameAt and passed to OnFrameClicked.
 */
#include "shp/gui/FrameStrip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kq {

TFrameStrip::TFrameStrip(QWidget *parent) : QWidget(parent) {
  // Every pixel of the strip is painted here.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Starts as an empty strip: no cells, a widget 0 columns wide and NumberBand rows high.
  Reset(0, 0, 0);
}

void TFrameStrip::SetSeparatorsInBandOnly(bool on) {
  separatorsInBandOnly_ = on;
  update();
}

void TFrameStrip::Reset(int frameCount, int pictureWidth, int pictureHeight) {
  // Negative arguments become 0, so vector sizes and cell widths are never negative.
  frameCount_ = std::max(frameCount, 0);
  pictureWidth_ = std::max(pictureWidth, 0);
  pictureHeight_ = std::max(pictureHeight, 0);
  // pictures_ and states_ always hold frameCount_ entries, one per frame, indexed by frame number.
  pictures_.assign(static_cast<size_t>(frameCount_), QImage());
  states_.assign(static_cast<size_t>(frameCount_), TPictureState::Missing);
  cachedBytes_ = 0;
  picturesMade_ = 0;
  FitSize();
}

void TFrameStrip::FitSize() {
  // Cells beyond Qt's widget size limit (millions of columns) cannot be shown.
  setFixedSize(static_cast<int>(std::min<int64_t>(StripWidth(), QWIDGETSIZE_MAX)), StripHeight());
  update();
}

void TFrameStrip::SetZoom(int zoom) {
  // A zoom below 1 counts as 1, and an unchanged zoom skips the relayout and repaint.
  zoom = std::max(zoom, 1);
  if (zoom == zoom_)
    return;
  zoom_ = zoom;
  FitSize();
}

void TFrameStrip::Invalidate(int first, int count) {
  const int from = std::max(first, 0);
  // The sum is taken in 64 bits so a count near INT_MAX cannot overflow; first -3 with count 5
  // touches frames 0 and 1 only.
  const int to = static_cast<int>(std::min<int64_t>(int64_t{first} + count, frameCount_));
  if (to <= from)
    return;
  for (int k = from; k < to; ++k) {
    const auto i = static_cast<size_t>(k);
    // Subtracting before the image is replaced keeps cachedBytes_ equal to the sizes of the stored
    // pictures; a failed picture is null and counts 0.
    cachedBytes_ -= pictures_[i].sizeInBytes();
    pictures_[i] = QImage();
    states_[i] = TPictureState::Missing;
  }
  const int64_t left = int64_t{from} * CellWidth();
  // With a cell width of 36, frames 1..2 repaint columns 36 to 112: the two cells plus CellMargin
  // columns, clipped to the widget.
  const int64_t right = std::min<int64_t>(int64_t{to} * CellWidth() + CellMargin, width());
  if (left < right)
    update(static_cast<int>(left), 0, static_cast<int>(right - left), height());
}

void TFrameStrip::SetPicked(int first, int count) {
  // A count below 1 counts as 1, so last equals first; first 5 with count 3 gives last 7.
  const int last = static_cast<int>(int64_t{first} + std::max(count, 1) - 1);
  if (first == pickedFirst_ && last == pickedLast_)
    return;
  pickedFirst_ = first;
  pickedLast_ = last;
  // Only the number band changes, so only the rows from pictureHeight_ * zoom_ down, NumberBand
  // high, are repainted.
  update(0, pictureHeight_ * zoom_, width(), NumberBand);
}

bool TFrameStrip::PictureMade(int frame) const {
  // Failed frames count as made, because an attempt was made.
  return frame >= 0 && frame < frameCount_ && states_[static_cast<size_t>(frame)] != TPictureState::Missing;
}

// Not bounds-checked: Draw passes only cellAt-clamped indices. A Missing frame is made once, with
// exceptions from the source swallowed; a Failed one is not retried until it is invalidated or
// dropped.
const QImage &TFrameStrip::Picture(int frame) {
  const auto i = static_cast<size_t>(frame);
  if (states_[i] == TPictureState::Missing) {
    ++picturesMade_;
    QImage picture;
    try {
      if (source_)
        picture = source_(frame);
    } catch (...) {
      picture = QImage(); // a frame that cannot be drawn stays empty
    }
    if (!picture.isNull())
      picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    states_[i] = picture.isNull() ? TPictureState::Failed : TPictureState::Made;
    cachedBytes_ += picture.sizeInBytes();
    pictures_[i] = std::move(picture);
  }
  return pictures_[i];
}

// Every picture outside first..last inclusive, made or failed, is freed and becomes Missing, so it
// is made again when next drawn.
void TFrameStrip::DropPicturesOutside(int first, int last) {
  for (int k = 0; k < frameCount_; ++k) {
    if (k >= first && k <= last)
      continue;
    const auto i = static_cast<size_t>(k);
    if (states_[i] == TPictureState::Missing)
      continue;
    cachedBytes_ -= pictures_[i].sizeInBytes();
    pictures_[i] = QImage();
    states_[i] = TPictureState::Missing;
  }
}

void TFrameStrip::Draw(QPainter &painter, const QRect &rect, const QRect &keep) {
  const int h = pictureHeight_ * zoom_;
  const int stripHeight = StripHeight();
  const QRect pictureRows(rect.left(), 0, rect.width(), h);
  const QRect band(rect.left(), h, rect.width(), NumberBand);
  painter.fillRect(rect & pictureRows, QColor::fromRgb(Silver));
  painter.fillRect(rect & band, QColor::fromRgb(Black));
  painter.fillRect(rect & QRect(0, 0, 2, stripHeight), QColor::fromRgb(Black));
  if (frameCount_ == 0)
    return;

  const int64_t cellWidth = CellWidth();
  const auto cellAt = [&](int64_t x) {
    // Columns outside the strip map to the nearest end cell; cellWidth is at least CellMargin, so
    // the division never sees 0.
    return static_cast<int>(std::clamp<int64_t>(x / cellWidth, 0, frameCount_ - 1));
  };
  // Numbers wider than their cell reach into the next ones.
  painter.setFont(font());
  const QFontMetrics metrics(font());
  // The widest number's width widens the numbered range on both sides. With rect.left 100, a reach
  // of 20 and cells 36 wide, numbering starts at cell 2.
  const int reach = metrics.horizontalAdvance(QString::number(frameCount_ - 1));
  const int firstNumbered = cellAt(std::max<int64_t>(int64_t{rect.left()} - reach, 0));
  const int lastNumbered = cellAt(int64_t{rect.right()} + reach);
  // The text is centred on the row 10 above the strip's bottom, the middle of the 20-row band.
  const int textTop = stripHeight - 10 - metrics.height() / 2;
  painter.save();
  painter.setClipRect(rect & band);
  painter.setPen(Qt::white);
  // The picked frames first: a number may reach into the next cell's band.
  for (int k = std::max(firstNumbered, pickedFirst_); k <= std::min(lastNumbered, pickedLast_); ++k) {
    // Cell 0's highlight starts at column 2 so the two black left columns stay, and every
    // highlight stops before its cell's separator.
    const int64_t left = k == 0 ? 2 : k * cellWidth;
    painter.fillRect(
        QRect(static_cast<int>(left), h, static_cast<int>((k + 1) * cellWidth - 2 - left), NumberBand),
        QColor::fromRgb(Picked));
  }
  for (int k = firstNumbered; k <= lastNumbered; ++k) {
    const int64_t separator = (k + 1) * cellWidth - 2;
    painter.fillRect(QRect(static_cast<int>(separator), h, 2, NumberBand), QColor::fromRgb(Black));
    const QString number = QString::number(k);
    // Each number is centred on its cell's middle column.
    const int64_t left = k * cellWidth + cellWidth / 2 - metrics.horizontalAdvance(number) / 2;
    painter.drawText(static_cast<int>(left), textTop + metrics.ascent(), number);
  }
  painter.restore();

  const int first = cellAt(rect.left());
  const int last = cellAt(rect.right());
  // The cache is trimmed before any new picture is made; cells under keep survive the trim.
  if (cachedBytes_ > CacheBytes)
    DropPicturesOutside(cellAt(keep.left()), cellAt(keep.right()));
  for (int k = first; k <= last; ++k) {
    // With separatorsInBandOnly_ set, the picture rows get no separators.
    if (!separatorsInBandOnly_)
      painter.fillRect(QRect(static_cast<int>((k + 1) * cellWidth - 2), 0, 2, h) & rect,
                       QColor::fromRgb(Black));
    const QImage &picture = Picture(k);
    // A null picture leaves the silver background showing in its cell.
    if (!picture.isNull())
      painter.drawImage(
          QRect(static_cast<int>(k * cellWidth + 2), 0, picture.width() * zoom_, picture.height() * zoom_),
          picture);
  }
}

// Draws rect into an offscreen image translated so rect's top-left lands at (0, 0), then returns
// it unpremultiplied; an image that cannot be allocated comes back null.
QImage TFrameStrip::Render(const QRect &rect) {
  QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return image;
  QPainter painter(&image);
  painter.translate(-rect.topLeft());
  Draw(painter, rect, rect);
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

void TFrameStrip::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  // Qt often repaints part of what is on screen: the rest of it stays cached too.
  Draw(painter, event->rect(), event->rect() | visibleRegion().boundingRect());
}

void TFrameStrip::mouseReleaseEvent(QMouseEvent *event) {
  const QPointF at = event->position();
  // Flooring rather than truncating makes a position of -0.5 fall on column -1, outside the
  // widget.
  const QPoint pixel(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
  // A button let go beside the strip (after a drag) picks nothing.
  if (!OnFrameClicked || !rect().contains(pixel))
    return;
  if (const int frame = FrameAt(pixel.x()); frame >= 0)
    OnFrameClicked(event->button(), frame);
}

int TFrameStrip::FrameAt(int x) const {
  if (x < 0 || CellWidth() <= 0)
    return -1;
  // With cells 36 wide, column 75 lies in frame 2; columns past the last cell give -1.
  const int frame = x / CellWidth();
  return frame < frameCount_ ? frame : -1;
}

} // namespace kq
