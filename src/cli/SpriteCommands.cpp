// canvas, trim, scale, flip: whole-sprite changes of size and orientation, written to OUT.
#include "base/Error.h"
#include "cli/CliSupport.h"
#include "document/KQF.h"
#include "document/SaveByExtension.h"
#include "editor/core/SpriteTransform.h"

#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>

namespace kqcli {

namespace {

// Options shared by canvas, trim, scale and flip, with one instance per subcommand. Anchor
// defaults to "c", so canvas keeps the picture centred unless --anchor is given.
struct TSpriteOptions {
  TPathArg In, Out;
  TSaveSwitchOptions Save;
  std::string Size, Anchor = "c", Factor;
  bool Horizontal = false, Vertical = false;
};

// Built once, on the first call. Its keys are exactly the values --anchor accepts, so the at()
// lookup in canvas finds every accepted value.
const std::map<std::string, kq::TAnchor> &Anchors() {
  static const std::map<std::string, kq::TAnchor> anchors = {
      {"nw", kq::TAnchor::NorthWest}, {"n", kq::TAnchor::North},  {"ne", kq::TAnchor::NorthEast},
      {"w", kq::TAnchor::West},       {"c", kq::TAnchor::Centre}, {"e", kq::TAnchor::East},
      {"sw", kq::TAnchor::SouthWest}, {"s", kq::TAnchor::South},  {"se", kq::TAnchor::SouthEast}};
  return anchors;
}

// Whole numbers of up to 9 digits, so that the range check below sees every size typed.
const std::regex SizePattern("([0-9]{1,9})[xX]([0-9]{1,9})");
// Matches either N (scale up) or 1/N (scale down), and the first group tells which. The digits are
// passed on here without a range check.
const std::regex FactorPattern("(1/)?([0-9]{1,9})");

// Wraps a regex as a CLI11 check that must match the whole text; for example "--size 64" fails
// with "expected WxH, not '64'".
CLI::Validator Matching(const std::regex &pattern, const std::string &form) {
  return CLI::Validator(
      [pattern, form](std::string &text) {
        return std::regex_match(text, pattern) ? std::string() : "expected " + form + ", not '" + text + "'";
      },
      form);
}

// Reads IN, makes the change, writes OUT; a refusal names IN and leaves OUT as it was.
template <class Change> void Rewrite(const TSpriteOptions &o, Change change) {
  auto doc = OpenSprite(o.In);
  // The size before the change, kept for the line printed after saving.
  const int width = doc->Width;
  const int height = doc->Height;
  std::optional<kq::TSpriteChange> c;
  // A kq::Error from making or applying the change is thrown again with IN's path, and other
  // exceptions pass unchanged. Either way, nothing is saved.
  try {
    c = change(*doc);
    // An empty change leaves the document as it was read, and it is still saved to OUT.
    if (c)
      kq::ApplySpriteChange(*doc, *c);
  } catch (const kq::Error &e) {
    throw kq::Error(o.In.path(), e.what());
  }
  kq::SaveDocumentByExtension(*doc, o.Out, {o.Save.SideColours == "on", o.Save.Unit, o.Save.UnitFall});
  // Prints the old and the new size around an arrow; scaling a 64 by 48 sprite by 2 shows
  // SizeText(64, 48) then SizeText(128, 96).
  std::cout << kq::SizeText(width, height) << " \u2192 " << kq::SizeText(doc->Width, doc->Height) << "\n";
}

// Adds a subcommand with the IN, OUT and save switches that every sprite command shares, and
// returns it for the command's own options.
CLI::App *AddCommand(CLI::App &app, const std::shared_ptr<TSpriteOptions> &o, const char *name,
                     const char *what, const char *footer) {
  auto *cmd = app.add_subcommand(name, what);
  cmd->footer(footer);
  cmd->add_option("IN", o->In, "A .kqf, .kqz, .kqx or .kqs file")->required();
  cmd->add_option("OUT", o->Out, "The file to write (.kqf, .kqz, .kqx or .kqs)")
      ->required()
      ->check(SpriteOutputFile());
  AddSaveSwitches(cmd, o->Save);
  return cmd;
}

} // namespace

void AddSpriteCommands(CLI::App &app, TCommandList &commands) {
  {
    auto o = std::make_shared<TSpriteOptions>();
    auto *cmd =
        AddCommand(app, o, "canvas", "Give every frame a canvas of a new size",
                   "Growing pads with transparent pixels, shrinking cuts off. The anchor says where the old\n"
                   "picture stays: c (the centre stays the centre), or a compass point. Extra data points\n"
                   "stay on their pixels. Each side must be 1 to 65535 pixels.");
    cmd->add_option("--size", o->Size, "The new size, WxH")->required()->check(Matching(SizePattern, "WxH"));
    cmd->add_option("--anchor", o->Anchor, "Where the old picture stays (default c)")
        ->check(CLI::IsMember({"c", "n", "ne", "e", "se", "s", "sw", "w", "nw"}));
    commands.Add(cmd, [o] {
      Rewrite(*o, [&](const kq::TKQF &doc) {
        std::smatch m;
        // The validator already matched this text, so the groups are present, and 9 digits always
        // fit in an int, so stoi cannot overflow. For example, "320x200" gives 320 and 200.
        std::regex_match(o->Size, m, SizePattern);
        return kq::CanvasSizeChange(doc, std::stoi(m[1].str()), std::stoi(m[2].str()),
                                    Anchors().at(o->Anchor));
      });
    });
  }
  {
    auto o = std::make_shared<TSpriteOptions>();
    auto *cmd =
        AddCommand(app, o, "trim", "Cut every frame to the smallest canvas holding every opaque pixel",
                   "The canvas keeps an even width and height and its centre on the same pixel, so that\n"
                   "frames' offsets from the centre stay as they were. A sprite without an opaque pixel\n"
                   "is refused.");
    commands.Add(cmd, [o] {
      Rewrite(*o, [](const kq::TKQF &doc) {
        // TrimChange gives no change when no frame has an opaque pixel, and that case is made an
        // error instead of saving an unchanged copy.
        std::optional<kq::TSpriteChange> change = kq::TrimChange(doc);
        if (!change)
          throw kq::Error("there is nothing to trim: every frame is transparent");
        return change;
      });
    });
  }
  {
    auto o = std::make_shared<TSpriteOptions>();
    auto *cmd =
        AddCommand(app, o, "scale", "Scale every frame by a whole factor (nearest neighbour)",
                   "N from 2 to 8 scales up; 1/2, 1/3 and 1/4 scale down, only when every block of\n"
                   "N x N pixels is one pixel repeated. Extra data points' distances from the centre\n"
                   "are scaled too.");
    cmd->add_option("--factor", o->Factor, "2 to 8, 1/2, 1/3 or 1/4")
        ->required()
        ->check(Matching(FactorPattern, "N or 1/N"));
    commands.Add(cmd, [o] {
      Rewrite(*o, [&](const kq::TKQF &) {
        std::smatch m;
        std::regex_match(o->Factor, m, FactorPattern);
        // When m[1] matched the text was "1/N": "1/3" gives Scale(false, 3) and "4" gives
        // Scale(true, 4).
        return kq::TSpriteChange::Scale(!m[1].matched, std::stoi(m[2].str()));
      });
    });
  }
  {
    auto o = std::make_shared<TSpriteOptions>();
    auto *cmd =
        AddCommand(app, o, "flip", "Mirror every frame",
                   "Every plane and the extra data points are mirrored; both switches turn the sprite\n"
                   "by 180 degrees.");
    auto *direction = cmd->add_option_group("direction", "One or both of");
    direction->add_flag("--horizontal", o->Horizontal, "Mirror left and right");
    direction->add_flag("--vertical", o->Vertical, "Mirror top and bottom");
    // At least one of the two flags must be given, so when Horizontal is not set, Vertical is.
    direction->require_option(1, 2);
    commands.Add(cmd, [o] {
      Rewrite(*o, [&](const kq::TKQF &) {
        const kq::TSpriteOp op = o->Horizontal && o->Vertical ? kq::TSpriteOp::Rotate180
                                 : o->Horizontal              ? kq::TSpriteOp::FlipHorizontal
                                                              : kq::TSpriteOp::FlipVertical;
        return kq::TSpriteChange::Flip(op);
      });
    });
  }
}

} // namespace kqcli
