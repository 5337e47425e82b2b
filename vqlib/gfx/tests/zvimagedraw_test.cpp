// Images from a library: drawing with child sets, measuring, the sprite of
// a slot, the life cycle of images and their sprites, and textures over
// images.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dclip.h"
#include "tempfolder_fixture.h"
#include "tile_writer.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvimage.h"
#include "zvimagebuilder.h"
#include "zvlibmanager.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvsprite.h"
#include "zvspritemanager.h"

namespace {

const uint32_t kIMAG = ZVMakeID("IMAG");
const uint32_t kTILE = ZVMakeID("TILE");
constexpr uint16_t kBackground = 0x0841;

// Sprites: one 5-6-5 colour each, 4 × 4. A has its hot spot at (1, 1).
enum : uint32_t { kZero = 0, kA = 1, kC = 2, kB = 3, kD = 4, kE = 5, kF = 6, kG = 7 };
uint16_t ColourOf(uint32_t id) { return static_cast<uint16_t>(0x1000 + 0x111 * id); }

std::string Tile(uint32_t id) {
  ZVTestTileFields s = ZVTestSolid565(4, 4, ColourOf(id));
  if (id == kA) s.hotSpotX = 1, s.hotSpotY = 1;
  return ZVTestTileBytes(s);
}

using B = ZVImageBuilder;

// Image 100: parent 0x10 with 8 subsets, child 0x01000010 with 16 (hot spot
// of subset i: (2i, i)). Parent subset 3: frame 0 is A at (5, 5) over G at
// (20, 0), frame 1 is C at (5, 5); subset 4 starts with an empty slot, 5
// with a 3D object. Child subset 3: B at (0, 0).
std::string Image100() {
  B b;
  b.Set(0x10);
  for (int32_t i = 0; i < 8; ++i) b.Subset();
  b.Image().InsertFrame(0x10, 3, -1, B::Sprite(kA, 5, 5));
  b.Image().InsertSubFrame(0x10, 3, 0, -1, B::Sprite(kG, 20, 0));
  b.Image().InsertFrame(0x10, 3, -1, B::Sprite(kC, 5, 5));
  b.Image().InsertFrame(0x10, 4, -1, B::Empty());
  b.Image().InsertFrame(0x10, 5, -1, B::Object3D(1));
  b.Set(0x01000010);
  for (int16_t i = 0; i < 16; ++i) b.Subset(static_cast<int16_t>(2 * i), i);
  b.Image().InsertFrame(0x01000010, 3, -1, B::Sprite(kB));
  return b.ToBytes();
}
// Image 101: a child without a parent: subset 0 hot spot (7, 3), subset 1
// draws D.
std::string Image101() {
  B b;
  b.Set(0x01000020).Subset(7, 3);
  b.Subset(50, 50).Frame({B::Sprite(kD)});
  return b.ToBytes();
}

// Image 102: child F stored before parent E, both at (0, 0).
std::string Image102() {
  B b;
  b.Set(0x01000030).Subset().Frame({B::Sprite(kF)});
  b.Set(0x30).Subset().Frame({B::Sprite(kE)});
  return b.ToBytes();
}

class ImageLibraryTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    ZVLibManager_InitCommonProcessing();
    ZVLibBuilder b;
    for (uint32_t id = kZero; id <= kG; ++id) b.AddEntry(kTILE, id, "tile", Tile(id));
    b.AddEntry(kIMAG, 100, "unit", Image100());
    b.AddEntry(kIMAG, 101, "orphan", Image101());
    b.AddEntry(kIMAG, 102, "order", Image102());
    b.AddEntry(kIMAG, 103, "empty", Image103());
    ASSERT_EQ(b.WriteFile("images.vrk"), 0);
    lib = ZVLibManager::Instance()->AddLibrary("images.vrk");
    ASSERT_NE(lib, nullptr);
    translator = ZVLibManager::Instance()->GetTranslator(kIMAG);
    ASSERT_NE(translator, ZVLibManager::Instance()->GetDefaultTranslator());
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    ZVOffportManager::Release();
    ZVOffportManager::SetAllocationType(mSavedType);
    ZVOffportManager::SetTextureType(mSavedTexture);
    ZVBlitter_Shutdown();
    glUsePixFormat = mFormat, glUsePixDepth = mDepth;
    TempHomeTest::TearDown();
  }
  // Image 103: version 1, which is refused.
  static std::string Image103() {
    std::string bytes = B().ToBytes();
    bytes[0] = 1;
    return bytes;
  }

  ZVLibDataEntry* Entry(uint32_t type, uint32_t id) { return lib->FindDataEntry(type, id, ZVLIB_BY_ID); }
  bool TileLoaded(uint32_t id) { return Entry(kTILE, id)->GetData() != nullptr; }

  static void Clear(ZVOffport& o) {
    for (int32_t y = 0; y < o.GetHeight(); ++y)
      for (int32_t x = 0; x < o.GetWidth(); ++x) std::memcpy(o.GetSurfacePtr(x, y), &kBackground, 2);
  }
  // Where a colour lies in the offport (empty when nowhere).
  static ZVLRect Box(const ZVOffport& o, uint16_t colour) {
    ZVLRect r{1000, 1000, -1000, -1000};
    for (int32_t y = 0; y < o.GetHeight(); ++y)
      for (int32_t x = 0; x < o.GetWidth(); ++x) {
        uint16_t v;
        std::memcpy(&v, o.GetSurfacePtr(x, y), 2);
        if (v != colour) continue;
        r.left = std::min(r.left, x), r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1), r.bottom = std::max(r.bottom, y + 1);
      }
    return ZVRect_IsEmpty(r) ? ZVLRect{} : r;
  }
  static std::vector<int32_t> V(const ZVLRect& r) { return {r.left, r.top, r.right, r.bottom}; }

  ZVLibHeader* lib = nullptr;
  ZVLibTranslator* translator = nullptr;
  ZVOffportManager::TYPES mSavedType = ZVOffportManager::GetAllocationType();
  ZVOffportManager::TYPES mSavedTexture = ZVOffportManager::GetTextureType();
  int32_t mFormat = glUsePixFormat, mDepth = glUsePixDepth;
};

}  // namespace

TEST_F(ImageLibraryTest, ChildSetsAreDrawnWithTheirParent) {
  ZVImage* unit = ZVImage::Load(lib, 100);
  ZVImage* orphan = ZVImage::Load(lib, 101);
  ZVImage* order = ZVImage::Load(lib, 102);
  ASSERT_TRUE(unit && orphan && order);
  ZVOffport o(64, 48, 3);
  const struct {
    const char* what;
    ZVImage* image;
    uint32_t set;
    int32_t subset, frame;
    std::vector<uint32_t> drawn;
    std::vector<std::vector<int32_t>> boxes;
  } cases[] = {
      // Parent subset 3 places the child by the hot spot of the child's
      // subset 6 (12, 6), and the child draws its own subset 3.
      {"parent frame 0", unit, 0x10, 3, 0, {kA, kG, kB}, {{14, 14, 18, 18}, {30, 10, 34, 14}, {22, 16, 26, 20}}},
      // A frame beyond the child's count: the child draws its frame 0.
      {"parent frame 1", unit, 0x10, 3, 1, {kC, kB}, {{15, 15, 19, 19}, {22, 16, 26, 20}}},
      // Asked by the child's ID: the parent draws frame 0, the child has no frame 1.
      {"child frame 1", unit, 0x01000010, 3, 1, {kA, kG}, {{14, 14, 18, 18}, {30, 10, 34, 14}}},
      // No parent before it: offset by its own subset 0's hot spot.
      {"orphan", orphan, 0x20, 1, 0, {kD}, {{17, 13, 21, 17}}},
      // The child stored first is drawn underneath.
      {"order", order, 0x30, 0, 0, {kE}, {{10, 10, 14, 14}}},
      {"missing subset", unit, 0x10, 8, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Clear(o);
    c.image->DrawToOffport(c.set, c.subset, c.frame, 10, 10, nullptr, &o, false);
    for (uint32_t id = kZero; id <= kG; ++id) {
      const auto at = std::find(c.drawn.begin(), c.drawn.end(), id);
      const std::vector<int32_t> want = at == c.drawn.end() ? V(ZVLRect{}) : c.boxes[at - c.drawn.begin()];
      EXPECT_EQ(V(Box(o, ColourOf(id))), want) << "sprite " << id;
    }
    // Measuring covers what was drawn, at (0, 0).
    ZVLRect all{}, r;
    for (const auto& box : c.boxes) {
      const ZVLRect b{box[0] - 10, box[1] - 10, box[2] - 10, box[3] - 10};
      ZVRect_Add(&b, &all);
    }
    EXPECT_EQ(c.image->Get2DEnclosingRect(c.set, c.subset, c.frame, &r), !c.boxes.empty());
    EXPECT_EQ(V(r), V(all));
  }
  unit->Release(true);
  orphan->Release(true);
  order->Release(true);
}

TEST_F(ImageLibraryTest, DrawUsesTheActiveOffportAndTheDrawClip) {
  ZVImage* unit = ZVImage::Load(lib, 100);
  ASSERT_NE(unit, nullptr);
  ZVOffport o(64, 48, 3);
  Clear(o);
  ZVOffportManager::Push(&o);
  PushDClip();
  const ZVLRect left{0, 0, 20, 48};
  SetDClip(&left);
  unit->Draw(0x10, 3, 0, 10, 10, nullptr, true);
  PopDClip();
  ZVOffportManager::Pop();
  EXPECT_EQ(V(Box(o, ColourOf(kA))), (std::vector<int32_t>{14, 14, 18, 18}));
  // G and the child's B lie right of the clip.
  EXPECT_EQ(V(Box(o, ColourOf(kG))), V(ZVLRect{}));
  EXPECT_EQ(V(Box(o, ColourOf(kB))), V(ZVLRect{}));
  unit->Release(true);
}

TEST_F(ImageLibraryTest, TheSpriteOfASlot) {
  ZVImage* unit = ZVImage::LoadNoRef(lib, 100);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(Entry(kIMAG, 100)->GetRefCount(), 0);
  int32_t x = 0, y = 0;
  ZVImageFrameID id = 0;
  ZVPixSprite* s = unit->Get2DSprite(0x10, 3, 0, 1, &x, &y, &id);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s, ZVSpriteManager::LoadPix(lib, kG));
  EXPECT_EQ(x, 20);
  EXPECT_EQ(id, ZVMakeImageFrameID(kG));
  // An empty slot loads nothing (resource 0 stays unloaded) but answers its ID.
  EXPECT_EQ(unit->Get2DSprite(0x10, 3, 1, 1, &x, &y, &id), nullptr);
  EXPECT_EQ(id, kZVImageFrameEmpty);
  EXPECT_FALSE(TileLoaded(kZero));
  // No slot, or a 3D frame: none, the ID untouched.
  id = 7;
  EXPECT_EQ(unit->Get2DSprite(0x10, 3, 2, 0, &x, &y, &id), nullptr);
  EXPECT_EQ(unit->Get2DSprite(0x10, 5, 0, 0, &x, &y, &id), nullptr);
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(ZVImage::Load(lib, 999), nullptr);
}

TEST_F(ImageLibraryTest, ReleaseAndTheSprites) {
  const uint32_t sprites[] = {kA, kC, kG, kB};
  auto spritesLoaded = [&] {
    int32_t n = 0;
    for (uint32_t id : sprites) n += TileLoaded(id);
    return n;
  };
  ZVLibDataEntry* entry = Entry(kIMAG, 100);
  {  // Release (false) while two references remain keeps the library; the
     // last one detaches it, so deleting the image leaves the sprites.
    ZVImage* unit = ZVImage::Load(lib, 100);
    ASSERT_EQ(ZVImage::Load(lib, 100), unit);
    EXPECT_EQ(entry->GetRefCount(), 2);
    EXPECT_EQ(unit->PreLoadFrames(false), 1);
    EXPECT_EQ(spritesLoaded(), 4);
    unit->Release(false);
    EXPECT_EQ(unit->GetLibrary(), lib);
    EXPECT_EQ(entry->GetData(), unit);
    unit->Release(false);
    EXPECT_EQ(entry->GetData(), nullptr);
    EXPECT_EQ(spritesLoaded(), 4);
    EXPECT_EQ(translator->GetTotalLoaded(), 0u);
  }
  {  // Release (true) on the last reference disposes the sprites with it.
    ZVImage* unit = ZVImage::Load(lib, 100);
    unit->Release(true);
    EXPECT_EQ(entry->GetData(), nullptr);
    EXPECT_EQ(spritesLoaded(), 0);
  }
  {  // Kept by the cache, then disposed by it: the sprites go then.
    translator->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_MIN);
    translator->SetCacheLimitMin(1u << 20);
    ZVImage* unit = ZVImage::Load(lib, 100);
    unit->PreLoadFrames(0x10, 3, false);
    EXPECT_EQ(spritesLoaded(), 3);
    unit->Release(true);
    EXPECT_EQ(entry->GetData(), unit);
    EXPECT_EQ(spritesLoaded(), 3);
    ZVLibManager::Instance()->DisposeUnused(kIMAG, ZVLibTranslator::DISPOSE_NONE);
    EXPECT_EQ(entry->GetData(), nullptr);
    EXPECT_EQ(spritesLoaded(), 0);
    EXPECT_EQ(translator->GetTotalLoaded(), 0u);
  }
  {  // A standalone copy has no library: Release deletes it, sprites stay.
    ZVImage* unit = ZVImage::LoadNoRef(lib, 100);
    unit->PreLoadFrames(0x10, false);
    ZVImage* copy = new ZVImage(*unit);
    EXPECT_EQ(copy->GetLibrary(), nullptr);
    EXPECT_EQ(copy->PreLoadFrames(true), 1);  // nothing without a library
    copy->Release(true);
    EXPECT_EQ(spritesLoaded(), 3);
  }
}

TEST_F(ImageLibraryTest, TranslatorLoads) {
  // A block that reads only partly (here: not at all) still becomes the
  // entry's image.
  ZVImage* refused = ZVImage::LoadNoRef(lib, 103);
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->GetSetCount(), 0);
  // Subtype 2 hands the image to an image font, which the entry then
  // holds (kind 2): no image is answered for it, and disposing of it
  // deletes both.
  ZVLibDataEntry* entry = nullptr;
  void* font = ZVLibManager::Instance()->GetDataHandle(lib, kIMAG, 101, ZVLIB_BY_ID, 2, &entry);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(entry->GetDataKind(), 2);
  EXPECT_EQ(ZVImage::LoadNoRef(lib, 101), nullptr);
  EXPECT_EQ(translator->GetTotalLoaded(),
            static_cast<uint32_t>(Entry(kIMAG, 103)->GetDataSize() + entry->GetDataSize()));
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(font, false), 1);
  EXPECT_EQ(entry->GetData(), nullptr);
  EXPECT_EQ(translator->GetTotalLoaded(), static_cast<uint32_t>(Entry(kIMAG, 103)->GetDataSize()));
  // Unknown subtypes load an image too, which disposing deletes.
  ZVImage* odd = static_cast<ZVImage*>(ZVLibManager::Instance()->GetDataHandle(lib, kIMAG, 102, ZVLIB_BY_ID, 9, &entry));
  ASSERT_NE(odd, nullptr);
  EXPECT_EQ(odd->GetSetCount(), 2);
  EXPECT_EQ(ZVLibManager::Instance()->DisposeDataHandle(odd, false), 1);
  EXPECT_EQ(entry->GetData(), nullptr);
}

TEST_F(ImageLibraryTest, TexturesOverImages) {
  ZVOffportManager::SetAllocationType(ZVOffportManager::TYPE_MEMORY);
  ZVOffportManager::SetTextureType(ZVOffportManager::TYPE_MEMORY);
  ZVOffportManager* m = ZVOffportManager::Instance();
  ZVImage* unit = ZVImage::Load(lib, 100);
  ASSERT_NE(unit, nullptr);
  ZVOffport* t = m->AllocateTexture(unit, 0x10, 3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetWidth(), 4);
  EXPECT_EQ(t->GetLibEntry(), Entry(kTILE, kA));
  // No frame, an empty slot, a 3D object, no such set: no texture.
  for (int32_t subset : {0, 4, 5}) EXPECT_EQ(m->AllocateTexture(unit, 0x10, subset), nullptr) << subset;
  EXPECT_EQ(m->AllocateTexture(unit, 0x11, 3), nullptr);
  EXPECT_FALSE(TileLoaded(kZero));
  unit->Release(true);
  // By image ID: the image is given back, the texture stays.
  ZVOffport* again = m->AllocateTexture(100u, 0x10, 3);
  EXPECT_EQ(again, Entry(kTILE, kA)->GetData());
  EXPECT_EQ(Entry(kIMAG, 100)->GetData(), nullptr);
  EXPECT_NE(Entry(kTILE, kA)->GetData(), nullptr);
  EXPECT_EQ(m->AllocateTexture(999u, 0x10, 3), nullptr);
}
