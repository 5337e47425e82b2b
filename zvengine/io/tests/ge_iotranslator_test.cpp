// Block streams through the translator tables: which reader each block and
// sub-block reaches, what is skipped, where a stream ends normally and
// where it is an error; registration order; the writing context's blocks.

#include "ge_iotranslator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "tempfolder_fixture.h"
#include "zvfourcc.h"

namespace {

constexpr uint32_t kAAAA = ZVMakeID("AAAA");
constexpr uint32_t kUNIT = ZVMakeID("UNIT");

// The readers and writers below are plain functions with nowhere to keep results, so they share
// this log. Tests have to clear it before the part they check.
std::vector<std::string> sLog;

// The first character sits in the lowest byte, so 0x54494E55 gives "UNIT". The expected logs are
// spelled with these texts.
std::string TagText(uint32_t tag) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(tag >> (8 * i));
  return s;
}

// A block as the writers put it: header, then the data as it is.
std::string Block(const char (&tag)[5], int32_t version, int32_t count, const std::string& data) {
  std::ostringstream os;
  obstream out(os);
  BLKHeaderEx h(out, ZVMakeID(tag), static_cast<int32_t>(data.size()), version, count);
  h.Write();
  out.Write(data.data(), static_cast<int32_t>(data.size()));
  return os.str();
}

// Reads its block's data whole and logs "tag:data".
int32_t ReadWhole(GameUnserializeInfo* info) {
  std::string data(static_cast<size_t>(info->header.GetDataSize()), '\0');
  // An error returns before the log line is added, so a block cut short leaves no trace in sLog.
  if (int32_t e = info->in->Read(data.data(), static_cast<int32_t>(data.size()))) return e;
  sLog.push_back(TagText(info->header.GetID()) + ":" + data);
  return 0;
}

int32_t FailRead(GameUnserializeInfo*) {
  sLog.push_back("fail");
  // The test expects this same value back from Unserialize, which shows that a reader's error is
  // passed on unchanged.
  return 30;
}

// The current entry decides which part readers are used, so this one function serves any tag
// registered with it.
int32_t ReadParts(GameUnserializeInfo* info) {
  return info->UnserializeSubBlocks(info->header.GetSubBlockCount(), info->target);
}

// Version 1: four bytes. Version 9: twenty, whatever the header says.
// Anything else is refused: nothing read, no error.
int32_t ReadPrim(BLKHeaderEx* h, void*, void*, uint32_t) {
  // The length comes from the version and not from the header: 1 gives 4, 9 gives 20, and 7 gives
  // 0. After a refusal the caller has to move past the data by the header's length.
  const int32_t want = h->GetVersion() == 1 ? 4 : h->GetVersion() == 9 ? 20 : 0;
  if (want == 0) {
    sLog.push_back("PRIM refused");
    return 0;
  }
  std::string data(static_cast<size_t>(want), '\0');
  if (int32_t e = h->In()->Read(data.data(), want)) return e;
  sLog.push_back("PRIM:" + data);
  return 0;
}

int32_t ReadSecd(BLKHeaderEx* h, void*, void*, uint32_t) {
  std::string data(4, '\0');
  if (int32_t e = h->In()->Read(data.data(), 4)) return e;
  sLog.push_back("SECD:" + data);
  return 0;
}

class BlockStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sLog.clear();
    // The zero tag ends the table. NONE is a known tag without a block reader, which is a
    // different case from a tag that is not in the table at all.
    const GameUnserializeTypeEntry readers[] = {
        {kAAAA, ReadWhole, nullptr, nullptr},
        {ZVMakeID("NONE"), nullptr, nullptr, nullptr},
        {ZVMakeID("FAIL"), FailRead, nullptr, nullptr},
        {kUNIT, ReadParts, ReadPrim, ReadSecd},
        {0, nullptr, nullptr, nullptr}};
    list.AddUnserializer(readers);
  }

  // Runs the bytes through a whole Unserialize with the fixture's table. The buffer is given only
  // a pointer and a size, so the bytes have to live until the call returns, as a temporary
  // argument does.
  int32_t Read(const std::string& bytes, int32_t* endPos = nullptr) {
    ZVMemReadBuf buffer(bytes.data(), bytes.size());
    std::istream is(&buffer);
    ibstream in(is);
    GameUnserializeInfo info(&list, &in);
    const int32_t result = info.Unserialize();
    if (endPos) *endPos = in.tellg();
    return result;
  }

  GEIOTranslatorList list;
};

TEST_F(BlockStreamTest, ReadsUntilTheStreamEnds) {
  const std::string aaaa = Block("AAAA", 1, 0, "abc");
  const std::string zzzz = Block("ZZZZ", 1, 0, "0123456789");
  // A header cut after 9 of its 16 bytes counts as the normal end and gives 0. A cut at 18 bytes
  // has a full header but 2 of its 3 data bytes, so the reader meets the end and its error is the
  // result. FAIL stops the stream: the good block behind it is never logged.
  struct Case {
    const char* what;
    std::string bytes;
    int32_t result;
    std::vector<std::string> log;
  } cases[] = {
      {"empty", "", 0, {}},
      {"unregistered only", zzzz + Block("YYYY", 2, 5, "xy") + zzzz, 0, {}},
      {"then a header cut after 9 bytes", aaaa + zzzz + aaaa.substr(0, 9), 0, {"AAAA:abc"}},
      {"ends inside a block's data", aaaa + aaaa.substr(0, 18), kBStreamErrEOF, {"AAAA:abc"}},
      {"entry without block reader", Block("NONE", 1, 0, "skipped") + aaaa, 0, {"AAAA:abc"}},
      {"a reader's error", Block("FAIL", 1, 0, "") + aaaa, 30, {"fail"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sLog.clear();
    EXPECT_EQ(Read(c.bytes), c.result);
    EXPECT_EQ(sLog, c.log);
  }
  // Unregistered blocks are passed over by their lengths, to the end.
  sLog.clear();
  // The two blocks take 26 and 18 bytes, so the last one starts at 44 and the end is at 63. The
  // sub-block count of 5 in YYYY has no effect: a block that is passed over goes by its length
  // alone.
  const std::string skipped = zzzz + Block("YYYY", 2, 5, "xy");
  int32_t end = -1;
  EXPECT_EQ(Read(skipped + aaaa, &end), 0);
  EXPECT_EQ(sLog, std::vector<std::string>{"AAAA:abc"});
  EXPECT_EQ(end, static_cast<int32_t>(skipped.size() + aaaa.size()));
}

TEST_F(BlockStreamTest, SubBlocksGoToTheirPartReaders) {
  // This block follows the unit in every case. It is logged only if the sub-blocks left the stream
  // exactly at the unit's end.
  const std::string tail = Block("AAAA", 1, 0, "end");
  struct Case {
    const char* what;
    // The count includes the unknown part: with XTRA in the middle it has to be 3, or SECD would
    // not be reached.
    std::string unitData;
    int32_t count;
    std::vector<std::string> log;
  } cases[] = {
      {"engine part, unknown, game part",
       Block("PRIM", 1, 0, "prim") + Block("XTRA", 1, 0, "extra bytes") + Block("SECD", 1, 0, "secd"), 3,
       {"PRIM:prim", "SECD:secd", "AAAA:end"}},
      // The refused part is passed over; its bytes are not taken for a header.
      {"a refused version", Block("PRIM", 7, 0, "PRIMPRIMPRIMPRIMPRIM") + Block("SECD", 1, 0, "secd"), 2,
       {"PRIM refused", "SECD:secd", "AAAA:end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sLog.clear();
    EXPECT_EQ(Read(Block("UNIT", 1, c.count, c.unitData) + tail), 0);
    EXPECT_EQ(sLog, c.log);
  }
}

TEST_F(BlockStreamTest, APartReaderThatReadsMoreThanItsHeaderSaysIsFollowed) {
  // Some records declare only their fixed part's length: the reader knows
  // where its data ends, the header does not.
  const std::string bytes = Block("PRIM", 9, 0, "12345678") + "901234567890" + Block("SECD", 1, 0, "secd");
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  GameUnserializeInfo info(&list, &in);
  // No Unserialize runs here to choose an entry, so the test sets it; the part readers are found
  // through it.
  info.entry = list.FindUnserializerByID(kUNIT);
  EXPECT_EQ(info.UnserializeSubBlocks(1, nullptr), 0);
  // The position is where the reader stopped, 36. Going by the header would give 24, in the middle
  // of the data. With the refused version above, this fixes both sides of the rule: unread data is
  // skipped, and data read beyond the length is not given back.
  EXPECT_EQ(in.tellg(), 16 + 20);
  // The second call goes on from the position the first one left, and finds SECD's header there.
  EXPECT_EQ(info.UnserializeSubBlocks(1, nullptr), 0);
  EXPECT_EQ(sLog, (std::vector<std::string>{"PRIM:12345678901234567890", "SECD:secd"}));
}

TEST_F(BlockStreamTest, OnlyPrimAndSecdHavePartReaders) {
  GameUnserializeInfo info(&list);
  info.entry = list.FindUnserializerByID(kUNIT);
  EXPECT_EQ(info.GetUnserializerProc(ZVMakeID("PRIM")), &ReadPrim);
  EXPECT_EQ(info.GetUnserializerProc(ZVMakeID("SECD")), &ReadSecd);
  // Neither the block's own tag nor a lower-case spelling may match, and the extreme values 0 and
  // 0xFFFFFFFF must find nothing either.
  for (uint32_t tag : {0u, kUNIT, ZVMakeID("prim"), ZVMakeID("DATA"), ZVMakeID("HEAD"), 0xFFFFFFFFu})
    EXPECT_EQ(info.GetUnserializerProc(tag), nullptr) << TagText(tag);
}

// ---- registration

int32_t EngineBlock(GameUnserializeInfo*) { return 0; }
// These stubs are told apart by address; the registration tests never call them.
int32_t EnginePart(BLKHeaderEx*, void*, void*, uint32_t) { return 0; }
int32_t GamePart(BLKHeaderEx*, void*, void*, uint32_t) { return 0; }

TEST(TranslatorListTest, EngineTablesGoFirstAndGameTablesKeepWhatTheyDoNotName) {
  // The null in the last field is a value to store and not a gap to leave alone. GEIOKeep in the
  // table below is what leaves a field as it was.
  const GameUnserializeTypeEntry engine[] = {{kUNIT, EngineBlock, EnginePart, nullptr}, {0, nullptr, nullptr, nullptr}};
  const GameUnserializeTypeEntry game[] = {
      {kUNIT, GEIOKeep<GEBlockReader>(), GEIOKeep<GEPartReader>(), GamePart}, {0, nullptr, nullptr, nullptr}};

  GEIOTranslatorList right;
  EXPECT_TRUE(right.AddUnserializer(engine));
  // The second table merges into the entry: the first gave EngineBlock, EnginePart and none, the
  // two keeps hold on to those, and GamePart fills the third field.
  EXPECT_TRUE(right.AddUnserializer(game));
  const GameUnserializeTypeEntry* e = right.FindUnserializerByID(kUNIT);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->blockProc, &EngineBlock);
  EXPECT_EQ(e->engineProc, &EnginePart);
  EXPECT_EQ(e->gameProc, &GamePart);

  // The engine's 0 in the game-part field overwrites a game function
  // registered before it.
  GEIOTranslatorList wrong;
  wrong.AddUnserializer(game);
  // This pointer is used again after the next registration. That works because the tag is known by
  // then and its entry is changed where it stands.
  e = wrong.FindUnserializerByID(kUNIT);
  EXPECT_EQ(e->blockProc, nullptr);  // "keep" on a new tag is none
  EXPECT_EQ(e->engineProc, nullptr);
  wrong.AddUnserializer(engine);
  EXPECT_EQ(wrong.FindUnserializerByID(kUNIT), e);  // updated in place
  EXPECT_EQ(e->blockProc, &EngineBlock);
  EXPECT_EQ(e->gameProc, nullptr);
}

int32_t WriterA(GameSerializeInfo*, void*) { return 0; }
int32_t WriterB(GameSerializeInfo*, void*) { return 0; }

std::vector<std::string> WriterOrder(const GEIOTranslatorList& list) {
  std::vector<std::string> tags;
  // A null from FindSerializerByIndex ends the walk, so an index past the last entry has to give
  // null for this to stop.
  for (int32_t i = 0; list.FindSerializerByIndex(i); ++i) tags.push_back(TagText(list.FindSerializerByIndex(i)->tag));
  return tags;
}

TEST(TranslatorListTest, WriterEntriesGoWhereTheyAreAsked) {
  const GameSerializeTypeEntry first[] = {
      {ZVMakeID("MAP "), WriterA, nullptr, nullptr}, {ZVMakeID("PLYR"), WriterA, nullptr, nullptr}, {0, nullptr, nullptr, nullptr}};
  const GameSerializeTypeEntry second[] = {
      {ZVMakeID("MTER"), WriterA, nullptr, nullptr}, {ZVMakeID("GPL "), WriterA, nullptr, nullptr}, {0, nullptr, nullptr, nullptr}};
  GEIOTranslatorList list;
  EXPECT_EQ(list.FindSerializerByIndex(0), nullptr);
  list.AddSerializer(first, -1);
  // With -1 each table goes behind what is there, in its own order.
  list.AddSerializer(second, -1);
  EXPECT_EQ(WriterOrder(list), (std::vector<std::string>{"MAP ", "PLYR", "MTER", "GPL "}));

  const GameSerializeTypeEntry front[] = {
      {ZVMakeID("ORDR"), WriterB, nullptr, nullptr}, {ZVMakeID("PATH"), WriterB, nullptr, nullptr},
      {ZVMakeID("PLYR"), WriterB, nullptr, nullptr},  // known: updated where it is
      {0, nullptr, nullptr, nullptr}};
  // New entries go in one after the other from the position on, so ORDR lands at 0 and PATH at 1,
  // not reversed. PLYR is known and stays between MAP and MTER, although its writer changes. Four
  // entries and two new ones make the six counted below.
  EXPECT_TRUE(list.AddSerializer(front, 0));
  EXPECT_EQ(WriterOrder(list), (std::vector<std::string>{"ORDR", "PATH", "MAP ", "PLYR", "MTER", "GPL "}));
  EXPECT_EQ(list.FindSerializerByID(ZVMakeID("PLYR"))->blockProc, &WriterB);

  EXPECT_EQ(list.FindSerializerByIndex(6), nullptr);
  EXPECT_EQ(list.FindSerializerByIndex(-1), nullptr);
  EXPECT_FALSE(list.AddSerializer(first, 7));  // beyond the end: refused
  EXPECT_EQ(list.GetSerializerCount(), 6);

  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&list, &out);
  EXPECT_EQ(info.GetSerializerID(5), ZVMakeID("GPL "));
  // unused
  EXPECT_EQ(info.GetSerializerID(6), 0u);
}

// ---- writing

// Part writers as the engine's and the game's keep the rules: raise the
// enclosing count, write their own sub-block.
int32_t WritePart(BLKHeaderEx* enclosing, const char (&tag)[5], const char* data) {
  sLog.push_back(tag);
  // The enclosing header has already been written at this point; the raised count reaches the
  // stream when that header is written again at the end.
  enclosing->IncSubBlockCount();
  BLKHeaderEx h(*enclosing->Out(), ZVMakeID(tag), 4, 1, 0);
  if (int32_t e = h.Write()) return e;
  enclosing->Out()->Write(data, 4);
  // The result of the write is not looked at; the stream keeps an error, and this returns it.
  return enclosing->Out()->GetError();
}
int32_t WritePrim(BLKHeaderEx* enclosing, void*) { return WritePart(enclosing, "PRIM", "prim"); }
int32_t WriteSecd(BLKHeaderEx* enclosing, void*) { return WritePart(enclosing, "SECD", "secd"); }
int32_t WriteUnitBlock(GameSerializeInfo* info, void* object) {
  // The tag comes from the entry and not from kUNIT, so that the same function can write HALF
  // blocks in the file test.
  return info->SerializeSubBlocks(info->entry->tag, object);
}

// An output that takes at most `limit` bytes.
class CappedBuf : public std::stringbuf {
 public:
  explicit CappedBuf(std::streamsize limit) : mLimit(limit) {}

 protected:
  // Takes what still fits and returns that number. A number below n makes the standard stream set
  // its bad state, which is how the cap turns into a write error.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // The distance from pbase to pptr is what has been written so far. With a limit of 26 and 16
    // bytes written, 10 more fit.
    const std::streamsize room = mLimit - (pptr() - pbase());
    return std::stringbuf::xsputn(s, n < room ? n : (room > 0 ? room : 0));
  }
  int_type overflow(int_type c) override {
    // A single character that finds no space in the buffer comes here and not to xsputn, and
    // without this test the buffer would grow past the limit.
    if (pptr() - pbase() >= mLimit) return traits_type::eof();
    return std::stringbuf::overflow(c);
  }

 private:
  std::streamsize mLimit;
};

class BlockWriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sLog.clear();
    list.AddSerializer(kUNIT, WriteUnitBlock, WritePrim, WriteSecd, -1);
    // BARE has a part writer but no block writer, for the test that such an entry writes nothing.
    list.AddSerializer(ZVMakeID("BARE"), nullptr, WritePrim, nullptr, -1);
  }
  GEIOTranslatorList list;
  // Only the address is used: it stands for an object that is not null, and the writers here never
  // look inside.
  int object = 0;
};

TEST_F(BlockWriteTest, ABlockOfPartsIsMeasuredAndCounted) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&list, &out);
  EXPECT_EQ(info.SerializeBlock(kUNIT, &object), 0);
  // Each part is 16 + 4 = 20 bytes, so the unit's length must be 40 and its count 2. Block knows
  // the length beforehand, while the writer finds it afterwards; equal bytes show that the header
  // was corrected. A unit written this way has version 0.
  EXPECT_EQ(os.str(), Block("UNIT", 0, 2, Block("PRIM", 1, 0, "prim") + Block("SECD", 1, 0, "secd")));
  // The test sets no entry itself, so these lookups rely on what SerializeBlock left in info.
  // Index 0 is the engine's part and 1 the game's.
  EXPECT_EQ(info.GetSerializerProc(0), &WritePrim);
  EXPECT_EQ(info.GetSerializerProc(1), &WriteSecd);
  EXPECT_EQ(info.GetSerializerProc(2), nullptr);
  EXPECT_EQ(info.GetSerializerProc(-1), nullptr);
}

TEST_F(BlockWriteTest, NothingIsWrittenWithoutObjectOrWriter) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&list, &out);
  EXPECT_EQ(info.SerializeBlock(kUNIT, nullptr), 0);
  EXPECT_EQ(info.SerializeBlock(ZVMakeID("ZZZZ"), &object), 0);
  // Without a block writer the part writer is not called either, and not even a header goes out.
  // All three cases give 0, so a save goes on to its next tag.
  EXPECT_EQ(info.SerializeBlock(ZVMakeID("BARE"), &object), 0);
  EXPECT_EQ(os.str(), "");
  EXPECT_TRUE(sLog.empty());
}

TEST_F(BlockWriteTest, AWriteErrorStopsTheBlockAndStaysInTheStream) {
  // Room for the block's header and most of the first part.
  CappedBuf buffer(16 + 10);
  std::ostream os(&buffer);
  obstream out(os);
  GameSerializeInfo info(&list, &out);
  EXPECT_EQ(info.SerializeBlock(kUNIT, &object), kBStreamErrWrite);
  EXPECT_EQ(sLog, std::vector<std::string>{"PRIM"});  // the game part is not asked
  EXPECT_EQ(buffer.str().size(), 26u);
  EXPECT_EQ(buffer.str().substr(0, 4), "UNIT");
}

// ---- end to end, through a file

class BlockFileTest : public TempHomeTest {};

TEST_F(BlockFileTest, BlocksWrittenToAFileReadBackOnceEach) {
  sLog.clear();
  GEIOTranslatorList list;
  list.AddSerializer(kUNIT, WriteUnitBlock, WritePrim, WriteSecd, -1);
  // HALF has no engine part on either side, so its block holds one sub-block and adds a single
  // line to the log.
  list.AddSerializer(ZVMakeID("HALF"), WriteUnitBlock, nullptr, WriteSecd, -1);
  list.AddUnserializer(kUNIT, ReadParts, ReadPrim, ReadSecd);
  list.AddUnserializer(ZVMakeID("HALF"), ReadParts, nullptr, ReadSecd);
  int object = 0;
  {
    // The stream lives in its own scope so that the file is finished before it is opened for
    // reading.
    obstream out(ZVString("blocks.dat"));
    ASSERT_TRUE(out.is_open());
    GameSerializeInfo info(&list, &out);
    for (uint32_t tag : {kUNIT, ZVMakeID("HALF"), kUNIT}) ASSERT_EQ(info.SerializeBlock(tag, &object), 0);
  }
  // The writers have logged their tags as well; without this the comparison at the end would see
  // them.
  sLog.clear();
  ibstream in(ZVString("blocks.dat"));
  ASSERT_TRUE(in.is_open());
  GameUnserializeInfo info(&list, &in);
  // ReadParts hands this on to the part readers, which ignore it here.
  info.target = &object;
  EXPECT_EQ(info.Unserialize(), 0);
  // Two parts, then one from HALF, then two again: five lines in the order written, with no part
  // read twice.
  EXPECT_EQ(sLog, (std::vector<std::string>{"PRIM:prim", "SECD:secd", "SECD:secd", "PRIM:prim", "SECD:secd"}));
}

}  // namespace
