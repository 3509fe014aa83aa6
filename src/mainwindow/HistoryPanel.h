#pragma once

// The History panel (View > History): one row per step of the document's history,
// newest at the bottom, under a first row for the state before the oldest step. The
// row of the state shown is highlighted; the steps after it, which Redo makes again,
// are greyed. Choosing a row (click, or the arrow keys) asks the window to undo or redo
// to it.
#include "editor/core/History.h"

#include <QDockWidget>

#include <cstddef>
#include <functional>

class QListView;

namespace kq {

class THistoryModel;

class THistoryPanel : public QDockWidget {
  Q_OBJECT
public:
  // The caption of the first row.
  static constexpr const char *StartRowText = "Start";

  THistoryPanel(const THistory &history, QWidget *parent);

  // Called with the number of steps to have in effect: the chosen row's.
  std::function<void(size_t)> OnGoTo;

  // The rows follow the history and the highlight its position (while shown).
  void Refresh();
  QListView *List() const { return list_; }

private:
  void RowChosen(int row);

  const THistory &history_;
  THistoryModel *model_ = nullptr;
  QListView *list_ = nullptr;
  bool refreshing_ = false;
};

} // namespace kq
