// shp-info, shp-render, shp-import, shp-export: game SHP files.
#include "base/Error.h"
#include "base/FileBatch.h"
#include "cli/CliSupport.h"
#include "document/KQF.h"
#include "document/PngEncoder.h"
#include "document/PngSeries.h"
#include "raster/Image.h"
#include "shp/core/GamePalettes.h"
#include "shp/core/SHP.h"
#include "shp/core/ShpExport.h"
#include "shp/core/ShpFrameImage.h"
#include "shp/core/ShpImport.h"

#include <iostream>
#include <memory>
#include <optional>
#include <string>

namespace kqcli {

namespace {

using nlohmann::json;

// An empty path means the program's default palette folder; any other path is used as given.
fs::path PaletteFolder(const fs::path &paletteDir) {
  return paletteDir.empty() ? kq::DefaultPaletteFolder() : paletteDir;
}

// Turns the layout type number of a loaded SHP into the name shp-info shows: 1 and 2 are the two
// named layouts, and every other value reads as "none".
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

// Loads an SHP for shp-info, shp-render and the thumbnail command. The palette folder is set on
// the object before the file is read, and the layout is required right after loading. Only then is
// a palette chosen from that folder. The caller owns the returned object.
std::unique_ptr<kq::TSHP> LoadShp(const fs::path &file, const fs::path &paletteDir) {
  auto shp = std::make_unique<kq::TSHP>();
  shp->PaletteFolder = PaletteFolder(paletteDir);
  shp->LoadFromFile(file);
  shp->RequireLayout();
  shp->ChoosePalette(shp->PaletteFolder);
  return shp;
}

namespace {

// Options of shp-info, shp-render and shp-import. Each subcommand fills its own instance and reads
// only the fields it declared: Json only for shp-info, and Target, Mappings and Shadows only for
// shp-import.
struct TShpOptions {
  TPathArg Shp, OutDir, Target, Mappings, PaletteDir;
  bool Shadows = false;
  bool Json = false;
};

// Renders every frame into OUTDIR as a PNG named by its padded frame number, through the palette
// LoadShp chose.
void RunShpRender(const TShpOptions &o, const TGlobalOptions &global) {
  auto shp = LoadShp(o.Shp, o.PaletteDir);
  // The canvas is checked before any frame is encoded, so an empty canvas fails without writing
  // anything into OUTDIR.
  if (shp->Width <= 0 || shp->Height <= 0)
    throw kq::Error(o.Shp, "its canvas is empty (" + std::to_string(shp->Width) + " x " +
                               std::to_string(shp->Height) + "), there is nothing to render");
  // Every image is written before any of them replaces a file.
  kq::FileBatch batch;
  // Progress is reported after each frame as done out of total, for example 1 of 12 up to 12 of
  // 12.
  TProgress progress(global);
  for (int i = 0; i < shp->FrameCount(); ++i) {
    batch.Add(fs::path(o.OutDir) / (kq::PadFrameNumber(i) + ".png"),
              kq::EncodePng(kq::ShpFrameImage(*shp, i)));
    progress(i + 1, shp->FrameCount());
  }
  // Reached only when every frame was encoded; an exception in any frame skips the commit. With
  // zero frames and a non-empty canvas, the batch holds no file.
  batch.Commit();
}

void RunShpImport(const TShpOptions &o, const TGlobalOptions &global) {
  // Only a z-buffer or plain companion file is accepted as the target. Every other kind is
  // rejected by its extension before anything is read.
  const kq::TSpriteKind target = kq::SpriteKindOf(o.Target);
  if (target != kq::TSpriteKind::ZBuffer && target != kq::TSpriteKind::Plain)
    RejectExtension(o.Target, "a sprite's companion file (.kqz or .kqx)");
  kq::TSHPImport import;
  import.PaletteFolder = PaletteFolder(o.PaletteDir);
  // Explicit mappings replace the list beside the SHP, which is then not read at all.
  const bool explicitList = !o.Mappings.empty();
  {
    // This progress object lives only for the preparation step, and a second one is made for
    // saving, so each phase reports on its own.
    TProgress progress(global);
    import.PrepareImport(o.Shp, o.Target,
                         explicitList ? kq::TSHPImport::TListSource::None
                                      : kq::TSHPImport::TListSource::ImportFile,
                         progress.Callback());
  }
  import.ImportSHP->RequireLayout();
  // A problem with the list file read beside the SHP stops the command here, after the layout
  // check and before any mapping is used.
  if (!import.ImportFileProblem.empty())
    throw kq::Error(import.ImportFileProblem);
  // Loaded only after PrepareImport, which was told not to read the list beside the SHP.
  if (explicitList)
    import.LoadMappings(o.Mappings);
  // The file named in errors and notes about list lines: the --mappings file, or else the .import
  // file beside the SHP.
  const fs::path listFile = explicitList ? fs::path(o.Mappings) : import.ImportFileName();
  // A destination past the sprite is an error of the list: nothing is written.
  if (!import.SkippedLines.empty())
    throw kq::Error(listFile, kq::DescribeSkippedLines(import.SkippedLines, "; "));
  {
    // Saving comes only after every check above has passed; Shadows also asks for the SHP's shadow
    // frames.
    TProgress progress(global);
    import.Save(o.Shadows, progress.Callback());
  }
  // A line with a count of 0 imports nothing, as lists of other tools expect; it is
  // said once, as a note (not progress: --quiet keeps it).
  for (const kq::TMappingLineNote &idle : import.IdleLines)
    std::cerr << "kqtool: note: " << PathText(listFile) << ": " << kq::DescribeIdleLines({idle}) << "\n";
}

// Options of shp-export. Layout stays empty unless --layout was given, and is then "ts" or "td".
struct TShpExportCommand {
  TPathArg Sprite, Out, Palette, PaletteDir, Shadows;
  std::string Layout;
  bool KeyFrames = false;
};

// The output's name: .shp or a theater's extension, else a usage error.
CLI::Validator ShpOutputFile() {
  // Accepts OUT when IsShpFileName approves the name. An empty returned string tells CLI11 the
  // value is valid, and any other string is the usage error shown.
  return CLI::Validator(
      [](std::string &name) -> std::string {
        if (kq::IsShpFileName(name))
          return {};
        return name + " is not an SHP file name: it must end in .shp or a theater's extension (.tem, .sno, "
                      ".urb, .lun, .des, .ubn, .int, .win)";
      },
      "an .shp file");
}

// Builds the report shp-export prints on stdout. The first line gives the layout, the size, the
// frame and shadow-frame counts and the byte count of the data. Indented lines follow for where
// the layout came from, the palette file and why it was chosen, and a second palette file used for
// frame 4. Example first line: "out.shp: <layout> layout, 64 x 48, 8 frames + 8 shadow frames,
// 5120 bytes".
std::string DescribeExport(const kq::TShpExport &e, const fs::path &out, const std::string &layoutFrom) {
  std::string text = PathText(out) + ": " + kq::ShpLayoutName(e.Layout) + " layout, " +
                     std::to_string(e.Width) + " x " + std::to_string(e.Height) + ", " +
                     std::to_string(e.Frames) + " frames";
  // The shadow count appears only when shadow frames were written.
  if (e.ShadowFrames > 0)
    text += " + " + std::to_string(e.ShadowFrames) + " shadow frames";
  text += ", " + std::to_string(e.Bytes.size()) + " bytes\n";
  // layoutFrom is empty unless the layout came from the defaults.
  if (!layoutFrom.empty())
    text += "  layout: " + layoutFrom + "\n";
  text += "  palette " + PathText(e.Palette.File);
  // Game, kind and theater are enum values used as indices into the same name tables shp-info
  // uses.
  const std::string reading = std::string(kq::SHPGameNames[static_cast<size_t>(e.Palette.Game)]) + " " +
                              std::string(kq::SHPPaletteKindNames[static_cast<size_t>(e.Palette.Kind)]) +
                              " file, theater " +
                              std::string(kq::SHPTheaterNames[static_cast<size_t>(e.Palette.Theater)]);
  // An automatic choice names only the kind of file, while a choice made for a given SHP file also
  // names that file. When neither applies, only the palette file is shown.
  if (e.Palette.Automatic)
    text += " (the reader's choice for a " + reading + ")";
  else if (!e.Palette.ChosenFor.empty())
    text += " (the reader's choice for " + PathText(e.Palette.ChosenFor.filename()) + ", a " + reading + ")";
  if (!e.Palette.IsoFile.empty())
    text += "\n  frame 4 with " + PathText(e.Palette.IsoFile);
  return text + "\n";
}

// Opens the sprite and the optional shadow sprite, fills the export options from the command line
// and looks up defaults for what is left open. It then settles the layout, prepares the SHP data
// in memory, writes it to OUT and prints its description.
void RunShpExport(const TShpExportCommand &o, const TGlobalOptions &global) {
  const auto sprite = OpenSprite(o.Sprite);
  std::unique_ptr<kq::TKQF> shadows;
  if (!o.Shadows.empty())
    shadows = OpenSprite(o.Shadows);
  kq::TShpExportOptions options;
  // Only "ts" and "td" pass the --layout check, so every value other than "td" here means Tiberian
  // Sun.
  if (!o.Layout.empty())
    options.Layout = o.Layout == "td" ? kq::TShpLayout::TiberianDawn : kq::TShpLayout::TiberianSun;
  options.PaletteFile = o.Palette;
  options.PaletteFolder = PaletteFolder(o.PaletteDir);
  options.KeyFramesOnly = o.KeyFrames;
  // What the command line leaves open comes from the SHP file OUT replaces, or the one
  // the sprite was imported from.
  if (!options.Layout || options.PaletteFile.empty())
    options.Defaults = kq::FindShpExportDefaults(o.Sprite, o.Out, options.PaletteFolder);
  // Set by ShpExportLayout when the layout it settles on came from options.Defaults, so the report
  // can give the reason.
  bool fromDefaults = false;
  // Whether a shadow sprite is present is one input of the layout choice. A false result means no
  // rule gave a layout.
  if (!kq::ShpExportLayout(options, shadows != nullptr, &fromDefaults))
    throw kq::Error(o.Out,
                    "choose the layout with --layout td (Tiberian Dawn / Red Alert) or --layout ts "
                    "(Tiberian Sun / Red Alert 2): there is no SHP file to replace, and none named after " +
                        PathText(o.Sprite.path().filename()) + " lies beside it");
  const std::string layoutFrom = fromDefaults ? options.Defaults.Why : std::string();
  kq::TShpExport prepared;
  {
    // The progress object ends with this block, before the file is written.
    TProgress progress(global);
    // shadows.get() is null without --shadows; the whole SHP is built in memory here.
    prepared = kq::PrepareShpExport(*sprite, shadows.get(), o.Out, options, progress.Callback());
  }
  // OUT is written only after preparation has returned, so a failed preparation leaves OUT as it
  // was.
  kq::WriteShpExport(prepared, o.Out);
  std::cout << DescribeExport(prepared, o.Out, layoutFrom);
}

} // namespace

// Collects everything shp-info reports into one JSON object. It serves both the --json output and
// the text form printed by PrintShpText.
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
  // The palette is null when no palette file was chosen.
  j["palette"] = shp->PaletteFileName.empty() ? json(nullptr) : json(PathText(shp->PaletteFileName));
  // Gives where the colours come from: "file" when a palette file was chosen, else "trailer" when
  // the SHP has one, else "grey ramp".
  j["palette_source"] = !shp->PaletteFileName.empty() ? "file" : shp->HasTrailer ? "trailer" : "grey ramp";
  return j;
}

// Reads back the keys DescribeShpFile writes, so the two must keep the same key names and value
// types. Without a palette file it prints, for example, "palette none found (grey ramp)".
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

// Registers the four SHP subcommands. Each gets its own options object in a shared_ptr, which
// CLI11 fills while parsing and the lambda given to commands.Add captures, so the values outlive
// this function. global is captured by reference and must outlive the command run.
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
    // The JSON object is built in both cases, so --json and the text form report the same values.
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
                "one per line: source start, source count, destination start, destination count.\n"
                "A missing or malformed number reads as 0; a line with a count of 0 or less imports\n"
                "nothing and is named in a note on stderr; a destination past the sprite is an error.");
    cmd->add_option("SHP", o->Shp, "The SHP file")->required();
    cmd->add_option("TARGET", o->Target, "The sprite's .kqz or .kqx file (with its .p16)")->required();
    cmd->add_option("--mappings", o->Mappings, "A .import file to use in place of the one beside the SHP");
    cmd->add_flag("--shadows", o->Shadows, "Also import the SHP's shadow frames into TARGET's .kqs");
    cmd->add_option("--palette-dir", o->PaletteDir, paletteHelp);
    commands.Add(cmd, [o, &global] { RunShpImport(*o, global); });
  }
  {
    auto o = std::make_shared<TShpExportCommand>();
    auto *cmd = app.add_subcommand("shp-export", "Write a sprite as a game SHP file");
    cmd->footer(
        "Layouts: ts = Tiberian Sun / Red Alert 2 (each frame cut to its pixels, raw rows or zero-run\n"
        "lines, whichever is smaller), td = Tiberian Dawn / Red Alert (each frame the smallest of a\n"
        "Format80 key frame and a Format40 delta over an earlier frame; --key-frames: key frames\n"
        "only). Without --layout: ts with --shadows; else td for a --palette of the TD or RA1\n"
        "folder, ts for one of TS or RA2; else the layout of OUT when it is an SHP file (the file\n"
        "replaced), else that of the SHP file named after SPRITE beside it (the file it was\n"
        "imported from); else the layout must be chosen.\n"
        "Colours: alpha below 128 is transparent (index 0); side-colour pixels take indices 16-31,\n"
        "all others 1-15 and 32-255: the lowest index whose colour reduces to the pixel's exact\n"
        "16-bit colour, else the nearest colour. Without --palette: the palette the SHP reader\n"
        "chooses for that SHP file (OUT, or the one beside SPRITE) when the layout is its own; else\n"
        "the one it chooses for OUT's name from the palette folder, so the file reads back with it.\n"
        "--shadows (ts only): the shadow sprite's frames (.kqs, or the _shadows.kqf an import wrote;\n"
        "as many frames as SPRITE) follow as the second half, every pixel of it as index 1.\n"
        "The z-buffer and the extra data are not part of the SHP format and are not written.\n"
        "OUT is replaced only once it was written in full.");
    cmd->add_option("SPRITE", o->Sprite, "The sprite (.kqf, .kqz, .kqx or .kqs)")->required();
    cmd->add_option("OUT", o->Out, "The SHP file to write (.shp or a theater's extension)")
        ->required()
        ->check(ShpOutputFile());
    cmd->add_option("--layout", o->Layout, "ts or td (default: see below)")
        ->check(CLI::IsMember({"ts", "td"}));
    auto *palette =
        cmd->add_option("--palette", o->Palette, "The game palette (.pal, 768 bytes) to map with");
    // CLI11 rejects --palette-dir given together with --palette.
    cmd->add_option("--palette-dir", o->PaletteDir, paletteHelp)->excludes(palette);
    cmd->add_option("--shadows", o->Shadows, "A shadow sprite to write as the second half of the frames");
    cmd->add_flag("--key-frames", o->KeyFrames, "td: every frame a Format80 key frame, no Format40 deltas");
    commands.Add(cmd, [o, &global] { RunShpExport(*o, global); });
  }
}

} // namespace kqcli
