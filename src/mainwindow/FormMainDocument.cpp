// Dropping and presenting a document, the caption, and the document commands: New,
// Open, Reopen, Save, Save As, the save question and the recent-files list.
#include "base/AppPaths.h"
#include "base/Error.h"
#include "base/FileIO.h"
#include "dialogs/FormNew.h"
#include "dialogs/FormOpen.h"
#include "dialogs/FormSaveOptions.h"
#include "document/CompanionSave.h"
#include "document/KQLoader.h"
#include "document/SaveByExtension.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/CanvasWidget.h"
#include "mainwindow/FormMain.h"
#include "widgets/KeyFocus.h"
#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <system_error>

namespace kq {

void TFrmMain::CloseDocument() {
  StopPlayback();
  Ed.Busy = true;
  // A stroke still drawn on the sprite going away is no step of the next one.
  stroke_.Finish(Ed);
  DropPendingUndo();
  if (QWidget *focused = focusWidget())
    focused->clearFocus();
  Ed.Document.reset();
  Ed.Frame = nullptr;
  Ed.Layer = nullptr;
  Ed.HideOnionSkin();
  UpdateFrameCommands();
  DiscardRecoveryCopy();
  EditingPanel->hide();
  SetSelection(-1, -1, -1, -1);
  Ed.LastFrameIndex = -1;
}

void TFrmMain::ShowDocument() {
  // Busy is still set here, so moving the bar does not switch frames yet.
  FrameBar->setValue(0);
  FrameBar->setMaximum(std::max(Ed.Document->FrameCount() - 1, 0));
  Ed.Zoom = 0;
  SetZoom(4);
  Ed.DrawLocked = true;
  Ed.Busy = false;
  EditingPanel->show();
  ScrollBox->CentreCanvas();
  TrackBarChange();
  EnableDocumentControls();
  // The keys are the commands' again, unless the user is typing somewhere.
  if (QWidget *focused = QApplication::focusWidget(); focused == nullptr || !TakesText(focused))
    ScrollBox->setFocus(Qt::OtherFocusReason);
  StatusPanels[1]->setText(QStringLiteral("%1x%2").arg(Ed.Width()).arg(Ed.Height()));
  // The history starts empty at the state just read.
  Ed.History.MarkSaved();
  Ed.Modified = false;
  UpdateCaption();
  HistoryChanged();
  DrawLockTimer->start();
  UpdateCanvasCursor();
}

void TFrmMain::EnableDocumentControls() {
  UpdateZoomControls();
  FrameBar->setEnabled(true);
  const bool manyFrames = Ed.Document != nullptr && Ed.Document->FrameCount() > 1;
  for (QToolButton *b : {PrevFrameButton, NextFrameButton, PrevFrameButton2, NextFrameButton2})
    b->setEnabled(manyFrames);
  AddLayerButton->setEnabled(true);
  ZBufferButtonClick();
  FrameLabel->setEnabled(true);
  for (QToolButton *b : {SelectionButton, PencilButton, DropperButton, EraserButton, SaveAsButton})
    b->setEnabled(true);
  for (QToolButton *b : {FillButton, LineButton, RectangleButton})
    b->setEnabled(true);
  SaveAs1->setEnabled(true);
  FakeLevelBackgroundButton->setEnabled(true);
  Edit1->menuAction()->setVisible(true);
  Selection1->menuAction()->setVisible(true);
  EDPButton->setEnabled(true);
  ColorPanel->setEnabled(true);
  EditTypePanel->setEnabled(true);
  Export1->setEnabled(true);
  RenderPalette(PaletteImg, false);
  UpdatePasteEnabled();
}

void TFrmMain::UpdateCaption() {
  QString caption = QString::fromLatin1(ProgramTitle);
  if (Ed.Document) {
    caption += QStringLiteral(" [") + FileNameText(Ed.FileName()) +
               (Ed.Modified ? QStringLiteral("*") : QString()) + QStringLiteral("] ") +
               QString::number(Ed.Zoom) + QStringLiteral("x");
  }
  if (windowTitle() != caption)
    setWindowTitle(caption);
  const QString title = Ed.Document ? FileNameText(Ed.FileName()) : QString::fromLatin1(ProgramTitle);
  if (ApplicationTitle != title)
    ApplicationTitle = title;
}

void TFrmMain::DrawLockTimerTimer() {
  DrawLockTimer->stop();
  Ed.DrawLocked = false;
  UpdateCanvasCursor();
}

void TFrmMain::SetModified() {
  // No step holds this change: whatever Undo does now, the document is not its file.
  Ed.History.ForgetSaved();
  ShowModified();
}

void TFrmMain::ShowModified() {
  NoteDocumentChange();
  if (!Ed.Modified) {
    Ed.Modified = true;
    UpdateCaption();
  }
}

namespace {

constexpr int kMaxRecentFiles = 10;
// A new sprite's planes are allocated at once; this keeps a typo in the New dialog
// (9999 x 9999 x 9999) from exhausting the machine's memory.
constexpr uint64_t kMaxNewSpriteBytes = uint64_t{2} << 30;

bool SameFile(const std::filesystem::path &a, const std::filesystem::path &b) {
  std::error_code ec;
  if (std::filesystem::equivalent(a, b, ec))
    return true;
  if (!ec)
    return false; // two files that both exist
  std::error_code ea, eb;
  return std::filesystem::absolute(a, ea).lexically_normal() ==
         std::filesystem::absolute(b, eb).lexically_normal();
}

} // namespace

void TFrmMain::OpenFile(const std::filesystem::path &fileName) {
  CloseDocument();
  try {
    Ed.LoadDocument(fileName, SpriteKindOf(fileName), false);
    // A valid file may hold no frames: that leaves nothing to edit.
    RequireFrames(*Ed.Document, fileName);
  } catch (...) {
    // The earlier document is gone: the caption must not name it any more.
    Ed.Document.reset();
    UpdateCaption();
    throw;
  }
  ShowDocument();
  SaveButton->setEnabled(true);
  Save1->setEnabled(true);
  AddRecentFile();
}

bool TFrmMain::CheckFileSave() {
  if (!Ed.Modified || !Ed.Document)
    return false;
  // The message box takes its caption from the application title.
  const QString oldTitle = ApplicationTitle;
  ApplicationTitle = QStringLiteral("Save?");
  const QString text = QStringLiteral("Do you want to save <") + FileNameText(Ed.FileName()) +
                       QStringLiteral("> before continuing?");
  const TUserPrompts::TButton answer =
      Prompts().Ask(this, ApplicationTitle, text, TUserPrompts::TIcon::None,
                    {TUserPrompts::TButton::Yes, TUserPrompts::TButton::No, TUserPrompts::TButton::Cancel});
  ApplicationTitle = oldTitle;
  switch (answer) {
  case TUserPrompts::TButton::Cancel:
    return true;
  case TUserPrompts::TButton::Yes:
    if (Ed.FileName() != UntitledName)
      SaveFile(PathFromUtf8(Ed.FileName()));
    else
      SaveAsButtonClick();
    // The user asked for the work to be kept: when no name was chosen or the save options
    // were cancelled, nothing was saved, and going on would throw the sprite away.
    return Ed.Modified;
  default:
    return false;
  }
}

void TFrmMain::New1Click() {
  if (CheckFileSave())
    return;
  if (Forms == nullptr)
    return;
  TFrmNew &dialog = *Forms->New;
  if (!Prompts().RunDialog(dialog) || !dialog.Accepted)
    return;
  const int height = TFrmNew::FieldValue(dialog.HeightEdit);
  const int width = TFrmNew::FieldValue(dialog.WidthEdit);
  const int frames = TFrmNew::FieldValue(dialog.FrameEdit);
  // The dialog offers Ok only for values of 1 or more; check again before closing.
  if (width < 1 || height < 1 || frames < 1)
    return;
  const uint64_t bytes = uint64_t(width) * uint64_t(height) * 3 * uint64_t(frames);
  if (bytes > kMaxNewSpriteBytes)
    throw Error("A sprite of " + std::to_string(width) + " x " + std::to_string(height) + " pixels and " +
                std::to_string(frames) + " frames needs more memory than the editor allows.");
  CloseDocument();
  auto doc = std::make_unique<TKQF>(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  doc->AddFrames(frames);
  for (int f = 0; f < doc->FrameCount(); ++f) {
    TKQFFrame &frame = doc->GetFrame(f);
    for (int l = 1; l <= frame.LayerCount(); ++l)
      doc->EnsureLayerPlanes(frame.Layers[static_cast<size_t>(l)]);
  }
  ShowUntitled(std::move(doc));
}

void TFrmMain::ShowUntitled(std::unique_ptr<TKQF> doc) {
  doc->FileName = UntitledName;
  Ed.Document = std::move(doc);
  ShowDocument();
  SaveButton->setEnabled(false);
  Save1->setEnabled(false);
  // No file holds it: no state of its history is a saved one.
  Ed.History.ForgetSaved();
  Ed.Modified = true;
  UpdateCaption();
  // Work that exists nowhere else: the autosave takes all of it, without waiting for an edit.
  Recovery->FrameChanged(nullptr);
  AutosaveQuietTimer->start();
}

void TFrmMain::Open1Click() {
  if (CheckFileSave())
    return;
  if (Forms == nullptr)
    return;
  TFrmOpen &dialog = *Forms->Open;
  if (Prompts().RunDialog(dialog) && dialog.Accepted && !dialog.ChosenFile.isEmpty())
    OpenFile(ToPath(dialog.ChosenFile));
}

void TFrmMain::ReOpenClick(int index) {
  if (CheckFileSave())
    return;
  if (index < 0 || index >= RecentFiles.size())
    return;
  const QString name = RecentFiles[index];
  if (FileExists(ToPath(name)))
    OpenFile(ToPath(name));
  else
    Prompts().ShowMessage(this, ApplicationTitle, QStringLiteral("Error: File no longer exists!"));
}

void TFrmMain::SaveButtonClick() {
  // Save is offered only for a document with a name of its own.
  if (!Ed.Document || Ed.FileName() == UntitledName)
    return;
  SaveFile(PathFromUtf8(Ed.FileName()));
}

bool TFrmMain::RunSaveAsDialog() {
  const QString start = SaveDialogInitialDir.isEmpty()
                            ? SaveDialogFileName
                            : QDir(SaveDialogInitialDir).filePath(SaveDialogFileName);
  int filterIndex = SaveDialogFilterIndex;
  QString chosen =
      Prompts().ChooseSaveFile(this, QStringLiteral("Save As"), start, QString::fromLatin1(SaveDialogFilter),
                               QString::fromLatin1(SaveDialogDefaultExt), &filterIndex);
  SaveDialogFilterIndex = filterIndex;
  if (chosen.isEmpty())
    return false;
  // A name typed without extension is a sprite file.
  if (LowerExtension(ToPath(chosen)).empty())
    chosen += QStringLiteral(".") + QString::fromLatin1(SaveDialogDefaultExt);
  SaveDialogFileName = chosen;
  SaveDialogInitialDir = FromPath(ToPath(chosen).parent_path());
  return true;
}

void TFrmMain::SaveAsButtonClick() {
  if (!Ed.Document)
    return;
  // The chooser starts on the document's name without directory and extension.
  SaveDialogFileName = Ed.FileName() == UntitledName
                           ? QString::fromLatin1(UntitledName)
                           : FromPath(ToPath(QString::fromStdString(Ed.FileName())).stem());
  if (Ed.FileName() != UntitledName && SaveDialogInitialDir.isEmpty())
    SaveDialogInitialDir = FromPath(ToPath(QString::fromStdString(Ed.FileName())).parent_path());
  if (!RunSaveAsDialog())
    return;
  SaveFile(ToPath(SaveDialogFileName));
  const bool named = Ed.FileName() != UntitledName;
  SaveButton->setEnabled(named);
  Save1->setEnabled(named);
}

void TFrmMain::SaveFile(const std::filesystem::path &fileName) {
  if (!Ed.Document)
    return;
  switch (SaveKindFor(fileName)) {
  case TSaveKind::Sprite:
    if (!SaveSpriteFile(fileName)) // makes fileName the document's name
      return;
    // The history stays; its state now is the one the file holds.
    Ed.History.MarkSaved();
    Ed.Modified = false;
    SaveButton->setEnabled(true);
    Save1->setEnabled(true);
    break;
  case TSaveKind::Shadow:
    if (!SaveCompanion(fileName, {true, false, false}))
      return;
    NoteCompanionSaved(fileName);
    break;
  case TSaveKind::Companion:
    SaveWithOptions(fileName);
    break;
  }
  UpdateCaption();
  AddRecentFile();
  // Saved: the recovery copy has nothing left to keep.
  if (!Ed.Modified)
    DiscardRecoveryCopy();
}

void TFrmMain::SaveWithOptions(const std::filesystem::path &fileName) {
  if (Forms == nullptr || !Ed.Document)
    return;
  TFrmSaveOptions &dialog = *Forms->SaveOptions;
  dialog.Prepare(fileName, *Ed.Document);
  const bool accepted = Prompts().RunDialog(dialog) && dialog.Accepted;
  dialog.Release();
  if (!accepted)
    return;
  if (!SaveCompanion(fileName, {dialog.HasSideCols->isChecked(), dialog.IsUnitCheck->isChecked(),
                                dialog.UnitFallCheck->isChecked()}))
    return;
  NoteCompanionSaved(fileName);
}

void TFrmMain::NoteCompanionSaved(const std::filesystem::path &fileName) {
  // Written to the document's own file, the companion file holds the work. Under any
  // other name it is an export: the work is still unsaved and its recovery copy stays.
  if (Ed.FileName() != UntitledName && SameFile(fileName, ToPath(QString::fromStdString(Ed.FileName())))) {
    Ed.History.MarkSaved();
    Ed.Modified = false;
  }
}

void TFrmMain::Exit1Click() {
  close();
}

void TFrmMain::FormCloseQuery(bool &canClose) {
  // A failing save keeps the window open; the list is stored whatever happens.
  canClose = false;
  try {
    canClose = !CheckFileSave();
  } catch (...) {
    SaveRecentFiles();
    throw;
  }
  SaveRecentFiles();
}

void TFrmMain::AddRecentFile() {
  const QString name = QString::fromStdString(Ed.FileName());
  // A document that was never saved has no file to reopen.
  if (!Ed.Document || name.isEmpty() || name == QLatin1String(UntitledName))
    return;
  for (qsizetype i = RecentFiles.size() - 1; i >= 0; --i)
    if (RecentFiles[i].compare(name, Qt::CaseInsensitive) == 0)
      RecentFiles.removeAt(i);
  RecentFiles.prepend(name);
  while (RecentFiles.size() > kMaxRecentFiles)
    RecentFiles.removeLast();
  RebuildReopenMenu();
}

void TFrmMain::LoadRecentFiles() {
  if (RecentFilesPath.empty())
    RecentFilesPath = StateFilePath("recentfiles");
  RecentFiles.clear();
  std::error_code ec;
  if (std::filesystem::is_regular_file(RecentFilesPath, ec)) {
    try {
      const std::vector<uint8_t> bytes = ReadFileBytes(RecentFilesPath, 1 << 20);
      const QString text = QString::fromUtf8(reinterpret_cast<const char *>(bytes.data()),
                                             static_cast<qsizetype>(bytes.size()));
      for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
          line.chop(1);
        if (!line.isEmpty() && RecentFiles.size() < kMaxRecentFiles)
          RecentFiles.append(line);
      }
    } catch (const Error &) {
      // An unreadable list starts empty; it is written anew on close.
    }
  }
  RebuildReopenMenu();
}

void TFrmMain::SaveRecentFiles() {
  if (RecentFilesPath.empty())
    return;
  QByteArray text;
  for (const QString &name : RecentFiles)
    text += name.toUtf8() + "\r\n";
  WriteFileAtomic(RecentFilesPath, text.constData(), static_cast<size_t>(text.size()));
}

void TFrmMain::RebuildReopenMenu() {
  Reopen1->clear();
  // Files that have gone since are dropped from the list itself, not just the menu.
  for (qsizetype i = RecentFiles.size() - 1; i >= 0; --i)
    if (!FileExists(ToPath(RecentFiles[i])))
      RecentFiles.removeAt(i);
  for (qsizetype i = 0; i < RecentFiles.size(); ++i) {
    QAction *item = Reopen1->addAction(FromPath(ToPath(RecentFiles[i]).filename()));
    const int tag = static_cast<int>(i);
    connect(item, &QAction::triggered, this, [this, tag] { RunCommand([this, tag] { ReOpenClick(tag); }); });
  }
  Reopen1->setEnabled(!RecentFiles.isEmpty());
}

} // namespace kq
