// The colour slots and their controls: swatches, the hue and saturation field, the
// lightness bars and markers, the z-buffer bars, and the edit-type buttons.
#include "colour/HSLUnit.h"
#include "colour/RGBHelper.h"
#include "editor/gui/EdLayers.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/ImageView.h"

#include <QFrame>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace kq {

namespace {

// What RGB565 can hold of a colour given as hue, saturation and lightness, widened
// back to 8 bits per channel.
TRGBTriple Quantise(float hue, float saturation, float lightness) {
  const TRGBTriple t = HSLToRGB(hue, saturation, lightness);
  return Color16ToTriple(RGBToColor16(t.Red, t.Green, t.Blue));
}

TColor TripleToColor(const TRGBTriple &t) {
  return static_cast<TColor>(t.Red) | (static_cast<TColor>(t.Green) << 8) |
         (static_cast<TColor>(t.Blue) << 16);
}

TQuad ColorToQuad(TColor c) {
  return MakeQuad(static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                  static_cast<uint8_t>((c >> 16) & 0xFF), 0);
}

QColor ToQColor(TColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

} // namespace

void TFrmMain::RenderPalette(TImageView *image, bool grey) {
  const int w = image->width();
  const int h = image->height();
  QImage field(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto *row = reinterpret_cast<QRgb *>(field.scanLine(y));
    const float saturation = static_cast<float>(h - 1 - y) / static_cast<float>(h);
    for (int x = 0; x < w; ++x) {
      TRGBTriple t = Quantise(static_cast<float>(x) / static_cast<float>(w), saturation, 0.5f);
      if (grey) {
        const auto g = static_cast<uint8_t>((t.Red + t.Green + t.Blue) / 3);
        t = {g, g, g};
      }
      row[x] = qRgb(t.Red, t.Green, t.Blue);
    }
  }
  image->SetPicture(field);
}

TColor TFrmMain::PaletteColourAt(int x, int y) const {
  const int w = PaletteImg->width();
  const int h = PaletteImg->height();
  return TripleToColor(Quantise(static_cast<float>(x) / static_cast<float>(w),
                                static_cast<float>(h - 1 - y) / static_cast<float>(h), 0.5f));
}

void TFrmMain::RenderLightnessBar(TImageView *bar, TColor colour) {
  const int w = bar->width();
  const int h = bar->height();
  const THSL hsl = QuadToHSL(ColorToQuad(colour));
  QImage picture(w, h, QImage::Format_RGB32);
  for (int k = 0; k < h; ++k) {
    const float lightness = h > 1 ? static_cast<float>(k) / static_cast<float>(h - 1) : 0.0f;
    const TRGBTriple t = Quantise(hsl.Hue, hsl.Saturation, lightness);
    auto *row = reinterpret_cast<QRgb *>(picture.scanLine(h - 1 - k));
    std::fill_n(row, w, qRgb(t.Red, t.Green, t.Blue));
  }
  bar->SetPicture(picture);
}

void TFrmMain::PlaceLightnessMarker(int slot) {
  TImageView *bar = slot == 1 ? Col1Lum : Col2Lum;
  TImageView *marker = slot == 1 ? ColLum1Over : ColLum2Over;
  const float lightness = Ed.SlotLightness[static_cast<size_t>(slot)];
  const int top = bar->y() + bar->height() - 4 -
                  static_cast<int>(std::nearbyint(static_cast<float>(bar->height()) * lightness));
  marker->move(marker->x(), top);
  marker->raise();
}

void TFrmMain::SetSlotColour(TColor colour, int slot, bool keepBar) {
  const auto s = static_cast<size_t>(slot);
  if (colour == swatchColours_[s])
    return;
  EditColours[Ed.EditType][s] = colour;
  swatchColours_[s] = colour;
  QFrame *swatch = slot == 1 ? ColPanel1 : ColPanel2;
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  swatch->setPalette(palette);
  if (!keepBar)
    RenderLightnessBar(slot == 1 ? Col1Lum : Col2Lum, colour);
  PlaceLightnessMarker(slot);
  if (Ed.EditType == 2) {
    QSlider *bar = slot == 1 ? ZBuffCol1 : ZBuffCol2;
    bar->setValue(255 - static_cast<int>(colour & 0xFF));
  }
}

void TFrmMain::PickSlotColour(int slot, TColor colour) {
  const auto s = static_cast<size_t>(slot);
  Ed.SlotHSL[s] = QuadToHSL(ColorToQuad(colour));
  Ed.SlotLightness[s] = Ed.SlotHSL[s].Lightness;
  SetSlotColour(colour, slot, false);
}

void TFrmMain::LoadEditColours() {
  PickSlotColour(1, EditColours[Ed.EditType][1]);
  PickSlotColour(0, EditColours[Ed.EditType][0]);
}

void TFrmMain::RGBEditTypeClick(int tag) {
  if (UndoUpdateTimer->isActive())
    UndoUpdateTimerTimer();
  Ed.EditType = static_cast<uint8_t>(tag);
  LoadEditColours();
  SideColsButton->setChecked(tag == 1);
  ZBufferButton->setChecked(tag == 2);
  ColorPanel->setVisible(tag == 0);
  LayerPanel->setVisible(tag == 0);
  ColorPanelZBuff->setVisible(tag == 2);
  DropperButton->setEnabled(tag != 1);
  ZBufferButtonClick();
  if (Ed.Frame != nullptr) {
    CommitUndo();
    PreviewTimerTimer();
  }
}

void TFrmMain::ZBuffCol1Change() {
  const int v = 255 - ZBuffCol1->value();
  SetSlotColour(static_cast<TColor>(v) * 0x010101u, 1, false);
  ZBuffCol1Label->setText(QString::number(v));
}

void TFrmMain::ZBuffCol2Change() {
  const int v = 255 - ZBuffCol2->value();
  SetSlotColour(static_cast<TColor>(v) * 0x010101u, 0, false);
  ZBuffCol2Label->setText(QString::number(v));
}

} // namespace kq
