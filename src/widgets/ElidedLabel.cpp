/*
 * A QLabel that shows a cut-down copy of full_, recomputed by Elide whenever the text or the width
 * changes. sizeHint asks for the whole text, while the Ignored horizontal policy lets layouts give
 * the label less.
 */
#include "widgets/ElidedLabel.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace kq {

TElidedLabel::TElidedLabel(QWidget *parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // Plain text, so the characters that are measured are the ones that get drawn.
  setTextFormat(Qt::PlainText);
}

void TElidedLabel::SetFullText(const QString &text, const QString &note) {
  full_ = text;
  setToolTip(note.isEmpty() ? text : text + QStringLiteral("\n") + note);
  updateGeometry();
  Elide();
}

QSize TElidedLabel::minimumSizeHint() const {
  const QFontMetrics metrics(font());
  // The smallest width it asks for is four ellipsis widths.
  return {metrics.horizontalAdvance(QStringLiteral("…")) * 4, QLabel::minimumSizeHint().height()};
}

QSize TElidedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins m = contentsMargins();
  return {metrics.horizontalAdvance(full_) + m.left() + m.right() + 2 * margin() + 2,
          QLabel::sizeHint().height()};
}

void TElidedLabel::resizeEvent(QResizeEvent *event) {
  QLabel::resizeEvent(event);
  Elide();
}

void TElidedLabel::Elide() {
  const QFontMetrics metrics(font());
  // Room is the content width minus the margin on both sides.
  const int room = contentsRect().width() - 2 * margin();
  const QString shown =
      metrics.horizontalAdvance(full_) <= room ? full_ : metrics.elidedText(full_, Qt::ElideRight, room);
  // QLabel::setText is called directly, so full_ is kept, and only on a change, which avoids
  // needless repaints.
  if (shown != text())
    QLabel::setText(shown);
}

} // namespace kq
