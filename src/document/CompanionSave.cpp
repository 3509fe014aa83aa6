#include "document/CompanionSave.h"

#include "base/Error.h"
#include "base/FileBatch.h"
#include "base/FileIO.h"
#include "base/Parallel.h"
#include "document/CompanionPalette.h"
#include "document/KQF.h"

#include <string>

namespace kq {

namespace fs = std::filesystem;

namespace {

// The stored frame of document frame index: its index plane cropped to the box, the
// z-buffer as second plane for type Z, and the extra data behind the 4 offset bytes.
void CropCompanionFrame(const TKQ_File &file, TChannelFrame &stored, int index, TKQF &doc,
                        TCompanionMatcher &matcher) {
  TKQFFrame &frame = doc.GetFrame(index);
  const std::vector<uint8_t> indexes = matcher.Flatten(doc, frame);
  // Only type Z stores a second plane; a frame without a z-buffer is stored at depth 0.
  std::span<const uint8_t> depth;
  if (file.ChannelType == 'Z' && frame.ZBuffer.size() == doc.PlaneSize())
    depth = frame.ZBuffer;
  file.CropFrame(stored, indexes, depth);
  if (!frame.ExtraData.empty()) {
    // Bytes 0-3 carry the box offset; the writer fills them.
    stored.Extra.assign(4, 0);
    stored.Extra.insert(stored.Extra.end(), frame.ExtraData.begin(), frame.ExtraData.end());
  }
}

void CheckChannelType(char channelType) {
  if (channelType != 'Z' && channelType != 'X' && channelType != 'S')
    throw Error(std::string("companion files of type '") + channelType + "' are not written from sprites");
}

// An empty companion file of the document's canvas: frames are measured from its centre.
TKQ_File CanvasOf(const TKQF &doc, char channelType) {
  TKQ_File file(channelType);
  file.Width = doc.Width;
  file.Height = doc.Height;
  return file;
}

} // namespace

void StoreCompanionFrame(TKQ_File &file, int index, TKQF &doc, TCompanionMatcher &matcher) {
  CropCompanionFrame(file, file.GetFrame(index), index, doc, matcher);
}

TCompanionFile BuildCompanionFile(TKQF &doc, char channelType, bool hasSideColours, bool isUnit,
                                  bool unitFall) {
  CheckChannelType(channelType);
  TCompanionFile out;
  out.File = CanvasOf(doc, channelType);
  out.File.AddFrames(doc.FrameCount());
  // The palette comes from all frames together, before any frame is flattened.
  doc.BuildCompanionPalette(hasSideColours, isUnit, unitFall, out.Palette);
  // One matcher for all frames: each distinct colour is searched once per save.
  TCompanionMatcher matcher(out.Palette, hasSideColours);
  ForEachFrame(static_cast<size_t>(doc.FrameCount()),
               [&](size_t i) { StoreCompanionFrame(out.File, static_cast<int>(i), doc, matcher); });
  return out;
}

void WriteCompanionFile(TKQF &doc, char channelType, const TTriplePalette &palette, bool hasSideColours,
                        const std::function<void(const uint8_t *, size_t)> &sink,
                        const TFrameProgress &progress) {
  CheckChannelType(channelType);
  const TKQ_File canvas = CanvasOf(doc, channelType);
  const int total = doc.FrameCount();
  const std::vector<uint8_t> head = canvas.HeadBytes(static_cast<size_t>(total));
  sink(head.data(), head.size());
  TCompanionMatcher matcher(palette, hasSideColours);
  // Frames are flattened, cropped and encoded on every thread and written in order.
  ForEachInOrder<std::vector<uint8_t>>(
      static_cast<size_t>(total),
      [&](size_t i) {
        TChannelFrame stored;
        CropCompanionFrame(canvas, stored, static_cast<int>(i), doc, matcher);
        return canvas.FrameRecord(static_cast<int>(i), stored);
      },
      [&](size_t i, std::vector<uint8_t> record) {
        sink(record.data(), record.size());
        if (progress)
          progress(static_cast<int>(i) + 1, total);
      });
}

void SaveCompanionFile(TKQF &doc, const fs::path &fileName, bool hasSideColours, bool isUnit, bool unitFall,
                       const TFrameProgress &progress) {
  const char type = TKQ_File::TypeForFileName(fileName);
  const bool withPalette = type != 'S';
  if (withPalette && LowerExtension(fileName) == ".p16")
    throw Error(fileName, "a companion file cannot be named .p16: its palette file would replace it");

  TTriplePalette palette{};
  doc.BuildCompanionPalette(hasSideColours, isUnit, unitFall, palette);

  // Both files are written and flushed before either replaces its old version; a
  // palette that cannot take its place puts the companion file back.
  FileBatch batch;
  AtomicFileWriter &companion = batch.Open(fileName);
  try {
    WriteCompanionFile(
        doc, type, palette, hasSideColours,
        [&companion](const uint8_t *data, size_t n) { companion.write(data, n); }, progress);
  } catch (const Error &e) {
    const std::string what = e.what();
    if (what.rfind(PathToUtf8(fileName), 0) == 0)
      throw; // the writer's own errors name the file already
    throw Error(fileName, what);
  }
  if (withPalette)
    batch.Add(ChangeExtension(fileName, ".p16"), Palette16FileBytes(palette));
  batch.Commit();
}

} // namespace kq
