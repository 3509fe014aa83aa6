#pragma once

// A shown editor window for the benchmarks of the Qt shell.
#include "mainwindow/FormMain.h"

#include <QApplication>
#include <QScrollArea>

namespace kqbench {

// Shows the window with a canvas view of at least width x height.
inline void ShowWithView(kq::TFrmMain &form, int width, int height) {
  form.show();
  QApplication::processEvents();
  const QSize view = form.ScrollBox->viewport()->size();
  form.resize(form.width() + width - view.width(), form.height() + height - view.height());
  QApplication::processEvents();
}

} // namespace kqbench
