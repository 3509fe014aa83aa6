/*
 * Packs one SHP frame's rendered colour and opacity planes into a canvas-sized ARGB image, with
 * opacity as the alpha of each pixel.
 */
#include "shp/core/ShpFrameImage.h"

#include "base/Error.h"

namespace kq {

Image ShpFrameImage(TSHP &shp, int index) {
  const std::vector<TRGBTriple> &rgb = shp.GetFrameRGB(index);
  const std::vector<uint8_t> &opacity = shp.GetFrameOpacity(index);
  Image image(shp.Width, shp.Height);
  const size_t pixels = image.pixelCount();
  // A plane of any other length would be read out of range by the loop below.
  if (rgb.size() != pixels || opacity.size() != pixels)
    throw Error(shp.FileName, "frame " + std::to_string(index) + " did not render to the canvas size");
  uint32_t *out = image.data();
  for (size_t p = 0; p < pixels; ++p)
    out[p] = MakeARGB(opacity[p], rgb[p].Red, rgb[p].Green, rgb[p].Blue);
  return image;
}

} // namespace kq
