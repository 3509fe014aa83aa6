#pragma once

#include "widgets/PathText.h"
#include "widgets/UserPrompts.h"

#include <QString>

class QWidget;

namespace kq {

// The main window's open dialog for the files of the Tools menu (companion files, SHP
// files): each command sets its filter before running it, and it starts in the open
// sprite's folder, else in the folder of the file chosen last.
struct TCompanionOpenDialog {
  QString Filter; // Qt's form: "Name (*.ext);;Other (*.a *.b)"
  QString InitialDir;

  // The chosen file, or an empty string when the user cancelled.
  QString Execute(TUserPrompts &prompts, QWidget *parent, const QString &caption,
                  const QString &documentFolder = QString()) {
    const QString start = documentFolder.isEmpty() ? InitialDir : documentFolder;
    const QString chosen = prompts.ChooseOpenFile(parent, caption, start, Filter, nullptr);
    if (!chosen.isEmpty())
      InitialDir = FromPath(ToPath(chosen).parent_path());
    return chosen;
  }
};

} // namespace kq
