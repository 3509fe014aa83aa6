#pragma once

#include <QDialog>
#include <QString>

namespace kq {

// The new-document dialog: size and frame count of a new sprite.
class TFrmNew : public QDialog {
  Q_OBJECT
public:
  explicit TFrmNew(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
};

} // namespace kq
