#pragma once

// The export of a sprite as one animated picture, animated WebP or GIF, as a job done
// one frame at a time: the window runs it between its events, the command line in a
// loop. Only a few frames are held at any time: each is rendered when it is needed
// (GIF renders each twice, once to gather the colours and once to write it).
#include "anim/AnimOptions.h"
#include "anim/AnimSink.h"
#include "raster/Image.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace kq {

class TKQF;
class TGifAnimWriter;
class TGifIndexer;
class TGifPaletteBuilder;
class TWebPAnimWriter;

class TAnimExport {
public:
  // Checks the options against the sprite (CheckAnimExport, errors naming file) and
  // gets ready. The document is read, never changed beyond rebuilding stale
  // composites; it must stay as it is until the job is done or dropped.
  TAnimExport(TKQF &doc, const TAnimOptions &options, TByteSink sink, const std::filesystem::path &file);
  ~TAnimExport();
  TAnimExport(const TAnimExport &) = delete;
  TAnimExport &operator=(const TAnimExport &) = delete;

  // Does one frame's work; the last step gives the sink the end of the file.
  void Step();
  bool Done() const { return done_ == total_; }
  int StepsDone() const { return done_; }
  int StepCount() const { return total_; }

  int OutputWidth() const;
  int OutputHeight() const;
  // Known once done: the frames the file holds (a frame equal to the one before it only
  // lengthens that one), and for GIF the palette's size and whether some colour had to
  // give way to a near one.
  int FramesWritten() const { return framesWritten_; }
  int PaletteSize() const { return paletteSize_; }
  bool ColoursReduced() const { return coloursReduced_; }

private:
  void GifStep();
  void WebPStep();

  TKQF &doc_;
  TAnimOptions options_;
  TByteSink sink_;
  int frames_;
  int total_;
  int done_ = 0;
  Image frame_;
  Image scaled_;
  std::vector<uint8_t> indices_;
  std::unique_ptr<TGifPaletteBuilder> palette_;
  std::unique_ptr<TGifIndexer> indexer_;
  std::unique_ptr<TGifAnimWriter> gif_;
  std::unique_ptr<TWebPAnimWriter> webp_;
  int framesWritten_ = 0;
  int paletteSize_ = 0;
  bool coloursReduced_ = false;
};

// Steps done and the total; it may throw to stop the work.
using TAnimProgress = std::function<void(int done, int total)>;

// Writes the animation to file, which is replaced only once the whole file was written:
// a failure or a stop leaves an existing file as it was. The frames the file holds
// (equal frames merged).
int ExportAnimation(TKQF &doc, const TAnimOptions &options, const std::filesystem::path &file,
                    const TAnimProgress &progress = {});
// The whole file in memory; name only names it in errors.
std::vector<uint8_t> EncodeAnimation(TKQF &doc, const TAnimOptions &options,
                                     const std::filesystem::path &name = "animation");

} // namespace kq
