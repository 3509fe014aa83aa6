#pragma once

#include <QString>

#include <vector>

class QDialog;
class QWidget;

namespace kq {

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
};

} // namespace kq
