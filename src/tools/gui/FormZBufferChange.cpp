#include "tools/gui/FormZBufferChange.h"

#include "tools/core/ToolPreview.h"

#include "base/IntegerText.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace kq {

TFrmZBufferChange::TFrmZBufferChange(QWidget *parent)
    : TCompanionToolForm(parent, "Mass ZBuffer Change", "MinZ", "MaxZ") {
  MinZ = Edit1;
  MaxZ = Edit2;
  AppliedLabel = Note;
  MinZ->setMaxLength(3);
  MaxZ->setMaxLength(3);
  connect(MinZ, &QLineEdit::textChanged, this, &TFrmZBufferChange::ApplyZRange);
  connect(MaxZ, &QLineEdit::textChanged, this, &TFrmZBufferChange::ApplyZRange);
}

void TFrmZBufferChange::OpenZFile(const std::filesystem::path &fileName) {
  LoadCopies(fileName);
  try {
    RequireDepthPlanes(*Source(), fileName);
  } catch (...) {
    ReleaseCopies();
    throw;
  }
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
  // A value above 255 or a MinZ not below MaxZ is applied otherwise than typed; the
  // boxes keep the typed text (editing goes on), the note says what is applied.
  const TAppliedZRange applied = AppliedZRange(range);
  const bool asTyped = ParseInteger(MinZ->text().toStdString()) == applied.Min &&
                       ParseInteger(MaxZ->text().toStdString()) == applied.Max;
  // A depth of 0 stays 0: a file of zeros alone has nothing to rescale.
  if (range_.FileMaxZ == 0)
    AppliedLabel->setText(QStringLiteral("Every depth in this file is 0, and 0 stays 0: nothing changes."));
  else
    AppliedLabel->setText(asTyped ? QString()
                                  : QStringLiteral("Applied as %1 to %2").arg(applied.Min).arg(applied.Max));
  RefreshPreview();
}

Image TFrmZBufferChange::RenderFrame(const TKQ_File &file, int index, int width, int height) const {
  return DepthPreview(file, index, {width, height});
}

} // namespace kq
