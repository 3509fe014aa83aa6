/*
 * Shows the recovery copies a caller passes to Prepare as rows of a single-selection list, each
 * row storing its copy's index under Qt::UserRole so SelectedIndex maps the selection back to the
 * caller's vector. UpdateButtons enables Restore and Discard only while a row is selected, and
 * runs after every selection change and every fill. Restore records ChosenIndex and Accepted
 * before accepting; Discard defers to the caller's OnDiscard and drops the row only when it
 * reports success. Prepare must run before the dialog is shown, since it resets the results and
 * refills the list.
 */
#include "dialogs/FormRecover.h"

#include "document/KQF.h"
#include "raster/Checker.h"
#include "widgets/ImageView.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kq {

namespace {

// The first frame on the checker pattern, fitted into the square: enlarged without
// smoothing (a sprite's pixels stay sharp), reduced with it.
QPixmap Thumbnail(const Image &frame) {
  // Example: a 16 x 8 frame fits as 64 x 32 and is drawn at (0, 16) without smoothing, because 64
  // is not less than 16.
  constexpr int size = TFrmRecover::ThumbnailSize;
  QImage square = ToQImage(TileToSize(Checker8(), size, size));
  if (!frame.isNull()) {
    const QImage picture = ToQImage(frame);
    QSize fit = picture.size().scaled(size, size, Qt::KeepAspectRatio);
    // A very thin frame can scale to a zero side (1000 x 1 gives 64 x 0), so each side is kept at
    // least one pixel.
    fit = fit.expandedTo(QSize(1, 1));
    QPainter painter(&square);
    // Smoothing only when the fitted width is below the frame's width, that is, when shrinking.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, fit.width() < picture.width());
    painter.drawImage(QRect(QPoint((size - fit.width()) / 2, (size - fit.height()) / 2), fit), picture);
  }
  return QPixmap::fromImage(square);
}

} // namespace

TFrmRecover::TFrmRecover(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Restore Unsaved Work"));
  resize(480, 320);

  auto *outer = MakeChild<QVBoxLayout>(this);
  TextLabel = MakeChild<QLabel>(this);
  TextLabel->setWordWrap(true);
  TextLabel->setText(
      QStringLiteral("KQ Workshop did not close properly. These sprites have changes that were "
                     "never saved. Restore one to go on where you left off; copies you keep "
                     "are offered again at the next start."));
  outer->addWidget(TextLabel);

  CopyList = MakeChild<QListWidget>(this);
  CopyList->setIconSize(QSize(ThumbnailSize, ThumbnailSize));
  CopyList->setSpacing(2);
  CopyList->setSelectionMode(QAbstractItemView::SingleSelection);
  outer->addWidget(CopyList, 1);

  // Made with no parent widget; addLayout on the next line puts it under outer.
  auto *buttons = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(buttons);
  RestoreButton = MakeChild<QPushButton>(this, QStringLiteral("&Restore"));
  DiscardButton = MakeChild<QPushButton>(this, QStringLiteral("&Discard"));
  CloseButton = MakeChild<QPushButton>(this, QStringLiteral("&Close"));
  RestoreButton->setDefault(true);
  CloseButton->setToolTip(QStringLiteral("Keep the copies and decide at the next start"));
  buttons->addWidget(RestoreButton);
  buttons->addWidget(DiscardButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);

  connect(RestoreButton, &QPushButton::clicked, this, &TFrmRecover::RestoreButtonClick);
  connect(DiscardButton, &QPushButton::clicked, this, &TFrmRecover::DiscardButtonClick);
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
  // A double click restores the row under the cursor, since a click selects it first.
  connect(CopyList, &QListWidget::itemDoubleClicked, this, [this] { RestoreButtonClick(); });
  connect(CopyList, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  UpdateButtons();
}

QString TFrmRecover::RowText(const TRecoveryCandidate &copy) {
  const std::filesystem::path file = PathFromUtf8(copy.Info.FileName);
  // Untitled copies show "never saved" instead of a folder.
  const bool untitled = copy.Info.FileName == UntitledFileName;
  const QString where = untitled ? QStringLiteral("never saved")
                                 : FromPath(file.parent_path().empty() ? file : file.parent_path());
  const QString when =
      QLocale().toString(QDateTime::fromSecsSinceEpoch(copy.Info.Time), QLocale::ShortFormat);
  return FromPath(file.filename()) + QStringLiteral("\n") + where + QStringLiteral("\nAutosaved ") + when +
         QStringLiteral(" - %1 x %2, %3 frame%4")
             .arg(copy.Width)
             .arg(copy.Height)
             .arg(copy.FrameCount)
             .arg(copy.FrameCount == 1 ? QString() : QStringLiteral("s"));
}

void TFrmRecover::Prepare(const std::vector<TRecoveryCandidate> &copies) {
  Accepted = false;
  ChosenIndex = -1;
  CopyList->clear();
  for (size_t i = 0; i < copies.size(); ++i) {
    auto *item =
        MakeChild<QListWidgetItem>(CopyList, QIcon(Thumbnail(copies[i].Thumbnail)), RowText(copies[i]));
    // The index travels with the row, so removing rows never shifts which copy a row stands for.
    item->setData(Qt::UserRole, static_cast<int>(i));
  }
  if (CopyList->count() > 0)
    CopyList->setCurrentRow(0);
  UpdateButtons();
}

int TFrmRecover::SelectedIndex() const {
  const QListWidgetItem *item = CopyList->currentItem();
  // A current item can exist without being selected, which also counts as no selection.
  return item != nullptr && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void TFrmRecover::UpdateButtons() {
  const bool any = SelectedIndex() >= 0;
  RestoreButton->setEnabled(any);
  DiscardButton->setEnabled(any);
}

void TFrmRecover::RestoreButtonClick() {
  const int index = SelectedIndex();
  if (index < 0)
    return;
  ChosenIndex = index;
  Accepted = true;
  accept();
}

void TFrmRecover::DiscardButtonClick() {
  const int index = SelectedIndex();
  // With no OnDiscard handler, or when it fails, the row stays.
  if (index < 0 || !OnDiscard || !OnDiscard(index))
    return;
  const int row = CopyList->currentRow();
  // takeItem hands the item over to the caller; the unique_ptr deletes it at the end of this
  // scope.
  std::unique_ptr<QListWidgetItem> gone(CopyList->takeItem(row));
  if (CopyList->count() == 0) {
    reject(); // nothing left to decide on
    return;
  }
  // The next row moves up into the freed place; removing the last of 3 rows (row 2) selects row 1.
  CopyList->setCurrentRow(std::min(row, CopyList->count() - 1));
  UpdateButtons();
}

} // namespace kq
