// "ZV3D" 3D object descriptions come from library files. The input is one
// "ZV3D" resource (ID 1) in a library beside the texture image "IMAG" 300
// (set 0x10: subset 0 one sprite, subset 1 two sprites animating) and its
// "TILE" sprites. A description the translator loads is shown by an
// isometric object under a few angles: processed, drawn with a z-buffer,
// measured, hit-tested, its textures animated; it is written, and reading
// what was written must give a description that writes the same bytes; a
// copy is edited and cleaned.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "tile_writer.h"
#include "zv3dobj.h"
#include "zv3dobjdesc.h"
#include "zv3dview.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvclock.h"
#include "zvfilesystem.h"
#include "zvimagebuilder.h"
#include "zviso3dobj.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 48;

// Shared by all inputs: SetUpOnce fills it on the first one and TearDown empties it at exit.
struct World {
  std::string home;
  ZVOffport* surface = nullptr;
  Obj3dView* view = nullptr;
  std::string image;
  std::string tiles[2];
  FILE* sink = nullptr;  // DumpInfo's report goes nowhere
};

// The static is first built inside SetUpOnce, before that registers TearDown. Exit work runs in
// reverse order, so the World still exists when TearDown uses it.
World& W() {
  static World w;
  return w;
}

void TearDown() {
  World& w = W();
  ShutdownZv3D();
  ZVLibManager::SetInstance(nullptr);
  // The z-buffer is reached through the view, so it has to go before the view does.
  if (w.view) {
    DisposeZBuffer(w.view->zBuffer);
    DeallocMPPtr(w.view);
  }
  delete w.surface;
  if (w.sink) std::fclose(w.sink);
  ZVOffportManager::Release();
  ZVBlitter_Shutdown();
  // With an error code, a folder that cannot be removed does not throw during exit.
  std::error_code ec;
  if (!w.home.empty()) std::filesystem::remove_all(w.home, ec);
}

std::string Tile(uint16_t colour) { return ZVTestTileBytes(ZVTestSolid565(4, 4, colour)); }

void SetUpOnce() {
  World& w = W();
  // A filled home marks the setup as done, so later inputs return here.
  if (!w.home.empty()) return;
  char pattern[] = "/tmp/fuzz_zv3dXXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  w.home = std::string(pattern) + "/";
  // These globals point into the string's own buffer, so home must not be changed after this.
  pLinuxHomeDirectory = w.home.c_str();
  pLinuxSavePath = w.home.c_str();
  pLinuxDataDirectory = nullptr;
  ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  glUsePixFormat = 3;
  glUsePixDepth = 16;
  ZVBlitter_Init(0, 0);
  ZVLibManager_InitCommonProcessing();
  InitZv3D(0);
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
  // The clock is driven by hand, so animation does not depend on real time. It is set only here:
  // the steps Show adds carry over from one input to the next.
  ZVMilliTick_SetTestTime(1000);
  w.surface = new ZVOffport(kWidth, kHeight, 3);
  w.surface->Lock();
  w.view = Create3DView(0.75f, 0);
  if (!w.view) std::abort();
  w.view->surface = w.surface;
  w.view->clipRect = ZVLRect{0, 0, kWidth, kHeight};
  // Puts the origin in the middle of the surface: x runs from -32 to 32 and y from -24 to 24, for
  // 64 by 48 pixels.
  w.view->viewRect = ZVLRect{-32, -24, kWidth - 32, kHeight - 24};
  w.view->zBuffer = AllocateZBuffer(kWidth, kHeight, 32);
  ZVImageBuilder image;
  image.Set(0x10).Subset().Frame({ZVImageBuilder::Sprite(50)});
  image.Subset().Frame({ZVImageBuilder::Sprite(50)}).Frame({ZVImageBuilder::Sprite(51)});
  image.CurrentSubset()->SetAnimation(2, 1, 100, 0, 0);
  w.image = image.ToBytes();
  // In 5-6-5 pixels 0xF800 has only the red bits set and 0x001F only the blue ones.
  w.tiles[0] = Tile(0xF800);
  w.tiles[1] = Tile(0x001F);
  w.sink = std::fopen("/dev/null", "w");
  std::atexit(TearDown);
}

std::string Written(const Zv3DObjDesc& d) {
  std::ostringstream text;
  obstream out(text);
  if (!d.Serialize(out)) __builtin_trap();
  return text.str();
}

// Runs the object through all its drawing and query calls. Results are mostly ignored, since the
// point is that no call faults whatever was loaded.
void Show(ZvIso3DObj& object) {
  World& w = W();
  const struct {
    int32_t x, y, z;
    gmVector3 up;
  } poses[] = {{0, 0, 0, gmVector3(0, 0, 1)}, {0, 0, 37, gmVector3(0.3f, -0.2f, 0.9f)}, {13, 200, 64, gmVector3()}};
  for (const auto& p : poses) {
    object.Dirty();
    object.SetXRot(p.x), object.SetYRot(p.y), object.SetZRot(p.z);
    object.GetUpVector() = p.up;
    object.ProcessForDrawing(nullptr, w.view);
    // Without this, depths left by the previous pose could hide parts of this one.
    ClearZBufferRect(w.view->zBuffer, nullptr);
    object.Draw(nullptr, w.view);
    ZVLRect r;
    object.GetBoundingRect(&r);
    // The origin, the corner of the rectangle just measured, and a point with fractions and a
    // negative part.
    const gmVector2 points[] = {gmVector2(0, 0), gmVector2(static_cast<float>(r.left), static_cast<float>(r.top)),
                                gmVector2(3.5f, -2.25f)};
    for (const gmVector2& q : points) object.PtInObj(w.view, &q);
  }
  for (int32_t id = -1; id < 3; ++id) object.GetAttachmentVertexIndex(id);
  // Time has to move before the textures are animated, or they would see the same tick as before.
  ZVMilliTick_AdvanceTestTime(150);
  gpZv3DManager->AnimateTextures();
  const gmMatrix4 m = gmMatrix4::identity();
  object.TransformToView(&m);
  object.DumpInfo(w.sink);
}

// Works on a copy, so the loaded description stays intact as the source for the texture copy. The
// indices are fixed whatever the counts are, so a small description also gets indices out of its
// range.
void Edit(const Zv3DObjDesc& loaded) {
  Zv3DObjDesc copy(loaded);
  copy.Scale(0.5f);
  copy.InsertVertex(1, 2);
  copy.InsertPolygon(-1, 1);
  copy.SetPolygonTexture(0, -1, 0x10, 1);
  copy.CopyTextureInfoFrom(loaded, 0, -1, 1, 3);
  copy.DeleteVertex(0);
  copy.DeletePolygon(-1);
  copy.Clean();
  // After cleaning, a search from the first polygon must find no illegal one, which is reported as
  // -1.
  if (copy.FindIllegalPolygon(0) != -1) __builtin_trap();
  copy.CalcNormals();
  // The shown object takes the edited copy too.
  ZvIso3DObj object(0, 0);
  // The object gets a heap copy of its own, because the local one is still written at the end.
  object.SetFrame(new Zv3DObjDesc(copy), nullptr, 1.0f);
  object.WrapCylindricalAroundZ();
  Show(object);
  // Only the check inside Written matters here; the bytes are dropped.
  Written(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 14)) return 0;
  SetUpOnce();
  World& w = W();
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("IMAG"), 300, "skin", w.image);
  b.AddEntry(ZVMakeID("TILE"), 50, "red", w.tiles[0]);
  b.AddEntry(ZVMakeID("TILE"), 51, "blue", w.tiles[1]);
  b.AddEntry(ZVMakeID("ZV3D"), 1, "fuzz", data, size);
  if (b.WriteFile("zv3d.vrk") != 0) return 0;
  ZVLibManager* m = ZVLibManager::Instance();
  ZVLibHeader* lib = m->AddLibrary("zv3d.vrk");
  if (!lib) return 0;
  auto* object = new ZvIso3DObj(0, 0);
  // A refused description is a valid outcome and goes straight to the release below.
  if (object->LoadFrame(lib, 1, 1.0f)) {
    // This refers to the object's own description, so it may be used only until the object is
    // released. Show runs first, so the bytes compared below are those of a description that has
    // already been drawn.
    const Zv3DObjDesc& loaded = *object->Get3DDesc();
    Show(*object);
    // Written, read back and written again: the same bytes.
    const std::string first = Written(loaded);
    ZVMemReadBuf buffer(first.data(), first.size());
    std::istream is(&buffer);
    ibstream in(is);
    Zv3DObjDesc back(in);
    if (back.GetReadError() || Written(back) != first) __builtin_trap();
    Edit(loaded);
  }
  // The object goes before the library it was loaded from, on both paths.
  object->Release();
  m->RemoveLibrary(lib);
  return 0;
}
