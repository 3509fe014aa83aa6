#pragma once

#include "colour/HSLUnit.h"
#include "colour/Palette16.h"
#include "document/KQF.h"
#include "document/SpriteKind.h"
#include "editor/core/History.h"
#include "editor/core/OnionSkin.h"
#include "raster/Image.h"
#include "raster/Rect.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kq {

// One picture of the canvas stack: an image of its own resolution (the document's
// size for layers and views) shown over the whole canvas when Visible.
struct TCanvasPicture {
  Image Picture;
  bool Visible = false;
  // Where the picture may hold non-transparent pixels; painting skips the rest.
  TRect Content;
};

// Told about every change of the canvas pictures so that the widget that shows them
// repaints just the affected part. Areas are in the picture's own pixels.
class TCanvasListener {
public:
  virtual ~TCanvasListener() = default;
  virtual void PictureChanged(int index, const TRect &area) = 0;
  virtual void PictureVisibilityChanged(int index) = 0;
  virtual void BackgroundChanged() = 0;
};

// The editor's state: the open document, what is current, and the canvas pictures.
// Knows nothing of widgets; the main window reads and changes it directly.
class TEditorStuff {
public:
  // Stacking order of the canvas pictures: 256 layer pictures (layer 1 lowest), the
  // side-colour view, the z-buffer view and the selection overlay on top.
  static constexpr int LayerPictureCount = 256;
  static constexpr int SideColsPicture = 256;
  static constexpr int ZBufferPicture = 257;
  static constexpr int SelectionPicture = 258;
  static constexpr int PictureCount = 259;

  TEditorStuff();
  TEditorStuff(const TEditorStuff &) = delete;
  TEditorStuff &operator=(const TEditorStuff &) = delete;

  std::unique_ptr<TKQF> Document;
  bool Busy = false;
  bool DrawLocked = true;
  Image ScratchPNG;
  std::array<TCanvasPicture, PictureCount> Pictures;
  int ShownLayerCount = 0;
  uint8_t Zoom = 2;
  TKQFFrame *Frame = nullptr;
  TKQFLayer *Layer = nullptr;
  uint8_t Tool = 0;
  bool Modified = false;
  // The pattern behind the canvas at zoom 2 and more: Checker1 or LevelBackground.
  const Image *ZoomedBackground;
  Image LevelBackground;
  uint8_t EditType = 0;
  std::array<THSL, 2> SlotHSL{};
  std::array<float, 2> SlotLightness{};
  // Two colours per edit type (0 RGB, 1 side colours, 2 z-buffer); slot 1 is the left
  // mouse button's, slot 0 the right's.
  std::array<std::array<TColor, 2>, 3> EditColours{};
  // The selection of the current frame, always normalised; empty for none. A single
  // pixel is stored like any other but counts as no selection (HasSelection).
  TRect SelectionRect;
  // Index of the frame the last frame switch showed; -1 for none.
  int LastFrameIndex = -1;

  // Undo (EditUndo.h): the document's one history, a copy of the plane the tools edit
  // taken at the last commit, the key of that plane, and the rectangle changed since
  // (empty: nothing pending).
  THistory History;
  std::vector<uint8_t> UndoSnapshot;
  uint16_t UndoKey = 0;
  const TKQFFrame *UndoSnapshotFrame = nullptr;
  TRect DirtyRect;
  // The tile under all pictures, at sprite resolution (sizes rounded up to even).
  Image Background;
  // The neighbouring frames over the background, painted in its place while shown.
  TOnionSkin Onion;

  void SetListener(TCanvasListener *listener) { listener_ = listener; }

  bool HasSelection() const { return SelectionRect.PixelCount() > 1; }

  uint16_t Width() const { return Document ? Document->Width : 0; }
  uint16_t Height() const { return Document ? Document->Height : 0; }
  std::string FileName() const { return Document ? Document->FileName : std::string(); }

  TKQFLayer &GetLayer(TKQFFrame &frame, uint8_t index) { return Document->GetLayer(frame, index); }

  // Renders of the current frame into ScratchPNG; index 0 is the composite.
  Image &LayerToScratch(uint8_t index);
  Image &SideViewToScratch();
  Image &ZBufferViewToScratch();
  // What the current edit type shows: the side or z-buffer view of the frame, or in RGB
  // the given layer.
  Image &EditViewToScratch(uint8_t layer);

  // Re-render a canvas picture from the current frame (layer index 1..256).
  void RenderLayerImage(int index);
  void RenderCurrentLayerImage() { RenderLayerImage(Frame->CurrentLayer); }
  void RenderSideColsImage();
  void RenderZBufferImage();
  // Renders the layer picture and shows it exactly when the layer is Visible; the
  // window colours the layer's row. Layer 1 is always shown: it always takes part in
  // the composite and its visibility cannot be toggled.
  void RefreshLayer(int index);
  bool LayerShown(int index) const;

  void EnsureSideCols();
  void EnsureZBuffer();
  // The current frame's layer with both planes at the document's size, or null (no
  // frame, not a real layer, or planes of another size).
  TKQFLayer *LayerWithPlanes(int index);
  // The side-colour or z-buffer plane the current edit type changes, made when absent;
  // null in RGB.
  std::vector<uint8_t> *EnsureEditPlane();
  // Re-renders the canvas picture of the plane with this undo key.
  void RenderPlane(uint16_t key);

  // Opens any sprite file into Document, read as the kind its name was found to be.
  void LoadDocument(const std::filesystem::path &fileName, TSpriteKind kind, bool previewOnly);

  void SetPictureVisible(int index, bool visible);
  // Replaces a picture and tells the canvas.
  void SetPicture(int index, Image picture);
  // The pixel path of the drawing tools: one pixel of one picture, colour as a TColor
  // (red in the low byte). Only that pixel is reported as changed.
  void SetImagePixel(int index, int x, int y, uint8_t alpha, TColor colour);
  // Tells the canvas that an area of a picture changed (its own pixels); the caller
  // keeps Content up to date.
  void PictureAreaChanged(int index, const TRect &area);
  // Replaces the background tile.
  void SetBackground(Image tile);
  // Shows the onion skin of frame current (the current frame's index) or hides it.
  void ShowOnionSkin(int current);
  void HideOnionSkin();

private:
  void PictureRendered(int index);
  TCanvasListener *listener_ = nullptr;
};

// The part of an image whose alpha is not 0 (empty when it is all transparent).
TRect AlphaBounds(const Image &image);
// The same for an alpha plane of width x height bytes.
TRect PlaneBounds(const uint8_t *alpha, int width, int height);

// Blends the canvas for the sprite pixels of area: the background tile, then every
// visible layer and view picture of the document's size in stacking order, each by
// its alpha. out receives area.W x area.H opaque 0xFFRRGGBB pixels, stride pixels
// apart per row. The selection overlay, which may have twice the sprite's resolution,
// is left to the caller.
void ComposeCanvas(const TEditorStuff &ed, const TRect &area, uint32_t *out, size_t stride);

} // namespace kq
