/*
 * Renders and caches preview pictures. RenderPreviewPicture makes one picture in the chosen view,
 * and TPlaybackFrames keeps one picture per frame, valid until Invalidate or Reset, within
 * MaxBytes in all. Reset must set the frame count first. Frames past that count, and any picture
 * over the budget, are rendered each time into uncached_, which the next call replaces.
 */
#include "editor/core/PlaybackFrames.h"

#include "raster/ImageScale.h"

#include <algorithm>
#include <utility>

namespace kq {

namespace {

size_t PictureBytes(const Image &image) {
  return image.pixelCount() * sizeof(uint32_t);
}

} // namespace

void RenderPreviewPicture(TKQF &doc, TKQFFrame &frame, int view, int box, Image &scratch, Image &out) {
  switch (view) {
  case 1:
    doc.SideViewToPNG(frame, scratch);
    break;
  case 2:
    doc.ZBufferToPNG(frame, scratch);
    break;
  default:
    doc.LayerToPNG(frame, scratch, 0); // the composite, rebuilt only when stale
    break;
  }
  // The test is strictly smaller, so a sprite exactly box pixels wide is scaled; a smaller render
  // is swapped into out rather than copied.
  if (doc.Width < box && doc.Height < box)
    std::swap(out, scratch);
  else
    out = ScaleToFit(scratch, box);
}

void TPlaybackFrames::Reset(int frameCount, int view, int box) {
  pictures_.assign(static_cast<size_t>(std::max(frameCount, 0)), Image());
  valid_.assign(pictures_.size(), false);
  view_ = view;
  box_ = box;
  renders_ = 0;
  bytes_ = 0;
}

void TPlaybackFrames::Invalidate(int index) {
  if (index >= 0 && static_cast<size_t>(index) < valid_.size())
    valid_[static_cast<size_t>(index)] = false;
}

const Image &TPlaybackFrames::Picture(TKQF &doc, int index) {
  const auto i = static_cast<size_t>(index);
  if (i < valid_.size() && valid_[i])
    return pictures_[i];
  ++renders_;
  Image picture;
  RenderPreviewPicture(doc, doc.GetFrame(index), view_, box_, scratch_, picture);
  if (i >= pictures_.size()) {
    uncached_ = std::move(picture);
    return uncached_;
  }
  // The old picture of an invalidated frame is still counted, so its bytes are given back before
  // the new ones are weighed.
  bytes_ -= PictureBytes(pictures_[i]);
  // A picture of 128 x 128 is 65536 bytes, so the 64 MiB budget holds 1024 of them.
  if (bytes_ + PictureBytes(picture) > MaxBytes) {
    // Too many to hold: this one is shown once and rendered again next time.
    pictures_[i] = {};
    uncached_ = std::move(picture);
    return uncached_;
  }
  bytes_ += PictureBytes(picture);
  pictures_[i] = std::move(picture);
  valid_[i] = true;
  return pictures_[i];
}

} // namespace kq
