// What the kit tree gives the first quest, read back with the game's own
// readers: the unit and terrain images with their 16-bit square sprites,
// the quest's menus and in-game dialogs with the items the game drives, the
// quest names, the player colours and the small font.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "kitdlg.h"
#include "kitlib_fixture.h"
#include "zvdialog.h"
#include "zvfourcc.h"
#include "zvimage.h"
#include "zvpalette.h"
#include "zvsprite.h"
#include "zvspritemanager.h"
#include "zvstrtbl.h"

namespace {

// A four-character identifier given at run time.
uint32_t Id(const char* s) { return ZVMakeID(s[0], s[1], s[2], s[3]); }

class KitQuestTest : public KitLibTest {
 protected:
  ZVLibHeader* OpenTreeLibrary(const char* rel) {
    std::string path = KITC_TREE;
    path.append("/").append(rel);
    return ZVLibManager::Instance()->AddLibrary(path.c_str());
  }
  // A resource's bytes as the library holds them; empty when it is missing.
  static std::string Bytes(ZVLibHeader* lib, const char* type, const char* id) {
    ZVLibDataEntry* e = lib->FindDataEntry(Id(type), Id(id), ZVLIB_BY_ID);
    if (e == nullptr) return std::string();
    std::string bytes(static_cast<size_t>(e->GetDataSize()), '\0');
    if (lib->LoadDataToPtr(e->GetDataOffset(), e->GetDataSize(), bytes.data()) != 0) return std::string();
    return bytes;
  }
};

TEST_F(KitQuestTest, UnitAndTerrainImagesFrameSquareTilesOfTheirDepth) {
  ZVLibHeader* lib = OpenTreeLibrary("data/kitunits.vrk");
  ASSERT_NE(lib, nullptr);
  // Each image: its sets and their subset counts.
  const std::map<std::string, std::map<uint32_t, int32_t>> images = {
      // 224: a fallen building's rubble; 1002: the build menu's icon.
      {"AVp1", {{64, 8}}}, {"AVg1", {{64, 8}}}, {"BVm1", {{64, 8}}}, {"ABJ1", {{208, 1}, {224, 1}}},
      {"ABf1", {{208, 1}, {224, 1}, {1002, 1}}}, {"ABK1", {{208, 1}, {224, 1}, {1002, 1}}},
      {"GRIT", {{5000, 1}, {5001, 18}, {5017, 1}}},
  };
  for (const auto& [id, sets] : images) {
    const std::string bytes = Bytes(lib, "IMAG", id.c_str());
    ASSERT_FALSE(bytes.empty()) << id;
    ZVMemReadBuf buf(bytes.data(), bytes.size());
    std::istream is(&buf);
    ibstream in(is);
    ZVImage image;
    ASSERT_EQ(image.Unserialize(in), 1) << id;
    ASSERT_EQ(image.GetSetCount(), static_cast<int32_t>(sets.size())) << id;
    std::set<uint32_t> tiles;
    for (const auto& [set, subsets] : sets) {
      ASSERT_EQ(image.GetSubSetCount(set), subsets) << id << " set " << set;
      for (int32_t sub = 0; sub < subsets; ++sub) {
        const ZVImageFrameList* list = image.GetFrameList(set, sub);
        ASSERT_NE(list, nullptr) << id;
        ASSERT_GE(list->GetFrameCount(), 1) << id << " set " << set << " subset " << sub;
        for (int32_t f = 0; f < list->GetFrameCount(); ++f) tiles.insert(ZVImageFrameResID(list->GetFrame(f, 0)->frameID));
      }
    }
    // Different facings and parts look different: no sprite twice.
    int32_t frames = 0;
    for (const auto& [set, subsets] : sets)
      for (int32_t sub = 0; sub < subsets; ++sub) frames += image.GetFrameList(set, sub)->GetFrameCount();
    EXPECT_EQ(static_cast<int32_t>(tiles.size()), frames) << id;
    for (uint32_t tile : tiles) {
      ZVPixSprite* s = ZVSpriteManager::LoadPix(lib, tile);
      ASSERT_NE(s, nullptr) << id << " TILE " << tile;
      // The build menu's buildings (and their rubble, 9606) are 8-bit, so
      // that a refused placement can draw them through the red tint's
      // palette; the rest 16-bit.
      EXPECT_EQ(s->PixDepth(), tile == 3110 || tile == 3120 || tile == 9606 ? 8 : 16) << tile;
      EXPECT_EQ(s->GetWidth(), s->GetHeight()) << tile;
      EXPECT_EQ(s->GetWidth() & (s->GetWidth() - 1), 0) << tile;
    }
  }
}

TEST_F(KitQuestTest, MenusStringsColoursAndFontReadBack) {
  ZVLibHeader* lib = OpenTreeLibrary("data/kitui.vrk");
  ASSERT_NE(lib, nullptr);
  // The items the game drives in each template; those it must not find.
  const struct {
    const char* id;
    std::vector<int32_t> items;
    std::vector<int32_t> absent;
  } dialogs[] = {
      {"KQ44", {5000, 5001, 5002, 5003, 5020, 8885}, {}},
      {"KQ11", {8005, 5000, 5501, 5502, 5503}, {}},
      {"KQMK", {2001, 2002, 2003, 2006, 2008, 2009, 2020, 7021, 9005}, {}},
      {"KQ75", {1}, {}},
      {"KQ92", {4417, 4418, 4419, 4420, 4421, 4422}, {4401, 4416}},
      {"KQ39", {7, 9, 12, 13, 14, 5001, 5002, 5003}, {}},
      {"KQ41", {8, 10, 11, 5000, 5001, 5002, 5003, 5004, 8013}, {}},
      {"KQ03", {5000, 5001, 5002, 5003, 5404, 5405, 8013, 8029}, {}},
      {"KQ65", {5000, 5002, 9001}, {}},
  };
  {
    KitDlgDrawing drawing;
    for (const auto& d : dialogs) {
      const std::string smnu = Bytes(lib, "SMNU", d.id);
      const std::string strt = Bytes(lib, "STRT", d.id);
      ASSERT_FALSE(smnu.empty()) << d.id;
      std::unique_ptr<ZVDialog> dialog(KitDlgFromTemplate(smnu, strt.empty() ? nullptr : &strt));
      ASSERT_NE(dialog, nullptr) << d.id;
      for (int32_t item : d.items) EXPECT_NE(dialog->FindID(item), nullptr) << d.id << " item " << item;
      for (int32_t item : d.absent) EXPECT_EQ(dialog->FindID(item), nullptr) << d.id << " item " << item;
    }
    std::unique_ptr<ZVDialog> messages(KitDlgFromTemplate(Bytes(lib, "SMNU", "KQ75"), nullptr));
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(messages->FindID(1)->GetType(), 12);  // the information box
    // Enter in the chat line presses send; the build menu lists in a list
    // and switches with check boxes.
    const std::string chatStrings = Bytes(lib, "STRT", "KQ65");
    std::unique_ptr<ZVDialog> chat(KitDlgFromTemplate(Bytes(lib, "SMNU", "KQ65"), &chatStrings));
    ASSERT_NE(chat, nullptr);
    EXPECT_NE(chat->FindID(5000)->TestFlags(FLAG_DEFAULT), 0u);
    const std::string buildStrings = Bytes(lib, "STRT", "KQ03");
    std::unique_ptr<ZVDialog> build(KitDlgFromTemplate(Bytes(lib, "SMNU", "KQ03"), &buildStrings));
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(build->FindID(5003)->GetType(), 6);
    EXPECT_EQ(build->FindID(5404)->GetType(), 1);
    EXPECT_EQ(build->FindID(5405)->GetType(), 1);
  }
  {
    // A button or check box the game acts on must end the dialog's poll,
    // or its press never reaches the panel.
    KitDlgDrawing drawing;
    const struct {
      const char* id;
      std::vector<int32_t> pressed;
    } panels[] = {
        {"KQMK", {2009, 9005}},
        {"KQ39", {7, 9, 5001, 5002, 5003}},
        {"KQ41", {10, 11, 5000, 5001, 5002, 5003, 8013}},
        {"KQ03", {5000, 5404, 5405, 8013, 8029}},
        {"KQ65", {5000, 9001}},
    };
    for (const auto& p : panels) {
      const std::string strt = Bytes(lib, "STRT", p.id);
      std::unique_ptr<ZVDialog> dialog(KitDlgFromTemplate(Bytes(lib, "SMNU", p.id), strt.empty() ? nullptr : &strt));
      ASSERT_NE(dialog, nullptr) << p.id;
      for (int32_t item : p.pressed) {
        ASSERT_NE(dialog->FindID(item), nullptr) << p.id << " item " << item;
        EXPECT_NE(dialog->FindID(item)->TestFlags(FLAG_LEAVE), 0u) << p.id << " item " << item;
      }
    }
  }

  const ZVString* quest = ZVStrManager::FindID(lib, ZVMakeID("QUES"), ZVMakeID("VAMP"));
  ASSERT_NE(quest, nullptr);
  EXPECT_GT(quest->length(), 0);

  // Eight player colours, none black and no two alike; each player's whole
  // palette.
  ZVPalette* players = ZVPaletteManager_Load(lib, ZVMakeID("PLYR"));
  ASSERT_NE(players, nullptr);
  std::set<uint32_t> colours;
  for (int32_t i = 1; i <= 8; ++i) {
    const uint32_t c = players->IndexToRGB(i) & 0xFFFFFF;
    EXPECT_NE(c, 0u) << i;
    colours.insert(c);
  }
  EXPECT_EQ(colours.size(), 8u);
  // Each player's own ramp over the game's large range, entries 0 to 15:
  // black, the player's colour at the middle (what hit-point bars and
  // mini-map dots show), white.
  int32_t player = 1;
  for (const char* id : {"PLY1", "PLY2", "PLY3", "PLY4", "PLY5", "PLY6", "PLY7", "PLY8"}) {
    ZVPalette* p = ZVPaletteManager_Load(lib, Id(id));
    ASSERT_NE(p, nullptr) << id;
    EXPECT_GE(p->GetCount(), 16) << id;
    EXPECT_EQ(p->IndexToRGB(0) & 0xFFFFFF, 0u) << id;
    EXPECT_EQ(p->IndexToRGB(7) & 0xFFFFFF, players->IndexToRGB(player++) & 0xFFFFFF) << id;
    EXPECT_EQ(p->IndexToRGB(15) & 0xFFFFFF, 0xFFFFFFu) << id;
    ZVLibManager::Instance()->DisposeDataHandle(p, false);
  }
  ZVLibManager::Instance()->DisposeDataHandle(players, false);

  void* font = ZVLibManager::Instance()->GetDataHandle(nullptr, ZVMakeID("FONT"), "SM09", ZVLIB_BY_NAME,
                                                       kZVLibLoadAddRef, nullptr);
  EXPECT_NE(font, nullptr);
  if (font) ZVLibManager::Instance()->DisposeDataHandle(font, false);
}

}  // namespace
