#pragma once

// A main window with all its dialogs whose questions, file choosers and dialogs are
// answered by the test: dialogs really open (non-blocking) so that their show
// handlers run, the test's handler works their controls, and whatever is still open
// afterwards is cancelled.
#include "gui/GuiTestSupport.h"
#include "mainwindow/AppForms.h"
#include "support/TestSupport.h"

#include <QDialog>

#include <deque>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kqtest {

// A path as the file choosers give it.
inline QString QPath(const std::filesystem::path &path) {
  return QString::fromStdString(path.string());
}

class DocumentPrompts : public kq::TUserPrompts {
public:
  struct Shared {
    std::vector<QString> titles;
    std::vector<QString> texts;
    std::vector<TIcon> icons;
    std::deque<TButton> answers;   // Cancel (or the only button) once they run out
    std::deque<QString> saveNames; // empty string = the user cancelled
    std::deque<QString> openNames; // the open choosers' answers, likewise
    std::vector<QString> openFilters;
    std::vector<std::pair<int, int>> progress; // every step reported: done, total
    int stopProgressAt = -1;                   // the step at which the user stops
    std::vector<QString> saveStarts;           // the start path each chooser got
    int saveFilterIndex = -1;                  // what the last chooser was offered
    std::vector<QString> dialogs;              // titles of the dialogs shown
    std::function<void(QDialog &)> onDialog;
  };
  explicit DocumentPrompts(std::shared_ptr<Shared> s) : s_(std::move(s)) {}

  TButton Ask(QWidget *, const QString &title, const QString &text, TIcon icon,
              const std::vector<TButton> &buttons) override {
    s_->titles.push_back(title);
    s_->texts.push_back(text);
    s_->icons.push_back(icon);
    if (s_->answers.empty())
      return buttons.size() == 1 ? buttons.front() : TButton::Cancel;
    const TButton b = s_->answers.front();
    s_->answers.pop_front();
    return b;
  }
  QString ChooseOpenFile(QWidget *, const QString &, const QString &, const QString &filter, int *) override {
    s_->openFilters.push_back(filter);
    if (s_->openNames.empty())
      return {};
    QString name = s_->openNames.front();
    s_->openNames.pop_front();
    return name;
  }
  std::unique_ptr<kq::TProgressFeedback> BeginProgress(QWidget *, const QString &, const QString &,
                                                       int) override {
    struct Steps : kq::TProgressFeedback {
      std::shared_ptr<Shared> s;
      bool Step(int done, int total) override {
        s->progress.emplace_back(done, total);
        return done != s->stopProgressAt;
      }
    };
    auto steps = std::make_unique<Steps>();
    steps->s = s_;
    return steps;
  }
  QString ChooseSaveFile(QWidget *, const QString &, const QString &start, const QString &, const QString &,
                         int *filterIndex) override {
    s_->saveStarts.push_back(start);
    s_->saveFilterIndex = filterIndex != nullptr ? *filterIndex : -1;
    if (s_->saveNames.empty())
      return {};
    QString name = s_->saveNames.front();
    s_->saveNames.pop_front();
    return name;
  }
  bool RunDialog(QDialog &dialog) override {
    s_->dialogs.push_back(dialog.windowTitle());
    dialog.setResult(QDialog::Rejected);
    dialog.open();
    if (s_->onDialog)
      s_->onDialog(dialog);
    if (dialog.isVisible())
      dialog.reject();
    return dialog.result() == QDialog::Accepted;
  }

private:
  std::shared_ptr<Shared> s_;
};

// The program's forms with scripted prompts and the recent-files list in a temp folder.
struct App {
  TempDir dir;
  kq::TAppForms forms;
  std::shared_ptr<DocumentPrompts::Shared> prompts = std::make_shared<DocumentPrompts::Shared>();
  App() {
    forms.Main->SetPrompts(std::make_unique<DocumentPrompts>(prompts));
    forms.Main->RecentFilesPath = dir / "recentfiles";
    forms.Main->LoadRecentFiles();
  }
  kq::TFrmMain &main() { return *forms.Main; }
  kq::TFrmMain *operator->() { return forms.Main.get(); }
};

} // namespace kqtest
