#include "document/CompanionSave.h"

#include "base/Error.h"
#include "base/FileBatch.h"
#include "base/FileIO.h"
#include "document/CompanionPalette.h"
#include "document/KQF.h"

#include <string>

namespace kq {

namespace fs = std::filesystem;

void StoreCompanionFrame(TKQ_File &file, int index, TKQF &doc, TCompanionMatcher &matcher) {
  TKQFFrame &frame = doc.GetFrame(index);
  const std::vector<uint8_t> indexes = matcher.Flatten(doc, frame);
  // Only type Z stores a second plane; a frame without a z-buffer is stored at depth 0.
  std::span<const uint8_t> depth;
  if (file.ChannelType == 'Z' && frame.ZBuffer.size() == doc.PlaneSize())
    depth = frame.ZBuffer;
  file.StoreFrame(index, indexes, depth);
  if (!frame.ExtraData.empty()) {
    // Bytes 0-3 carry the box offset; the writer fills them.
    TChannelFrame &stored = file.GetFrame(index);
    stored.Extra.assign(4, 0);
    stored.Extra.insert(stored.Extra.end(), frame.ExtraData.begin(), frame.ExtraData.end());
  }
}

TCompanionFile BuildCompanionFile(TKQF &doc, char channelType, bool hasSideColours, bool isUnit,
                                  bool unitFall) {
  if (channelType != 'Z' && channelType != 'X' && channelType != 'S')
    throw Error(std::string("companion files of type '") + channelType + "' are not written from sprites");
  TCompanionFile out;
  out.File.ChannelType = channelType;
  out.File.Width = doc.Width;
  out.File.Height = doc.Height;
  out.File.AddFrames(doc.FrameCount());
  doc.BuildCompanionPalette(hasSideColours, isUnit, unitFall, out.Palette);
  // One matcher for all frames: each distinct colour is searched once per save.
  TCompanionMatcher matcher(out.Palette, hasSideColours);
  for (int i = 0; i < doc.FrameCount(); ++i)
    StoreCompanionFrame(out.File, i, doc, matcher);
  return out;
}

void SaveCompanionFile(TKQF &doc, const fs::path &fileName, bool hasSideColours, bool isUnit, bool unitFall) {
  const char type = TKQ_File::TypeForFileName(fileName);
  const bool withPalette = type != 'S';
  if (withPalette && LowerExtension(fileName) == ".p16")
    throw Error(fileName, "a companion file cannot be named .p16: its palette file would replace it");

  TCompanionFile built = BuildCompanionFile(doc, type, hasSideColours, isUnit, unitFall);
  std::vector<uint8_t> bytes;
  try {
    bytes = built.File.SaveToBytes();
  } catch (const Error &e) {
    throw Error(fileName, e.what());
  }

  // Both files are written and flushed before either replaces its old version; a
  // palette that cannot take its place puts the companion file back.
  FileBatch batch;
  batch.Add(fileName, bytes);
  if (withPalette)
    batch.Add(ChangeExtension(fileName, ".p16"), Palette16FileBytes(built.Palette));
  batch.Commit();
}

} // namespace kq
