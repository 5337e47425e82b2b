// Description lists: order and lookups, the checksum, the resource form of
// a record (read and written, old tags, the manager's "DESC" resource,
// refused subtypes), names of both widths, long names and libraries saved
// from lists.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "desc_fixture.h"
#include "gamedesc.h"
#include "log_capture.h"
#include "zvendian.h"
#include "zvfilesystem.h"
#include "zvstrtbl.h"

namespace {

// Builds small records around one test part and sends them through the whole path: list, resource
// block, library and back. NumberPart carries a single number, so one comparison shows whether a
// part was written and read. TestDescList registers the functions for it in the manager's
// translator list from its constructor, so the list is made before a record is stored or read.
// RegisterGamePart puts a second part on top and has to run again after a further list is made.
// The fixture gives each test a fresh manager and an empty list.
constexpr uint32_t kDTST = ZVMakeID("DTST");
// The space fills the tag up to four characters. Only readers are registered for it; the
// serializer is registered under kDTST alone.
constexpr uint32_t kOldTST = ZVMakeID("TST ");

// A part holding one number: version 1, four bytes.
struct NumberPart : GameDescSubPart {
  explicit NumberPart(int32_t v = 0) : value(v) {}
  GameDescSubPart* Copy() const override { return new NumberPart(value); }
  // A number of 0 leaves the running value as it was, so the checksum test can compare against
  // identifiers, subtypes and names alone.
  uint32_t CalculateCRC(uint32_t crc) const override { return crc ^ static_cast<uint32_t>(value); }
  int32_t value;
};

// Reads the number into the part given by EngineRead or GameRead. A missing part, a part of
// another type or a version other than 1 gives 0, which is success, and leaves the block's data
// unread.
int32_t ReadNumber(BLKHeaderEx* header, GameDescSubPart* part) {
  auto* p = dynamic_cast<NumberPart*>(part);
  if (!p || header->GetVersion() != 1) return 0;
  return header->In()->ReadLONG(&p->value);
}

// Writes the part as a sub-block of the enclosing block. Without a NumberPart nothing is written
// and the count stays as it was, so count and contents agree.
int32_t WriteNumber(BLKHeaderEx* enclosing, GameDescSubPart* part, uint32_t tag) {
  auto* p = dynamic_cast<NumberPart*>(part);
  if (!p) return 0;
  enclosing->IncSubBlockCount();
  // Length 4, version 1, no sub-blocks: the version must stay the one ReadNumber accepts, and the
  // length must match the one LONG written below.
  BLKHeaderEx h(*enclosing->Out(), tag, 4, 1, 0);
  if (int32_t e = h.Write()) return e;
  return enclosing->Out()->WriteLONG(p->value);
}

// The record arrives as an untyped pointer, so the cast holds only while these functions are
// registered for lists of GameDescData.
int32_t EngineRead(BLKHeaderEx* h, void* r, void*, uint32_t) {
  return ReadNumber(h, static_cast<GameDescData*>(r)->GetEnginePart());
}
int32_t EngineWrite(BLKHeaderEx* h, void* r) {
  return WriteNumber(h, static_cast<GameDescData*>(r)->GetEnginePart(), ZVMakeID("PRIM"));
}
int32_t GameRead(BLKHeaderEx* h, void* r, void*, uint32_t) {
  return ReadNumber(h, static_cast<GameDescData*>(r)->GetGamePart());
}
int32_t GameWrite(BLKHeaderEx* h, void* r) {
  return WriteNumber(h, static_cast<GameDescData*>(r)->GetGamePart(), ZVMakeID("SECD"));
}

// A kind with a number as its engine part; subtype 9 is not known.
class TestDescList : public GameDescList {
 public:
  // Every new list registers its tables again. Since they carry no game functions, making a second
  // list undoes an earlier RegisterGamePart.
  TestDescList() {
    SetID(kDTST);
    GEIOTranslatorList& t = GameDescManager::Instance()->GetTranslatorList();
    // Both tags share the same functions, so an old block is read exactly like a new one. The row
    // of zeros ends the table.
    const GameUnserializeTypeEntry readers[] = {{kOldTST, GameDesc_Std_Unserialize, EngineRead, nullptr},
                                                {kDTST, GameDesc_Std_Unserialize, EngineRead, nullptr},
                                                {0, nullptr, nullptr, nullptr}};
    t.AddUnserializer(readers);
    t.AddSerializer(kDTST, GameDesc_Std_Serialize, EngineWrite, nullptr, -1);
  }
  // Clears the list while this class is still whole; once the base destructor runs, virtual calls
  // no longer reach the overrides here.
  ~TestDescList() override { RemoveAll(); }
  // Returning null for subtype 9 is how a list refuses a record; the unknown subtype test relies
  // on it.
  GameDescData* AllocData(int32_t subType) override {
    return subType == 9 ? nullptr : GameDescList::AllocData(subType);
  }
  int32_t Alloc_GE_Data(GameDescData* r) override {
    r->SetEnginePart(new NumberPart);
    return 0;
  }
  // Without the flag the record gets no game part here and the call still succeeds.
  int32_t Alloc_GS_Data(GameDescData* r) override {
    if (withGamePart) r->SetGamePart(new NumberPart);
    return 0;
  }
  // Has to be set before records are allocated or loaded, as it is looked at during allocation.
  bool withGamePart = false;
};

// The game side's registration over the engine's: only the game part.
void RegisterGamePart() {
  GEIOTranslatorList& t = GameDescManager::Instance()->GetTranslatorList();
  // The GEIOKeep values stand in for the block and part functions, so those registered by the list
  // stay in place and only the game function is set.
  for (uint32_t tag : {kOldTST, kDTST})
    t.AddUnserializer(tag, GEIOKeep<GEBlockReader>(), GEIOKeep<GEPartReader>(), GameRead);
  t.AddSerializer(kDTST, GEIOKeep<GEBlockWriter>(), GEIOKeep<GEPartWriter>(), GameWrite, -1);
}

// The array reference accepts only literals of four characters plus the terminator. The record is
// built without AllocData, so even subtype 9 can be made and stored. The caller owns it until a
// list takes it.
GameDescData* Record(const char (&id)[5], int32_t subType, const char* shortName, int32_t value = 0) {
  auto* r = new GameDescData(ZVMakeID(id), subType, shortName);
  r->SetEnginePart(new NumberPart(value));
  return r;
}

// The cast is unchecked: the record must have an engine part, and it must be a NumberPart.
int32_t Number(const GameDescData* r) { return static_cast<NumberPart*>(r->GetEnginePart())->value; }

std::string Text(const ZVString* s) {
  if (!s) return "<none>";
  ZVString u(*s);
  u.toUTF8();
  return std::string(u.data(), static_cast<size_t>(u.length()));
}

// The standard CRC-32, bit by bit.
uint32_t PlainCRC32(const std::string& bytes) {
  // Starts with all bits set and inverts at the end, so no bytes at all give 0, the value expected
  // of an empty list.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    // One bit per turn: the lowest bit is shifted out, and the reflected polynomial is mixed in
    // only if that bit was 1.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
  }
  return ~crc;
}

// The checksum takes numbers with the highest byte first, unlike the stored blocks: 3 becomes 00
// 00 00 03 here, but 03 00 00 00 from LE.
std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

std::string Block(uint32_t tag, int32_t version, int32_t count, const std::string& data) {
  return DescBlock(tag, version, count, data);
}

std::string LE(uint32_t v) { return DescWords({v}); }

// A record's block whose "HEAD" data is given as it is.
std::string WithHead(const std::string& head) {
  // The number 77 follows the header block, so finding it proves that the reader went on at the
  // right place after the names.
  const std::string prim = Block(ZVMakeID("PRIM"), 1, 0, LE(77));
  return Block(kDTST, 0, 1, Block(ZVMakeID("DATA"), 0, 2, Block(ZVMakeID("HEAD"), 0, 0, head) + prim));
}

class DescListTest : public DescTest {
 protected:
  void SetUp() override {
    // The base set-up must come first: it discards the manager, and with it any functions a list
    // had registered before.
    DescTest::SetUp();
    list = std::make_unique<TestDescList>();
  }
  void ReleaseLists() override { list.reset(); }
  std::unique_ptr<TestDescList> list;
};

TEST_F(DescListTest, RecordsKeepIdentifierOrderAndAreFoundEveryWay) {
  // The fourth character weighs most.
  GameDescData* zzza = Record("ZZZA", 1, "Zed");
  // The list owns the record from here on; the raw pointer is kept only for comparing.
  ASSERT_TRUE(list->Add(zzza));
  ASSERT_TRUE(list->Add(Record("AAAB", 1, "t_x")));
  ASSERT_TRUE(list->Add(Record("ABCC", 1, "t")));
  ASSERT_TRUE(list->Add(Record("XBCD", 1, nullptr)));
  EXPECT_EQ(list->FindIndexed(0), zzza);
  EXPECT_EQ(list->FindIndexed(3)->GetID(), ZVMakeID("XBCD"));
  // Four records have the indexes 0 to 3. One past the end gives null from FindIndexed and End()
  // from GetIndexed.
  EXPECT_EQ(list->FindIndexed(list->Count()), nullptr);
  EXPECT_EQ(list->GetIndexed(4), list->End());

  GameDescData* other = Record("ZZZA", 2, "Other", 5);
  // The identifier is taken and replacing is not allowed, so the list stays unchanged and the test
  // still owns the new record.
  EXPECT_FALSE(list->Add(other, false));
  EXPECT_EQ(list->FindID(ZVMakeID("ZZZA")), zzza);
  EXPECT_TRUE(list->Add(other, true));  // the old record is deleted
  EXPECT_EQ(list->Find(ZVMakeID("ZZZA")), other);
  // Replacing swaps one record for another, so the count does not grow.
  EXPECT_EQ(list->Count(), 4);

  // Type codes: two characters; a first byte 0 matches the second only.
  EXPECT_EQ(list->CountType(ZVMakeID('A', 'B', 0, 0)), 1);
  EXPECT_EQ(list->CountType(ZVMakeID(0, 'B', 0, 0)), 2);
  EXPECT_EQ(list->FindTypeIndexed(ZVMakeID(0, 'B', 0, 0), 1)->GetID(), ZVMakeID("XBCD"));
  EXPECT_EQ(list->FindTypeIndexed(ZVMakeID(0, 'B', 0, 0), 2), nullptr);

  // Names are compared without regard to case, and a name that is not found gives identifier 0.
  EXPECT_EQ(list->FindName("oTHER"), other);
  EXPECT_EQ(list->NameToID(ZVString("t_X")), ZVMakeID("AAAB"));
  EXPECT_EQ(list->NameToID("missing"), 0u);
  EXPECT_EQ(list->FindName(static_cast<const char*>(nullptr)), nullptr);
  // The short name "t_x" makes a template; "t" alone or no name at all does not.
  EXPECT_TRUE(IsGameDescTemplate(list->FindID(ZVMakeID("AAAB"))));
  EXPECT_FALSE(IsGameDescTemplate(list->FindID(ZVMakeID("ABCC"))));
  EXPECT_FALSE(IsGameDescTemplate(list->FindID(ZVMakeID("XBCD"))));

  // Detach hands the record back to the caller, who must delete it, while Remove needs no such
  // step. The four records shrink to two.
  GameDescData* detached = list->Detach(ZVMakeID("XBCD"));
  ASSERT_NE(detached, nullptr);
  EXPECT_FALSE(list->Exists(ZVMakeID("XBCD")));
  delete detached;
  list->Remove(ZVMakeID("AAAB"));
  EXPECT_EQ(list->Count(), 2);
}

TEST_F(DescListTest, TheChecksumIsTheCRCOfIdentifiersSubtypesAndShortNames) {
  EXPECT_EQ(list->CalculateCRC(), 0u);
  list->Add(Record("BBBB", 3, "Knight", 0));
  // Added last but first in identifier order. The subtype -2 enters the checksum as its 32-bit
  // pattern, FFFFFFFE.
  list->Add(Record("AAAA", -2, nullptr, 0));
  // Identifier order: "AAAA" (no name) first.
  const std::string bytes =
      BigEndian(ZVMakeID("AAAA")) + BigEndian(0xFFFFFFFEu) + BigEndian(ZVMakeID("BBBB")) + BigEndian(3) + "Knight" +
      std::string(1, '\0');
  EXPECT_EQ(list->CalculateCRC(), PlainCRC32(bytes));
}

TEST_F(DescListTest, ARecordIsOneBlockOfHeaderAndPartsAndReadsBackEqual) {
  RegisterGamePart();
  list->withGamePart = true;
  GameDescData* r = list->AllocData(4);
  list->Add(ZVMakeID("KNGT"), r, true);
  r->SetShortName("Knight");
  // 0x0141 does not fit into one byte, so the name has to be stored in its wide form.
  const unsigned short wide[] = {'S', 0x0141, 'w', 0};  // beyond 8 bits
  ZVString wideName(wide);
  r->SetLongName(&wideName);
  static_cast<NumberPart*>(r->GetEnginePart())->value = 41;
  static_cast<NumberPart*>(r->GetGamePart())->value = 42;

  const std::string stored = Stored(kDTST, r);
  {
    // block (count 1) > DATA (count 3) > HEAD, PRIM, SECD
    ZVMemReadBuf buffer(stored.data(), stored.size());
    std::istream is(&buffer);
    ibstream in(is);
    BLKHeaderEx block(in, 0, 0, 0, 0), data(in, 0, 0, 0, 0), head(in, 0, 0, 0, 0);
    // Reading a header leaves the stream at the start of its data, where the next inner header
    // begins. The reads must therefore follow the nesting.
    ASSERT_EQ(block.Read(), 0);
    EXPECT_EQ(block.GetID(), kDTST);
    EXPECT_EQ(block.GetVersion(), 0);
    EXPECT_EQ(block.GetSubBlockCount(), 1);
    // The data size leaves out the block's own header of 16 bytes.
    EXPECT_EQ(block.GetDataSize(), static_cast<int32_t>(stored.size()) - 16);
    ASSERT_EQ(data.Read(), 0);
    EXPECT_EQ(data.GetID(), ZVMakeID("DATA"));
    EXPECT_EQ(data.GetSubBlockCount(), 3);
    ASSERT_EQ(head.Read(), 0);
    EXPECT_EQ(head.GetID(), ZVMakeID("HEAD"));
    // Identifier and subtype take 8 bytes, "Knight" with its terminator 7, and the wide name a
    // mark of 2 bytes plus four 16-bit units including the zero: 25 in all.
    EXPECT_EQ(head.GetDataSize(), 8 + 7 + (2 + 4 * 2));
  }

  OpenLibrary("kinds.vrk", {{kDTST, ZVMakeID("KNGT"), stored}});
  TestDescList loaded;
  RegisterGamePart();  // again: the engine list's tables give no game part
  loaded.withGamePart = true;
  EXPECT_EQ(loaded.Load(), 0);
  GameDescData* back = loaded.FindID(ZVMakeID("KNGT"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetSubType(), 4);
  EXPECT_EQ(Text(back->GetShortName()), "Knight");
  ASSERT_NE(back->GetLongName(), nullptr);
  EXPECT_TRUE(back->GetLongName()->isWide());
  EXPECT_EQ(back->GetLongName()->compareTo(wideName), 0);
  EXPECT_EQ(Number(back), 41);
  EXPECT_EQ(static_cast<NumberPart*>(back->GetGamePart())->value, 42);
  // Writing the loaded record again gives the same bytes, which also covers what the single checks
  // above leave out.
  EXPECT_EQ(Stored(kDTST, back), stored);
  EXPECT_TRUE(loaded.IsLoaded());
  EXPECT_FALSE(loaded.Changed());
  ASSERT_NE(back->GetZVLibDesc(), nullptr);
  EXPECT_TRUE(back->IsFromZVLib(ZVString("kinds.vrk")));
}

TEST_F(DescListTest, LoadingReadsTheManagersResourceFirstAndOldTagsAlike) {
  GameDescData* first = Record("ONE1", 1, "first", 1);
  GameDescData* second = Record("ONE1", 1, "second", 2);
  GameDescData* old = Record("OLD1", 1, "old", 3);
  const std::string firstBlock = Stored(kDTST, first);
  const std::string secondBlock = Stored(kDTST, second);
  // An old block differs only in its tag.
  std::string oldBlock = Stored(kDTST, old);
  // The tag is the first four bytes of a block. The new one has the same length, so no length
  // field needs to change.
  oldBlock.replace(0, 4, "TST ");
  // These records were never added to a list, so the test deletes them itself.
  delete first;
  delete second;
  delete old;
  // The typed resource is read after the "DESC" one and replaces it.
  OpenLibrary("descs.vrk", {{kDTST, ZVMakeID("ONE1"), secondBlock},
                            {ZVMakeID("DESC"), kDTST, firstBlock},
                            {kDTST, ZVMakeID("OLD1"), oldBlock}});
  EXPECT_EQ(list->Load(), 0);
  ASSERT_EQ(list->Count(), 2);
  // The number 2 comes from the typed resource, although the "DESC" one was added to the library
  // after it. The loading order decides, not the order of adding.
  EXPECT_EQ(Number(list->FindID(ZVMakeID("ONE1"))), 2);
  EXPECT_EQ(Number(list->FindID(ZVMakeID("OLD1"))), 3);
  EXPECT_EQ(Text(list->FindID(ZVMakeID("OLD1"))->GetShortName()), "old");
}

TEST_F(DescListTest, AnUnknownSubtypeIsReportedAndTheNextResourceLoads) {
  GameDescData* unknown = Record("NINE", 9, "nine");
  GameDescData* good = Record("GOOD", 1, "good", 7);
  const std::string unknownBlock = Stored(kDTST, unknown);
  const std::string goodBlock = Stored(kDTST, good);
  delete unknown;
  delete good;
  OpenLibrary("mixed.vrk", {{kDTST, ZVMakeID("NINE"), unknownBlock}, {kDTST, ZVMakeID("GOOD"), goodBlock}});
  LogCapture log;
  // The last resource read decides the result.
  EXPECT_EQ(list->Load(), 0);
  // The refused record leaves nothing behind in the list, and the return value above does not show
  // the failure; only the log does.
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(Number(list->FindID(ZVMakeID("GOOD"))), 7);
  EXPECT_NE(log.Text().find("inconsistent versioning"), std::string::npos) << log.Text();
  EXPECT_NE(log.Text().find("DTST NINE not read (result 0x1)"), std::string::npos) << log.Text();
}

TEST_F(DescListTest, HeaderNamesAreReadWithinTheRecord) {
  struct Case {
    const char* what;
    // Literals with zero bytes inside need an explicit length, or the string would end at the
    // first zero: "Pike" and "Long pike" with their terminators make 5 + 10 = 15.
    std::string names;  // the bytes after identifier and subtype
    const char* shortName;
    const char* longName;
  } cases[] = {
      {"both", std::string("Pike\0Long pike\0", 15), "Pike", "Long pike"},
      {"empty short name", std::string("\0Long\0", 6), "<none>", "Long"},
      {"short name without end", "Unended", "Unended", "<none>"},
      {"long name without end", std::string("A\0Bee", 5), "A", "Bee"},
      {"nothing after the numbers", "", "<none>", "<none>"},
      {"wide without end", std::string("\xFF\xFEH\0i\0", 6), "Hi", "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head = LE(ZVMakeID("NAME")) + LE(1) + c.names;
    // An exact copy of the block, so a read past the record is seen.
    const std::string block = WithHead(head);
    std::unique_ptr<char[]> bytes(new char[block.size()]);
    std::memcpy(bytes.get(), block.data(), block.size());
    ZVMemReadBuf buffer(bytes.get(), block.size());
    std::istream is(&buffer);
    ibstream in(is);
    GameUnserializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &in);
    info.target = list.get();
    ASSERT_EQ(info.Unserialize(), 0);
    GameDescData* r = list->FindID(ZVMakeID("NAME"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Text(r->GetShortName()), c.shortName);
    EXPECT_EQ(Text(r->GetLongName()), c.longName);
    EXPECT_EQ(Number(r), 77);
    // Every case uses the same identifier, so the list is emptied to keep one case's record from
    // passing for the next one's.
    list->RemoveAll();
  }
}

TEST_F(DescListTest, LongNamesComeFromAStringTableAndGoToATextFile) {
  list->Add(Record("ABCD", 1, "sword"));
  list->Add(Record("EFGH", 1, "shield"));
  ZVStringStrTbl table;
  table.HasIDs(true);
  const ZVString sword("Sword");
  table.Append(&sword, ZVMakeID("ABCD"));
  // A null table is refused with false instead of being taken as an empty one.
  EXPECT_FALSE(list->SetLongNames(nullptr));
  EXPECT_TRUE(list->SetLongNames(&table));
  EXPECT_EQ(Text(list->FindID(ZVMakeID("ABCD"))->GetLongName()), "Sword");
  // The table has no entry for this identifier, so the record keeps having no long name, and the
  // text file below has no line for it.
  EXPECT_EQ(list->FindID(ZVMakeID("EFGH"))->GetLongName(), nullptr);

  ASSERT_TRUE(list->SerializeLongNamesToTXT("names.txt"));
  const std::vector<uint8_t> text = ReadBytes("names.txt");
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "# Long Names from a description list\r\n# Translator note: Only translate text after LABEL=xxxx,\r\n"
            "\r\nLABEL=ABCD,Sword\r\n");
  EXPECT_FALSE(list->SerializeLongNamesToTXT("no/such/folder/names.txt"));
}

TEST_F(DescListTest, ALibrarySavedFromListsLoadsTheSameLists) {
  list->Add(Record("KNGT", 2, "Knight", 11));
  list->Add(Record("PAWN", 1, nullptr, 12));
  // The null pointer marks the end of the array of lists.
  GameDescList* lists[] = {list.get(), nullptr};
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "saved.vrk", false, false));
  // Saving also ties the records in memory to the new library.
  EXPECT_TRUE(list->FindID(ZVMakeID("PAWN"))->IsFromZVLib(ZVString("saved.vrk")));

  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("saved.vrk"), nullptr);
  TestDescList loaded;
  EXPECT_EQ(loaded.Load(), 0);
  ASSERT_EQ(loaded.Count(), 2);
  for (uint32_t id : {ZVMakeID("KNGT"), ZVMakeID("PAWN")})
    EXPECT_EQ(Stored(kDTST, loaded.FindID(id)), Stored(kDTST, list->FindID(id)));
}

TEST_F(DescListTest, AFailedSaveLeavesTheOldLibraryIntactAndOpen) {
  list->Add(Record("KNGT", 2, "Knight", 11));
  GameDescList* lists[] = {list.get(), nullptr};
  ASSERT_TRUE(GameDesc_SaveVRK(lists, "kept.vrk", false, false));
  ZVLibManager::Instance()->AddLibrary("kept.vrk");
  const std::vector<uint8_t> before = ReadBytes("kept.vrk");

  // The file beside it cannot be made.
  std::filesystem::create_directory(Path("kept.vrk.tmp"));
  // The number now differs from the stored 11, so a library written in part or in full would be
  // noticed.
  static_cast<NumberPart*>(list->FindID(ZVMakeID("KNGT"))->GetEnginePart())->value = 99;
  LogCapture log;
  EXPECT_FALSE(GameDesc_SaveVRK(lists, "kept.vrk", false, false));
  EXPECT_NE(log.Text().find("couldn't be opened"), std::string::npos) << log.Text();
  EXPECT_EQ(ReadBytes("kept.vrk"), before);
  ZVLibDescEntry* desc = ZVLibManager::Instance()->FindDescEntry(ZVString("kept.vrk"));
  ASSERT_NE(desc, nullptr);
  EXPECT_NE(desc->header, nullptr);  // open again
  TestDescList loaded;
  EXPECT_EQ(loaded.Load(), 0);
  // The old number shows that the reopened library still delivers its former contents.
  EXPECT_EQ(Number(loaded.FindID(ZVMakeID("KNGT"))), 11);
}

}  // namespace
