#include "document/FirstFrameImage.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/ChannelFile.h"
#include "document/KQF.h"
#include "document/KQLoader.h"

#include <memory>
#include <string>

namespace kq {

namespace {

// Larger canvases are not previewed: 8192 x 8192 pixels.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

void CheckCanvas(const std::filesystem::path &file, int64_t width, int64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width <= 0 || height <= 0)
    throw Error(file, "its canvas is empty (" + size + "), there is nothing to show");
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels)
    throw Error(file, "its canvas of " + size + " pixels is larger than a preview is made for");
}

} // namespace

Image FirstFrameImage(const std::filesystem::path &file, TSpriteKind kind) {
  std::unique_ptr<TKQF> doc;
  if (kind == TSpriteKind::Kqf) {
    doc = TKQF::CreateFromFile(file, true);
  } else {
    // The canvas is known once the first frame is read; it is checked before the
    // document's canvas-sized planes are made.
    TKQ_File channel('Z');
    channel.PreviewOnly = true;
    channel.LoadFromFile(file);
    if (channel.FrameCount() > 0)
      CheckCanvas(file, channel.Width, channel.Height);
    doc = ChannelFileToDocument(channel, ReadPalette16(ChangeExtension(file, ".p16")), PathToUtf8(file));
  }
  RequireFrames(*doc, file);
  CheckCanvas(file, doc->Width, doc->Height);
  Image image;
  doc->CompositeToPNG(doc->GetFrame(0), image);
  return image;
}

} // namespace kq
