#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kq {

// A widget the user types text into (an edit box, a spin box, a text editor): there a
// key is typed, elsewhere it is a command's key.
bool TakesText(const QWidget *widget);

// Installed on a text field: Enter or Escape ends the typing and hands the keyboard
// focus to target, so the keys act as commands again. Enter keeps what was typed (a
// spin box takes the value), Escape too, as leaving the field would.
class TReturnFocusFilter : public QObject {
  Q_OBJECT
public:
  TReturnFocusFilter(QWidget *target, QObject *parent);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QPointer<QWidget> target_;
};

} // namespace kq
