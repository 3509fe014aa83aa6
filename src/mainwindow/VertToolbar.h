#pragma once

#include <QToolBar>

namespace kq {

// A tool bar docked at the left edge: vertical, fixed in place, buttons stacked from
// the top and wrapping into a new column should the window get too short.
class TVerticalToolBar : public QToolBar {
  Q_OBJECT
public:
  explicit TVerticalToolBar(QWidget *parent = nullptr);
};

} // namespace kq
