// The colour slots and their controls: swatches, the hue and saturation field, the
// lightness bars and markers, the z-buffer bars, and the edit-type buttons.
#include "colour/ColourField.h"
#include "colour/ViewColours.h"
#include "editor/core/EditUndo.h"
#include "editor/gui/EdLayers.h"
#include "mainwindow/FormMain.h"
#include "widgets/ImageView.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <utility>

namespace kq {

namespace {

QColor ToQColor(TColor c) {
  return QColor(RedOfColor(c), GreenOfColor(c), BlueOfColor(c));
}

bool DrawingButtons(Qt::MouseButtons buttons) {
  return (buttons & (Qt::LeftButton | Qt::RightButton)) != 0;
}

} // namespace

void TFrmMain::RenderPalette(TImageView *image, bool grey) {
  image->SetPicture(RenderField(image->width(), image->height(), grey));
}

TColor TFrmMain::PaletteColourAt(int x, int y) const {
  return FieldColourAt(x, y, PaletteImg->width(), PaletteImg->height());
}

void TFrmMain::RenderLightnessBar(TImageView *bar, TColor colour) {
  bar->SetPicture(kq::RenderLightnessBar(bar->width(), bar->height(), colour));
}

void TFrmMain::PlaceLightnessMarker(int slot) {
  TImageView *bar = slot == 1 ? Col1Lum : Col2Lum;
  TImageView *marker = slot == 1 ? ColLum1Over : ColLum2Over;
  marker->move(marker->x(),
               LightnessMarkerTop(bar->y(), bar->height(), Ed.SlotLightness[static_cast<size_t>(slot)]));
  marker->raise();
}

void TFrmMain::SetSlotColour(TColor colour, int slot, bool keepBar) {
  const auto s = static_cast<size_t>(slot);
  if (colour == swatchColours_[s])
    return;
  Ed.EditColours[Ed.EditType][s] = colour;
  swatchColours_[s] = colour;
  QFrame *swatch = slot == 1 ? ColPanel1 : ColPanel2;
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  swatch->setPalette(palette);
  UpdateSwatchTips();
  if (!keepBar)
    RenderLightnessBar(slot == 1 ? Col1Lum : Col2Lum, colour);
  PlaceLightnessMarker(slot);
  if (Ed.EditType == 2) {
    QSlider *bar = slot == 1 ? ZBuffCol1 : ZBuffCol2;
    bar->setValue(RedOfColor(colour));
  }
}

void TFrmMain::PickSlotColour(int slot, TColor colour) {
  const auto s = static_cast<size_t>(slot);
  Ed.SlotHSL[s] = ColorToHSL(colour);
  Ed.SlotLightness[s] = Ed.SlotHSL[s].Lightness;
  SetSlotColour(colour, slot, false);
}

void TFrmMain::LoadEditColours() {
  UpdateSwatchTips();
  PickSlotColour(1, Ed.EditColours[Ed.EditType][1]);
  PickSlotColour(0, Ed.EditColours[Ed.EditType][0]);
}

void TFrmMain::UpdateSwatchTips() {
  // Side colours are marks, not colours: both buttons mark, the eraser clears; the two
  // green swatches would not say so by themselves.
  for (const int slot : {1, 0}) {
    const QString button =
        slot == 1 ? QStringLiteral("Left mouse button") : QStringLiteral("Right mouse button");
    (slot == 1 ? ColPanel1 : ColPanel2)
        ->setToolTip(Ed.EditType != 1
                         ? button + QStringLiteral(" colour (X swaps)")
                         : button + QStringLiteral(": marks side colour (the Eraser clears the mark)"));
  }
}

void TFrmMain::SwapSlotColours() {
  if (!EditTypePanel->isEnabled())
    return;
  auto &pair = Ed.EditColours[Ed.EditType];
  std::swap(pair[0], pair[1]);
  LoadEditColours();
}

void TFrmMain::PaletteImgMouseDown(Qt::MouseButton button, int x, int y) {
  const int slot = button == Qt::RightButton ? 0 : 1;
  const auto s = static_cast<size_t>(slot);
  const TColor picked = PaletteColourAt(x, y);
  const THSL hsl = ColorToHSL(picked);
  Ed.SlotHSL[s] = {hsl.Hue, hsl.Saturation, Ed.SlotLightness[s]};
  // The bar shows the lightness range of the picked hue and saturation; the slot takes
  // them at the lightness set on its bar.
  RenderLightnessBar(slot == 1 ? Col1Lum : Col2Lum, picked);
  SetSlotColour(QuantiseHSL(Ed.SlotHSL[s]), slot, true);
}

void TFrmMain::PaletteImgMouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (!DrawingButtons(buttons))
    return;
  PaletteImgMouseDown((buttons & Qt::LeftButton) ? Qt::LeftButton : Qt::RightButton, x, y);
}

void TFrmMain::PickLightness(TImageView *bar, int y) {
  // A drag that runs past an end of the bar sets that end's lightness (white or black).
  y = std::clamp(y, 0, bar->height() - 1);
  const int slot = bar == Col1Lum ? 1 : 0;
  const auto s = static_cast<size_t>(slot);
  const float lightness = BarLightness(y, bar->height());
  Ed.SlotHSL[s].Lightness = lightness;
  Ed.SlotLightness[s] = lightness;
  PlaceLightnessMarker(slot);
  SetSlotColour(QuantiseHSL(Ed.SlotHSL[s]), slot, true);
}

void TFrmMain::Col1LumMouseDown(int tag, int y) {
  PickLightness(tag == 0 ? Col1Lum : Col2Lum, y);
}

void TFrmMain::Col1LumMouseMove(int tag, Qt::MouseButtons buttons, int y) {
  if (DrawingButtons(buttons))
    Col1LumMouseDown(tag, y);
}

void TFrmMain::ColLum1OverMouseDown(int tag, int y) {
  // Both bars share their top; the marker's row y lies at marker top + y on the bar.
  const TImageView *marker = tag == 0 ? ColLum1Over : ColLum2Over;
  Col1LumMouseDown(tag, marker->y() + y - Col1Lum->y());
}

void TFrmMain::ColLum1OverMouseMove(int tag, Qt::MouseButtons buttons, int y) {
  if (DrawingButtons(buttons))
    ColLum1OverMouseDown(tag, y);
}

void TFrmMain::ConnectColourPickers() {
  auto position = [](QMouseEvent *e) { return e->position().toPoint(); };
  // The preview shows the same field positions as the colour field. It takes picks only
  // while the field itself is in use, so that the side-colour marks and the z-buffer
  // greys never receive a field colour.
  for (TImageView *view : {PaletteImg, PreviewBack, PreviewImage}) {
    const bool preview = view != PaletteImg;
    view->OnMouseDown = [this, position, preview](QMouseEvent *e) {
      if (preview && (ColorPanel->isHidden() || !ColorPanel->isEnabled()))
        return;
      const QPoint p = position(e);
      RunCommand([&] { PaletteImgMouseDown(e->button(), p.x(), p.y()); });
    };
    view->OnMouseMove = [this, position, preview](QMouseEvent *e) {
      if (preview && (ColorPanel->isHidden() || !ColorPanel->isEnabled()))
        return;
      const QPoint p = position(e);
      RunCommand([&] { PaletteImgMouseMove(e->buttons(), p.x(), p.y()); });
    };
  }
  // The bars and their markers: tag 0 belongs to slot 1, tag 1 to slot 0.
  struct TBarControl {
    TImageView *view;
    int tag;
    void (TFrmMain::*down)(int, int);
    void (TFrmMain::*move)(int, Qt::MouseButtons, int);
  };
  const TBarControl controls[] = {
      {Col1Lum, 0, &TFrmMain::Col1LumMouseDown, &TFrmMain::Col1LumMouseMove},
      {Col2Lum, 1, &TFrmMain::Col1LumMouseDown, &TFrmMain::Col1LumMouseMove},
      {ColLum1Over, 0, &TFrmMain::ColLum1OverMouseDown, &TFrmMain::ColLum1OverMouseMove},
      {ColLum2Over, 1, &TFrmMain::ColLum1OverMouseDown, &TFrmMain::ColLum1OverMouseMove}};
  for (const TBarControl &c : controls) {
    c.view->OnMouseDown = [this, position, c](QMouseEvent *e) {
      const int y = position(e).y();
      RunCommand([&] { (this->*c.down)(c.tag, y); });
    };
    c.view->OnMouseMove = [this, position, c](QMouseEvent *e) {
      const int y = position(e).y();
      RunCommand([&] { (this->*c.move)(c.tag, e->buttons(), y); });
    };
  }
}

void TFrmMain::RGBEditTypeClick(int tag) {
  CommitPendingUndo();
  Ed.EditType = static_cast<uint8_t>(tag);
  EditTypeShown();
  if (Ed.Frame != nullptr) {
    kq::CommitUndo(Ed);
    PreviewTimerTimer();
  }
}

void TFrmMain::EditTypeShown() {
  const int tag = Ed.EditType;
  // The buttons follow when an undo, not a click, changed the edit type.
  const std::array<QToolButton *, 3> buttons = {RGBEditType, EditTypeSideCols, EditTypeZBuffer};
  buttons[static_cast<size_t>(tag % 3)]->setChecked(true);
  LoadEditColours();
  SideColsButton->setChecked(tag == 1);
  ZBufferButton->setChecked(tag == 2);
  ColorPanel->setVisible(tag == 0);
  LayerPanel->setVisible(tag == 0);
  ColorPanelZBuff->setVisible(tag == 2);
  DropperButton->setEnabled(tag != 1);
  UpdatePasteEnabled();
  ZBufferButtonClick();
  RefreshOnionSkin();
}

void TFrmMain::ZBuffCol1Change() {
  const int v = ZBuffCol1->value();
  SetSlotColour(GreyColor(static_cast<uint8_t>(v)), 1, false);
  ZBuffCol1Label->setText(QString::number(v));
}

void TFrmMain::ZBuffCol2Change() {
  const int v = ZBuffCol2->value();
  SetSlotColour(GreyColor(static_cast<uint8_t>(v)), 0, false);
  ZBuffCol2Label->setText(QString::number(v));
}

} // namespace kq
