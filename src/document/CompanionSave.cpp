#include "document/CompanionSave.h"

#include "base/Error.h"
#include "base/FileIO.h"
#include "document/CompanionPalette.h"
#include "document/KQF.h"

#include <string>
#include <system_error>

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

namespace {

// What was at the palette's place before, so that it can be put back.
struct OldFile {
  bool existed = false;
  bool kept = false;
  std::vector<uint8_t> bytes;
};

OldFile Remember(const fs::path &path) {
  OldFile old;
  std::error_code ec;
  old.existed = fs::exists(path, ec);
  if (old.existed && fs::is_regular_file(path, ec)) {
    try {
      old.bytes = ReadFileBytes(path, 1 << 20); // a .p16 file has 512 bytes
      old.kept = true;
    } catch (const Error &) {
      // Unreadable or oversized: it is replaced all the same, only without a way back.
    }
  }
  return old;
}

// Best effort: the error that made us undo is the one the caller hears about.
void Restore(const fs::path &path, const OldFile &old) {
  try {
    if (old.kept) {
      WriteFileAtomic(path, old.bytes.data(), old.bytes.size());
    } else if (!old.existed) {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } catch (const Error &) {
  }
}

} // namespace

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

  // The companion file goes to its temporary file first (the big write, where a full
  // disk shows), then the small palette replaces its old one, and only then the
  // companion file its own. If that last step fails, the old palette is put back.
  AtomicFileWriter companion(fileName);
  companion.write(bytes.data(), bytes.size());
  if (!withPalette) {
    companion.commit();
    return;
  }
  const fs::path paletteName = ChangeExtension(fileName, ".p16");
  const OldFile oldPalette = Remember(paletteName);
  SavePalette16(paletteName, built.Palette);
  try {
    companion.commit();
  } catch (...) {
    Restore(paletteName, oldPalette);
    throw;
  }
}

} // namespace kq
