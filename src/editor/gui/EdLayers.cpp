/*
 * Builds and updates the layer panel's rows. The constructor creates all RowCount rows once inside
 * a content widget that it places in the scroll box, each row starting hidden. The window then
 * calls SetRowShown, SetRowCurrent and SetRowVisible as frames change, and each of these touches
 * the widgets only when its cached flag differs. A click on a label goes through SelectLayer,
 * which updates the frame's current layer and the editor's layer pointer before telling the
 * window. A click on a button goes through ToggleVisibility, which leaves the change itself to the
 * window.
 */
#include "editor/gui/EdLayers.h"

#include "widgets/QtChild.h"

#include <QFrame>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>

namespace kq {

// Holds the rows; keeps them as wide as the scroll box shows.
class TLayerRowsWidget : public QWidget {
public:
  using QWidget::QWidget;
  // Called with the new width only when the width changes, not when only the height does.
  std::function<void(int)> OnWidthChanged;

protected:
  void resizeEvent(QResizeEvent *event) override {
    QWidget::resizeEvent(event);
    if (OnWidthChanged && event->size().width() != event->oldSize().width())
      OnWidthChanged(event->size().width());
  }
};

void TLayerLabel::mousePressEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && OnClick)
    OnClick();
  QLabel::mousePressEvent(event);
}

TEdLayers::TEdLayers(QScrollArea *box, TEditorStuff &editor, std::function<void(int)> onRowClick,
                     std::function<void(int)> onVisibilityClick, QIcon hiddenIcon, QIcon shownIcon)
    : Box(box), ShownIcon(std::move(shownIcon)), HiddenIcon(std::move(hiddenIcon)),
      OnRowClick(std::move(onRowClick)), OnVisibilityClick(std::move(onVisibilityClick)), editor_(editor) {
  // Held in a unique_ptr until the scroll area takes it; after that only content_ keeps a pointer.
  auto content = std::make_unique<TLayerRowsWidget>();
  content_ = content.get();
  // A resizable widget lets the scroll area stretch the content to the viewport's width. Its
  // height comes from the minimum height that UpdateHeight sets, which is zero while no row is
  // shown.
  Box->setWidgetResizable(true);
  Box->setWidget(content.release());
  content_->setMinimumHeight(0);
  const int width = Box->viewport()->width();
  for (int n = 0; n < RowCount; ++n) {
    TRow &row = rows_[static_cast<size_t>(n)];
    row.Panel = MakeChild<QFrame>(content_);
    // Row n sits at y = n * RowHeight, so row 3 starts at 60.
    row.Panel->setGeometry(0, n * RowHeight, width, RowHeight);
    row.Panel->setAutoFillBackground(true);
    row.Panel->setBackgroundRole(QPalette::Button);
    row.Panel->hide();

    row.Button = MakeChild<QToolButton>(row.Panel);
    row.Button->setGeometry(2, 2, 16, 16);
    row.Button->setAutoRaise(true);
    row.Button->setCheckable(true);
    // Starts checked with the shown icon, matching visible_ set below, so the first
    // SetRowVisible(n, true) changes nothing.
    row.Button->setChecked(true);
    row.Button->setIcon(ShownIcon);
    row.Button->setIconSize(QSize(14, 14));
    row.Button->setFocusPolicy(Qt::NoFocus);
    row.Button->setToolTip(QStringLiteral("Show/Hide Layer"));
    row.Button->setEnabled(n != 0); // layer 1 cannot be hidden
    QObject::connect(row.Button, &QToolButton::clicked, [this, n](bool) { ToggleVisibility(n); });

    // The bottom layer's row reads "Layer 0", the next "Layer 1", and so on.
    row.Label = MakeChild<TLayerLabel>(row.Panel, QStringLiteral("Layer %1").arg(n));
    row.Label->setGeometry(20, 0, width - 20, RowHeight);
    row.Label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row.Label->OnClick = [this, n] { SelectLayer(n); };
    visible_[static_cast<size_t>(n)] = true;
  }
  // Width changes after construction resize every row's panel and label; the label keeps its
  // 20-pixel left margin for the button.
  content_->OnWidthChanged = [this](int w) {
    for (TRow &row : rows_) {
      row.Panel->resize(w, RowHeight);
      row.Label->resize(w - 20, RowHeight);
    }
  };
}

void TEdLayers::SetRowVisible(int row, bool visible) {
  const auto i = static_cast<size_t>(row);
  TRow &r = rows_[i];
  // setChecked emits toggled but not clicked, so aligning the button here does not call
  // ToggleVisibility again.
  if (r.Button->isChecked() != visible)
    r.Button->setChecked(visible);
  // The icon is tracked apart from the checked state, because a user's click flips the checked
  // state before the window confirms the change.
  if (visible_[i] != visible) {
    visible_[i] = visible;
    r.Button->setIcon(visible ? ShownIcon : HiddenIcon);
  }
}

void TEdLayers::SetRowCurrent(int row, bool current) {
  const auto i = static_cast<size_t>(row);
  if (current_[i] == current)
    return;
  current_[i] = current;
  rows_[i].Panel->setBackgroundRole(current ? QPalette::Light : QPalette::Button);
}

void TEdLayers::SetRowShown(int row, bool shown) {
  const auto i = static_cast<size_t>(row);
  if (shown_[i] == shown)
    return;
  shown_[i] = shown;
  rows_[i].Panel->setVisible(shown);
  shownCount_ += shown ? 1 : -1;
  UpdateHeight();
}

void TEdLayers::UpdateHeight() {
  // Rows are shown from the top without gaps, so the highest shown row sets the height.
  size_t last = shown_.size();
  // With rows 0 to 2 shown, last ends at 3 and the minimum height is 60.
  while (last > 0 && !shown_[last - 1])
    --last;
  content_->setMinimumHeight(static_cast<int>(last) * RowHeight);
}

void TEdLayers::ToggleVisibility(int row) {
  // row + 1 is the layer number, so a row past the frame's layer count does nothing.
  if (editor_.Busy || editor_.Frame == nullptr || row + 1 > editor_.Frame->LayerCount())
    return; // the button keeps its own look until the next refresh
  // Hiding or showing a layer is a change of the document: the window makes it a step,
  // and the row follows.
  if (OnVisibilityClick)
    OnVisibilityClick(row);
}

void TEdLayers::SelectLayer(int row) {
  TKQFFrame *frame = editor_.Frame;
  if (frame == nullptr || editor_.Document == nullptr || row + 1 > frame->LayerCount())
    return;
  if (frame->CurrentLayer == row + 1)
    return;
  // CurrentLayer is 1-based, so its row is CurrentLayer - 1; the old row loses its highlight
  // before the new one gains it.
  SetRowCurrent(frame->CurrentLayer - 1, false);
  SetRowCurrent(row, true);
  frame->CurrentLayer = static_cast<uint8_t>(row + 1);
  // The editor's layer pointer is updated before OnRowClick, so the callback sees the new layer.
  editor_.Layer = &editor_.GetLayer(*frame, frame->CurrentLayer);
  if (OnRowClick)
    OnRowClick(row);
}

} // namespace kq
