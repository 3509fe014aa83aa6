// The Tools and Help menus, which open the other forms of the program.
#include "base/FileIO.h"
#include "dialogs/FormAbout.h"
#include "mainwindow/AppForms.h"
#include "mainwindow/FormMain.h"
#include "shp/core/GamePalettes.h"
#include "shp/gui/FormSHPImport.h"
#include "tools/gui/FormChangeOffset.h"
#include "tools/gui/FormZBufferChange.h"
#include "widgets/OutputNames.h"
#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <QStringList>

namespace kq {

namespace {

// "Wrote hero.kqz (+ hero.p16): 8 frames, 12.0 KB" for a companion file a tool wrote back.
QString WroteCompanion(const std::filesystem::path &file, int frames) {
  QString text = WroteText(file, frames);
  if (LowerExtension(file) != ".kqs")
    text.replace(FromPath(file.filename()), FromPath(file.filename()) + QStringLiteral(" (+ ") +
                                                FromPath(ChangeExtension(file, ".p16").filename()) +
                                                QStringLiteral(")"));
  return text;
}

} // namespace

QString TFrmMain::DocumentFolder() const {
  if (!Ed.Document || Ed.FileName() == UntitledName)
    return {};
  return FromPath(ToPath(QString::fromStdString(Ed.FileName())).parent_path());
}

void TFrmMain::ChangeOffset1Click() {
  if (Forms == nullptr)
    return;
  OpenDialogKQs.Filter = QString::fromLatin1(CompanionFilesFilter);
  const QString name =
      OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("Change Offset"), DocumentFolder());
  if (name.isEmpty())
    return;
  TFrmChangeOffset &dialog = *Forms->ChangeOffset;
  dialog.OpenOffsetFile(ToPath(name)); // an error ends the command with its message
  if (Prompts().RunDialog(dialog) || dialog.Accepted)
    ShowWritten(WroteCompanion(ToPath(name), dialog.Modified() ? dialog.Modified()->FrameCount() : 0));
}

void TFrmMain::MassZBufferChange1Click() {
  if (Forms == nullptr)
    return;
  OpenDialogKQs.Filter = QStringLiteral("*.kqz (*.kqz)");
  const QString name =
      OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("Mass ZBuffer Change"), DocumentFolder());
  if (name.isEmpty())
    return;
  TFrmZBufferChange &dialog = *Forms->ZBufferChange;
  dialog.OpenZFile(ToPath(name));
  if (Prompts().RunDialog(dialog) || dialog.Accepted)
    ShowWritten(WroteCompanion(ToPath(name), dialog.Modified() ? dialog.Modified()->FrameCount() : 0));
}

void TFrmMain::SHPImport1Click() {
  if (Forms == nullptr)
    return;
  // Every name the reader takes: .shp and the theaters' extensions, in either case.
  QStringList patterns;
  for (const TPalExt &entry : ExtensionTheaterTable) {
    const QString ext =
        QString::fromLatin1(entry.Extension.data(), static_cast<qsizetype>(entry.Extension.size()));
    patterns << QStringLiteral("*") + ext << QStringLiteral("*") + ext.toUpper();
  }
  OpenDialogKQs.Filter = QStringLiteral("SHP files (%1);;All files (*)").arg(patterns.join(QLatin1Char(' ')));
  const QString shpFile =
      OpenDialogKQs.Execute(Prompts(), this, QStringLiteral("SHP Import: the SHP File"), DocumentFolder());
  if (shpFile.isEmpty())
    return;
  OpenDialogKQs.Filter = QStringLiteral("KQ Sprites (*.kqz *.kqx)");
  const QString target = OpenDialogKQs.Execute(
      Prompts(), this, QStringLiteral("SHP Import: the Target Sprite"), DocumentFolder());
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
  if (!Prompts().RunDialog(dialog) && !dialog.Accepted)
    return;
  // What was written, and the sprite to go on with.
  const std::filesystem::path written = dialog.Import.KqfFileName();
  QString wrote = WroteText(written, dialog.Import.SpriteFrameCount());
  wrote += QStringLiteral(" and ") + FromPath(dialog.Import.ImportFileName().filename());
  ShowWritten(wrote);
  if (Prompts().Ask(this, QStringLiteral("SHP Import"),
                    QStringLiteral("%1.\nOpen %2 now?").arg(wrote, FromPath(written.filename())),
                    TUserPrompts::TIcon::Question,
                    {TUserPrompts::TButton::Yes, TUserPrompts::TButton::No}) == TUserPrompts::TButton::Yes &&
      !CheckFileSave())
    OpenFile(written);
  ShowWritten(wrote);
}

void TFrmMain::About1Click() {
  if (Forms != nullptr)
    Prompts().RunDialog(*Forms->About);
}

} // namespace kq
