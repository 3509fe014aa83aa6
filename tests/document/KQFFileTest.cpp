/*
 * Saves documents as KQF and reads them back, checking the writer's exact bytes and what a full
 * load, a preview load and the outline reader make of them. The byte checks pin down the layout: a
 * 20-byte header, an 8-byte table entry per frame and a flag byte per record. Depth planes follow
 * when any frame has depths, then the layer planes, then an extra-points block only when some
 * frame has points. Cut and absurd files must throw an Error and leave the document without
 * frames.
 */
#include "base/Error.h"
#include "document/KQF.h"
#include "document/KQFLayout.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace kq;
namespace fs = std::filesystem;

namespace {

// Builds a w x h document of `frames` frames; layer 1 of every frame gets zeroed planes, which
// also makes it visible.
std::unique_ptr<TKQF> NewDoc(uint16_t w, uint16_t h, int frames) {
  auto doc = std::make_unique<TKQF>(w, h);
  doc->AddFrames(frames);
  for (auto &f : doc->Frames)
    doc->EnsureLayerPlanes(f->Layers[1]);
  return doc;
}

// A sprite with several layers, planes on some frames only, extra points, odd values.
std::unique_ptr<TKQF> RichDoc() {
  // Frame i gets i extra layers, so the frames hold 1, 2 and 3 layers. Pixels follow seed * 31 + 7
  // kept to 16 bits, and alpha takes bits 3 to 10 of the same value.
  auto doc = NewDoc(5, 3, 3);
  uint16_t seed = 1;
  for (int i = 0; i < 3; ++i) {
    TKQFFrame &f = doc->GetFrame(i);
    doc->AddLayers(f, static_cast<uint8_t>(i));
    for (uint8_t j = 1; j <= f.LayerCount(); ++j) {
      TKQFLayer &l = f.Layers[j];
      doc->EnsureLayerPlanes(l);
      for (size_t k = 0; k < l.Pixels.size(); ++k) {
        l.Pixels[k] = seed = static_cast<uint16_t>(seed * 31 + 7);
        l.Alpha[k] = static_cast<uint8_t>(seed >> 3);
      }
    }
    f.CurrentLayer = f.LayerCount();
    f.Dirty = true;
  }
  doc->GetFrame(2).Layers[2].Visible = false;
  // 15 is the 5 x 3 plane size; side colours only on frame 1 and depths only on frame 2 test how
  // missing planes are filled in on reading.
  doc->GetFrame(1).SideCols.assign(15, 3);
  doc->GetFrame(2).ZBuffer.assign(15, 77);
  doc->GetFrame(1).SetExtraPoints({{1, -2, 3}, {-4, 5, -6}});
  return doc;
}

void ExpectSameFrames(TKQF &a, TKQF &b) {
  ASSERT_EQ(a.FrameCount(), b.FrameCount());
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  for (int i = 0; i < a.FrameCount(); ++i) {
    TKQFFrame &fa = a.GetFrame(i);
    TKQFFrame &fb = b.GetFrame(i);
    ASSERT_EQ(fa.LayerCount(), fb.LayerCount());
    EXPECT_EQ(fa.CurrentLayer, fb.CurrentLayer);
    EXPECT_EQ(fa.ExtraData, fb.ExtraData);
    for (uint8_t j = 0; j <= fa.LayerCount(); ++j) {
      // GetLayer rebuilds a dirty composite for layer 0, so the Alpha and Visible read next for
      // that index are the rebuilt ones.
      EXPECT_EQ(a.GetLayer(fa, j).Pixels, b.GetLayer(fb, j).Pixels) << i << "/" << int(j);
      EXPECT_EQ(fa.Layers[j].Alpha, fb.Layers[j].Alpha);
      EXPECT_EQ(fa.Layers[j].Visible, fb.Layers[j].Visible);
    }
  }
}

} // namespace

TEST(KQFFile, PlainDocumentHasTheDocumentedSize) {
  kqtest::TempDir dir;
  auto doc = NewDoc(100, 100, 8);
  doc->SaveToFile(dir / "a.kqf");
  EXPECT_EQ(doc->FileName, (dir / "a.kqf").string());
  const auto bytes = kqtest::ReadAll(dir / "a.kqf");
  // 20 header bytes + 8 table bytes per frame (64) + one flag byte per record (16) make 100. Then
  // come 16 records of 10000 pixels at 2 colour bytes and 1 alpha byte each, 480000 bytes.
  ASSERT_EQ(bytes.size(), 480100u);
  // Magic, width 100, height 100, 8 frames, then the record count 16 as a 32-bit value: a
  // composite and one layer per frame.
  const uint8_t head[] = {'K', 'Q', 'F', 0, 100, 0, 100, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), head, 20), 0);
  // Frame table: layer count 1, current 1, first record 0, 2, 4, ...
  EXPECT_EQ(bytes[20 + 8 * 3 + 0], 1);
  EXPECT_EQ(bytes[20 + 8 * 3 + 1], 1);
  EXPECT_EQ(bytes[20 + 8 * 3 + 4], 6);
  // Flags: the writer gives the composite its planes, which marks it visible too.
  EXPECT_EQ(bytes[84], 1);
  EXPECT_EQ(bytes[85], 1);

  doc->GetFrame(3).SetExtraPoints({{1, 2, 3}});
  doc->SaveToFile(dir / "b.kqf");
  const auto grown = kqtest::ReadAll(dir / "b.kqf");
  // The block after the planes holds a 16-bit size per frame (frame 3's is 6), then the 32-bit
  // value 6 matching their sum, then the point's X, Y and Z as 16-bit little-endian values.
  ASSERT_EQ(grown.size(), 480100u + 16 + 4 + 6);
  const uint8_t sizes[] = {0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 1, 0, 2, 0, 3, 0};
  EXPECT_EQ(std::memcmp(grown.data() + 480100, sizes, sizeof sizes), 0);
}

TEST(KQFFile, EmptyDocumentIsTheBareHeader) {
  kqtest::TempDir dir;
  TKQF doc(7, 9);
  doc.SaveToFile(dir / "e.kqf");
  const auto bytes = kqtest::ReadAll(dir / "e.kqf");
  // With no frames, the record count and the table are empty, so the file is only the 20-byte
  // header.
  const std::vector<uint8_t> expect = {'K', 'Q', 'F', 0, 7, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(bytes, expect);
  auto back = TKQF::CreateFromFile(dir / "e.kqf", false);
  EXPECT_EQ(back->FrameCount(), 0);
  EXPECT_EQ(back->Width, 7);
}

TEST(KQFFile, RoundTripKeepsEverything) {
  kqtest::TempDir dir;
  auto doc = RichDoc();
  doc->SaveToFile(dir / "r.kqf");
  auto back = TKQF::CreateFromFile(dir / "r.kqf", false);
  ExpectSameFrames(*doc, *back);
  for (auto &f : back->Frames)
    EXPECT_FALSE(f->Dirty);
  // Planes that only some frames had come back on every frame, zero where missing.
  EXPECT_EQ(back->GetFrame(0).SideCols, std::vector<uint8_t>(15, 0));
  EXPECT_EQ(back->GetFrame(1).SideCols, std::vector<uint8_t>(15, 3));
  EXPECT_EQ(back->GetFrame(1).ZBuffer, std::vector<uint8_t>(15, 0));
  EXPECT_EQ(back->GetFrame(2).ZBuffer, std::vector<uint8_t>(15, 77));
  // Writing what was read gives the same bytes.
  back->SaveToFile(dir / "r2.kqf");
  EXPECT_EQ(kqtest::ReadAll(dir / "r.kqf"), kqtest::ReadAll(dir / "r2.kqf"));

  // The outline tells what the document read from the file holds, planes aside.
  const TKQFOutline outline = ReadKQFOutline(dir / "r.kqf");
  EXPECT_TRUE(outline.HasMagic);
  EXPECT_EQ(outline.Width, back->Width);
  EXPECT_EQ(outline.Height, back->Height);
  EXPECT_TRUE(outline.HasSide);
  EXPECT_TRUE(outline.HasZ);
  ASSERT_EQ(outline.FrameCount, back->FrameCount());
  ASSERT_EQ(outline.Frames.size(), back->Frames.size());
  for (int i = 0; i < back->FrameCount(); ++i) {
    const TKQFFrame &f = back->GetFrame(i);
    EXPECT_EQ(outline.Frames[i].LayerCount, f.LayerCount()) << i;
    EXPECT_EQ(outline.Frames[i].CurrentLayer, f.CurrentLayer) << i;
    EXPECT_EQ(outline.Frames[i].ExtraData, f.ExtraData) << i;
  }
}

TEST(KQFFile, ZBufferOnOneFrameWritesAPlaneForEveryFrame) {
  kqtest::TempDir dir;
  auto doc = NewDoc(4, 4, 3);
  doc->GetFrame(2).ZBuffer.assign(16, 9);
  doc->SaveToFile(dir / "z.kqf");
  const auto bytes = kqtest::ReadAll(dir / "z.kqf");
  // Byte 16 stays 0 because no frame has side colours; byte 17 is set because frame 2 has depths.
  EXPECT_EQ(bytes[16], 0);
  EXPECT_EQ(bytes[17], 1);
  // The depth planes, 16 bytes per frame, start right after the table (3 x 8) and the 6 record
  // flags, before the layer planes.
  const size_t zStart = 20 + 3 * 8 + 6;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + zStart, bytes.begin() + zStart + 32),
            std::vector<uint8_t>(32, 0));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + zStart + 32, bytes.begin() + zStart + 48),
            std::vector<uint8_t>(16, 9));
  auto back = TKQF::CreateFromFile(dir / "z.kqf", false);
  for (auto &f : back->Frames)
    EXPECT_EQ(f->ZBuffer.size(), 16u);
  // No frame had side colours, so no side plane is written and none comes back.
  EXPECT_TRUE(back->GetFrame(0).SideCols.empty());
}

TEST(KQFFile, PreviewTakesOnlyTheFirstComposite) {
  kqtest::TempDir dir;
  auto doc = NewDoc(6, 5, 5);
  for (int i = 0; i < 5; ++i) {
    TKQFFrame &f = doc->GetFrame(i);
    doc->AddLayers(f, 2);
    for (uint8_t j = 1; j <= 3; ++j) {
      doc->EnsureLayerPlanes(f.Layers[j]);
      // Layer j is opaque only at index j, with value 100 i + j, so at index 3 only layer 3 paints
      // and frame 0's composite holds 3.
      f.Layers[j].Pixels[static_cast<size_t>(j)] = static_cast<uint16_t>(100 * i + j);
      f.Layers[j].Alpha[static_cast<size_t>(j)] = 255;
    }
    f.CurrentLayer = 2;
    f.Dirty = true;
    f.SetExtraPoints({{1, 1, 1}});
  }
  doc->SaveToFile(dir / "p.kqf");
  TKQF full;
  full.LoadFromFile(dir / "p.kqf");
  // Preview keeps only frame 0, with its composite planes and current layer. Layer 1 gets no
  // planes and no extra points are read, though the file holds 3 layers and points on every frame.
  auto preview = TKQF::CreateFromFile(dir / "p.kqf", true);
  ASSERT_EQ(preview->FrameCount(), 1);
  TKQFFrame &f = preview->GetFrame(0);
  EXPECT_EQ(f.LayerCount(), 1);
  EXPECT_EQ(f.CurrentLayer, 2);
  EXPECT_TRUE(f.Layers[1].Pixels.empty());
  EXPECT_TRUE(f.ExtraData.empty());
  EXPECT_EQ(f.Layers[0].Pixels, full.GetFrame(0).Layers[0].Pixels);
  EXPECT_EQ(f.Layers[0].Alpha, full.GetFrame(0).Layers[0].Alpha);
  EXPECT_EQ(f.Layers[0].Pixels[3], 3);
}

TEST(KQFFile, WrongMagicGivesADocumentWithoutFrames) {
  kqtest::TempDir dir;
  auto doc = NewDoc(4, 4, 2);
  doc->SaveToFile(dir / "m.kqf");
  auto bytes = kqtest::ReadAll(dir / "m.kqf");
  // Byte 3 is the zero after 'KQF'; changing it breaks the magic.
  bytes[3] = 'X';
  kqtest::WriteAll(dir / "m.kqf", bytes);
  TKQF back(11, 12);
  back.AddFrames(3);
  // A file without the magic raises no Error here: the frames are dropped, while width 11 stays as
  // it was.
  back.LoadFromFile(dir / "m.kqf");
  EXPECT_EQ(back.FrameCount(), 0);
  EXPECT_EQ(back.Width, 11);
  EXPECT_FALSE(ReadKQFOutline(dir / "m.kqf").HasMagic);
  kqtest::WriteAll(dir / "tiny.kqf", {'K', 'Q'});
  back.LoadFromFile(dir / "tiny.kqf");
  EXPECT_EQ(back.FrameCount(), 0);
}

TEST(KQFFile, DamagedFilesFailClearlyAtEveryCut) {
  kqtest::TempDir dir;
  auto doc = RichDoc();
  doc->SaveToFile(dir / "d.kqf");
  const auto bytes = kqtest::ReadAll(dir / "d.kqf");
  // Every cut fails with the file's name, except a cut exactly where the extra block
  // begins (a valid file without points); preview mode never reads the extra block. The
  // outline, which reads no plane, fails where the whole document fails.
  const size_t dataEnd = bytes.size() - (3 * 2 + 4 + 12);
  // Cuts start at 4 because a file cut inside the magic counts as a foreign file, which loads
  // without an Error, as the 2-byte file in the wrong-magic test shows.
  for (size_t cut = 4; cut < bytes.size(); ++cut) {
    kqtest::WriteAll(dir / "cut.kqf",
                     std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    for (bool preview : {false, true}) {
      TKQF back;
      back.PreviewOnly = preview;
      const bool loads = cut == dataEnd || (preview && cut > dataEnd);
      try {
        back.LoadFromFile(dir / "cut.kqf");
        EXPECT_TRUE(loads) << "cut at " << cut << " loaded";
      } catch (const Error &e) {
        EXPECT_FALSE(loads) << "cut at " << cut << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find("cut.kqf"), std::string::npos);
        EXPECT_EQ(back.FrameCount(), 0);
      }
    }
    try {
      ReadKQFOutline(dir / "cut.kqf");
      EXPECT_EQ(cut, dataEnd) << "the outline of a cut at " << cut << " was read";
    } catch (const Error &e) {
      EXPECT_NE(cut, dataEnd) << e.what();
      EXPECT_NE(std::string(e.what()).find("cut.kqf"), std::string::npos);
    }
  }
}

TEST(KQFFile, AbsurdHeadersAreRefusedBeforeAllocating) {
  kqtest::TempDir dir;
  struct Case {
    const char *name;
    uint16_t w, h, frames;
    uint32_t records;
    std::vector<uint8_t> table;
  };
  // A 65535 x 65535 canvas needs 3 bytes per pixel per record, nearly 26 GB for 2 records. A layer
  // count of 3 needs 4 records with the composite, but only 2 are declared. A count of 0 must be
  // refused too.
  const Case cases[] = {
      {"huge canvas", 65535, 65535, 1, 2, {1, 1, 0, 0, 0, 0, 0, 0}},
      {"huge record count", 10, 10, 1, 0xFFFFFFFF, {1, 1, 0, 0, 0, 0, 0, 0}},
      {"layer counts past R", 1, 1, 1, 2, {3, 1, 0, 0, 0, 0, 0, 0}},
      {"layer count 0", 1, 1, 1, 2, {0, 1, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> bytes = {'K', 'Q', 'F', 0};
    auto put16 = [&](uint16_t v) {
      bytes.push_back(static_cast<uint8_t>(v));
      bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(c.w);
    put16(c.h);
    put16(c.frames);
    put16(0);
    put16(static_cast<uint16_t>(c.records));
    put16(static_cast<uint16_t>(c.records >> 16));
    put16(0);
    put16(0);
    bytes.insert(bytes.end(), c.table.begin(), c.table.end());
    // Enough data for the small cases to reach the layer checks.
    bytes.resize(bytes.size() + 64, 0);
    kqtest::WriteAll(dir / "bad.kqf", bytes);
    TKQF back;
    EXPECT_THROW(back.LoadFromFile(dir / "bad.kqf"), Error) << c.name;
    EXPECT_EQ(back.FrameCount(), 0) << c.name;
    EXPECT_THROW(ReadKQFOutline(dir / "bad.kqf"), Error) << c.name;
  }
}

TEST(KQFFile, FailedSaveKeepsTheOldFileAndTooManyFramesAreRefused) {
  kqtest::TempDir dir;
  auto doc = NewDoc(2, 2, 1);
  doc->SaveToFile(dir / "keep.kqf");
  const auto before = kqtest::ReadAll(dir / "keep.kqf");
  TKQF big(1, 1);
  // The header keeps the frame count in 16 bits, so 65536 frames cannot be written, and the
  // refused save must leave keep.kqf as it was.
  big.AddFrames(65536);
  EXPECT_THROW(big.SaveToFile(dir / "keep.kqf"), Error);
  EXPECT_EQ(kqtest::ReadAll(dir / "keep.kqf"), before);
}

TEST(KQFFile, MissingFileIsAClearError) {
  kqtest::TempDir dir;
  TKQF doc;
  try {
    doc.LoadFromFile(dir / "nope.kqf");
    FAIL();
  } catch (const Error &e) {
    EXPECT_NE(std::string(e.what()).find("nope.kqf"), std::string::npos);
  }
  // FileName takes the path even though the load failed.
  EXPECT_EQ(doc.FileName, (dir / "nope.kqf").string());
}
