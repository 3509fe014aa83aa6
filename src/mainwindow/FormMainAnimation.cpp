// File > Export > Animation: the sprite as one animated WebP or GIF picture.
#include "dialogs/FormExportAnimation.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/FormMain.h"
#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <QSpinBox>

namespace kq {

void TFrmMain::Animation1Click() {
  if (!Ed.Document || Forms == nullptr)
    return;
  TFrmExportAnimation &dialog = *Forms->ExportAnimation;
  // The dialog borrows the document and this window's prompts for the command's
  // length only, however it ends.
  struct TLend {
    TFrmExportAnimation &Dialog;
    decltype(TFrmExportAnimation::RunWork) OwnRunWork;
    ~TLend() {
      Dialog.Release();
      Dialog.SetPrompts(nullptr);
      Dialog.RunWork = std::move(OwnRunWork);
    }
  } lend{dialog, dialog.RunWork};
  dialog.SetPrompts(&Prompts());
  // The file is written while the window's timers and drawing keep off the document.
  dialog.RunWork = [this](const QString &text, int total,
                          const std::function<void(const TFrameProgress &)> &work) {
    return RunDocumentWork(text, total, work);
  };
  // The animation plays at the rate the preview plays it.
  dialog.SettingsPath = AnimationSettingsPath;
  dialog.Prepare(*Ed.Document, ToPath(QString::fromStdString(Ed.FileName())), PlaybackFps->value());
  if (Prompts().RunDialog(dialog) || dialog.Accepted)
    ShowWritten(dialog.WrittenNote);
}

} // namespace kq
