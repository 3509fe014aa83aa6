#pragma once

#include <QString>

#include <memory>
#include <vector>

class QDialog;
class QWidget;

namespace kq {

// Feedback on long work: how far it got, and whether the user asked to stop.
class TProgressFeedback {
public:
  virtual ~TProgressFeedback() = default;
  // done of total steps are finished; false when the user asked to stop.
  virtual bool Step(int done, int total) = 0;
  // Called now and then while the work runs on another thread and no step is due: lets
  // the window repaint and the feedback hear its own buttons. False when the user asked
  // to stop.
  virtual bool KeepAlive() { return true; }
};

// Every modal question, message and file chooser of the main window goes through
// this seam, so that tests answer them without a real modal loop.
class TUserPrompts {
public:
  enum class TButton { Ok, Cancel, Yes, No };
  enum class TIcon { None, Information, Warning, Error, Question };

  virtual ~TUserPrompts() = default;

  // A modal message box; the answer is the button pressed (Cancel, or the only
  // button, when the box was closed otherwise).
  virtual TButton Ask(QWidget *parent, const QString &title, const QString &text, TIcon icon,
                      const std::vector<TButton> &buttons) = 0;
  // File choosers. filter is Qt's form ("Name (*.ext);;Other (*.a *.b)"); filterIndex
  // (0-based) is read as the filter offered first and receives the one chosen. An empty
  // result means the user cancelled. Save asks before overwriting an existing file and
  // appends defaultSuffix to a name typed without extension.
  virtual QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &startPath,
                                 const QString &filter, int *filterIndex) = 0;
  virtual QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &startPath,
                                 const QString &filter, const QString &defaultSuffix, int *filterIndex) = 0;
  // Shows a dialog modally; true when it was accepted.
  virtual bool RunDialog(QDialog &dialog) = 0;
  // Choosers of PNG pictures with a preview of the picture under the cursor. Saving
  // neither asks before overwriting nor appends an extension: the caller decides.
  virtual QString ChooseOpenPicture(QWidget *parent, const QString &caption, const QString &startPath,
                                    const QString &filter) {
    return ChooseOpenFile(parent, caption, startPath, filter, nullptr);
  }
  virtual QString ChooseSavePicture(QWidget *parent, const QString &caption, const QString &startPath,
                                    const QString &filter) {
    return ChooseSaveFile(parent, caption, startPath, filter, QString(), nullptr);
  }
  // Starts the feedback for work of total frames described by text; it ends when the
  // object goes. The base shows nothing and never stops the work.
  virtual std::unique_ptr<TProgressFeedback> BeginProgress(QWidget *parent, const QString &title,
                                                           const QString &text, int total);

  // A plain message with an Ok button.
  void ShowMessage(QWidget *parent, const QString &title, const QString &text) {
    Ask(parent, title, text, TIcon::None, {TButton::Ok});
  }
  void ShowError(QWidget *parent, const QString &title, const QString &text) {
    Ask(parent, title, text, TIcon::Error, {TButton::Ok});
  }
};

// The real thing: QMessageBox and Qt's own (non-native) file dialogs.
class TQtPrompts : public TUserPrompts {
public:
  TButton Ask(QWidget *parent, const QString &title, const QString &text, TIcon icon,
              const std::vector<TButton> &buttons) override;
  QString ChooseOpenFile(QWidget *parent, const QString &caption, const QString &startPath,
                         const QString &filter, int *filterIndex) override;
  QString ChooseSaveFile(QWidget *parent, const QString &caption, const QString &startPath,
                         const QString &filter, const QString &defaultSuffix, int *filterIndex) override;
  bool RunDialog(QDialog &dialog) override;
  QString ChooseOpenPicture(QWidget *parent, const QString &caption, const QString &startPath,
                            const QString &filter) override;
  QString ChooseSavePicture(QWidget *parent, const QString &caption, const QString &startPath,
                            const QString &filter) override;
  // A window-modal progress dialog with a Cancel button, shown once the work takes a
  // moment; the window repaints while it runs.
  std::unique_ptr<TProgressFeedback> BeginProgress(QWidget *parent, const QString &title, const QString &text,
                                                   int total) override;
};

// The prompts a form asks through: the seam its opener lends it, else Qt's own, made
// when first needed. A lent seam is borrowed: the opener clears it before it goes.
class TFormPrompts {
public:
  void Lend(TUserPrompts *prompts) { lent_ = prompts; }
  TUserPrompts &Get();

private:
  TUserPrompts *lent_ = nullptr;
  std::unique_ptr<TQtPrompts> own_;
};

} // namespace kq
