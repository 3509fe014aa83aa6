// info: what a sprite, companion or SHP file holds, as text or as one JSON object.
#include "base/Error.h"
#include "base/FileIO.h"
#include "cli/CliSupport.h"
#include "document/ChannelFile.h"
#include "document/KQF.h"

#include <iostream>
#include <memory>
#include <string>
#include <system_error>

namespace kqcli {

namespace {

using nlohmann::json;

// Extra data points of a block of packed 6-byte records.
json PointList(const std::vector<uint8_t> &block) {
  // A throwaway frame is used only for its decoding of packed points; the block is copied into its
  // ExtraData.
  kq::TKQFFrame holder;
  holder.ExtraData = block;
  json points = json::array();
  for (size_t i = 0; i < holder.ExtraPointCount(); ++i) {
    const kq::TExtraDataPoint p = holder.ExtraPoint(i);
    // Each point becomes an array [x, y, z], which PointsText reads back by index.
    points.push_back({p.X, p.Y, p.Z});
  }
  return points;
}

json DescribeKqf(const fs::path &file) {
  // The kind was already decided by RunInfo, so the extension is not checked again.
  auto doc = OpenSprite(file, kq::TSpriteKind::Kqf);
  json j;
  j["file"] = PathText(file);
  j["format"] = "kqf";
  // A null type keeps the same top-level keys as the companion description, which puts its type
  // letter there.
  j["type"] = nullptr;
  j["width"] = doc->Width;
  j["height"] = doc->Height;
  j["frames"] = doc->FrameCount();
  json frames = json::array();
  for (int i = 0; i < doc->FrameCount(); ++i) {
    const kq::TKQFFrame &frame = doc->GetFrame(i);
    json f;
    f["index"] = i;
    f["layers"] = frame.LayerCount();
    f["current_layer"] = frame.CurrentLayer;
    // A plane counts as present when its vector is not empty.
    f["planes"] = {{"side_colours", !frame.SideCols.empty()}, {"z_buffer", !frame.ZBuffer.empty()}};
    f["extra_points"] = PointList(frame.ExtraData);
    frames.push_back(std::move(f));
  }
  j["frame_list"] = std::move(frames);
  return j;
}

json DescribeCompanion(const fs::path &file) {
  kq::TKQ_File channel('Z');
  channel.LoadFromFile(file);
  json j;
  j["file"] = PathText(file);
  j["format"] = "companion";
  j["type"] = std::string(1, channel.ChannelType);
  j["width"] = channel.Width;
  j["height"] = channel.Height;
  j["frames"] = channel.FrameCount();
  // The palette is the file's own name with .p16; a missing file or any error from the check gives
  // null.
  const fs::path palette = kq::ChangeExtension(file, ".p16");
  std::error_code ec;
  j["palette"] = fs::is_regular_file(palette, ec) ? json(PathText(palette)) : json(nullptr);
  json frames = json::array();
  for (int i = 0; i < channel.FrameCount(); ++i) {
    const kq::TChannelFrame &frame = channel.GetFrame(i);
    json f;
    f["index"] = i;
    f["box"] = {{"width", frame.FrameWidth}, {"height", frame.FrameHeight}};
    f["offset"] = {{"x", frame.X}, {"y", frame.Y}};
    f["planes"] = {{"pixels", !frame.Pixels.empty()},
                   {"z_buffer", !frame.ZValues.empty()},
                   {"alpha", !frame.AlphaValues.empty()}};
    f["extra_size"] = frame.ExtraSize();
    // The first four bytes of the block are the offset; the points follow.
    f["extra_points"] =
        PointList(frame.Extra.size() > 4 ? std::vector<uint8_t>(frame.Extra.begin() + 4, frame.Extra.end())
                                         : std::vector<uint8_t>{});
    frames.push_back(std::move(f));
  }
  j["frame_list"] = std::move(frames);
  return j;
}

// Each point adds " (x, y, z)" with a leading space: [[1, 2, 3]] gives " (1, 2, 3)".
std::string PointsText(const json &points) {
  std::string text;
  for (const auto &p : points)
    text += " (" + std::to_string(p[0].get<int>()) + ", " + std::to_string(p[1].get<int>()) + ", " +
            std::to_string(p[2].get<int>()) + ")";
  return text;
}

void PrintText(const json &j) {
  const std::string file = j["file"].get<std::string>();
  // The format decides which keys are read: palette, box and offset only exist in companion
  // descriptions, and layers only in .kqf ones.
  const bool kqf = j["format"] == "kqf";
  std::cout << file << ": "
            << (kqf ? "KQ sprite (.kqf)" : "companion file of type " + j["type"].get<std::string>()) << ", "
            << j["width"].get<int>() << " x " << j["height"].get<int>() << ", " << j["frames"].get<int>()
            << " frames";
  if (!kqf)
    std::cout << ", palette "
              << (j["palette"].is_null() ? std::string("none") : j["palette"].get<std::string>());
  std::cout << "\n";
  for (const auto &f : j["frame_list"]) {
    std::cout << "  frame " << f["index"].get<int>() << ":";
    if (kqf) {
      const int layers = f["layers"].get<int>();
      // One layer is written in the singular.
      std::cout << " " << layers << (layers == 1 ? " layer" : " layers");
      if (f["planes"]["side_colours"].get<bool>())
        std::cout << ", side colours";
    } else {
      std::cout << " box " << f["box"]["width"].get<int>() << " x " << f["box"]["height"].get<int>()
                << " at offset " << f["offset"]["x"].get<int>() << ", " << f["offset"]["y"].get<int>();
    }
    if (f["planes"]["z_buffer"].get<bool>())
      std::cout << ", z-buffer";
    const auto &points = f["extra_points"];
    // Frames without points print nothing about them.
    if (!points.empty())
      std::cout << ", " << points.size() << " extra points" << PointsText(points);
    std::cout << "\n";
  }
}

struct TInfoOptions {
  TPathArg File;
  bool Json = false;
  TPathArg PaletteDir;
};

void RunInfo(const TInfoOptions &o) {
  // The extension is lowered first, so ".SHP" also takes this path; PaletteDir is used only here.
  if (kq::LowerExtension(o.File) == ".shp") {
    const json j = DescribeShpFile(o.File, o.PaletteDir);
    if (o.Json)
      std::cout << j.dump() << "\n";
    else
      PrintShpText(j);
    return;
  }
  const kq::TSpriteKind kind = kq::SpriteKindOf(o.File);
  // RejectExtension never returns, so below this kind is one of the four sprite kinds.
  if (!kq::IsSpriteKind(kind))
    RejectExtension(o.File, "a sprite, companion or SHP file (.kqf, .kqz, .kqx, .kqs or .shp)");
  // Only .kqf goes to DescribeKqf; .kqz, .kqx and .kqs are all described as companion files.
  const json j = kind == kq::TSpriteKind::Kqf ? DescribeKqf(o.File) : DescribeCompanion(o.File);
  if (o.Json)
    std::cout << j.dump() << "\n";
  else
    PrintText(j);
}

} // namespace

// info writes nothing long, so it takes no progress and ignores the global options.
void AddInfoCommands(CLI::App &app, TCommandList &commands, const TGlobalOptions &) {
  auto o = std::make_shared<TInfoOptions>();
  auto *cmd = app.add_subcommand("info", "Describe a .kqf, .kqz, .kqx, .kqs or .shp file");
  cmd->footer("Prints the size and frame count, and per frame its layers and planes (.kqf) or its box,\n"
              "offset and planes (companion files), and its extra data points. SHP files are described\n"
              "as by shp-info.");
  cmd->add_option("FILE", o->File, "The file")->required();
  cmd->add_flag("--json", o->Json, "Print one JSON object");
  // Left empty, the choice of palette folder falls to DescribeShpFile.
  cmd->add_option("--palette-dir", o->PaletteDir,
                  "SHP files: the game palette folder (default: the program's)");
  commands.Add(cmd, [o] { RunInfo(*o); });
}

} // namespace kqcli
