#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;

namespace kq {

class TImageView;

// The about box: the program's picture, name and version, and the libraries it is
// built on, each a link that opens its home page in the browser.
class TFrmAbout : public QDialog {
  Q_OBJECT
public:
  static constexpr const char *Version = KQ_VERSION;

  explicit TFrmAbout(QWidget *parent = nullptr);

  // Set by the dialog's Ok button; the caller reads it after the dialog closed.
  bool Accepted = false;

  TImageView *Image1 = nullptr;
  QLabel *Label1 = nullptr; // the program's name
  QLabel *VersionLabel = nullptr;
  QLabel *CreditsLabel = nullptr;
  QLabel *KqtoolLabel = nullptr; // before the libraries only kqtool uses
  // The link labels: the name shown, the address in the tooltip.
  std::vector<QLabel *> LinkLabels;
  QPushButton *OkButton = nullptr;

  // Opens an address in the browser; false when no browser took it (tests look instead).
  std::function<bool(const QUrl &)> OpenUrl;
  // Shows the address of a link that could not be opened, for the user to copy.
  std::function<void(const QString &address)> ShowAddress;

  // Opens the address the clicked link label holds, or shows it when that fails.
  void Label5Click(const QLabel *label);
  void OkButtonClick();

protected:
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kq
