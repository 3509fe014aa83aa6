#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

namespace kq {

// The new-document dialog: size and frame count of a new sprite. The fields keep
// their texts between uses, so the last size entered is offered again.
class TFrmNew : public QDialog {
  Q_OBJECT
public:
  explicit TFrmNew(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;

  QLineEdit *WidthEdit = nullptr;
  QLineEdit *HeightEdit = nullptr;
  QLineEdit *FrameEdit = nullptr;
  QPushButton *Button2 = nullptr; // Ok
  QPushButton *Button1 = nullptr; // Cancel

  // Keeps only the digits of the edit's text.
  void HeightEditChange(QLineEdit *edit);
  // Ok is offered only while every field holds a number of 1 or more, so that New
  // never closes the open sprite for a size it cannot make.
  void UpdateOkButton();
  void Button2Click();
  void Button1Click();

  // The field's value (0 when empty).
  static int FieldValue(const QLineEdit *edit);

protected:
  void showEvent(QShowEvent *event) override;
};

} // namespace kq
