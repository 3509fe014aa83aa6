#include "widgets/DigitKeyFilter.h"

#include "widgets/QtChild.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace kq {

void TDigitKeyFilter::Install(QLineEdit *edit) {
  edit->installEventFilter(MakeChild<TDigitKeyFilter>(edit));
}

bool TDigitKeyFilter::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = key->text();
    if (!text.isEmpty() && (key->modifiers() & chords) == 0) {
      const QChar c = text.front();
      if (c.isPrint() && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

} // namespace kq
