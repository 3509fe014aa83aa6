// Zoom, the background behind the canvas, the level backgrounds and the canvas views.
#include "base/AppPaths.h"
#include "document/PngIO.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "raster/Blend.h"
#include "raster/Checker.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kq {

namespace {

int RoundUpEven(int v) {
  return v + (v & 1);
}

} // namespace

void TFrmMain::SetZoom(int newZoom) {
  if (newZoom == Ed.Zoom || newZoom == 0)
    return;
  const int oldZoom = Ed.Zoom;
  const int w = RoundUpEven(Ed.Width());
  const int h = RoundUpEven(Ed.Height());
  if (!Ed.Document) {
    Ed.SetBackground(TileToSize(Checker1(), Ed.Background.width(), Ed.Background.height()));
  } else if (!FakeLevelBackgroundButton->isChecked() && newZoom == 1) {
    // Fixed 8-pixel squares on screen at zoom 1.
    Ed.SetBackground(TileToSize(Checker8(), w, h));
  } else if (FakeLevelBackgroundButton->isChecked() || oldZoom <= 1) {
    // The level background at every zoom; the checker one square per sprite pixel
    // from zoom 2 on (kept as it is between zooms of 2 and more).
    Ed.SetBackground(TileToSize(*Ed.ZoomedBackground, w, h));
  }
  Ed.Zoom = static_cast<uint8_t>(newZoom);
  EditingPanel->setFixedSize(Ed.Width() * Ed.Zoom, Ed.Height() * Ed.Zoom);
  EditingPanel->update();
  ZoomInButton->setEnabled(Ed.Zoom < MaxZoom);
  ZoomOutButton->setEnabled(Ed.Zoom > 1);
  SelectionTimerTimer();
  UpdateCaption();
}

void TFrmMain::ZoomInButtonClick() {
  if (!Ed.Document || Ed.Zoom >= MaxZoom)
    return;
  SetZoom(Ed.Zoom * 2);
}

void TFrmMain::ZoomAround(int steps, QPoint viewportPos) {
  if (!Ed.Document || Ed.Zoom == 0 || steps == 0)
    return;
  const int oldZoom = Ed.Zoom;
  const int newZoom = steps > 0 ? std::min(oldZoom * 2, MaxZoom) : std::max(oldZoom / 2, 1);
  if (newZoom == oldZoom)
    return;
  // The point in sprite pixels (with its place inside the pixel) before the zoom...
  const QPoint onCanvas = EditingPanel->mapFrom(ScrollBox->viewport(), viewportPos);
  const double sx = (onCanvas.x() + 0.5) / oldZoom;
  const double sy = (onCanvas.y() + 0.5) / oldZoom;
  SetZoom(newZoom);
  // ...lands under the same point of the view after it (as far as the view can scroll).
  ScrollBox->horizontalScrollBar()->setValue(static_cast<int>(std::floor(sx * newZoom)) - viewportPos.x());
  ScrollBox->verticalScrollBar()->setValue(static_cast<int>(std::floor(sy * newZoom)) - viewportPos.y());
}

void TFrmMain::ZoomOutButtonClick() {
  if (!Ed.Document)
    return;
  SetZoom(Ed.Zoom / 2);
}

void TFrmMain::OriginalSizeButtonClick() {
  if (!Ed.Document)
    return;
  SetZoom(1);
}

void TFrmMain::ZBufferButtonClick() {
  if (Ed.Frame == nullptr)
    return;
  const bool zbufferView = ZBufferButton->isChecked();
  const bool sideView = SideColsButton->isChecked();
  for (int i = 1; i <= Ed.Frame->LayerCount(); ++i)
    Ed.SetPictureVisible(i - 1, !zbufferView && !sideView && Ed.LayerShown(i));
  Ed.SetPictureVisible(TEditorStuff::ZBufferPicture, zbufferView);
  if (zbufferView)
    Ed.RenderZBufferImage();
  Ed.SetPictureVisible(TEditorStuff::SideColsPicture, sideView);
  if (sideView)
    Ed.RenderSideColsImage();
}

void TFrmMain::ScanBackgrounds() {
  ScanBackgrounds(DataFolderCandidates("Backgrounds"));
}

void TFrmMain::ScanBackgrounds(const std::vector<std::filesystem::path> &folders) {
  BGImagePopup->clear();
  TBackgroundScan scan = ScanBackgroundFiles(ListBackgroundFiles(folders), LoadPng);
  BackgroundCollection = std::move(scan.Pictures);
  for (size_t i = 0; i < BackgroundCollection.size(); ++i) {
    QAction *item = BGImagePopup->addAction(QString::fromStdString(BackgroundCollection[i].Name));
    const int tag = static_cast<int>(i);
    connect(item, &QAction::triggered, this,
            [this, tag] { RunCommand([this, tag] { BGMenuItemClick(tag); }); });
  }
  if (!BackgroundCollection.empty())
    DrawPictureAt00(Ed.LevelBackground, BackgroundCollection.front().Picture);
}

void TFrmMain::FakeLevelBackgroundButtonClick() {
  const bool down = FakeLevelBackgroundButton->isChecked();
  Ed.ZoomedBackground = down ? &Ed.LevelBackground : &Checker1();
  PreviewBack->SetPicture(
      TileToSize(down ? *Ed.ZoomedBackground : Checker8(), PreviewBack->width(), PreviewBack->height()));
  // Force the canvas background to be rebuilt for the current zoom.
  const int zoom = Ed.Zoom;
  Ed.Zoom = 0;
  SetZoom(zoom);
}

void TFrmMain::BGMenuItemClick(int index) {
  if (index < 0 || index >= static_cast<int>(BackgroundCollection.size()))
    return;
  DrawPictureAt00(Ed.LevelBackground, BackgroundCollection[static_cast<size_t>(index)].Picture);
  FakeLevelBackgroundButtonClick();
}

} // namespace kq
