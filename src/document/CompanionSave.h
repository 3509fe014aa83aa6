#pragma once

// Writing a sprite as a companion file (.kqz, .kqx or .kqs) with its .p16 palette.
// One core shared by the editor's save command, the save-options preview and kqtool,
// so that all three produce the same bytes.
#include "base/Progress.h"
#include "colour/Palette16.h"
#include "document/ChannelFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>

namespace kq {

class TKQF;
struct TKQFFrame;
class TCompanionMatcher;

// A companion file as it will be written, with the palette of its .p16 file.
struct TCompanionFile {
  TKQ_File File{'Z'};
  TTriplePalette Palette{};
};

// Flattens frame (the document's frame index) with the matcher's palette and stores
// it as frame index of file: the index plane cropped to its box, the frame's z-buffer
// as second plane for type Z (depth 0 where the frame has none), and an extra block
// of the frame's extra data points behind the 4 offset bytes.
void StoreCompanionFrame(TKQ_File &file, int index, TKQF &doc, TCompanionMatcher &matcher);

// The whole companion file of type channelType ('Z', 'X' or 'S') in memory, without
// writing anything. May rebuild dirty composites; changes nothing else. Frames are
// flattened on every thread (ThreadCount); the result does not depend on their number.
TCompanionFile BuildCompanionFile(TKQF &doc, char channelType, bool hasSideColours, bool isUnit,
                                  bool unitFall);

// The bytes of the companion file of type channelType with palette (made by
// BuildCompanionPalette with the same side-colour switch), handed to sink in order:
// what BuildCompanionFile(...).File.SaveToBytes() gives, without the whole file in
// memory. Frames are flattened, cropped and encoded on every thread; progress is told
// after each frame is handed over and may throw to stop.
void WriteCompanionFile(TKQF &doc, char channelType, const TTriplePalette &palette, bool hasSideColours,
                        const std::function<void(const uint8_t *, size_t)> &sink,
                        const TFrameProgress &progress = {});

// Writes fileName (type from its extension: .kqs S, .kqx X, anything else Z) and,
// except for type S, the palette beside it under the extension .p16. Both files are
// written completely before either replaces an old one, and a failure leaves the old
// pair in place. The document's FileName and the editor's state are not touched.
// Throws kq::Error naming the file.
void SaveCompanionFile(TKQF &doc, const std::filesystem::path &fileName, bool hasSideColours, bool isUnit,
                       bool unitFall, const TFrameProgress &progress = {});

} // namespace kq
