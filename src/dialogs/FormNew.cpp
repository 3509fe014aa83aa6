/*
 * Builds the new-sprite dialog with three digit-only fields and Ok/Cancel, and keeps Ok enabled
 * only while width, height and frame count are each at least 1. Every field's text change runs
 * HeightEditChange, which strips non-digits and then re-checks Ok through UpdateOkButton. Ok sets
 * Accepted before closing, and showEvent clears it each time the dialog opens, so the caller reads
 * the result of the latest showing only.
 */
#include "dialogs/FormNew.h"

#include "widgets/DialogStart.h"
#include "widgets/QtChild.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kq {

TFrmNew::TFrmNew(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" New"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(164, 149);

  auto *outer = MakeChild<QVBoxLayout>(this);
  outer->setContentsMargins(10, 10, 10, 8);
  auto *form = MakeChild<QFormLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(form);
  // All three fields share this setup; the 4-character limit keeps each value at 9999 or less,
  // which FieldValue relies on.
  auto makeEdit = [&](const char *label, const char *text) {
    auto *edit = MakeChild<QLineEdit>(this);
    edit->setText(QString::fromLatin1(text));
    edit->setMaxLength(4);
    edit->setFixedWidth(70);
    form->addRow(QString::fromLatin1(label), edit);
    // Every field, not only Height, is routed to HeightEditChange with itself as the argument.
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { HeightEditChange(edit); });
    return edit;
  };
  WidthEdit = makeEdit("Width", "100");
  HeightEdit = makeEdit("Height", "100");
  FrameEdit = makeEdit("Frames", "8");

  outer->addStretch(1);
  auto *line = MakeChild<QFrame>(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  outer->addWidget(line);
  auto *buttons = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(buttons);
  Button2 = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  Button1 = MakeChild<QPushButton>(this, QStringLiteral("Cancel"));
  // Ok is the default button, so Return in a field presses it; Button2Click still checks that it
  // is enabled.
  Button2->setDefault(true);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  connect(Button2, &QPushButton::clicked, this, &TFrmNew::Button2Click);
  connect(Button1, &QPushButton::clicked, this, &TFrmNew::Button1Click);
  UpdateOkButton();
}

void TFrmNew::HeightEditChange(QLineEdit *edit) {
  QString digits;
  for (const QChar c : edit->text())
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
      digits += c;
  if (digits != edit->text())
    edit->setText(digits); // fires this handler once more, with nothing left to drop
  UpdateOkButton();
}

int TFrmNew::FieldValue(const QLineEdit *edit) {
  return edit->text().toInt(); // at most 4 digits: no overflow; empty gives 0
}

void TFrmNew::UpdateOkButton() {
  Button2->setEnabled(FieldValue(WidthEdit) >= 1 && FieldValue(HeightEdit) >= 1 &&
                      FieldValue(FrameEdit) >= 1);
}

void TFrmNew::Button2Click() {
  // A direct call while a field is empty or 0 returns without accepting.
  if (!Button2->isEnabled())
    return;
  Accepted = true;
  accept();
}

void TFrmNew::Button1Click() {
  reject();
}

void TFrmNew::showEvent(QShowEvent *event) {
  Accepted = false;
  // The fields keep their texts from the last use, so Ok is re-checked against them before the
  // dialog shows.
  UpdateOkButton();
  StartWithOk(Button2, WidthEdit);
  QDialog::showEvent(event);
}

} // namespace kq
