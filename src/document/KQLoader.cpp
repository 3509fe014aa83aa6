#include "document/KQLoader.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "base/SystemMemory.h"
#include "document/ChannelFile.h"

#include <new>

namespace kq {

std::unique_ptr<TKQF> LoadSpriteFile(const std::filesystem::path &fileName, TSpriteKind kind,
                                     bool previewOnly) {
  if (kind == TSpriteKind::Kqf)
    return TKQF::CreateFromFile(fileName, previewOnly);
  return LoadChannelFile(fileName, previewOnly);
}

void RequireFrames(const TKQF &doc, const std::filesystem::path &fileName) {
  if (doc.FrameCount() == 0)
    throw Error(fileName, "the sprite has no frames");
}

std::unique_ptr<TKQF> LoadChannelFile(const std::filesystem::path &fileName, bool previewOnly) {
  const TPalette16 palette = ReadPalette16(ChangeExtension(fileName, ".p16"));
  TKQ_File file('Z');
  file.PreviewOnly = previewOnly;
  file.LoadFromFile(fileName);
  return ChannelFileToDocument(file, palette, PathToUtf8(fileName));
}

std::unique_ptr<TKQF> ChannelFileToDocument(const TKQ_File &file, const TPalette16 &palette,
                                            const std::string &fileName) {
  const std::string size = std::to_string(file.Width) + " x " + std::to_string(file.Height);
  // Offsets far from the centre describe canvases a document cannot hold.
  if (file.Width < 0 || file.Height < 0 || file.Width > 65535 || file.Height > 65535)
    throw Error(fileName, "its frames need a canvas of " + size +
                              " pixels, larger than a sprite can be (65535 x 65535)");
  // The canvas comes from the frames' offsets, not from the data the file holds, so a
  // file of a few bytes can ask for terabytes; refuse that before allocating rather
  // than let the system kill the program halfway through filling the planes.
  uint64_t bytes = 0;
  const uint64_t canvas = static_cast<uint64_t>(file.Width) * static_cast<uint64_t>(file.Height);
  for (int i = 0; i < file.FrameCount(); ++i)
    bytes += canvas * (3 + (file.ChannelType == 'Z' ? 1 : 0) + (file.GetFrame(i).ZValues.empty() ? 0 : 1));
  const uint64_t memory = PhysicalMemoryBytes();
  if (memory != 0 && bytes > memory)
    throw Error(fileName, "not enough memory for a sprite of " + size + " pixels and " +
                              std::to_string(file.FrameCount()) + " frames (it needs " +
                              std::to_string(bytes >> 20) + " MiB, this machine has " +
                              std::to_string(memory >> 20) + " MiB)");
  try {
    auto doc = std::make_unique<TKQF>(static_cast<uint16_t>(file.Width), static_cast<uint16_t>(file.Height));
    doc->FileName = fileName;
    doc->PreviewOnly = file.PreviewOnly;
    doc->AddFrames(file.FrameCount());
    for (int i = 0; i < file.FrameCount(); ++i) {
      const TChannelFrame &source = file.GetFrame(i);
      TKQFFrame &frame = doc->GetFrame(i);
      std::vector<uint16_t> colours = file.ExpandColors16(i, palette);
      std::vector<uint8_t> alpha = file.ExpandAlpha(i);
      if (file.ChannelType == 'Z')
        frame.SideCols = file.ExpandSideCols(i);
      if (!source.ZValues.empty())
        frame.ZBuffer = file.ExpandZBuffer(i);
      // The first 4 bytes of the block are the box offset, which the document does not keep.
      if (source.Extra.size() > 4)
        frame.ExtraData.assign(source.Extra.begin() + 4, source.Extra.end());
      // The expanded planes become the layer's (what SetLayerData would copy in).
      TKQFLayer &layer = frame.Layers[1];
      layer.Pixels = std::move(colours);
      layer.Alpha = std::move(alpha);
      layer.Visible = true;
      frame.Dirty = true;
    }
    return doc;
  } catch (const std::bad_alloc &) {
    throw Error(fileName, "not enough memory for a sprite of " + size + " pixels and " +
                              std::to_string(file.FrameCount()) + " frames");
  }
}

} // namespace kq
