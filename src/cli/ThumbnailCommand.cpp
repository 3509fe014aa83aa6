// thumbnail: a small picture of a sprite's first frame for file managers.
#include "base/Error.h"
#include "base/FileIO.h"
#include "cli/CliSupport.h"
#include "document/FirstFrameImage.h"
#include "document/PngIO.h"
#include "raster/ImageScale.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpFrameImage.h"

#include <memory>
#include <string>

namespace kqcli {

namespace {

struct TThumbnailOptions {
  TPathArg In, Out, PaletteDir;
  int Size = 128;
};

// Sprite files by their extension; anything else is read as an SHP file, whose games
// use an extension per theater (.shp, .tem, .sno, ...).
kq::Image FirstFrame(const TThumbnailOptions &o) {
  const kq::TSpriteKind kind = kq::SpriteKindOf(o.In);
  if (kq::IsSpriteKind(kind))
    return kq::FirstFrameImage(o.In, kind);
  auto shp = LoadShp(o.In, o.PaletteDir);
  if (shp->FrameCount() == 0 || shp->Width <= 0 || shp->Height <= 0)
    throw kq::Error(o.In, "the SHP file has no frame to show");
  return kq::ShpFrameImage(*shp, 0);
}

void RunThumbnail(const TThumbnailOptions &o) {
  kq::SavePng(kq::ScaleToFit(FirstFrame(o), o.Size), o.Out);
}

} // namespace

void AddThumbnailCommand(CLI::App &app, TCommandList &commands) {
  auto o = std::make_shared<TThumbnailOptions>();
  auto *cmd = app.add_subcommand("thumbnail", "Write a PNG picture of the first frame, for file managers");
  cmd->footer("IN is a .kqf, .kqz, .kqx or .kqs sprite or an SHP file. Only the first frame is read.\n"
              "The picture keeps the sprite's transparency and is scaled to fit SIZE x SIZE: small\n"
              "sprites are enlarged with sharp pixels, large ones reduced smoothly.");
  cmd->add_option("IN", o->In, "The sprite or SHP file")->required();
  cmd->add_option("OUT", o->Out, "The PNG file to write")->required();
  cmd->add_option("-s,--size", o->Size, "Longest side of the picture in pixels (default 128)")
      ->check(CLI::Range(1, 4096));
  cmd->add_option("--palette-dir", o->PaletteDir,
                  "SHP files: the game palette folder (default: the program's; a grey ramp without one)");
  commands.Add(cmd, [o] { RunThumbnail(*o); });
}

} // namespace kqcli
