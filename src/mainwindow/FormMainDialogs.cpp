// PNG series import and export, and the Tools and Help menus, which open the other
// forms of the program.
#include "dialogs/FormAbout.h"
#include "dialogs/FormChangeOffset.h"
#include "dialogs/FormSHPImport.h"
#include "dialogs/FormZBufferChange.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/UserPrompts.h"

namespace kq {

void TFrmMain::FromPNGs1Click() {}

void TFrmMain::AsPNG1Click() {}

void TFrmMain::ChangeOffset1Click() {
  if (Forms != nullptr)
    Prompts().RunDialog(*Forms->ChangeOffset);
}

void TFrmMain::MassZBufferChange1Click() {
  if (Forms != nullptr)
    Prompts().RunDialog(*Forms->ZBufferChange);
}

void TFrmMain::SHPImport1Click() {
  if (Forms != nullptr)
    Prompts().RunDialog(*Forms->SHPImport);
}

void TFrmMain::About1Click() {
  if (Forms != nullptr)
    Prompts().RunDialog(*Forms->About);
}

} // namespace kq
