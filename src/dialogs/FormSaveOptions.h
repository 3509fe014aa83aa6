#pragma once

#include <QDialog>
#include <QString>

namespace kq {

// The companion-file save options with a preview of the converted frames.
class TFrmSaveOptions : public QDialog {
  Q_OBJECT
public:
  explicit TFrmSaveOptions(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
};

} // namespace kq
