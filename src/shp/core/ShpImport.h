#pragma once

// Putting frames of a game SHP file into a sprite that exists as a companion file:
// ranges of SHP frames are mapped onto ranges of sprite frames, and the result is
// written as a .kqf file beside the SHP. The import dialog draws this object's state
// and forwards the user's clicks to it.
#include "base/Progress.h"
#include "colour/Palette16.h"
#include "document/ChannelFile.h"
#include "document/KQF.h"
#include "shp/core/ImportList.h"
#include "shp/core/SHP.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kq {

class TSHPImport {
public:
  // Where a preparation takes its mapping list from: the .import file beside the SHP,
  // or nowhere (the caller brings its own list, as kqtool's --mappings does).
  enum class TListSource { ImportFile, None };

  // Frame planes of all sprite frames together may not need more than this.
  static constexpr uint64_t MaxSpriteBytes = uint64_t{2} << 30;

  // Where ChoosePalette looks; empty means the program's palette folder. Also used
  // for the isometric palette of the SHP.
  std::filesystem::path PaletteFolder;

  std::unique_ptr<TSHP> ImportSHP;
  std::unique_ptr<TKQ_File> ImportChannel;
  std::unique_ptr<TKQF> ImportSprite;
  std::filesystem::path ShpFileName;
  std::filesystem::path TargetFileName;
  TPalette16 ChannelPalette{};
  std::vector<std::string> Lines; // the mapping list, as shown and as saved

  // The mapping being edited.
  int32_t SourceStart = 0;
  int32_t SourceCount = 1;
  int32_t DestStart = 0;
  int32_t DestCount = 1;

  // Why the .import file beside the SHP could not be read; empty when it was read or
  // there was none. The list then starts empty and the sprite holds the companion frames.
  std::string ImportFileProblem;
  // The lines of the last list read (beside the SHP or loaded) that were left out,
  // their destination lying outside the sprite; every other line is in Lines, in its
  // order.
  std::vector<TMappingLineNote> SkippedLines;
  // The lines of that list that import nothing (a count of 0 or less); they stay in
  // Lines.
  std::vector<TMappingLineNote> IdleLines;

  // Measured once per preparation, reused by the shadow pass.
  uint16_t SpriteMinZ = 0;
  uint16_t SpriteZRange = 0;
  uint16_t ShpHeightRange = 0;

  // Loads the SHP (choosing its palette), the companion file and its .p16, builds the
  // sprite from the companion frames, takes the measurements and replays a .import
  // file found beside the SHP (unless told not to; a file that cannot be used is
  // reported in ImportFileProblem). On an error everything is released and it is
  // rethrown. Frames are converted on every thread (ThreadCount); progress counts the
  // sprite frames written (companion frames, then the frames of each mapping) and may
  // throw to stop, which releases everything too.
  void PrepareImport(const std::filesystem::path &shpFileName, const std::filesystem::path &targetFileName,
                     TListSource listSource = TListSource::ImportFile, const TFrameProgress &progress = {});
  void Reset();

  int ShpFrameCount() const { return ImportSHP ? ImportSHP->FrameCount() : 0; }
  int SpriteFrameCount() const { return ImportSprite ? ImportSprite->FrameCount() : 0; }

  // Companion frames first .. first + count - 1 into sprite frames destFirst ...
  void CopyChannelFrames(int first, int count, int destFirst);
  // SHP frames into sprite frames mapping.DestStart .. + DestCount - 1. A mapping with
  // a count of 0 or less imports nothing; a destination outside the sprite is a
  // kq::Error raised before anything is written.
  void ImportFrames(const TSHPMapping &mapping);
  void ApplyMappings();
  void ApplyShadowMappings(TKQF &sprite);
  // Replaces one sprite frame's colours and opacity (layer 1), side colours and
  // z-buffer; with an extra block, its bytes after the first 4 become the extra data.
  void WriteSpriteFrame(TKQF &sprite, int index, const std::vector<uint16_t> &colours,
                        const std::vector<uint8_t> &opacity, const std::vector<uint8_t> &sideCols,
                        const std::vector<uint8_t> &zBuffer, const std::vector<uint8_t> *extra);

  // The user's actions.
  TSHPMapping CurrentMapping() const { return {SourceStart, SourceCount, DestStart, DestCount}; }
  // A frame of the SHP picked as the first of the source range (first) or as its last,
  // which sets the count up to it (0 or less for a frame before the first). A frame
  // outside the SHP changes nothing.
  void PickShpFrame(int frame, bool first);
  // The same on the sprite's frames, for the destination range.
  void PickSpriteFrame(int frame, bool first);
  // Imports the current mapping and adds its line to the list. A mapping with a count
  // of 0 or less, or one outside the sprite, is refused with a kq::Error.
  void AddMapping();
  // Restores the destination frames of line index from the companion file and removes
  // the line; other mappings over those frames are not applied again. Destination
  // frames outside the sprite (a line that imported nothing) are left out.
  void DeleteMapping(int index);
  // Replaces the list with the lines of a .import file the sprite can take (the others
  // go to SkippedLines; those that import nothing stay, named in IdleLines) and applies
  // them to the companion frames afresh. A file that cannot be read, or whose every line points
  // outside the sprite, changes nothing (kq::Error).
  void LoadMappings(const std::filesystem::path &fileName);

  // name.kqf, name.import and, with shadows and a .kqs beside the target,
  // name_shadows.kqf beside the SHP. Every check comes before the first write.
  // progress counts the frames of the files written and may throw to stop, which
  // writes nothing.
  void Save(bool hasShadows, const TFrameProgress &progress = {});
  // The shadow pass alone; does nothing when the target has no .kqs file.
  void SaveShadowSprite(const std::filesystem::path &fileName);

  std::filesystem::path KqfFileName() const;
  std::filesystem::path ImportFileName() const;
  std::filesystem::path ShadowsFileName() const;
  std::filesystem::path ShadowChannelFileName() const;

  // Centres a w x h plane in a W x H one (rest zero); same size: unchanged.
  template <typename T> static std::vector<T> Centre(const std::vector<T> &plane, int w, int h, int W, int H);

private:
  // step is told after each sprite frame written, in order.
  using TStep = std::function<void()>;
  void CopyChannelFramesInto(const TKQ_File &channel, TKQF &sprite, int first, int count, int destFirst,
                             const TStep &step = {});
  void ImportFramesInto(TKQF &sprite, const TSHPMapping &mapping, const TStep &step = {});
  void ApplyMappingsTo(TKQF &sprite, const std::vector<TSHPMapping> &mappings, const TStep &step);
  void CheckDestinations(const std::vector<TSHPMapping> &mappings, int spriteFrames, const char *what) const;
  std::vector<TSHPMapping> ParsedLines() const;
  void ReadListBesideShp();
  // A .import file's lines into Lines, SkippedLines and IdleLines. Throws kq::Error
  // when the file cannot be read, or when refuseUseless and every line of it is
  // skipped, changing nothing.
  void ReadCheckedList(const std::filesystem::path &f, bool refuseUseless);
  std::unique_ptr<TKQF> NewSprite(const TKQ_File &channel) const;
  std::vector<uint8_t> SynthesiseZBuffer(const std::vector<uint8_t> &opacity, int width, int height) const;
  void Measure();
  std::unique_ptr<TKQ_File> LoadShadowChannel() const;
  std::unique_ptr<TKQF> BuildShadowSprite(const TKQ_File &shadows);
};

} // namespace kq
