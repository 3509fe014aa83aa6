#pragma once

#include "base/Progress.h"
#include "colour/Palette16.h"
#include "document/SaveByExtension.h"
#include "editor/core/Backgrounds.h"
#include "editor/core/EdUnit.h"
#include "editor/core/PlaybackFrames.h"
#include "editor/core/Stroke.h"
#include "mainwindow/CanvasScrollArea.h"
#include "recovery/RecoverySession.h"
#include "widgets/CompanionOpenDialog.h"

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QSlider;
class QSpinBox;
class QTimer;
class QToolBar;
class QToolButton;

namespace kq {

struct TAppForms;
class TCanvasNavigator;
class TCanvasWidget;
class TEdLayers;
class THistoryPanel;
class TImageView;
struct TRecoveryCandidate;
class TElidedLabel;
struct TToolEffect;
class TUserPrompts;
class TVerticalToolBar;

// The editor's main window. Its controls are public fields, as the other parts of the
// window (document commands, tools, pickers, selection, extra data) and the tests work
// on them directly. The methods are spread over FormMain*.cpp files by concern:
//   FormMainLayout.cpp     the controls, menus, tool bars, panels and timers
//   FormMainStartup.cpp    FormCreate, the command guard, the prompts seam
//   FormMainDocument.cpp   CloseDocument, ShowDocument, caption, document commands
//   FormMainCanvas.cpp     zoom, backgrounds, canvas views
//   FormMainFrames.cpp     frame switch, frame buttons, preview
//   FormMainLayers.cpp     layer panel handlers
//   FormMainColours.cpp    colour slots, palette field, lightness bars, edit types
//   FormMainTools.cpp      drawing tools and canvas mouse input
//   FormMainUndo.cpp       undo and redo, the History panel
//   FormMainSelection.cpp  selection and clipboard
//   FormMainExtraData.cpp  extra data points and Copy Extra Data
//   FormMainPngSeries.cpp  import from and export to PNG series
//   FormMainAnimation.cpp  export as an animated WebP or GIF picture
//   FormMainDialogs.cpp    the Tools and Help menus
//   FormMainRecovery.cpp   recovery copies: autosave, restore at start-up
//   FormMainShortcuts.cpp  keys beyond the menus' own (tools, zoom, frames, colours)
//   FormMainFrameCommands.cpp  the Frame menu: new, duplicate, delete, move frames
//   FormMainPlayback.cpp   playing the frames in the preview
//   FormMainOnionSkin.cpp  the onion skin on the canvas, the View menu
class TFrmMain : public QMainWindow {
  Q_OBJECT
public:
  static constexpr const char *ProgramTitle = " KQ Workshop v" KQ_VERSION;
  static constexpr const char *ApplicationTitleText = "KQ Workshop v" KQ_VERSION;
  // The title of error boxes: the program's, whatever document is open.
  static constexpr const char *ProgramName = "KQ Workshop";
  // The file name of a sprite never saved (New, Import From PNGs).
  static constexpr const char *UntitledName = UntitledFileName;

  explicit TFrmMain(QWidget *parent = nullptr);
  ~TFrmMain() override;

  // ---- State -----------------------------------------------------------------------
  TEditorStuff Ed;
  std::unique_ptr<TEdLayers> LayerList;
  // The application's title: message boxes take it as their caption.
  QString ApplicationTitle;
  std::vector<TBackgroundPicture> BackgroundCollection;
  // The other forms, set by the program entry (none in tests that need none).
  TAppForms *Forms = nullptr;

  // Modal questions and file choosers; Qt's own unless a test installs its answers.
  TUserPrompts &Prompts() { return *prompts_; }
  void SetPrompts(std::unique_ptr<TUserPrompts> prompts);

  // ---- Controls --------------------------------------------------------------------
  QMenu *File1 = nullptr, *Reopen1 = nullptr, *Import1 = nullptr, *Export1 = nullptr, *Edit1 = nullptr,
        *Selection1 = nullptr, *Tools1 = nullptr, *Help1 = nullptr;
  QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr, *FromPNGs1 = nullptr,
          *AsPNG1 = nullptr, *Exit1 = nullptr, *Undo1 = nullptr, *Redo1 = nullptr, *Cut1 = nullptr,
          *Copy1 = nullptr, *Delete1 = nullptr, *Paste1 = nullptr, *SelectAll1 = nullptr,
          *SelectNone1 = nullptr, *ChangeOffset1 = nullptr, *CopyExtraData1 = nullptr,
          *MassZBufferChange1 = nullptr, *SHPImport1 = nullptr, *About1 = nullptr;

  QToolBar *MainToolBar = nullptr;
  QToolButton *NewButton = nullptr, *OpenButton = nullptr, *SaveButton = nullptr, *SaveAsButton = nullptr,
              *UndoButton = nullptr, *RedoButton = nullptr, *PrevFrameButton2 = nullptr,
              *NextFrameButton2 = nullptr, *FakeLevelBackgroundButton = nullptr,
              *OriginalSizeButton = nullptr, *ZoomOutButton = nullptr, *ZoomInButton = nullptr,
              *SideColsButton = nullptr, *ZBufferButton = nullptr, *EDPButton = nullptr;
  QMenu *BGImagePopup = nullptr;

  TVerticalToolBar *VerticalToolBar1 = nullptr;
  QWidget *Panel2 = nullptr;
  QFrame *ColPanel1 = nullptr, *ColPanel2 = nullptr;
  QToolButton *SelectionButton = nullptr, *PencilButton = nullptr, *DropperButton = nullptr,
              *EraserButton = nullptr;
  QToolButton *FillButton = nullptr, *LineButton = nullptr, *RectangleButton = nullptr;
  QButtonGroup *ToolGroup = nullptr;

  QWidget *BackLeftPanel = nullptr;
  TCanvasScrollArea *ScrollBox = nullptr;
  TCanvasWidget *EditingPanel = nullptr;
  QPushButton *Button1 = nullptr;

  QWidget *SidePanel = nullptr;
  QFrame *PreviewPanel = nullptr;
  QLabel *FrameLabel = nullptr;
  QFrame *PreviewInnerPanel = nullptr;
  TImageView *PreviewBack = nullptr, *PreviewImage = nullptr;
  QFrame *FramePanel = nullptr;
  QToolButton *PrevFrameButton = nullptr, *NextFrameButton = nullptr;
  QSlider *FrameBar = nullptr;
  QFrame *ExtraDataPanel = nullptr;
  QListWidget *ExtraDataList = nullptr;
  QLineEdit *EDX = nullptr, *EDY = nullptr, *EDZ = nullptr;
  QToolButton *EDAddButton = nullptr, *EDEditButton = nullptr, *EDDeleteButton = nullptr;
  QFrame *EditTypePanel = nullptr;
  QToolButton *RGBEditType = nullptr, *EditTypeSideCols = nullptr, *EditTypeZBuffer = nullptr;
  QFrame *ColorPanel = nullptr;
  TImageView *PaletteImg = nullptr, *Col1Lum = nullptr, *Col2Lum = nullptr, *ColLum1Over = nullptr,
             *ColLum2Over = nullptr;
  QFrame *ColorPanelZBuff = nullptr;
  QSlider *ZBuffCol1 = nullptr, *ZBuffCol2 = nullptr;
  QLabel *ZBuffCol1Label = nullptr, *ZBuffCol2Label = nullptr;
  QFrame *LayerPanel = nullptr;
  QScrollArea *LayersBox = nullptr;
  QToolButton *AddLayerButton = nullptr, *DeleteLayerButton = nullptr;

  // Status bar panels: pointer position, canvas size, spare.
  std::array<QLabel *, 3> StatusPanels{};
  // Beside the position while a selection is dragged: its size, "W x H".
  QLabel *SelectionSizePanel = nullptr;

  QTimer *DrawLockTimer = nullptr, *PreviewTimer = nullptr, *SelectionTimer = nullptr;

  // ---- Start-up (FormMainStartup.cpp) ----------------------------------------------
  void FormCreate();
  // Runs a command; a kq::Error or any other exception ends it with a message box.
  void RunCommand(const std::function<void()> &command);
  // Runs work that reads the open document (saving, exporting) on another thread behind
  // a progress dialog described by text (FormMainDocumentWork.cpp). Pending preview work is
  // done and a stroke being drawn becomes its step first; while it runs, Ed.Busy is set and the recovery copy
  // waits: nothing on this thread may change the document until it returns. False when the user stopped it;
  // its errors are thrown here.
  bool RunDocumentWork(const QString &text, int total,
                       const std::function<void(const TFrameProgress &)> &work);

  // Tells in the status bar what an export, import or tool wrote ("Wrote hero.webp:
  // 64 frames, 1.2 MB"); nothing for an empty text.
  void ShowWritten(const QString &text);

  // ---- Document (FormMainDocument.cpp) ---------------------------------------------
  void CloseDocument();
  void ShowDocument();
  // Shows doc as a new sprite: untitled, modified, and saved only through Save As.
  void ShowUntitled(std::unique_ptr<TKQF> doc);
  void EnableDocumentControls();
  void UpdateCaption();
  void DrawLockTimerTimer();
  // A change of the document that no step of the history holds: it is modified (the
  // caption gets its "*") whatever Undo does.
  void SetModified();
  // The document changed (the caption gets its "*"; the recovery copy takes note).
  void ShowModified();
  void OpenFile(const std::filesystem::path &fileName);
  bool CheckFileSave();
  void New1Click();
  void Open1Click();
  void ReOpenClick(int index);
  void SaveButtonClick();
  void SaveAsButtonClick();
  void Exit1Click();
  void FormCloseQuery(bool &canClose);
  // Writes the document under fileName in the format its extension selects.
  void SaveFile(const std::filesystem::path &fileName);
  // The save options dialog, then the companion file if it was confirmed.
  void SaveWithOptions(const std::filesystem::path &fileName);
  // A companion file was written: the work counts as saved only in the document's own file.
  void NoteCompanionSaved(const std::filesystem::path &fileName);
  // The writes of SaveFile, behind a progress dialog (FormMainDocumentWork.cpp); false
  // when the user stopped them, which leaves the files and the document's name as they were.
  bool SaveSpriteFile(const std::filesystem::path &fileName);
  bool SaveCompanion(const std::filesystem::path &fileName, const TCompanionSwitches &switches);
  // The Save As file chooser over the SaveDialog fields; true when a name was chosen.
  bool RunSaveAsDialog();
  void AddRecentFile();
  void LoadRecentFiles();
  void SaveRecentFiles();
  void RebuildReopenMenu();

  // Most recent first, at most 10, compared without regard to case.
  QStringList RecentFiles;
  // Where the list is kept; set at start-up (tests point it elsewhere).
  std::filesystem::path RecentFilesPath;
  // The Save As chooser's fields, kept between uses so the last filter is offered again.
  QString SaveDialogFileName;
  QString SaveDialogInitialDir;
  int SaveDialogFilterIndex = 0; // 0-based into SaveDialogFilter
  static constexpr const char *SaveDialogFilter =
      "KQ Workshop (*.kqf);;KQ ZBuffer (*.kqz);;KQ X (*.kqx);;KQ Shadow (*.kqs)";
  static constexpr const char *SaveDialogDefaultExt = "kqf";
  // The open dialog of the Tools menu's commands; the filter is left as the last one set.
  TCompanionOpenDialog OpenDialogKQs;

  // ---- Canvas, zoom and backgrounds (FormMainCanvas.cpp) ---------------------------
  // The zoom steps: 1, 2, 4, 8, 16 and 32.
  static constexpr int MaxZoom = 32;
  void SetZoom(int newZoom);
  // One zoom step in (steps > 0) or out, keeping the sprite pixel under a point of the
  // canvas view (viewport coordinates) under that point (Ctrl+wheel).
  void ZoomAround(int steps, QPoint viewportPos);
  void ZoomInButtonClick();
  void ZoomOutButtonClick();
  void OriginalSizeButtonClick();
  // The largest zoom step at which the whole sprite fits the view, centred.
  void FitToWindowClick();
  // The zoom buttons and the View menu's zoom items as the zoom allows them.
  void UpdateZoomControls();
  void ZBufferButtonClick();
  // Loads the level backgrounds of the "Backgrounds" folders and builds the popup menu.
  void ScanBackgrounds();
  void ScanBackgrounds(const std::vector<std::filesystem::path> &folders);
  void FakeLevelBackgroundButtonClick();
  void BGMenuItemClick(int index);
  // View > Checkerboard: light or dark squares behind the sprite (a white stroke shows
  // on the dark ones); remembered.
  QMenu *Checkerboard1 = nullptr;
  QAction *CheckerLight1 = nullptr, *CheckerDark1 = nullptr;
  void CheckerboardClick();
  // The checker pattern of 2 x 2 squares of the given side (1 or 8) in the chosen shade.
  const Image &CanvasChecker(int square) const;

  // ---- Frames and preview (FormMainFrames.cpp) -------------------------------------
  void TrackBarChange();
  // The controls follow the frame the editor state shows now: the bar, the label, the
  // layer rows, the preview, the extra data list, the onion skin, the frame commands.
  void FrameShown();
  // Shows where a step taken back, made again or just run lies (its frame, layer and
  // edit type; FrameSwitch.h) and brings the controls in line.
  void ShowStepPlace(const TStepPlace &place);
  void PrevFrameButtonClick();
  void NextFrameButtonClick();
  void PreviewTimerTimer();

  // ---- Layer panel (FormMainLayers.cpp) --------------------------------------------
  // The rows of the frame's layers show their visibility and the current one; the rows
  // beyond them are hidden.
  void RefreshLayerRows();
  void AddLayerButtonClick();
  void DeleteLayerButtonClick();
  void LayerClick(int row);
  void LayerCheckClick(int row);

  // ---- Colours and edit types (FormMainColours.cpp) --------------------------------
  void RenderPalette(TImageView *image, bool grey);
  TColor PaletteColourAt(int x, int y) const;
  void RenderLightnessBar(TImageView *bar, TColor colour);
  void PlaceLightnessMarker(int slot);
  void SetSlotColour(TColor colour, int slot, bool keepBar);
  void PickSlotColour(int slot, TColor colour);
  void LoadEditColours();
  void RGBEditTypeClick(int tag);
  // The pickers, panels and views follow the edit type the editor state holds now.
  void EditTypeShown();
  void ZBuffCol1Change();
  void ZBuffCol2Change();
  // The field (also the preview images), the lightness bars and their markers; tag 0
  // is slot 1's bar or marker, tag 1 slot 0's. Positions in the control's own pixels.
  void PaletteImgMouseDown(Qt::MouseButton button, int x, int y);
  void PaletteImgMouseMove(Qt::MouseButtons buttons, int x, int y);
  void PickLightness(TImageView *bar, int y);
  void Col1LumMouseDown(int tag, int y);
  void Col1LumMouseMove(int tag, Qt::MouseButtons buttons, int y);
  void ColLum1OverMouseDown(int tag, int y);
  void ColLum1OverMouseMove(int tag, Qt::MouseButtons buttons, int y);
  // Swaps the current edit type's two colours (the X key).
  void SwapSlotColours();
  void UpdateSwatchTips();
  TColor SwatchColour(int slot) const { return swatchColours_[static_cast<size_t>(slot)]; }

  // ---- Drawing tools (FormMainTools.cpp) -------------------------------------------
  void PencilButtonClick(int tag);
  // Shift with the pencil or eraser: a line from the last pixel applied; Ctrl with the
  // line and rectangle: the eraser's rule; Shift at a rectangle's release: filled.
  void LayerMouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
                      Qt::KeyboardModifiers modifiers = {});
  void LayerMouseMove(Qt::MouseButtons buttons, int x, int y, Qt::KeyboardModifiers modifiers = {});
  // The last button went up: what the use drew becomes its undo step.
  void LayerMouseUp(Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
                    Qt::KeyboardModifiers modifiers = {});
  // The canvas cursor follows the state: a hand while Space is held, busy while drawing
  // is refused after a document was shown, else the cross-hair.
  void UpdateCanvasCursor();
  // Wheel, Space-drag panning and the canvas mouse handlers (FormMainTools.cpp).
  void ConnectCanvas();
  TCanvasNavigator *Navigator = nullptr;
  // The one place every change of the document's pixels passes through: the frame's
  // composite is stale, the preview is due and the caption gets its "*". The change
  // is pending or a step already: Undo back to the saved state clears the "*" again.
  void MarkModified();
  // Where the selection tool's drag started (sprite pixels).
  int SelectionAnchorX = 0;
  int SelectionAnchorY = 0;

  // ---- Undo and redo (FormMainUndo.cpp) --------------------------------------------
  // Ends a stroke being drawn: what it drew becomes its step, for commands that must
  // see every change recorded first.
  void CommitPendingUndo();
  // The history changed (a step added, taken back or made again, steps dropped): the
  // Undo and Redo controls, the caption's "*", the History panel and the status bar
  // follow.
  void HistoryChanged();
  // Undo and Redo are enabled while the history has a step to take back or make again.
  void UpdateUndoControls();
  void SetUndoControls(bool undo, bool redo);
  void DropPendingUndo();
  void Undo1Click();
  void Redo1Click();
  // Undoes or redoes until `done` steps are in effect (a row of the History panel),
  // then shows where the last step's change lies.
  void GoToHistoryStep(size_t done);
  // View > History: the History panel, docked beside the canvas, hidden at first.
  THistoryPanel *HistoryPanel = nullptr;
  QAction *History1 = nullptr;
  void BuildHistoryPanel();

  // ---- Selection (FormMainSelection.cpp) -------------------------------------------
  void SetSelection(int x1, int y1, int x2, int y2);
  void SelectionTimerTimer();
  void SelectAll1Click();
  // Also Escape: during a line, rectangle or selection drag it cancels the drag instead.
  void SelectNone1Click();
  // Cancels a line, rectangle or selection being dragged; false when none is.
  bool CancelCanvasDrag();
  void Copy1Click();
  void Cut1Click();
  void Delete1Click();
  // Clears the selected pixels as one step named after the command (Cut or Delete).
  void DeleteSelectionAs(TPixelAction action);
  // Pastes the clipboard's picture into the current layer as one undo step.
  void Paste1Click();
  // Paste is offered while a document is shown in RGB edit type and the clipboard
  // holds a picture.
  void UpdatePasteEnabled();
  void ClipboardChanged();

  // ---- Extra data (FormMainExtraData.cpp) ------------------------------------------
  void EDPButtonClick();
  void RefillExtraDataList();
  // The selected line of ExtraDataList; -1 for none.
  int SelectedExtraDataRow() const;
  // Also run on every key press in the list.
  void ExtraDataListClick();
  // The point the three fields give; kq::Error for a value a point cannot hold.
  TExtraDataPoint FieldsPoint() const;
  void EDAddButtonClick();
  void EDEditButtonClick();
  void EDDeleteButtonClick();
  void CopyExtraData1Click();

  // ---- PNG series (FormMainPngSeries.cpp) ------------------------------------------
  void FromPNGs1Click();
  void AsPNG1Click();
  // The folder the PNG choosers start in once one was used.
  QString PngDialogDir;

  // ---- SHP export (FormMainShpExport.cpp) ------------------------------------------
  QAction *AsSHP1 = nullptr;
  void AsSHP1Click();

  // ---- Animated picture (FormMainAnimation.cpp) ------------------------------------
  QAction *Animation1 = nullptr; // File > Export > Animation...
  void Animation1Click();

  // ---- Tools and help (FormMainDialogs.cpp) ----------------------------------------
  // The OpenDialogKQs filter of Change Offset and Copy Extra Data.
  static constexpr const char *CompanionFilesFilter = "All Files (*.kqz *.kqx *.kqs)";
  // The folder of the open sprite's file; empty for none or a sprite never saved.
  QString DocumentFolder() const;
  void ChangeOffset1Click();
  void MassZBufferChange1Click();
  void SHPImport1Click();
  void About1Click();

  // ---- Recovery copies (FormMainRecovery.cpp) --------------------------------------
  // This editor's recovery copy, kept under "recovery" in the user's data folder.
  std::unique_ptr<TRecoverySession> Recovery;
  // Every AutosaveInterval seconds, and a few seconds after the last change.
  QTimer *AutosaveTimer = nullptr, *AutosaveQuietTimer = nullptr;
  // Drives a copy in progress, slice by slice.
  QTimer *AutosaveStepTimer = nullptr;
  // Shown in the status bar while autosaving fails.
  TElidedLabel *AutosaveStatus = nullptr;
  static constexpr int QuietSeconds = 5;
  void SetUpRecovery();
  // Where copies are kept (tests point it elsewhere); the current copy stays where it was.
  void SetRecoveryDir(const std::filesystem::path &root);
  void SetAutosaveInterval(int seconds);
  // Every change of the document passes here: that frame changed (by default the
  // current one; null: the whole document).
  void NoteDocumentChange();
  void NoteDocumentChange(const TKQFFrame *frame);
  // Starts a copy when the document has changes no copy holds (both timers end here).
  void AutosaveTimerTimer();
  void AutosaveStepTimerTimer();
  // The document was closed or saved: its copy goes.
  void DiscardRecoveryCopy();
  // A clean exit: the copy and this editor's recovery folder go.
  void EndRecovery();
  // At start-up: offers the copies of editors that did not close properly.
  void OfferRecoveryCopies();
  // Opens a copy as the modified document it was; a copy that cannot be read is set aside.
  void RestoreRecoveryCopy(TRecoveryCandidate &copy);
  bool CanvasMouseDown() const { return canvasMouseDown_; }

  // ---- Frame commands (FormMainFrameCommands.cpp) ----------------------------------
  QMenu *Frame1 = nullptr;
  QAction *NewFrame1 = nullptr, *DuplicateFrame1 = nullptr, *DeleteFrame1 = nullptr,
          *MoveFrameBack1 = nullptr, *MoveFrameForward1 = nullptr;
  void NewFrame1Click();
  void DuplicateFrame1Click();
  void DeleteFrame1Click();
  void MoveFrameBack1Click();
  void MoveFrameForward1Click();
  // The frame commands and the frame buttons as the frames allow them.
  void UpdateFrameCommands();
  // Says in the status bar what the undo memory bound did, once.
  void ReportUndoLimit();
  QLabel *UndoLimitStatus = nullptr;
  QTimer *UndoLimitStatusTimer = nullptr;

  // ---- Sprite menu and the layer stack (FormMainSprite.cpp) ------------------------
  QMenu *Sprite1 = nullptr;
  QAction *CanvasSize1 = nullptr, *CropToSelection1 = nullptr, *Trim1 = nullptr, *Scale1 = nullptr,
          *FlipHorizontal1 = nullptr, *FlipVertical1 = nullptr, *Rotate1801 = nullptr;
  QMenu *Layer1 = nullptr;
  QAction *MoveLayerUp1 = nullptr, *MoveLayerDown1 = nullptr, *DuplicateLayer1 = nullptr,
          *MergeDown1 = nullptr, *AddLayerToAllFrames1 = nullptr;
  QToolButton *MoveLayerUpButton = nullptr, *MoveLayerDownButton = nullptr, *DuplicateLayerButton = nullptr,
              *MergeDownButton = nullptr;
  void CanvasSize1Click();
  void CropToSelection1Click();
  void Trim1Click();
  void Scale1Click();
  void FlipHorizontal1Click();
  void FlipVertical1Click();
  void Rotate1801Click();
  void MoveLayerUp1Click();
  void MoveLayerDown1Click();
  void DuplicateLayer1Click();
  void MergeDown1Click();
  void AddLayerToAllFrames1Click();
  // The Sprite and Layer commands as the document, the frame and its current layer allow.
  void UpdateSpriteCommands();
  // The canvas, its background, the selection and the size panel after the sprite's size
  // may have changed.
  void SpriteSizeShown();

  // ---- Playback (FormMainPlayback.cpp) ---------------------------------------------
  QFrame *PlaybackPanel = nullptr;
  QToolButton *PlayButton = nullptr;
  QSpinBox *PlaybackFps = nullptr;
  QTimer *PlaybackTimer = nullptr;
  void PlayButtonClick();
  void PlaybackTimerTimer();
  void PlaybackFpsChange();
  void StopPlayback();
  bool Playing() const;
  // The frame the playing preview shows.
  int PlaybackFrame() const { return playbackFrame_; }

  // ---- Onion skin and the View menu (FormMainOnionSkin.cpp) ------------------------
  QMenu *View1 = nullptr;
  // View > Zoom In, Zoom Out, Actual Size, Fit to Window (FormMainCanvas.cpp).
  QAction *ZoomIn1 = nullptr, *ZoomOut1 = nullptr, *ActualSize1 = nullptr, *FitToWindow1 = nullptr;
  QAction *OnionSkin1 = nullptr;
  QToolButton *OnionSkinButton = nullptr;
  void OnionSkin1Click();
  // Shows the neighbours of the current frame while the onion skin is on and the edit
  // type is RGB; hides them otherwise.
  void RefreshOnionSkin();
  // The settings file the playback rate and the onion skin are kept in (tests point it
  // elsewhere; empty: not kept).
  std::filesystem::path AnimationSettingsPath;

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void BuildForm();
  void BuildMenus();
  void BuildMainToolBar();
  void BuildVerticalToolBar();
  void BuildCanvasArea();
  void BuildSidePanel();
  void BuildPreviewPanel(QWidget *parent);
  void BuildFramePanel(QWidget *parent);
  void BuildExtraDataPanel(QWidget *parent);
  void BuildEditTypePanel(QWidget *parent);
  void BuildColorPanels(QWidget *parent);
  void BuildLayerPanel(QWidget *parent);
  void BuildStatusBar();
  void BuildTimers();
  void ConnectButton(QAbstractButton *button, void (TFrmMain::*handler)());
  void ConnectAction(QAction *action, void (TFrmMain::*handler)());
  void ConnectColourPickers();
  void BuildShortcuts();
  void ApplyToolEffect(const TToolEffect &effect, int slot);
  void ShowForm(QWidget *form);
  void BuildAnimationControls();
  void BuildFrameMenu();
  void BuildSpriteMenu();
  // Runs a command that changes the document and shows its step.
  void RunSpriteCommand(const std::function<TStepPlace()> &command);
  void BuildPlaybackPanel();
  void BuildOnionSkinControls();
  void BuildViewMenu();
  void ApplyFocusRules();
  // SetZoom with the sprite pixel under anchor (a point of the canvas view) kept there.
  void SetZoomAt(int newZoom, QPoint anchor);
  void SaveAnimationSettings();
  // Runs a frame command on the current frame and shows the frame it names.
  void RunFrameCommand(TStepPlace (*command)(TEditorStuff &, int));
  // Shows a command's step and follows its change of the history.
  void ShowCommandStep(const TStepPlace &place);
  void ShowPlaybackFrame(int index);

  std::unique_ptr<TUserPrompts> prompts_;
  std::array<TColor, 2> swatchColours_{};
  Image darkChecker1_, darkChecker8_;

  void AutosaveFailed(const std::string &why);
  void AutosaveSucceeded();
  // In the status bar (the whole text in its tooltip, with note), and the first time in
  // a run in a message box as well.
  void ShowRecoveryProblem(const QString &text, const QString &note = QString());
  bool recoveryProblemShown_ = false;
  TRecoveryInfo CurrentRecoveryInfo() const;
  QString SetAsideDamagedCopy(TRecoveryCandidate &copy);
  bool canvasMouseDown_ = false;
  bool autosaveDue_ = false; // a copy waits for the mouse button to go up
  bool autosaveFailed_ = false;
  bool clipboardHasImage_ = false;
  // The use of a drawing tool between a press on the canvas and the last release.
  TStroke stroke_;
  // Tells the recovery copy what a step taken back or made again changed.
  void NoteStepChange(const TStepPlace &place);
  // A selection being dragged, and the selection it replaces (Escape brings it back).
  bool selectionDrag_ = false;
  TRect selectionBefore_;
  void ShowSelectionSize();
  TPlaybackFrames playback_;
  int playbackFrame_ = 0;
};

} // namespace kq
