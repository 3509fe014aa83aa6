// The Tools and Help menus, which open the other forms of the program.
#include "dialogs/FormAbout.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/FormMain.h"
#include "shp/gui/FormSHPImport.h"
#include "tools/gui/FormChangeOffset.h"
#include "tools/gui/FormZBufferChange.h"
#include "widgets/UserPrompts.h"

namespace kq {

void TFrmMain::ChangeOffset1Click() {
  if (Forms == nullptr)
    return;
  OpenDialogKQs.Filter = QString::fromLatin1(CompanionFilesFilter);
  const QString name = OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("Change Offset"));
  if (name.isEmpty())
    return;
  TFrmChangeOffset &dialog = *Forms->ChangeOffset;
  dialog.OpenOffsetFile(ToPath(name)); // an error ends the command with its message
  Prompts().RunDialog(dialog);
}

void TFrmMain::MassZBufferChange1Click() {
  if (Forms == nullptr)
    return;
  OpenDialogKQs.Filter = QStringLiteral("*.kqz (*.kqz)");
  const QString name = OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("Mass ZBuffer Change"));
  if (name.isEmpty())
    return;
  TFrmZBufferChange &dialog = *Forms->ZBufferChange;
  dialog.OpenZFile(ToPath(name));
  Prompts().RunDialog(dialog);
}

void TFrmMain::SHPImport1Click() {
  if (Forms == nullptr)
    return;
  OpenDialogKQs.Filter = QStringLiteral("*.shp (*.shp)");
  const QString shpFile = OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("SHP Import: the SHP File"));
  if (shpFile.isEmpty())
    return;
  OpenDialogKQs.Filter = QStringLiteral("KQ Sprites (*.kqz *.kqx)");
  const QString target =
      OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("SHP Import: the Target Sprite"));
  if (target.isEmpty())
    return;
  TFrmSHPImport &dialog = *Forms->SHPImport;
  // The dialog borrows this window's prompts for the command's length only, and its
  // import is freed when the command ends, however it ends.
  struct TLendPrompts {
    TFrmSHPImport &Dialog;
    ~TLendPrompts() {
      Dialog.Release();
      Dialog.SetPrompts(nullptr);
    }
  } lend{dialog};
  dialog.SetPrompts(&Prompts());
  dialog.PrepareImport(ToPath(shpFile), ToPath(target)); // an error ends the command with its message
  Prompts().RunDialog(dialog);
}

void TFrmMain::About1Click() {
  if (Forms != nullptr)
    Prompts().RunDialog(*Forms->About);
}

} // namespace kq
