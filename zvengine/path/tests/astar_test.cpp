// The A* path finder: its answers at the edges, the turn limit and buffer
// zones, the horizon and its clamp, and golden paths on three small maps
// that must come out the same in every run and in a second process.

#include "ge_pathfinder.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "flagbitmap.h"
#include "ge_posfinder.h"
#include "log_capture.h"
#include "pathheap.h"
#include "unit_fixture.h"
#include "unitparticles_fake.h"
#include "utility_direction.h"

namespace astartest {

constexpr uint32_t kCell = ZVMakeID("ASC1");  // one cell, blocks ground units

using Path = std::vector<ZVPoint>;

std::string Text(const Path& path) {
  std::string s;
  for (const ZVPoint& p : path) s += (s.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
  return s;
}

// Chebyshev distance.
int32_t Ring(ZVPoint a, ZVPoint b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

// Squared length of each step summed: what PathLength answers.
int32_t StepCost(const Path& path) {
  int32_t sum = 0;
  for (size_t i = 1; i < path.size(); ++i) {
    const int32_t dx = path[i].x - path[i - 1].x, dy = path[i].y - path[i - 1].y;
    sum += dx * dx + dy * dy;
  }
  return sum;
}

// A level whose path grid is drawn in ASCII: '#' a one-cell building, 'V'
// a one-cell vehicle, 'S' and 'G' the mover's start and goal, anything else
// free ground. The mover is a one-cell vehicle facing up.
class AStarTest : public UnitLevelTest {
 protected:
  void SetUp() override {
    UnitLevelTest::SetUp();
    DescBuilder::Unit(kCell, "Cell", GEDESC_UNIT, CommonUnitDesc_Engine::kBlockGroundUnits)
        .SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    GE_PathFinder::SetInstance(nullptr);
    GE_PosFinder::SetInstance(nullptr);
    mover = Make(GEUNIT_KIND_VEHICLE);
    auto* image = new FakeUnitIMG;
    image->ResizePartList(1);
    mover->mpUnitIMG = image;
  }
  void TearDown() override {
    units.clear();
    GE_PathFinder::Release();
    GE_PosFinder::Release();
    UnitLevelTest::TearDown();
  }

  TestUnit* Make(int32_t kind) {
    auto u = std::make_unique<TestUnit>(level.get(), kind);
    u->AttachDesc(kCell);
    u->Object().mFlags = GEUNIT_REMOVED;  // the test's own, not the level's
    u->Object().mUniqueID = static_cast<uint32_t>(units.size() + 1);
    units.push_back(std::move(u));
    return units.back().get();
  }
  void Put(int32_t kind, ZVPoint cell) {
    TestUnit* u = Make(kind);
    u->Object().mGridX = cell.x;
    u->Object().mGridY = cell.y;
    grid->PutUnitOnGrid(cell, u);
  }
  void Map(const std::vector<std::string>& rows) {
    grid = new PathGrid(static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()));
    level->SetPathGrid(grid);
    for (int32_t y = 0; y < grid->GetHeight(); ++y)
      for (int32_t x = 0; x < grid->GetWidth(); ++x) switch (rows[static_cast<size_t>(y)][static_cast<size_t>(x)]) {
          case '#': Put(GEUNIT_KIND_BUILDING, {x, y}); break;
          case 'V': Put(GEUNIT_KIND_VEHICLE, {x, y}); break;
          case 'S': start = {x, y}; break;
          case 'G': goal = {x, y}; break;
          default: break;
        }
  }
  void Open(int32_t w, int32_t h) { Map(std::vector<std::string>(static_cast<size_t>(h), std::string(size_t(w), '.'))); }
  void Face(int32_t dir) { mover->mpUnitIMG->PartEntryIndexed(0)->mFacingDir = static_cast<int16_t>(dir); }

  Path Find(int32_t radius = 0, int32_t depth = 0, uint32_t flags = COLLIDE_LIVING, int32_t max = 4096) {
    Path path(static_cast<size_t>(max));
    const int32_t n = FindPath(path.data(), max, level.get(), mover, start, nullptr, goal, radius, depth, flags);
    path.resize(static_cast<size_t>(std::max(n, 0)));
    return path;
  }
  // Only the first search, with its limits.
  Path FirstSearch(int32_t radius, int32_t depth, uint32_t flags = COLLIDE_LIVING) {
    GE_PathFinder* f = GE_PathFinder::Instance();
    Path path(4096);
    f->AllocLocalData();
    const PathNode* end = f->RunAStar(level.get(), mover, start, nullptr, goal, radius, depth, flags);
    path.resize(static_cast<size_t>(GE_PathFinder::CopyPath(path.data(), 4096, grid, end)));
    f->DeallocLocalData();
    return path;
  }

  std::vector<std::unique_ptr<TestUnit>> units;
  TestUnit* mover = nullptr;
  PathGrid* grid = nullptr;  // the level's
  ZVPoint start, goal;
};

// ---- basics

TEST_F(AStarTest, StartAtGoalIsOnePointAndReached) {
  Open(20, 20);
  start = goal = {7, 7};
  EXPECT_EQ(Text(Find()), "7,7");
  bool reached = false;
  EXPECT_EQ(PathLength(&reached, level.get(), mover, {7 * 16 + 5, 7 * 16 + 15}, {7 * 16, 7 * 16}, COLLIDE_LIVING), 0);
  EXPECT_TRUE(reached);
}

TEST_F(AStarTest, OccupiedGoalLeadsToTheNearestFreeCellAndIsNotReached) {
  Map({"..........",
       "..........",
       "S.......#.",
       ".........."});
  goal = {8, 2};
  const Path path = Find();
  EXPECT_EQ(Text(path), "0,2 1,2 2,2 3,2 4,2 5,2 6,2 7,2");
  bool reached = true;
  EXPECT_EQ(PathLength(&reached, level.get(), mover, {0, 2 * 16}, {8 * 16 + 8, 2 * 16 + 8}, COLLIDE_LIVING), 7);
  EXPECT_FALSE(reached);
  // The moved goal is reached, but it is not the goal asked for.
  EXPECT_EQ(PathLength(&reached, level.get(), mover, {0, 2 * 16}, {7 * 16, 2 * 16}, COLLIDE_LIVING), 7);
  EXPECT_TRUE(reached);
}

TEST_F(AStarTest, ShortArrayGetsTheFirstPointsAndLengthCountsDiagonalsTwice) {
  Open(20, 20);
  start = {2, 2};
  goal = {8, 5};  // three diagonal and three straight steps
  const Path full = Find();
  ASSERT_EQ(full.size(), 7u);
  EXPECT_EQ(StepCost(full), 3 * 2 + 3 * 1);
  bool reached = false;
  EXPECT_EQ(PathLength(&reached, level.get(), mover, {2 * 16, 2 * 16}, {8 * 16, 5 * 16}, COLLIDE_LIVING), 9);
  EXPECT_TRUE(reached);

  ZVPoint out[5] = {{-9, -9}, {-9, -9}, {-9, -9}, {-9, -9}, {-9, -9}};
  EXPECT_EQ(FindPath(out, 3, level.get(), mover, start, nullptr, goal, 0, 0, COLLIDE_LIVING), 3);
  EXPECT_EQ(Text(Path(out, out + 3)), Text(Path(full.begin(), full.begin() + 3)));
  EXPECT_EQ(Text(Path(out + 3, out + 5)), "-9,-9 -9,-9");
}

TEST_F(AStarTest, ClosedNodeReachedMoreCheaplyIsReopened) {
  // (3,3) is closed first by way of the diagonal through (2,2) and reached
  // again more cheaply from (2,3); without the re-opening the path costs 9.
  Map({".#.#..##",
       ".#.##...",
       "##.##G#.",
       ".S..#...",
       ".##..##.",
       "...#....",
       "#....#..",
       "........"});
  const Path path = Find();
  EXPECT_EQ(Text(path), "1,3 2,3 3,3 4,4 5,3 5,2");
  bool reached = false;
  EXPECT_EQ(PathLength(&reached, level.get(), mover, {16, 48}, {80, 32}, COLLIDE_LIVING), 7);
  EXPECT_TRUE(reached);
}

// ---- turn limit and zones

TEST_F(AStarTest, TurnLimitAllowsFortyFiveDegreesPerDepth) {
  Open(12, 12);
  GE_PathFinder* f = GE_PathFinder::Instance();
  f->AllocLocalData();
  auto node = [&](ZVPoint c, PathNode* parent) {
    PathNode* n = f->GetNewPathNode(grid, c);
    n->parent = parent;
    return n;
  };
  auto legal = [&](PathNode* n, int32_t depth) {
    std::string s;
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if ((dx || dy) && f->LegalSuccessor(level.get(), mover, n, {n->x + dx, n->y + dy}, COLLIDE_LIVING, depth))
          s += (s.empty() ? "" : " ") + std::to_string(dx) + "," + std::to_string(dy);
    return s;
  };
  PathNode* s = node({5, 5}, nullptr);
  // At the start the unit's facing is the incoming direction; 32 is 0.
  for (const auto& [facing, steps] : std::vector<std::pair<int32_t, std::string>>{
           {0, "-1,-1 0,-1 1,-1"}, {32, "-1,-1 0,-1 1,-1"}, {8, "1,-1 1,0 1,1"}, {20, "-1,0 -1,1 0,1"}}) {
    Face(facing);
    EXPECT_EQ(legal(s, 1), steps) << facing;
    EXPECT_EQ(legal(s, 0), "-1,-1 0,-1 1,-1 -1,0 1,0 -1,1 0,1 1,1") << facing;
  }
  // Up, then up-right (a 45-degree turn): with depth 2 only straight on.
  Face(0);
  PathNode* up = node({5, 4}, s);
  PathNode* upRight = node({6, 3}, up);
  EXPECT_EQ(legal(upRight, 1), "0,-1 1,-1 1,0");
  EXPECT_EQ(legal(upRight, 2), "1,-1");
  EXPECT_EQ(legal(upRight, 3), "1,-1");
  f->DeallocLocalData();
}

TEST_F(AStarTest, PathsKeepTheTurnLimitAndFallBackWithoutItWhenStuck) {
  Map({"............",
       "............",
       ".....G......",
       "............",
       "....###.....",
       ".....S......",
       "............",
       "............"});
  Face(0);
  // All three first steps the facing allows are blocked: the first search
  // stays put, FindPath searches again without the limit.
  EXPECT_EQ(Text(FirstSearch(0, 1)), "5,5");
  const Path path = Find(0, 1);
  ASSERT_GT(path.size(), 1u);
  EXPECT_EQ(path.back(), goal);

  // Facing right, depth 2, the goal up and to the left: no two turns in a
  // row, nor a turn off the facing of more than 45 degrees.
  Map({"............",
       "....G.......",
       "............",
       "............",
       "............",
       "............",
       "............",
       "......S.....",
       "............"});
  Face(8);
  const Path limited = Find(0, 2);
  ASSERT_GT(limited.size(), 1u);
  EXPECT_EQ(limited.back(), goal) << Text(limited);
  std::vector<int32_t> turns;
  int32_t in = 8;
  for (size_t i = 1; i < limited.size(); ++i) {
    const int32_t out = GetDirectionAngle({limited[i].x - limited[i - 1].x, limited[i].y - limited[i - 1].y});
    const int32_t e = std::abs(out - in);
    turns.push_back(e < 17 ? e : 32 - e);
    in = out;
  }
  for (size_t i = 0; i < turns.size(); ++i) {
    EXPECT_LE(turns[i], 4) << Text(limited);
    if (i > 0) {
      EXPECT_LE(turns[i] + turns[i - 1], 4) << Text(limited);
    }
  }
}

TEST_F(AStarTest, VehicleZoneKeepsThePathTwoCellsAway) {
  Map({"....................",
       "....................",
       "....................",
       "....................",
       "....................",
       "...V................",
       "S.................G.",  // the last column is never free
       "....................",
       "....................",
       "...................."});
  const ZVPoint vehicle{3, 5};
  auto nearest = [&](const Path& p) {
    int32_t d = 99;
    for (const ZVPoint& c : p) d = std::min(d, Ring(c, vehicle));
    return d;
  };
  const Path plain = Find();
  EXPECT_EQ(nearest(plain), 1) << Text(plain);
  const Path zoned = Find(32, 0, PATH_AVOID_VEHICLES | COLLIDE_LIVING);
  EXPECT_EQ(zoned.back(), goal);
  EXPECT_EQ(nearest(Path(zoned.begin() + 1, zoned.end())), 3) << Text(zoned);
}

// ---- horizon

TEST_F(AStarTest, BeyondTheHorizonThePathEndsAtTheFirstNearestPoppedNode) {
  Open(20, 20);
  start = {2, 10};
  goal = {17, 10};
  GE_PathFinder::Instance()->SetPathHorizon(5);  // start and four steps popped
  EXPECT_EQ(Text(Find()), "2,10 3,10 4,10 5,10 6,10");

  // The goal sealed off: of the two reachable cells nearest it, (9,6) and
  // (11,6), the one popped first is the end.
  Map({"....................",
       "....................",
       "..........G.........",
       "....................",
       "....................",
       "####################",
       "..........#.........",
       "....................",
       "....................",
       "..........S........."});
  GE_PathFinder::Instance()->SetPathHorizon(1024);
  const Path sealed = Find();
  EXPECT_EQ(Text(sealed), "10,9 10,8 10,7 9,6");
  bool reached = true;
  EXPECT_EQ(PathLength(&reached, level.get(), mover, {10 * 16, 9 * 16}, {10 * 16, 2 * 16}, COLLIDE_LIVING),
            StepCost(sealed));
  EXPECT_FALSE(reached);
}

TEST_F(AStarTest, HorizonIsClampedAndSearchesStillRun) {
  Open(20, 20);
  start = {2, 10};
  goal = {17, 10};
  const struct {
    int32_t asked, kept;
    bool logged;
  } cases[] = {{0, 2, true}, {-1, 2, true}, {1000000000, 65536, true}, {2, 2, false}, {65536, 65536, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    LogCapture log;
    GE_PathFinder* f = GE_PathFinder::Instance();
    f->SetPathHorizon(c.asked);
    EXPECT_EQ(f->GetPathHorizon(), c.kept);
    EXPECT_EQ(f->GetStoreCapacity(), 8 * c.kept);
    EXPECT_EQ(LogCapture::Text().find("PathHorizon " + std::to_string(c.asked)) != std::string::npos, c.logged)
        << LogCapture::Text();
    EXPECT_EQ(Find().size(), c.kept == 2 ? 2u : 16u);
  }
  // The length setting is only stored.
  GE_PathFinder::Instance()->SetPathLength(-3);
  EXPECT_EQ(GE_PathFinder::Instance()->GetPathLength(), -3);
}

TEST_F(AStarTest, NoFreeCellAnywhereGivesTheStartAlone) {
  Map({"####",
       "####",
       "####"});
  start = {1, 1};
  goal = {3, 2};
  EXPECT_EQ(Text(Find()), "1,1");
  EXPECT_EQ(Text(Find(32, 2, PATH_AVOID_VEHICLES | COLLIDE_LIVING)), "1,1");
  bool reached = true;
  EXPECT_EQ(PathLength(&reached, level.get(), mover, {16, 16}, {48, 32}, COLLIDE_LIVING), 0);
  EXPECT_FALSE(reached);
}

TEST_F(AStarTest, SingletonIsMadeOnFirstUseAndReleased) {
  GE_PathFinder* f = GE_PathFinder::Instance();
  EXPECT_EQ(f->GetPathHorizon(), 1024);
  EXPECT_EQ(f->GetPathLength(), 10);
  EXPECT_EQ(f->GetStoreCapacity(), 8 * 1024);
  EXPECT_EQ(GE_PathFinder::Instance(), f);
  GE_PathFinder::Release();
  GE_PathFinder* g = GE_PathFinder::Instance();
  EXPECT_EQ(g->GetPathHorizon(), 1024);
}

// ---- against the rules written plainly

constexpr uint32_t kFlyer = ZVMakeID("ASF1");   // one cell, blocks flying units only
constexpr uint32_t kSquare = ZVMakeID("ASQ2");  // two by two cells from its cell
constexpr uint32_t kAside = ZVMakeID("ASA1");   // one cell, right of its own

// A mover whose footprint is a polygon: its cell, the one right of it and
// the one below.
class PolyUnit : public TestUnit {
 public:
  using TestUnit::TestUnit;
  const FlagBitmap* GetFootprintPolyBitmap(int32_t) override { return &bitmap; }
  FlagBitmap bitmap{2, 2};
};

// The search as the rules give it, with nothing kept from one cell to the
// next: every neighbour through PathGrid::UnitBlocked, the open list a
// heap of node pointers read through the nodes.
struct PlainSearch {
  Path Run(GE_Level* level, GenUnit* unit, ZVPoint start, ZVPoint goal, int32_t radius, int32_t depth, uint32_t flags,
           int32_t* cost) {
    std::deque<PathNode> store;
    std::vector<PathNode*> open, closed;
    PathGrid* grid = level->GetPathGrid();
    goal = GE_PosFinder::Instance()->FindPos(level, unit, start, goal, nullptr, 0, COLLIDE_LIVING, nullptr);
    grid->clear_search_grid();
    const bool onGrid = grid->PointInGrid(goal);
    if (onGrid) grid->ExpandUnits(unit, start, radius, flags);
    auto make = [&](ZVPoint c) {
      store.emplace_back();
      PathNode* n = &store.back();
      n->x = c.x;
      n->y = c.y;
      grid->SetGridNode(c.x, c.y, n);
      return n;
    };
    auto push = [&](PathNode* n) {
      pathheap::Push(open, n, PathNode::CompareNodes);
      n->listState = 1;
    };
    PathNode* first = make(start);
    first->estimate = first->totalCost = onGrid ? DistanceEstimate32(start, goal) : 0;
    PathNode* best = first;
    if (onGrid) push(first);
    const int32_t horizon = GE_PathFinder::Instance()->GetPathHorizon();
    for (int32_t i = 0; onGrid && i < horizon && !open.empty(); ++i) {
      PathNode* n = pathheap::Pop(open, PathNode::CompareNodes);
      closed.push_back(n);
      n->listState = 2;
      if (n->estimate < best->estimate) best = n;
      if (n->x == goal.x && n->y == goal.y) break;
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
          const ZVPoint q{n->x + dx, n->y + dy};
          if ((dx == 0 && dy == 0) || grid->UnitBlocked(unit, q, flags, 0)) continue;
          int32_t sum = 0;
          ZVPoint next = q;
          const PathNode* a = n;
          for (int32_t t = 0; t < depth && a; ++t, next = {a->x, a->y}, a = a->parent)
            sum += GE_PathFinder::PathTurnSize(unit, a, next);
          if (sum >= 5) continue;
          const int32_t c = n->costSoFar + dx * dx + dy * dy;
          PathNode* k = grid->GetGridNode(q.x, q.y);
          if (k == PathGrid::BufferMark() || k == PathGrid::VisitedMark()) k = nullptr;
          if (k && k->listState == 1) {
            if (c >= k->costSoFar) continue;
            pathheap::Remove(open, k, PathNode::CompareNodes);
          } else if (k && k->listState == 2) {
            if (c >= k->costSoFar) continue;
            closed.erase(std::find(closed.begin(), closed.end(), k));
          } else {
            k = make(q);
            k->estimate = DistanceEstimate32(q, goal);
          }
          k->parent = n;
          k->costSoFar = c;
          k->totalCost = static_cast<int32_t>(std::min<int64_t>(int64_t{c} + k->estimate, INT32_MAX));
          push(k);
        }
    }
    *cost = best->costSoFar;
    Path path;
    for (const PathNode* n = best; n; n = n->parent) path.insert(path.begin(), ZVPoint{n->x, n->y});
    return path;
  }
};

TEST_F(AStarTest, SearchesMatchTheRulesWrittenPlainlyAsUnitsComeAndGo) {
  DescBuilder::Unit(kFlyer, "Flyer", GEDESC_UNIT, CommonUnitDesc_Engine::kBlockFlyingUnits)
      .SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
  DescBuilder::Unit(kSquare, "Square", GEDESC_UNIT, CommonUnitDesc_Engine::kBlockGroundUnits)
      .SetFootprint({0, 0, 32, 32}, {0, 0, 2, 2});
  DescBuilder::Unit(kAside, "Aside", GEDESC_UNIT, CommonUnitDesc_Engine::kBlockGroundUnits)
      .SetFootprint({16, 0, 32, 16}, {1, 0, 2, 1});
  Open(24, 24);
  uint32_t seed = 2024;
  auto next = [&](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32_t>((seed >> 8) % n);
  };
  // Buildings, vehicles, terrain features, dead units, flyers the ground
  // movers pass, and one cell full of flyers (no room left).
  std::vector<TestUnit*> placed;
  for (int32_t i = 0; i < 130; ++i) {
    const int32_t kind = next(3);  // building, vehicle or terrain feature
    TestUnit* u = Make(kind);
    if (next(6) == 0) u->AttachDesc(kFlyer);
    if (next(8) == 0) u->MarkAsDead();
    u->Object().mGridX = next(24);
    u->Object().mGridY = next(24);
    grid->PutUnitOnGrid(u->GetGridPos(), u);
    placed.push_back(u);
  }
  for (int32_t i = 0; i < PathGrid::kUnitsPerCell; ++i) {
    TestUnit* u = Make(GEUNIT_KIND_VEHICLE);
    u->AttachDesc(kFlyer);
    grid->PutUnitOnGrid({12, 12}, u);
  }
  // The movers: one cell, two by two, a footprint beside its cell, and a
  // polygon.
  TestUnit* square = Make(GEUNIT_KIND_VEHICLE);
  square->AttachDesc(kSquare);
  TestUnit* aside = Make(GEUNIT_KIND_VEHICLE);
  aside->AttachDesc(kAside);
  auto poly = std::make_unique<PolyUnit>(level.get(), GEUNIT_KIND_VEHICLE);
  poly->AttachDesc(kCell);
  poly->Object().mFlags = GEUNIT_REMOVED;
  poly->bitmap.Clear();
  poly->bitmap.bits[0] = 0x3;                      // its cell and the right one
  poly->bitmap.bits[poly->bitmap.rowBytes] = 0x1;  // the one below
  GenUnit* movers[] = {mover, square, aside, poly.get()};
  const uint32_t flagSets[] = {COLLIDE_LIVING, COLLIDE_ALL, COLLIDE_NON_VEHICLES | PATH_AVOID_VEHICLES,
                               COLLIDE_BUILDINGS | PATH_AVOID_BUILDINGS,
                               COLLIDE_ALL | COLLIDE_IGNORE_TERRAIN_FEATURES | PATH_AVOID_VEHICLES};
  GE_PathFinder* f = GE_PathFinder::Instance();
  PlainSearch plain;
  // More searches than the verdict stamps have values.
  for (int32_t round = 0; round < 300; ++round) {
    GenUnit* unit = movers[next(4)];
    const uint32_t flags = flagSets[next(5)];
    const int32_t radius = next(2) * 32, depth = next(3);
    start = {next(24), next(24)};
    goal = {next(24), next(24)};
    SCOPED_TRACE(testing::Message() << "round " << round << " flags " << flags << " radius " << radius << " depth "
                                    << depth);
    Path ours(4096);
    f->AllocLocalData();
    const PathNode* end = f->RunAStar(level.get(), unit, start, nullptr, goal, radius, depth, flags);
    ours.resize(static_cast<size_t>(GE_PathFinder::CopyPath(ours.data(), 4096, grid, end)));
    const int32_t ourCost = end->costSoFar;
    f->DeallocLocalData();
    int32_t plainCost = -1;
    const Path expected = plain.Run(level.get(), unit, start, goal, radius, depth, flags, &plainCost);
    ASSERT_EQ(Text(ours), Text(expected));
    ASSERT_EQ(ourCost, plainCost);
    // Between searches a unit moves, dies or comes back to life.
    TestUnit* u = placed[static_cast<size_t>(next(static_cast<int32_t>(placed.size())))];
    if (next(2)) {
      grid->RemoveUnitFromGrid(u->GetGridPos(), u);
      u->Object().mGridX = next(24);
      u->Object().mGridY = next(24);
      grid->PutUnitOnGrid(u->GetGridPos(), u);
    } else {
      u->Object().mFlags ^= GEUNIT_DEAD;
    }
  }
}

TEST_F(AStarTest, AUnitThatDiesAnyNumberOfSearchesLaterNoLongerBlocks) {
  // The wall's only gap holds a vehicle; other searches in between never
  // look at the gap.
  Map({"..........",
       "..........",
       "####V####.",
       "....S.....",
       ".........."});
  GenUnit* gap = grid->GetGridUnit(4, 2);
  ASSERT_NE(gap, nullptr);
  const ZVPoint across{4, 0};
  for (int32_t between = 0; between < 260; ++between) {
    SCOPED_TRACE(between);
    goal = across;
    ASSERT_EQ(Text(Find()), "4,3");
    const ZVPoint here = start;
    start = goal = {1, 3};
    for (int32_t i = 0; i < between; ++i) ASSERT_EQ(Find().size(), 1u);
    start = here;
    goal = across;
    gap->MarkAsDead();
    ASSERT_EQ(Text(Find()), "4,3 4,2 4,1 4,0");
    gap->Object().mFlags &= ~GEUNIT_DEAD;
  }
}

// ---- golden paths

const std::vector<std::string> kOpenField = {
    "....................", "....................", "..S.................", "....................",
    "....................", "....................", "....................", "....................",
    "....................", "....................", "....................", "....................",
    "....................", "....................", "....................", "....................",
    "....................", "..............G.....", "....................", "...................."};
const std::vector<std::string> kWallWithGap = {
    "....................", "....................", "....................", "....S...............",
    "....................", "....................", "....................", "....................",
    "..........#.........", "..........#.........", "..........#.........", "..........#.........",
    "....................", "..........#.........", "..........#.........", "..........#.........",
    "..........#......G..", "..........#.........", "..........#.........", "..........#........."};
const std::vector<std::string> kUTrap = {
    "....................", "....................", "....................", "....................",
    ".....#########......", ".............#......", ".............#......", ".............#......",
    "...........S.#...G..", ".............#......", ".............#......", ".............#......",
    ".....#########......", "....................", "....................", "....................",
    "....................", "....................", "....................", "...................."};

class AStarGoldenTest : public AStarTest {
 protected:
  std::vector<std::string> Paths() {
    std::vector<std::string> out;
    for (const auto* map : {&kOpenField, &kWallWithGap, &kUTrap}) {
      Map(*map);
      out.push_back(Text(Find()));
    }
    return out;
  }
};

TEST_F(AStarGoldenTest, PathsArePinnedInEveryRunAndProcess) {
  const std::vector<std::string> first = Paths();
  // Asked for by the parent below: print and stop.
  if (std::getenv("WKP_ASTAR_GOLDEN_CHILD")) {
    for (const std::string& p : first) std::printf("golden %s\n", p.c_str());
    return;
  }
  const std::vector<std::string> pinned = {
      // Diagonal first while both axes are apart: ties go the heap's way.
      "2,2 3,3 4,4 5,5 6,6 7,7 8,8 9,9 10,10 11,11 12,12 13,13 13,14 13,15 13,16 14,17",
      "4,3 5,4 6,5 7,6 8,7 9,8 9,9 9,10 9,11 10,12 11,13 12,14 13,15 14,15 15,15 16,15 17,16",
      // Out of the trap's mouth (a diagonal step may pass a blocked corner).
      "11,8 10,8 9,8 8,8 7,7 6,6 5,5 4,4 5,3 6,3 7,3 8,3 9,3 10,3 11,3 12,3 13,3 14,4 15,5 16,6 16,7 17,8",
  };
  EXPECT_EQ(first, pinned);
  // A fresh finder and a second search agree.
  GE_PathFinder::Release();
  GE_PosFinder::Release();
  EXPECT_EQ(Paths(), pinned);
  EXPECT_EQ(Paths(), pinned);

  // The same test in a new process (its own heap layout).
  const std::string command = "WKP_ASTAR_GOLDEN_CHILD=1 /proc/" + std::to_string(getpid()) +
                              "/exe --gtest_filter=AStarGoldenTest.PathsArePinnedInEveryRunAndProcess";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  std::vector<std::string> seen;
  char line[4096];
  while (std::fgets(line, sizeof line, child))
    if (std::string s = line; s.rfind("golden ", 0) == 0) seen.push_back(s.substr(7, s.size() - 8));
  EXPECT_EQ(pclose(child), 0);
  EXPECT_EQ(seen, pinned);
}

}  // namespace astartest
