// The A* path finder on a 256 x 256 cell grid where 20 % of the cells hold
// a one-cell unit (fixed seed), for a one-cell vehicle: 1,000 fixed start
// and goal pairs on free cells, each goal reachable from its start (a
// flood fill says so), horizon 65,536, no turn limit, no zones. Beside it
// Boost Graph's A* on the same free cells, as a graph built once before
// timing: the same eight-neighbour steps costing 1 and 2, the same
// squared-distance estimate, stopping when the goal is examined.
//
// Boost is used as one who searches many times would use it:
// astar_search_no_init with the colour, distance, cost and predecessor maps
// kept between searches, each search putting back only the vertices the
// last one touched. The plain astar_search call, which allocates and fills
// every map of all 65,536 vertices per search, is a second row. Before
// anything is timed, every side must reach every goal, every pair's path
// cost must be the same on all sides, and the nodes each side expands must
// agree to within 1 % (ties may be broken differently).
//
// A third row of ours runs only the blocking rule's part of our searches
// (the occupied cells each search asks about, each once), to show what
// that prescribed step costs.
//
// Rows: searches per second and expansions per second (nodes taken off the
// open list; for ours, the nodes closed when the search ends, counted once
// before timing). Goal: ours at least 1.5 times the kept-maps Boost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bareunit.h"
#include "gamedesc.h"
#include "ge_level.h"
#include "ge_pathfinder.h"
#include "ge_posfinder.h"
#include "ge_unit.h"
#include "pathgrid.h"
#include "ratio.h"
#include "zvfourcc.h"

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>

namespace {

constexpr int32_t kSize = 256;
constexpr int32_t kPairs = 1000;
constexpr uint32_t kCellID = ZVMakeID("BAC1");

struct Lcg {
  uint32_t seed;
  uint32_t Next(uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  }
};

class BenchUnit : public BareUnit {
 public:
  BenchUnit(GameDescData* desc, uint32_t id, ZVPoint cell) : BareUnit(nullptr, GEUNIT_KIND_VEHICLE) {
    Object().mpDesc = desc;
    Object().mUniqueID = id;
    Object().mGridX = cell.x;
    Object().mGridY = cell.y;
  }
  ~BenchUnit() override { _ForceRemovedFlag(); }
};

int32_t Index(ZVPoint p) { return p.y * kSize + p.x; }

// The grid, its units, the pairs, and (with Boost) the graph.
struct World {
  World() {
    GE_UnitDescManager_Init();
    desc = new GameDescData(kCellID, GEDESC_UNIT, "Cell");
    auto* engine = new UnitDesc_Engine;
    engine->BlockGroundUnits(true);
    engine->SetFootprint({0, 0, 16, 16}, {0, 0, 1, 1});
    desc->SetEnginePart(engine);
    gpUnitTypeList->Add(desc);

    level = std::make_unique<GE_Level>(kSize * 16, kSize * 16, 0, nullptr);
    grid = new PathGrid(kSize, kSize);
    level->SetPathGrid(grid);
    mover = std::make_unique<BenchUnit>(desc, 1, ZVPoint{0, 0});
    Lcg rng{12345};
    blocked.assign(size_t(kSize) * kSize, false);
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x)
        if (rng.Next(100) < 20) {
          units.push_back(std::make_unique<BenchUnit>(desc, 100 + static_cast<uint32_t>(units.size()), ZVPoint{x, y}));
          grid->PutUnitOnGrid({x, y}, units.back().get());
          blocked[size_t(Index({x, y}))] = true;
        }
    // The grid refuses the last column and row for any footprint.
    for (int32_t i = 0; i < kSize; ++i) {
      blocked[size_t(Index({kSize - 1, i}))] = true;
      blocked[size_t(Index({i, kSize - 1}))] = true;
    }
    // Pairs whose goal the start's flood fill reaches.
    while (static_cast<int32_t>(pairs.size()) < kPairs) {
      const ZVPoint s{static_cast<int32_t>(rng.Next(kSize)), static_cast<int32_t>(rng.Next(kSize))};
      const ZVPoint g{static_cast<int32_t>(rng.Next(kSize)), static_cast<int32_t>(rng.Next(kSize))};
      if (blocked[size_t(Index(s))] || blocked[size_t(Index(g))] || s == g) continue;
      if (Component(s)[size_t(Index(g))]) pairs.push_back({s, g});
    }
    GE_PathFinder::Instance()->SetPathHorizon(65536);
  }
  ~World() {
    GE_PathFinder::Release();
    GE_PosFinder::Release();
    level.reset();
    units.clear();
    mover.reset();
  }

  // The cells reachable from s by eight-neighbour steps over free cells.
  const std::vector<bool>& Component(ZVPoint s) {
    const int32_t label = labels.empty() ? 0 : labels[size_t(Index(s))];
    if (label > 0) return components[size_t(label - 1)];
    if (labels.empty()) labels.assign(size_t(kSize) * kSize, 0);
    components.emplace_back(size_t(kSize) * kSize, false);
    std::vector<bool>& seen = components.back();
    const int32_t id = static_cast<int32_t>(components.size());
    std::vector<ZVPoint> stack{s};
    seen[size_t(Index(s))] = true;
    while (!stack.empty()) {
      const ZVPoint p = stack.back();
      stack.pop_back();
      labels[size_t(Index(p))] = id;
      for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy) {
          const ZVPoint q{p.x + dx, p.y + dy};
          if (q.x < 0 || q.y < 0 || q.x >= kSize || q.y >= kSize) continue;
          if (blocked[size_t(Index(q))] || seen[size_t(Index(q))]) continue;
          seen[size_t(Index(q))] = true;
          stack.push_back(q);
        }
    }
    return seen;
  }

  struct Pair {
    ZVPoint start, goal;
  };
  GameDescData* desc = nullptr;
  std::unique_ptr<GE_Level> level;
  PathGrid* grid = nullptr;  // the level's
  std::unique_ptr<BenchUnit> mover;
  std::vector<std::unique_ptr<BenchUnit>> units;
  std::vector<bool> blocked;
  std::vector<int32_t> labels;
  std::vector<std::vector<bool>> components;
  std::vector<Pair> pairs;
};

// Kept to the end of the process: the description lists it uses are
// global.
World& TheWorld() {
  static World* w = new World;
  return *w;
}

using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, int32_t>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct FoundGoal {};

class SqrDistance : public boost::astar_heuristic<Graph, int32_t> {
 public:
  explicit SqrDistance(Vertex goal) : mGoal(static_cast<int32_t>(goal)) {}
  int32_t operator()(Vertex v) const {
    const int32_t dx = static_cast<int32_t>(v) % kSize - mGoal % kSize;
    const int32_t dy = static_cast<int32_t>(v) / kSize - mGoal / kSize;
    return dx * dx + dy * dy;
  }

 private:
  int32_t mGoal;
};

// Counts the vertices taken off the open list, notes those first reached
// (when a list is given) and stops the search at the goal.
class StopAtGoal : public boost::default_astar_visitor {
 public:
  StopAtGoal(Vertex goal, int64_t* examined, std::vector<Vertex>* touched = nullptr)
      : mGoal(goal), mExamined(examined), mTouched(touched) {}
  void discover_vertex(Vertex v, const Graph&) const {
    if (mTouched) mTouched->push_back(v);
  }
  void examine_vertex(Vertex v, const Graph&) const {
    ++*mExamined;
    if (v == mGoal) throw FoundGoal();
  }

 private:
  Vertex mGoal;
  int64_t* mExamined;
  std::vector<Vertex>* mTouched;
};

constexpr int32_t kInfinity = std::numeric_limits<int32_t>::max();

// Every cell a vertex; edges between free eight-neighbours.
struct BoostGraph {
  explicit BoostGraph(const World& w) {
    std::vector<std::pair<Vertex, Vertex>> edges;
    std::vector<int32_t> weights;
    for (int32_t y = 0; y < kSize; ++y)
      for (int32_t x = 0; x < kSize; ++x) {
        if (w.blocked[size_t(Index({x, y}))]) continue;
        for (int32_t dx = -1; dx <= 1; ++dx)
          for (int32_t dy = -1; dy <= 1; ++dy) {
            const ZVPoint q{x + dx, y + dy};
            if ((dx == 0 && dy == 0) || q.x < 0 || q.y < 0 || q.x >= kSize || q.y >= kSize) continue;
            if (w.blocked[size_t(Index(q))]) continue;
            edges.emplace_back(Vertex(Index({x, y})), Vertex(Index(q)));
            weights.push_back(dx * dx + dy * dy);
          }
      }
    const size_t n = size_t(kSize) * kSize;
    graph = Graph(boost::edges_are_sorted, edges.begin(), edges.end(), weights.begin(), n);
    predecessors.resize(n);
    distances.resize(n);
    costs.assign(n, kInfinity);
    keptDistances.assign(n, kInfinity);
    colors.assign(n, boost::white_color);
    for (size_t v = 0; v < n; ++v) predecessors[v] = Vertex(v);
  }

  // astar_search as it stands: every map allocated and filled per search.
  // True when the search examined the goal.
  bool Search(Vertex start, Vertex goal, int64_t* examined) {
    try {
      boost::astar_search(graph, start, SqrDistance(goal),
                          boost::weight_map(boost::get(boost::edge_bundle, graph))
                              .predecessor_map(predecessors.data())
                              .distance_map(distances.data())
                              .visitor(StopAtGoal(goal, examined)));
    } catch (const FoundGoal&) {
      return true;
    }
    return false;
  }

  // astar_search_no_init over maps kept between searches: only the
  // vertices the last search reached are put back to white and infinity.
  bool SearchKept(Vertex start, Vertex goal, int64_t* examined) {
    for (const Vertex v : touched) {
      colors[v] = boost::white_color;
      keptDistances[v] = kInfinity;
      costs[v] = kInfinity;
      predecessors[v] = v;
    }
    touched.clear();
    const SqrDistance h(goal);
    keptDistances[start] = 0;
    costs[start] = h(start);
    try {
      boost::astar_search_no_init(graph, start, h, StopAtGoal(goal, examined, &touched), predecessors.data(),
                                  costs.data(), keptDistances.data(), boost::get(boost::edge_bundle, graph),
                                  colors.data(), boost::get(boost::vertex_index, graph), std::less<int32_t>(),
                                  boost::closed_plus<int32_t>(kInfinity), kInfinity, int32_t{0});
    } catch (const FoundGoal&) {
      return true;
    }
    return false;
  }

  Graph graph;
  std::vector<Vertex> predecessors;
  std::vector<int32_t> distances;  // astar_search's
  // astar_search_no_init's, kept
  std::vector<int32_t> costs, keptDistances;
  std::vector<boost::default_color_type> colors;
  std::vector<Vertex> touched;
};

BoostGraph& TheBoostGraph() {
  static BoostGraph* b = new BoostGraph(TheWorld());
  return *b;
}

// Every side's results, worked out once before anything is timed: an
// empty error when they agree, else what differs.
struct Agreement {
  std::string error;
  int64_t oursExpanded = 0, boostExpanded = 0, keptExpanded = 0;
  // Per pair, the cells with units next to a node our search expanded:
  // the cells whose units the blocking rule asks once each.
  std::vector<std::vector<ZVPoint>> occupied;
  int64_t occupiedCount = 0;
};

const Agreement& CheckedResults() {
  static const Agreement* checked = [] {
    auto* a = new Agreement;
    World& w = TheWorld();
    BoostGraph& b = TheBoostGraph();
    GE_PathFinder* f = GE_PathFinder::Instance();
    char line[160];
    std::vector<int32_t> seenBy(size_t(kSize) * kSize, 0);  // the pair (from 1) that last noted the cell
    for (size_t i = 0; i < w.pairs.size() && a->error.empty(); ++i) {
      const auto& p = w.pairs[i];
      f->AllocLocalData();
      const PathNode* end = f->RunAStar(w.level.get(), w.mover.get(), p.start, nullptr, p.goal, 0, 0, COLLIDE_LIVING);
      a->oursExpanded += static_cast<int64_t>(f->GetClosedList()->size());
      std::vector<ZVPoint>& cells = a->occupied.emplace_back();
      for (const PathNode* n : *f->GetClosedList())
        for (int32_t dx = -1; dx <= 1; ++dx)
          for (int32_t dy = -1; dy <= 1; ++dy) {
            const ZVPoint q{n->x + dx, n->y + dy};
            if (!w.grid->GetGridList(q) || seenBy[size_t(Index(q))] == int32_t(i) + 1) continue;
            seenBy[size_t(Index(q))] = int32_t(i) + 1;
            cells.push_back(q);
          }
      a->occupiedCount += static_cast<int64_t>(cells.size());
      const bool reached = end && end->x == p.goal.x && end->y == p.goal.y;
      const int32_t ours = end ? end->costSoFar : -1;
      f->DeallocLocalData();
      const Vertex s = Vertex(Index(p.start)), g = Vertex(Index(p.goal));
      const bool boostReached = b.Search(s, g, &a->boostExpanded);
      const int32_t boost = b.distances[g];
      const bool keptReached = b.SearchKept(s, g, &a->keptExpanded);
      const int32_t kept = b.keptDistances[g];
      if (!reached || !boostReached || !keptReached)
        std::snprintf(line, sizeof line, "pair %zu: goal reached: ours %d, astar_search %d, kept maps %d", i, reached,
                      boostReached, keptReached);
      else if (ours != boost || ours != kept)
        std::snprintf(line, sizeof line, "pair %zu: path cost: ours %d, astar_search %d, kept maps %d", i, ours, boost,
                      kept);
      else
        continue;
      a->error = line;
    }
    const auto near = [](int64_t x, int64_t y) { return std::llabs(x - y) * 100 <= y; };
    if (a->error.empty() && (!near(a->oursExpanded, a->boostExpanded) || a->keptExpanded != a->boostExpanded)) {
      std::snprintf(line, sizeof line, "nodes expanded: ours %lld, astar_search %lld, kept maps %lld",
                    static_cast<long long>(a->oursExpanded), static_cast<long long>(a->boostExpanded),
                    static_cast<long long>(a->keptExpanded));
      a->error = line;
    }
    if (a->error.empty())
      std::fprintf(stderr,
                   "checked: %d pairs, equal path costs; nodes expanded: ours %lld, Boost %lld; occupied cells "
                   "tested: %lld\n",
                   kPairs, static_cast<long long>(a->oursExpanded), static_cast<long long>(a->boostExpanded),
                   static_cast<long long>(a->occupiedCount));
    return a;
  }();
  return *checked;
}

void Report(benchmark::State& state, int64_t expansions) {
  const double searches = static_cast<double>(state.iterations()) * kPairs;
  state.counters["searches/s"] = benchmark::Counter(searches, benchmark::Counter::kIsRate);
  state.counters["expansions/s"] =
      benchmark::Counter(static_cast<double>(expansions) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

// False (the run marked failed) when the sides disagree.
bool Agreed(benchmark::State& state) {
  const Agreement& a = CheckedResults();
  if (a.error.empty()) return true;
  state.SkipWithError(a.error.c_str());
  return false;
}

void BM_AStar_Ours(benchmark::State& state) {
  if (!Agreed(state)) return;
  World& w = TheWorld();
  GE_PathFinder* f = GE_PathFinder::Instance();
  std::vector<ZVPoint> path(size_t(kSize) * kSize);
  for (auto _ : state)
    for (const auto& p : w.pairs)
      benchmark::DoNotOptimize(f->FindPath(path.data(), static_cast<int32_t>(path.size()), w.level.get(),
                                           w.mover.get(), p.start, nullptr, p.goal, 0, 0, COLLIDE_LIVING));
  Report(state, CheckedResults().oursExpanded);
}
BENCHMARK(BM_AStar_Ours)->Unit(benchmark::kMillisecond);

// The blocking rule's part of our searches, measured alone: each search's
// occupied cells asked once through PathGrid::PointBlocked, the units of
// each going through the collide rule and so through their descriptions.
// No goal: it shows what the rule costs within BM_AStar_Ours.
void BM_AStar_OccupantRuleAlone(benchmark::State& state) {
  if (!Agreed(state)) return;
  World& w = TheWorld();
  const Agreement& a = CheckedResults();
  for (auto _ : state)
    for (const auto& cells : a.occupied)
      for (const ZVPoint& c : cells)
        benchmark::DoNotOptimize(w.grid->PointBlocked(DefaultUnitCollideProc, w.mover.get(), c.x, c.y, COLLIDE_LIVING));
  Report(state, a.oursExpanded);
}
BENCHMARK(BM_AStar_OccupantRuleAlone)->Unit(benchmark::kMillisecond);

// Boost's search over the benchmark's pairs: with its maps kept between
// searches (`SearchKept`) or filled anew each time (`Search`).
void RunBoost(benchmark::State& state, bool kept) {
  if (!Agreed(state)) return;
  World& w = TheWorld();
  BoostGraph& b = TheBoostGraph();
  int64_t ignored = 0;
  for (auto _ : state)
    for (const auto& p : w.pairs) {
      const auto start = Vertex(Index(p.start)), goal = Vertex(Index(p.goal));
      benchmark::DoNotOptimize(kept ? b.SearchKept(start, goal, &ignored) : b.Search(start, goal, &ignored));
    }
  Report(state, kept ? CheckedResults().keptExpanded : CheckedResults().boostExpanded);
}

void BM_AStar_BoostKeptMaps(benchmark::State& state) { RunBoost(state, true); }
BENCHMARK(BM_AStar_BoostKeptMaps)->Unit(benchmark::kMillisecond);

void BM_AStar_Boost(benchmark::State& state) { RunBoost(state, false); }
BENCHMARK(BM_AStar_Boost)->Unit(benchmark::kMillisecond);

const BenchRatio kRows[] = {
    {"A* 256x256 vs Boost no_init, maps kept", "BM_AStar_Ours", "BM_AStar_BoostKeptMaps", 1.5},
    {"A* 256x256 vs Boost astar_search", "BM_AStar_Ours", "BM_AStar_Boost", 0},
};

}  // namespace
