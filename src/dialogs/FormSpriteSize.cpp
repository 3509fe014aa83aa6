/*
 * Builds the two sprite-sizing dialogs, each a form over an Ok/Cancel row that AddButtons appends.
 * The caller runs a dialog, then checks Accepted and reads its answer. Canvas Size keeps two spin
 * boxes plus a 3 x 3 grid of exclusive anchor buttons, and AnchorIndex returns the checked
 * button's id. Scale keeps one combo box, and Up and Factor both decode its current index.
 */
#include "dialogs/FormSpriteSize.h"

#include "widgets/QtChild.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kq {

namespace {

// Ok and Cancel at the bottom; Ok sets Accepted.
template <class Dialog> QPushButton *AddButtons(Dialog *dialog, QVBoxLayout *outer) {
  auto *buttons = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(buttons);
  auto *ok = MakeChild<QPushButton>(dialog, QStringLiteral("Ok"));
  auto *cancel = MakeChild<QPushButton>(dialog, QStringLiteral("Cancel"));
  // As default button, Ok also answers Enter, so pressing Enter sets Accepted just as a click
  // does.
  ok->setDefault(true);
  // The stretch pushes Ok and Cancel to the right edge.
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  // Accepted is set before accept() so that it is already true when the dialog returns; Cancel and
  // closing the window leave it false.
  QObject::connect(ok, &QPushButton::clicked, dialog, [dialog] {
    dialog->Accepted = true;
    dialog->accept();
  });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  return ok;
}

} // namespace

TFrmCanvasSize::TFrmCanvasSize(int width, int height, QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Canvas Size"));
  auto *outer = MakeChild<QVBoxLayout>(this);
  auto *form = MakeChild<QFormLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(form);
  auto spin = [this](int value) {
    auto *box = MakeChild<QSpinBox>(this);
    // Both sides are limited to 1..65535, so a zero or negative size can never be entered.
    box->setRange(1, 65535);
    box->setValue(value);
    return box;
  };
  WidthEdit = spin(width);
  HeightEdit = spin(height);
  form->addRow(QStringLiteral("Width"), WidthEdit);
  form->addRow(QStringLiteral("Height"), HeightEdit);
  auto *grid = MakeChild<QGridLayout>(static_cast<QWidget *>(nullptr));
  grid->setSpacing(2);
  Anchors = MakeChild<QButtonGroup>(this);
  // The arrows run in reading order, so button i sits at row i / 3, column i % 3; for example 5 is
  // row 1, column 2, the right arrow.
  static const char *const arrows[9] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25cf",
                                        "\u2192", "\u2199", "\u2193", "\u2198"};
  for (int i = 0; i < 9; ++i) {
    auto *b = MakeChild<QToolButton>(this);
    b->setText(QString::fromUtf8(arrows[i]));
    b->setCheckable(true);
    b->setFixedSize(26, 26);
    // The anchor buttons take no keyboard focus, so Tab moves only between the spin boxes and
    // buttons.
    b->setFocusPolicy(Qt::NoFocus);
    Anchors->addButton(b, i);
    grid->addWidget(b, i / 3, i % 3);
  }
  // A button group is exclusive by default, so once the centre is checked exactly one anchor stays
  // checked and AnchorIndex returns 0..8.
  Anchors->button(4)->setChecked(true);
  auto *anchorRow = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  anchorRow->addLayout(grid);
  anchorRow->addStretch(1);
  form->addRow(QStringLiteral("Anchor"), anchorRow);
  OkButton = AddButtons(this, outer);
}

int TFrmCanvasSize::AnchorIndex() const {
  return Anchors->checkedId();
}

TFrmScale::TFrmScale(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Scale"));
  auto *outer = MakeChild<QVBoxLayout>(this);
  auto *form = MakeChild<QFormLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(form);
  FactorBox = MakeChild<QComboBox>(this);
  // Indices 0..6 hold ×2..×8.
  for (int n = 2; n <= 8; ++n)
    FactorBox->addItem(QStringLiteral("\u00d7%1").arg(n));
  // Indices 7..9 hold 1/2..1/4.
  for (int n = 2; n <= 4; ++n)
    FactorBox->addItem(QStringLiteral("1/%1").arg(n));
  form->addRow(QStringLiteral("Factor"), FactorBox);
  form->addRow(MakeChild<QLabel>(this, QStringLiteral("Scaling down needs every block of pixels\n"
                                                      "to be one pixel repeated.")));
  OkButton = AddButtons(this, outer);
}

bool TFrmScale::Up() const {
  return FactorBox->currentIndex() < 7;
}

int TFrmScale::Factor() const {
  const int i = FactorBox->currentIndex();
  // Index 3 gives 3 + 2 = 5 (×5); index 8 gives 8 - 5 = 3 (1/3).
  return i < 7 ? i + 2 : i - 5;
}

} // namespace kq
