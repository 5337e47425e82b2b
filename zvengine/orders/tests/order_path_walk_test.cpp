// Walking planned paths: arriving, the start and stop of a walk, leaving
// the grid, waiting for and pushing units in the way, the growth of the
// plans, and a crossing of four units pinned in every run and process.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "order_move.h"
#include "walk_fixture.h"
#include "zvcrc32.h"

namespace walk {
namespace {

using PathWalkTest = WalkTest;

// A unit sent to its own cell plans one point and stops at the first
// step: the stop-walking set when its image has one, else standing.
TEST_F(PathWalkTest, SentToItsOwnCellItStopsAtTheFirstStep) {
  Field(20, 20);
  for (uint32_t image : {kWalkImage, kPlainImage}) {
    SCOPED_TRACE(image);
    WalkUnit* u = Walker({5 + static_cast<int32_t>(image), 5}, image);
    const ZVPoint here = u->GetGridPos();
    const netVec3 before = u->GetPos();
    ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MovePath(u, World(here), 0, nullptr, 0, 0), 1);
    Tick();
    EXPECT_EQ(MovePath(u), nullptr);
    EXPECT_EQ(Shown(u), image == kWalkImage ? kStopWalkSet : kStandSet);
    EXPECT_EQ(u->GetPos().x.v, before.x.v);
    EXPECT_EQ(u->GetPos().y.v, before.y.v);
    EXPECT_EQ(u->GetMoveWaitRecord()->waiting, 0);
  }
}

// A standing unit whose image can start walking turns and plays set 176
// before it takes its first cell; from then on each step takes its next
// cell at once, before the move has carried the unit there.
TEST_F(PathWalkTest, AStandingUnitStartsWalkingThenReservesEachCellAtOnce) {
  Field(20, 20);
  WalkUnit* u = Walker({2, 5});
  u->GetIMG()->SetDisplaySet(kStandSet, 0);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MovePath(u, World({8, 5}), 0, nullptr, 0, 0), 1);
  Tick();
  bool sawStart = false;
  for (int32_t i = 0; i < 20 && u->GetGridPos() == (ZVPoint{2, 5}); ++i) {
    sawStart |= Shown(u) == kStartWalkSet;
    Tick();
  }
  EXPECT_TRUE(sawStart);
  // The cell is the unit's while the step's move is still under way.
  EXPECT_EQ(u->GetGridPos(), (ZVPoint{3, 5}));
  EXPECT_LT(u->GetPos2D().x, 3 * 16);
  EXPECT_NE(u->FindOrderType(0, kOrderMove), nullptr);
  ASSERT_TRUE(RunUntilIdle(u));
  EXPECT_EQ(u->GetGridPos(), (ZVPoint{8, 5}));
  EXPECT_EQ(u->GetPos2D(), World({8, 5}));
}

// A destination beyond the grid: the path ends at the edge and a straight
// move takes the unit the rest of the way.
TEST_F(PathWalkTest, ADestinationOffTheGridEndsWithAStraightMove) {
  Field(20, 20);
  WalkUnit* u = Walker({15, 6}, kPlainImage);
  const ZVPoint beyond = {20 * 16 + 40, 6 * 16};
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MovePath(u, beyond, 0, nullptr, 0, 0), 1);
  bool straight = false;
  for (int32_t i = 0; i < 200 && u->HasOrders(); ++i) {
    Tick();
    straight |= MovePath(u) == nullptr && u->FindOrderType(0, kOrderMove) != nullptr;
  }
  EXPECT_TRUE(straight);
  EXPECT_FALSE(u->HasOrders());
  EXPECT_EQ(u->GetPos2D(), beyond);
}

// A follow-path order given to a unit with nothing on its movement stack
// hands out its first waypoint inside the call; the path is planned later.
TEST_F(PathWalkTest, FollowPathGivesTheMovePathInsideTheCall) {
  Field(20, 20);
  WalkUnit* u = Walker({2, 2});
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_FollowPath(u, World({9, 9}), 0, 0, 0), 1);
  OrderMovePath* path = MovePath(u);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->_dst, World({9, 9}));
  EXPECT_EQ(path->GetPathLength(), 0);
  EXPECT_NE(path->_info & OrderMovePath::kFirstStep, 0u);
}

// ---- units in the way

// The blocker keeps a move order that never ends, so the way "will clear".
class Busy : public OrderEntry {
 public:
  Busy() { SetType(kOrderMove); }
  int32_t Process(GenUnit*, OrderStack*, int32_t) override { return 1; }
};

// Four waits of gCollisionDelay for a moving blocker, then a plan around
// it; the unit arrives while the blocker stays where it is.
TEST_F(PathWalkTest, AMovingBlockerIsWaitedForFourTimesThenWalkedAround) {
  Field(20, 20);
  WalkUnit* u = Walker({2, 5}, kPlainImage);
  WalkUnit* blocker = Walker({3, 5}, kPlainImage);
  blocker->AddOrder(0, new Busy);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MovePath(u, World({8, 5}), 0, nullptr, 0, 0), 1);
  int32_t waits = 0;
  uint32_t leftAt = 0;
  OrderEntry* lastWait = nullptr;
  for (int32_t i = 0; i < 400 && u->HasOrders(); ++i) {
    Tick();
    OrderEntry* top = Top(u, 0);
    if (top && top->GetType() == kOrderWait && top != lastWait) {
      ++waits;
      EXPECT_EQ(top->GetRate(), static_cast<uint32_t>(gCollisionDelay));
      EXPECT_EQ(Shown(u), kStandSet);
    }
    lastWait = top && top->GetType() == kOrderWait ? top : nullptr;
    if (leftAt == 0 && u->GetGridPos() != ZVPoint{2, 5}) leftAt = gGameSyncTick;
  }
  EXPECT_EQ(waits, 4);
  EXPECT_GE(leftAt, 4u * static_cast<uint32_t>(gCollisionDelay));
  EXPECT_EQ(u->GetGridPos(), (ZVPoint{8, 5}));
  EXPECT_EQ(blocker->GetGridPos(), (ZVPoint{3, 5}));
}

// Units each waiting for the next one's cell would wait for ever: the
// unit closing the ring plans around them at once.
TEST_F(PathWalkTest, InARingOfWaitingUnitsNobodyWaits) {
  Field(20, 20);
  WalkUnit* u = Walker({2, 5}, kPlainImage);
  WalkUnit* b = Walker({3, 5}, kPlainImage);
  WalkUnit* c = Walker({3, 6}, kPlainImage);
  for (GenUnit* w : {static_cast<GenUnit*>(b), static_cast<GenUnit*>(c)}) w->AddOrder(0, new Busy);
  *b->GetMoveWaitRecord() = {1, {3, 6}};
  *c->GetMoveWaitRecord() = {1, {2, 5}};
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MovePath(u, World({8, 5}), 0, nullptr, 0, 0), 1);
  OrderMovePath* path = MovePath(u);
  Tick();
  ASSERT_EQ(MovePath(u), path);
  EXPECT_EQ(u->FindOrderType(0, kOrderWait), nullptr);
  EXPECT_NE(path->_info & COLLIDE_LIVING, 0u);
  EXPECT_EQ(path->_waitCount, 0);
  EXPECT_EQ(path->GetPathLength(), 0);
}

// With push set, a blocked unit whose way will not clear asks the friend
// in its way to walk to its destination.
TEST_F(PathWalkTest, AfterWaitingInVainTheFriendInTheWayIsPushed) {
  Field(20, 20);
  WalkUnit* u = Walker({2, 5}, kPlainImage);
  WalkUnit* friendly = Walker({3, 5}, kPlainImage);
  GE_OrderProcessor* p = GE_OrderProcessor::Instance();
  ASSERT_EQ(p->GiveOrder_MovePath(u, World({8, 5}), 0, nullptr, 0, OrderMovePath::kPush), 1);
  OrderMovePath* path = MovePath(u);
  Tick();
  ASSERT_EQ(MovePath(u), path);
  EXPECT_EQ(path->_info & OrderMovePath::kPush, 0u);
  auto* pushed = static_cast<OrderFollowPath*>(friendly->FindOrderType(1, kOrderFollowPath));
  ASSERT_NE(pushed, nullptr);
  EXPECT_EQ(pushed->GetWayPt(0), World({8, 5}));
}

// A processor that gives no turns or moves: a step only takes its cell,
// so a test can look at every plan.
class NoMoves : public GE_OrderProcessor {
 public:
  int32_t GiveOrder_Move(GenUnit*, netVec3, uint32_t, uint32_t) override { return 0; }
  int32_t GiveOrder_Turn(GenUnit*, int32_t, netVec3, uint32_t, uint32_t, uint32_t, uint32_t, GenUnit*, uint32_t,
                         uint32_t, uint32_t) override {
    return 0;
  }
};

// Plans that never get there grow: five of 10 points, then six at each
// doubled length, up to 1280, the first length not below the horizon.
TEST_F(PathWalkTest, PlansGrowAfterMoreThanExpandCountAtOneLength) {
  Field(128, 128);
  GE_OrderProcessor::SetInstance(new NoMoves);
  WalkUnit* u = Walker({1, 1}, kPlainImage);
  ASSERT_EQ(GE_OrderProcessor::Instance()->GiveOrder_MovePath(u, World({126, 126}), 0, nullptr, 0, 0), 1);
  OrderMovePath* path = MovePath(u);
  std::vector<int32_t> expected(5, 10);
  for (int32_t n = 20; n <= 640; n *= 2) expected.insert(expected.end(), 6, n);
  expected.insert(expected.end(), 8, 1280);
  std::vector<int32_t> seen;
  for (size_t i = 0; i < expected.size(); ++i) {
    path->_length = 0;  // the plan is used up
    u->ProcessOrderStack(0);
    ASSERT_EQ(MovePath(u), path);
    seen.push_back(path->_maxPathLength);
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(static_cast<int32_t>(path->_path.size()), 1280);
}

// ---- determinism

std::vector<std::string> CrossingMap() {
  std::vector<std::string> rows(64, std::string(64, '.'));
  for (int32_t i = 8; i < 56; ++i) {
    if (i % 12 != 0) rows[static_cast<size_t>(i)][20] = '#';
    if (i % 10 != 3) rows[32][static_cast<size_t>(i)] = '#';
    if (i > 30 && i < 50) rows[static_cast<size_t>(i)][44] = '#';
  }
  return rows;
}

// Four units crossing a 64 x 64 grid with walls, each to the opposite
// corner, two of them of another player.
class CrossingTest : public WalkTest {
 protected:
  uint32_t Run() {
    Map(CrossingMap());
    const ZVPoint from[4] = {{2, 2}, {61, 2}, {2, 61}, {61, 61}};
    std::vector<WalkUnit*> units;
    for (int32_t i = 0; i < 4; ++i) {
      units.push_back(Walker(from[i], i % 2 ? kWalkImage : kPlainImage, 0, i % 2));
      GE_OrderProcessor::Instance()->GiveOrder_FollowPath(units.back(), World(from[3 - i]), 0, 0, 0);
    }
    // The checksum of their order stacks after every tick, and where they end.
    uint32_t sum = 0;
    for (int32_t frame = 0; frame < 500; ++frame) {
      Tick();
      ZVCRC32 crc;
      for (WalkUnit* u : units) u->ChecksumOrderStacks(&crc);
      sum = sum * 31u + crc.GetCRC();
    }
    // Every unit got across.
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(units[static_cast<size_t>(i)]->GetGridPos(), from[3 - i]);
    ZVCRC32 last;
    for (WalkUnit* u : units) {
      last.AddDWORD(static_cast<uint32_t>(u->GetPos().x.v));
      last.AddDWORD(static_cast<uint32_t>(u->GetPos().y.v));
    }
    return sum ^ last.GetCRC();
  }
};

TEST_F(CrossingTest, FourUnitsCrossingArePinnedInEveryRunAndProcess) {
  const uint32_t first = Run();
  if (std::getenv("WKP_CROSSING_CHILD")) {
    std::printf("crossing %08x\n", first);
    return;
  }
  // A second run on a fresh level and fresh finders.
  FreshLevel();
  EXPECT_EQ(Run(), first);
  constexpr uint32_t kPinned = 0x665091fb;
  EXPECT_EQ(first, kPinned);

  const std::string command = "WKP_CROSSING_CHILD=1 /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=CrossingTest.FourUnitsCrossingArePinnedInEveryRunAndProcess";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  uint32_t seen = 0;
  bool found = false;
  char line[256];
  while (std::fgets(line, sizeof line, child)) found |= std::sscanf(line, "crossing %x", &seen) == 1;
  EXPECT_EQ(pclose(child), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(seen, first);
}

}  // namespace
}  // namespace walk
