#pragma once

#include <QImage>
#include <QSize>
#include <QStyledItemDelegate>

#include <functional>

class QWidget;

namespace kq {

// The cells of the open dialog's file list: the item's picture in the upper part of the
// cell (a folder's icon, or a sprite's thumbnail over the checkerboard, a broken sheet
// when none could be made), the caption (up to three lines) below, the selection in dark
// red with white text.
class TOpenItemDelegate : public QStyledItemDelegate {
public:
  // The thumbnail of sprite number index of the listing (an item's Qt::UserRole; folders
  // have -1), or null when it could not be made.
  using TThumbnail = std::function<const QImage *(int index)>;

  // The icons take parent's style.
  TOpenItemDelegate(TThumbnail thumbnail, QWidget *parent);

  // The grid cell the list lays its items out in.
  static QSize CellSize();

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
  // Draws an item's picture into rect.
  void DrawPicture(QPainter &painter, const QModelIndex &index, const QRect &rect) const;

  TThumbnail thumbnail_;
  QImage checkerboard_, folderIcon_, parentIcon_, brokenIcon_;
};

} // namespace kq
