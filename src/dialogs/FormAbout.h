#pragma once

#include <QDialog>
#include <QString>

namespace kq {

// The about box.
class TFrmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFrmAbout(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
};

} // namespace kq
