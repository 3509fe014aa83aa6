// The about box: its texts, the links to the libraries' home pages and Ok.
#include "dialogs/FormAbout.h"
#include "widgets/ImageView.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kq;

TEST(AboutBox, ShowsNameVersionAndTheLibrariesWithTheirHomePages) {
  TFrmAbout about;
  std::vector<QUrl> opened;
  // The dialog's OpenUrl and ShowAddress hooks are replaced with recorders, so clicks open
  // nothing. Returning true reports that the link was opened.
  about.OpenUrl = [&](const QUrl &url) {
    opened.push_back(url);
    return true;
  };
  QStringList shown;
  about.ShowAddress = [&](const QString &address) { shown << address; };
  // QDialog::open shows the box window-modal and returns at once, so the test can go on driving
  // it.
  about.open();
  EXPECT_EQ(about.windowTitle(), QStringLiteral(" About"));
  EXPECT_EQ(about.size(), QSize(447, 216));
  EXPECT_EQ(about.Label1->text(), QStringLiteral("KQ Workshop"));
  EXPECT_TRUE(about.Label1->font().bold());
  EXPECT_EQ(about.Label1->font().pixelSize(), 24);
  EXPECT_EQ(about.VersionLabel->text(), QStringLiteral("Version: 1.0.2.0"));
  EXPECT_EQ(about.Image1->geometry(), QRect(8, 8, 160, 160));

  QStringList names;
  // Each link is clicked once, in label order, so the entries of opened line up with the names.
  for (QLabel *link : about.LinkLabels) {
    names << link->text();
    EXPECT_TRUE(link->font().bold());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(about.rect().contains(link->geometry())) << link->text().toStdString();
    EXPECT_LT(link->geometry().bottom(), about.OkButton->y()) << link->text().toStdString();
    QTest::mouseClick(link, Qt::LeftButton);
  }
  EXPECT_EQ(names, (QStringList{"Qt", "libpng", "zlib", "libdeflate", "oneTBB", "libwebp", "giflib", "CLI11",
                                "nlohmann/json"}));
  ASSERT_EQ(opened.size(), 9u);
  // The command-line tool's own libraries come after their heading.
  ASSERT_NE(about.KqtoolLabel, nullptr);
  EXPECT_GT(about.LinkLabels[7]->y(), about.LinkLabels[6]->y());
  // The heading sits on the same row as LinkLabels[7], one pixel lower.
  EXPECT_EQ(about.LinkLabels[7]->y() + 1, about.KqtoolLabel->y());
  EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.qt.io/")));
  EXPECT_EQ(opened[1], QUrl(QStringLiteral("http://www.libpng.org/pub/png/libpng.html")));
  EXPECT_EQ(opened[3], QUrl(QStringLiteral("https://github.com/ebiggers/libdeflate")));
  EXPECT_EQ(opened[5], QUrl(QStringLiteral("https://developers.google.com/speed/webp")));
  EXPECT_EQ(opened[6], QUrl(QStringLiteral("https://giflib.sourceforge.net/")));
  EXPECT_EQ(opened[8], QUrl(QStringLiteral("https://github.com/nlohmann/json")));
  EXPECT_EQ(about.LinkLabels[2]->toolTip(), QStringLiteral("https://zlib.net/"));
  // ShowAddress is used only when opening fails, so it has not been called yet.
  EXPECT_TRUE(shown.isEmpty());
  // Without a browser the address is shown, to be copied.
  about.OpenUrl = [](const QUrl &) { return false; };
  // With OpenUrl failing, the click passes the label's tooltip address to ShowAddress instead.
  QTest::mouseClick(about.LinkLabels[2], Qt::LeftButton);
  EXPECT_EQ(shown, QStringList{"https://zlib.net/"});

  // Ok, centred at the bottom, closes the box.
  EXPECT_EQ(about.OkButton->text(), QStringLiteral("Ok"));
  // Integer halves: the button's left edge is half the box width minus half the button width.
  EXPECT_EQ(about.OkButton->x(), about.width() / 2 - about.OkButton->width() / 2);
  QTest::mouseClick(about.OkButton, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
  // Ok closes the box and marks it accepted.
  EXPECT_TRUE(about.Accepted);
}
