// String and list values: comparisons, joining, list operators, deep
// copies, texts and the stored form of lists.
#include <gtest/gtest.h>

#include "gplvalue_fixture.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

using GplStringListTest = GplValueTest;

TEST_F(GplStringListTest, StringOperators) {
  const struct {
    const char* left;
    OperationKind op;
    const char* right;
    const char* result;
  } cases[] = {
      {"abc", opEqual, "ABC", "true"},
      {"abc", opNotEqual, "ABC", "false"},
      {"abc", opLessThan, "abd", "true"},
      {"ab", opLessThan, "abc", "true"},
      {"b", opGreaterThan, "ABC", "true"},
      {"abc", opLessThanOrEqualTo, "ABC", "true"},
      {"[", opGreaterThan, "a", "true"},  // after upper-casing: '[' 0x5B above 'A' 0x41
      {"", opGreaterThanOrEqualTo, "a", "false"},
      {"Bob", opApostrophe_s, "sword", "Bob'sword"},
      {"a", opPlus, "b", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << FormatOperationKind(c.op, 1) << " " << c.right);
    // The ordering kinds have no typing row for strings: compiled code gives
    // their frames a boolean result itself.
    GplType* result = Cache().NewGplType(c.op == opPlus || c.op == opApostrophe_s ? STRING : BOOLEAN);
    GplValueTest::Frame f(c.op, Str(c.left), Str(c.right), result);
    f.Run();
    EXPECT_EQ(Text(f.Result()), c.result);
    EXPECT_EQ(Text(f.Left()), c.left);
    EXPECT_EQ(Text(f.Right()), c.right);
  }

  GplValueTest::Frame join(opPlusEqual, Str("s"), Str("b"));
  join.Run();
  EXPECT_EQ(Text(join.Left()), "sb");
  GplValueTest::Frame star(opStar, Str("s"), Str("b"), Str(""));
  EXPECT_THROW(star.Run(), GplException);
  GplValueTest::Frame mixed(opPlusEqual, Str("s"), Int(1));
  EXPECT_THROW(mixed.Run(), GplException);
  EXPECT_EQ(Text(mixed.Left()), "s");
}

TEST_F(GplStringListTest, AValueWithItself) {
  // s += s, l += l and l = l: the right row designates the left value.
  const struct {
    OperationKind op;
    GplType* (*make)();
    const char* after;
  } cases[] = {
      {opPlusEqual, [] { return Str("ab"); }, "abab"},
      {opPlusEqual, [] { return List({Int(1), Int(2)}); }, "{ 1, 2, { 1, 2 } }"},
      {opInserter, [] { return List({Int(1)}); }, "{ 1, { 1 } }"},
      {opAssignEqual, [] { return List({Int(1), Int(2)}); }, "{ 1, 2 }"},
      {opAssignEqual, [] { return Str("ab"); }, "ab"},
  };
  for (const auto& c : cases) {
    GplValueTest::Frame f(c.op, c.make(), nullptr, nullptr);
    f.frame->SetCellToReference(ROW_RIGHT, f.frame->GetCellReference(ROW_LEFT));
    f.Run();
    EXPECT_EQ(Text(f.Left()), c.after);
  }
}

TEST_F(GplStringListTest, ListOperators) {
  const struct {
    GplType* left;
    OperationKind op;
    GplType* right;
    const char* left_after;
    const char* result;
  } cases[] = {
      {List({Int(1), Int(2), Int(1)}), opMinusEqual, Int(1), "{ 2 }", "(none)"},
      {List({Int(1), Int(1), Int(2)}), opMinusEqual, Int(1), "{ 2 }", "(none)"},
      // Each element compares the right value as its own kind does.
      {List({Float(1), Int(1), Float(1.5)}), opMinusEqual, Int(1), "{ 1.500000 }", "(none)"},
      {List({Int(1)}), opInserter, Int(5), "{ 1, 5 }", "(none)"},
      {List({Int(1)}), opPlusEqual, Int(5), "{ 1, 5 }", "(none)"},
      {List({}), opPlusEqual, Str("a"), "{ a }", "(none)"},
      {List({Int(1), Int(2)}), opEqual, List({Int(1), Int(3)}), "{ 1, 2 }", "false"},
      {List({Int(1), Int(2)}), opEqual, List({Int(1), Int(2), Int(3)}), "{ 1, 2 }", "true"},
      {List({Int(1), Int(2), Int(3)}), opEqual, List({Int(1), Int(2)}), "{ 1, 2, 3 }", "true"},
      {List({}), opEqual, List({Int(7)}), "{ }", "true"},
      // The right list's elements decide: an integer compares a float by its
      // floor, a float an integer exactly.
      {List({Float(3.5)}), opEqual, List({Int(3)}), "{ 3.500000 }", "true"},
      {List({Int(3)}), opEqual, List({Float(3.5)}), "{ 3 }", "false"},
      {List({Int(1), Int(2)}), opNotEqual, List({Int(1), Int(3)}), "{ 1, 2 }", "true"},
      {List({Str("a"), Str("b")}), opAssignEqual, List({Int(1), List({Int(2)})}), "{ 1, { 2 } }", "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << Text(c.left) << " " << FormatOperationKind(c.op, 1) << " " << Text(c.right));
    GplValueTest::Frame f(c.op, c.left, c.right);
    f.Run();
    EXPECT_EQ(Text(f.Left()), c.left_after);
    EXPECT_EQ(Text(f.Result()), c.result);
  }

  // list + list is typed (a list result) but the list refuses it.
  GplValueTest::Frame plus(opPlus, List({Int(1)}), List({Int(2)}));
  ASSERT_NE(plus.Result(), nullptr);
  try {
    plus.Run();
    ADD_FAILURE() << "no error";
  } catch (const GplException& e) {
    EXPECT_EQ(Utf8(e.GetMessage()), "Unsupported operation attempted on LIST type");
  }
  EXPECT_EQ(Text(plus.Result()), "{ }");
}

TEST_F(GplStringListTest, RemovingKeepsTheListWhenAnElementCannotCompare) {
  GplValueTest::Frame f(opMinusEqual, List({Int(1), Str("a"), Int(1)}), Int(1));
  EXPECT_THROW(f.Run(), GplException);
  EXPECT_EQ(Text(f.Left()), "{ 1, a, 1 }");
}

TEST_F(GplStringListTest, CopiesAreDeepAndGiveTheirElementsBack) {
  GplType* inner = List({Int(2)});
  GplType* source = List({Int(1), inner, Str("x"), GplTypeCache::gpGplNull});
  GplType* copy = Cache().NewGplType(LIST);
  *copy = *source;
  EXPECT_EQ(Text(copy), "{ 1, { 2 }, x, () }");
  // Fresh values: changing the copy leaves the source as it was.
  copy->asLIST().first()->asINT() = 9;
  (*std::next(copy->asLIST().begin()))->asLIST().first()->asINT() = 8;
  EXPECT_EQ(Text(source), "{ 1, { 2 }, x, () }");
  EXPECT_EQ(Text(copy), "{ 9, { 8 }, x, () }");
  EXPECT_NE(copy->asLIST().first(), source->asLIST().first());

  // Giving a list back gives every element back, nested ones included.
  const int32_t integers = Cache().GetFreeStoreSize(INTEGER);
  Cache().DeleteGplType(copy);
  EXPECT_EQ(Cache().GetFreeStoreSize(INTEGER), integers + 2);
  EXPECT_EQ(Text(copy), "{ }");
  Cache().DeleteGplType(source);

  // A list that is not a list on the right.
  GplValueTest::Frame bad(opAssignEqual, List({Int(1)}), Int(2));
  EXPECT_THROW(bad.Run(), GplException);
  EXPECT_EQ(Text(bad.Left()), "{ 1 }");
}

TEST_F(GplStringListTest, ListTexts) {
  EXPECT_EQ(Text(List({})), "{ }");
  EXPECT_EQ(Text(List({Str("a"), Str("b")})), "{ a, b }");
  EXPECT_EQ(Text(List({Int(1), Int(2), Int(3)})), "{ 1, 2, 3 }");
  EXPECT_EQ(Text(List({List({}), Coord(1, 2)})), "{ { }, 1, 2 }");
  GplList list;
  EXPECT_EQ(Utf8(list.FormattedType()), "list");
  EXPECT_EQ(Utf8(GplString().FormattedType()), "string");
}

// Writes a value as a block of its own.
std::vector<uint8_t> Write(GplType& value) {
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(7);
  value.SerUnserialize(writer);
  writer.Close_header();
  void* block = writer.CommitToMemoryBlock();
  const auto* bytes = static_cast<const uint8_t*>(block);
  std::vector<uint8_t> out(bytes, bytes + writer.GetMemoryBlockSize());
  DeallocMPPtr(block);
  return out;
}

// Reads a value from a block made by Write; returns the block's error.
int32_t Read(std::vector<uint8_t> bytes, GplType& value) {
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
  reader.Open_header(7);
  value.SerUnserialize(reader);
  reader.Close_header();
  return reader.GetError();
}

void PutInt(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST_F(GplStringListTest, StoredLists) {
  static const unsigned short kWide[] = {'c', 'a', 'f', 0xE9, 0x3A9, 0};
  GplType* wide = Str("");
  wide->asSTRING() = ZVString(kWide);
  GplType* list = List({Int(5), wide, List({Bool(true), Coord(1, -2), List({})}), FloatRaw(-341),
                        GplTypeCache::gpGplNull, Cache().NewGplType(AGENTREF)});
  const std::vector<uint8_t> bytes = Write(*list);

  GplType* back = List({Str("kept")});
  ASSERT_EQ(Read(bytes, *back), 0);
  // Read elements follow what the list held.
  EXPECT_EQ(Text(back), "{ kept, " + Text(list).substr(2));
  EXPECT_EQ(back->asLIST().entries(), 7u);
  Cache().DeleteGplType(back);

  // Faults of the block's data: each fails the read and leaves the list
  // as it was. Offsets: outer header 8, list header 8, count at 16, first
  // element type at 20.
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    size_t cut = 0;  // bytes kept, 0 for all
  } faults[] = {
      {"count -1", 16, 0xFFFFFFFFu, 0},
      {"count 2^30", 16, 1u << 30, 0},
      {"element type 9", 20, 9, 0},
      {"element type -1", 20, 0xFFFFFFFFu, 0},
      {"cut short", 16, 6, 40},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.what);
    std::vector<uint8_t> bad = bytes;
    PutInt(bad, f.at, f.value);
    if (f.cut) {
      // Headers that end with the cut block, so the elements run past it.
      bad.resize(f.cut);
      PutInt(bad, 0, static_cast<uint32_t>(f.cut));
      PutInt(bad, 8, static_cast<uint32_t>(f.cut - 8));
    }
    GplType* target = List({Int(1)});
    EXPECT_NE(Read(bad, *target), 0);
    EXPECT_EQ(Text(target), "{ 1 }");
    Cache().DeleteGplType(target);
  }
  Cache().DeleteGplType(list);
}

TEST_F(GplStringListTest, DeeplyNestedStoredLists) {
  // Nesting up to the limit reads, formats and goes back to the cache; one
  // level more is refused instead of running down the stack.
  for (int32_t depth : {GplList::kMaxStoredDepth, GplList::kMaxStoredDepth + 1}) {
    SCOPED_TRACE(depth);
    GplType* outer = List({});
    GplType* innermost = outer;
    for (int32_t i = 1; i < depth; ++i) {
      GplType* next = List({});
      innermost->asLIST().append(next);
      innermost = next;
    }
    const std::vector<uint8_t> bytes = Write(*outer);
    GplType* back = Cache().NewGplType(LIST);
    const int32_t error = Read(bytes, *back);
    if (depth <= GplList::kMaxStoredDepth) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(Text(back), Text(outer));
    } else {
      EXPECT_NE(error, 0);
      EXPECT_EQ(Text(back), "{ }");
    }
    Cache().DeleteGplType(back);
    Cache().DeleteGplType(outer);
  }
}

}  // namespace
