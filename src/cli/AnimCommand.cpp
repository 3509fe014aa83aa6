// export-anim: a sprite as one animated WebP or GIF picture.
#include "anim/AnimExport.h"
#include "anim/AnimOptions.h"
#include "base/Error.h"
#include "cli/CliSupport.h"
#include "document/KQF.h"

#include <iostream>
#include <memory>
#include <string>

namespace kqcli {

namespace {

// Values as CLI11 fills them; an empty Background keeps transparency, and View holds one of the
// three names that IsMember allows.
struct TAnimCommandOptions {
  TPathArg In, Out;
  std::string Background, View = "composite";
  int Fps = kq::TAnimOptions::DefaultFps;
  int Scale = 1;
  bool Once = false;
};

// A CLI11 validator accepts by returning an empty string and rejects by returning the message; the
// second argument is the text shown in help.
CLI::Validator AnimationFile() {
  return CLI::Validator(
      [](std::string &name) -> std::string {
        if (kq::AnimFormatForFile(name))
          return {};
        return name + " is not an animation file name: it must end in .webp or .gif";
      },
      "a .webp or .gif file");
}

// Same scheme as AnimationFile, for a colour given as six hexadecimal digits.
CLI::Validator RgbHex() {
  return CLI::Validator(
      [](std::string &text) -> std::string {
        if (kq::ParseRgbHex(text))
          return {};
        return text + " is not a colour: write it as RRGGBB in hexadecimal (FF00FF is magenta)";
      },
      "RRGGBB");
}

void RunExportAnim(const TAnimCommandOptions &o, const TGlobalOptions &global) {
  kq::TAnimOptions options;
  // The OUT validator only accepts names that AnimFormatForFile recognises, so this optional is
  // set; Background and View were likewise checked by RgbHex and IsMember before they are
  // dereferenced.
  options.Format = *kq::AnimFormatForFile(o.Out);
  options.Fps = o.Fps;
  options.Scale = o.Scale;
  options.LoopForever = !o.Once;
  // Giving a background is what turns flattening on.
  if (!o.Background.empty()) {
    options.Flatten = true;
    options.Background = *kq::ParseRgbHex(o.Background);
  }
  options.View = *kq::ParseAnimView(o.View);
  auto doc = OpenSprite(o.In);
  {
    TProgress progress(global);
    // Steps told as frames: GIF passes over every frame twice.
    const int frames = doc->FrameCount();
    kq::ExportAnimation(*doc, options, o.Out, [&progress, frames](int done, int total) {
      // Steps are rescaled to frames: for 10 frames and 20 steps, done = 7 gives 7 * 10 / 20 = 3,
      // shown as "frame 3 of 10". The product is taken in int64_t so it cannot overflow int.
      progress(static_cast<int>(static_cast<int64_t>(done) * frames / total), frames);
    });
  }
  // The note is only for GIF, and --quiet silences it; an empty note prints nothing.
  if (options.Format == kq::TAnimFormat::Gif && !global.Quiet) {
    const std::string note = kq::GifTimingNote(options.Fps);
    if (!note.empty())
      std::cerr << "kqtool: note: " << note << "\n";
  }
}

} // namespace

void AddAnimCommand(CLI::App &app, TCommandList &commands, const TGlobalOptions &global) {
  // CLI11 writes into the struct's fields after this function returns, and the run lambda holds a
  // copy of the shared_ptr, so the options outlive registration.
  auto o = std::make_shared<TAnimCommandOptions>();
  auto *cmd =
      app.add_subcommand("export-anim", "Write a sprite's frames as one animated WebP or GIF picture");
  cmd->footer("OUT's extension picks the format. WebP is lossless and keeps the alpha; GIF has one palette\n"
              "of at most 255 colours (exact when the frames have no more) and one transparent index,\n"
              "alpha below 128 being transparent, and keeps delays in 1/100 s. A frame equal to the one\n"
              "before it lengthens that one. The file is written in full before it replaces anything.");
  cmd->add_option("IN", o->In, "A .kqf, .kqz, .kqx or .kqs file")->required();
  cmd->add_option("OUT", o->Out, "The picture to write (.webp or .gif)")->required()->check(AnimationFile());
  cmd->add_option("--fps", o->Fps, "Frames per second (1 to 60, default 10)")
      ->check(CLI::Range(kq::TAnimOptions::MinFps, kq::TAnimOptions::MaxFps));
  cmd->add_option("--scale", o->Scale, "Every pixel becomes N x N pixels (1 to 8, default 1)")
      ->check(CLI::Range(kq::TAnimOptions::MinScale, kq::TAnimOptions::MaxScale));
  cmd->add_flag("--once", o->Once, "Play once (default: loop forever)");
  cmd->add_option("--background", o->Background,
                  "Flatten every frame onto this colour, RRGGBB (default: keep transparency)")
      ->check(RgbHex());
  cmd->add_option("--view", o->View,
                  "composite (default), side (side colours green, the rest grey) or zbuffer (depth as grey)")
      ->check(CLI::IsMember({"composite", "side", "zbuffer"}));
  // global is captured by reference and must outlive the command list.
  commands.Add(cmd, [o, &global] { RunExportAnim(*o, global); });
}

} // namespace kqcli
