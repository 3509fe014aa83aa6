// File > Export > SHP: the open sprite written as a game SHP file.
#include "base/FileIO.h"
#include "mainwindow/FormMain.h"
#include "shp/gui/FormSHPExport.h"
#include "widgets/OutputNames.h"
#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <QDir>
#include <QLineEdit>

namespace kq {

void TFrmMain::AsSHP1Click() {
  if (!Ed.Document)
    return;
  // tank.kqf offers tank.shp beside it; a sprite never saved, Untitled.shp at home.
  const std::filesystem::path offered =
      Ed.FileName() == UntitledName ? ToPath(QDir::homePath()) / (std::string(UntitledName) + ".shp")
                                    : ChangeExtension(ToPath(QString::fromStdString(Ed.FileName())), ".shp");
  TFrmSHPExport dialog(this);
  dialog.SetPrompts(&Prompts());
  dialog.Prepare(*Ed.Document, offered);
  if (Prompts().RunDialog(dialog) || dialog.Accepted)
    ShowWritten(WroteText(ToPath(dialog.FileEdit->text().trimmed()), Ed.Document->FrameCount()));
  dialog.Release();
  dialog.SetPrompts(nullptr);
}

} // namespace kq
