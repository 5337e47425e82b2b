/*
 * Checks an inventory that pairs item identifiers with the ids of the units holding them, where
 * one item may have several holders. The level tests use the level's own inventory and real units:
 * they place, count, locate, delete and transfer items, then write the pairs and read them back.
 * Two smaller groups need no level: one reads records whose count exceeds their data, the other
 * looks up descriptions in a string table built in a temporary home folder.
 */
#include "questiteminventory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "ge_globaldata.h"
#include "ge_iotranslator.h"
#include "gslevel_fixture.h"
#include "strtbl_writer.h"
#include "tempfolder_fixture.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

constexpr uint32_t Item(uint8_t number) { return ZVMakeID('I', 'N', 'V', static_cast<char>(number)); }

std::string QuestText(const ZVString& s) { return std::string(s.data(), s.length()); }

}  // namespace

// Puts the fixture's level into the run-time data as server level and borrows its inventory, so
// items is valid only while that level lives.
class QuestItemTest : public GSLevelTest {
 protected:
  void SetUp() override {
    GSLevelTest::SetUp();
    GE_RuntimeData::SetInstance(new GE_RuntimeData);
    gpRuntimeData->SetServerLevel(level.get());
    items = level->GetQuestItemInventory();
  }
  void TearDown() override {
    gpRuntimeData->SetServerLevel(nullptr);  // the run-time data would delete it
    GE_RuntimeData::DeleteInstance();
    GSLevelTest::TearDown();
  }
  GSUnit* Unit(int32_t x) { return Alloc(1, kVehicle, 0, {x, 96}); }
  // Takes the unit off the level in two steps, listing it and then deallocating, without a call to
  // the inventory; the pointer must not be used afterwards.
  void Remove(GenUnit* unit) {
    level->AddToRemoveList(unit);
    level->DeallocRemoveList();
  }
  // The holders of the item, in order.
  std::vector<int32_t> Holders(uint32_t item) {
    // Reads the raw entries, so unlike ItemCount and LocateItem it purges nothing; holders of one
    // item come in the order they were placed.
    std::vector<int32_t> ids;
    auto range = items->Entries().equal_range(item);
    for (auto it = range.first; it != range.second; ++it) ids.push_back(it->second);
    return ids;
  }
  static int32_t Id(GenUnit* unit) { return static_cast<int32_t>(unit->GetID()); }
  QuestItemInventory* items = nullptr;
};

TEST_F(QuestItemTest, PlacingTwiceNeedsForce) {
  GSUnit* a = Unit(96);
  items->PlaceNewItem(Item(1), a, false);
  items->PlaceNewItem(Item(1), a, false);
  EXPECT_EQ(items->ItemCount(Item(1)), 1);
  EXPECT_TRUE(items->HasItem(Item(1), a));
  // Force adds a second entry for the same unit, so the count is of entries, not of distinct
  // holders.
  items->PlaceNewItem(Item(1), a, true);
  EXPECT_EQ(items->ItemCount(Item(1)), 2);
  EXPECT_EQ(items->ItemCount(Item(2)), 0);
  uint32_t held = 0;
  EXPECT_TRUE(items->GetUnitItem(a, &held));
  EXPECT_EQ(held, Item(1));
  EXPECT_FALSE(items->GetUnitItem(Unit(160), &held));
}

// Holders gone from the level are dropped when the item is next counted
// or located, however many stand in a row.
TEST_F(QuestItemTest, RemovedHoldersArePurged) {
  GSUnit* a = Unit(96);
  GSUnit* b = Unit(160);
  GSUnit* c = Unit(224);
  for (GSUnit* u : {a, b, c}) items->PlaceNewItem(Item(3), u, false);
  const int32_t cId = Id(c);
  Remove(a);
  Remove(b);
  // The purge takes effect before the index is applied: a and b stood first, yet index 0 is
  // already c and index 1 is past the end.
  EXPECT_EQ(items->LocateItem(Item(3), 0), c);
  EXPECT_EQ(Holders(Item(3)), std::vector<int32_t>{cId});
  EXPECT_EQ(items->LocateItem(Item(3), 1), nullptr);
  EXPECT_EQ(items->LocateItem(Item(3), -1), nullptr);
  Remove(c);
  EXPECT_EQ(items->ItemCount(Item(3)), 0);
}

TEST_F(QuestItemTest, DeleteAndTransfer) {
  GSUnit* giver = Unit(96);
  GSUnit* taker = Unit(160);
  // Held by attribute only: the attribute goes and the loss is told.
  giver->Attributes().Insert(Item(4), 0);
  // Cleared first, so the comparison below sees only what DeleteItem reports.
  GameController::Instance()->mChanges.clear();
  items->DeleteItem(Item(4), giver);
  EXPECT_FALSE(items->HasItem(Item(4), giver));
  EXPECT_EQ(GameController::Instance()->mChanges,
            (std::vector<GSObjectChange>{{giver->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_ITEM_LOST, 0}}));
  // Not held: nothing happens.
  GameController::Instance()->mChanges.clear();
  items->DeleteItem(Item(4), giver);
  EXPECT_TRUE(GameController::Instance()->mChanges.empty());

  items->PlaceNewItem(Item(5), giver, false);
  items->PlaceNewItem(Item(5), taker, false);
  // The taker already holds the item, so the giver's entry goes and no second one is added for the
  // taker: one holder remains, not two.
  items->TransferItem(Item(5), giver, taker);
  EXPECT_EQ(Holders(Item(5)), std::vector<int32_t>{Id(taker)});
  EXPECT_FALSE(items->HasItem(Item(5), giver));
  EXPECT_TRUE(items->HasItem(Item(5), taker));
}

TEST_F(QuestItemTest, RecordRoundTripsInItemOrder) {
  GSUnit* a = Unit(96);
  GSUnit* b = Unit(160);
  items->PlaceNewItem(Item(9), b, false);
  items->PlaceNewItem(Item(2), a, false);
  items->PlaceNewItem(Item(9), a, false);
  std::ostringstream os;
  {
    obstream out(os);
    GameSerializeInfo info(nullptr, &out);
    info << *items;
  }
  const std::string bytes = os.str();
  // A four-byte count, then eight bytes per entry for the identifier and the unit id: 28 bytes.
  ASSERT_EQ(bytes.size(), 4u + 3 * 8);

  QuestItemInventory back;
  std::istringstream is(bytes);
  ibstream in(is);
  GameUnserializeInfo info(nullptr, &in);
  info.target = level.get();
  info >> back;
  EXPECT_EQ(std::vector<QuestItemInventory::Map::value_type>(back.Entries().begin(), back.Entries().end()),
            (std::vector<QuestItemInventory::Map::value_type>{{Item(2), Id(a)}, {Item(9), Id(b)}, {Item(9), Id(a)}}));

  // Without a level to read into nothing is read.
  std::istringstream is2(bytes);
  ibstream in2(is2);
  GameUnserializeInfo noLevel(nullptr, &in2);
  QuestItemInventory none;
  noLevel >> none;
  EXPECT_TRUE(none.Entries().empty());
  // Not even the count was consumed.
  EXPECT_EQ(in2.tellg(), 0);
}

// A count from data is bounded by the bytes that follow it.
TEST(QuestItemRecord, CountBeyondTheDataStopsAtTheStreamError) {
  auto put = [](std::string* s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  struct Case {
    int32_t entriesFollowing;
    size_t read;
  };
  // The count claims 2^30 entries, but the whole record is 8 or 16 bytes; only complete entries
  // are kept, and the trailing half leaves the stream in error.
  for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
    std::string bytes;
    put(&bytes, 1u << 30);
    for (int32_t i = 0; i < c.entriesFollowing; ++i) {
      put(&bytes, Item(1));
      put(&bytes, 77);
    }
    put(&bytes, Item(2));  // half an entry
    std::istringstream is(bytes);
    ibstream in(is);
    GameUnserializeInfo info(nullptr, &in);
    int levelStandIn = 0;
    // The reader only needs a non-null target here; an int will do as long as reading never uses
    // it as a level.
    info.target = &levelStandIn;
    QuestItemInventory items;
    info >> items;
    EXPECT_EQ(items.Entries().size(), c.read);
    EXPECT_NE(in.GetError(), 0);
  }
}

class QuestItemTextTest : public TempHomeTest {
 protected:
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
};

// The number is the identifier's top byte as a signed byte: 128 to 255
// and numbers past the table have no string.
TEST_F(QuestItemTextTest, DescriptionsComeFromTheItemTable) {
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("STRT"), ZVMakeID("QITM"), "items", ZVTestStrTblBytes({"Golden Key", "Old Map"}));
  ASSERT_EQ(b.WriteFile("items.vrk"), 0);
  ZVLibManager_InitCommonProcessing();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("items.vrk"), nullptr);
  {
    QuestItemInventory items;
    struct Case {
      uint8_t number;
      const char* text;
    };
    // 2 is the first number past the two strings and 127 the highest positive one; 128, 200 and
    // 255 read as -128, -56 and -1, which must not index the table.
    for (const Case& c : {Case{0, "Golden Key"}, Case{1, "Old Map"}, Case{2, "Unknown Item"}, Case{127, "Unknown Item"},
                          Case{128, "Unknown Item"}, Case{200, "Unknown Item"}, Case{255, "Unknown Item"}})
      EXPECT_EQ(QuestText(items.GetItemDescription(Item(c.number))), c.text) << int{c.number};
  }
  // Without the table every item is unknown.
  ZVLibManager::SetInstance(nullptr);
  QuestItemInventory bare;
  // Number 0 had a string above, so only the missing table can make it unknown.
  EXPECT_EQ(QuestText(bare.GetItemDescription(Item(0))), "Unknown Item");
}
