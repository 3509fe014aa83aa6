// Start-up of the main window: FormCreate, the command guard and the prompts seam.
#include "base/Error.h"
#include "editor/gui/EdLayers.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "raster/Checker.h"
#include "widgets/Icons.h"
#include "widgets/ImageView.h"
#include "widgets/UserPrompts.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <exception>

namespace kq {

namespace {
// How long the note of what was written stays in the status bar.
constexpr int kWrittenMessageMs = 15000;
} // namespace

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent), prompts_(std::make_unique<TQtPrompts>()) {
  // The swatches start with no colour, so that loading the first pair draws the bars.
  swatchColours_ = {0xFFFFFFFFu, 0xFFFFFFFFu};
  setWindowTitle(QStringLiteral(" "));
  BuildForm();
  FormCreate();
}

TFrmMain::~TFrmMain() {
  // The canvas listens to the editor state, which outlives no widget.
  Ed.SetListener(nullptr);
}

void TFrmMain::SetPrompts(std::unique_ptr<TUserPrompts> prompts) {
  if (prompts)
    prompts_ = std::move(prompts);
}

void TFrmMain::RunCommand(const std::function<void()> &command) {
  try {
    command();
  } catch (const std::exception &e) {
    Prompts().ShowError(this, QString::fromLatin1(ProgramName), QString::fromStdString(e.what()));
  }
}

void TFrmMain::ShowWritten(const QString &text) {
  if (!text.isEmpty())
    statusBar()->showMessage(text, kWrittenMessageMs);
}

void TFrmMain::FormCreate() {
  // 1. Title and caption.
  ApplicationTitle = QString::fromLatin1(ApplicationTitleText);
  UpdateCaption();

  // 2. Undo state and selection.
  DropPendingUndo();
  Ed.SelectionRect = {};

  // 3. Recent files.
  LoadRecentFiles();

  // 4. Level backgrounds.
  ScanBackgrounds();

  // 5. The canvas paints every pixel itself (no background erase) - see TCanvasWidget.

  // 6. The palette field in grey until a document is shown.
  RenderPalette(PaletteImg, true);

  // 7. Backgrounds of canvas and preview.
  Ed.SetBackground(
      TileToSize(Checker2(), std::max(Ed.Background.width(), 2), std::max(Ed.Background.height(), 2)));
  Ed.ZoomedBackground = &CanvasChecker(1);
  PreviewBack->SetPicture(TileToSize(CanvasChecker(8), PreviewBack->width(), PreviewBack->height()));

  // 8. Qt paints double-buffered already.

  // 9. Initial colours: RGB white and black, side colours green, z-buffer white and black.
  Ed.EditColours[0] = {0x000000, 0xFFFFFF};
  Ed.EditColours[1] = {0x008000, 0x008000};
  Ed.EditColours[2] = {0x000000, 0xFFFFFF};

  // 10. Z-buffer bars: each label shows its bar's depth, 255 at the top.
  ZBuffCol1->setValue(255);
  ZBuffCol2->setValue(0);
  ZBuffCol1Label->setText(QString::number(ZBuffCol1->value()));
  ZBuffCol2Label->setText(QString::number(ZBuffCol2->value()));
  connect(ZBuffCol1, &QSlider::valueChanged, this, [this] { RunCommand([this] { ZBuffCol1Change(); }); });
  connect(ZBuffCol2, &QSlider::valueChanged, this, [this] { RunCommand([this] { ZBuffCol2Change(); }); });

  // 11. The current edit type's colours into the pickers.
  LoadEditColours();
  ConnectColourPickers();

  // 12. Preview centred in its panel.
  PreviewInnerPanel->move(PreviewPanel->width() / 2 - PreviewInnerPanel->width() / 2, PreviewInnerPanel->y());

  // 13. The frame bar: never takes the keyboard focus.
  FrameBar->setGeometry(30, FramePanel->height() / 2 - 11, FramePanel->width() - 2 * 30, 25);
  FrameBar->setEnabled(false);
  FrameBar->setRange(0, 1);
  FrameBar->setSingleStep(1);
  FrameBar->setPageStep(1);
  FrameBar->setValue(0);
  FrameBar->setTickPosition(QSlider::NoTicks);
  FrameBar->setFocusPolicy(Qt::NoFocus);
  connect(FrameBar, &QSlider::valueChanged, this, [this] { RunCommand([this] { TrackBarChange(); }); });

  // 14. Next button mirrors the previous button's margin.
  NextFrameButton->move(FramePanel->width() - PrevFrameButton->x() - NextFrameButton->width() - 1,
                        NextFrameButton->y());

  // 15. The layer rows.
  LayerList = std::make_unique<TEdLayers>(
      LayersBox, Ed, [this](int row) { RunCommand([this, row] { LayerClick(row); }); },
      [this](int row) { RunCommand([this, row] { LayerCheckClick(row); }); }, KQIcon("layerhidden"),
      KQIcon("layershown"));

  // 16. The canvas: its pictures live in the editor state; it passes the mouse on.
  ConnectCanvas();

  // Recovery copies of the work in progress.
  SetUpRecovery();
  // 17. Paste follows what the clipboard holds.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { ClipboardChanged(); });
  ClipboardChanged();
}

void TFrmMain::closeEvent(QCloseEvent *event) {
  bool canClose = true;
  RunCommand([&] { FormCloseQuery(canClose); });
  if (canClose) {
    EndRecovery();
    event->accept();
  } else {
    event->ignore();
  }
}

} // namespace kq
