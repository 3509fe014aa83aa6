#pragma once

#include <QDialog>
#include <QString>

namespace kq {

// The SHP import: SHP frames mapped onto the frames of a companion-file sprite.
class TFrmSHPImport : public QDialog {
  Q_OBJECT
public:
  explicit TFrmSHPImport(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
};

} // namespace kq
