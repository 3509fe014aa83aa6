// new, convert, export-png, import-png: documents in and out of every format.
#include "base/Error.h"
#include "base/FileIO.h"
#include "cli/CliSupport.h"
#include "document/KQF.h"
#include "document/PngSeries.h"
#include "document/SaveByExtension.h"

#include <memory>
#include <string>

namespace kqcli {

namespace {

// The three fields are passed in order: side colours (only "on" counts as true), unit, unit fall.
kq::TCompanionSwitches Switches(const TSaveSwitchOptions &options) {
  return {options.SideColours == "on", options.Unit, options.UnitFall};
}

struct TNewOptions {
  int Width = 0, Height = 0, Frames = 0;
  TPathArg Out;
};

void RunNew(const TNewOptions &o) {
  // The range is checked before the narrowing cast, so 70000 is refused rather than wrapping to
  // 4464.
  if (o.Width < 1 || o.Width > 65535 || o.Height < 1 || o.Height > 65535)
    throw kq::Error(o.Out, "width and height must lie between 1 and 65535");
  if (o.Frames < 1 || o.Frames > kq::TKQF::MaxFrames)
    throw kq::Error(o.Out, "the frame count must lie between 1 and 65535");
  kq::TKQF doc(static_cast<uint16_t>(o.Width), static_cast<uint16_t>(o.Height));
  // Frames are added first, then each layer's planes are made so the saved file carries them.
  doc.AddFrames(o.Frames);
  for (auto &frame : doc.Frames)
    for (uint8_t j = 1; j <= frame->LayerCount(); ++j)
      doc.EnsureLayerPlanes(frame->Layers[j]);
  // No switches are passed, so the defaults of SaveDocumentByExtension apply.
  kq::SaveDocumentByExtension(doc, o.Out);
}

struct TConvertOptions {
  TPathArg In, Out;
  TSaveSwitchOptions Save;
};

void RunConvert(const TConvertOptions &o) {
  // IN's extension is checked by OpenSprite; OUT's was already checked by SpriteOutputFile.
  auto doc = OpenSprite(o.In);
  kq::SaveDocumentByExtension(*doc, o.Out, Switches(o.Save));
}

// The first file of a series that export writes: its name ends in 0000.png.
void RequireFirstOfSeries(const fs::path &first) {
  // PathText gives UTF-8, so the length is in bytes; the last eight bytes must be "NNNN.png".
  const std::string name = PathText(first.filename());
  const std::string tail = name.size() >= 8 ? name.substr(name.size() - 8) : name;
  // "walk0000.png" passes; "walk0001.png" and "0000.gif" are refused. "0000.png" alone passes with
  // an empty base name, and "walk0000.PNG" passes because only the extension is lowered.
  if (name.size() < 8 || tail.substr(0, 4) != "0000" || kq::LowerExtension(first) != ".png")
    throw kq::Error(first, "the first file of a PNG series must be named like name0000.png");
}

struct TExportOptions {
  TPathArg In, First;
};

void RunExport(const TExportOptions &o, const TGlobalOptions &global) {
  // The name is checked before the sprite is opened, so a wrong name fails without reading IN.
  RequireFirstOfSeries(o.First);
  auto doc = OpenSprite(o.In);
  // The progress line lives until the export has finished.
  TProgress progress(global);
  kq::ExportPngSeries(*doc, o.First, progress.Callback());
}

struct TImportOptions {
  TPathArg First, Out;
  TSaveSwitchOptions Save;
};

void RunImport(const TImportOptions &o, const TGlobalOptions &global) {
  RequireExtension(o.First, {".png"}, "a PNG file");
  // doc is declared outside the braces so the progress line is closed before saving starts.
  std::unique_ptr<kq::TKQF> doc;
  {
    TProgress progress(global);
    doc = kq::ImportPngSeries(o.First, progress.Callback());
  }
  // Saving reports no progress, so any save error prints on a fresh line.
  kq::SaveDocumentByExtension(*doc, o.Out, Switches(o.Save));
}

} // namespace

void AddDocumentCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &global) {
  {
    // The shared_ptr is copied into the run lambda, keeping the fields that CLI11 fills alive
    // after registration.
    auto o = std::make_shared<TNewOptions>();
    auto *cmd = app.add_subcommand("new", "Write an empty sprite of one layer per frame");
    cmd->footer("OUT's extension picks the format as for convert.");
    cmd->add_option("WIDTH", o->Width, "Canvas width in pixels (1-65535)")->required();
    cmd->add_option("HEIGHT", o->Height, "Canvas height in pixels (1-65535)")->required();
    cmd->add_option("FRAMES", o->Frames, "Number of frames (1-65535)")->required();
    cmd->add_option("OUT", o->Out, "The file to write, normally .kqf (the extension picks the format)")
        ->required()
        ->check(SpriteOutputFile());
    // new takes no global options, so it never shows progress.
    commands.Add(cmd, [o] { RunNew(*o); });
  }
  {
    auto o = std::make_shared<TConvertOptions>();
    auto *cmd = app.add_subcommand("convert", "Save a sprite file in the format OUT's extension picks");
    cmd->footer("IN is opened as the editor opens it. OUT: .kqf a sprite; .kqs a shadow file (side colours\n"
                "on, unit switches off); .kqz (z-buffer) or .kqx (plain) a companion file with its .p16\n"
                "palette, made with the three switches. PNG images are written by export-png.");
    cmd->add_option("IN", o->In, "A .kqf, .kqz, .kqx or .kqs file")->required();
    cmd->add_option("OUT", o->Out, "The file to write (.kqf, .kqz, .kqx or .kqs)")
        ->required()
        ->check(SpriteOutputFile());
    AddSaveSwitches(cmd, o->Save);
    commands.Add(cmd, [o] { RunConvert(*o); });
  }
  {
    auto o = std::make_shared<TExportOptions>();
    auto *cmd = app.add_subcommand("export-png", "Write every frame of a sprite as a PNG series");
    cmd->footer("FIRST = B0000.png; frame n gives BNNNN.png (colour), BNNNNs.png (side colours, green) and\n"
                "BNNNNz.png (depth as grey), all with the frame's alpha. Existing files are replaced.");
    cmd->add_option("IN", o->In, "A .kqf, .kqz, .kqx or .kqs file")->required();
    cmd->add_option("FIRST", o->First, "Name of the first file, ending in 0000.png")->required();
    // global is captured by reference so that --quiet, parsed later, is seen when the command
    // runs.
    commands.Add(cmd, [o, &global] { RunExport(*o, global); });
  }
  {
    auto o = std::make_shared<TImportOptions>();
    auto *cmd = app.add_subcommand("import-png", "Build a sprite from a PNG series and save it");
    cmd->footer("The series runs from B0000.png, B being FIRST without its last 8 characters, up to the\n"
                "first missing number; the frame size is FIRST's. OUT's extension picks the format as\n"
                "for convert.");
    // Any file of the series is accepted as long as it ends in .png; the extension check happens
    // when the command runs.
    cmd->add_option("FIRST", o->First, "A file of the series, normally B0000.png")->required();
    cmd->add_option("OUT", o->Out, "The file to write (.kqf, .kqz, .kqx or .kqs)")
        ->required()
        ->check(SpriteOutputFile());
    AddSaveSwitches(cmd, o->Save);
    commands.Add(cmd, [o, &global] { RunImport(*o, global); });
  }
}

} // namespace kqcli
