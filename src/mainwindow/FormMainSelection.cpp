// The rectangular selection, its overlay and the clipboard commands.
#include "mainwindow/FormMain.h"

#include <QAction>
#include <QTimer>

#include <algorithm>

namespace kq {

void TFrmMain::SetSelection(int x1, int y1, int x2, int y2) {
  Ed.SelectionRect = x1 < 0 ? TRect{} : TRect::Spanning(x1, y1, x2, y2);
  SelectionTimerTimer();
  const bool some = Ed.HasSelection();
  Copy1->setEnabled(some);
  Cut1->setEnabled(some);
  Delete1->setEnabled(some);
}

// The overlay is drawn with the selection tool; without one it stays hidden.
void TFrmMain::SelectionTimerTimer() {
  SelectionTimer->stop();
  Ed.SetPictureVisible(TEditorStuff::SelectionPicture, false);
}

void TFrmMain::SelectAll1Click() {
  if (!Ed.Document)
    return;
  SetSelection(0, 0, Ed.Width() - 1, Ed.Height() - 1);
}

void TFrmMain::SelectNone1Click() {
  if (!Ed.Document)
    return;
  SetSelection(-1, -1, -1, -1);
}

void TFrmMain::Copy1Click() {}

void TFrmMain::Cut1Click() {
  if (!Ed.Document)
    return;
  Copy1Click();
  Delete1Click();
}

void TFrmMain::Delete1Click() {}

} // namespace kq
