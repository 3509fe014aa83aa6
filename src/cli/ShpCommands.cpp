// shp-info, shp-render, shp-import: game SHP files.
#include "base/Error.h"
#include "base/FileBatch.h"
#include "cli/CliSupport.h"
#include "document/Image.h"
#include "document/PngIO.h"
#include "document/PngSeries.h"
#include "shp/core/GamePalettes.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpFrameImage.h"
#include "shp/core/ShpImport.h"

#include <iostream>
#include <memory>
#include <string>

namespace kqcli {

namespace {

using nlohmann::json;

fs::path PaletteFolder(const fs::path &paletteDir) {
  return paletteDir.empty() ? kq::DefaultPaletteFolder() : paletteDir;
}

const char *LayoutName(uint8_t type) {
  switch (type) {
  case 1:
    return "Tiberian Dawn / Red Alert";
  case 2:
    return "Tiberian Sun / Red Alert 2";
  default:
    return "none";
  }
}

} // namespace

std::unique_ptr<kq::TSHP> LoadShp(const fs::path &file, const fs::path &paletteDir) {
  auto shp = std::make_unique<kq::TSHP>();
  shp->PaletteFolder = PaletteFolder(paletteDir);
  shp->LoadFromFile(file);
  shp->RequireLayout();
  shp->ChoosePalette(shp->PaletteFolder);
  return shp;
}

namespace {

struct TShpOptions {
  TPathArg Shp, OutDir, Target, Mappings, PaletteDir;
  bool Shadows = false;
  bool Json = false;
};

void RunShpRender(const TShpOptions &o, const TGlobalOptions &global) {
  auto shp = LoadShp(o.Shp, o.PaletteDir);
  if (shp->Width <= 0 || shp->Height <= 0)
    throw kq::Error(o.Shp, "its canvas is empty (" + std::to_string(shp->Width) + " x " +
                               std::to_string(shp->Height) + "), there is nothing to render");
  // Every image is written before any of them replaces a file.
  kq::FileBatch batch;
  TProgress progress(global);
  for (int i = 0; i < shp->FrameCount(); ++i) {
    batch.Add(fs::path(o.OutDir) / (kq::PadFrameNumber(i) + ".png"),
              kq::SavePngToMemory(kq::ShpFrameImage(*shp, i)));
    progress(i + 1, shp->FrameCount());
  }
  batch.Commit();
}

void RunShpImport(const TShpOptions &o, const TGlobalOptions &global) {
  RequireExtension(o.Target, {".kqz", ".kqx"}, "a sprite's companion file (.kqz or .kqx)");
  kq::TSHPImport import;
  import.PaletteFolder = PaletteFolder(o.PaletteDir);
  // Explicit mappings replace the list beside the SHP, which is then not read at all.
  const bool explicitList = !o.Mappings.empty();
  {
    TProgress progress(global);
    import.PrepareImport(o.Shp, o.Target,
                         explicitList ? kq::TSHPImport::TListSource::None
                                      : kq::TSHPImport::TListSource::ImportFile,
                         progress.Callback());
  }
  import.ImportSHP->RequireLayout();
  if (!import.ImportFileProblem.empty())
    throw kq::Error(import.ImportFileProblem);
  if (explicitList)
    import.LoadMappings(o.Mappings);
  TProgress progress(global);
  import.Save(o.Shadows, progress.Callback());
}

} // namespace

json DescribeShpFile(const fs::path &file, const fs::path &paletteDir) {
  auto shp = LoadShp(file, paletteDir);
  json j;
  j["file"] = PathText(file);
  j["format"] = "shp";
  j["layout"] = shp->SHPType;
  j["layout_name"] = LayoutName(shp->SHPType);
  j["width"] = shp->Width;
  j["height"] = shp->Height;
  j["frames"] = shp->FrameCount();
  j["game"] = std::string(kq::SHPGameNames[static_cast<size_t>(shp->Game)]);
  j["kind"] = std::string(kq::SHPPaletteKindNames[static_cast<size_t>(shp->PaletteKind)]);
  j["theater"] = std::string(kq::SHPTheaterNames[static_cast<size_t>(shp->Theater)]);
  j["trailer"] = shp->HasTrailer;
  j["palette"] = shp->PaletteFileName.empty() ? json(nullptr) : json(PathText(shp->PaletteFileName));
  j["palette_source"] = !shp->PaletteFileName.empty() ? "file" : shp->HasTrailer ? "trailer" : "grey ramp";
  return j;
}

void PrintShpText(const json &j) {
  std::cout << j["file"].get<std::string>() << ": SHP file, " << j["layout_name"].get<std::string>()
            << " layout, " << j["width"].get<int>() << " x " << j["height"].get<int>() << ", "
            << j["frames"].get<int>() << " frames\n"
            << "  game " << j["game"].get<std::string>() << ", kind " << j["kind"].get<std::string>()
            << ", theater " << j["theater"].get<std::string>()
            << (j["trailer"].get<bool>() ? ", with trailer" : "") << "\n  palette "
            << (j["palette"].is_null() ? "none found (" + j["palette_source"].get<std::string>() + ")"
                                       : j["palette"].get<std::string>())
            << "\n";
}

void AddShpCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &global) {
  const std::string paletteHelp = "The game palette folder, one subfolder per game: TD, RA1, TS, RA2\n"
                                  "(default: the program's palette folder)";
  {
    auto o = std::make_shared<TShpOptions>();
    auto *cmd = app.add_subcommand("shp-info", "Describe an SHP file and the palette chosen for it");
    cmd->footer("Prints the layout, size, frame count, game, palette kind, theater and the palette file.");
    cmd->add_option("SHP", o->Shp, "The SHP file")->required();
    cmd->add_option("--palette-dir", o->PaletteDir, paletteHelp);
    cmd->add_flag("--json", o->Json, "Print one JSON object");
    commands.Add(cmd, [o] {
      const json j = DescribeShpFile(o->Shp, o->PaletteDir);
      if (o->Json)
        std::cout << j.dump() << "\n";
      else
        PrintShpText(j);
    });
  }
  {
    auto o = std::make_shared<TShpOptions>();
    auto *cmd = app.add_subcommand("shp-render", "Render every frame of an SHP file as OUTDIR/NNNN.png");
    cmd->footer("Each image holds the frame's colours through the chosen palette, its opacity as alpha.");
    cmd->add_option("SHP", o->Shp, "The SHP file")->required();
    cmd->add_option("OUTDIR", o->OutDir, "Folder for the images (made when missing)")->required();
    cmd->add_option("--palette-dir", o->PaletteDir, paletteHelp);
    commands.Add(cmd, [o, &global] { RunShpRender(*o, global); });
  }
  {
    auto o = std::make_shared<TShpOptions>();
    auto *cmd = app.add_subcommand("shp-import", "Map SHP frames onto a sprite's frames and save the result");
    cmd->footer("Writes name.kqf, name.import and, with --shadows and a .kqs beside TARGET,\n"
                "name_shadows.kqf beside the SHP (name = the SHP's name). The mappings come from\n"
                "--mappings (the .import file beside the SHP is then not read) or from that file,\n"
                "one per line: source start, source count, destination start, destination count.");
    cmd->add_option("SHP", o->Shp, "The SHP file")->required();
    cmd->add_option("TARGET", o->Target, "The sprite's .kqz or .kqx file (with its .p16)")->required();
    cmd->add_option("--mappings", o->Mappings, "A .import file to use in place of the one beside the SHP");
    cmd->add_flag("--shadows", o->Shadows, "Also import the SHP's shadow frames into TARGET's .kqs");
    cmd->add_option("--palette-dir", o->PaletteDir, paletteHelp);
    commands.Add(cmd, [o, &global] { RunShpImport(*o, global); });
  }
}

} // namespace kqcli
