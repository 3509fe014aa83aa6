// Export of every frame as a numbered series of PNG images (colour, side-colour mask
// and depth per frame) and import of a new sprite from such a series.
#include "base/Error.h"
#include "document/KQF.h"
#include "document/PngSeries.h"
#include "document/PngSeriesNames.h"
#include "mainwindow/FormMain.h"
#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <new>

namespace kq {

namespace {

namespace fs = std::filesystem;

// Both choosers offer only the first file of a series.
constexpr const char *kSeriesFilter = "Portable Network Graphics (*0000.png)";

} // namespace

void TFrmMain::AsPNG1Click() {
  if (!Ed.Document)
    return;
  // tank.kqf offers tank0000.png beside it.
  fs::path offered = OfferedSeriesName(ToPath(QString::fromStdString(Ed.FileName())));
  if (Ed.FileName() == UntitledName && !PngDialogDir.isEmpty())
    offered = ToPath(PngDialogDir) / offered.filename();
  const QString typed = Prompts().ChooseSavePicture(this, QStringLiteral("Export As PNGs"), FromPath(offered),
                                                    QString::fromLatin1(kSeriesFilter));
  if (typed.isEmpty())
    return;
  // Whatever was typed names the first file: "tank" and "tank.png" write tank0000.png on.
  const fs::path first = FirstFileOfSeries(ToPath(typed));
  PngDialogDir = FromPath(first.parent_path());
  TKQF &doc = *Ed.Document;
  const int existing = ExistingSeriesFiles(first, doc.FrameCount());
  if (existing > 0) {
    const QString question =
        existing == 1 ? QStringLiteral("1 file of this series exists. Replace it?")
                      : QStringLiteral("%1 files of this series exist. Replace them?").arg(existing);
    if (Prompts().Ask(this, QStringLiteral("Export As PNGs"), question, TUserPrompts::TIcon::Question,
                      {TUserPrompts::TButton::Yes, TUserPrompts::TButton::No}) != TUserPrompts::TButton::Yes)
      return;
  }
  // A stop writes nothing: the images replace files only once all are made.
  if (RunDocumentWork(
          QStringLiteral("Exporting the frames as PNG images"), doc.FrameCount(),
          [&doc, &first](const TFrameProgress &progress) { ExportPngSeries(doc, first, progress); }))
    ShowWritten(QStringLiteral("Wrote the PNG series from %1: %2 frames")
                    .arg(FromPath(first.filename()))
                    .arg(doc.FrameCount()));
}

void TFrmMain::FromPNGs1Click() {
  if (CheckFileSave())
    return;
  // The open sprite's folder first, then the last one used.
  QString start = DocumentFolder();
  if (start.isEmpty())
    start = PngDialogDir;
  const QString chosen = Prompts().ChooseOpenPicture(this, QStringLiteral("Import From PNGs"), start,
                                                     QString::fromLatin1(kSeriesFilter));
  if (chosen.isEmpty())
    return;
  PngDialogDir = FromPath(ToPath(chosen).parent_path());
  // The series is read in full before the open sprite is closed, so a series that
  // cannot be read (or a stop) leaves the open sprite as it was.
  std::unique_ptr<TKQF> doc;
  const fs::path first = ToPath(chosen);
  try {
    // The series is read on other threads; the open sprite is only looked at, never changed.
    if (!RunDocumentWork(
            QStringLiteral("Reading the PNG series"), 0,
            [&doc, &first](const TFrameProgress &progress) { doc = ImportPngSeries(first, progress); }))
      return;
  } catch (const std::bad_alloc &) {
    throw Error(first, "not enough memory for a sprite of all the frames of this series");
  }
  const int frames = doc->FrameCount();
  CloseDocument();
  ShowUntitled(std::move(doc));
  ShowWritten(QStringLiteral("Imported %1 frames from %2").arg(frames).arg(FromPath(first.filename())));
}

} // namespace kq
