#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace kq {

// A row of frame pictures w x h as one picture: frame k owns the cell of w + 4 columns
// from x = k (w + 4), its picture lies at (k (w + 4) + 2, 0), a black 2-column
// separator closes the cell on the right and its number stands in white in the
// 20-row black band below; the two leftmost columns are black, the rest silver. At a
// zoom z the pictures are shown z times as large (w z + 4 columns a cell, sharp pixels);
// margins and the number band keep their size.
// Pictures are made when their cell first comes into view and kept until Invalidate,
// so a strip of hundreds of frames costs only the cells on screen.
class TFrameStrip : public QWidget {
  Q_OBJECT
public:
  // Columns a cell has beside its picture: 2 on the left, the 2-column separator.
  static constexpr int CellMargin = 4;
  static constexpr int NumberBand = 20;
  static constexpr QRgb Silver = 0xFFC0C0C0;
  static constexpr QRgb Black = 0xFF000000;
  // The number band of the frames picked for the mapping being edited.
  static constexpr QRgb Picked = 0xFF1E64C8;
  // Kept pictures beyond this many bytes are dropped, except those on screen.
  static constexpr int64_t CacheBytes = int64_t{64} << 20;

  // The picture of a frame (w x h with alpha); a null image leaves the cell empty.
  using TPictureSource = std::function<QImage(int frame)>;

  explicit TFrameStrip(QWidget *parent = nullptr);

  void SetPictureSource(TPictureSource source) { source_ = std::move(source); }
  // Redrawing a frame clears w + 4 columns from its picture's left edge, the separator
  // on its right included, so the separators show in the number band only.
  void SetSeparatorsInBandOnly(bool on);

  // A new strip of frameCount cells; every picture is made afresh.
  void Reset(int frameCount, int pictureWidth, int pictureHeight);
  // Frames first .. first + count - 1 are made afresh when next shown; frames outside
  // the strip are ignored.
  void Invalidate(int first, int count);
  // Shows the pictures zoom times as large (at least 1).
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }
  // Marks frames first .. first + count - 1 as picked (their number band in Picked);
  // with a count of 0 or less only the first frame.
  void SetPicked(int first, int count);
  bool IsPicked(int frame) const { return frame >= pickedFirst_ && frame <= pickedLast_; }

  int FrameCount() const { return frameCount_; }
  // A cell's width and the strip's size as shown, at the zoom (the widget is as large,
  // within Qt's widget size limit).
  int CellWidth() const { return pictureWidth_ * zoom_ + CellMargin; }
  int64_t StripWidth() const { return int64_t{frameCount_} * CellWidth(); }
  int StripHeight() const { return pictureHeight_ * zoom_ + NumberBand; }
  // The strip's height at zoom 1.
  int PlainHeight() const { return pictureHeight_ + NumberBand; }
  // The strip's pixels over rect, drawn as the widget shows them.
  QImage Render(const QRect &rect);

  // What has been made since Reset: lazy drawing shows in these.
  bool PictureMade(int frame) const;
  int PicturesMade() const { return picturesMade_; }

  // The frame whose cell holds column x of the strip as shown; -1 beside every cell.
  int FrameAt(int x) const;
  // A mouse button released over the cell of a frame.
  std::function<void(Qt::MouseButton button, int frame)> OnFrameClicked;

protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

private:
  enum class TPictureState : uint8_t { Missing, Made, Failed };
  // Draws the strip's pixels over rect; past CacheBytes only the pictures of the
  // cells under keep stay cached.
  void Draw(QPainter &painter, const QRect &rect, const QRect &keep);
  const QImage &Picture(int frame);
  void FitSize();
  void DropPicturesOutside(int first, int last);

  TPictureSource source_;
  bool separatorsInBandOnly_ = false;
  int frameCount_ = 0;
  int pictureWidth_ = 0;
  int pictureHeight_ = 0;
  int zoom_ = 1;
  std::vector<QImage> pictures_;
  std::vector<TPictureState> states_;
  int64_t cachedBytes_ = 0;
  int picturesMade_ = 0;
  int pickedFirst_ = 0;
  int pickedLast_ = -1;
};

} // namespace kq
