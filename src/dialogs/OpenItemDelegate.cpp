/*
 * Paints each grid cell of the open dialog's file list. paint fills the selection, calls
 * DrawPicture for a fixed-height strip at the top, then wraps the caption beneath it. DrawPicture
 * picks a folder icon, a broken-file icon or a thumbnail fetched through the callback given at
 * construction. The checkerboard and all three icons are built once in the constructor and reused
 * for every cell.
 */
#include "dialogs/OpenItemDelegate.h"

#include "raster/Checker.h"
#include "widgets/ImageView.h"

#include <QPainter>
#include <QStyle>
#include <QWidget>

#include <cmath>
#include <utility>

namespace kq {

namespace {

constexpr int kCellWidth = 100;
constexpr int kCellHeight = 120;
constexpr int kImageHeight = 76;
// 192 is larger than any picture strip (92 x 76 in a 100-wide cell), so the checkerboard can
// always be cropped from its top-left corner.
constexpr int kCheckerSize = 192;
const QColor kSelection(128, 0, 0);

// Where a picture of w x h lands in rect: natural size when it fits, else scaled to
// the rectangle's width (wide pictures) or height, centred.
QRect FitRect(int w, int h, const QRect &rect) {
  const int W = rect.width();
  const int H = rect.height();
  int fw = w;
  int fh = h;
  if (w <= 0 || h <= 0)
    return {};
  // A picture keeps its natural size only when it is strictly smaller on both axes; an exact fit
  // is also rescaled.
  if (!(w < W && h < H)) {
    // A 200 x 100 picture in a 92 x 76 strip is wider than tall, so it becomes 92 x 46, placed at
    // x offset 0 and y offset (76 - 46) / 2 = 15. Square pictures take the height branch.
    if (w > h) {
      fw = W;
      fh = static_cast<int>(std::lround(double(h) / w * W));
    } else {
      fh = H;
      fw = static_cast<int>(std::lround(double(w) / h * H));
    }
  }
  return {rect.x() + (W - fw) / 2, rect.y() + (H - fh) / 2, fw, fh};
}

QImage IconImage(QStyle::StandardPixmap which, const QWidget *widget) {
  // The icon is taken from the widget's style at 48 x 48 and converted so that it can be drawn
  // like a thumbnail.
  return widget->style()->standardIcon(which, nullptr, widget).pixmap(48, 48).toImage();
}

// A sheet with a red cross: a file whose thumbnail could not be made.
QImage BrokenFileIcon() {
  // The transparent ARGB background lets only the sheet and the cross show over the cell.
  QImage icon(48, 48, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 90, 90), 2));
  p.setBrush(Qt::white);
  p.drawRect(10, 4, 28, 40);
  p.setPen(QPen(QColor(200, 0, 0), 4));
  p.drawLine(16, 14, 32, 34);
  p.drawLine(32, 14, 16, 34);
  return icon;
}

} // namespace

// parent must not be null, because IconImage asks it for its style.
TOpenItemDelegate::TOpenItemDelegate(TThumbnail thumbnail, QWidget *parent)
    : QStyledItemDelegate(parent), thumbnail_(std::move(thumbnail)),
      checkerboard_(ToQImage(TileToSize(Checker8(), kCheckerSize, kCheckerSize))),
      folderIcon_(IconImage(QStyle::SP_DirIcon, parent)),
      parentIcon_(IconImage(QStyle::SP_FileDialogToParent, parent)), brokenIcon_(BrokenFileIcon()) {}

QSize TOpenItemDelegate::CellSize() {
  return {kCellWidth, kCellHeight};
}

void TOpenItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const {
  const QRect cell = option.rect;
  // save and restore keep this cell's pen and font changes from carrying over to the next item.
  painter->save();
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  if (selected)
    painter->fillRect(cell.adjusted(1, 1, -1, -1), kSelection);
  // In a 100 x 120 cell at y 0, the strip is 92 x 76 with its bottom at y 79.
  const QRect imageRect(cell.x() + 4, cell.y() + 4, cell.width() - 8, kImageHeight);
  DrawPicture(*painter, index, imageRect);
  // Continuing that cell, the caption box starts at y 82 and is 119 - 79 - 4 = 36 pixels high.
  // TextWrapAnywhere breaks long names in the middle of a word.
  const QRect textRect(cell.x() + 2, imageRect.bottom() + 3, cell.width() - 4,
                       cell.bottom() - imageRect.bottom() - 4);
  painter->setPen(selected ? QColor(Qt::white) : option.palette.color(QPalette::Text));
  painter->setFont(option.font);
  painter->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere,
                    index.data(Qt::DisplayRole).toString());
  painter->restore();
}

QSize TOpenItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const {
  // The hint is 4 pixels smaller than CellSize on each axis.
  return {kCellWidth - 4, kCellHeight - 4};
}

void TOpenItemDelegate::DrawPicture(QPainter &painter, const QModelIndex &index, const QRect &rect) const {
  const int number = index.data(Qt::UserRole).toInt();
  // A negative number marks a folder; the entry named ".." gets the parent-folder icon.
  if (number < 0) {
    const QImage &icon =
        index.data(Qt::DisplayRole).toString() == QLatin1String("..") ? parentIcon_ : folderIcon_;
    painter.drawImage(FitRect(icon.width(), icon.height(), rect), icon);
    return;
  }
  const QImage *thumb = thumbnail_(number);
  // A null thumbnail shows the broken-file icon, with no checkerboard behind it.
  if (thumb == nullptr) {
    painter.drawImage(FitRect(brokenIcon_.width(), brokenIcon_.height(), rect), brokenIcon_);
    return;
  }
  // The checkerboard fills the whole strip, not just the picture's target rectangle.
  painter.drawImage(rect.topLeft(), checkerboard_, QRect(0, 0, rect.width(), rect.height()));
  const QRect target = FitRect(thumb->width(), thumb->height(), rect);
  // FitRect never enlarges, so smoothing is switched on only when the thumbnail is shrunk;
  // otherwise it is drawn pixel for pixel.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, target.width() < thumb->width());
  painter.drawImage(target, *thumb);
}

} // namespace kq
