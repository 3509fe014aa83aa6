// The rectangular selection, its overlay and the clipboard commands. The pixels go to
// the clipboard twice: as image/png from the core's PNG writer (straight alpha, the
// colours under alpha 0 kept to the byte) and as Qt's own image data for programs that
// read only that (a DIB on Windows).
#include "base/Error.h"
#include "document/PngEncoder.h"
#include "document/PngIO.h"
#include "editor/core/EditUndo.h"
#include "editor/core/PastePicture.h"
#include "editor/core/Selection.h"
#include "mainwindow/FormMain.h"
#include "widgets/ImageView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

#include <span>

namespace kq {

namespace {

constexpr const char *kPngMime = "image/png";
// How long a note about a paste stays in the status bar.
constexpr int kStatusMessageMs = 8000;

bool HoldsPicture(const QMimeData *data) {
  return data != nullptr && (data->hasFormat(QLatin1String(kPngMime)) || data->hasImage());
}

void RequirePastableSize(TPictureSize size) {
  if (const std::string problem = PastePictureSizeProblem(size); !problem.empty())
    throw Error(problem);
}

// The clipboard's picture as straight-alpha pixels. PNG data is read by the core's own
// reader, so what Copy wrote comes back to the byte.
Image ClipboardPicture() {
  const QMimeData *data = QApplication::clipboard()->mimeData();
  if (data == nullptr)
    throw Error("The clipboard holds no picture.");
  if (data->hasFormat(QLatin1String(kPngMime))) {
    const QByteArray png = data->data(QLatin1String(kPngMime));
    const std::span bytes(reinterpret_cast<const uint8_t *>(png.constData()),
                          static_cast<size_t>(png.size()));
    if (const std::optional<TPictureSize> size = PngHeaderSize(bytes))
      RequirePastableSize(*size);
    try {
      return LoadPngFromMemory(bytes, "the clipboard picture");
    } catch (const Error &) {
      throw Error(UnreadableClipboardPng);
    }
  }
  const QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull())
    throw Error("The clipboard picture cannot be read: no program offers it in a form this editor reads.");
  RequirePastableSize({static_cast<uint64_t>(image.width()), static_cast<uint64_t>(image.height())});
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  Image picture(argb.width(), argb.height());
  for (int y = 0; y < argb.height(); ++y) {
    const auto *row = reinterpret_cast<const uint32_t *>(argb.constScanLine(y));
    std::copy_n(row, argb.width(), picture.row(y));
  }
  return picture;
}

} // namespace

void TFrmMain::SetSelection(int x1, int y1, int x2, int y2) {
  SetSelectionRect(Ed, x1, y1, x2, y2);
  SelectionTimerTimer();
  const bool some = Ed.HasSelection();
  if (SelectionSizePanel != nullptr)
    ShowSelectionSize();
  Copy1->setEnabled(some);
  Cut1->setEnabled(some);
  Delete1->setEnabled(some);
  UpdatePasteEnabled();
}

void TFrmMain::SelectionTimerTimer() {
  SelectionTimer->stop();
  RefreshSelectionOverlay(Ed);
}

void TFrmMain::SelectAll1Click() {
  if (!Ed.Document)
    return;
  SetSelection(0, 0, Ed.Width() - 1, Ed.Height() - 1);
}

void TFrmMain::SelectNone1Click() {
  if (!Ed.Document || CancelCanvasDrag())
    return;
  SetSelection(-1, -1, -1, -1);
}

void TFrmMain::Copy1Click() {
  if (!Ed.Document || !Ed.HasSelection())
    return;
  const Image picture = CopySelection(Ed);
  if (picture.isNull())
    return;
  const std::vector<uint8_t> png = EncodePng(picture);
  auto mime = std::make_unique<QMimeData>();
  mime->setData(QLatin1String(kPngMime),
                QByteArray(reinterpret_cast<const char *>(png.data()), static_cast<qsizetype>(png.size())));
  mime->setImageData(ToQImage(picture));
  // The clipboard takes the data over.
  QApplication::clipboard()->setMimeData(mime.release());
}

void TFrmMain::Cut1Click() {
  if (!Ed.Document)
    return;
  Copy1Click();
  DeleteSelectionAs(TPixelAction::Cut);
}

void TFrmMain::Delete1Click() {
  DeleteSelectionAs(TPixelAction::Delete);
}

void TFrmMain::DeleteSelectionAs(TPixelAction action) {
  if (!Ed.Document || !Ed.HasSelection())
    return;
  CommitPendingUndo();
  if (!DeleteSelection(Ed))
    return;
  kq::CommitUndo(Ed, action);
  MarkModified();
  HistoryChanged();
}

void TFrmMain::Paste1Click() {
  if (!Ed.Document || Ed.Frame == nullptr)
    return;
  if (Ed.EditType != 0) {
    // The key reaches here in every edit type: say why nothing happens.
    statusBar()->showMessage(
        QStringLiteral("Nothing was pasted: a picture goes into a layer. Choose the RGB "
                       "edit type to paste; %1 works on the frame's %2.")
            .arg(Ed.EditType == 1 ? QStringLiteral("Side Colours") : QStringLiteral("ZBuffer"),
                 Ed.EditType == 1 ? QStringLiteral("side-colour marks") : QStringLiteral("depths")),
        kStatusMessageMs);
    return;
  }
  // Read first: a picture that cannot be pasted changes nothing.
  const Image picture = ClipboardPicture();
  CommitPendingUndo();
  const TRect area = PasteIntoLayer(Ed, picture);
  if (area.Empty())
    return;
  kq::CommitUndo(Ed, TPixelAction::Paste);
  MarkModified();
  HistoryChanged();
  SetSelection(area.Left(), area.Top(), area.Right(), area.Bottom());
  if (area.W < picture.width() || area.H < picture.height())
    statusBar()->showMessage(
        QStringLiteral("Pasted %1 x %2 of the %3 x %4 picture: the rest lies outside the frame.")
            .arg(area.W)
            .arg(area.H)
            .arg(picture.width())
            .arg(picture.height()),
        kStatusMessageMs);
}

void TFrmMain::UpdatePasteEnabled() {
  // In the other edit types too, where Paste says why it pastes nothing.
  Paste1->setEnabled(Ed.Document != nullptr && clipboardHasImage_);
}

void TFrmMain::ClipboardChanged() {
  clipboardHasImage_ = HoldsPicture(QApplication::clipboard()->mimeData());
  UpdatePasteEnabled();
}

} // namespace kq
