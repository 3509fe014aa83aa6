// Export of every frame as a numbered series of PNG images (colour, side-colour mask
// and depth per frame) and import of a new sprite from such a series.
#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"
#include "document/PngSeries.h"
#include "mainwindow/FormMain.h"
#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <new>

namespace kq {

namespace {

namespace fs = std::filesystem;

// Both choosers offer only the first file of a series.
constexpr const char *kSeriesFilter = "Portable Network Graphics (*0000.png)";
constexpr const char *kFirstOfSeries = "0000.png";

} // namespace

void TFrmMain::AsPNG1Click() {
  if (!Ed.Document)
    return;
  // tank.kqf offers tank0000.png beside it.
  fs::path offered = ChangeExtension(ToPath(QString::fromStdString(Ed.FileName())), kFirstOfSeries);
  if (Ed.FileName() == UntitledName && !PngDialogDir.isEmpty())
    offered = ToPath(PngDialogDir) / offered.filename();
  QString chosen = Prompts().ChooseSavePicture(this, QStringLiteral("Export As PNGs"), FromPath(offered),
                                               QString::fromLatin1(kSeriesFilter));
  if (chosen.isEmpty())
    return;
  // A name typed without ".png" is a base: "tank" writes tank0000.png and onwards.
  if (!chosen.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
    chosen += QString::fromLatin1(kFirstOfSeries);
  PngDialogDir = FromPath(ToPath(chosen).parent_path());
  // A stop writes nothing: the images replace files only once all are made.
  TKQF &doc = *Ed.Document;
  const fs::path first = ToPath(chosen);
  RunDocumentWork(QStringLiteral("Exporting the frames as PNG images"), doc.FrameCount(),
                  [&doc, &first](const TFrameProgress &progress) { ExportPngSeries(doc, first, progress); });
}

void TFrmMain::FromPNGs1Click() {
  if (CheckFileSave())
    return;
  QString start = PngDialogDir;
  if (start.isEmpty() && Ed.Document && Ed.FileName() != UntitledName)
    start = FromPath(ToPath(QString::fromStdString(Ed.FileName())).parent_path());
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
  CloseDocument();
  ShowUntitled(std::move(doc));
}

} // namespace kq
