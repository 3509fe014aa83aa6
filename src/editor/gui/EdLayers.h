#pragma once

#include "editor/core/EdUnit.h"

#include <QIcon>
#include <QLabel>

#include <array>
#include <functional>

class QFrame;
class QScrollArea;
class QToolButton;

namespace kq {

class TLayerRowsWidget;

// The label of a layer row: a click selects the layer.
class TLayerLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

protected:
  void mousePressEvent(QMouseEvent *event) override;
};

// The rows of the layer panel: 256 rows created once, row n standing for layer n + 1,
// each with a visibility button and a clickable name. Rows beyond the frame's layer
// count are hidden.
class TEdLayers {
public:
  static constexpr int RowCount = 256;
  static constexpr int RowHeight = 20;

  struct TRow {
    QFrame *Panel = nullptr;
    QToolButton *Button = nullptr;
    TLayerLabel *Label = nullptr;
  };

  TEdLayers(QScrollArea *box, TEditorStuff &editor, std::function<void(int)> onRowClick,
            std::function<void(int)> onVisibilityClick, QIcon hiddenIcon, QIcon shownIcon);
  TEdLayers(const TEdLayers &) = delete;
  TEdLayers &operator=(const TEdLayers &) = delete;

  // Button down state and picture by the layer's visibility.
  void SetRowVisible(int row, bool visible);
  // The current layer's row is highlighted.
  void SetRowCurrent(int row, bool current);
  void SetRowShown(int row, bool shown);

  // Internal handlers, public so that the window and tests can call them directly.
  void ToggleVisibility(int row);
  void SelectLayer(int row);

  const TRow &Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  bool RowShown(int row) const { return shown_[static_cast<size_t>(row)]; }
  bool RowCurrent(int row) const { return current_[static_cast<size_t>(row)]; }
  bool RowVisibleState(int row) const { return visible_[static_cast<size_t>(row)]; }

  QScrollArea *Box;
  QIcon ShownIcon;
  QIcon HiddenIcon;
  std::function<void(int)> OnRowClick;
  std::function<void(int)> OnVisibilityClick;

private:
  void UpdateHeight();

  TEditorStuff &editor_;
  TLayerRowsWidget *content_ = nullptr;
  std::array<TRow, RowCount> rows_{};
  // What each row shows now, so that a frame switch touches only rows that change.
  std::array<bool, RowCount> shown_{};
  std::array<bool, RowCount> current_{};
  std::array<bool, RowCount> visible_{};
  int shownCount_ = 0;
};

} // namespace kq
