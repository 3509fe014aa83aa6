/*
 * Builds the dialog shared by the companion-file tools and runs its life cycle. The constructor
 * lays out a Before and an After preview, then a column with two digit-only boxes, a note, Ok and
 * Cancel. Each preview is an image view over a hidden checkerboard view inside a sunken bevel.
 * LoadCopies reads the file into source_ and copies it into modified_. A subclass changes
 * modified_ and calls RefreshPreview, and every frame shown is drawn by the subclass's
 * RenderFrame. showEvent shows the first frame and starts the 250 ms timer that steps through the
 * frames; done stops the timer and releases both copies, so a closed dialog holds no file.
 */
#include "tools/gui/CompanionToolForm.h"

#include "raster/Checker.h"
#include "tools/core/ToolPreview.h"
#include "widgets/DialogStart.h"
#include "widgets/DigitKeyFilter.h"
#include "widgets/ImageView.h"
#include "widgets/QtChild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace kq {

namespace {

// A picture of PreviewSide x PreviewSide with its content centred inside a bevel, and
// behind it a checkerboard that marks the canvas the picture covers.
TImageView *MakePreview(QWidget *parent, QHBoxLayout *row, TImageView *&back, const QString &caption) {
  // Made with a null parent, because a layout given a widget becomes that widget's own layout,
  // while this one is nested into row by addLayout.
  auto *column = MakeChild<QVBoxLayout>(static_cast<QWidget *>(nullptr));
  column->setSpacing(2);
  column->addStretch(1);
  auto *label = MakeChild<QLabel>(parent, caption);
  label->setAlignment(Qt::AlignHCenter);
  column->addWidget(label);
  auto *bevel = MakeChild<QFrame>(parent);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel->setLineWidth(2);
  const int side = TCompanionToolForm::PreviewSide;
  // The bevel is 4 larger than side to hold its 2-pixel line on each edge, so the 185-pixel view
  // placed at (2, 2) fills exactly its inside.
  bevel->setFixedSize(side + 4, side + 4);
  // Created before view, so as an earlier sibling it lies beneath it; it stays hidden until
  // ShowPicture gives it a size.
  back = MakeChild<TImageView>(bevel);
  back->hide();
  auto *view = MakeChild<TImageView>(bevel);
  view->setGeometry(2, 2, side, side);
  // Centring is what makes PictureRect return an offset, which ShowPicture uses to place the
  // checkerboard.
  view->SetCenter(true);
  column->addWidget(bevel);
  column->addStretch(1);
  row->addLayout(column);
  return view;
}

void ShowPicture(TImageView *view, TImageView *back, const Image &picture) {
  view->SetPicture(picture);
  // An empty picture also hides the board, so an empty preview shows only the bevel.
  if (picture.isNull()) {
    back->hide();
    return;
  }
  // PictureRect is in the view's coordinates, and adding the view's position moves it into the
  // bevel's coordinates. For example, a 100x50 picture lands at (42, 67) in the view and at (44,
  // 69) in the bevel.
  const QRect area = view->PictureRect().translated(view->pos());
  back->setGeometry(area);
  // The board is tiled only to the picture's size, so it marks the canvas and not the whole
  // preview.
  back->SetPicture(TileToSize(Checker8(), area.width(), area.height()));
  back->show();
}

} // namespace

TCompanionToolForm::TCompanionToolForm(QWidget *parent, const char *caption, const char *label1,
                                       const char *label2)
    : QDialog(parent) {
  setWindowTitle(QString::fromLatin1(caption));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(522, 253 + 20); // room for the captions over the pictures

  auto *row = MakeChild<QHBoxLayout>(this);
  row->setContentsMargins(10, 10, 10, 10);
  row->setSpacing(8);
  Image1 = MakePreview(this, row, ImageBack1, QStringLiteral("Before"));
  Image2 = MakePreview(this, row, ImageBack2, QStringLiteral("After"));

  auto *column = MakeChild<QVBoxLayout>(static_cast<QWidget *>(nullptr));
  column->setSpacing(4);
  row->addLayout(column, 1);
  Label1 = MakeChild<QLabel>(this, QString::fromLatin1(label1));
  Edit1 = MakeChild<QLineEdit>(this);
  Label2 = MakeChild<QLabel>(this, QString::fromLatin1(label2));
  Edit2 = MakeChild<QLineEdit>(this);
  // Each box gets its own filter as a child, which FormChangeOffset later finds in order to allow
  // a minus sign.
  for (QLineEdit *edit : {Edit1, Edit2})
    TDigitKeyFilter::Install(edit);
  Label1->setBuddy(Edit1);
  Label2->setBuddy(Edit2);
  column->addWidget(Label1);
  column->addWidget(Edit1);
  column->addSpacing(6);
  column->addWidget(Label2);
  column->addWidget(Edit2);
  Note = MakeChild<QLabel>(this);
  Note->setWordWrap(true);
  column->addWidget(Note);
  column->addStretch(1);
  Button1 = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  Button2 = MakeChild<QPushButton>(this, QStringLiteral("Cancel"));
  // With Ok as the default, Enter in a box accepts; StartWithOk sets this again on each show.
  Button1->setDefault(true);
  column->addWidget(Button1);
  column->addWidget(Button2);
  connect(Button1, &QPushButton::clicked, this, &TCompanionToolForm::Button1Click);
  // reject ends in done, which releases the copies without writing anything.
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

  Timer = MakeChild<QTimer>(this);
  // 250 ms gives four frames a second.
  Timer->setInterval(250);
  connect(Timer, &QTimer::timeout, this, &TCompanionToolForm::TimerTimer);
}

TCompanionToolForm::~TCompanionToolForm() = default;

void TCompanionToolForm::LoadCopies(const std::filesystem::path &fileName) {
  fileName_ = fileName;
  // The old copies go first, so if LoadFromFile throws, both stay null instead of keeping the
  // previous file.
  source_.reset();
  modified_.reset();
  auto source = std::make_unique<TKQ_File>('Z');
  source->LoadFromFile(fileName);
  // The second copy starts as the file is: a copy of the first read.
  modified_ = std::make_unique<TKQ_File>(*source);
  // source is stored only after modified_ has been copied from it.
  source_ = std::move(source);
  // The value -1 marks that nothing is shown yet, so RefreshPreview does nothing until the timer
  // has shown a frame.
  previewFrame_ = 0;
  shownFrame_ = -1;
  ShowPicture(Image1, ImageBack1, Image());
  ShowPicture(Image2, ImageBack2, Image());
}

void TCompanionToolForm::ShowFrame(int index) {
  // The index must fit both copies, so a frame missing from either one blanks both previews.
  if (!source_ || !modified_ || index < 0 || index >= source_->FrameCount() ||
      index >= modified_->FrameCount()) {
    // A file without frames has nothing to show.
    ShowPicture(Image1, ImageBack1, Image());
    ShowPicture(Image2, ImageBack2, Image());
    return;
  }
  // Both at one scale, so that the change shows against the unchanged picture.
  const TKQ_File &a = *source_;
  const TKQ_File &b = *modified_;
  // The two calls swap their arguments: the copy's own width and height come first, then the other
  // copy's.
  const TPreviewSize sa = PreviewSizeFor(a.Width, a.Height, b.Width, b.Height, PreviewSide);
  const TPreviewSize sb = PreviewSizeFor(b.Width, b.Height, a.Width, a.Height, PreviewSide);
  ShowPicture(Image1, ImageBack1, RenderFrame(a, index, sa.Width, sa.Height));
  ShowPicture(Image2, ImageBack2, RenderFrame(b, index, sb.Width, sb.Height));
  // Set only after both pictures are drawn, so RefreshPreview redraws this same frame after an
  // edit.
  shownFrame_ = index;
}

// Shows the current frame, then advances with a wrap: with 3 frames the order is 0, 1, 2, 0. With
// 0 frames the index returns to 0 and ShowFrame blanks.
void TCompanionToolForm::TimerTimer() {
  if (!source_)
    return;
  ShowFrame(previewFrame_);
  ++previewFrame_;
  if (previewFrame_ >= source_->FrameCount())
    previewFrame_ = 0;
}

void TCompanionToolForm::RefreshPreview() {
  if (shownFrame_ >= 0)
    ShowFrame(shownFrame_);
}

// If the save throws, the error goes to ReportError when it is set, Accepted stays false and the
// dialog stays open. Accepted is set before accept(), because accept goes through done and
// releases the copies.
void TCompanionToolForm::Button1Click() {
  if (!modified_)
    return;
  try {
    modified_->SaveToFile(fileName_);
  } catch (const std::exception &e) {
    if (ReportError)
      ReportError(QString::fromStdString(e.what()));
    return;
  }
  Accepted = true;
  accept();
}

void TCompanionToolForm::showEvent(QShowEvent *event) {
  // Reset on every show, so it reflects only this showing.
  Accepted = false;
  StartWithOk(Button1, Edit1);
  QDialog::showEvent(event);
  // The first frame at once, then the timer.
  TimerTimer();
  Timer->start();
}

// previewFrame_ is left as it is; LoadCopies resets it for the next file.
void TCompanionToolForm::ReleaseCopies() {
  source_.reset();
  modified_.reset();
  shownFrame_ = -1;
  ShowPicture(Image1, ImageBack1, Image());
  ShowPicture(Image2, ImageBack2, Image());
}

void TCompanionToolForm::done(int result) {
  // The timer stops before the copies go, on every path that ends in done (Ok, Cancel, reject).
  Timer->stop();
  ReleaseCopies();
  QDialog::done(result);
}

} // namespace kq
