// kqtool: batch front end over the core, for pipelines and scripts.
#include "base/Error.h"
#include "base/FileIO.h"
#include "document/KQF.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

using kq::TKQF;

void CommandNew(int width, int height, int frames, const std::string &out) {
  if (width < 1 || width > 65535 || height < 1 || height > 65535)
    throw kq::Error(out, "width and height must lie between 1 and 65535");
  if (frames < 1 || frames > TKQF::MaxFrames)
    throw kq::Error(out, "the frame count must lie between 1 and 65535");
  TKQF doc(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  doc.AddFrames(frames);
  for (auto &frame : doc.Frames)
    for (uint8_t j = 1; j <= frame->LayerCount(); ++j)
      doc.EnsureLayerPlanes(frame->Layers[j]);
  doc.SaveToFile(out);
}

nlohmann::json DescribeKqf(TKQF &doc) {
  nlohmann::json j;
  j["format"] = "kqf";
  j["width"] = doc.Width;
  j["height"] = doc.Height;
  j["frames"] = doc.FrameCount();
  auto &frames = j["frame_list"] = nlohmann::json::array();
  for (auto &frame : doc.Frames) {
    nlohmann::json f;
    f["layers"] = frame->LayerCount();
    f["current_layer"] = frame->CurrentLayer;
    f["side_colours"] = !frame->SideCols.empty();
    f["z_buffer"] = !frame->ZBuffer.empty();
    auto &points = f["extra_points"] = nlohmann::json::array();
    for (size_t i = 0; i < frame->ExtraPointCount(); ++i) {
      const auto pt = frame->ExtraPoint(i);
      points.push_back({pt.X, pt.Y, pt.Z});
    }
    frames.push_back(std::move(f));
  }
  return j;
}

void PrintKqfText(const nlohmann::json &j, const std::string &file) {
  std::cout << file << ": KQ sprite (.kqf), " << j["width"].get<int>() << " x " << j["height"].get<int>()
            << ", " << j["frames"].get<int>() << " frames\n";
  int index = 0;
  for (const auto &f : j["frame_list"]) {
    std::cout << "  frame " << index++ << ": " << f["layers"].get<int>() << " layers";
    if (f["side_colours"].get<bool>())
      std::cout << ", side colours";
    if (f["z_buffer"].get<bool>())
      std::cout << ", z-buffer";
    if (!f["extra_points"].empty())
      std::cout << ", " << f["extra_points"].size() << " extra points";
    std::cout << "\n";
  }
}

void CommandInfo(const std::string &file, bool json) {
  const std::string ext = kq::LowerExtension(file);
  if (ext != ".kqf")
    throw kq::Error(file, "unsupported file type '" + ext + "'");
  auto doc = TKQF::CreateFromFile(file, false);
  if (doc->FrameCount() == 0 && doc->Width == 0)
    throw kq::Error(file, "not a KQ sprite file");
  const auto j = DescribeKqf(*doc);
  if (json)
    std::cout << j.dump() << "\n";
  else
    PrintKqfText(j, file);
}

} // namespace

int main(int argc, char **argv) {
  CLI::App app{"kqtool: batch conversion and inspection of KQ Workshop sprite files"};
  app.require_subcommand(1);

  int width = 0, height = 0, frames = 0;
  std::string out, file;
  bool json = false;

  auto *cmdNew = app.add_subcommand("new", "Write an empty .kqf sprite of one layer per frame");
  cmdNew->add_option("WIDTH", width, "Canvas width in pixels")->required();
  cmdNew->add_option("HEIGHT", height, "Canvas height in pixels")->required();
  cmdNew->add_option("FRAMES", frames, "Number of frames")->required();
  cmdNew->add_option("OUT", out, "The .kqf file to write")->required();

  auto *cmdInfo = app.add_subcommand("info", "Describe a sprite file");
  cmdInfo->add_option("FILE", file, "The sprite file")->required();
  cmdInfo->add_flag("--json", json, "Print one JSON object");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError &e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : 2;
  }

  try {
    if (*cmdNew)
      CommandNew(width, height, frames, out);
    else if (*cmdInfo)
      CommandInfo(file, json);
  } catch (const std::exception &e) {
    std::cerr << "kqtool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
