// The value cache, the shared null, type codes and the type-name registry.
#include "gpltypecache.h"

#include <gtest/gtest.h>

#include "gplvalue_fixture.h"

namespace {

using GplTypeCacheTest = GplValueTest;

TEST_F(GplTypeCacheTest, IssuesAFreshArrayFromItsLastElementThenWhatWasGivenBack) {
  GplTypeCache cache;
  cache.SetAllocationSize(INTEGER, 3);
  ASSERT_EQ(cache.GetFreeStoreSize(INTEGER), 0);

  GplType* first = cache.NewGplType(INTEGER);
  EXPECT_EQ(cache.GetFreeStoreSize(INTEGER), 2);
  GplType* second = cache.NewGplType(INTEGER);
  GplType* third = cache.NewGplType(INTEGER);
  // One array of three, handed out from its last element backwards.
  auto* array = static_cast<GplInteger*>(third);
  EXPECT_EQ(static_cast<GplInteger*>(second), array + 1);
  EXPECT_EQ(static_cast<GplInteger*>(first), array + 2);
  EXPECT_EQ(first->isA(), INTEGER);
  EXPECT_EQ(first->asINTVAL(), 0);

  // Last in, first out; a value given back is reset.
  first->asINT() = 42;
  cache.DeleteGplType(third);
  cache.DeleteGplType(first);
  EXPECT_EQ(cache.NewGplType(INTEGER), first);
  EXPECT_EQ(first->asINTVAL(), 0);
  EXPECT_EQ(cache.NewGplType(INTEGER), third);

  // The store is empty again: the next value comes from a new array.
  GplType* fourth = cache.NewGplType(INTEGER);
  EXPECT_EQ(cache.GetFreeStoreSize(INTEGER), 2);
  for (GplType* v : {first, second, third, fourth}) cache.DeleteGplType(v);
}

TEST_F(GplTypeCacheTest, NullAndOutsideIdentifiersTouchNoStore) {
  GplTypeCache cache;
  cache.SetAllocationSize(2);
  GplType* keep[GplTypeCache::kStoreCount] = {};
  for (int t = 1; t < GplTypeCache::kStoreCount; ++t) keep[t] = cache.NewGplType(static_cast<GplTypeID>(t));
  auto sizes = [&] {
    std::vector<int32_t> s;
    for (int t = 0; t < GplTypeCache::kStoreCount; ++t) s.push_back(cache.GetFreeStoreSize(static_cast<GplTypeID>(t)));
    return s;
  };
  const std::vector<int32_t> before = sizes();

  GplType* null = cache.NewGplType(NULLTYPE);
  EXPECT_EQ(null, GplTypeCache::gpGplNull);
  EXPECT_EQ(cache.NewGplType(EXPR_NULL), null);
  EXPECT_EQ(GplTypeCache().NewGplType(NULLTYPE), null);  // one null for every cache
  cache.DeleteGplType(null);
  cache.DeleteGplType(nullptr);
  // Codes without a kind give no value.
  EXPECT_EQ(cache.NewGplType(UNKNOWTYPE), nullptr);
  EXPECT_EQ(cache.NewGplType(static_cast<GplTypeID>(9)), nullptr);
  EXPECT_EQ(cache.NewGplType(static_cast<GplTypeID>(-1)), nullptr);
  EXPECT_EQ(cache.NewGplType(EXPR_REFERENCE), nullptr);
  cache.IncreaseFreeStore(static_cast<GplTypeID>(9), 5);
  EXPECT_EQ(sizes(), before);

  // Each kind's value comes from its own store.
  for (int t = 1; t < GplTypeCache::kStoreCount; ++t) {
    EXPECT_EQ(keep[t]->isA(), t);
    EXPECT_EQ(cache.NewGplType(static_cast<ExpressionType>(t))->isA(), t);
  }
}

TEST_F(GplTypeCacheTest, DestroyingTheCacheFreesEveryArrayOnce) {
  // Lists destroyed with the cache still hold elements of the cache; the
  // sanitizer build sees every array freed once and no freed value used.
  auto cache = std::make_unique<GplTypeCache>();
  cache->SetAllocationSize(4);
  GplType* list = cache->NewGplType(LIST);
  for (int i = 0; i < 6; ++i) list->asLIST().append(cache->NewGplType(i % 2 ? STRING : INTEGER));
  list->asLIST().append(cache->NewGplType(LIST));
  cache.reset();
}

TEST_F(GplTypeCacheTest, GiveBacksDuringDestructionTouchNothing) {
  // Function values own call parameters taken from the engine's cache. The
  // integer array is made first, so it is destroyed before the function
  // array, whose values then give back integers already freed: only the
  // destroying mark keeps the cache from touching them (the sanitizer
  // build sees any such use).
  Cache().SetAllocationSize(4);
  GplType* integer = Int(1);
  GplType* held = Cache().NewGplType(FUNCTION);
  held->asGplFunction().AccessParameters().QueueArgument_i(7);
  GplType* returned = Cache().NewGplType(FUNCTION);
  returned->asGplFunction().AccessParameters().QueueArgument_s(ZVString("s"));
  Cache().DeleteGplType(returned);
  Cache().DeleteGplType(integer);
  DeleteGplAI_Imp();
}

TEST_F(GplTypeCacheTest, AStringKeepsItsTextThroughTheStore) {
  GplType* s = Str("remembered");
  Cache().DeleteGplType(s);
  GplType* again = Cache().NewGplType(STRING);
  ASSERT_EQ(again, s);
  EXPECT_EQ(Text(again), "remembered");
  Cache().DeleteGplType(again);
}

TEST_F(GplTypeCacheTest, AllocationSizes) {
  GplTypeCache cache;
  EXPECT_EQ(cache.GetAllocationSize(FUNCTION), 150);
  cache.SetAllocationSize(100);
  cache.SetAllocationSize(AGENTREF, 10000);
  EXPECT_EQ(cache.GetAllocationSize(INTEGER), 100);
  EXPECT_EQ(cache.GetAllocationSize(AGENTREF), 10000);
  // A size below 1 still yields values, one array of one at a time.
  cache.SetAllocationSize(COORD, 0);
  GplType* a = cache.NewGplType(COORD);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(cache.GetFreeStoreSize(COORD), 0);
  cache.DeleteGplType(a);
}

TEST_F(GplTypeCacheTest, TypeCodesAndNames) {
  GplInteger integer;
  EXPECT_EQ(integer.isType(), EXPR_INTEGER);
  integer.isA(UNKNOWTYPE);
  EXPECT_EQ(integer.isType(), EXPR_NONE);
  integer.isA(static_cast<GplTypeID>(9));
  EXPECT_EQ(integer.isType(), EXPR_UNDEFINED);

  const struct {
    const char* name;
    GplTypeID type;
  } cases[] = {
      {"class GplCoord", COORD}, {"COORD", COORD},         {"coord", NULLTYPE},        {"Coord", NULLTYPE},
      {"NULLTYPE", NULLTYPE},    {"UNKNOWTYPE", UNKNOWTYPE}, {"class GplAgentRef", AGENTREF}, {"AGENT", NULLTYPE},
  };
  for (const auto& c : cases) EXPECT_EQ(GplType::GetGplTypeID(GplString(c.name)), c.type) << c.name;

  // A registered name keeps its first identifier.
  GplType::RegisterGplType(GplString("Pair"), COORD);
  GplType::RegisterGplType(GplString("Pair"), LIST);
  GplType::RegisterGplType(GplString("INTEGER"), FLOAT);
  EXPECT_EQ(GplType::GetGplTypeID(GplString("Pair")), COORD);
  EXPECT_EQ(GplType::GetGplTypeID(GplString("INTEGER")), INTEGER);
}

TEST_F(GplTypeCacheTest, NumberTexts) {
  char buffer[kGplNumberTextSize];
  const struct {
    int32_t value;
    const char* text;
  } integers[] = {{-42, "-42"}, {0, "0"}, {2147483647, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& c : integers) EXPECT_STREQ(zvltoa(c.value, buffer, 10), c.text);
  EXPECT_STREQ(zvgcvt(1.5, 6, buffer), "1.500000");
  EXPECT_STREQ(zvgcvt(-0.5, 0, buffer), "-0.500000");
  // A text too long for the buffer is cut, not written past it.
  EXPECT_EQ(std::strlen(zvgcvt(1e300, 6, buffer)), size_t{kGplNumberTextSize - 1});
}

}  // namespace
