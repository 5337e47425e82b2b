// Unit containers: ownership (parent, grid, deallocation), the mutual
// links of 100 and 101, searches and removals by index, walks over a copy,
// and the stored form with its refusals of bad records.

#include "obj_container.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bstream.h"
#include "ge_level.h"
#include "ge_unit.h"
#include "log_capture.h"
#include "unit_fixture.h"

namespace {

// Exercises a unit's list of typed containers against a live test level, checking membership from
// both ends and asking the level whether a unit still exists. The tests make units with chosen
// identifiers, act through the list that UnitContainers returns, then read the result back as
// plain identifiers with Members. Types 1 and 2 act as parent containers, 100 on the owner is
// mirrored by 101 on the member, and kPlain only lists. The stored-form tests build bytes with
// Record, feed them through ReadInto and compare what Written gives back. Units named in a record
// must exist before it is read, because reading resolves identifiers through the level.
constexpr uint32_t kTree = 0x54524545u;  // "TREE"
constexpr uint32_t kRock = 0x524F434Bu;  // "ROCK"
constexpr uint32_t kPlain = 0x50524F50u; // a game type without side effects

// Units of the test level, each alone in its path-grid cell.
class ContainerTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    DescBuilder::Unit(kTree, "Tree").SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    DescBuilder::Unit(kRock, "Rock").SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    mLevel = level.get();
  }

  GenUnit* Unit(uint32_t id, uint32_t desc = kTree) {
    // Cells are 16 world units wide, 40 to a row, and the unit stands 4 in from the corner. The
    // sixth unit (mMade 5) lands at (84, 4), the 41st (mMade 40) at (4, 20). Two units in one cell
    // would spoil OnGrid, which expects the cell to name exactly this unit.
    const ZVPoint at{16 * (mMade % 40) + 4, 16 * (mMade / 40) + 4};
    ++mMade;
    GenUnit* unit = Alloc(desc, GEUNIT_KIND_VEHICLE, 0, at, 0, id);
    // The identifier is checked because the tests later look units up, and write records, by these
    // fixed numbers.
    EXPECT_TRUE(unit && unit->GetID() == id);
    return unit;
  }
  bool Alive(uint32_t id) { return mLevel->FindUnitID(id) != nullptr; }
  bool OnGrid(GenUnit* unit) {
    // Compares the cell's occupant with the unit, so a unit that has a position but was taken off
    // the grid answers false.
    const ZVPoint cell = unit->GetGridPos();
    return mLevel->GetPathGrid()->GetGridUnit(cell.x, cell.y) == unit;
  }

  GE_Level* mLevel = nullptr;
  // Counts the units made and is not lowered by a deallocation, so a cell is not handed out twice
  // within a test.
  int32_t mMade = 0;
};

// Identifiers of the members of a container, in entry order.
std::vector<uint32_t> Members(UnitContainer* c) {
  std::vector<uint32_t> ids;
  if (!c) return ids;
  // An entry holds either an identifier or a pointer; both come out as identifiers, so one
  // expected list serves either form. A null pointer entry must not get here, since it is
  // dereferenced.
  for (const UnitContainerEntry& e : c->GetEntries()) ids.push_back(e.IsIDForm() ? e.GetUnitID() : e.GetUnit()->GetID());
  return ids;
}

std::vector<uint32_t> Members(GenUnit* unit, uint32_t type) {
  // A type with no container yields an empty vector, the same as an emptied container. Tests that
  // care about the difference ask FindListPtr or Count.
  return Members(unit->UnitContainers().FindListPtr(type));
}

}  // namespace

namespace {

// ---- membership

struct LinkCase {
  const char* name;
  bool fromOwnerSide;  // remove B from A's 100, else A from B's 101
};

TEST_F(ContainerTest, MutualLinkAddsAndEndsBothSides) {
  const LinkCase cases[] = {{"owner side", true}, {"member side", false}};
  for (const LinkCase& c : cases) {
    GenUnit* a = Unit(0x10);
    GenUnit* b = Unit(0x11);
    EXPECT_TRUE(a->UnitContainers().Add(b, a, 100)) << c.name;
    EXPECT_EQ(Members(a, 100), std::vector<uint32_t>{0x11}) << c.name;
    EXPECT_EQ(Members(b, 101), std::vector<uint32_t>{0x10}) << c.name;
    // The mirrored container belongs to the member it hangs on, not to the unit that started the
    // link.
    EXPECT_EQ(b->UnitContainers().FindListPtr(101)->GetOwner(), b) << c.name;
    // Either end may break the link: the two branches name opposite units and types, and the
    // checks after them are the same.
    if (c.fromOwnerSide) a->UnitContainers().Remove(b, 100);
    else b->UnitContainers().Remove(a, 101);
    EXPECT_TRUE(Members(a, 100).empty()) << c.name;
    EXPECT_TRUE(Members(b, 101).empty()) << c.name;
    EXPECT_TRUE(Alive(0x10) && Alive(0x11)) << c.name;
    EXPECT_EQ(b->GetParentID(), 0u) << c.name;
    // Both units must go before the next case, which makes units 0x10 and 0x11 again.
    a->Dealloc();
    b->Dealloc();
  }
}

TEST_F(ContainerTest, ChildGetsTheParentLeavesTheGridAndIsDeallocatedWhenTakenOut) {
  GenUnit* a = Unit(0x10);
  GenUnit* k = Unit(0x20);
  ASSERT_TRUE(OnGrid(k));
  a->UnitContainers().Add(k, a, 1);
  EXPECT_EQ(k->GetParentID(), 0x10u);
  EXPECT_FALSE(OnGrid(k));
  EXPECT_TRUE(k->UnitContainers().FindListPtr(101) == nullptr);  // no link made
  // Taking a child out deallocates it, so k is not used after this and the unit is looked up by
  // identifier instead.
  a->UnitContainers().Remove(k, 1);
  EXPECT_FALSE(Alive(0x20));
  EXPECT_TRUE(Members(a, 1).empty());
  EXPECT_TRUE(Alive(0x10));
}

TEST_F(ContainerTest, DetachedChildStaysAlive) {
  GenUnit* a = Unit(0x10);
  GenUnit* k = Unit(0x20);
  a->UnitContainers().Add(k, a, 1);
  // Leaves the container as empty as Remove does, but clears the parent without ending the unit.
  k->DetachFromParent();
  EXPECT_TRUE(Alive(0x20));
  EXPECT_EQ(k->GetParentID(), 0u);
  EXPECT_TRUE(Members(a, 1).empty());
}

TEST_F(ContainerTest, ChildMovesToAnotherOwnerWithoutDeallocation) {
  GenUnit* a = Unit(0x10);
  GenUnit* b = Unit(0x11);
  GenUnit* k = Unit(0x20);
  a->UnitContainers().Add(k, a, 1);
  // Adding to a second owner also takes the unit out of the first. This move must not go through
  // the deallocation that a plain Remove of a child brings.
  b->UnitContainers().Add(k, b, 2);
  EXPECT_TRUE(Alive(0x20));
  EXPECT_TRUE(Members(a, 1).empty());
  EXPECT_EQ(Members(b, 2), std::vector<uint32_t>{0x20});
  EXPECT_EQ(k->GetParentID(), 0x11u);
}

TEST_F(ContainerTest, PlainTypeHasNoSideEffects) {
  GenUnit* a = Unit(0x10);
  GenUnit* k = Unit(0x20);
  a->UnitContainers().Add(k, a, kPlain);
  EXPECT_EQ(k->GetParentID(), 0u);
  EXPECT_TRUE(OnGrid(k));
  EXPECT_EQ(k->UnitContainers().Count(), 0);
  a->UnitContainers().Remove(k, kPlain);
  EXPECT_TRUE(Alive(0x20));
  // Type 0 is refused by both forms of Add and makes no container. The count of 1 below is the
  // kPlain container, which stays in the list though its last entry is gone.
  EXPECT_FALSE(a->UnitContainers().Add(k, a, 0));
  EXPECT_FALSE(a->UnitContainers().Add(0x20, 0));
  EXPECT_EQ(a->UnitContainers().Count(), 1);
}

// A container first made by identifier alone has no owner: a unit added
// to it later gets no parent (and so stays alive when taken out).
TEST_F(ContainerTest, OwnerlessContainerGivesNoParent) {
  GenUnit* a = Unit(0x10);
  GenUnit* k = Unit(0x20);
  UnitContainerList& list = a->UnitContainers();
  EXPECT_TRUE(list.Add(0x77, 1));
  // Passing an owner here does not fill in the one the existing container lacks.
  list.Add(k, a, 1);
  EXPECT_EQ(list.FindListPtr(1)->GetOwner(), nullptr);
  EXPECT_EQ(Members(a, 1), (std::vector<uint32_t>{0x77, 0x20}));
  EXPECT_EQ(k->GetParentID(), 0u);
  // Type 0 is no container type of its own: in Remove it matches whichever container holds the
  // unit, here the one of type 1.
  list.Remove(0x20, 0);
  list.Remove(0x77, 1);
  EXPECT_TRUE(Alive(0x20));
  EXPECT_TRUE(Members(a, 1).empty());
}

TEST_F(ContainerTest, UnitInItsOwnOwnerContainerIsFatal) {
  GenUnit* a = Unit(0x10);
  // The death check runs the call in a separate process, so this one goes on unharmed.
  EXPECT_DEATH(a->UnitContainers().Add(a, a, 1), "ge_unit");
}

TEST_F(ContainerTest, RemoveAllEndsEveryMembership) {
  GenUnit* a = Unit(0x10);
  GenUnit* child = Unit(0x20);
  GenUnit* linked = Unit(0x21);
  GenUnit* listed = Unit(0x22);
  UnitContainerList& list = a->UnitContainers();
  list.Add(child, a, 1);
  list.Add(linked, a, 100);
  list.Add(listed, a, kPlain);
  // Each entry leaves by the rules of its type: the child is deallocated, the linked unit loses
  // its 101 entry, the listed one is untouched. The containers go too, hence the null below,
  // whereas Remove leaves an emptied container behind.
  list.RemoveAll();
  EXPECT_EQ(list.GetContainers(), nullptr);
  EXPECT_FALSE(Alive(0x20));
  EXPECT_TRUE(Alive(0x21) && Alive(0x22));
  EXPECT_TRUE(Members(linked, 101).empty());
}

// ---- searches, removals by index, walks

TEST_F(ContainerTest, FindObjTypeSearchesContainersInCreationOrder) {
  GenUnit* a = Unit(0x10);
  GenUnit* x = Unit(0x20, kRock);
  GenUnit* y = Unit(0x21, kRock);
  GenUnit* tree = Unit(0x22, kTree);
  UnitContainerList& list = a->UnitContainers();
  list.Add(x, a, 300);  // made first, though its type is the larger
  list.Add(tree, a, 1);
  list.Add(y, a, 1);
  list.Add(0x99, 1);   // identifier form: never a match
  // Type 0 searches all containers. Type 300 was made first, so x wins over y; asking for type 1
  // passes over the tree and finds y.
  EXPECT_EQ(list.FindObjType(kRock, 0), x);
  EXPECT_EQ(list.FindObjType(kRock, 1), y);
  EXPECT_EQ(list.FindObjType(kTree, 300), nullptr);
  EXPECT_EQ(list.FindObjType(0x99, 0), nullptr);

  RWTValOrderedVector<uint32_t> ids;
  ids.append(7);  // already there: kept, and counts for the answer
  // This form collects instead of stopping at the first match: 0x20 from container 300, then 0x21
  // from container 1.
  EXPECT_TRUE(list.FindObjType(kRock, 0, &ids));
  EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), (std::vector<uint32_t>{7, 0x20, 0x21}));
  RWTValOrderedVector<uint32_t> none;
  EXPECT_FALSE(list.FindObjType(kTree, 300, &none));
  EXPECT_EQ(list.Find(tree, 0), tree);
  EXPECT_EQ(list.Find(tree, 300), nullptr);
}

TEST(UnitContainer, RemoveIndexedEntries) {
  struct Case {
    int32_t first, last;
    std::vector<uint32_t> left;
  };
  // Identifiers 1 to 5 sit at indexes 0 to 4, and both bounds are included. A last of -1 means the
  // end, so (2, -1) leaves 1 and 2. Reversed bounds are swapped: (3, 1) removes indexes 1 to 3. A
  // negative first counts as 0, so (-3, 0) removes only the first entry, and a range past the end
  // removes nothing.
  const Case cases[] = {
      {2, -1, {1, 2}},        {3, 1, {1, 5}},          {4, 4, {1, 2, 3, 4}},
      {0, -1, {}},            {5, 9, {1, 2, 3, 4, 5}}, {-3, 0, {2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    UnitContainer container(kPlain, nullptr);
    for (uint32_t id = 1; id <= 5; ++id) container.Add(id);
    container.RemoveIndexedEntries(c.first, c.last);
    EXPECT_EQ(Members(&container), c.left) << c.first << ", " << c.last;
  }
  UnitContainer container(kPlain, nullptr);
  container.Add(1u);
  // One past the end is ignored, and so is -1, which does not mean the last entry here as it does
  // for the end of a range.
  container.RemoveIndexedEntry(1);
  container.RemoveIndexedEntry(-1);
  EXPECT_EQ(Members(&container), std::vector<uint32_t>{1});
}

// What the walk saw, and what the callback does to the container.
struct Walk {
  std::vector<uint32_t> seen;
  // Must be set before a walk starts, since Visit uses it without a check.
  UnitContainer* container = nullptr;
  uint32_t stopAt = 0;
};
// Global because the callback is a plain function given only the unit and two numbers.
Walk gWalk;

bool Visit(GenUnit* unit, uint32_t a, uint32_t b) {
  // Adding both arguments shows that they arrive: 0x20 + 0x80 + 0x80 is 0x120.
  gWalk.seen.push_back(unit->GetID() + a + b);
  gWalk.container->RemoveAll();  // the walk goes on over its copy
  // The unit can still be read after RemoveAll because kPlain does not deallocate what it drops.
  return unit->GetID() == gWalk.stopAt;
}

TEST_F(ContainerTest, ApplyToAllWalksACopyAndStopsAtTheFirstTrue) {
  GenUnit* a = Unit(0x10);
  GenUnit* m1 = Unit(0x20);
  GenUnit* m2 = Unit(0x21);
  GenUnit* m3 = Unit(0x22);
  struct Case {
    uint32_t stopAt;
    bool result;
    std::vector<uint32_t> seen;
  };
  // With 0x21 as the stop, the second call answers true and m3 is not visited. No unit here has
  // identifier 0, so that case runs to the end.
  const Case cases[] = {{0, false, {0x120, 0x121, 0x122}}, {0x21, true, {0x120, 0x121}}};
  for (const Case& c : cases) {
    UnitContainerList& list = a->UnitContainers();
    list.Add(m1, a, kPlain);
    list.Add(0x77, kPlain);  // identifier form: skipped
    list.Add(m2, a, kPlain);
    list.Add(m3, a, kPlain);
    // Set after the additions, which create the container in the first round; Visit empties it, so
    // each round fills it again.
    gWalk = Walk{{}, list.FindListPtr(kPlain), c.stopAt};
    EXPECT_EQ(list.ApplyToList(kPlain, Visit, 0x80, 0x80), c.result);
    EXPECT_EQ(gWalk.seen, c.seen);
    EXPECT_EQ(list.FindListPtr(kPlain)->Count(), 0);
  }
  EXPECT_FALSE(a->UnitContainers().ApplyToList(1, Visit, 0, 0));
}

// ---- conversions

TEST_F(ContainerTest, ConversionStopsOnBadEntries) {
  GenUnit* a = Unit(0x10);
  UnitContainer nullMember(kPlain, a);
  // Appended straight to the entries, so the null does not pass through Add.
  nullMember.GetEntries().append(UnitContainerEntry(static_cast<GenUnit*>(nullptr)));
  EXPECT_DEATH(nullMember.ConvertToIDs(), "UnitContainer::ConvertToIDs, Unit pointer invalid.");
  UnitContainer unknown(kPlain, a);
  unknown.Add(0x999u);
  // Conversion ends the program on an unknown identifier, while Read, given a record with one,
  // logs it and answers non-zero.
  EXPECT_DEATH(unknown.ConvertToPointers(mLevel), "UnitContainer::ConvertToPointers, Can't find ID in unit list.");
}

TEST_F(ContainerTest, ConversionRoundTrip) {
  GenUnit* a = Unit(0x10);
  GenUnit* k = Unit(0x20);
  UnitContainerList& list = a->UnitContainers();
  list.Add(k, a, 1);
  list.Add(0x10, kPlain);  // made by identifier alone: no owner
  list.ConvertToIDs();
  list.ConvertToIDs();  // twice keeps the identifiers
  // Conversion works in place, so this pointer still serves after the list is turned back into
  // pointers.
  UnitContainer* owned = list.FindListPtr(1);
  EXPECT_EQ(owned->GetOwner(), nullptr);
  EXPECT_EQ(owned->GetOwnerID(), 0x10u);
  ASSERT_TRUE(owned->GetEntries()[0].IsIDForm());
  EXPECT_EQ(owned->GetEntries()[0].GetUnitID(), 0x20u);
  list.ConvertToPointers(mLevel);
  EXPECT_EQ(owned->GetOwner(), a);
  EXPECT_EQ(owned->GetEntries()[0].GetUnit(), k);
  EXPECT_FALSE(owned->GetEntries()[0].IsIDForm());
  UnitContainer* plain = list.FindListPtr(kPlain);
  // A container without an owner comes back without one; the missing owner is not taken for an
  // unknown unit.
  EXPECT_EQ(plain->GetOwner(), nullptr);
  EXPECT_EQ(plain->GetEntries()[0].GetUnit(), a);
}

// ---- stored form

std::string Written(GE_Level* level, UnitContainerList& list) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(list.Write(level, out), 0);
  return os.str();
}

int32_t ReadInto(GE_Level* level, UnitContainerList& list, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream stream(&buffer);
  ibstream in(stream);
  // The status is passed on unchecked, as some callers expect 0 and others a refusal.
  return list.Read(level, in);
}

// A stored record, any field free to be wrong.
struct StoredContainer {
  int32_t version = 1;
  int32_t count = -2;  // -2: the number of entries given
  uint32_t type = 1;
  uint32_t owner = 0x101;
  std::vector<uint32_t> ids;
};

// A count of -2 stands for the true number, because -1 is itself one of the bad values to store.
// The cut drops bytes from the end.
std::string Record(int32_t listVersion, int32_t listCount, const std::vector<StoredContainer>& containers,
                   size_t cut = 0) {
  std::ostringstream os;
  obstream out(os);
  out.WriteLONG(listVersion);
  out.WriteLONG(listCount == -2 ? static_cast<int32_t>(containers.size()) : listCount);
  for (const StoredContainer& c : containers) {
    out.WriteLONG(c.version);
    out.WriteLONG(c.count == -2 ? static_cast<int32_t>(c.ids.size()) : c.count);
    out.WriteZVID(c.type);
    out.WriteDWORD(c.owner);
    for (uint32_t id : c.ids) {
      out.WriteDWORD(id);
      // Each entry takes 8 bytes, the identifier and then its form; the stored form is the
      // identifier one.
      out.WriteDWORD(UnitContainerEntry::kIdentifierForm);
    }
  }
  const std::string bytes = os.str();
  // The cut must not exceed the size: the unsigned subtraction would wrap and return the whole
  // record.
  return bytes.substr(0, bytes.size() - cut);
}

TEST_F(ContainerTest, WritesTheStoredBytes) {
  GenUnit* owner = Unit(0x101);
  GenUnit* m1 = Unit(0x205);
  GenUnit* m2 = Unit(0x7);
  // The length is given because the text holds zero bytes. An empty list is just its version and a
  // count of 0.
  EXPECT_EQ(Written(mLevel, owner->UnitContainers()), std::string("\x01\0\0\0\0\0\0\0", 8));

  owner->UnitContainers().Add(m1, owner, 1);
  owner->UnitContainers().Add(m2, owner, 1);
  // Values are stored low byte first, so 0x205 is 05 02 00 00. The total is 8 bytes for the list,
  // 16 for the container's head and 8 for each entry: 40.
  const unsigned char expected[] = {
      0x01, 0, 0, 0, 0x01, 0, 0, 0,                               // list version, one container
      0x01, 0, 0, 0, 0x02, 0, 0, 0, 0x01, 0, 0, 0, 0x01, 0x01, 0, 0,  // version, 2 entries, type 1, owner 0x101
      0x05, 0x02, 0, 0, 0x01, 0, 0, 0, 0x07, 0, 0, 0, 0x01, 0, 0, 0,  // (0x205, 1), (0x7, 1)
  };
  const std::string bytes = Written(mLevel, owner->UnitContainers());
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
  // Writing leaves the list in pointer form.
  EXPECT_EQ(owner->UnitContainers().FindListPtr(1)->GetEntries()[0].GetUnit(), m1);

  UnitContainerList back;
  ASSERT_EQ(ReadInto(mLevel, back, bytes), 0);
  ASSERT_EQ(back.Count(), 1);
  UnitContainer* c = back.FindListPtr(1);
  EXPECT_EQ(c->GetOwner(), owner);
  ASSERT_EQ(c->Count(), 2);
  EXPECT_EQ(c->GetEntries()[0].GetUnit(), m1);
  EXPECT_EQ(c->GetEntries()[1].GetUnit(), m2);
  EXPECT_FALSE(c->GetEntries()[1].IsIDForm());
  EXPECT_EQ(Written(mLevel, back), bytes);
}

TEST_F(ContainerTest, LaterVersionsReadAsTheFirst) {
  Unit(0x101);
  Unit(0x205);
  Unit(0x7);
  StoredContainer c;
  c.ids = {0x205, 0x7};
  const std::string first = Record(1, -2, {c});
  StoredContainer later = c;
  later.version = 2;
  UnitContainerList one, two;
  ASSERT_EQ(ReadInto(mLevel, one, first), 0);
  ASSERT_EQ(ReadInto(mLevel, two, Record(2, -2, {later})), 0);
  // Version 2 is accepted for both the list and the container, and writing puts version 1 back in
  // both places.
  EXPECT_EQ(Written(mLevel, two), first);
  EXPECT_EQ(Members(two.FindListPtr(1)), Members(one.FindListPtr(1)));
}

TEST_F(ContainerTest, BadRecordsAreRefusedWithoutAStop) {
  Unit(0x101);
  Unit(0x205);
  Unit(0x7);
  StoredContainer good;
  good.ids = {0x205, 0x7};
  StoredContainer unknownMember = good;
  unknownMember.ids = {0x205, 0x999};
  StoredContainer unknownOwner = good;
  unknownOwner.owner = 0x998;
  StoredContainer negativeEntries = good;
  negativeEntries.count = -1;
  StoredContainer manyEntries = good;
  // The record claims 2^30 entries while only two, 16 bytes, follow.
  manyEntries.count = 1 << 30;
  StoredContainer plain = good;
  plain.type = kPlain;
  struct Case {
    const char* name;
    std::string bytes;
    const char* log;                  // a piece of the log line
    std::vector<uint32_t> kept;       // types of the containers kept
  };
  // An unknown member costs only its entry, an unknown owner its whole container, and reading goes
  // on after both. A bad count or a cut ends the reading but keeps the containers already
  // complete. The cut in an entry leaves 68 of 72 bytes, so the second container goes entirely,
  // its intact first entry included. The cut in the head leaves 6 of 40, ending inside the
  // container count.
  const Case cases[] = {
      {"container count -1", Record(1, -1, {good}), "-1 containers", {}},
      {"container count 2^30 in 40 bytes", Record(1, 1 << 30, {good}), "1073741824 containers", {}},
      {"entry count -1", Record(1, -2, {plain, negativeEntries}), "-1 entries", {kPlain}},
      {"entry count 2^30", Record(1, -2, {manyEntries}), "1073741824 entries", {}},
      {"unknown member", Record(1, -2, {unknownMember, plain}), "unit 00000999 unknown", {1, kPlain}},
      {"unknown owner", Record(1, -2, {unknownOwner, plain}), "owner 00000998 unknown", {kPlain}},
      {"cut in an entry", Record(1, -2, {plain, good}, 4), "", {kPlain}},
      {"cut in the head", Record(1, -2, {good}, 34), "", {}},
      {"empty", std::string(), "", {}},
  };
  ASSERT_EQ(Record(1, 1 << 30, {good}).size(), 40u);
  for (const Case& c : cases) {
    LogCapture log;
    UnitContainerList list;
    // Non-zero does not mean an empty list: several of these cases still keep containers.
    EXPECT_NE(ReadInto(mLevel, list, c.bytes), 0) << c.name;
    std::vector<uint32_t> kept;
    // With nothing kept the count is 0, so the container vector, which may be null, is not
    // touched.
    for (int32_t i = 0; i < list.Count(); ++i) kept.push_back((*list.GetContainers())[i]->GetType());
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_NE(LogCapture::Text().find(c.log), std::string::npos) << c.name << ": " << LogCapture::Text();
    // What was kept is in pointer form and names known units only.
    for (int32_t i = 0; i < list.Count(); ++i) {
      for (const UnitContainerEntry& e : (*list.GetContainers())[i]->GetEntries()) {
        EXPECT_FALSE(e.IsIDForm()) << c.name;
        EXPECT_NE(e.GetUnit(), nullptr) << c.name;
      }
    }
  }
  // The unknown member goes, the known one stays.
  UnitContainerList list;
  ReadInto(mLevel, list, Record(1, -2, {unknownMember}));
  EXPECT_EQ(Members(list.FindListPtr(1)), std::vector<uint32_t>{0x205});
}

}  // namespace
