/*
 * Builds a fixed-size about dialog by hand: the picture, the name, the version, and library link
 * labels that flow left to right and wrap at the right margin. Clicks reach the links through an
 * event filter on each label. The filter opens the address in the label's tooltip through the
 * replaceable OpenUrl hook and, if that fails, shows the address through ShowAddress.
 * OkButtonClick sets Accepted, and showEvent clears it, so each showing starts unaccepted.
 */
#include "dialogs/FormAbout.h"

#include "widgets/Icons.h"
#include "widgets/ImageView.h"
#include "widgets/QtChild.h"

#include <QDesktopServices>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

namespace kq {

namespace {

constexpr int kClientWidth = 447;
constexpr int kClientHeight = 216;
constexpr int kPictureSide = 160;

struct TCredit {
  const char *Name;
  const char *Address;
  // Entries with this flag go after a separate heading on a row of their own.
  bool KqtoolOnly = false;
};

// The libraries the program is built on, in the order they are shown; then those only
// kqtool, the command-line tool, uses.
constexpr TCredit kCredits[] = {
    {"Qt", "https://www.qt.io/"},
    {"libpng", "http://www.libpng.org/pub/png/libpng.html"},
    {"zlib", "https://zlib.net/"},
    {"libdeflate", "https://github.com/ebiggers/libdeflate"},
    {"oneTBB", "https://github.com/uxlfoundation/oneTBB"},
    {"libwebp", "https://developers.google.com/speed/webp"},
    {"giflib", "https://giflib.sourceforge.net/"},
    {"CLI11", "https://github.com/CLIUtils/CLI11", true},
    {"nlohmann/json", "https://github.com/nlohmann/json", true},
};

} // namespace

TFrmAbout::TFrmAbout(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" About"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(kClientWidth, kClientHeight);
  // These are members so callers can replace them. The defaults give the address to the desktop's
  // browser and, if that fails, show it in a message box with selectable text.
  OpenUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
  ShowAddress = [this](const QString &address) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("KQ Workshop"),
                    QStringLiteral("No browser could be started for this link. Its address:\n\n") + address,
                    QMessageBox::Ok, this);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
  };

  Image1 = MakeChild<TImageView>(this);
  Image1->setGeometry(8, 8, kPictureSide, kPictureSide);
  Image1->SetPicture(KQPixmap("app", kPictureSide).toImage());

  // The text column starts after the 8-pixel margin, the picture and a 16-pixel gap: 8 + 160 + 16
  // = 184. That leaves 447 - 184 - 8 = 255 pixels of width.
  const int left = 8 + kPictureSide + 16;
  const int width = kClientWidth - left - 8;
  Label1 = MakeChild<QLabel>(this, QStringLiteral("KQ Workshop"));
  QFont big = Label1->font();
  big.setPixelSize(24);
  big.setBold(true);
  Label1->setFont(big);
  Label1->setGeometry(left, 12, width, 32);
  VersionLabel = MakeChild<QLabel>(this, QStringLiteral("Version: ") + QString::fromLatin1(Version));
  VersionLabel->setGeometry(left, 48, width, 18);

  CreditsLabel = MakeChild<QLabel>(this, QStringLiteral("Built with:"));
  CreditsLabel->setGeometry(left, 76, width, 18);
  QFont linkFont = CreditsLabel->font();
  linkFont.setBold(true);
  QPalette blue = palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  // Two rows of links under the heading.
  int x = left;
  int y = 96;
  for (const TCredit &credit : kCredits) {
    // The heading is made once, at the first kqtool-only entry. Those entries come last in
    // kCredits, so the heading starts a new row and the remaining links follow it.
    if (credit.KqtoolOnly && KqtoolLabel == nullptr) {
      KqtoolLabel = MakeChild<QLabel>(this, QStringLiteral("kqtool also uses:"));
      KqtoolLabel->adjustSize();
      x = left;
      y += 24;
      KqtoolLabel->move(x, y + 1);
      x += KqtoolLabel->width() + 8;
    }
    auto *link = MakeChild<QLabel>(this, QString::fromLatin1(credit.Name));
    link->setFont(linkFont);
    link->setPalette(blue);
    link->setCursor(Qt::PointingHandCursor);
    link->setToolTip(QString::fromLatin1(credit.Address));
    link->adjustSize();
    // A link that would pass the right margin wraps to the start of the next row, 20 pixels down.
    if (x + link->width() > kClientWidth - 8) {
      x = left;
      y += 20;
    }
    link->move(x, y);
    x += link->width() + 14;
    // The labels take no clicks of their own; eventFilter catches their left-button releases.
    link->installEventFilter(this);
    LinkLabels.push_back(link);
  }

  OkButton = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  OkButton->resize(75, 25);
  OkButton->move(kClientWidth / 2 - OkButton->width() / 2, kClientHeight - 8 - OkButton->height());
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &TFrmAbout::OkButtonClick);
}

void TFrmAbout::Label5Click(const QLabel *label) {
  if (label == nullptr || !OpenUrl)
    return;
  // The address comes from the tooltip, where the constructor put it.
  if (!OpenUrl(QUrl(label->toolTip())) && ShowAddress)
    ShowAddress(label->toolTip());
}

void TFrmAbout::OkButtonClick() {
  Accepted = true;
  accept();
}

void TFrmAbout::showEvent(QShowEvent *event) {
  Accepted = false;
  QDialog::showEvent(event);
}

bool TFrmAbout::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
    const auto *label = qobject_cast<QLabel *>(watched);
    // Only labels in LinkLabels count, and their release is consumed so it goes no further.
    if (std::find(LinkLabels.begin(), LinkLabels.end(), label) != LinkLabels.end()) {
      Label5Click(label);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

} // namespace kq
