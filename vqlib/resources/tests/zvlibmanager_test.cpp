// The resource manager: library order and reopening, references and
// disposal, the garbage collector, translator registration and streams.

#include "zvlibmanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bstream.h"
#include "tempfolder_fixture.h"
#include "zvclock.h"
#include "zverror.h"
#include "zvmempool.h"

namespace {

const uint32_t kPALT = ZVMakeID("PALT");
const uint32_t kRAW = ZVMakeID("RAW ");

class ZVLibManagerTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVMilliTick_SetTestTime(5000);
    m = ZVLibManager::Instance();
  }
  void TearDown() override {
    ZVLibManager::SetInstance(nullptr);
    ZVMilliTick_UseRealTime();
    TempHomeTest::TearDown();
  }
  // A library holding PALT 5 with the given bytes (and PALT 6 "six").
  ZVLibHeader* AddPaltLibrary(const std::string& file, const std::string& bytes) {
    ZVLibBuilder b;
    b.AddEntry(kPALT, 5, "five", bytes);
    b.AddEntry(kPALT, 6, "six", "six");
    EXPECT_EQ(b.WriteFile(file.c_str()), 0);
    return m->AddLibrary(file.c_str());
  }
  static std::string Text(void* handle, int32_t size) { return std::string(*static_cast<char**>(handle), size); }

  ZVLibManager* m = nullptr;
};

}  // namespace

TEST_F(ZVLibManagerTest, TwoSearchOrders) {
  ZVLibHeader* first = AddPaltLibrary("first.vrk", "from first");
  ZVLibHeader* second = AddPaltLibrary("second.vrk", "from second");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);

  ZVLibDataEntry* e = nullptr;
  void* data = m->GetDataHandle(nullptr, kPALT, 5u, ZVLIB_BY_ID, 0, &e);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Text(data, 10), "from first");
  EXPECT_EQ(e->GetLibrary(), first);

  ZVLibHeader* where = nullptr;
  ZVLibDataEntry* latest = m->GetDataEntry(nullptr, kPALT, 5u, ZVLIB_BY_ID, &where);
  EXPECT_EQ(where, second);
  EXPECT_EQ(latest->GetLibrary(), second);

  ZVLibDataEntry* streamed = nullptr;
  ibstream* s = m->GetStream(nullptr, kPALT, 5, &streamed);
  ASSERT_NE(s, nullptr);
  char buf[11] = {};
  EXPECT_EQ(s->Read(buf, 11), 0);
  EXPECT_EQ(std::string(buf, 11), "from second");
  EXPECT_EQ(streamed, latest);
  delete s;  // the library's own stream stays usable
  s = m->GetStream(first, kPALT, 6, nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Read(buf, 3), 0);
  EXPECT_EQ(std::string(buf, 3), "six");
  delete s;

  // Indexed IDs without a library count the last added library first.
  ZVExID x;
  ASSERT_TRUE(m->GetIndexedDataID(nullptr, kPALT, 3, &x));
  EXPECT_EQ(x.id, 6u);
  EXPECT_FALSE(m->GetIndexedDataID(nullptr, kPALT, 4, &x));

  // Mode 2 looks up by ID alone in GetDataEntry, by name for 0xFFFFFFFF.
  std::strcpy(x.name, "nomatch");
  x.id = 6;
  EXPECT_EQ(m->GetDataEntry(first, kPALT, &x, ZVLIB_BY_EXID, nullptr), first->FindDataEntry(kPALT, 6u, 0));
  x.id = kZVExIDByName;
  std::strcpy(x.name, "FIVE");
  EXPECT_EQ(m->GetDataHandle(nullptr, kPALT, &x, ZVLIB_BY_EXID, 0, nullptr), data);
}

TEST_F(ZVLibManagerTest, CloseReopenAndDuplicatePaths) {
  ZVLibHeader* a = AddPaltLibrary("a.vrk", "A");
  AddPaltLibrary("b.vrk", "B");
  AddPaltLibrary("c.vrk", "C");
  EXPECT_EQ(m->AddLibrary("a.vrk"), a);
  EXPECT_EQ(m->GetLibraryCount(), 3);

  m->CloseLibrary(a);
  EXPECT_EQ(m->GetLibraryCount(), 3);
  EXPECT_EQ(m->GetLibraryIndexed(0), nullptr);
  ZVLibHeader* again = m->AddLibrary("A.VRK");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(m->GetLibraryIndexed(0), again);
  EXPECT_EQ(m->GetLibraryCount(), 3);
  EXPECT_EQ(m->GetHigherPriority(m->GetDescEntryIndexed(0), m->GetDescEntryIndexed(2)), m->GetDescEntryIndexed(2));

  m->RemoveLibrary(m->GetLibraryIndexed(1));
  EXPECT_EQ(m->GetLibraryCount(), 2);
  EXPECT_EQ(m->GetLibraryIndexed(2), nullptr);
  EXPECT_TRUE(IsHandleZVLib(nullptr));
  EXPECT_TRUE(IsHandleZVLib(again));
  ZVLibHeader loose;
  EXPECT_FALSE(IsHandleZVLib(&loose));
}

TEST_F(ZVLibManagerTest, ReferencesAndDisposal) {
  ZVLibHeader* lib = AddPaltLibrary("refs.vrk", "palette");
  ZVLibDataEntry* e = nullptr;
  void* data = m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, &e);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(e->GetDataKind(), 1);
  EXPECT_EQ(e->GetRefCount(), 1);
  EXPECT_EQ(m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, nullptr), data);
  EXPECT_EQ(e->GetRefCount(), 2);
  EXPECT_EQ(m->GetTranslator(kPALT)->GetTotalLoaded(), 7u);

  uint32_t type = 0, id = 0;
  EXPECT_TRUE(m->FindDataHandleID(data, &type, &id));
  EXPECT_EQ(type, kPALT);
  EXPECT_EQ(id, 5u);

  EXPECT_EQ(m->DisposeDataHandle(data, false), 0);
  EXPECT_EQ(e->GetRefCount(), 2);
  EXPECT_EQ(e->GetData(), data);
  lib->DisposeDataID(kPALT, 5u, 0);  // referenced: nothing happens
  EXPECT_EQ(e->GetData(), data);
  EXPECT_EQ(m->DisposeDataHandle(data, true), 0);
  EXPECT_EQ(e->GetRefCount(), 1);
  e->Release();  // the last reference goes: the default translator frees
  EXPECT_EQ(e->GetData(), nullptr);
  EXPECT_EQ(m->GetTranslator(kPALT)->GetTotalLoaded(), 0u);

  // Data the manager does not hold is refused, not freed.
  char** foreign = AllocMPHandle(4);
  EXPECT_EQ(m->DisposeDataHandle(foreign, true), 0);
  EXPECT_FALSE(m->FindDataHandleID(foreign, nullptr, nullptr));
  EXPECT_EQ(m->AddDataHandleRef(foreign, 1), 0);
  EXPECT_EQ(m->DetachDataHandle(foreign), foreign);
  DeallocMPHandle(foreign);

  // Detaching unreferenced data hands it over; referenced data is copied.
  void* handle = m->GetDataHandle(lib, kPALT, 6u, 0, 0, &e);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(m->DetachDataHandle(handle), handle);
  EXPECT_EQ(e->GetData(), nullptr);
  DeallocMPHandle(static_cast<char**>(handle));
  handle = m->GetDataHandle(lib, kPALT, 6u, 0, 0x80000000u, &e);
  void* copy = m->DetachDataHandle(handle);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, handle);
  EXPECT_EQ(Text(copy, 3), "six");
  DeallocMPHandle(static_cast<char**>(copy));
}

TEST_F(ZVLibManagerTest, DataLeadsToItsEntryUntilFreed) {
  ZVLibHeader* a = AddPaltLibrary("a.vrk", "A");
  ZVLibHeader* b = AddPaltLibrary("b.vrk", "B");
  ASSERT_NE(b, nullptr);
  uint32_t type = 0, id = 0;

  // One object held by entries of both libraries: the later library's
  // entry, as a search from the last library meets it first. A kind the
  // default translator does not know is never freed by it.
  static int shared;
  ZVLibDataEntry* inA = a->FindDataEntry(kPALT, 6u, 0);
  ZVLibDataEntry* inB = b->FindDataEntry(kPALT, 5u, 0);
  inB->SetData(&shared, 99);
  inA->SetData(&shared, 99);
  EXPECT_TRUE(m->FindDataHandleID(&shared, &type, &id));
  EXPECT_EQ(id, 5u);
  inB->ClearData();
  EXPECT_TRUE(m->FindDataHandleID(&shared, &type, &id));
  EXPECT_EQ(id, 6u);
  inA->ClearData();
  EXPECT_FALSE(m->FindDataHandleID(&shared, nullptr, nullptr));

  // Loaded data is found until it is freed, never from the stale pointer.
  void* data = m->GetDataHandle(a, kPALT, 5u, 0, 0, nullptr);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(m->FindDataHandleID(data, &type, &id));
  EXPECT_EQ(type, kPALT);
  a->DisposeDataID(kPALT, 5u, 0);
  EXPECT_FALSE(m->FindDataHandleID(data, nullptr, nullptr));
  data = m->GetDataHandle(b, kPALT, 6u, 0, 0, nullptr);
  ASSERT_NE(data, nullptr);
  m->CloseLibrary(b);
  EXPECT_FALSE(m->FindDataHandleID(data, nullptr, nullptr));

  // Entries of a header the manager does not list are not searched.
  ZVLibBuilder builder;
  builder.AddEntry(kPALT, 1, "loose", "x");
  const std::string image = builder.ToBytes();
  ZVLibHeader loose;
  ASSERT_EQ(loose.UnserializeMemory(image.data(), image.size()), 0);
  ZVLibDataEntry* e = loose.FindDataEntry(kPALT, 1u, 0);
  e->SetData(&shared, 99);
  EXPECT_FALSE(m->FindDataHandleID(&shared, nullptr, nullptr));
  e->ClearData();
}

TEST_F(ZVLibManagerTest, GarbageCollectorInterval) {
  AddPaltLibrary("gc.vrk", "x");
  static int runs;
  runs = 0;
  m->SetGarbageCollectorProc([] { ++runs; });
  EXPECT_EQ(m->SetGarbageCollectionInterval(100), 0u);
  ZVMilliTick_SetTestTime(100);
  m->GetDataHandle(nullptr, kPALT, 5u, 0, 0, nullptr);
  EXPECT_EQ(runs, 0);  // 100 ms since the start do not exceed the interval
  ZVMilliTick_SetTestTime(101);
  m->GetDataHandle(nullptr, kPALT, 5u, 0, 0, nullptr);
  EXPECT_EQ(runs, 1);
  ZVMilliTick_SetTestTime(201);
  m->GetDataHandle(nullptr, kPALT, 5u, 0, 0, nullptr);
  EXPECT_EQ(runs, 1);
  ZVMilliTick_SetTestTime(202);
  m->GetDataHandle(nullptr, kPALT, 99u, 0, 0, nullptr);  // runs even when nothing is found
  EXPECT_EQ(runs, 2);
}

namespace {
int gLoads;
int gNotices[3];
uint32_t gDisposeMethod;
int32_t CountingProc(ZVLibHeader* lib, uint32_t type, uint32_t, ZVLibDataEntry* e, int32_t msg, int32_t param,
                     uint32_t extra) {
  if (msg == ZVLIB_MSG_LOAD) ++gLoads;
  if (msg == ZVLIB_MSG_DISPOSE) gDisposeMethod = extra;
  return ZVLibManager::Instance()->GetTranslator(type)->BaseDispatch(lib, type, e, msg, param, extra);
}
}  // namespace

TEST_F(ZVLibManagerTest, TranslatorRegistration) {
  ZVLibHeader* lib = AddPaltLibrary("reg.vrk", "abc");
  gLoads = 0;
  gNotices[1] = gNotices[2] = 0;
  ZVLibTranslator::SetNotifyProc([](uint32_t, int code) {
    if (code == 1 || code == 2) ++gNotices[code];
    return 0;
  });
  m->RegisterTranslator(kPALT, CountingProc);
  ZVLibTranslator* t = m->GetTranslator(kPALT);
  EXPECT_NE(t, m->GetDefaultTranslator());
  EXPECT_EQ(m->GetTranslatorCount(), 1);
  ZVLibDataEntry* e = nullptr;
  ASSERT_NE(m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, &e), nullptr);
  EXPECT_EQ(gLoads, 1);
  EXPECT_EQ(e->GetTranslator(), t);
  EXPECT_EQ(t->GetLRUHead(), e);
  // The last release disposes through the type's procedure, method 0.
  gDisposeMethod = 99;
  e->Release();
  EXPECT_EQ(gDisposeMethod, 0u);
  EXPECT_EQ(e->GetData(), nullptr);
  ASSERT_NE(m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, &e), nullptr);

  // Registering again only swaps the procedure; the cache state stays.
  m->RegisterTranslator(kPALT, CountingProc);
  EXPECT_EQ(m->GetTranslator(kPALT), t);
  EXPECT_EQ(t->GetTotalLoaded(), 3u);

  // None removes it: the type falls back to the default translator, which
  // takes over the loaded entry.
  m->RegisterTranslator(kPALT, static_cast<ZVLibDispatchProc>(nullptr));
  EXPECT_EQ(m->GetTranslator(kPALT), m->GetDefaultTranslator());
  EXPECT_EQ(e->GetTranslator(), m->GetDefaultTranslator());
  EXPECT_EQ(m->GetDefaultTranslator()->GetLRUHead(), e);
  EXPECT_EQ(gNotices[1], 1);
  EXPECT_EQ(gNotices[2], 1);
  e->Release();
  EXPECT_EQ(e->GetData(), nullptr);
  EXPECT_EQ(m->GetDefaultTranslator()->GetTotalLoaded(), 0u);
  ZVLibTranslator::SetNotifyProc(nullptr);
}

namespace {
// A translator that makes objects of its own from the bytes (as fonts do):
// raw bytes disposed through it, or its objects freed as raw bytes, would
// be the wrong memory.
constexpr int32_t kBoxedKind = 7;
std::vector<std::string> gBoxDisposals;
int32_t BoxingProc(ZVLibHeader*, uint32_t, uint32_t, ZVLibDataEntry* e, int32_t msg, int32_t, uint32_t) {
  if (msg == ZVLIB_MSG_LOAD) {
    e->ClearData();
    e->SetData(new std::string("boxed"), kBoxedKind);
    return 1;
  }
  if (msg != ZVLIB_MSG_DISPOSE || !e->GetData()) return 0;
  if (e->GetDataKind() != kBoxedKind) {
    gBoxDisposals.push_back("raw bytes");
    return 0;
  }
  delete static_cast<std::string*>(e->GetData());
  e->ClearData();
  gBoxDisposals.push_back("box");
  return 1;
}
}  // namespace

// Data is disposed by the translator that loaded it, whichever the type
// has by then: raw bytes loaded before a translator was registered, and
// objects of a translator removed since.
TEST_F(ZVLibManagerTest, DataIsDisposedTheWayItWasLoaded) {
  ZVLibHeader* lib = AddPaltLibrary("late.vrk", "abc");
  gBoxDisposals.clear();
  ZVLibDataEntry* e = nullptr;
  ASSERT_NE(m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, &e), nullptr);
  EXPECT_NE(e->GetDataKind(), kBoxedKind);  // raw bytes
  m->RegisterTranslator(kPALT, BoxingProc);
  e->Release();
  EXPECT_EQ(e->GetData(), nullptr);
  EXPECT_TRUE(gBoxDisposals.empty());
  EXPECT_EQ(m->GetTranslator(kPALT)->GetTotalLoaded(), 0u);

  ASSERT_NE(m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, &e), nullptr);
  EXPECT_EQ(e->GetDataKind(), kBoxedKind);
  e->Release();
  EXPECT_EQ(gBoxDisposals, std::vector<std::string>{"box"});

  ASSERT_NE(m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, &e), nullptr);
  m->RegisterTranslator(kPALT, static_cast<ZVLibDispatchProc>(nullptr));
  e->Release();
  EXPECT_EQ(e->GetData(), nullptr);
  EXPECT_EQ(gBoxDisposals, (std::vector<std::string>{"box", "box"}));
}

TEST_F(ZVLibManagerTest, DumpReport) {
  ZVLibHeader* lib = AddPaltLibrary("dump.vrk", "12345");
  m->GetDataHandle(lib, kPALT, 5u, 0, 0x80000001u, nullptr);
  static std::string logged;
  SetExternalErrLog([](const char* text) { logged += text; });
  const uint32_t savedLevel = GLErrLogLevel;
  GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL;
  logged.clear();
  m->DumpReport(nullptr, 0);
  const std::string brief = logged;
  logged.clear();
  m->DumpReport(lib, 1);
  GLErrLogLevel = savedLevel;
  SetExternalErrLog(nullptr);
  EXPECT_EQ(brief, "ZVLib: dump.vrk\r\nTYPE: PALT\r\nLoaded size = 5\r\nTotal size  = 8\r\n");
  EXPECT_EQ(logged,
            "ZVLib: dump.vrk\r\nTYPE: PALT\r\nLOADED: 5 (five), size = 5, refCount = 1\r\n"
            "Loaded size = 5\r\nTotal size  = 8\r\n");
}

TEST_F(ZVLibManagerTest, StockDefaultTranslator) {
  ZVLibHeader* lib = AddPaltLibrary("def.vrk", "stock");
  m->RegisterTranslator(kRAW, ZVLibDefTranslator);
  m->RegisterTranslator(kPALT, ZVLibDefTranslator);
  ZVLibDataEntry* e = nullptr;
  void* h = m->GetDataHandle(lib, kPALT, 5u, 0, 0, &e);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(e->GetDataKind(), 0);
  EXPECT_EQ(Text(h, 5), "stock");
  EXPECT_EQ(m->GetDataHandle(lib, kPALT, 6u, 0, 7, nullptr), nullptr);  // unknown subtype
  EXPECT_EQ(m->DisposeDataHandle(h, false), 1);
  EXPECT_EQ(e->GetData(), nullptr);
  EXPECT_EQ(m->GetTranslatorIndexed(0, nullptr), m->GetTranslator(kRAW));  // ascending: "RAW " < "PALT"
}
