// The new-document dialog: digits only, four at most, values kept between uses.
#include "dialogs/FormNew.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using kq::TFrmNew;

// Starts from the defaults 100, 100 and 8, then types each string into an emptied width field.
// Only digits survive, in their order, and any past the fourth are dropped. So " 4 2" leaves "42",
// "12345" leaves "1234", and "x" leaves an empty field.
TEST(FormNew, FieldsKeepOnlyDigitsAndAtMostFour) {
  TFrmNew dialog;
  EXPECT_EQ(dialog.WidthEdit->text(), QStringLiteral("100"));
  EXPECT_EQ(dialog.HeightEdit->text(), QStringLiteral("100"));
  EXPECT_EQ(dialog.FrameEdit->text(), QStringLiteral("8"));
  dialog.show();

  struct Case {
    const char *typed;
    const char *left;
  };
  const Case cases[] = {{"12a", "12"}, {"-5", "5"}, {" 4 2", "42"}, {"12345", "1234"}, {"x", ""}};
  for (const Case &c : cases) {
    dialog.WidthEdit->clear();
    QTest::keyClicks(dialog.WidthEdit, QString::fromLatin1(c.typed));
    EXPECT_EQ(dialog.WidthEdit->text(), QString::fromLatin1(c.left)) << c.typed;
  }
  // Pasted text is filtered the same way.
  dialog.HeightEdit->setText(QStringLiteral("-7"));
  // setText goes through the same filter as typing, so the minus sign of "-7" is dropped.
  EXPECT_EQ(dialog.HeightEdit->text(), QStringLiteral("7"));
}

// The test treats Button2 as the OK button. It goes off for an empty field and for any value that
// is all zeros. Leading zeros in a nonzero value, as in "0001", still enable it.
TEST(FormNew, OkOnlyForValuesOfOneOrMore) {
  TFrmNew dialog;
  dialog.show();
  EXPECT_TRUE(dialog.Button2->isEnabled());
  for (const char *bad : {"", "0", "0000"}) {
    dialog.FrameEdit->setText(QString::fromLatin1(bad));
    EXPECT_FALSE(dialog.Button2->isEnabled()) << bad;
  }
  dialog.FrameEdit->setText(QStringLiteral("0001"));
  EXPECT_TRUE(dialog.Button2->isEnabled());
}

// OK sets Accepted and hides the dialog. Opening it again clears Accepted but keeps the typed
// width and frame values, and closing the window counts as a rejection.
TEST(FormNew, RemembersValuesAndClearsAcceptedOnShow) {
  TFrmNew dialog;
  dialog.open();
  dialog.WidthEdit->setText(QStringLiteral("64"));
  dialog.FrameEdit->setText(QStringLiteral("3"));
  dialog.Button2->click();
  EXPECT_TRUE(dialog.Accepted);
  EXPECT_FALSE(dialog.isVisible());

  dialog.open();
  EXPECT_FALSE(dialog.Accepted);
  EXPECT_EQ(dialog.WidthEdit->text(), QStringLiteral("64"));
  EXPECT_EQ(dialog.FrameEdit->text(), QStringLiteral("3"));
  dialog.close(); // the close box is Cancel
  EXPECT_FALSE(dialog.Accepted);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
