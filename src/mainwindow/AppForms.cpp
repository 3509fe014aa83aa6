#include "mainwindow/AppForms.h"

#include "dialogs/FormAbout.h"
#include "dialogs/FormExportAnimation.h"
#include "dialogs/FormNew.h"
#include "dialogs/FormOpen.h"
#include "dialogs/FormSaveOptions.h"
#include "mainwindow/FormMain.h"
#include "shp/gui/FormSHPImport.h"
#include "tools/gui/FormChangeOffset.h"
#include "tools/gui/FormZBufferChange.h"
#include "widgets/UserPrompts.h"

namespace kq {

TAppForms::TAppForms()
    : Main(std::make_unique<TFrmMain>()), Open(std::make_unique<TFrmOpen>(Main.get())),
      New(std::make_unique<TFrmNew>(Main.get())), SaveOptions(std::make_unique<TFrmSaveOptions>(Main.get())),
      About(std::make_unique<TFrmAbout>(Main.get())),
      ChangeOffset(std::make_unique<TFrmChangeOffset>(Main.get())),
      ZBufferChange(std::make_unique<TFrmZBufferChange>(Main.get())),
      SHPImport(std::make_unique<TFrmSHPImport>(Main.get())),
      ExportAnimation(std::make_unique<TFrmExportAnimation>(Main.get())) {
  Main->Forms = this;
  // The open dialog's read errors go through the main window's prompts like any other.
  TFrmMain *main = Main.get();
  Open->ReportError = [main](const QString &text) {
    main->Prompts().ShowError(main, QString::fromLatin1(TFrmMain::ProgramName), text);
  };
  ChangeOffset->ReportError = Open->ReportError;
  ZBufferChange->ReportError = Open->ReportError;
}

TAppForms::~TAppForms() {
  // The dialogs go first (members are destroyed in reverse order); the main window
  // then no longer points at them.
  ExportAnimation.reset();
  SHPImport.reset();
  ZBufferChange.reset();
  ChangeOffset.reset();
  About.reset();
  SaveOptions.reset();
  New.reset();
  Open.reset();
  Main->Forms = nullptr;
}

} // namespace kq
