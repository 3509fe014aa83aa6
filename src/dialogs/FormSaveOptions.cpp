/*
 * Previews how a borrowed sprite will look once saved in the companion format, using the three
 * check boxes as the palette options. Prepare borrows the document and starts a 500 ms timer that
 * steps through the frames. Each frame is converted to palette indices only the first time it is
 * shown. Changing any check box rebuilds the palette and its matcher and throws away frames
 * converted so far. done stops the timer on every close, and the caller calls Release afterwards
 * to drop the document and the cached frames.
 */
#include "dialogs/FormSaveOptions.h"

#include "document/CompanionPalette.h"
#include "document/CompanionSave.h"
#include "document/KQF.h"
#include "raster/Checker.h"
#include "tools/core/ToolPreview.h"
#include "widgets/DialogStart.h"
#include "widgets/ImageView.h"
#include "widgets/PathText.h"
#include "widgets/QtChild.h"

#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kq {

TFrmSaveOptions::TFrmSaveOptions(QWidget *parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral(" Save Options"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

  auto *outer = MakeChild<QVBoxLayout>(this);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  Label1 = MakeChild<QLabel>(this, QStringLiteral("Name: "));
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);
  outer->addWidget(Label1);

  auto *pictures = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(pictures);
  auto *previewInner = MakeChild<QFrame>(this);
  previewInner->setFrameShape(QFrame::StyledPanel);
  // Each panel is 4 pixels larger than the picture, leaving a 2-pixel border around views placed
  // at (2, 2).
  previewInner->setFixedSize(PreviewSize + 4, PreviewSize + 4);
  PreviewBack = MakeChild<TImageView>(previewInner);
  PreviewBack->setGeometry(2, 2, PreviewSize, PreviewSize);
  PreviewBack->SetPicture(TileToSize(Checker8(), PreviewSize, PreviewSize));
  // Created after PreviewBack at the same place, so it is drawn over the checker pattern.
  PreviewImage = MakeChild<TImageView>(previewInner);
  PreviewImage->setGeometry(2, 2, PreviewSize, PreviewSize);
  PreviewImage->SetCenter(true);
  PreviewImage->SetProportional(true);
  pictures->addWidget(previewInner);

  auto *panel1 = MakeChild<QFrame>(this);
  panel1->setFrameShape(QFrame::StyledPanel);
  panel1->setFixedSize(PreviewSize + 4, PreviewSize + 4);
  PaletteImg = MakeChild<TImageView>(panel1);
  PaletteImg->setGeometry(2, 2, PreviewSize, PreviewSize);
  pictures->addWidget(panel1);

  auto *checks = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(checks);
  HasSideCols = MakeChild<QCheckBox>(this, QStringLiteral("Has Side Colours"));
  HasSideCols->setChecked(true);
  IsUnitCheck = MakeChild<QCheckBox>(this, QStringLiteral("Is Unit"));
  UnitFallCheck = MakeChild<QCheckBox>(this, QStringLiteral("Unit Fall"));
  // Stays disabled until Is Unit is checked; IsUnitCheckClick and showEvent keep it in step.
  UnitFallCheck->setEnabled(false);
  checks->addWidget(HasSideCols);
  checks->addWidget(IsUnitCheck);
  checks->addWidget(UnitFallCheck);
  checks->addStretch(1);
  connect(HasSideCols, &QCheckBox::clicked, this, &TFrmSaveOptions::HasSideColsClick);
  connect(IsUnitCheck, &QCheckBox::clicked, this, &TFrmSaveOptions::IsUnitCheckClick);
  // Unit Fall shares the Is Unit handler, so toggling it also rebuilds the palette.
  connect(UnitFallCheck, &QCheckBox::clicked, this, &TFrmSaveOptions::IsUnitCheckClick);

  auto *buttons = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  outer->addLayout(buttons);
  buttons->addStretch(1);
  Button2 = MakeChild<QPushButton>(this, QStringLiteral("Ok"));
  Button1 = MakeChild<QPushButton>(this, QStringLiteral("Cancel"));
  Button2->setDefault(true);
  buttons->addWidget(Button2);
  buttons->addWidget(Button1);
  connect(Button2, &QPushButton::clicked, this, [this] {
    Accepted = true;
    accept();
  });
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

  Timer = MakeChild<QTimer>(this);
  Timer->setInterval(500);
  connect(Timer, &QTimer::timeout, this, &TFrmSaveOptions::TimerTimer);
}

TFrmSaveOptions::~TFrmSaveOptions() = default;

bool TFrmSaveOptions::FrameConverted(int index) const {
  return index >= 0 && static_cast<size_t>(index) < converted_.size() &&
         converted_[static_cast<size_t>(index)];
}

void TFrmSaveOptions::Prepare(const std::filesystem::path &fileName, TKQF &document) {
  Label1->setText(FromPath(fileName.filename()));
  document_ = &document;
  frame_ = 0;
  // Larger sprites are shrunk to fit, smaller ones shown pixel for pixel.
  PreviewImage->SetStretch(document.Width > PreviewSize || document.Height > PreviewSize);
  // True forces a palette and matcher built for this document, dropping any from an earlier one.
  UpdatePreview(true);
  Timer->start();
}

void TFrmSaveOptions::Release() {
  Timer->stop();
  document_ = nullptr;
  matcher_.reset();
  preview_.Clear();
  converted_.clear();
  PreviewImage->SetPicture(QImage());
}

void TFrmSaveOptions::UpdatePreview(bool rebuildPalette) {
  if (document_ == nullptr)
    return;
  TKQF &doc = *document_;
  const bool side = HasSideCols->isChecked();
  // The matcher is also missing after Release, so a preview without it always rebuilds.
  if (rebuildPalette || !matcher_) {
    doc.BuildCompanionPalette(side, IsUnitCheck->isChecked(), UnitFallCheck->isChecked(), palette_);
    matcher_ = std::make_unique<TCompanionMatcher>(palette_, side);
    // Frames converted with the previous palette are worthless now.
    preview_.Clear();
    preview_.Width = doc.Width;
    preview_.Height = doc.Height;
    preview_.AddFrames(doc.FrameCount());
    converted_.assign(static_cast<size_t>(doc.FrameCount()), false);
    DrawPaletteGrid();
  }
  // With no frames converted_ is empty, so returning here keeps the indexing below from running.
  if (doc.FrameCount() == 0) {
    PreviewImage->SetPicture(QImage());
    return;
  }
  // Guards against a frame index left over from a document with more frames.
  if (frame_ >= doc.FrameCount())
    frame_ = 0;
  // Converted lazily, the same way the save converts it, so the preview holds the
  // very indices the file will.
  if (!converted_[static_cast<size_t>(frame_)]) {
    StoreCompanionFrame(preview_, frame_, doc, *matcher_);
    converted_[static_cast<size_t>(frame_)] = true;
  }
  PreviewImage->SetPicture(ColourPreview(preview_, frame_, palette_, {preview_.Width, preview_.Height}));
}

void TFrmSaveOptions::DrawPaletteGrid() {
  const int w = PreviewSize;
  const int h = PreviewSize;
  QImage grid(w, h, QImage::Format_RGB32);
  grid.fill(Qt::white);
  QPainter painter(&grid);
  // 192 / 16 gives 12-pixel cells; entry 17 lands in column 1, row 1, at (12, 12).
  const int cw = w / 16;
  const int ch = h / 16;
  // Consecutive entries run down a column.
  for (int n = 0; n < 256; ++n) {
    const TRGBTriple &c = palette_[static_cast<size_t>(n)];
    painter.fillRect((n / 16) * cw, (n % 16) * ch, cw, ch, QColor(c.Red, c.Green, c.Blue));
  }
  painter.end();
  PaletteImg->SetPicture(grid);
}

void TFrmSaveOptions::HasSideColsClick() {
  UpdatePreview(true);
}

// Both Is Unit and Unit Fall change the palette, so either click rebuilds it.
void TFrmSaveOptions::IsUnitCheckClick() {
  UpdatePreview(true);
  // A disabled Unit Fall keeps its check mark for when Is Unit comes back.
  UnitFallCheck->setEnabled(IsUnitCheck->isChecked());
}

void TFrmSaveOptions::TimerTimer() {
  if (document_ == nullptr || document_->FrameCount() == 0)
    return;
  // Wraps to the first frame; with 3 frames, frame 2 steps to frame 0.
  frame_ = (frame_ + 1) % document_->FrameCount();
  // False keeps the palette and the frames already converted, so each frame is converted only once
  // per palette.
  UpdatePreview(false);
}

void TFrmSaveOptions::showEvent(QShowEvent *event) {
  // Reset on every show so an Ok from an earlier save does not carry over.
  Accepted = false;
  // The check boxes keep their states between saves, so Unit Fall's enabled state is brought back
  // in line with Is Unit.
  UnitFallCheck->setEnabled(IsUnitCheck->isChecked());
  StartWithOk(Button2, Button2);
  QDialog::showEvent(event);
}

void TFrmSaveOptions::done(int result) {
  // Stops the animation on Ok, Cancel or the close button alike; the document stays borrowed until
  // Release.
  Timer->stop();
  QDialog::done(result);
}

} // namespace kq
