#pragma once
// What the 3D object tests share: a fixture with a temporary home, the
// blitter tables, the resource manager and the 3D start-up; the writers of
// their libraries ("ZV3D" from the description builder, "IMAG" and "TILE"
// from theirs); a block splitter for the hand-made bad resources; and a
// shader that records what reaches its fillers.

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "zv3dobjdesc.h"
#include "zv3dobjdescbuilder.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvlibmanager.h"
#include "zvoffportmanager.h"
#include "zvshader.h"

inline const uint32_t kZV3D = ZVMakeID("ZV3D");
inline const uint32_t kIMAGType = ZVMakeID("IMAG");
inline const uint32_t kTILEType = ZVMakeID("TILE");

// The unit square (0,0,0) (1,0,0) (1,1,0) (0,1,0) as one quadrilateral.
inline Zv3DObjDescBuilder UnitQuad(bool smooth = true) {
  Zv3DObjDescBuilder b("quad");
  for (const gmVector3& p : {gmVector3(0, 0, 0), gmVector3(1, 0, 0), gmVector3(1, 1, 0), gmVector3(0, 1, 0)})
    b.Vertex(p[0], p[1], p[2]);
  b.Quad(0, 1, 2, 3).Smooth(smooth);
  return b;
}

// A 4 × 4 16-bit (5-6-5) sprite of one colour.
inline std::string SolidTile(uint16_t colour) { return ZVTestTileBytes(ZVTestSolid565(4, 4, colour)); }

// A resource as its blocks (tag and data), to reorder, patch or cut.
struct Zv3DBlock {
  std::string tag;
  std::string data;
};
inline std::vector<Zv3DBlock> SplitBlocks(const std::string& bytes) {
  std::vector<Zv3DBlock> blocks;
  for (size_t at = 0; at + 8 <= bytes.size();) {
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 4 + i])) << (8 * i);
    blocks.push_back({bytes.substr(at, 4), bytes.substr(at + 8, length)});
    at += 8 + length;
  }
  return blocks;
}
inline std::string JoinBlocks(const std::vector<Zv3DBlock>& blocks) {
  std::ostringstream text;
  obstream out(text);
  for (const Zv3DBlock& b : blocks) {
    out.Write(b.tag.data(), 4);
    out.WriteLONG(static_cast<int32_t>(b.data.size()));
    out.Write(b.data.data(), static_cast<int32_t>(b.data.size()));
  }
  return text.str();
}
// Little-endian words put into a block's data.
inline void PutWord(std::string& data, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>(v >> (8 * i));
}
inline void PutFloat(std::string& data, size_t at, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  PutWord(data, at, v);
}

// The log text written while it lives (logging switched on).
class LogCapture {
 public:
  LogCapture() : mSaved(GLErrLogLevel) {
    Text().clear();
    SetExternalErrLog([](const char* text) { Text() += text; });
    GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL | GLERRLOG_WARNINGS;
  }
  ~LogCapture() {
    GLErrLogLevel = mSaved;
    SetExternalErrLog(nullptr);
  }
  static std::string& Text() {
    static std::string text;
    return text;
  }

 private:
  uint32_t mSaved;
};

// A 5-6-5 shader that notes every half triangle before filling it.
class RecordingShader : public ZVSoftwareShader_565 {
 public:
  struct Half {
    uint32_t flags;
    uint32_t colour;
    ShaderVertex p[4];
  };
  std::vector<Half> halves;

#define ZV3D_RECORD(name)                                                                          \
  void name(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d) override {                \
    Note(t);                                                                                       \
    ZVSoftwareShader_565::name(t, c, d);                                                           \
  }
#define ZV3D_RECORD_Z(name)                                                                          \
  void name(const ShaderFlatTriangle* t, const ZVLRect* c, ZVOffport* d, const ZVShaderZBuffer* z) \
      override {                                                                                     \
    Note(t);                                                                                         \
    ZVSoftwareShader_565::name(t, c, d, z);                                                          \
  }
  ZV3D_RECORD(DrawGTFlatTriangle816)
  ZV3D_RECORD(DrawGTFlatTriangle16)
  ZV3D_RECORD(DrawFCFlatTriangle16)
  ZV3D_RECORD_Z(DrawFTFlatZBufTriangle816)
  ZV3D_RECORD_Z(DrawFTFlatZBufTriangle16)
  ZV3D_RECORD_Z(DrawFCFlatZBufTriangle816)
  ZV3D_RECORD_Z(DrawGCFlatZBufTriangle816)
  ZV3D_RECORD_Z(DrawGTFlatZBufTriangle816)
  ZV3D_RECORD_Z(DrawGTFlatZBufTriangle16)
#undef ZV3D_RECORD
#undef ZV3D_RECORD_Z

  // The shade the fillers saw at a point (a vertex of a triangle), or -1.
  float ShadeAt(float x, float y) const {
    for (const Half& h : halves)
      for (const ShaderVertex& v : h.p)
        if (v.x == x && v.y == y) return v.shade;
    return -1.0f;
  }

 private:
  void Note(const ShaderFlatTriangle* t) { halves.push_back({t->flags, t->colour, {*t->p0, *t->p1, *t->p2, *t->p3}}); }
};

// A home of its own, 5-6-5 blitter tables, the resource manager with the
// common translators, the 3D start-up and texture type 1 (load mode 4).
class Zv3DTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    InitZv3D(0);
    ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
    ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
  }
  void TearDown() override {
    StopRecording();
    ShutdownZv3D();
    ZVImage_Set3DCountsProc(nullptr);
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVOffportManager::SetAllocationType(mSavedType);
    ZVOffportManager::SetTextureType(mSavedTexture);
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    TempHomeTest::TearDown();
  }

  // Writes and opens the library.
  ZVLibHeader* Open(const ZVLibBuilder& b, const char* name = "objects.vrk") {
    EXPECT_EQ(b.WriteFile(name), 0);
    ZVLibHeader* lib = ZVLibManager::Instance()->AddLibrary(name);
    EXPECT_NE(lib, nullptr);
    return lib;
  }
  static ZVLibDataEntry* Entry(ZVLibHeader* lib, uint32_t type, uint32_t id) {
    return lib->FindDataEntry(type, id, ZVLIB_BY_ID);
  }

  // Swaps the shader for a recording one until the test ends.
  RecordingShader* Record() {
    auto* r = new RecordingShader;
    mSavedShader = gpSoftwareShader;
    gpSoftwareShader = r;
    return r;
  }
  void StopRecording() {
    if (!mSavedShader) return;
    delete gpSoftwareShader;
    gpSoftwareShader = mSavedShader;
    mSavedShader = nullptr;
  }

  ZVSoftwareShader* mSavedShader = nullptr;
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
  ZVOffportManager::TYPES mSavedType = ZVOffportManager::GetAllocationType();
  ZVOffportManager::TYPES mSavedTexture = ZVOffportManager::GetTextureType();
};
