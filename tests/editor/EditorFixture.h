#pragma once

// An editor state showing frame 0 of a small document, drawing allowed, the undo
// snapshot taken: the state the window is in one second after showing a sprite.
#include "editor/core/EdUnit.h"
#include "editor/core/EditUndo.h"
#include "editor/core/FrameSwitch.h"
#include "support/TestSupport.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kqtest {

struct ShownEditor {
  kq::TEditorStuff ed;

  // frames x layers; pixel i of layer l in frame f has colour word colour(f, l, i)
  // and alpha 255.
  template <class Colour> ShownEditor(uint16_t w, uint16_t h, int frames, int layers, Colour colour) {
    ed.Document = std::make_unique<kq::TKQF>(w, h);
    ed.Document->AddFrames(frames);
    for (int f = 0; f < frames; ++f) {
      kq::TKQFFrame &frame = ed.Document->GetFrame(f);
      ed.Document->AddLayers(frame, static_cast<uint8_t>(layers - 1));
      for (int l = 1; l <= layers; ++l) {
        kq::TKQFLayer &layer = frame.Layers[static_cast<size_t>(l)];
        ed.Document->EnsureLayerPlanes(layer);
        for (size_t i = 0; i < layer.Pixels.size(); ++i) {
          layer.Pixels[i] = colour(f, l, i);
          layer.Alpha[i] = 255;
        }
      }
      frame.Dirty = true;
    }
    ed.EditColours = {{{0x000000, 0xFFFFFF}, {0x008000, 0x008000}, {0x000000, 0xFFFFFF}}};
    ShowFrame(0);
    ed.DrawLocked = false;
  }
  ShownEditor(uint16_t w, uint16_t h, int layers = 1)
      : ShownEditor(w, h, 1, layers,
                    [](int, int l, size_t i) { return static_cast<uint16_t>(l * 1000 + i); }) {}

  // What the frame switch does to the editor state.
  void ShowFrame(int index) { kq::SwitchFrame(ed, index); }
  // What Undo and Redo do to it: the step taken back or made again, then its place
  // shown. False when there was no step.
  bool Undo() { return Show(kq::UndoStep(ed)); }
  bool Redo() { return Show(kq::RedoStep(ed)); }
  // A command's step shown, as the window shows it.
  void Show(const kq::TStepPlace &place) { kq::ShowPlace(ed, place); }
  bool Show(const std::optional<kq::TStepPlace> &place) {
    if (place)
      kq::ShowPlace(ed, *place);
    return place.has_value();
  }
  // What a click on a layer row does.
  void SelectLayer(int layer) {
    ed.Frame->CurrentLayer = static_cast<uint8_t>(layer);
    ed.Layer = &ed.Frame->Layers[static_cast<size_t>(layer)];
    kq::CommitUndo(ed);
  }
  // What an edit-type button does.
  void SetEditType(int type) {
    if (kq::UndoPending(ed))
      kq::CommitUndo(ed);
    ed.EditType = static_cast<uint8_t>(type);
    kq::CommitUndo(ed);
  }
  // The newest step, a change of pixels.
  const kq::TPlaneStep &LastPixelStep() const {
    return dynamic_cast<const kq::TPlaneStep &>(ed.History.Step(ed.History.Count() - 1));
  }
  kq::TKQFLayer &Layer(int l) { return ed.Frame->Layers[static_cast<size_t>(l)]; }
  size_t At(int x, int y) const { return static_cast<size_t>(y) * ed.Width() + static_cast<size_t>(x); }
};

// The .kqf bytes of a document, each call saved to a file of its own in a temp folder.
struct SavedBytes {
  TempDir dir;
  int count = 0;
  std::vector<uint8_t> operator()(kq::TKQF &doc) {
    const auto file = dir / ("s" + std::to_string(count++) + ".kqf");
    doc.SaveToFile(file);
    return ReadAll(file);
  }
};

} // namespace kqtest
