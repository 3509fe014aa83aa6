#pragma once

#include <QDialog>
#include <QString>

namespace kq {

// The open dialog with thumbnails and an animated preview.
class TFrmOpen : public QDialog {
  Q_OBJECT
public:
  explicit TFrmOpen(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;
  // The file the user picked.
  QString ChosenFile;
};

} // namespace kq
