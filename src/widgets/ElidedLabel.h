#pragma once

#include <QLabel>
#include <QString>

namespace kq {

// A one-line label that shows as much of its text as fits, cut off with "…", and the
// whole text (and a note, when there is one) in its tooltip. It asks for the width of its
// whole text but gives way to its neighbours, so a long message never pushes a window
// wider or runs past its edge.
class TElidedLabel : public QLabel {
  Q_OBJECT
public:
  explicit TElidedLabel(QWidget *parent = nullptr);

  void SetFullText(const QString &text, const QString &note = QString());
  const QString &FullText() const { return full_; }
  // The whole text is shown.
  bool Whole() const { return text() == full_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void Elide();
  QString full_;
};

} // namespace kq
