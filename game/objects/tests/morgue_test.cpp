/*
 * Checks how dead heroes pass from a morgue into numbered graveyards, and how both kinds of record
 * are written and read back. Heroes turns an engine list into plain structs, so whole lists
 * compare with ==. Stored and Load run an object through string streams, while LE spells out
 * expected integers by hand, which pins the byte layout independently of the writer. The last test
 * feeds cut or oversized records to the readers and checks both the error and what was kept.
 */
#include "morgue.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "zvfourcc.h"

namespace {

struct Hero {
  std::string name;
  uint32_t type;
  int32_t level;
  bool operator==(const Hero&) const = default;
};

std::vector<Hero> Heroes(const DeadHeroList& list) {
  std::vector<Hero> out;
  for (const DeadHero& h : list) out.push_back({ZVString(h.name).data(), h.type, h.level});
  return out;
}

template <class T>
std::string Stored(const T& object) {
  std::ostringstream bytes;
  obstream out(bytes);
  EXPECT_EQ(object.Serialize(out), 0);
  return bytes.str();
}

// Hands the reader's result back unchecked, because the broken records expect an error here.
template <class T>
int32_t Load(T& object, const std::string& bytes) {
  std::istringstream in(bytes);
  ibstream stream(in);
  return object.Unserialize2(stream);
}

// Low byte first on every host; the unsigned copy keeps the shifts free of sign bits, so -2 gives
// FE FF FF FF.
std::string LE(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return {static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
}

const uint32_t kHero = ZVMakeID("HVW1");
const uint32_t kOther = ZVMakeID("HVR2");

TEST(Graves, TransferKeepsEachGraveyardToItsOwnDead) {
  Morgue morgue;
  GravesRegistration graves;
  morgue.AddHero(ZVString("Alda"), kHero, 3);
  morgue.AddHero(ZVString("Bren"), kOther, 5);
  EXPECT_EQ(graves.TransferList(morgue.GetBodys()), 0);
  // Index 0 is still checked for both heroes after this, so a graveyard must not depend on the
  // morgue's list.
  morgue.ClearAll();
  morgue.AddHero(ZVString("Cato"), kHero, 1);
  EXPECT_EQ(graves.TransferList(morgue.GetBodys()), 1);
  morgue.ClearAll();
  EXPECT_EQ(graves.TransferList(morgue.GetBodys()), 2);  // an empty morgue still raises a list

  EXPECT_EQ(Heroes(graves.GetSomeDeadGuys(0)), (std::vector<Hero>{{"Alda", kHero, 3}, {"Bren", kOther, 5}}));
  EXPECT_EQ(Heroes(graves.GetSomeDeadGuys(1)), (std::vector<Hero>{{"Cato", kHero, 1}}));
  EXPECT_TRUE(graves.GetSomeDeadGuys(2).isEmpty());
  // The index is a building attribute scripts can set.
  for (int32_t outside : {3, 5, -1, INT32_MIN}) EXPECT_TRUE(graves.GetSomeDeadGuys(outside).isEmpty()) << outside;
}

TEST(Graves, RecordsReadBackInOrder) {
  Morgue morgue;
  morgue.AddHero(ZVString("Alda"), kHero, 3);
  morgue.AddHero(ZVString(""), kOther, -2);
  const std::string morgueBytes = Stored(morgue);
  // The count, then per hero the name with its terminator, the type's four characters and the
  // level: 4 + 13 + 9 = 26 bytes, the empty name leaving only its terminator.
  EXPECT_EQ(morgueBytes, LE(2) + "Alda" + '\0' + "HVW1" + LE(3) + '\0' + "HVR2" + LE(-2));
  Morgue back;
  back.AddHero(ZVString("Stale"), kHero, 9);  // the reader empties first
  EXPECT_EQ(Load(back, morgueBytes), 0);
  EXPECT_EQ(Heroes(back.GetBodys()), Heroes(morgue.GetBodys()));

  GravesRegistration graves;
  graves.TransferList(morgue.GetBodys());
  graves.TransferList(DeadHeroList());
  DeadHeroList last;
  last.append(DeadHero(ZVString("Cato"), kHero, 0x7F000001));
  graves.TransferList(last);
  const std::string gravesBytes = Stored(graves);
  EXPECT_EQ(gravesBytes, LE(3) + morgueBytes + LE(0) + LE(1) + "Cato" + '\0' + "HVW1" + LE(0x7F000001));
  GravesRegistration loaded;
  // This graveyard must vanish on loading: the count below is 3, not 4.
  loaded.TransferList(last);
  EXPECT_EQ(Load(loaded, gravesBytes), 0);
  ASSERT_EQ(loaded.GetCount(), 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Heroes(loaded.GetSomeDeadGuys(i)), Heroes(graves.GetSomeDeadGuys(i))) << i;
}

// Broken records: the reader stops at the stream's error, keeps what was
// whole, and never sizes anything by the stored count.
TEST(Graves, BrokenRecordsStopAtTheStreamError) {
  constexpr int32_t kEOF = 0x2000000a;
  const std::string hero = std::string("Alda") + '\0' + "HVW1" + LE(3);  // 13 bytes
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Hero> kept;
  };
  // The hero being read at the error is dropped: 11 of the 13 bytes reach only two bytes into the
  // level, and "xyz" starts a name that never ends.
  const Case morgues[] = {
      {"no count", "", {}},
      {"count 2^30 in 20 bytes", LE(1 << 30) + hero + "xyz", {{"Alda", kHero, 3}}},
      {"count 2 with one hero", LE(2) + hero, {{"Alda", kHero, 3}}},
      {"cut in the level", LE(1) + hero.substr(0, 11), {}},
  };
  for (const Case& c : morgues) {
    Morgue morgue;
    morgue.AddHero(ZVString("Stale"), kHero, 1);
    EXPECT_EQ(Load(morgue, c.bytes), kEOF) << c.what;
    EXPECT_EQ(Heroes(morgue.GetBodys()), c.kept) << c.what;
  }
  Morgue none;
  EXPECT_EQ(Load(none, LE(-4)), 0);  // a negative count holds nothing
  EXPECT_TRUE(none.GetBodys().isEmpty());

  // A graveyard cut short is dropped whole, even when, as in the second case, one of its heroes
  // was complete.
  const Case registrations[] = {
      {"graveyards 2^30 in 20 bytes", LE(1 << 30) + LE(1) + hero.substr(0, 12), {}},
      {"heroes 2^30", LE(1) + LE(1 << 30) + hero, {}},
  };
  for (const Case& c : registrations) {
    GravesRegistration graves;
    EXPECT_EQ(Load(graves, c.bytes), kEOF) << c.what;
    EXPECT_EQ(graves.GetCount(), 0) << c.what;
  }
  GravesRegistration graves;
  EXPECT_EQ(Load(graves, LE(2) + LE(1) + hero + LE(1 << 30)), kEOF);
  ASSERT_EQ(graves.GetCount(), 1);  // the whole first graveyard stays, with its index
  EXPECT_EQ(Heroes(graves.GetSomeDeadGuys(0)), (std::vector<Hero>{{"Alda", kHero, 3}}));
}

}  // namespace
