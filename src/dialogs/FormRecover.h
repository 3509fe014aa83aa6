#pragma once

#include "recovery/RecoveryStore.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace kq {

// The start-up dialog that offers the recovery copies left by an editor that did not
// close properly: one row a copy (thumbnail of its first frame, file name, when it was
// made), Restore (the default) and Discard for the selected row, and Close, which keeps
// the copies for the next start.
class TFrmRecover : public QDialog {
  Q_OBJECT
public:
  explicit TFrmRecover(QWidget *parent = nullptr);

  // Fills the list from copies; the rows keep the copies' indexes.
  void Prepare(const std::vector<TRecoveryCandidate> &copies);

  // Set by Restore; the caller reads them after the dialog closed.
  bool Accepted = false;
  int ChosenIndex = -1;
  // Asked by Discard for the copy of that index; true when it is gone, and its row goes.
  std::function<bool(int)> OnDiscard;

  QLabel *TextLabel = nullptr;
  QListWidget *CopyList = nullptr;
  QPushButton *RestoreButton = nullptr;
  QPushButton *DiscardButton = nullptr;
  QPushButton *CloseButton = nullptr;

  void RestoreButtonClick();
  void DiscardButtonClick();
  // The index of the copy in the selected row; -1 for none.
  int SelectedIndex() const;

  static constexpr int ThumbnailSize = 64;
  // The row text of a copy: its file name, its folder (or that it was never saved),
  // when it was made, and its size.
  static QString RowText(const TRecoveryCandidate &copy);

private:
  void UpdateButtons();
};

} // namespace kq
