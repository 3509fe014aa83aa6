#pragma once

#include <QMainWindow>

namespace kq {

// The editor's main window.
class TFrmMain : public QMainWindow {
  Q_OBJECT
public:
  static constexpr const char *ProgramTitle = " KQ Workshop v1.0.2.0";

  explicit TFrmMain(QWidget *parent = nullptr);
};

} // namespace kq
