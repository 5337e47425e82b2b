// Translator cache policy: keep and check answers, the LRU sweeps of the
// cache methods, and the base message handling.

#include "zvlibtranslator.h"

#include <gtest/gtest.h>

#include <string>

#include "tempfolder_fixture.h"
#include "zvclock.h"
#include "zvlibmanager.h"

namespace {
const uint32_t kRAW = ZVMakeID("RAW ");
}

// Method 0 here means the translator's own preferred method, which has not been set yet. Even a
// size of 0x7FFFFFFF is accepted, so the limits start out unset and not at zero.
TEST(ZVLibTranslator, FreshTranslatorKeepsNothingAndAcceptsEverything) {
  ZVLibTranslator t;
  ZVLibDataEntry e;
  for (int32_t method : {0, 2}) {
    EXPECT_EQ(t.KeepDataInCache(&e, method, false), 0);
    EXPECT_EQ(t.CheckDataCache(kRAW, 0x7FFFFFFF, method, false), 1);
  }
  EXPECT_EQ(t.GetTotalLoaded(), 0u);
  for (int32_t msg : {4, 6, 8}) EXPECT_EQ(t.Dispatch(nullptr, kRAW, 0, &e, msg, 0, 0), 0);
}

// The clock is moved back before each SetTimeStamp and then held at 50000, which gives the two
// entries ages of 9999 and 10000 ms. They straddle the time limit of 10000, and the answers show
// that an age equal to the limit already counts as old.
TEST(ZVLibTranslator, KeepAnswersByMethod) {
  ZVMilliTick_SetTestTime(50000);
  ZVLibTranslator t;
  t.SetLRUTimeLimit(10000);
  ZVLibDataEntry young, old;
  ZVMilliTick_SetTestTime(50000 - 9999);
  young.SetTimeStamp();
  ZVMilliTick_SetTestTime(50000 - 10000);
  old.SetTimeStamp();
  ZVMilliTick_SetTestTime(50000);

  // Answer 0 means drop, 1 keep and 2 over the size limit. A total equal to the limit still fits:
  // with 100 as the limit, 100 gives 1 and 101 gives 2. Method 3 looks at min alone, so its max of
  // 10 changes nothing, and method 4 looks at max alone. Method 1 checks the min limit before the
  // age, which is why even the young entry gets 2 at 101.
  struct Case {
    int32_t method;
    uint32_t min, max, total;
    int youngAnswer, oldAnswer;
  } cases[] = {
      {1, ZVLibTranslator::kNoLimit, ZVLibTranslator::kNoLimit, 0, 1, 0},
      {1, 100, ZVLibTranslator::kNoLimit, 100, 1, 0},
      {1, 100, ZVLibTranslator::kNoLimit, 101, 2, 2},  // over the min limit
      {3, 100, 10, 100, 1, 1},
      {3, 100, 10, 101, 2, 2},
      {4, 10, 100, 100, 1, 1},
      {4, 10, 100, 101, 2, 2},
      {2, 100, 100, 0, 0, 0},
      {9, 100, 100, 0, 1, 1},  // an unknown method sets no limit it could break
  };
  for (const Case& c : cases) {
    // Each row needs its own translator, because AddToTotalLoaded adds to the running total and an
    // earlier row would shift the next one.
    ZVLibTranslator tc;
    tc.SetLRUTimeLimit(10000);
    tc.SetCacheLimitMin(c.min);
    tc.SetCacheLimitMax(c.max);
    tc.AddToTotalLoaded(c.total);
    EXPECT_EQ(tc.KeepDataInCache(&young, c.method, false), c.youngAnswer) << c.method << " " << c.total;
    EXPECT_EQ(tc.KeepDataInCache(&old, c.method, false), c.oldAnswer) << c.method << " " << c.total;
    // Method 0 has to give the same answer as naming the preferred method outright.
    tc.SetPreferedCacheLimitMethod(c.method);
    EXPECT_EQ(tc.KeepDataInCache(&young, 0, false), c.youngAnswer);
    // During a collection the limits are bypassed: nothing is kept, and a block of 1 << 30 bytes
    // passes although it exceeds the limits in the table.
    tc.InGarbageCollectPhase(true);
    EXPECT_EQ(tc.KeepDataInCache(&young, c.method, false), 0);
    EXPECT_EQ(tc.CheckDataCache(kRAW, 1 << 30, c.method, false), 1);
  }
  ZVMilliTick_UseRealTime();
}

TEST(ZVLibTranslator, CheckAnswersAndTotals) {
  ZVLibTranslator t;
  t.SetCacheLimitMin(0x8000);
  t.SetCacheLimitMax(0x10000);
  t.AddToTotalLoaded(0x7000);
  // The check adds the requested size to the total: 0x7000 + 0x1000 is exactly the min limit of
  // 0x8000 and fits, while one byte more does not. For method 4 the same edge lies at 0x7000 +
  // 0x9000 = 0x10000.
  EXPECT_EQ(t.CheckDataCache(kRAW, 0x1000, 3, false), 1);
  EXPECT_EQ(t.CheckDataCache(kRAW, 0x1001, 3, false), 2);
  EXPECT_EQ(t.CheckDataCache(kRAW, 0x1001, 1, false), 2);
  EXPECT_EQ(t.CheckDataCache(kRAW, 0x9000, 4, false), 1);
  EXPECT_EQ(t.CheckDataCache(kRAW, 0x9001, 4, false), 2);
  EXPECT_EQ(t.CheckDataCache(kRAW, 0x100000, 2, false), 1);
  EXPECT_EQ(t.GetTotalLoaded(), 0x7000u);  // unchanged by the checks
  t.SubtractFromTotalLoaded(0x7000);
  // The total is 0 by now. Taking off more than was added must stop the process, since an unsigned
  // total would otherwise wrap to a huge value.
  EXPECT_DEATH(t.SubtractFromTotalLoaded(1), "");
}

TEST(ZVLibTranslator, DetachAndNotifyProcedure) {
  ZVLibTranslator t;
  ZVLibDataEntry e;
  int payload = 0;
  e.SetData(&payload, 7);
  e.AddRef(2);
  // With two references Detach refuses and leaves the entry as it was. With one left it hands the
  // data over and empties the entry.
  EXPECT_EQ(t.Detach(nullptr, kRAW, &e), nullptr);
  EXPECT_EQ(e.GetData(), &payload);
  e.AddRef(-1);
  EXPECT_EQ(t.Detach(nullptr, kRAW, &e), &payload);
  EXPECT_EQ(e.GetData(), nullptr);

  static int calls;
  calls = 0;
  auto proc = [](uint32_t, int) { return ++calls; };
  auto other = [](uint32_t, int) { return -1; };
  ZVLibTranslator::SetNotifyProc(proc);
  // Removal works only for the procedure that is installed, so passing another one leaves proc in
  // place and the next call returns 1.
  ZVLibTranslator::RemoveNotifyProc(other);
  EXPECT_EQ(ZVLibTranslator::CallNotifyProc(kRAW, 3), 1);
  ZVLibTranslator::RemoveNotifyProc(proc);
  EXPECT_EQ(ZVLibTranslator::CallNotifyProc(kRAW, 3), 0);
}

class ZVLibCacheTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVMilliTick_SetTestTime(1000);
    ZVLibBuilder b;
    for (uint32_t i = 0; i < 10; ++i) b.AddEntry(kRAW, i + 1, nullptr, std::string(0x1000, static_cast<char>('a' + i)));
    ASSERT_EQ(b.WriteFile("raw.vrk"), 0);
    m = ZVLibManager::Instance();
    lib = m->AddLibrary("raw.vrk");
    ASSERT_NE(lib, nullptr);
    // No translator is registered for this type, so the limits and methods set through t are those
    // of the default translator.
    t = m->GetTranslator(kRAW);  // the default translator
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    ZVMilliTick_UseRealTime();
    TempHomeTest::TearDown();
  }
  // Loads resources first..last, one tick apart (the first referenced when asked).
  void Load(uint32_t first, uint32_t last, bool referenceFirst) {
    for (uint32_t id = first; id <= last; ++id) {
      // The step comes before the load, so starting from 1000 resource 1 is stamped 1001. Distinct
      // stamps give the sweeps a definite oldest entry.
      ZVMilliTick_AdvanceTestTime(1);
      uint32_t flags = (referenceFirst && id == first) ? 0x80000001u : 1u;
      ASSERT_NE(m->GetDataHandle(lib, kRAW, id, 0, flags, nullptr), nullptr);
    }
  }
  // Looks at the entry directly, because GetDataHandle would load the data it is asked about. The
  // ID must be one of 1 to 10, as the entry is used without a null check.
  bool Loaded(uint32_t id) { return lib->FindDataEntry(kRAW, id, 0)->GetData() != nullptr; }

  ZVLibManager* m = nullptr;
  ZVLibHeader* lib = nullptr;
  ZVLibTranslator* t = nullptr;
};

TEST_F(ZVLibCacheTest, MinLimitCollectionSkipsReferencedEntries) {
  t->SetPreferedCacheLimitMethod(3);
  t->SetCacheLimitMin(0x8000);
  Load(1, 9, true);
  // Loading alone does not enforce the limit: nine blocks are held although 0x8000 allows eight.
  EXPECT_EQ(t->GetTotalLoaded(), 0x9000u);
  EXPECT_EQ(t->GetLRUHead(), lib->FindDataEntry(kRAW, 1u, 0));

  // Room for one more 0x1000 block: two unreferenced entries go.
  EXPECT_EQ(t->CheckDataCache(kRAW, 0x1000, 0, true), 2);
  // The sweep stops as soon as the request fits: 0x7000 + 0x1000 = 0x8000. The check above still
  // answered 2, and only a repeated call reports the room that was made.
  EXPECT_EQ(t->GetTotalLoaded(), 0x7000u);
  EXPECT_TRUE(Loaded(1));  // referenced, passed over
  EXPECT_FALSE(Loaded(2));
  EXPECT_FALSE(Loaded(3));
  for (uint32_t id = 4; id <= 9; ++id) EXPECT_TRUE(Loaded(id)) << id;
  EXPECT_EQ(t->CheckDataCache(kRAW, 0x1000, 0, true), 1);
}

TEST_F(ZVLibCacheTest, SweepsByMethod) {
  t->SetLRUTimeLimit(5);
  Load(1, 6, false);  // stamped 1001 .. 1006
  // At 1009 resource 4 is exactly 5 ms old and goes, while resource 5 is 4 ms old and stays. The
  // sweep returns the change in loaded bytes, four blocks of 0x1000 as a negative number.
  ZVMilliTick_SetTestTime(1009);
  // LRU: entries at least 5 ms old go, the first younger one ends the sweep.
  EXPECT_EQ(m->GetTranslator(kRAW)->DisposeUnused(nullptr, kRAW, -1, 1), -0x4000);
  EXPECT_FALSE(Loaded(4));
  EXPECT_TRUE(Loaded(5));
  // Another library restricts nothing of this one.
  ZVLibHeader other;
  EXPECT_EQ(t->DisposeUnused(&other, kRAW, -1, 2), 0);
  // Method 2 disposes everything unreferenced, however young.
  m->GetDataHandle(lib, kRAW, 6u, 0, 0x80000001u, nullptr);
  m->DisposeUnused(kRAW, 2);
  EXPECT_FALSE(Loaded(5));
  EXPECT_TRUE(Loaded(6));
  EXPECT_EQ(t->GetTotalLoaded(), 0x1000u);
  // The sweep has to leave the collection phase again, or later keep and check calls would go on
  // ignoring the limits.
  EXPECT_FALSE(t->InGarbageCollectPhase());
  // Methods 3 and 4 with unset limits dispose nothing.
  Load(1, 2, false);
  for (int32_t method : {3, 4}) EXPECT_EQ(t->DisposeUnused(nullptr, kRAW, -1, method), 0);
}
