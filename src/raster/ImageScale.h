#pragma once

#include "raster/Image.h"

namespace kq {

// The size of a picture of width x height scaled to fit a box of size x size with its
// proportions kept: the longer side becomes size, the shorter at least 1.
struct TFitSize {
  int Width = 0;
  int Height = 0;
};
TFitSize FitSize(int width, int height, int size);

// The picture scaled to FitSize. Pictures no larger than the box are enlarged with
// nearest-neighbour sampling, so sprite pixels stay sharp squares; larger ones are
// reduced by averaging every source pixel that falls into a target pixel, weighted
// by its alpha so that the colours of transparent pixels do not bleed in. A null
// picture or a size below 1 gives a null picture.
Image ScaleToFit(const Image &source, int size);

// Every pixel of source becomes scale x scale pixels of out (out is resized when its
// size differs, so that a frame loop reuses one buffer).
void ScaleNearest(const Image &source, int scale, Image &out);

} // namespace kq
