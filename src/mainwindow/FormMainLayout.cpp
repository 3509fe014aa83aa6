// The controls of the main window: menus, tool bars, canvas area, side panel, status
// bar and timers, with their initial states. FormCreate (FormMainStartup.cpp) then
// fills them.
#include "editor/gui/EdLayers.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/VertToolbar.h"
#include "widgets/DigitKeyFilter.h"
#include "widgets/Icons.h"
#include "widgets/ImageView.h"
#include "widgets/KeyFocus.h"
#include "widgets/QtChild.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace kq {

namespace {

// Width of the side bar and of every panel in it. The panel geometries below are placed against
// it; for example NextFrameButton sits at 193 - 4 - 25 = 164.
constexpr int kSidePanelWidth = 193;
constexpr int kToolIconSize = 20;

// A flat button with an icon and a hint that never takes the keyboard focus.
QToolButton *MakeSpeedButton(QWidget *parent, const char *icon, const char *hint) {
  auto *button = MakeChild<QToolButton>(parent);
  button->setAutoRaise(true);
  button->setIcon(KQIcon(icon));
  button->setIconSize(QSize(kToolIconSize, kToolIconSize));
  button->setToolTip(QString::fromLatin1(hint));
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// A raised panel of the side bar, which has a fixed width.
QFrame *MakePanel(QWidget *parent, int height) {
  auto *panel = MakeChild<QFrame>(parent);
  panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panel->setLineWidth(1);
  panel->setFixedWidth(kSidePanelWidth);
  // A height of zero or less leaves the height to the layout. ColorPanelZBuff and LayerPanel use
  // this so that they can stretch.
  if (height > 0)
    panel->setFixedHeight(height);
  return panel;
}

QAction *AddItem(QMenu *menu, const char *caption, const char *icon = nullptr) {
  // UTF-8 because the captions hold the "…" character, which Latin-1 cannot represent.
  QAction *action = menu->addAction(QString::fromUtf8(caption));
  if (icon != nullptr)
    action->setIcon(KQIcon(icon));
  return action;
}

} // namespace

// Builds every control of the window in an order the later steps depend on. BuildMenus runs before
// BuildAnimationControls, because the Frame menu is inserted in front of Tools1. BuildSidePanel
// runs before it too, because that menu's actions are added to FramePanel. ApplyFocusRules comes
// last, since it only reaches the widgets that exist when it runs.
void TFrmMain::BuildForm() {
  resize(1136, 768);
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centres the 1136 x 768 window on the screen's free area. On a 1920 x 1080 area at the
    // origin, the centre (959, 539) minus (568, 384) puts the window at (391, 155). With no
    // primary screen, the window stays where it was placed.
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  setWindowIcon(KQIcon("app"));

  auto *central = MakeChild<QWidget>(this);
  setCentralWidget(central);
  auto *outer = MakeChild<QVBoxLayout>(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto *bevel = MakeChild<QFrame>(central);
  bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel->setFixedHeight(1);
  outer->addWidget(bevel);
  // Created without a parent; addLayout below makes it a child of the outer layout.
  auto *row = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  outer->addLayout(row, 1);

  BackLeftPanel = MakeChild<QWidget>(central);
  // The left part takes all spare width, and the side panel keeps its fixed width.
  row->addWidget(BackLeftPanel, 1);
  SidePanel = MakeChild<QWidget>(central);
  SidePanel->setFixedWidth(kSidePanelWidth);
  row->addWidget(SidePanel);

  BuildMenus();
  BuildMainToolBar();
  BuildVerticalToolBar();
  BuildCanvasArea();
  // The left column can only be laid out once the tool bars and ScrollBox it holds have been
  // built.
  auto *left = MakeChild<QVBoxLayout>(BackLeftPanel);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  left->addWidget(MainToolBar);
  auto *work = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  work->setContentsMargins(0, 0, 0, 0);
  work->setSpacing(0);
  work->addWidget(VerticalToolBar1);
  work->addWidget(ScrollBox, 1);
  left->addLayout(work, 1);

  BuildSidePanel();
  BuildStatusBar();
  BuildTimers();
  BuildAnimationControls();
  BuildHistoryPanel();
  BuildShortcuts();
  ApplyFocusRules();
}

void TFrmMain::ApplyFocusRules() {
  // Only text fields and the canvas area take the keyboard focus: a key does what its
  // menu item does wherever else the user clicked. The canvas area takes it from a
  // click (Enter plays there), the text fields from a click or from Tab among
  // themselves; none is reached by Tab from the canvas.
  for (QWidget *widget : findChildren<QWidget *>()) {
    // Text fields and the two canvas widgets keep their own focus policies; every other widget is
    // set to take no focus.
    if (TakesText(widget) || widget == ScrollBox || widget == EditingPanel)
      continue;
    if (widget->parentWidget() != nullptr && TakesText(widget->parentWidget()))
      continue; // a spin box's own line edit
    widget->setFocusPolicy(Qt::NoFocus);
  }
  // The speed box is created by BuildAnimationControls and the loop above has just cleared its
  // policy, so click focus is given back here.
  PlaybackFps->setFocusPolicy(Qt::ClickFocus);
  // Enter or Escape in the speed box ends the typing: the keys go back to the canvas.
  PlaybackFps->installEventFilter(MakeChild<TReturnFocusFilter>(PlaybackFps, ScrollBox));
  // When the focused field goes (its panel hidden), the canvas area takes the focus
  // rather than the next field.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
    // Only when the focus vanished altogether, from a widget of this window, while the window is
    // still active. Switching to another application therefore does not move the focus.
    if (now == nullptr && old != nullptr && old->window() == this && isActiveWindow())
      ScrollBox->setFocus(Qt::OtherFocusReason);
  });
  ScrollBox->setFocus(Qt::OtherFocusReason);
}

void TFrmMain::BuildMenus() {
  QMenuBar *bar = menuBar();

  File1 = bar->addMenu(QStringLiteral("File"));
  New1 = AddItem(File1, "New…", "new");
  Open1 = AddItem(File1, "Open…", "open");
  Reopen1 = File1->addMenu(KQIcon("reopen"), QStringLiteral("Reopen"));
  // Reopen, Save, Save As and Export start disabled.
  Reopen1->setEnabled(false);
  File1->addSeparator();
  Save1 = AddItem(File1, "Save", "save");
  Save1->setEnabled(false);
  SaveAs1 = AddItem(File1, "Save As…", "saveas");
  SaveAs1->setEnabled(false);
  File1->addSeparator();
  Import1 = File1->addMenu(KQIcon("import"), QStringLiteral("Import"));
  FromPNGs1 = AddItem(Import1, "From PNGs…", "pngs");
  Export1 = File1->addMenu(KQIcon("export"), QStringLiteral("Export"));
  Export1->setEnabled(false);
  AsPNG1 = AddItem(Export1, "As PNGs…", "pngs");
  AsSHP1 = Export1->addAction(KQIcon("shp"), QStringLiteral("SHP…"));
  Animation1 = Export1->addAction(KQIcon("animation"), QStringLiteral("Animation…"));
  ConnectAction(Animation1, &TFrmMain::Animation1Click);
  File1->addSeparator();
  Exit1 = AddItem(File1, "Exit", "exit");

  Edit1 = bar->addMenu(QStringLiteral("Edit"));
  Undo1 = AddItem(Edit1, "Undo", "undo");
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = AddItem(Edit1, "Redo", "redo");
  Redo1->setShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Z));
  Edit1->addSeparator();
  Cut1 = AddItem(Edit1, "Cut", "cut");
  Cut1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  Copy1 = AddItem(Edit1, "Copy", "copy");
  Copy1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
  Delete1 = AddItem(Edit1, "Delete", "delete");
  Delete1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  Paste1 = AddItem(Edit1, "Paste", "paste");
  Paste1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  for (QAction *a : {Undo1, Redo1, Cut1, Copy1, Delete1, Paste1})
    a->setEnabled(false);
  // The Edit menu is hidden from the bar and all six of its items start disabled; the Selection
  // menu below is hidden the same way.
  Edit1->menuAction()->setVisible(false);

  Selection1 = bar->addMenu(QStringLiteral("Selection"));
  SelectAll1 = AddItem(Selection1, "All", "selectall");
  SelectAll1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  SelectNone1 = AddItem(Selection1, "None", "selectnone");
  SelectNone1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  Selection1->menuAction()->setVisible(false);

  // Tools1 is the anchor that BuildFrameMenu inserts the Frame menu in front of.
  Tools1 = bar->addMenu(QStringLiteral("Tools"));
  ChangeOffset1 = AddItem(Tools1, "Change Offset…", "offset");
  CopyExtraData1 = AddItem(Tools1, "Copy Extra Data…", "copyextra");
  MassZBufferChange1 = AddItem(Tools1, "Mass ZBuffer Change…", "zbuffer");
  SHPImport1 = AddItem(Tools1, "SHP Import…", "shp");

  Help1 = bar->addMenu(QStringLiteral("Help"));
  About1 = AddItem(Help1, "About…", "about");

  ConnectAction(New1, &TFrmMain::New1Click);
  ConnectAction(Open1, &TFrmMain::Open1Click);
  ConnectAction(Save1, &TFrmMain::SaveButtonClick);
  ConnectAction(SaveAs1, &TFrmMain::SaveAsButtonClick);
  ConnectAction(FromPNGs1, &TFrmMain::FromPNGs1Click);
  ConnectAction(AsPNG1, &TFrmMain::AsPNG1Click);
  ConnectAction(AsSHP1, &TFrmMain::AsSHP1Click);
  ConnectAction(Exit1, &TFrmMain::Exit1Click);
  ConnectAction(Undo1, &TFrmMain::Undo1Click);
  ConnectAction(Redo1, &TFrmMain::Redo1Click);
  ConnectAction(Cut1, &TFrmMain::Cut1Click);
  ConnectAction(Copy1, &TFrmMain::Copy1Click);
  ConnectAction(Delete1, &TFrmMain::Delete1Click);
  ConnectAction(Paste1, &TFrmMain::Paste1Click);
  ConnectAction(SelectAll1, &TFrmMain::SelectAll1Click);
  ConnectAction(SelectNone1, &TFrmMain::SelectNone1Click);
  ConnectAction(ChangeOffset1, &TFrmMain::ChangeOffset1Click);
  ConnectAction(CopyExtraData1, &TFrmMain::CopyExtraData1Click);
  ConnectAction(MassZBufferChange1, &TFrmMain::MassZBufferChange1Click);
  ConnectAction(SHPImport1, &TFrmMain::SHPImport1Click);
  ConnectAction(About1, &TFrmMain::About1Click);
}

void TFrmMain::BuildMainToolBar() {
  MainToolBar = MakeChild<QToolBar>(BackLeftPanel);
  MainToolBar->setFixedHeight(29);
  MainToolBar->setMovable(false);
  MainToolBar->setFloatable(false);
  MainToolBar->setIconSize(QSize(kToolIconSize, kToolIconSize));
  MainToolBar->setContentsMargins(0, 0, 0, 0);
  // Creates a speed button and appends it to the bar. The two view buttons below are made with
  // MakeSpeedButton directly, so they never join the bar.
  auto add = [this](const char *icon, const char *hint) {
    QToolButton *b = MakeSpeedButton(MainToolBar, icon, hint);
    MainToolBar->addWidget(b);
    return b;
  };
  NewButton = add("new", "New");
  OpenButton = add("open", "Open");
  SaveButton = add("save", "Save");
  SaveAsButton = add("saveas", "Save As");
  MainToolBar->addSeparator();
  UndoButton = add("undo", "Undo");
  RedoButton = add("redo", "Redo");
  MainToolBar->addSeparator();
  PrevFrameButton2 = add("prevframe", "Go Back a Frame");
  NextFrameButton2 = add("nextframe", "Go Forward a Frame");
  MainToolBar->addSeparator();
  FakeLevelBackgroundButton = add("background", "Draw Background - Right Click for Settings");
  FakeLevelBackgroundButton->setCheckable(true);
  MainToolBar->addSeparator();
  OriginalSizeButton = add("originalsize", "Original Size");
  ZoomOutButton = add("zoomout", "Zoom Out");
  ZoomInButton = add("zoomin", "Zoom In");
  // The two view buttons are never shown: the edit type sets their state.
  SideColsButton = MakeSpeedButton(MainToolBar, "sidecols", "Show Side Colours");
  SideColsButton->setCheckable(true);
  SideColsButton->hide();
  ZBufferButton = MakeSpeedButton(MainToolBar, "zbufferview", "Show ZBuffer");
  ZBufferButton->setCheckable(true);
  ZBufferButton->hide();
  MainToolBar->addSeparator();
  EDPButton = add("extradata", "Show/Hide Extra Data");
  EDPButton->setCheckable(true);

  // Only New and Open start enabled.
  for (QToolButton *b : {SaveButton, SaveAsButton, UndoButton, RedoButton, PrevFrameButton2, NextFrameButton2,
                         FakeLevelBackgroundButton, OriginalSizeButton, ZoomOutButton, ZoomInButton,
                         SideColsButton, ZBufferButton, EDPButton})
    b->setEnabled(false);

  // The background popup is created empty here. A right click opens it under the pointer, with the
  // click point mapped to screen coordinates.
  BGImagePopup = MakeChild<QMenu>(this);
  FakeLevelBackgroundButton->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FakeLevelBackgroundButton, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &pos) { BGImagePopup->popup(FakeLevelBackgroundButton->mapToGlobal(pos)); });

  ConnectButton(NewButton, &TFrmMain::New1Click);
  ConnectButton(OpenButton, &TFrmMain::Open1Click);
  ConnectButton(SaveButton, &TFrmMain::SaveButtonClick);
  ConnectButton(SaveAsButton, &TFrmMain::SaveAsButtonClick);
  ConnectButton(UndoButton, &TFrmMain::Undo1Click);
  ConnectButton(RedoButton, &TFrmMain::Redo1Click);
  ConnectButton(PrevFrameButton2, &TFrmMain::PrevFrameButtonClick);
  ConnectButton(NextFrameButton2, &TFrmMain::NextFrameButtonClick);
  ConnectButton(FakeLevelBackgroundButton, &TFrmMain::FakeLevelBackgroundButtonClick);
  ConnectButton(OriginalSizeButton, &TFrmMain::OriginalSizeButtonClick);
  ConnectButton(ZoomOutButton, &TFrmMain::ZoomOutButtonClick);
  ConnectButton(ZoomInButton, &TFrmMain::ZoomInButtonClick);
  // Both hidden view buttons run the same handler.
  ConnectButton(SideColsButton, &TFrmMain::ZBufferButtonClick);
  ConnectButton(ZBufferButton, &TFrmMain::ZBufferButtonClick);
  ConnectButton(EDPButton, &TFrmMain::EDPButtonClick);
}

void TFrmMain::BuildVerticalToolBar() {
  VerticalToolBar1 = MakeChild<TVerticalToolBar>(BackLeftPanel);
  VerticalToolBar1->setFixedWidth(26);
  VerticalToolBar1->setIconSize(QSize(kToolIconSize, kToolIconSize));

  // The two colour swatches share one 26 x 26 cell: slot 1 left, slot 0 right.
  Panel2 = MakeChild<QWidget>(VerticalToolBar1);
  Panel2->setFixedSize(26, 26);
  ColPanel1 = MakeChild<QFrame>(Panel2);
  // ColPanel1 covers x 0 to 12 and ColPanel2 covers x 13 to 25 of the 26-pixel cell.
  ColPanel1->setGeometry(0, 0, 13, 26);
  ColPanel2 = MakeChild<QFrame>(Panel2);
  ColPanel2->setGeometry(13, 0, 13, 26);
  for (QFrame *swatch : {ColPanel1, ColPanel2}) {
    swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
    swatch->setBackgroundRole(QPalette::Window); // not the tool bar's role
    swatch->setAutoFillBackground(true);
  }
  ColPanel1->setToolTip(QStringLiteral("Left mouse button colour"));
  ColPanel2->setToolTip(QStringLiteral("Right mouse button colour"));
  VerticalToolBar1->addWidget(Panel2);

  ToolGroup = MakeChild<QButtonGroup>(this);
  ToolGroup->setExclusive(true);
  // The tag is both the button's id in the exclusive ToolGroup and the value PencilButtonClick
  // receives. The tags do not follow the button order: Selection, at the top, is 3.
  auto add = [this](const char *icon, const char *hint, int tag) {
    QToolButton *b = MakeSpeedButton(VerticalToolBar1, icon, hint);
    b->setCheckable(true);
    b->setFixedSize(26, 26);
    b->setEnabled(false);
    VerticalToolBar1->addWidget(b);
    ToolGroup->addButton(b, tag);
    connect(b, &QToolButton::clicked, this,
            [this, tag] { RunCommand([this, tag] { PencilButtonClick(tag); }); });
    return b;
  };
  SelectionButton = add("selection", "Selection Tool", 3);
  PencilButton = add("pencil", "Pencil Tool", 0);
  DropperButton = add("dropper", "Dropper Tool", 1);
  EraserButton = add("eraser", "Eraser Tool", 2);
  FillButton = add("fill", "Fill Tool", 4);
  LineButton = add("line", "Line Tool - Ctrl erases", 5);
  RectangleButton = add("rectangle", "Rectangle Tool - Shift fills, Ctrl erases", 6);
  // Pencil, tag 0, is the tool chosen at the start.
  PencilButton->setChecked(true);
  // The style's margins round the 26-pixel cells: narrower, the bar would cut off the
  // right-button swatch and the right edge of every tool icon.
  VerticalToolBar1->setFixedWidth(std::max(26, VerticalToolBar1->sizeHint().width()));
}

void TFrmMain::BuildCanvasArea() {
  ScrollBox = MakeChild<TCanvasScrollArea>(BackLeftPanel);
  ScrollBox->setFrameStyle(QFrame::NoFrame);
  QPalette grey = ScrollBox->palette();
  grey.setColor(QPalette::Window, QColor(0x6C, 0x6C, 0x6C));
  ScrollBox->setPalette(grey);
  ScrollBox->setBackgroundRole(QPalette::Window);
  ScrollBox->viewport()->setAutoFillBackground(true);
  // One arrow click scrolls the canvas 81 pixels sideways.
  ScrollBox->horizontalScrollBar()->setSingleStep(81);

  EditingPanel = MakeChild<TCanvasWidget>(ScrollBox, Ed);
  // The canvas starts at zero size and hidden, with nothing to show.
  EditingPanel->resize(0, 0);
  EditingPanel->hide();
  ScrollBox->SetCanvas(EditingPanel);

  // Reads the clipboard back for checking; never shown.
  Button1 = MakeChild<QPushButton>(ScrollBox, QStringLiteral("Paste Test"));
  Button1->hide();
}

void TFrmMain::BuildSidePanel() {
  auto *layout = MakeChild<QVBoxLayout>(SidePanel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildPreviewPanel(SidePanel);
  BuildFramePanel(SidePanel);
  BuildExtraDataPanel(SidePanel);
  BuildEditTypePanel(SidePanel);
  BuildColorPanels(SidePanel);
  BuildLayerPanel(SidePanel);
  layout->addWidget(PreviewPanel);
  layout->addWidget(FramePanel);
  layout->addWidget(ExtraDataPanel);
  layout->addWidget(EditTypePanel);
  layout->addWidget(ColorPanel);
  layout->addWidget(ColorPanelZBuff, 1);
  layout->addWidget(LayerPanel, 1);
  // Takes the room of the colour and layer panels while the edit type hides them.
  layout->addStretch(0);
}

void TFrmMain::BuildPreviewPanel(QWidget *parent) {
  // The fixed height of 161 fits the label at y 4 to 20 and the 130-pixel sunken panel from y 24
  // to 154.
  PreviewPanel = MakePanel(parent, 161);
  FrameLabel = MakeChild<QLabel>(PreviewPanel, QStringLiteral("0/0"));
  FrameLabel->setGeometry(0, 4, kSidePanelWidth, 16);
  FrameLabel->setAlignment(Qt::AlignCenter);
  FrameLabel->setEnabled(false);

  PreviewInnerPanel = MakeChild<QFrame>(PreviewPanel);
  PreviewInnerPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PreviewInnerPanel->setLineWidth(1);
  PreviewInnerPanel->setGeometry(0, 24, 130, 130);
  // PreviewBack and PreviewImage share the same 128 x 128 area inside the 1-pixel border.
  // PreviewImage is created later, so it sits on top.
  PreviewBack = MakeChild<TImageView>(PreviewInnerPanel);
  PreviewBack->setGeometry(1, 1, 128, 128);
  PreviewImage = MakeChild<TImageView>(PreviewInnerPanel);
  PreviewImage->setGeometry(1, 1, 128, 128);
  PreviewImage->SetProportional(true);
  PreviewImage->SetCenter(true);
}

void TFrmMain::BuildFramePanel(QWidget *parent) {
  FramePanel = MakePanel(parent, 33);
  PrevFrameButton = MakeSpeedButton(FramePanel, "prevframe", "Go Back a Frame");
  PrevFrameButton->setGeometry(4, 4, 25, 25);
  NextFrameButton = MakeSpeedButton(FramePanel, "nextframe", "Go Forward a Frame");
  NextFrameButton->setGeometry(kSidePanelWidth - 4 - 25, 4, 25, 25);
  PrevFrameButton->setEnabled(false);
  NextFrameButton->setEnabled(false);
  ConnectButton(PrevFrameButton, &TFrmMain::PrevFrameButtonClick);
  ConnectButton(NextFrameButton, &TFrmMain::NextFrameButtonClick);
  // The slider gets no geometry or range here.
  FrameBar = MakeChild<QSlider>(FramePanel, Qt::Horizontal);
}

void TFrmMain::BuildExtraDataPanel(QWidget *parent) {
  // The list across the panel, wide enough for "-32768, -32768, -32768"; below it the
  // three fields, each with a label that stays when it is filled, and the buttons.
  ExtraDataPanel = MakePanel(parent, 122);
  ExtraDataList = MakeChild<QListWidget>(ExtraDataPanel);
  // The list spans the panel with a 4-pixel margin on each side: 193 - 8 = 185 wide.
  ExtraDataList->setGeometry(4, 4, kSidePanelWidth - 8, 58);
  ExtraDataList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  int x = 4;
  // Each label is 10 wide at x, and its field is 46 wide at x + 11. x steps by 62, giving 4, 66
  // and 128, so the z field ends at 128 + 11 + 46 = 185, inside the panel.
  for (auto [edit, name] : {std::pair{&EDX, "x"}, std::pair{&EDY, "y"}, std::pair{&EDZ, "z"}}) {
    auto *label = MakeChild<QLabel>(ExtraDataPanel, QString::fromLatin1(name));
    label->setGeometry(x, 66, 10, 22);
    *edit = MakeChild<QLineEdit>(ExtraDataPanel);
    (*edit)->setGeometry(x + 11, 66, 46, 22);
    label->setBuddy(*edit);
    x += 62;
  }
  EDAddButton = MakeSpeedButton(ExtraDataPanel, "add", "Add Point");
  EDAddButton->setGeometry(4, 92, 26, 26);
  EDEditButton = MakeSpeedButton(ExtraDataPanel, "edit", "Change Point");
  EDEditButton->setGeometry(32, 92, 26, 26);
  EDEditButton->setEnabled(false);
  EDDeleteButton = MakeSpeedButton(ExtraDataPanel, "remove", "Delete Point");
  EDDeleteButton->setGeometry(60, 92, 26, 26);
  EDDeleteButton->setEnabled(false);
  // The panel stays hidden until EDPButton is checked.
  ExtraDataPanel->hide();
  for (QLineEdit *edit : {EDX, EDY, EDZ})
    TDigitKeyFilter::Install(edit);
  // Clicks and selection changes both refill the fields. The click signal covers a click on a row
  // that is already selected, which changes no selection.
  connect(ExtraDataList, &QListWidget::itemClicked, this,
          [this] { RunCommand([this] { ExtraDataListClick(); }); });
  connect(ExtraDataList, &QListWidget::itemSelectionChanged, this,
          [this] { RunCommand([this] { ExtraDataListClick(); }); });
  ConnectButton(EDAddButton, &TFrmMain::EDAddButtonClick);
  ConnectButton(EDEditButton, &TFrmMain::EDEditButtonClick);
  ConnectButton(EDDeleteButton, &TFrmMain::EDDeleteButtonClick);
}

void TFrmMain::BuildEditTypePanel(QWidget *parent) {
  EditTypePanel = MakePanel(parent, 30);
  auto *group = MakeChild<QButtonGroup>(EditTypePanel);
  group->setExclusive(true);
  // The tag is what RGBEditTypeClick receives: 0 for RGB, 1 for Side Colours and 2 for ZBuffer.
  // The three buttons run from x 3 to 189, leaving the same few pixels at each side.
  auto add = [&](const char *caption, int tag, int x, int w) {
    auto *b = MakeChild<QToolButton>(EditTypePanel);
    b->setText(QString::fromLatin1(caption));
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setGeometry(x, 3, w, 24);
    group->addButton(b, tag);
    connect(b, &QToolButton::clicked, this,
            [this, tag] { RunCommand([this, tag] { RGBEditTypeClick(tag); }); });
    return b;
  };
  RGBEditType = add("RGB", 0, 3, 44);
  EditTypeSideCols = add("Side Colours", 1, 49, 80);
  EditTypeZBuffer = add("ZBuffer", 2, 131, 58);
  RGBEditType->setChecked(true);
  EditTypePanel->setEnabled(false);
}

void TFrmMain::BuildColorPanels(QWidget *parent) {
  // A 128 x 128 palette image and two luminance strips, each 17 wide, at x 142 and 168.
  ColorPanel = MakePanel(parent, 137);
  PaletteImg = MakeChild<TImageView>(ColorPanel);
  PaletteImg->setGeometry(4, 4, 128, 128);
  PaletteImg->setCursor(Qt::CrossCursor);
  Col1Lum = MakeChild<TImageView>(ColorPanel);
  Col1Lum->setGeometry(142, 4, 17, 128);
  Col2Lum = MakeChild<TImageView>(ColorPanel);
  Col2Lum->setGeometry(168, 4, 17, 128);
  // Each 25-wide marker is centred on its strip: 138 + 12.5 = 150.5, which equals 142 + 8.5.
  ColLum1Over = MakeChild<TImageView>(ColorPanel);
  ColLum1Over->setGeometry(138, 4, 25, 7);
  ColLum2Over = MakeChild<TImageView>(ColorPanel);
  ColLum2Over->setGeometry(164, 4, 25, 7);
  // The marker: a dark bar with a white core, pointing in from both sides.
  QImage marker(25, 7, QImage::Format_ARGB32);
  marker.fill(Qt::transparent);
  for (int y = 0; y < 7; ++y) {
    // reach is 0 on rows 0 and 6 and 3 on row 3, so each end forms a triangle 4 pixels deep.
    const int reach = 3 - std::abs(y - 3); // arrow heads at both ends
    for (int x = 0; x < 25; ++x) {
      const bool head = x <= reach || x >= 24 - reach;
      // The bar spans rows 2 to 4 and x 4 to 20. Its rows 2 and 4 are dark edges, and row 3 is
      // translucent white. On row 3 the heads reach x 3 and x 21, so they meet the bar.
      const bool bar = y >= 2 && y <= 4 && x > 3 && x < 21;
      if (head || (bar && (y == 2 || y == 4)))
        marker.setPixel(x, y, qRgba(20, 20, 20, 255));
      else if (bar)
        marker.setPixel(x, y, qRgba(255, 255, 255, 160));
    }
  }
  ColLum1Over->SetPicture(marker);
  ColLum2Over->SetPicture(marker);
  ColorPanel->setEnabled(false);

  // Height 0, so the layout sizes this panel.
  ColorPanelZBuff = MakePanel(parent, 0);
  auto makeBar = [&](int x) {
    auto *bar = MakeChild<QSlider>(ColorPanelZBuff, Qt::Vertical);
    bar->setRange(0, 255);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setFocusPolicy(Qt::NoFocus);
    // The position is the depth: 255 at the top, and the filled part of the groove
    // grows with the depth.
    bar->setGeometry(x, 26, 30, 104);
    return bar;
  };
  // The depth sliders are 30 wide at x 40 and 122. The 50-wide labels at x 30 and 112 are centred
  // above them: 30 + 25 = 55, which equals 40 + 15.
  ZBuffCol1 = makeBar(40);
  ZBuffCol2 = makeBar(122);
  auto makeLabel = [&](int x) {
    auto *label = MakeChild<QLabel>(ColorPanelZBuff);
    label->setGeometry(x, 6, 50, 16);
    label->setAlignment(Qt::AlignCenter);
    return label;
  };
  ZBuffCol1Label = makeLabel(30);
  ZBuffCol2Label = makeLabel(112);
  ColorPanelZBuff->hide();
}

void TFrmMain::BuildLayerPanel(QWidget *parent) {
  LayerPanel = MakePanel(parent, 0);
  auto *layout = MakeChild<QVBoxLayout>(LayerPanel);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  LayersBox = MakeChild<QScrollArea>(LayerPanel);
  LayersBox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  LayersBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(LayersBox, 1);
  // The Add Layer and Delete Layer buttons sit below the scroll area, pushed to the left by the
  // stretch.
  auto *buttons = MakeChild<QHBoxLayout>(static_cast<QWidget *>(nullptr));
  buttons->setSpacing(2);
  AddLayerButton = MakeSpeedButton(LayerPanel, "addlayer", "Add Layer");
  AddLayerButton->setFixedSize(26, 26);
  DeleteLayerButton = MakeSpeedButton(LayerPanel, "deletelayer", "Delete Layer");
  DeleteLayerButton->setFixedSize(26, 26);
  AddLayerButton->setEnabled(false);
  DeleteLayerButton->setEnabled(false);
  buttons->addWidget(AddLayerButton);
  buttons->addWidget(DeleteLayerButton);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  ConnectButton(AddLayerButton, &TFrmMain::AddLayerButtonClick);
  ConnectButton(DeleteLayerButton, &TFrmMain::DeleteLayerButtonClick);
}

void TFrmMain::BuildStatusBar() {
  QStatusBar *bar = statusBar();
  // The loop reads widths[i], so this holds only while StatusPanels has at most three entries.
  const int widths[3] = {70, 70, 50};
  for (size_t i = 0; i < StatusPanels.size(); ++i) {
    auto *panel = MakeChild<QLabel>(bar);
    panel->setFixedWidth(widths[i]);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The first two panels are centred; the third keeps the default alignment.
    if (i < 2)
      panel->setAlignment(Qt::AlignCenter);
    bar->addWidget(panel);
    StatusPanels[i] = panel;
  }
}

void TFrmMain::BuildTimers() {
  // Each timer gets only its interval (1000, 500 and 100 ms below) and is left stopped. Each
  // timeout runs its handler through RunCommand.
  auto make = [this](int interval, void (TFrmMain::*handler)()) {
    auto *timer = MakeChild<QTimer>(this);
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this,
            [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
    return timer;
  };
  DrawLockTimer = make(1000, &TFrmMain::DrawLockTimerTimer);
  PreviewTimer = make(500, &TFrmMain::PreviewTimerTimer);
  SelectionTimer = make(100, &TFrmMain::SelectionTimerTimer);
}

// The clicked flag is dropped. Every button handler runs through RunCommand, as the timer, menu
// and list handlers do.
void TFrmMain::ConnectButton(QAbstractButton *button, void (TFrmMain::*handler)()) {
  connect(button, &QAbstractButton::clicked, this,
          [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

void TFrmMain::ConnectAction(QAction *action, void (TFrmMain::*handler)()) {
  connect(action, &QAction::triggered, this,
          [this, handler] { RunCommand([this, handler] { (this->*handler)(); }); });
}

} // namespace kq
