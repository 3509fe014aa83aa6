#pragma once

#include "document/KQF.h"
#include "mainwindow/FormMain.h"
#include "widgets/UserPrompts.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <ostream>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

namespace kqtest {

// Answers the window's questions without a modal loop and remembers what was asked.
class ScriptedPrompts : public kq::TUserPrompts {
public:
  struct Shared {
    std::vector<QString> texts;
    std::vector<TButton> answers; // given in order; Cancel once they run out
    std::vector<QString> dialogs; // captions of the dialogs shown
    bool acceptDialogs = false;
  };
  explicit ScriptedPrompts(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  TButton Ask(QWidget *, const QString &, const QString &text, TIcon,
              const std::vector<TButton> &buttons) override {
    shared_->texts.push_back(text);
    if (shared_->answers.empty())
      return buttons.size() == 1 ? buttons.front() : TButton::Cancel;
    const TButton b = shared_->answers.front();
    shared_->answers.erase(shared_->answers.begin());
    return b;
  }
  QString ChooseOpenFile(QWidget *, const QString &, const QString &, const QString &, int *) override {
    return {};
  }
  QString ChooseSaveFile(QWidget *, const QString &, const QString &, const QString &, const QString &,
                         int *) override {
    return {};
  }
  bool RunDialog(QDialog &dialog) override {
    shared_->dialogs.push_back(dialog.windowTitle());
    return shared_->acceptDialogs;
  }

private:
  std::shared_ptr<Shared> shared_;
};

// A main window whose questions are answered by ScriptedPrompts.
struct Window {
  std::unique_ptr<kq::TFrmMain> form = std::make_unique<kq::TFrmMain>();
  std::shared_ptr<ScriptedPrompts::Shared> prompts = std::make_shared<ScriptedPrompts::Shared>();
  Window() { form->SetPrompts(std::make_unique<ScriptedPrompts>(prompts)); }
  kq::TFrmMain *operator->() { return form.get(); }
  kq::TFrmMain &operator*() { return *form; }
};

// Layer i of every frame gets colour fill(frame, layer) with alpha 255 over the
// whole canvas unless alpha says otherwise.
struct LayerFill {
  uint16_t colour = 0;
  uint8_t alpha = 255;
};

// A document with layerCounts.size() frames; frame f has layerCounts[f] layers, layer l
// filled by fill(f, l).
template <class Fill>
std::unique_ptr<kq::TKQF> MakeSprite(uint16_t w, uint16_t h, const std::vector<int> &layerCounts, Fill fill) {
  auto doc = std::make_unique<kq::TKQF>(w, h);
  doc->AddFrames(static_cast<int>(layerCounts.size()));
  for (size_t f = 0; f < layerCounts.size(); ++f) {
    kq::TKQFFrame &frame = doc->GetFrame(static_cast<int>(f));
    doc->AddLayers(frame, static_cast<uint8_t>(layerCounts[f] - 1));
    for (int l = 1; l <= layerCounts[f]; ++l) {
      kq::TKQFLayer &layer = frame.Layers[static_cast<size_t>(l)];
      doc->EnsureLayerPlanes(layer);
      const LayerFill lf = fill(static_cast<int>(f), l);
      std::fill(layer.Pixels.begin(), layer.Pixels.end(), lf.colour);
      std::fill(layer.Alpha.begin(), layer.Alpha.end(), lf.alpha);
    }
    frame.Dirty = true;
  }
  return doc;
}

inline std::unique_ptr<kq::TKQF> PlainSprite(uint16_t w, uint16_t h, int frames, int layers = 1) {
  return MakeSprite(w, h, std::vector<int>(static_cast<size_t>(frames), layers), [](int, int) {
    return LayerFill{0xFFFF, 255};
  });
}

// What a document command does around loading: close, take the document, show it.
inline void Present(kq::TFrmMain &form, std::unique_ptr<kq::TKQF> doc) {
  form.CloseDocument();
  form.Ed.Document = std::move(doc);
  form.ShowDocument();
}

} // namespace kqtest
