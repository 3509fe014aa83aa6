#pragma once

#include <QObject>

class QLineEdit;

namespace kq {

// Lets only digits be typed into an edit box: a typed printable character that is not
// 0 to 9 is dropped, so no minus sign gets in (unless AllowMinus, for boxes of amounts
// that may be negative). Control keys (backspace, Enter, Tab,
// Delete, the arrows) and shortcuts such as Ctrl+V pass, so text pasted into the box
// reaches it as it is.
class TDigitKeyFilter : public QObject {
  Q_OBJECT
public:
  explicit TDigitKeyFilter(QObject *parent = nullptr) : QObject(parent) {}

  // Installs a filter owned by the edit box on it.
  static TDigitKeyFilter *Install(QLineEdit *edit);

  bool AllowMinus = false;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kq
