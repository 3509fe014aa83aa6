// The SHP writer's codes and layouts, each read back by the reader.
#include "shp/core/ShpWriter.h"
#include "shp/EngineLoader.h"
#include "shp/core/Format40Encoder.h"
#include "shp/core/Format80Encoder.h"
#include "shp/core/SHP.h"
#include "shp/core/ZeroRunEncoder.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kq {
namespace {

using Bytes = std::vector<uint8_t>;

size_t Word(const Bytes &b, size_t at) {
  return static_cast<size_t>(b[at]) | (static_cast<size_t>(b[at + 1]) << 8);
}

// Walks a Format80 stream and checks what the decoder alone cannot: every copy reads
// only bytes written before it (no overlap with its own output), every absolute
// position is one a 16-bit word can hold, and the stream ends with the end command
// right after the plane is full. Returns the plane size it covers.
size_t CheckFormat80Commands(const Bytes &code) {
  size_t p = 0;
  size_t pos = 0;
  while (true) {
    EXPECT_LT(p, code.size()) << "no end command";
    if (p >= code.size())
      return pos;
    const uint8_t b = code[p++];
    if (b == 0x80) {
      EXPECT_EQ(p, code.size()) << "bytes after the end command";
      return pos;
    }
    if (b < 0x80) {
      const size_t count = static_cast<size_t>(b >> 4) + 3;
      const size_t distance = (static_cast<size_t>(b & 0x0F) << 8) | code[p++];
      EXPECT_GE(distance, count) << "near copy overlaps its output at " << pos;
      pos += count;
    } else if (b < 0xC0) {
      p += b & 0x3F;
      pos += b & 0x3F;
    } else if (b == 0xFE) {
      pos += Word(code, p);
      p += 3;
    } else {
      const size_t count = b == 0xFF ? Word(code, p) : static_cast<size_t>(b & 0x3F) + 3;
      const size_t source = Word(code, b == 0xFF ? p + 2 : p);
      p += b == 0xFF ? 4 : 2;
      EXPECT_LE(source + count, pos) << "absolute copy overlaps its output at " << pos;
      pos += count;
    }
  }
}

struct PlaneCase {
  std::string Name;
  Bytes Plane;
  size_t MaxCode; // 0: no bound
};

std::vector<PlaneCase> PlaneCases() {
  std::mt19937 rng(7);
  std::vector<PlaneCase> cases;
  cases.push_back({"one byte", {9}, 0});
  cases.push_back({"two bytes", {0, 5}, 0});
  cases.push_back(
      {"a 256 x 256 blank frame: a fill as long as a count can say, then one byte", Bytes(65536, 0), 7});
  cases.push_back({"a run longer than a fill can say", Bytes(65536 * 2 + 77, 3), 13});
  Bytes noise(5000);
  for (auto &v : noise)
    v = static_cast<uint8_t>(rng());
  cases.push_back({"noise costs at most one byte in 63 more", noise, 5000 + 5000 / 63 + 2});
  // A sprite-like frame: a figure of few colours on transparent rows, each row a
  // shifted copy of a few patterns.
  Bytes figure(96 * 72, 0);
  for (size_t y = 10; y < 60; ++y)
    for (size_t x = 20 + y % 7; x < 70; ++x)
      figure[y * 96 + x] = static_cast<uint8_t>(16 + (x * 3 + y / 4) % 12);
  cases.push_back({"a figure of repeating rows", figure, 1500});
  // Repeats further back than the near copy reaches and beyond the first 64 KiB,
  // where only the near copy reaches.
  Bytes far(150000, 0);
  for (size_t i = 0; i < far.size(); ++i)
    far[i] = static_cast<uint8_t>((i % 4093) < 300 ? rng() % 4 + 1 : (i * 7) % 251);
  cases.push_back({"a plane past 64 KiB", far, 0});
  Bytes period(3000);
  for (size_t i = 0; i < period.size(); ++i)
    period[i] = static_cast<uint8_t>(1 + i % 2);
  // The search looks 16 candidates deep (a speed bound), so copies of a two-byte period
  // reach back 32 bytes: about one command per 32 bytes.
  cases.push_back({"a two-byte period copies without overlapping itself", period, 300});
  return cases;
}

TEST(Format80Encoder, EveryPlaneDecodesToItselfWithCopiesThatDoNotOverlap) {
  TFormat80Encoder encoder; // one object for all, as the writer uses it
  for (const PlaneCase &c : PlaneCases()) {
    SCOPED_TRACE(c.Name);
    Bytes code;
    encoder.Encode(c.Plane, code);
    EXPECT_EQ(CheckFormat80Commands(code), c.Plane.size());
    Bytes decoded(c.Plane.size(), 0xEE);
    EXPECT_EQ(DecodeFormat80(code, decoded), c.Plane.size());
    EXPECT_TRUE(decoded == c.Plane);
    if (c.MaxCode != 0) {
      EXPECT_LE(code.size(), c.MaxCode);
    }
  }
  EXPECT_EQ(EncodeFormat80({}), Bytes{0x80});
}

TEST(Format40Encoder, EveryDeltaCoversThePlaneAndDecodesToTheTarget) {
  std::mt19937 rng(11);
  struct Case {
    std::string Name;
    Bytes Base, Target;
    size_t MaxCode;
  };
  std::vector<Case> cases;
  Bytes base(70000);
  for (auto &v : base)
    v = static_cast<uint8_t>(rng() % 7);
  cases.push_back({"no change: skips over the whole plane", base, base, 12});
  Bytes changed = base;
  for (size_t i = 100; i < 400; ++i)
    changed[i] = static_cast<uint8_t>(base[i] ^ 0x35); // one XOR value: a fill
  for (size_t i = 1000; i < 1050; ++i)
    changed[i] = static_cast<uint8_t>(rng()); // scattered: XOR bytes
  changed.back() = static_cast<uint8_t>(changed.back() + 1);
  cases.push_back({"a fill, XOR bytes and the last byte", base, changed, 120});
  Bytes noise(3000);
  for (auto &v : noise)
    v = static_cast<uint8_t>(rng());
  cases.push_back({"all different", Bytes(3000, 0), noise, 3000 + 3000 / 127 + 4});
  cases.push_back({"one byte", Bytes{4}, Bytes{9}, 5});
  TFormat40Encoder encoder;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    Bytes code{0x11};
    const size_t size = encoder.Encode(c.Base, c.Target, code);
    EXPECT_EQ(size, code.size() - 1);
    EXPECT_LE(size, c.MaxCode);
    EXPECT_EQ(Bytes(code.end() - 3, code.end()), (Bytes{0x80, 0, 0}));
    // Bytes no command reaches would keep 0xEE.
    Bytes decoded(c.Target.size(), 0xEE);
    DecodeFormat40(std::span<const uint8_t>(code).subspan(1), c.Base, decoded);
    EXPECT_TRUE(decoded == c.Target);
  }
}

TEST(ZeroRunEncoder, LinesDecodeToTheRectangleAndSayTheirLength) {
  // 4 x 2 at (1, 1) of a 6 x 3 canvas; 300 zeros need two runs.
  Bytes canvas(6 * 3, 0);
  canvas[7] = 5;
  canvas[10] = 6;
  Bytes out{0xAA};
  ASSERT_TRUE(EncodeZeroRuns(canvas.data(), 6, 1, 1, 4, 2, out));
  EXPECT_EQ(out, (Bytes{0xAA, 6, 0, 5, 0, 2, 6, 4, 0, 0, 4}));

  Bytes wide(300 + 2, 0);
  wide[300] = 9;
  out.clear();
  ASSERT_TRUE(EncodeZeroRuns(wide.data(), wide.size(), 0, 0, wide.size(), 1, out));
  EXPECT_EQ(out, (Bytes{9, 0, 0, 255, 0, 45, 9, 0, 1}));
  Bytes decoded(wide.size(), 0);
  DecodeZeroRuns(out, decoded, static_cast<int>(wide.size()), 1, 0, 0, static_cast<int>(wide.size()), 1);
  EXPECT_EQ(decoded, wide);

  // Alternating pixels and single zeros: 1.5 bytes a pixel, past 65535 for a long row.
  Bytes alternating(50000);
  for (size_t i = 0; i < alternating.size(); ++i)
    alternating[i] = static_cast<uint8_t>(i % 2);
  out = {1, 2};
  EXPECT_FALSE(EncodeZeroRuns(alternating.data(), alternating.size(), 0, 0, alternating.size(), 1, out));
  EXPECT_EQ(out, (Bytes{1, 2}));
}

TShpIndexFrames MakeFrames(int w, int h, std::vector<Bytes> planes) {
  TShpIndexFrames frames;
  frames.Width = w;
  frames.Height = h;
  frames.Frames = std::move(planes);
  return frames;
}

void ExpectReadsBack(const TShpIndexFrames &frames, TShpLayout layout, const Bytes &file) {
  TSHP shp;
  shp.LoadFromMemory(file);
  ASSERT_EQ(shp.SHPType, static_cast<uint8_t>(layout));
  EXPECT_FALSE(shp.HasTrailer);
  ASSERT_EQ(shp.Width, frames.Width);
  ASSERT_EQ(shp.Height, frames.Height);
  ASSERT_EQ(shp.FrameCount(), static_cast<int>(frames.Frames.size()));
  for (size_t f = 0; f < frames.Frames.size(); ++f) {
    const TSHPFrame &frame = shp.Frames[f];
    const Bytes &expected = frames.Frames[f];
    if (frame.Pixels.empty()) {
      EXPECT_TRUE(std::all_of(expected.begin(), expected.end(), [](uint8_t v) { return v == 0; })) << f;
    } else {
      EXPECT_TRUE(frame.Pixels == expected) << "frame " << f;
    }
  }
}

uint32_t U32(const Bytes &b, size_t at) {
  return static_cast<uint32_t>(Word(b, at) | (Word(b, at + 2) << 16));
}

size_t Offset24(const Bytes &b, size_t at) {
  return Word(b, at) | (size_t{b[at + 2]} << 16);
}

TEST(ShpWriter, BothLayoutsReadBackWithEveryIndex) {
  // 7 x 5: a dense frame, a sparse one, a blank one and the dense one again.
  Bytes dense(35), sparse(35, 0), blank(35, 0);
  for (size_t i = 0; i < dense.size(); ++i)
    dense[i] = static_cast<uint8_t>(1 + i);
  sparse[2 * 7 + 1] = 200;
  sparse[4 * 7 + 5] = 17;
  const TShpIndexFrames frames = MakeFrames(7, 5, {dense, sparse, blank, dense});
  for (TShpLayout layout : {TShpLayout::TiberianDawn, TShpLayout::TiberianSun}) {
    SCOPED_TRACE(ShpLayoutName(layout));
    const Bytes file = WriteShp(frames, layout);
    ExpectReadsBack(frames, layout, file);
    if (layout == TShpLayout::TiberianDawn) {
      // Each entry has data of its own; entry n holds the file size.
      EXPECT_NE(Offset24(file, 14), Offset24(file, 14 + 3 * 8));
      EXPECT_EQ(file[14 + 3], 0x80);
      EXPECT_EQ(Offset24(file, 14 + 4 * 8), file.size());
    } else {
      const auto header = [](size_t f) { return 8 + f * 24; };
      // Dense: raw rows over the whole canvas; sparse: zero-run lines over its box;
      // blank: no rectangle and no data, type 1; the dense frame again shares the first
      // one's rows.
      EXPECT_EQ(U32(file, header(0) + 8), 1u);
      EXPECT_EQ(U32(file, header(1) + 8), 3u);
      EXPECT_EQ(Word(file, header(1)), 1u);
      EXPECT_EQ(Word(file, header(1) + 2), 2u);
      EXPECT_EQ(Word(file, header(1) + 4), 5u);
      EXPECT_EQ(Word(file, header(1) + 6), 3u);
      Bytes empty(24, 0);
      empty[8] = 1;
      EXPECT_EQ(Bytes(file.begin() + static_cast<ptrdiff_t>(header(2)),
                      file.begin() + static_cast<ptrdiff_t>(header(3))),
                empty);
      EXPECT_EQ(U32(file, header(3) + 20), U32(file, header(0) + 20));
    }
  }
}

TEST(ShpWriter, TiberianDawnFramesAreKeyFramesOrDeltasChainedAsTheGamesChainThem) {
  // A figure moving one pixel a frame over a busy background: deltas are far smaller
  // than key frames. Frame 5 goes back to frame 0, frame 8 to frame 1.
  std::mt19937 rng(3);
  Bytes background(64 * 48);
  for (auto &v : background)
    v = static_cast<uint8_t>(rng() % 200 + 1);
  std::vector<Bytes> planes;
  for (int f = 0; f < 9; ++f) {
    Bytes plane = background;
    const int at = f == 5 ? 0 : f == 8 ? 1 : f;
    for (int y = 10; y < 20; ++y)
      for (int x = 10 + at; x < 20 + at; ++x)
        plane[static_cast<size_t>(y * 64 + x)] = 250;
    planes.push_back(plane);
  }
  const TShpIndexFrames frames = MakeFrames(64, 48, planes);
  const Bytes deltas = WriteShp(frames, TShpLayout::TiberianDawn);
  const Bytes keys = WriteShp(frames, TShpLayout::TiberianDawn, true);
  ExpectReadsBack(frames, TShpLayout::TiberianDawn, deltas);
  ExpectReadsBack(frames, TShpLayout::TiberianDawn, keys);
  EXPECT_LT(deltas.size() * 3, keys.size());
  const auto entry = [](size_t f) { return 14 + f * 8; };
  const auto data = [](const Bytes &file, size_t f) {
    return Bytes(file.begin() + static_cast<ptrdiff_t>(Offset24(file, 14 + f * 8)),
                 file.begin() + static_cast<ptrdiff_t>(Offset24(file, 14 + (f + 1) * 8)));
  };
  for (size_t f = 0; f < 9; ++f)
    EXPECT_EQ(keys[entry(f) + 3], 0x80) << f;
  // Equal key frames are encoded once and written twice.
  EXPECT_EQ(data(keys, 5), data(keys, 0));
  // Key frame 0, a delta over it starting the chain, then deltas over the frame before
  // naming the chain's first frame.
  EXPECT_EQ(deltas[entry(0) + 3], 0x80);
  EXPECT_EQ(deltas[entry(1) + 3], 0x40);
  EXPECT_EQ(Offset24(deltas, entry(1) + 4), Offset24(deltas, entry(0)));
  EXPECT_EQ(deltas[entry(1) + 7], 0x80);
  EXPECT_EQ(deltas[entry(2) + 3], 0x20);
  EXPECT_EQ(Offset24(deltas, entry(2) + 4), 1u);
  EXPECT_EQ(deltas[entry(2) + 7], 0x48);
  // Frame 5, equal to the key frame, is a delta of no change over it: skips and the end.
  EXPECT_EQ(deltas[entry(5) + 3], 0x40);
  EXPECT_LE(data(deltas, 5).size(), 12u);
  // A delta over a named key frame means the same anywhere: frame 8 repeats frame 1's
  // code at an offset of its own.
  EXPECT_EQ(deltas[entry(8) + 3], 0x40);
  EXPECT_EQ(data(deltas, 8), data(deltas, 1));
  EXPECT_NE(Offset24(deltas, entry(8)), Offset24(deltas, entry(1)));
}

// Sprites that the engine's loaders refused when frames shared data, when a Tiberian
// Sun file began with a frame without data, or when a delta's key frame lay past 64 KiB.
struct EngineCase {
  std::string Name;
  int Width, Height;
  std::vector<Bytes> Planes;
};

std::vector<EngineCase> EngineCases() {
  std::mt19937 rng(17);
  const auto noise = [&](int w, int h, int colours) {
    Bytes plane(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (auto &v : plane)
      v = static_cast<uint8_t>(rng() % static_cast<unsigned>(colours) + 1);
    return plane;
  };
  // A figure of a few colours at (x, y) on a transparent w x h canvas.
  const auto figure = [](int w, int h, int x, int y, int size, uint8_t colour) {
    Bytes plane(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int r = y; r < std::min(h, y + size); ++r)
      for (int c = x; c < std::min(w, x + size); ++c)
        plane[static_cast<size_t>(r * w + c)] = static_cast<uint8_t>(colour + (r + c) % 3);
    return plane;
  };
  std::vector<EngineCase> cases;
  cases.push_back(
      {"an empty first frame", 30, 24, {Bytes(720, 0), figure(30, 24, 3, 4, 9, 40), Bytes(720, 0)}});
  cases.push_back({"all frames empty", 30, 24, std::vector<Bytes>(6, Bytes(720, 0))});
  const Bytes a = figure(30, 24, 2, 2, 10, 16);
  const Bytes b = figure(30, 24, 12, 8, 10, 60);
  const Bytes c = noise(30, 24, 200);
  cases.push_back({"repeated frames", 30, 24, {a, b, a, a, b, c, a, c, c}});
  std::vector<Bytes> distinct;
  for (int k = 0; k < 50; ++k)
    distinct.push_back(figure(24, 24, k % 14, k / 5, 8, static_cast<uint8_t>(32 + k)));
  std::vector<Bytes> many;
  for (int f = 0; f < 500; ++f)
    many.push_back(distinct[static_cast<size_t>((f * 7) % 50)]);
  cases.push_back({"500 frames of 50 distinct", 24, 24, many});
  // Key frames of noise: the second starts far past 64 KiB, and so would a delta's
  // reference to it.
  const Bytes first = noise(1024, 1024, 6);
  Bytes firstChanged = first;
  firstChanged[5000] = 250;
  const Bytes second = noise(1024, 1024, 6);
  Bytes secondChanged = second;
  secondChanged[700000] = 251;
  cases.push_back({"a 1024 x 1024 key frame followed by deltas",
                   1024,
                   1024,
                   {first, firstChanged, second, secondChanged, secondChanged}});
  cases.push_back({"odd sizes", 7, 5, {noise(7, 5, 3), figure(7, 5, 1, 1, 3, 20), figure(7, 5, 0, 4, 1, 9)}});
  cases.push_back({"one pixel", 1, 1, {Bytes{0}, Bytes{5}, Bytes{5}}});
  cases.push_back(
      {"odd rectangles on an even canvas", 86, 9, {figure(86, 9, 3, 1, 5, 70), noise(86, 9, 250)}});
  return cases;
}

TEST(ShpWriter, EveryFileLoadsInTheEngineByItsRules) {
  for (const EngineCase &c : EngineCases()) {
    const TShpIndexFrames frames = MakeFrames(c.Width, c.Height, c.Planes);
    for (const auto &[layout, keyFramesOnly] :
         {std::pair{TShpLayout::TiberianDawn, false}, std::pair{TShpLayout::TiberianDawn, true},
          std::pair{TShpLayout::TiberianSun, false}}) {
      SCOPED_TRACE(c.Name + ", " + ShpLayoutName(layout) + (keyFramesOnly ? ", key frames only" : ""));
      const Bytes file = WriteShp(frames, layout, keyFramesOnly);
      ExpectReadsBack(frames, layout, file);
      try {
        const kqtest::TEngineShp engine = kqtest::EngineLoadShp(file);
        EXPECT_EQ(engine.Layout, static_cast<int>(layout));
        ASSERT_EQ(engine.Frames.size(), c.Planes.size());
        for (size_t f = 0; f < c.Planes.size(); ++f)
          EXPECT_TRUE(engine.Frames[f] == c.Planes[f]) << "frame " << f;
      } catch (const kqtest::TEngineRefusal &e) {
        ADD_FAILURE() << "refused: " << e.what();
      }
      if (layout == TShpLayout::TiberianDawn) {
        // No delta names a key frame by more than the 16 bits readers take.
        for (size_t f = 0; f < c.Planes.size(); ++f)
          if (file[14 + f * 8 + 3] == 0x40) {
            EXPECT_LE(Offset24(file, 14 + f * 8 + 4), 0xFFFFu) << "frame " << f;
          }
      } else {
        for (size_t f = 0; f < c.Planes.size(); ++f)
          if (U32(file, 8 + f * 24 + 20) == 0) {
            EXPECT_EQ(file[8 + f * 24 + 8], 1) << "frame " << f << " without data";
          }
      }
    }
  }
}

TEST(EngineLoader, RefusesWhatTheEngineRefuses) {
  // The reader in the test is only worth what it refuses: frames sharing an offset, a
  // reference whose 16 bits name no frame, and a Tiberian Sun file starting with a 0 x 0
  // frame of type 0.
  Bytes base(64);
  for (size_t i = 0; i < base.size(); ++i)
    base[i] = static_cast<uint8_t>(i * 37 % 251 + 1);
  Bytes changed = base;
  changed[3] ^= 1;
  const Bytes td = WriteShp(MakeFrames(8, 8, {base, changed}), TShpLayout::TiberianDawn);
  ASSERT_EQ(td[22 + 3], 0x40);
  ASSERT_NO_THROW(kqtest::EngineLoadShp(td));
  Bytes shared = td;
  std::copy_n(shared.begin() + 14, 3, shared.begin() + 22);
  EXPECT_THROW(kqtest::EngineLoadShp(shared), kqtest::TEngineRefusal);
  Bytes reference = td;
  reference[22 + 6] = 1; // the engine reads the low 16 bits only
  EXPECT_NO_THROW(kqtest::EngineLoadShp(reference));
  reference[22 + 4] = static_cast<uint8_t>(reference[22 + 4] + 1);
  EXPECT_THROW(kqtest::EngineLoadShp(reference), kqtest::TEngineRefusal);

  Bytes ts = WriteShp(MakeFrames(4, 4, {Bytes(16, 0), Bytes(16, 3)}), TShpLayout::TiberianSun);
  ASSERT_NO_THROW(kqtest::EngineLoadShp(ts));
  ts[8 + 8] = 0;
  EXPECT_THROW(kqtest::EngineLoadShp(ts), kqtest::TEngineRefusal);
}

TEST(ShpWriter, RawRowsEndingInTheTrailerMarkAreNotTakenForATrailer) {
  // One 40 x 20 frame of raw rows whose last six indices spell the trailer's mark.
  Bytes plane(40 * 20);
  for (size_t i = 0; i < plane.size(); ++i)
    plane[i] = static_cast<uint8_t>(1 + i % 200);
  const uint8_t mark[6] = {0, 'E', 'X', 'T', 'R', 'A'};
  std::copy(std::begin(mark), std::end(mark), plane.end() - 6);
  const TShpIndexFrames frames = MakeFrames(40, 20, {plane});
  const Bytes file = WriteShp(frames, TShpLayout::TiberianSun);
  ExpectReadsBack(frames, TShpLayout::TiberianSun, file);
}

TEST(ShpWriter, SizesAndCountsOutsideTheFormatAreRefused) {
  struct Case {
    int64_t Width, Height, Frames;
    const char *Message;
  };
  for (const Case &c : {Case{0, 5, 1, "has nothing to write"}, Case{5, 0, 1, "has nothing to write"},
                        Case{65536, 5, 1, "larger than an SHP file holds"},
                        Case{5, 70000, 1, "larger than an SHP file holds"}, Case{5, 5, 0, "without frames"},
                        Case{5, 5, 65536, "more than an SHP file"}}) {
    for (TShpLayout layout : {TShpLayout::TiberianDawn, TShpLayout::TiberianSun}) {
      try {
        CheckShpFits(c.Width, c.Height, c.Frames, layout);
        ADD_FAILURE() << c.Width << " x " << c.Height << ", " << c.Frames << " frames accepted";
      } catch (const Error &e) {
        EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
      }
    }
  }
  EXPECT_NO_THROW(CheckShpFits(65535, 65535, 65535, TShpLayout::TiberianSun));
  // A plane of the wrong size is refused, not read past.
  EXPECT_THROW(WriteShp(MakeFrames(4, 4, {Bytes(15)}), TShpLayout::TiberianDawn), Error);
}

} // namespace
} // namespace kq
