#include "anim/GifAnimWriter.h"

#include "base/Error.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>

namespace kq {

// giflib's encoder and what its output function needs: the sink, and the first error
// the sink threw, kept to be rethrown once giflib has returned (an exception must not
// cross giflib's C frames).
struct TGifAnimWriter::TGif {
  GifFileType *File = nullptr;
  TByteSink Sink;
  std::exception_ptr Failure;
  bool Discard = false;

  ~TGif() {
    if (File != nullptr) {
      // Abandoned: giflib still writes its terminator, which goes nowhere.
      Discard = true;
      int error = 0;
      EGifCloseFile(File, &error);
    }
  }
};

namespace {

constexpr int kMaxDelay = 65535;

// The smallest colour table giflib takes (a power of two, at least 2) for count entries.
int TableSize(int count) {
  int size = 2;
  while (size < count)
    size *= 2;
  return size;
}

} // namespace

TGifAnimWriter::TGifAnimWriter(TByteSink sink, int width, int height, int scale, const TGifPalette &palette,
                               bool loopForever)
    : gif_(std::make_unique<TGif>()), width_(width), height_(height), scale_(scale),
      transparent_(palette.Transparent()), loop_(loopForever) {
  gif_->Sink = std::move(sink);
  OutputFunc write = [](GifFileType *file, const GifByteType *data, int size) -> int {
    auto *gif = static_cast<TGif *>(file->UserData);
    if (gif->Discard || gif->Failure)
      return 0;
    try {
      gif->Sink(data, static_cast<size_t>(size));
      return size;
    } catch (...) {
      gif->Failure = std::current_exception();
      return 0;
    }
  };
  int error = 0;
  gif_->File = EGifOpen(gif_.get(), write, &error);
  if (gif_->File == nullptr)
    throw Error(std::string("GIF: cannot start the encoder: ") + GifErrorString(error));

  const int count = static_cast<int>(palette.Colours.size()) + 1;
  std::vector<GifColorType> colours(static_cast<size_t>(TableSize(count)), GifColorType{0, 0, 0});
  for (size_t i = 0; i < palette.Colours.size(); ++i)
    colours[i] = {palette.Colours[i][0], palette.Colours[i][1], palette.Colours[i][2]};
  ColorMapObject *map = GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
  if (map == nullptr)
    throw Error("GIF: not enough memory for the colour table");
  EGifSetGifVersion(gif_->File, true);
  // The screen's background is the transparent index, so players that clear to the
  // background colour rather than to transparency still show nothing there.
  const int result = EGifPutScreenDesc(gif_->File, width * scale, height * scale, 8, transparent_, map);
  GifFreeMapObject(map);
  Check(result, "the screen description");
  if (loop_) {
    // The NETSCAPE2.0 block: play forever (a count of 0). Without it players play once.
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kForever[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif_->File, APPLICATION_EXT_FUNC_CODE), "the loop block");
    Check(EGifPutExtensionBlock(gif_->File, sizeof kName, kName), "the loop block");
    Check(EGifPutExtensionBlock(gif_->File, sizeof kForever, kForever), "the loop block");
    Check(EGifPutExtensionTrailer(gif_->File), "the loop block");
  }
  line_.resize(static_cast<size_t>(width) * static_cast<size_t>(scale));
}

TGifAnimWriter::~TGifAnimWriter() = default;

void TGifAnimWriter::Check(int result, const char *what) {
  if (result != GIF_ERROR)
    return;
  if (gif_->Failure)
    std::rethrow_exception(gif_->Failure);
  throw Error(std::string("GIF: cannot write ") + what + ": " + GifErrorString(gif_->File->Error));
}

TRect TGifAnimWriter::ChangedRect(const std::vector<uint8_t> &before,
                                  const std::vector<uint8_t> &after) const {
  TRect r;
  for (int y = 0; y < height_; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    const uint8_t *b = before.data() + row;
    const uint8_t *a = after.data() + row;
    int x0 = 0;
    while (x0 < width_ && a[x0] == b[x0])
      ++x0;
    if (x0 == width_)
      continue;
    int x1 = width_;
    while (a[x1 - 1] == b[x1 - 1])
      --x1;
    r = r.United({x0, y, x1 - x0, 1});
  }
  return r;
}

int TGifAnimWriter::Settle(const std::vector<uint8_t> &next) {
  // Pixels the next frame leaves transparent where the held one is not: only clearing
  // can make them so.
  TRect clear;
  const uint8_t t = transparent_;
  for (int y = 0; y < height_; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    for (int x = 0; x < width_; ++x)
      if (next[row + static_cast<size_t>(x)] == t && held_[row + static_cast<size_t>(x)] != t)
        clear = clear.WithPixel(x, y);
  }
  if (clear.Empty())
    return DISPOSE_DO_NOT;
  rect_ = rect_.United(clear);
  return DISPOSE_BACKGROUND;
}

void TGifAnimWriter::WriteHeld(int disposal) {
  GraphicsControlBlock control{};
  control.DisposalMode = disposal;
  control.UserInputFlag = false;
  control.DelayTime = heldDelay_;
  control.TransparentColor = transparent_;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  Check(EGifPutExtension(gif_->File, GRAPHICS_EXT_FUNC_CODE, 4, extension), "a frame's timing");

  const int s = scale_;
  Check(EGifPutImageDesc(gif_->File, rect_.X * s, rect_.Y * s, rect_.W * s, rect_.H * s, false, nullptr),
        "a frame");
  const size_t lineLength = static_cast<size_t>(rect_.W) * static_cast<size_t>(s);
  for (int y = rect_.Y; y < rect_.YEnd(); ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width_);
    GifPixelType *out = line_.data();
    for (int x = rect_.X; x < rect_.XEnd(); ++x) {
      const size_t i = row + static_cast<size_t>(x);
      const uint8_t v = held_[i] == before_[i] ? transparent_ : held_[i];
      std::fill_n(out, s, v);
      out += s;
    }
    for (int k = 0; k < s; ++k) {
      // giflib masks the line in place; the values are in range, so it stays as it is.
      Check(EGifPutLine(gif_->File, line_.data(), static_cast<int>(lineLength)), "a frame");
    }
  }
  ++framesWritten_;
}

void TGifAnimWriter::Add(std::vector<uint8_t> frame, int delay) {
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  if (frame.size() != n)
    throw Error("GIF: a frame of the wrong size");
  delay = std::clamp(delay, 1, kMaxDelay);
  if (!holding_) {
    // The first frame is written whole over an empty (transparent) screen.
    before_.assign(n, transparent_);
    if (loop_)
      first_ = frame;
    held_ = std::move(frame);
    rect_ = {0, 0, width_, height_};
    heldDelay_ = delay;
    holding_ = true;
    return;
  }
  if (frame == held_ && heldDelay_ + delay <= kMaxDelay) {
    heldDelay_ += delay;
    return;
  }
  const int disposal = Settle(frame);
  WriteHeld(disposal);
  // What the screen shows once the held frame is disposed of.
  before_ = std::move(held_);
  if (disposal == DISPOSE_BACKGROUND)
    for (int y = rect_.Y; y < rect_.YEnd(); ++y)
      std::fill_n(before_.begin() +
                      static_cast<ptrdiff_t>(static_cast<size_t>(y) * static_cast<size_t>(width_) +
                                             static_cast<size_t>(rect_.X)),
                  rect_.W, transparent_);
  held_ = std::move(frame);
  rect_ = ChangedRect(before_, held_);
  // Nothing to draw (a repeat whose delay would overflow): one pixel left as it is.
  if (rect_.Empty())
    rect_ = {0, 0, 1, 1};
  heldDelay_ = delay;
}

void TGifAnimWriter::Finish() {
  if (finished_)
    return;
  if (holding_) {
    // Looping shows the first frame next; it must find transparent what it leaves so.
    WriteHeld(loop_ ? Settle(first_) : DISPOSE_DO_NOT);
    holding_ = false;
  }
  finished_ = true;
  int error = 0;
  GifFileType *file = gif_->File;
  gif_->File = nullptr;
  const int result = EGifCloseFile(file, &error);
  if (gif_->Failure)
    std::rethrow_exception(gif_->Failure);
  if (result == GIF_ERROR)
    throw Error(std::string("GIF: cannot finish the file: ") + GifErrorString(error));
}

} // namespace kq
