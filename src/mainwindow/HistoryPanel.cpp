#include "mainwindow/HistoryPanel.h"

#include "widgets/QtChild.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPalette>

namespace kq {

// The history as rows: row 0 the state before the oldest step, row n the state after
// step n. Names are asked for only for the rows on screen.
class THistoryModel : public QAbstractListModel {
public:
  THistoryModel(const THistory &history, QObject *parent) : QAbstractListModel(parent), history_(history) {}

  int rowCount(const QModelIndex &parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(history_.Count() + 1);
  }

  QVariant data(const QModelIndex &index, int role) const override {
    const auto row = static_cast<size_t>(index.row());
    if (!index.isValid() || row > history_.Count())
      return {};
    if (role == Qt::DisplayRole)
      return row == 0 ? QString::fromLatin1(THistoryPanel::StartRowText)
                      : QString::fromStdString(history_.Step(row - 1).Name());
    // The steps Redo would make again.
    if (role == Qt::ForegroundRole && row > history_.Done())
      return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
    return {};
  }

  void Reset() {
    beginResetModel();
    endResetModel();
  }

private:
  const THistory &history_;
};

THistoryPanel::THistoryPanel(const THistory &history, QWidget *parent)
    : QDockWidget(QStringLiteral("History"), parent), history_(history) {
  setObjectName(QStringLiteral("HistoryPanel"));
  model_ = MakeChild<THistoryModel>(this, history);
  list_ = MakeChild<QListView>(this);
  list_->setObjectName(QStringLiteral("HistoryList"));
  list_->setModel(model_);
  list_->setUniformItemSizes(true); // a long history stays quick to lay out
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  setWidget(list_);
  connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex &current) {
            if (!refreshing_ && current.isValid())
              RowChosen(current.row());
          });
  // Hidden, the panel does not follow each change; it catches up when shown.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible)
      Refresh();
  });
  Refresh();
}

void THistoryPanel::Refresh() {
  if (!isVisible())
    return;
  refreshing_ = true;
  model_->Reset();
  const QModelIndex current = model_->index(static_cast<int>(history_.Done()), 0);
  list_->setCurrentIndex(current);
  list_->scrollTo(current);
  refreshing_ = false;
}

void THistoryPanel::RowChosen(int row) {
  if (OnGoTo && row >= 0 && static_cast<size_t>(row) != history_.Done())
    OnGoTo(static_cast<size_t>(row));
}

} // namespace kq
