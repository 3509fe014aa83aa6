// Zoom, the background behind the canvas, the level backgrounds and the canvas views.
#include "base/AppPaths.h"
#include "document/PngIO.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "raster/Blend.h"
#include "raster/Checker.h"
#include "widgets/Icons.h"
#include "widgets/ImageView.h"
#include "widgets/QtChild.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kq {

namespace {

// Rounds an odd size up by one and leaves an even one as it is: 33 gives 34 and 34 stays 34.
int RoundUpEven(int v) {
  return v + (v & 1);
}

// Greys dark enough for a white stroke to stand out, apart enough to tell the squares.
constexpr uint32_t kDarkCheckerDark = MakeARGB(255, 64, 64, 64);
constexpr uint32_t kDarkCheckerLight = MakeARGB(255, 96, 96, 96);

// Recolours the pattern MakeChecker builds: pixels equal to CheckerDark take the darker grey and
// every other pixel takes the lighter one.
Image DarkChecker(int square) {
  Image pattern = MakeChecker(square);
  for (int y = 0; y < pattern.height(); ++y) {
    uint32_t *row = pattern.row(y);
    for (int x = 0; x < pattern.width(); ++x)
      row[x] = row[x] == CheckerDark ? kDarkCheckerDark : kDarkCheckerLight;
  }
  return pattern;
}

} // namespace

void TFrmMain::SetZoom(int newZoom) {
  SetZoomAt(newZoom, ScrollBox->ViewCentre());
}

// Returns early on an unchanged zoom or on zero. The background is rebuilt in only three cases:
// when there is no document, when the checker is shown at zoom 1, and when the level background is
// on or the zoom comes from 1 or less. Between two checker zooms of 2 and more, the background is
// left as it is.
void TFrmMain::SetZoomAt(int newZoom, QPoint anchor) {
  if (newZoom == Ed.Zoom || newZoom == 0)
    return;
  const int oldZoom = Ed.Zoom;
  // The background is tiled to even sizes. A 33x17 sprite gets a 34x18 background.
  const int w = RoundUpEven(Ed.Width());
  const int h = RoundUpEven(Ed.Height());
  if (!Ed.Document) {
    Ed.SetBackground(TileToSize(Checker1(), Ed.Background.width(), Ed.Background.height()));
  } else if (!FakeLevelBackgroundButton->isChecked() && newZoom == 1) {
    // Fixed 8-pixel squares on screen at zoom 1.
    Ed.SetBackground(TileToSize(CanvasChecker(8), w, h));
  } else if (FakeLevelBackgroundButton->isChecked() || oldZoom <= 1) {
    // The level background at every zoom; the checker one square per sprite pixel
    // from zoom 2 on (kept as it is between zooms of 2 and more).
    Ed.SetBackground(TileToSize(*Ed.ZoomedBackground, w, h));
  }
  Ed.Zoom = static_cast<uint8_t>(newZoom);
  // The panel is the sprite scaled by the zoom, so a 40x30 sprite at zoom 4 gives a 160x120 panel.
  EditingPanel->setFixedSize(Ed.Width() * Ed.Zoom, Ed.Height() * Ed.Zoom);
  EditingPanel->update();
  // Zoom 0 only forces the background to be rebuilt: the view stays as it was.
  ScrollBox->RescaleCanvas(oldZoom, newZoom, anchor);
  UpdateZoomControls();
  SelectionTimerTimer();
  UpdateCaption();
}

// The menu items exist only after BuildViewMenu has run, so the toolbar buttons are set first and
// the menu copies their state.
void TFrmMain::UpdateZoomControls() {
  const bool shown = Ed.Document != nullptr;
  ZoomInButton->setEnabled(shown && Ed.Zoom < MaxZoom);
  ZoomOutButton->setEnabled(shown && Ed.Zoom > 1);
  OriginalSizeButton->setEnabled(shown);
  if (ZoomIn1 == nullptr)
    return;
  ZoomIn1->setEnabled(ZoomInButton->isEnabled());
  ZoomOut1->setEnabled(ZoomOutButton->isEnabled());
  ActualSize1->setEnabled(shown);
  FitToWindow1->setEnabled(shown);
}

void TFrmMain::ZoomInButtonClick() {
  if (!Ed.Document || Ed.Zoom >= MaxZoom)
    return;
  SetZoom(Ed.Zoom * 2);
}

// One wheel event moves a single zoom step whatever the size of steps. Zooming out at 1 gives 1
// again, which SetZoomAt ignores.
void TFrmMain::ZoomAround(int steps, QPoint viewportPos) {
  if (!Ed.Document || Ed.Zoom == 0 || steps == 0)
    return;
  const int oldZoom = Ed.Zoom;
  SetZoomAt(steps > 0 ? std::min(oldZoom * 2, MaxZoom) : std::max(oldZoom / 2, 1), viewportPos);
}

// At zoom 1 this asks for 1/2 = 0, which SetZoomAt ignores, so nothing changes.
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

// Doubles the zoom while the doubled sprite still fits the viewport. For a 100x50 sprite in a
// 450x300 view, zoom 2 (200x100) fits, zoom 4 (400x200) fits and zoom 8 (800 wide) does not, so
// the result is 4. A sprite larger than the view stays at zoom 1.
void TFrmMain::FitToWindowClick() {
  if (!Ed.Document)
    return;
  const QSize view = ScrollBox->viewport()->size();
  int zoom = 1;
  while (zoom < MaxZoom && Ed.Width() * zoom * 2 <= view.width() && Ed.Height() * zoom * 2 <= view.height())
    zoom *= 2;
  SetZoom(zoom);
  ScrollBox->CentreCanvas();
}

// The new items go before the menu's first action; on an empty menu first is null and insertAction
// appends them. They start disabled until UpdateZoomControls enables them.
void TFrmMain::BuildViewMenu() {
  // Above the onion skin: the zoom items, as in other editors' View menus.
  QAction *first = View1->actions().isEmpty() ? nullptr : View1->actions().constFirst();
  auto add = [&](const char *caption, const char *icon, void (TFrmMain::*handler)()) {
    auto *action = MakeChild<QAction>(this, QString::fromLatin1(caption));
    if (icon != nullptr)
      action->setIcon(KQIcon(icon));
    action->setEnabled(false);
    View1->insertAction(first, action);
    ConnectAction(action, handler);
    return action;
  };
  ZoomIn1 = add("Zoom In", "zoomin", &TFrmMain::ZoomInButtonClick);
  ZoomOut1 = add("Zoom Out", "zoomout", &TFrmMain::ZoomOutButtonClick);
  ActualSize1 = add("Actual Size", "originalsize", &TFrmMain::OriginalSizeButtonClick);
  FitToWindow1 = add("Fit to Window", nullptr, &TFrmMain::FitToWindowClick);
  View1->insertSeparator(first);

  Checkerboard1 = MakeChild<QMenu>(this, QStringLiteral("Checkerboard"));
  View1->insertMenu(first, Checkerboard1);
  auto *shades = MakeChild<QActionGroup>(Checkerboard1);
  CheckerLight1 = Checkerboard1->addAction(QStringLiteral("Light"));
  CheckerDark1 = Checkerboard1->addAction(QStringLiteral("Dark"));
  for (QAction *shade : {CheckerLight1, CheckerDark1}) {
    shade->setCheckable(true);
    shades->addAction(shade);
    ConnectAction(shade, &TFrmMain::CheckerboardClick);
  }
  CheckerLight1->setChecked(true);
  // These must exist before CanvasChecker returns them, because Ed.ZoomedBackground keeps the
  // address it returns.
  darkChecker1_ = DarkChecker(1);
  darkChecker8_ = DarkChecker(8);
}

// A square of 8 picks the 8-pixel pattern and any other value picks the 1-pixel one. Until
// BuildViewMenu has run, CheckerDark1 is null and the light pattern is used.
const Image &TFrmMain::CanvasChecker(int square) const {
  const bool dark = CheckerDark1 != nullptr && CheckerDark1->isChecked();
  if (square == 8)
    return dark ? darkChecker8_ : Checker8();
  return dark ? darkChecker1_ : Checker1();
}

void TFrmMain::CheckerboardClick() {
  SaveAnimationSettings();
  // The canvas and the preview take the new squares (a level background stays).
  FakeLevelBackgroundButtonClick();
}

// Layer i, counted from 1, is picture i-1. A layer is shown only when neither the z-buffer view
// nor the side-colour view is on and the layer itself is shown. Each special image is rendered
// only while its view is on.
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

// The menu is rebuilt from scratch, and each item carries its index. When no background is found,
// Ed.LevelBackground keeps its old picture.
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

// The canvas takes the level background or the 1-pixel checker, while the preview takes the level
// background or the 8-pixel checker tiled to its own size.
void TFrmMain::FakeLevelBackgroundButtonClick() {
  const bool down = FakeLevelBackgroundButton->isChecked();
  Ed.ZoomedBackground = down ? &Ed.LevelBackground : &CanvasChecker(1);
  PreviewBack->SetPicture(TileToSize(down ? *Ed.ZoomedBackground : CanvasChecker(8), PreviewBack->width(),
                                     PreviewBack->height()));
  // Force the canvas background to be rebuilt for the current zoom.
  const int zoom = Ed.Zoom;
  // With Ed.Zoom at 0, SetZoomAt sees a changed zoom and an old zoom of 1 or less, so it rebuilds
  // the background at the same zoom as before.
  Ed.Zoom = 0;
  SetZoom(zoom);
}

// An index outside the collection is ignored. The redraw afterwards carries the new picture to the
// canvas and the preview.
void TFrmMain::BGMenuItemClick(int index) {
  if (index < 0 || index >= static_cast<int>(BackgroundCollection.size()))
    return;
  DrawPictureAt00(Ed.LevelBackground, BackgroundCollection[static_cast<size_t>(index)].Picture);
  FakeLevelBackgroundButtonClick();
}

} // namespace kq
