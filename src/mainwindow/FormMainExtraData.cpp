// The extra data points of the current frame.
#include "mainwindow/FormMain.h"

#include <QFrame>
#include <QListWidget>
#include <QToolButton>

namespace kq {

void TFrmMain::EDPButtonClick() {
  ExtraDataPanel->setVisible(EDPButton->isChecked());
}

void TFrmMain::RefillExtraDataList() {
  ExtraDataList->clear();
}

void TFrmMain::CopyExtraData1Click() {}

} // namespace kq
