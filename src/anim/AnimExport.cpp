/*
 * Exports an animation one step at a time, so a caller can report progress between steps. GIF
 * takes two passes: the first renders every frame into a palette builder, the second indexes each
 * frame against the finished palette and writes it. WebP renders each frame, scales it up when
 * asked, and adds it in a single pass. The output goes to a byte sink, which ExportAnimation
 * points at a file it commits at the end and EncodeAnimation at a vector. On the last step each
 * writer is finished, its counts are kept and it is released.
 */
#include "anim/AnimExport.h"

#include "anim/AnimFrames.h"
#include "anim/GifAnimWriter.h"
#include "anim/GifPalette.h"
#include "anim/WebPAnimWriter.h"
#include "base/FileIO.h"
#include "document/KQF.h"
#include "raster/ImageScale.h"

namespace kq {

TAnimExport::TAnimExport(TKQF &doc, const TAnimOptions &options, TByteSink sink,
                         const std::filesystem::path &file)
    : doc_(doc), options_(options), sink_(std::move(sink)), frames_(doc.FrameCount()) {
  CheckAnimExport(doc, options, file);
  if (options_.Format == TAnimFormat::Gif) {
    // One pass to gather the colours, one to write.
    total_ = 2 * frames_;
    palette_ = std::make_unique<TGifPaletteBuilder>();
  } else {
    total_ = frames_;
    // A flattened export gets the background colour with alpha forced to 0xFF; otherwise the
    // background is 0, fully transparent.
    const uint32_t background = options_.Flatten ? 0xFF000000u | options_.Background : 0;
    webp_ =
        std::make_unique<TWebPAnimWriter>(OutputWidth(), OutputHeight(), options_.LoopForever, background);
  }
}

TAnimExport::~TAnimExport() = default;

int TAnimExport::OutputWidth() const {
  return doc_.Width * options_.Scale;
}

int TAnimExport::OutputHeight() const {
  return doc_.Height * options_.Scale;
}

// done_ counts steps, so Step does nothing once every step has run.
void TAnimExport::Step() {
  if (Done())
    return;
  if (options_.Format == TAnimFormat::Gif)
    GifStep();
  else
    WebPStep();
  ++done_;
}

void TAnimExport::GifStep() {
  if (done_ < frames_) {
    RenderAnimFrame(doc_, done_, options_, frame_);
    palette_->Add(frame_);
    return;
  }
  // In the second pass done_ runs from frames_ to 2 * frames_ - 1, so the frame count restarts at
  // 0: with 12 frames, step 15 writes frame 3.
  const int index = done_ - frames_;
  // The palette can only be finished after every frame has been added, so this happens on the
  // first write step, and the builder is freed then.
  if (index == 0) {
    const TGifPalette palette = palette_->Finish();
    palette_.reset();
    paletteSize_ = static_cast<int>(palette.Colours.size());
    indexer_ = std::make_unique<TGifIndexer>(palette);
    // The GIF writer gets the unscaled size plus the scale, while WebP gets frames that are
    // already scaled.
    gif_ = std::make_unique<TGifAnimWriter>(sink_, doc_.Width, doc_.Height, options_.Scale, palette,
                                            options_.LoopForever);
  }
  RenderAnimFrame(doc_, index, options_, frame_);
  indexer_->Index(frame_, indices_);
  gif_->Add(std::move(indices_), GifDelayCentiseconds(options_.Fps));
  // The moved-from buffer is reset to empty before it is reused for the next frame.
  indices_ = {};
  if (index == frames_ - 1) {
    gif_->Finish();
    framesWritten_ = gif_->FramesWritten();
    coloursReduced_ = indexer_->Reduced();
    gif_.reset();
    indexer_.reset();
  }
}

void TAnimExport::WebPStep() {
  RenderAnimFrame(doc_, done_, options_, frame_);
  Image *picture = &frame_;
  if (options_.Scale > 1) {
    ScaleNearest(frame_, options_.Scale, scaled_);
    picture = &scaled_;
  }
  // Each frame starts at the time for its index; Finish gets the start time of the frame one past
  // the last, which sets when the final frame ends.
  webp_->Add(*picture, AnimFrameStartMs(done_, options_.Fps));
  if (done_ == frames_ - 1) {
    webp_->Finish(AnimFrameStartMs(frames_, options_.Fps), sink_);
    framesWritten_ = webp_->FramesWritten();
    webp_.reset();
  }
}

int ExportAnimation(TKQF &doc, const TAnimOptions &options, const std::filesystem::path &file,
                    const TAnimProgress &progress) {
  // The options are checked before any file is touched.
  CheckAnimExport(doc, options, file);
  AtomicFileWriter out(file);
  TAnimExport job(
      doc, options, [&out](const uint8_t *data, size_t size) { out.write(data, size); }, file);
  while (!job.Done()) {
    job.Step();
    if (progress)
      progress(job.StepsDone(), job.StepCount());
  }
  // Reached only when every step has run without throwing.
  out.commit();
  return job.FramesWritten();
}

std::vector<uint8_t> EncodeAnimation(TKQF &doc, const TAnimOptions &options,
                                     const std::filesystem::path &name) {
  // No progress callback here; the name is used only for the checks.
  std::vector<uint8_t> bytes;
  TAnimExport job(
      doc, options,
      [&bytes](const uint8_t *data, size_t size) { bytes.insert(bytes.end(), data, data + size); }, name);
  while (!job.Done())
    job.Step();
  return bytes;
}

} // namespace kq
