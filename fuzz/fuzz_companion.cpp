// The companion-file reader on arbitrary bytes, in full and preview mode. Whatever
// reads must expand onto its canvas, convert to a document, and write and read back
// to the same frames.
#include "base/Error.h"
#include "document/ChannelFile.h"
#include "document/KQLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Expansions allocate the whole canvas, which a few bytes can make huge; only
// moderate canvases are expanded here.
constexpr uint64_t kMaxExpandedBytes = uint64_t{1} << 20;

// An empty plane equals one of any length that is all zeros, so an empty plane read back matches
// 24 zero bytes that were written; planes of the same size must match byte for byte, and two
// nonempty planes of different sizes never match.
bool SamePlane(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  if (a.size() == b.size())
    return a == b;
  const auto &empty = a.empty() ? a : b;
  const auto &full = a.empty() ? b : a;
  if (!empty.empty())
    return false;
  for (uint8_t v : full)
    if (v != 0)
      return false;
  return true;
}

// Only the Extra bytes from the fifth on are compared; an Extra of four bytes or fewer counts as
// empty.
bool SameExtraPoints(const kq::TChannelFrame &a, const kq::TChannelFrame &b) {
  auto tail = [](const kq::TChannelFrame &f) {
    return f.Extra.size() > 4 ? std::vector<uint8_t>(f.Extra.begin() + 4, f.Extra.end())
                              : std::vector<uint8_t>{};
  };
  return tail(a) == tail(b);
}

void Check(bool ok) {
  if (!ok)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  for (bool preview : {false, true}) {
    kq::TKQ_File file('Z');
    file.PreviewOnly = preview;
    try {
      file.LoadFromMemory({data, size}, "fuzz.kqz");
    } catch (const kq::Error &) {
      continue;
    }
    // Computed in 64 bits so width times height cannot overflow. At 96 x 72, 4 bytes and 234
    // frames a file needs 6469632 bytes, more than 1048576, so it skips expansion but still goes
    // through the round trip below.
    const uint64_t canvas = uint64_t(file.Width) * uint64_t(file.Height);
    if (canvas * 4 * uint64_t(file.FrameCount()) <= kMaxExpandedBytes) {
      kq::TPalette16 palette{};
      kq::TTriplePalette triples{};
      for (int i = 0; i < 256; ++i)
        palette[i] = static_cast<uint16_t>(i * 257);
      for (int i = 0; i < file.FrameCount(); ++i) {
        Check(file.ExpandColors24(i, triples).size() == canvas);
        Check(file.ExpandZBuffer(i).size() == canvas);
      }
      try {
        // Errors from the conversion are tolerated, while the expansion sizes above are hard
        // checks.
        auto doc = kq::ChannelFileToDocument(file, palette, "fuzz.kqz");
        for (auto &frame : doc->Frames) {
          kq::Image image;
          doc->SideViewToPNG(*frame, image);
          doc->ZBufferToPNG(*frame, image);
        }
      } catch (const kq::Error &) {
      }
    }

    // Only these four channel types are written back; any other type that loaded ends this mode's
    // check here.
    const char type = file.ChannelType;
    if (type != 'Z' && type != 'X' && type != 'S' && type != 'A')
      continue;
    kq::TKQ_File copy = file;
    const std::vector<uint8_t> bytes = copy.SaveToBytes();
    // Built as 'X', so the type compared below has to come from the saved bytes.
    kq::TKQ_File again('X');
    again.PreviewOnly = preview;
    // Not guarded: a file that loaded once must load again after saving, and a throw here escapes
    // the fuzzer as a failure.
    again.LoadFromMemory(bytes, "again.kqz");
    Check(again.ChannelType == type && again.FrameCount() == file.FrameCount());
    Check(again.Width == file.Width && again.Height == file.Height);
    for (int i = 0; i < file.FrameCount(); ++i) {
      const kq::TChannelFrame &a = file.GetFrame(i);
      const kq::TChannelFrame &b = again.GetFrame(i);
      Check(a.X == b.X && a.Y == b.Y && a.FrameWidth == b.FrameWidth && a.FrameHeight == b.FrameHeight);
      Check(SamePlane(a.Pixels, b.Pixels) && SamePlane(a.ZValues, b.ZValues) &&
            SamePlane(a.AlphaValues, b.AlphaValues) && SameExtraPoints(a, b));
    }
  }
  return 0;
}
