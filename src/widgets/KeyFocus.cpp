/*
 * Tells text-entry widgets apart from the rest, and hands the focus back from a text field when
 * Enter or Escape is pressed.
 */
#include "widgets/KeyFocus.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kq {

bool TakesText(const QWidget *widget) {
  return qobject_cast<const QLineEdit *>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox *>(widget) != nullptr ||
         qobject_cast<const QTextEdit *>(widget) != nullptr ||
         qobject_cast<const QPlainTextEdit *>(widget) != nullptr;
}

TReturnFocusFilter::TReturnFocusFilter(QWidget *target, QObject *parent) : QObject(parent), target_(target) {}

bool TReturnFocusFilter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::KeyPress || target_.isNull())
    return false;
  const int key = static_cast<QKeyEvent *>(event)->key();
  if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter)
    return false;
  // A spin box takes the value typed before the focus leaves it.
  if (auto *spin = qobject_cast<QAbstractSpinBox *>(watched); spin != nullptr && key != Qt::Key_Escape)
    spin->interpretText();
  target_->setFocus(Qt::OtherFocusReason);
  // Returning true consumes the key, so the field does not also handle it.
  return true;
}

} // namespace kq
