/*
 * Drops typed printable characters other than digits before the edit box sees them, through an
 * event filter that the box itself owns.
 */
#include "widgets/DigitKeyFilter.h"

#include "widgets/QtChild.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kq {

TDigitKeyFilter *TDigitKeyFilter::Install(QLineEdit *edit) {
  auto *filter = MakeChild<TDigitKeyFilter>(edit);
  edit->installEventFilter(filter);
  return filter;
}

bool TDigitKeyFilter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keys with Ctrl, Alt or Meta held pass, so shortcuts such as Ctrl+V go through; Shift is not
    // among these modifiers.
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = key->text();
    if (!text.isEmpty() && (key->modifiers() & chords) == 0) {
      const QChar c = text.front();
      // Returning true swallows the key; text that is not printable, such as a backspace, passes
      // on.
      if (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
          !(AllowMinus && c == QLatin1Char('-')))
        return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

} // namespace kq
