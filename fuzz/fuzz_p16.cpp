// .p16 palettes of any length and content, read the way a companion file is opened:
// the input becomes the palette beside a small fixed .kqz file with side colours,
// depths and extra points, which is then opened as a document and rendered.
#include "base/Error.h"
#include "document/ChannelFile.h"
#include "document/KQLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder of this process, removed when the process ends.
struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("kq_fuzz_p16_" + std::to_string(getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The fixed sprite in the scratch folder, made on first use.
const fs::path &SpriteFile() {
  static const ScratchFolder scratch;
  static const fs::path file = [] {
    const fs::path &folder = scratch.path;
    kq::TKQ_File sprite('Z');
    sprite.Width = 6;
    sprite.Height = 4;
    sprite.AddFrames(2);
    std::vector<uint8_t> index(24), depth(24);
    for (size_t i = 0; i < index.size(); ++i) {
      index[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i * 11);
      depth[i] = static_cast<uint8_t>(i * 7);
    }
    sprite.StoreFrame(0, index, depth);
    sprite.StoreFrame(1, std::vector<uint8_t>(24, 0), depth);
    sprite.GetFrame(0).Extra.resize(16, 3);
    sprite.SaveToFile(folder / "sprite.kqz");
    return folder / "sprite.kqz";
  }();
  return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const fs::path &sprite = SpriteFile();
  const fs::path palette = fs::path(sprite).replace_extension(".p16");
  std::FILE *f = std::fopen(palette.c_str(), "wb");
  if (f == nullptr)
    std::abort();
  if (size != 0 && std::fwrite(data, 1, size, f) != size)
    std::abort();
  std::fclose(f);

  const kq::TPalette16 words = kq::ReadPalette16(palette);
  auto doc = kq::LoadChannelFile(sprite, false);
  if (doc->FrameCount() != 2)
    std::abort();
  // Index 0 keeps palette entry 0 as its colour; every entry the file does not supply is black.
  for (size_t i = size / 2; i < 256; ++i)
    if (words[i] != 0)
      std::abort();
  kq::Image image;
  for (auto &frame : doc->Frames) {
    doc->CompositeToPNG(*frame, image);
    doc->SideViewToPNG(*frame, image);
  }
  return 0;
}
