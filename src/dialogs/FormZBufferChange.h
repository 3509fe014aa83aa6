#pragma once

#include <QDialog>
#include <QString>

namespace kq {

// The tool that rescales the depths of a z-buffer file to a new range.
class TFrmZBufferChange : public QDialog {
  Q_OBJECT
public:
  explicit TFrmZBufferChange(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
};

} // namespace kq
