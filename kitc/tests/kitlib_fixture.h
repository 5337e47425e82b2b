#pragma once
// Kit sources compiled in a test: each source goes through its form into a
// resource set (so later sources find earlier resources, as in a kit run),
// and the set can be written as a library in a temporary home folder and
// opened with the resource manager, so the project's translators read back
// what kitc made.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dclip.h"
#include "kitcanvas.h"
#include "kitdriver.h"
#include "tempfolder_fixture.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvoffportmanager.h"

class KitLibTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    TempHomeTest::TearDown();
  }

  // A resource made elsewhere (a palette record from the test writers).
  void Put(uint32_t type, uint32_t id, const std::string& bytes) { ASSERT_TRUE(kit.Add({type, id, "", bytes})); }
  // Compiles a source given as text; the diagnostic when it fails.
  bool Compile(const std::string& path, uint32_t type, uint32_t id, const std::string& text, KitDiag* diag = nullptr) {
    KitSource src;
    src.path = path;
    src.text = text;
    src.type = type;
    src.id = id;
    src.lookup = &kit;
    std::vector<KitResource> out;
    KitDiag d;
    if (!KitCompileResources(src, out, d)) {
      if (diag) *diag = d;
      return false;
    }
    for (const KitResource& r : out) EXPECT_TRUE(kit.Add(r));
    return true;
  }
  // Compiles a whole file from a source.
  bool CompileFile(const std::string& path, const std::string& text, std::string& out, KitDiag* diag = nullptr) {
    KitSource src;
    src.path = path;
    src.text = text;
    src.lookup = &kit;
    KitDiag d;
    const bool ok = KitCompileFile(src, out, d);
    if (!ok && diag) *diag = d;
    return ok;
  }
  // Writes everything compiled so far as one library and opens it.
  ZVLibHeader* OpenKit() {
    ZVLibBuilder b;
    for (const KitResource& r : kit.All()) b.AddEntry(r.type, r.id, r.name.c_str(), r.bytes);
    const std::string name = "kit" + std::to_string(++mLibraries) + ".vrk";
    EXPECT_EQ(b.WriteFile(name.c_str()), 0);
    return ZVLibManager::Instance()->AddLibrary(name.c_str());
  }

  KitResourceSet kit;
  KitMemoryOffports mMemory;  // pictures read back need memory offports
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
  int32_t mLibraries = 0;
};
