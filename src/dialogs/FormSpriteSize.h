#pragma once

// The Sprite menu's two questions: Canvas Size (a new width and height and where the
// picture stays on the new canvas) and Scale (a factor up or down).
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace kq {

class TFrmCanvasSize : public QDialog {
  Q_OBJECT
public:
  // Offers the sprite's present size, anchored in the centre.
  TFrmCanvasSize(int width, int height, QWidget *parent = nullptr);

  bool Accepted = false;
  QSpinBox *WidthEdit = nullptr;
  QSpinBox *HeightEdit = nullptr;
  // Buttons 0..8 row by row from the top left; 4 is the centre.
  QButtonGroup *Anchors = nullptr;
  QPushButton *OkButton = nullptr;

  int AnchorIndex() const;
};

class TFrmScale : public QDialog {
  Q_OBJECT
public:
  explicit TFrmScale(QWidget *parent = nullptr);

  bool Accepted = false;
  // "×2" .. "×8", then "1/2", "1/3", "1/4".
  QComboBox *FactorBox = nullptr;
  QPushButton *OkButton = nullptr;

  bool Up() const;
  int Factor() const;
};

} // namespace kq
