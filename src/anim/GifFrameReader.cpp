// Frames of a GIF file read one at a time with giflib's record reader, composed on a
// screen as players do: the transparent index lets the screen through, and each
// frame's disposal (keep, clear to transparent, restore the screen before it) is
// applied before the next one is drawn.
#include "anim/AnimDecoder.h"
#include "base/Error.h"
#include "raster/Rect.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace kq {

namespace {

// Every frame is drawn into screen_, which persists between calls. Next hands back a copy, so each
// returned picture is the whole composed screen, not just the frame's rectangle.
class TGifFrameReader final : public TAnimFrameReader {
public:
  // bytes_ is held by reference, so the vector must outlive the reader. Opening right away makes
  // Width and Height valid once construction succeeds.
  explicit TGifFrameReader(const std::vector<uint8_t> &bytes) : bytes_(bytes) { Open(); }
  ~TGifFrameReader() override { Close(); }
  TGifFrameReader(const TGifFrameReader &) = delete;
  TGifFrameReader &operator=(const TGifFrameReader &) = delete;

  int Width() const override { return width_; }
  int Height() const override { return height_; }

  bool Next(Image &screen, int &durationMs) override;
  // Reopening starts giflib again at byte 0 and resets the disposal, control and end state, so
  // Next begins with the first frame again.
  void Rewind() override {
    Close();
    Open();
  }

private:
  void Open();
  void Close() {
    if (gif_ != nullptr) {
      int error = 0;
      DGifCloseFile(gif_, &error);
      gif_ = nullptr;
    }
  }
  // This reads gif_->Error, so it may only be called while gif_ is open.
  [[noreturn]] void Fail(const char *what) const {
    throw Error(std::string("GIF: cannot read ") + what + ": " + GifErrorString(gif_->Error));
  }
  void ReadExtension();
  void DrawImage();
  void ApplyDisposal();

  const std::vector<uint8_t> &bytes_;
  size_t pos_ = 0;
  GifFileType *gif_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  Image screen_;
  Image saved_; // the screen before a frame that restores it
  // This holds the graphics control read from the latest extension. It applies to the next image
  // only, because DrawImage resets it.
  GraphicsControlBlock control_{};
  // The frame drawn last, whose disposal is due before the next one.
  int lastDisposal_ = DISPOSAL_UNSPECIFIED;
  TRect lastRect_;
  std::vector<GifPixelType> line_;
  bool ended_ = false;
};

void TGifFrameReader::Open() {
  pos_ = 0;
  InputFunc read = [](GifFileType *file, GifByteType *out, int size) -> int {
    auto *self = static_cast<TGifFrameReader *>(file->UserData);
    // This hands giflib at most the bytes that remain and treats a negative request as 0. With 10
    // bytes left and 16 asked for, it copies 10 and returns 10.
    const size_t n = std::min(static_cast<size_t>(size < 0 ? 0 : size), self->bytes_.size() - self->pos_);
    std::memcpy(out, self->bytes_.data() + self->pos_, n);
    self->pos_ += n;
    return static_cast<int>(n);
  };
  int error = 0;
  gif_ = DGifOpen(this, read, &error);
  if (gif_ == nullptr)
    throw Error(std::string("GIF: the picture cannot be read: ") + GifErrorString(error));
  width_ = gif_->SWidth;
  height_ = gif_->SHeight;
  if (width_ <= 0 || height_ <= 0 || int64_t{width_} * height_ > MaxPlayerPixels) {
    // Open runs inside the constructor, and a throwing constructor gets no destructor call, so
    // gif_ must be closed here.
    Close();
    throw Error("GIF: the picture's size " + std::to_string(width_) + " x " + std::to_string(height_) +
                " cannot be shown");
  }
  screen_.resize(width_, height_);
  saved_ = Image();
  control_ = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  lastDisposal_ = DISPOSAL_UNSPECIFIED;
  ended_ = false;
}

void TGifFrameReader::ReadExtension() {
  int code = 0;
  GifByteType *block = nullptr;
  if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR)
    Fail("an extension");
  // block[0] is the block's length byte, and a graphics control needs 4 bytes. Every other
  // extension is only skipped.
  if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
    DGifExtensionToGCB(block[0], block + 1, &control_);
  // Every sub-block is consumed so that the next record type is read from the right place.
  while (block != nullptr)
    if (DGifGetExtensionNext(gif_, &block) == GIF_ERROR)
      Fail("an extension");
}

void TGifFrameReader::ApplyDisposal() {
  const TRect &r = lastRect_;
  // Clearing writes 0 to every channel, which is transparent, and only over the last frame's
  // on-screen rectangle.
  if (lastDisposal_ == DISPOSE_BACKGROUND) {
    for (int y = r.Y; y < r.YEnd(); ++y)
      std::fill(screen_.row(y) + r.X, screen_.row(y) + r.XEnd(), 0u);
  } else if (lastDisposal_ == DISPOSE_PREVIOUS && !saved_.isNull()) {
    for (int y = r.Y; y < r.YEnd(); ++y)
      std::copy(saved_.row(y) + r.X, saved_.row(y) + r.XEnd(), screen_.row(y) + r.X);
  }
  lastDisposal_ = DISPOSAL_UNSPECIFIED;
}

void TGifFrameReader::DrawImage() {
  if (DGifGetImageDesc(gif_) == GIF_ERROR)
    Fail("a frame");
  const GifImageDesc &desc = gif_->Image;
  const ColorMapObject *map = desc.ColorMap != nullptr ? desc.ColorMap : gif_->SColorMap;
  const int w = desc.Width;
  const int h = desc.Height;
  if (w <= 0 || h <= 0 || int64_t{w} * h > MaxPlayerPixels)
    throw Error("GIF: a frame's size " + std::to_string(w) + " x " + std::to_string(h) + " cannot be shown");
  // The previous frame's disposal runs before the screen is saved. A later "restore previous"
  // therefore returns to the screen as this frame found it.
  ApplyDisposal();
  // The part of the frame on the screen; the rest is read and dropped.
  const TRect on = TRect{desc.Left, desc.Top, w, h}.Intersected({0, 0, width_, height_});
  if (control_.DisposalMode == DISPOSE_PREVIOUS)
    saved_ = screen_;
  line_.resize(static_cast<size_t>(w));
  const int transparent = control_.TransparentColor;
  const int colours = map != nullptr ? map->ColorCount : 0;
  // Interlaced frames send rows in four passes.
  static constexpr int kStart[] = {0, 4, 2, 1};
  static constexpr int kStep[] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = desc.Interlace ? kStart[pass] : 0;
    const int step = desc.Interlace ? kStep[pass] : 1;
    for (int row = start; row < h; row += step) {
      // Each row is fetched before the on-screen test, because giflib delivers rows in stream
      // order and none may be skipped.
      if (DGifGetLine(gif_, line_.data(), w) == GIF_ERROR)
        Fail("a frame's pixels");
      const int y = desc.Top + row;
      if (y < on.Y || y >= on.YEnd())
        continue;
      uint32_t *out = screen_.row(y);
      for (int x = on.X; x < on.XEnd(); ++x) {
        const int index = line_[static_cast<size_t>(x - desc.Left)];
        // An index past the colour table shows nothing, like the transparent one.
        if (index == transparent || index >= colours)
          continue;
        // The index check above guarantees that map is not null here, because with no colour table
        // colours is 0 and every pixel is skipped.
        const GifColorType &c = map->Colors[index];
        out[x] = MakeARGB(255, c.Red, c.Green, c.Blue);
      }
    }
  }
  lastDisposal_ = control_.DisposalMode;
  lastRect_ = on;
  // A frame without its own graphics control therefore gets no delay, no transparent index and an
  // unspecified disposal.
  control_ = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
}

bool TGifFrameReader::Next(Image &screen, int &durationMs) {
  while (!ended_) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR)
      Fail("the next record");
    switch (type) {
    case EXTENSION_RECORD_TYPE:
      ReadExtension();
      break;
    case IMAGE_DESC_RECORD_TYPE: {
      // The delay is taken before DrawImage, which resets control_.
      const int delay = control_.DelayTime;
      DrawImage();
      screen = screen_;
      // GIF delays are in hundredths of a second, so 7 becomes 70 ms.
      durationMs = delay * 10;
      return true;
    }
    case TERMINATE_RECORD_TYPE:
      // Once the terminator is seen, this and every later call return false until Rewind.
      ended_ = true;
      break;
    default:
      throw Error("GIF: the picture is damaged");
    }
  }
  return false;
}

} // namespace

std::unique_ptr<TAnimFrameReader> MakeGifFrameReader(const std::vector<uint8_t> &bytes) {
  return std::make_unique<TGifFrameReader>(bytes);
}

} // namespace kq
