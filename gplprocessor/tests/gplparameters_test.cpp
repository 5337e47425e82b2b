// Call cells, argument vectors and parameters.
#include "gplparameters.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "gplagent.h"
#include "gplcatalog.h"
#include "gplmachine_fixture.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

using GplParametersTest = GplMachineTest;

// Reads how many integers lie idle in the value cache, so the difference between two calls tells
// how many were taken out or given back.
int32_t FreeIntegers() { return GplValueTest::Cache().GetFreeStoreSize(INTEGER); }

// The same three cells feed both modes: by reference, the parameters keep the caller's cells and
// no values; by copy, they hold new values with cells of their own.
TEST_F(GplParametersTest, ByReferenceSharesTheCellsByCopyOwnsNewValues) {
  GplType* a = Int(1);
  GplType* b = Str("two");
  GplType* c = Coord(3, 4);
  GTMArgumentReference cells;
  // The list stores the addresses of the locals a, b and c, so these must outlive it and the
  // parameters that share it.
  for (GplType** cell : {&a, &b, &c}) cells.append(cell);

  {
    GplParameters shared(cells, true);
    EXPECT_TRUE(shared.AccessArgumentValues().isEmpty());
    ASSERT_EQ(shared.AccessArgumentCells().entries(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(shared.AccessArgumentCells()[i], cells[i]);
    // Written through a shared cell, the caller sees the change.
    (*shared.AccessArgumentCells()[0])->asINT() = 10;
    EXPECT_EQ(a->asINTVAL(), 10);
  }
  // Gone without touching the caller's values.
  EXPECT_EQ(Text(a), "10");
  EXPECT_EQ(Text(b), "two");
  EXPECT_EQ(Text(c), "3, 4");

  // Copied only after the write through the shared cell, so the first copy starts at 10 and not at
  // 1.
  GplParameters copied(cells, false);
  GTMArgumentVector& values = copied.AccessArgumentValues();
  ASSERT_EQ(values.entries(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // A different object with the same kind and text is what makes this a copy of the value and
    // not of the pointer.
    EXPECT_NE(values[i], *cells[i]);
    EXPECT_EQ(values[i]->isA(), (*cells[i])->isA());
    EXPECT_EQ(Text(values[i]), Text(*cells[i]));
    // Its cells are its own element slots.
    EXPECT_EQ(copied.AccessArgumentCells()[i], &values.std()[i]);
  }
  // Changing the originals now must not show in the copies: the text still starts with 10 and
  // "two", not with 99 and "changed".
  a->asINT() = 99;
  b->asSTRING() = "changed";
  EXPECT_EQ(Utf8(copied.FormatArguments()), "10, two, 3, 4");
  // The originals still belong to the test, as neither mode took them over, so it gives them back
  // itself.
  for (GplType* v : {a, b, c}) Cache().DeleteGplType(v);
}

TEST_F(GplParametersTest, UnitAndAgentArguments) {
  // Only unit 1 is tied to an agent, number 17. Unit 2 has no entry, which lets the test tell "no
  // agent" from "no unit".
  host->agents[FakeGplHost::Unit(1)] = 17;
  const GplAgent* agent = GetGplAI_Imp()->AccessAgentCatalog()->CreateAgent();
  GplParameters parameters;
  parameters.QueueArgument_u(nullptr);
  parameters.QueueArgument_u(FakeGplHost::Unit(2));  // no agent
  parameters.QueueArgument_u(FakeGplHost::Unit(1));
  parameters.QueueArgument_a(nullptr);
  parameters.QueueArgument_a(agent);
  const GTMArgumentVector& values = parameters.AccessArgumentValues();
  // In the order queued: a null unit gives -1, a unit without an agent 0, unit 1 its 17, a null
  // agent -1, and the real agent its own identifier.
  const int32_t expected[] = {-1, 0, 17, -1, agent->GetID()};
  ASSERT_EQ(values.entries(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(values[i]->isA(), AGENTREF);
    EXPECT_EQ(values[i]->asGplAgentRef().GetID(), expected[i]) << i;
  }
}

TEST_F(GplParametersTest, QueuedValuesAndTheReturnCell) {
  GplParameters parameters;
  parameters.QueueArgument_i(0);
  // Raw floats count in 1/1024, so 1536 is 1.5.
  parameters.QueueArgument_f(zvFixedLP::FromRaw(1536));
  parameters.QueueArgument_b(true);
  parameters.QueueArgument_s(ZVString("text"));
  // A coordinate is one argument although its text shows two numbers: the text lists six items,
  // the vector holds five values.
  parameters.QueueArgument_c(-1, 2);
  EXPECT_EQ(Utf8(parameters.FormatArguments()), "0, 1.500000, true, text, -1, 2");
  // Cells are rebuilt over the values as they move.
  const GTMArgumentVector& values = parameters.AccessArgumentValues();
  for (size_t i = 0; i < values.entries(); ++i) EXPECT_EQ(*parameters.AccessArgumentCells()[i], values[i]);

  // Erasing or popping gives values back; when none is left an integer 0
  // comes back.
  EXPECT_THROW(parameters.EraseArgument(5), std::out_of_range);
  EXPECT_THROW(parameters.EraseArgument(-1), std::out_of_range);
  EXPECT_EQ(values.entries(), 5u);
  // Position 1 is the float; the values behind it move down by one place.
  parameters.EraseArgument(1);
  EXPECT_EQ(Utf8(parameters.FormatArguments()), "0, true, text, -1, 2");
  // Takes off the coordinate, the text and the boolean, which leaves the integer queued first.
  for (int i = 0; i < 3; ++i) parameters.PopBackArgument();
  EXPECT_EQ(Utf8(parameters.FormatArguments()), "0");
  // Set to 8 so that the 0 found after the erase cannot be the old content left in place.
  parameters.AccessArgumentValues()[0]->asINT() = 8;
  parameters.EraseArgument(0);
  ASSERT_EQ(values.entries(), 1u);
  EXPECT_EQ(values[0]->isA(), INTEGER);
  EXPECT_EQ(values[0]->asINTVAL(), 0);
  EXPECT_EQ(*parameters.AccessArgumentCells()[0], values[0]);

  // Popping an empty vector or list does nothing.
  GTMArgumentVector empty;
  empty.PopBack();
  GTMArgumentReference none;
  none.PopBack();
  // Parameters that only refer to cells own no values, so popping here must not bring in the
  // integer 0 that an owned vector falls back to.
  GplParameters byReference(none, true);
  byReference.PopBackArgument();
  EXPECT_TRUE(byReference.AccessArgumentValues().isEmpty());
}

TEST_F(GplParametersTest, TextsOfCells) {
  GplParameters parameters;
  parameters.QueueArgument_i(0);
  parameters.QueueArgument_i(5);
  EXPECT_EQ(Utf8(parameters.FormatArguments()), "0, 5");
  // The cell itself exists and has an address; only the value pointer inside it is null.
  GplType* empty = nullptr;
  GTMArgumentReference cells(parameters.AccessArgumentCells());
  cells.append(&empty);
  EXPECT_EQ(Utf8(cells.FormattedValue()), "0, 5, (nullptr)");
  // A copy made from such cells keeps the positions: the empty cell gives
  // the shared null.
  GTMArgumentVector copies;
  copies.Assign(cells);
  ASSERT_EQ(copies.entries(), 3u);
  // Compared by address: the copy must point to the one shared null object. That is why it prints
  // "()" where the cell printed "(nullptr)".
  EXPECT_EQ(copies[2], GplTypeCache::gpGplNull);
  EXPECT_EQ(Utf8(copies.FormattedValue()), "0, 5, ()");
}

TEST_F(GplParametersTest, ValuesGoBackToTheCache) {
  // Stocked beforehand so the integers taken below have a filled store to come from and the counts
  // can be compared with this start.
  Cache().IncreaseFreeStore(INTEGER, 10);
  const int32_t before = FreeIntegers();
  {
    GplParameters parameters;
    parameters.QueueArgument_i(1);
    parameters.QueueArgument_i(2);
    GTMArgumentVector copy(parameters.AccessArgumentValues());
    // Two integers were queued and two more made by the copy, four in all.
    EXPECT_EQ(FreeIntegers(), before - 4);
    copy.Clear();
    EXPECT_EQ(FreeIntegers(), before - 2);
    // Assigning a vector its own cells copies before it lets go.
    GTMArgumentVector& values = parameters.AccessArgumentValues();
    GTMArgumentReference own;
    own.Assign(values);
    // The list points into the slots of the very vector being assigned, so clearing that vector
    // first would lose the 1 and the 2.
    values.Assign(own);
    EXPECT_EQ(Utf8(values.FormattedValue()), "1, 2");
  }
  // The copy was already empty, so the last two integers come back when the parameters go out of
  // scope.
  EXPECT_EQ(FreeIntegers(), before);
}

// The stored form of an argument vector inside a block of its own.
std::vector<uint8_t> Stored(GplParameters& parameters) {
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(3);
  parameters.SerUnserialize(writer);
  writer.Close_header();
  void* block = writer.CommitToMemoryBlock();
  const auto* bytes = static_cast<const uint8_t*>(block);
  // The bytes are copied out before the block is freed, so the result does not depend on the
  // writer's memory.
  std::vector<uint8_t> out(bytes, bytes + writer.GetMemoryBlockSize());
  DeallocMPPtr(block);
  return out;
}

// Takes the bytes by value: the reader works directly on this private buffer, which lives until
// the return, and the caller's bytes stay as they are. The result is the reader's error, 0 for a
// good read.
int32_t ReadInto(std::vector<uint8_t> bytes, GplParameters& parameters) {
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
  reader.Open_header(3);
  parameters.SerUnserialize(reader);
  reader.Close_header();
  return reader.GetError();
}

TEST_F(GplParametersTest, StoredForm) {
  GplParameters written;
  written.QueueArgument_i(7);
  written.QueueArgument_s(ZVString("abc"));
  const std::vector<uint8_t> bytes = Stored(written);
  // Header, count 2, then type 1 and the integer, type 3 and the text.
  const std::vector<uint8_t> body = {2, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0};
  ASSERT_GE(bytes.size(), 8 + body.size());
  // The first 8 bytes are the block header and more bytes follow the body when the header is
  // closed, so only the stretch between is compared.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 8 + static_cast<long>(body.size())), body);

  GplParameters read;
  // Two old values are in place beforehand, so ending with two entries shows that reading replaces
  // the arguments and does not append to them.
  read.QueueArgument_i(1);
  read.QueueArgument_i(2);
  ASSERT_EQ(ReadInto(bytes, read), 0);
  const GTMArgumentVector& values = read.AccessArgumentValues();
  ASSERT_EQ(values.entries(), 2u);
  EXPECT_EQ(values[0]->isA(), INTEGER);
  EXPECT_EQ(values[1]->isA(), STRING);
  EXPECT_NE(values[0], written.AccessArgumentValues()[0]);
  EXPECT_EQ(Utf8(read.FormatArguments()), "7, abc");

  // Bad data: no fault, nothing kept but the return cell, no large
  // allocation.
  auto withCount = [&](uint32_t count, uint32_t type) {
    std::vector<uint8_t> bad = bytes;
    // The count sits in bytes 8 to 11 and the first value's type in bytes 12 to 15, lowest byte
    // first: a count of 2^30 becomes 0, 0, 0, 64.
    for (int i = 0; i < 4; ++i) bad[8 + i] = static_cast<uint8_t>(count >> (8 * i));
    for (int i = 0; i < 4; ++i) bad[12 + i] = static_cast<uint8_t>(type >> (8 * i));
    return bad;
  };
  // One field is wrong per row: the count rows keep the valid type 1, and the type rows keep the
  // true count 2.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {
      {"count -1", withCount(0xFFFFFFFF, 1)},
      {"count 2^30", withCount(1u << 30, 1)},
      {"type 9", withCount(2, 9)},
      {"type -1", withCount(2, 0xFFFFFFFF)},
  };
  for (const auto& c : bad) {
    GplParameters p;
    // A 4 is held before the read, so the text "0" afterwards shows that the old argument went and
    // only the return cell is left.
    p.QueueArgument_i(4);
    EXPECT_NE(ReadInto(c.bytes, p), 0) << c.what;
    EXPECT_EQ(Utf8(p.FormatArguments()), "0") << c.what;
  }
}

}  // namespace
