/*
 * Writes a document's frames out as a numbered PNG series and reads such a series back as a
 * document. Export renders each frame's composite, side mask and z-buffer, encodes them as three
 * PNGs per frame in parallel, adds them to a FileBatch in frame order and commits the batch once
 * every frame is added. Import takes the base name from the chosen file and counts consecutive
 * images from 0000. It then fills each frame's layer 1 from its colour image, and its side and
 * depth planes from the "s" and "z" images when they exist. Every image must have the chosen
 * image's size.
 */
#include "document/PngSeries.h"

#include "base/Error.h"
#include "base/FileBatch.h"
#include "base/FileIO.h"
#include "base/Parallel.h"
#include "document/KQF.h"
#include "document/PngEncoder.h"
#include "document/PngIO.h"
#include "raster/Image.h"

#include <array>
#include <vector>

namespace kq {

namespace fs = std::filesystem;

namespace {

// The base is the full path with its last eight characters cut off, e.g. "walk0012.png" gives
// "walk".
constexpr size_t kNumberAndExtension = 8; // "0000.png"

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// Loads one image of the series and refuses it unless it has the frame size.
Image LoadSeriesImage(const fs::path &path, int width, int height, const fs::path &chosen) {
  Image image = LoadPng(path);
  if (image.width() != width || image.height() != height)
    throw Error(path, "is " + SizeText(image.width(), image.height()) +
                          " pixels, but the frames of the series are " + SizeText(width, height) +
                          " (the size of " + chosen.filename().string() + ")");
  return image;
}

// (c a + 255 (255 - a) + 127) div 255 for every alpha a and channel c.
std::vector<uint8_t> BlendTowardWhiteTable() {
  // Indexed by alpha * 256 + channel: a = 0 gives 255 (white) for any c, a = 255 gives c, and a =
  // 128, c = 0 gives (32385 + 127) / 255 = 127.
  std::vector<uint8_t> table(256 * 256);
  for (int a = 0; a < 256; ++a)
    for (int c = 0; c < 256; ++c)
      table[static_cast<size_t>(a) * 256 + static_cast<size_t>(c)] =
          static_cast<uint8_t>((c * a + 255 * (255 - a) + 127) / 255);
  return table;
}

} // namespace

// 7 becomes "0007"; numbers of five or more digits are kept whole, so 12345 stays "12345".
std::string PadFrameNumber(int n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 4)
    digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

fs::path::string_type SeriesBase(const fs::path &chosen) {
  if (chosen.filename().native().size() < kNumberAndExtension)
    throw Error(chosen, "is not a name of a PNG series: it must end in a 4-digit frame number and \".png\"");
  const fs::path::string_type &name = chosen.native();
  return name.substr(0, name.size() - kNumberAndExtension);
}

// The suffix goes between the number and the extension: base "walk", n = 3, "s" gives
// "walk0003s.png". The tail is built as a path so that it is in the native string type of base.
fs::path SeriesFileName(const fs::path::string_type &base, int n, std::string_view suffix) {
  const fs::path tail(PadFrameNumber(n) + std::string(suffix) + ".png");
  return fs::path(base + tail.native());
}

void ExportPngSeries(TKQF &doc, const fs::path &first, const TSeriesProgress &progress) {
  const fs::path::string_type base = SeriesBase(first);
  const int total = doc.FrameCount();
  FileBatch batch;
  using TFrameFiles = std::array<std::vector<uint8_t>, 3>;
  // Each frame is rendered and encoded on its own (rendering only rebuilds that frame's
  // composite); the files go to the batch in frame order.
  ForEachInOrder<TFrameFiles>(
      static_cast<size_t>(total),
      [&](size_t n) {
        TKQFFrame &frame = doc.GetFrame(static_cast<int>(n));
        TFrameFiles files;
        // One image serves all three renders; each render keeps its buffer, since the size does
        // not change.
        Image image;
        doc.CompositeToPNG(frame, image);
        files[0] = EncodePng(image);
        doc.SideMaskToPNG(frame, image);
        files[1] = EncodePng(image);
        doc.ZBufferToPNG(frame, image);
        files[2] = EncodePng(image);
        return files;
      },
      [&](size_t n, TFrameFiles files) {
        const int number = static_cast<int>(n);
        batch.Add(SeriesFileName(base, number), files[0]);
        batch.Add(SeriesFileName(base, number, "s"), files[1]);
        batch.Add(SeriesFileName(base, number, "z"), files[2]);
        // Called in frame order with the count of frames added so far, from 1 to total.
        if (progress)
          progress(number + 1, total);
      });
  batch.Commit();
}

std::unique_ptr<TKQF> ImportPngSeries(const fs::path &chosen, const TSeriesProgress &progress) {
  const fs::path::string_type base = SeriesBase(chosen);
  const Image chosenImage = LoadPng(chosen);
  const int width = chosenImage.width();
  const int height = chosenImage.height();

  int count = 0;
  // Counting stops at the first missing number, so a gap ends the series there.
  while (count < TKQF::MaxFrames && FileExists(SeriesFileName(base, count)))
    ++count;
  if (count == 0)
    throw Error(SeriesFileName(base, 0), "the series has no first image (number 0000)");
  // A file numbered MaxFrames means the series is longer than a document can hold.
  if (FileExists(SeriesFileName(base, count)))
    throw Error(SeriesFileName(base, count), "the series has more than " + std::to_string(TKQF::MaxFrames) +
                                                 " frames, more than a sprite holds");

  const std::vector<uint8_t> blend = BlendTowardWhiteTable();
  // LoadPng refuses sides above 65535, so the casts keep the width and height.
  auto doc = std::make_unique<TKQF>(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  doc->AddFrames(count);
  const size_t pixels = doc->PlaneSize();
  // Every frame fills its own planes of the document, which holds them all in the end.
  auto readFrame = [&](size_t index) {
    const int n = static_cast<int>(index);
    TKQFFrame &frame = doc->GetFrame(n);
    frame.Dirty = true;
    TKQFLayer &layer = frame.Layers[1];
    doc->EnsureLayerPlanes(layer);

    const Image colour = LoadSeriesImage(SeriesFileName(base, n), width, height, chosen);
    const uint32_t *in = colour.data();
    for (size_t i = 0; i < pixels; ++i) {
      const uint32_t p = in[i];
      const uint8_t a = AlphaOf(p);
      const uint8_t *row = blend.data() + size_t{a} * 256;
      // The colour is blended toward white by its alpha before it is reduced to 16 bits; the alpha
      // itself is kept in its own plane.
      layer.Pixels[i] = RGBToColor16(row[RedOf(p)], row[GreenOf(p)], row[BlueOf(p)]);
      layer.Alpha[i] = a;
    }

    const fs::path sideName = SeriesFileName(base, n, "s");
    if (FileExists(sideName)) {
      const Image side = LoadSeriesImage(sideName, width, height, chosen);
      const uint32_t *s = side.data();
      frame.SideCols.resize(pixels);
      for (size_t i = 0; i < pixels; ++i)
        frame.SideCols[i] = (s[i] & 0x00FFFFFFu) == 0x0000FF00u ? 255 : 0;
    }

    const fs::path depthName = SeriesFileName(base, n, "z");
    if (FileExists(depthName)) {
      const Image depth = LoadSeriesImage(depthName, width, height, chosen);
      const uint32_t *z = depth.data();
      frame.ZBuffer.resize(pixels);
      for (size_t i = 0; i < pixels; ++i)
        frame.ZBuffer[i] = RedOf(z[i]);
    }
  };
  ForEachFrame(static_cast<size_t>(count), readFrame, [&](size_t n) {
    if (progress)
      progress(static_cast<int>(n) + 1, count);
  });
  return doc;
}

} // namespace kq
