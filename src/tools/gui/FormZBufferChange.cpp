#include "tools/gui/FormZBufferChange.h"

#include "tools/core/ToolPreview.h"

#include <QLineEdit>
#include <QSignalBlocker>

namespace kq {

TFrmZBufferChange::TFrmZBufferChange(QWidget *parent)
    : TCompanionToolForm(parent, " Change ZBuffer Min/Max", "MinZ", "MaxZ") {
  MinZ = Edit1;
  MaxZ = Edit2;
  MinZ->setMaxLength(3);
  MaxZ->setMaxLength(3);
  connect(MinZ, &QLineEdit::textChanged, this, &TFrmZBufferChange::ApplyZRange);
  connect(MaxZ, &QLineEdit::textChanged, this, &TFrmZBufferChange::ApplyZRange);
}

void TFrmZBufferChange::OpenZFile(const std::filesystem::path &fileName) {
  LoadCopies(fileName);
  range_ = MeasureZRange(*Source());
  {
    // The range is applied once, after both boxes hold it.
    const QSignalBlocker minBlocker(MinZ);
    const QSignalBlocker maxBlocker(MaxZ);
    MinZ->setText(QString::number(range_.FileMinZ));
    MaxZ->setText(QString::number(range_.FileMaxZ));
  }
  ApplyZRange();
}

void TFrmZBufferChange::ApplyZRange() {
  if (Source() == nullptr)
    return;
  const TNewZRange range = NewZRangeFromText(MinZ->text().toStdString(), MaxZ->text().toStdString());
  kq::ApplyZRange(*Source(), *MutableModified(), range_, range);
  RefreshPreview();
}

Image TFrmZBufferChange::RenderFrame(const TKQ_File &file, int index, int width, int height) const {
  return DepthPreview(file, index, {width, height});
}

} // namespace kq
