#pragma once

#include <QDialog>
#include <QString>

namespace kq {

// The tool that moves every frame of a companion file by an offset.
class TFrmChangeOffset : public QDialog {
  Q_OBJECT
public:
  explicit TFrmChangeOffset(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
};

} // namespace kq
