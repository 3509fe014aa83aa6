#pragma once

#include "base/Progress.h"
#include "colour/Palette16.h"
#include "raster/Image.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kq {

class FileReader;
class AtomicFileWriter;

// A 3D point of a frame, 6 bytes in files. X and Y count from the canvas centre
// (Width div 2, Height div 2); Z is a free height.
struct TExtraDataPoint {
  int16_t X = 0;
  int16_t Y = 0;
  int16_t Z = 0;
};

// One layer record. An empty plane is an absent one; a layer whose colour plane
// exists has its alpha plane too once EnsureLayerPlanes ran.
struct TKQFLayer {
  std::vector<uint16_t> Pixels; // RGB565 per pixel
  std::vector<uint8_t> Alpha;   // 0 transparent .. 255 opaque
  bool Visible = false;         // layer 1 takes part in the composite whatever this says
};

struct TKQFFrame {
  // Record 0 is the composite, records 1..LayerCount() the real layers, 1 at the bottom.
  std::vector<TKQFLayer> Layers = std::vector<TKQFLayer>(2);
  bool Dirty = false;
  uint8_t CurrentLayer = 1;
  std::vector<uint8_t> SideCols; // non-zero marks a side-colour pixel; empty = absent
  std::vector<uint8_t> ZBuffer;  // depth 0..255 per pixel; empty = absent
  // Raw extra block: packed 6-byte points as stored; readers keep any size as is.
  std::vector<uint8_t> ExtraData;

  uint8_t LayerCount() const { return static_cast<uint8_t>(Layers.size() - 1); }
  uint16_t ExtraSize() const { return static_cast<uint16_t>(ExtraData.size()); }
  size_t ExtraPointCount() const { return ExtraData.size() / 6; }
  TExtraDataPoint ExtraPoint(size_t index) const;
  void SetExtraPoint(size_t index, const TExtraDataPoint &point);
  void SetExtraPoints(const std::vector<TExtraDataPoint> &points);
};

// The file name of a sprite never saved.
inline constexpr const char *UntitledFileName = "Untitled";

class TKQF {
public:
  static constexpr int MaxLayers = 255;
  static constexpr int MaxFrames = 65535;

  // Create: an empty document of that size named "Untitled".
  TKQF(uint16_t width, uint16_t height);
  TKQF() : TKQF(0, 0) {}
  // CreateFromFile: size and frames come from the .kqf file. A file that is no .kqf file
  // (see LoadFromFile) is a kq::Error.
  static std::unique_ptr<TKQF> CreateFromFile(const std::filesystem::path &fileName, bool previewOnly);

  std::string FileName = UntitledFileName;
  uint16_t Width = 0;
  uint16_t Height = 0;
  bool PreviewOnly = false;

  size_t PlaneSize() const { return static_cast<size_t>(Width) * Height; }

  void Clear() { Frames.clear(); }
  int FrameCount() const { return static_cast<int>(Frames.size()); }
  // Throws kq::Error for an index outside 0..FrameCount()-1.
  TKQFFrame &GetFrame(int index);
  const TKQFFrame &GetFrame(int index) const;

  static TKQFFrame NewFrame() { return TKQFFrame{}; }
  void AddFrames(int count);
  // The frame order as the editor's frame commands change it. Frames move in and out
  // whole (no plane is copied); references to other frames stay valid.
  // Throws kq::Error for an index outside 0..FrameCount() or a document that already
  // holds MaxFrames frames (the most a .kqf header can count); the frame is taken only
  // when it went in.
  void InsertFrame(int index, std::unique_ptr<TKQFFrame> &&frame);
  // Throws kq::Error for an index outside 0..FrameCount()-1.
  std::unique_ptr<TKQFFrame> RemoveFrame(int index);
  void SwapFrames(int a, int b);
  void AddLayers(TKQFFrame &frame, uint8_t count);
  void InsertLayers(TKQFFrame &frame, uint8_t index, uint8_t count);
  void DeleteLayer(TKQFFrame &frame, uint8_t index);
  // For index 0 the composite is rebuilt first when the frame is Dirty.
  TKQFLayer &GetLayer(TKQFFrame &frame, uint8_t index);
  void EnsureLayerPlanes(TKQFLayer &layer) const;
  void CopyLayer(TKQFLayer &destination, const TKQFLayer &source) const;
  // Copies Width x Height words and bytes in (after EnsureLayerPlanes).
  void SetLayerData(TKQFLayer &layer, const uint16_t *colours, const uint8_t *alpha) const;
  // Opaque paint-over: wherever the source alpha is non-zero, its colour replaces the
  // destination's and the destination alpha becomes 255.
  void MergeLayer(TKQFLayer &destination, const TKQFLayer &source) const;
  void RebuildComposite(TKQFFrame &frame);

  // .kqf file: see KQFFile.cpp. Saving replaces the target only after a full write.
  // Reading a file that does not start with the .kqf magic leaves the document without
  // frames and gives false: it is no .kqf file. Damaged .kqf files are a kq::Error.
  bool LoadFromFile(const std::filesystem::path &fileName);
  // The same reader over bytes in memory; name is used in error messages.
  bool LoadFromMemory(const uint8_t *data, size_t size, const std::string &name);
  // Makes fileName the document's FileName once the file is written. progress counts the
  // frames written (0 while frames are readied) and may throw to stop; the old file then stays.
  void SaveToFile(const std::filesystem::path &fileName, const TFrameProgress &progress = {});
  // Writes the whole file into a writer without committing it, so that a caller can
  // write several files in full before the first one replaces its old version.
  void WriteTo(AtomicFileWriter &out, const TFrameProgress &progress = {});
  // Readies a frame to be written: a dirty composite is rebuilt and every layer gets both planes.
  void PrepareForWrite(TKQFFrame &frame);
  // PrepareForWrite for every frame, frames on every thread (ThreadCount); after each
  // frame, in order, step is called (it may throw to stop).
  void PrepareAllForWrite(const std::function<void()> &step = {});

  // Renders of one frame into a straight-alpha image of Width x Height (KQFRender.cpp).
  void LayerToPNG(TKQFFrame &frame, Image &image, uint8_t layerIndex);
  void CompositeToPNG(TKQFFrame &frame, Image &image);
  void SideViewToPNG(TKQFFrame &frame, Image &image);
  void SideMaskToPNG(TKQFFrame &frame, Image &image);
  void ZBufferToPNG(TKQFFrame &frame, Image &image);

  // Companion-file colour reduction (CompanionPalette.cpp).
  void BuildCompanionPalette(bool hasSideColours, bool isUnit, bool unitFall, TTriplePalette &palette);
  std::vector<uint8_t> FlattenFrame(TKQFFrame &frame, const TTriplePalette &palette, bool hasSideColours);

private:
  bool LoadFrom(FileReader &in);

public:
  // Frames are held by pointer so that references stay valid while frames are added.
  std::vector<std::unique_ptr<TKQFFrame>> Frames;
};

} // namespace kq
