#pragma once
// Level files built in code for the level-file tests: blocks written with
// the stream writers (BlockBytes nests sub-blocks), a small level with
// every field the file keeps set to something other than its default,
// and a level factory that counts the levels alive, so a test can tell
// that a failed load left none behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "ge_level.h"
#include "ge_managers.h"
#include "ge_player.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "map_support.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"
#include "zvmempool.h"

// The bytes a writer puts out.
template <class Fn>
std::string StreamBytes(Fn write) {
  std::ostringstream bytes;
  obstream out(bytes);
  write(out);
  return bytes.str();
}

// A block: header (tag, length, version, count) and the body as given.
inline std::string BlockBytes(const char (&tag)[5], int32_t version, int32_t count, const std::string& body) {
  return StreamBytes([&](obstream& out) {
    BLKHeaderEx header(out, ZVMakeID(tag), static_cast<int32_t>(body.size()), version, count);
    header.Write();
    out.Write(body.data(), static_cast<int32_t>(body.size()));
  });
}

// "MAP " holding one "PRIM" of that version: width and height in cells,
// texture set, light (vector, contrast, ambient), seeds (the local one only
// in version 2).
inline std::string MapBlockBytes(int32_t version, int32_t width, int32_t height, uint32_t global = 7,
                                 uint32_t local = 9,
                                 std::vector<float> light = {0.5f, -0.25f, 1.0f, 1.25f, 0.3f}) {
  const std::string record = StreamBytes([&](obstream& out) {
    out.WriteLONG(width);
    out.WriteLONG(height);
    out.WriteZVID(ZVMakeID("GRAS"));
    for (float f : light) out.WriteFLOAT(f);
    out.WriteDWORD(global);
    if (version == 2) out.WriteDWORD(local);
  });
  return BlockBytes("MAP ", 0, 1, BlockBytes("PRIM", version, 0, record));
}

// "MTER" with the given sub-blocks ("MVTX" and "MCEL" blocks).
inline std::string TerrainBytes(const std::vector<std::string>& parts) {
  std::string body;
  for (const std::string& p : parts) body += p;
  return BlockBytes("MTER", 0, static_cast<int32_t>(parts.size()), body);
}
inline std::string ArrayBytes(const char (&tag)[5], int32_t version, int32_t count, const std::string& records) {
  return BlockBytes(tag, 0, 1, BlockBytes("PRIM", version, count, records));
}

// Counts the levels the factory made that are still alive.
class CountedLevel : public GE_Level {
 public:
  CountedLevel(int32_t w, int32_t h, uint32_t set, const GLLight* light) : GE_Level(w, h, set, light) {
    InitObjectLists();
    ++sAlive;
  }
  ~CountedLevel() override { --sAlive; }
  static GE_Level* Make(int32_t w, int32_t h, uint32_t set, const GLLight* light) {
    return new CountedLevel(w, h, set, light);
  }
  static inline int32_t sAlive = 0;
};

class LevelFileTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    CountedLevel::sAlive = 0;
    mSavedFactory = Level_SetFactory(CountedLevel::Make);
  }
  void TearDown() override {
    Level_SetFactory(mSavedFactory);
    GE_MapIOManager::SetInstance(nullptr);
    GE_LevelManager::SetInstance(nullptr);
    GplAI::DeleteInstance();
    TempHomeTest::TearDown();
  }

  // 2 by 1 cells: players 0 and 2, a light, both seeds, a texture set,
  // heights 3.75 and -2.5, a painted cell and some fog.
  static std::unique_ptr<GE_Level> MakeLevel() {
    GLLight light{};
    light.vector = {0.5f, -0.25f, 1.0f};
    light.contrast = 1.25f;
    light.ambient = 0.3f;
    std::unique_ptr<GE_Level> level(Level_Create(64, 32, ZVMakeID("GRAS"), &light));
    level->SetGlobalUnitUniqueID(1234);
    level->SetLocalUnitUniqueID(0x80000010u);
    for (int32_t index : {0, 2}) {
      GE_Player* p = level->CreatePlayer(index);
      p->SetFaction(ZVMakeID("FC00") + static_cast<uint32_t>(index));
      p->SetType(10 + index);
      p->Attributes().Insert(ZVMakeID("GOLD"), 500 + index);
      p->Attributes().Insert(ZVMakeID("WOOD"), -3);
      p->GetDictionary().Set("Name", index == 0 ? "Ann" : "Bea");
      p->GetDictionary().Set("name", "lower");
    }
    Map* map = level->GetMap();
    map->SetVertexHeight({1, 0}, zvFixed::FromRaw(245760));  // 3.75
    map->SetVertexHeight({2, 1}, zvFixed::FromRaw(-163840));  // -2.5
    map->Vertex(0, 1)->visibility = 0x5;
    map->Cell(1, 0)->texture = {3, 0x23, 7, 1};
    map->CalculateIntensities(&level->GetLight(), nullptr);
    return level;
  }

  // The script engine's image now.
  static std::vector<uint8_t> ScriptImage() {
    void* block = nullptr;
    int32_t size = 0;
    GetGplAI()->SaveGameState(block, size);
    std::vector<uint8_t> image(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    DeallocMPPtr(block);
    return image;
  }

  static void ExpectSameLevel(GE_Level& a, GE_Level& b) {
    ASSERT_NE(a.GetMap(), nullptr);
    ASSERT_NE(b.GetMap(), nullptr);
    EXPECT_EQ(a.GetMap()->CellXCount(), b.GetMap()->CellXCount());
    EXPECT_EQ(a.GetMap()->CellYCount(), b.GetMap()->CellYCount());
    EXPECT_EQ(a.GetTerrainID(), b.GetTerrainID());
    for (auto f : {&GLLight::contrast, &GLLight::ambient}) EXPECT_EQ(a.GetLight().*f, b.GetLight().*f);
    EXPECT_EQ(a.GetLight().vector.x, b.GetLight().vector.x);
    EXPECT_EQ(a.GetLight().vector.y, b.GetLight().vector.y);
    EXPECT_EQ(a.GetLight().vector.z, b.GetLight().vector.z);
    EXPECT_EQ(a.GetGlobalUnitUniqueIDCurrentSeed(), b.GetGlobalUnitUniqueIDCurrentSeed());
    EXPECT_EQ(a.GetLocalUnitUniqueIDCurrentSeed(), b.GetLocalUnitUniqueIDCurrentSeed());
    for (int32_t i = 0; i < GE_Level::kMaxPlayers; ++i) {
      SCOPED_TRACE(i);
      GE_Player* p = a.GetPlayer(i);
      GE_Player* q = b.GetPlayer(i);
      ASSERT_EQ(p == nullptr, q == nullptr);
      if (!p) continue;
      EXPECT_EQ(p->GetIndex(), q->GetIndex());
      EXPECT_EQ(p->GetFaction(), q->GetFaction());
      EXPECT_EQ(p->GetType(), q->GetType());
      EXPECT_TRUE(std::equal(p->Attributes().Begin(), p->Attributes().End(), q->Attributes().Begin(),
                             q->Attributes().End()));
      EXPECT_EQ(p->GetDictionary().Count(), q->GetDictionary().Count());
      for (auto it = p->GetDictionary().Begin(); it != p->GetDictionary().End(); ++it) {
        const ZVString* v = q->GetDictionary().Find(it->first);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(*v == it->second);
      }
    }
    Map& m = *a.GetMap();
    Map& n = *b.GetMap();
    for (int32_t i = 0; i < m.TotalVertices(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(m.Vertex(0, 0)[i].height.v, n.Vertex(0, 0)[i].height.v);
      EXPECT_EQ(m.Vertex(0, 0)[i].light, n.Vertex(0, 0)[i].light);
      EXPECT_EQ(m.Vertex(0, 0)[i].visibility, n.Vertex(0, 0)[i].visibility);
    }
    for (int32_t i = 0; i < m.TotalCells(); ++i) {
      const MapCellTexture& s = m.Cell(0, 0)[i].texture;
      const MapCellTexture& t = n.Cell(0, 0)[i].texture;
      EXPECT_EQ((std::vector<int>{s.textureSet, s.part, s.variation, s.subIndex}),
                (std::vector<int>{t.textureSet, t.part, t.variation, t.subIndex}));
    }
  }

  // Loads bytes as a level file; the level in *level (owned by the caller).
  static int32_t LoadBytes(const std::string& bytes, std::unique_ptr<GE_Level>* level) {
    std::istringstream data(bytes);
    ibstream in(data);
    GE_Level* read = nullptr;
    const int32_t result = GE_MapIOManager::Instance()->LoadFromStream(&in, &read);
    level->reset(read);
    return result;
  }
  static std::string SaveBytes(GE_Level& level) {
    return StreamBytes([&](obstream& out) { EXPECT_EQ(GE_MapIOManager::Instance()->SaveToStream(&out, &level), 0); });
  }

  GE_LevelFactory mSavedFactory = nullptr;
};

// A 32-bit little-endian word of a byte string.
inline uint32_t WordAt(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}
