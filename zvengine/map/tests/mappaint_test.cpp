// Terrain painting: transitions handed on to the neighbours, the choice of
// set for a painted type, random variations, textures two cells wide, areas
// and the random repaint of a whole map.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flagbitmap.h"
#include "glrandom.h"
#include "map_support.h"
#include "terrain_fixture.h"

namespace {

using terrain::MixSet;
using terrain::PureSet;

// Set and part of every cell, one row a line: a pure full cell as its type
// ("1"), anything else as set.part ("18.5").
std::string Picture(const Map& map) {
  std::ostringstream out;
  for (int32_t y = 0; y < map.CellRowCount(); ++y) {
    for (int32_t x = 0; x < map.CellColumnCount(); ++x) {
      const MapCellTexture& t = map.Cell(x, y)->texture;
      if (x) out << ' ';
      if (t.part == 0 && t.textureSet % 17 == 0)
        out << t.textureSet / 17;
      else
        out << int(t.textureSet) << '.' << int(t.part);
    }
    out << '\n';
  }
  return out.str();
}

std::string Lines(const std::vector<std::string>& rows) {
  std::string s;
  for (const std::string& r : rows) s += r + '\n';
  return s;
}

std::vector<MapCellTexture> Snapshot(const Map& map) {
  std::vector<MapCellTexture> out;
  for (int32_t y = 0; y < map.CellRowCount(); ++y)
    for (int32_t x = 0; x < map.CellColumnCount(); ++x) out.push_back(map.Cell(x, y)->texture);
  return out;
}

bool Same(const MapCellTexture& a, const MapCellTexture& b) {
  return a.variation == b.variation && a.textureSet == b.textureSet && a.part == b.part && a.subIndex == b.subIndex;
}

// The bounding box of the cells whose bytes differ, right and bottom
// exclusive; all 0 when none does.
ZVLRect ChangedBox(const Map& map, const std::vector<MapCellTexture>& before) {
  ZVLRect box{};
  bool any = false;
  for (int32_t y = 0; y < map.CellRowCount(); ++y)
    for (int32_t x = 0; x < map.CellColumnCount(); ++x) {
      if (Same(before[static_cast<size_t>(y * map.CellColumnCount() + x)], map.Cell(x, y)->texture)) continue;
      if (!any) box = {x, y, x + 1, y + 1};
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
      any = true;
    }
  return box;
}

std::string Str(const ZVLRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

void SetCell(Map* map, int32_t x, int32_t y, int32_t setByte, int32_t part, int32_t variation = 0,
             int32_t subIndex = 0) {
  MapCellTexture& t = map->Cell(x, y)->texture;
  t.textureSet = static_cast<uint8_t>(setByte);
  t.part = static_cast<uint8_t>(part);
  t.variation = static_cast<uint8_t>(variation);
  t.subIndex = static_cast<uint8_t>(subIndex);
}

class MapPaint : public terrain::TerrainTest {};

// Painting the centre of a 9 x 9 map of type 1: the neighbourhood settles
// into consistent transitions, and the dirty rectangle holds what changed.
TEST_F(MapPaint, NeighboursTakeTheMatchingTransitions) {
  const struct {
    const char* what;
    int32_t type, variation;
    ZVLRect reach;  // the cells the painting writes to
    bool exact;     // every cell is written once: the dirty rectangle is exactly what changed
    std::vector<std::string> want;
  } cases[] = {
      {"ordinary tile: halves and corners of type 2 around it",
       2,
       0,
       {2, 2, 7, 7},
       true,
       {"1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 1 18.15 18.5 18.16 1 1 1",
        "1 1 1 18.3 2 18.6 1 1 1",
        "1 1 1 18.14 18.4 18.13 1 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1"}},
      {"special variation: full tiles around it, transitions one further out",
       2,
       2,
       {1, 1, 8, 8},
       false,
       {"1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 18.15 18.5 18.5 18.5 18.16 1 1",
        "1 1 18.3 2 2 2 18.6 1 1",
        "1 1 18.3 2 2 2 18.6 1 1",
        "1 1 18.3 2 2 2 18.6 1 1",
        "1 1 18.14 18.4 18.4 18.4 18.13 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1"}},
      {"types 4 and 1 do not mix: type 3, which mixes with both, goes between",
       4,
       0,
       {1, 1, 8, 8},
       false,
       {"1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 19.15 19.5 19.5 19.5 19.16 1 1",
        "1 1 19.3 52.15 52.5 52.16 19.6 1 1",
        "1 1 19.3 52.3 4 52.6 19.6 1 1",
        "1 1 19.3 52.14 52.4 52.13 19.6 1 1",
        "1 1 19.14 19.4 19.4 19.4 19.13 1 1",
        "1 1 1 1 1 1 1 1 1",
        "1 1 1 1 1 1 1 1 1"}},
  };
  for (const auto& c : cases) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
      SCOPED_TRACE(std::string(c.what) + " seed " + std::to_string(seed));
      GLRnd().Seed(seed);
      Map* map = MakeMap(9, 9, 1);
      const std::vector<MapCellTexture> before = Snapshot(*map);
      ZVLRect dirty{};
      map->SetCellTexture(4, 4, c.type, c.variation, -1, &dirty);
      EXPECT_EQ(Picture(*map), Lines(c.want));
      // Every changed cell is in the dirty rectangle, which holds nothing
      // the painting did not write. (Cells that keep their set and part
      // still draw a new ordinary variation when a neighbour hands one back,
      // so a cell may change and change back.)
      const ZVLRect changed = ChangedBox(*map, before);
      EXPECT_TRUE(dirty.left <= changed.left && dirty.top <= changed.top && dirty.right >= changed.right &&
                  dirty.bottom >= changed.bottom)
          << Str(dirty) << " misses " << Str(changed);
      EXPECT_TRUE(dirty.left >= c.reach.left && dirty.top >= c.reach.top && dirty.right <= c.reach.right &&
                  dirty.bottom <= c.reach.bottom)
          << Str(dirty);
      if (c.exact) {
        EXPECT_EQ(Str(dirty), Str(changed));
      }

      // The same type again: set and part stay, so no neighbour is touched.
      std::vector<MapCellTexture> painted = Snapshot(*map);
      dirty = {};
      map->SetCellTexture(4, 4, c.type, c.variation, -1, &dirty);
      EXPECT_EQ(map->Cell(4, 4)->texture.variation, c.variation);
      EXPECT_EQ(Str(dirty), Str(ChangedBox(*map, painted)));
      painted[4 * 9 + 4] = map->Cell(4, 4)->texture;
      EXPECT_EQ(Str(ChangedBox(*map, painted)), "0,0,0,0");
    }
  }
}

// Painting keeps what it learnt about an image only while that image stays
// loaded.
TEST_F(MapPaint, AReloadedTableIsAskedAfresh) {
  Map* map = MakeMap(3, 3, 1);
  EXPECT_EQ(map->GetCellTextureVariationMax(1, 1, 0, nullptr), 3);
  const ZVExID other = TerrainID(terrain::kOtherImage);
  ASSERT_TRUE(map->TextureTable().Load(&other));  // pure type 1 with one frame
  EXPECT_EQ(map->GetCellTextureVariationMax(1, 1, 0, nullptr), 1);
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    GLRnd().Seed(seed);
    SetCell(map, 1, 1, PureSet(1), 0, 1);
    map->SetCellTexture(1, 1, 1, -1, -1, nullptr);
    EXPECT_EQ(map->Cell(1, 1)->texture.variation, 0);
  }
  const ZVExID first = TerrainID();
  ASSERT_TRUE(map->TextureTable().Load(&first));
  EXPECT_EQ(map->GetCellTextureVariationMax(1, 1, 0, nullptr), 3);
}

TEST_F(MapPaint, ForcingLeavesTheNeighboursAlone) {
  Map* map = MakeMap(5, 5, 1);
  ZVLRect dirty{};
  map->ForceCellTexture(2, 2, 2, 1, -1, &dirty);
  EXPECT_EQ(Picture(*map), Lines({"1 1 1 1 1", "1 1 1 1 1", "1 1 2 1 1", "1 1 1 1 1", "1 1 1 1 1"}));
  EXPECT_EQ(map->Cell(2, 2)->texture.variation, 1);
  EXPECT_EQ(Str(dirty), "2,2,3,3");
}

TEST_F(MapPaint, SetForAPaintedType) {
  const struct {
    int32_t set, part, type, requestedPart;
    bool result;
    int32_t wantSet, wantSide;
  } cases[] = {
      {PureSet(1), 0, 1, 0, true, PureSet(1), 0},
      {MixSet(1, 2), 5, 2, 4, true, MixSet(1, 2), 1},  // already in the set: its coverage grows
      {MixSet(1, 2), 5, 1, 4, true, MixSet(1, 2), 0},
      {PureSet(1), 0, 2, 0, true, MixSet(1, 2), 1},
      {PureSet(2), 0, 1, 3, true, MixSet(1, 2), 0},
      {MixSet(1, 2), 5, 3, 0, false, MixSet(2, 3), 1},  // mixes with B; the cell was a transition
      {PureSet(1), 0, 4, 0, true, MixSet(3, 4), 1},     // through the type mixing with both
      {PureSet(4), 0, 1, 0, true, MixSet(1, 3), 0},
      {0, 0, 4, 3, true, MixSet(3, 4), 1},  // no common partner: the first that mixes with 4
      {0, 0, 1, 3, true, MixSet(1, 2), 0},
      {0, 0, 4, 0, true, PureSet(4), 1},  // a full tile needs no partner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.set) + "." + std::to_string(c.part) + " type " + std::to_string(c.type) +
                 " part " + std::to_string(c.requestedPart));
    Map* map = MakeMap(3, 3, 1);
    SetCell(map, 1, 1, c.set, c.part);
    int32_t set = -1, side = -1;
    EXPECT_EQ(map->GetCellSubPart(1, 1, c.type, &set, c.requestedPart, &side), c.result);
    EXPECT_EQ(set, c.wantSet);
    EXPECT_EQ(side, c.wantSide);
  }
}

// A cell between two painted cells of type 2 takes type 2 on both sides.
TEST_F(MapPaint, CoverageGrowsToAFullTile) {
  Map* map = MakeMap(7, 3, 1);
  map->SetCellTexture(2, 1, 2, 0, -1, nullptr);
  map->SetCellTexture(4, 1, 2, 0, -1, nullptr);
  EXPECT_EQ(Picture(*map), Lines({"1 18.15 18.5 18.5 18.5 18.16 1", "1 18.3 2 2 2 18.6 1",
                                  "1 18.14 18.4 18.4 18.4 18.13 1"}));
}

TEST_F(MapPaint, NeighbourOfATransitionAllowsOnlyOrdinaryVariations) {
  Map* map = MakeMap(5, 5, 2);
  const int32_t count = map->TextureTable().GetVariationCount(PureSet(2), 0);
  ASSERT_GT(count, 1);
  const struct {
    int32_t dx, dy, direction;
    int32_t want;  // without an out mask; 1 also turns the out mask to type 0 only
  } cases[] = {
      {0, 0, 0, count},  {0, 1, 0, 1},      {-1, 0, 0, 1},     {0, -1, 0, count}, {1, 0, 0, count},
      {0, -1, 1, 1},     {1, 0, 1, 1},      {0, 1, 1, count},  {-1, 0, 1, count},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy) + " direction " + std::to_string(c.direction));
    map->SetAllTexturesToSetID(MapTextureTable::kFirstSet + PureSet(2));
    map->SetAllTexturesToPart(0);
    if (c.dx || c.dy) SetCell(map, 2 + c.dx, 2 + c.dy, MixSet(1, 2), 5);
    EXPECT_EQ(map->GetCellTextureVariationMax(2, 2, c.direction, nullptr), c.want);
    int32_t mask = 0x1E;
    EXPECT_EQ(map->GetCellTextureVariationMax(2, 2, c.direction, &mask), count);
    EXPECT_EQ(mask, c.want == 1 ? 1 : 0x1E);
  }
  // A transition counts its own frames whatever lies around it.
  SetCell(map, 2, 2, MixSet(1, 2), 5);
  EXPECT_EQ(map->GetCellTextureVariationMax(2, 2, 0, nullptr), map->TextureTable().GetVariationCount(MixSet(1, 2), 5));
}

// Variation -3: a random frame among the variation types the mask allows,
// only on a cell that keeps its set and has no transition south or west.
TEST_F(MapPaint, RandomVariationOfTheAllowedTypes) {
  const struct {
    const char* what;
    int32_t mapType, typeMask;
    bool transitionSouth;
    std::set<int32_t> want;
  } cases[] = {
      {"type 1 only", 2, 1 << 1, false, {2}},
      {"type 3 only: the wide texture", 2, 1 << 3, false, {terrain::kWideVariation}},
      {"types 0 and 1", 2, 0x3, false, {0, 1, 2}},
      {"beside a transition: type 0 only", 2, 1 << 1, true, {0, 1}},
      {"the set changes: type 0 only", 1, 1 << 1, false, {0, 1}},
      {"nothing allowed: frame 0", 2, 0, false, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<int32_t> got;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      GLRnd().Seed(seed);
      Map* map = MakeMap(5, 5, c.mapType);
      if (c.transitionSouth) SetCell(map, 2, 3, MixSet(1, 2), 4);
      map->SetCellTexture(2, 2, 2, -3, c.typeMask, nullptr);
      got.insert(map->Cell(2, 2)->texture.variation);
    }
    EXPECT_EQ(got, c.want);
  }
}

// A texture two cells wide: the second cell follows with sub-index 1, and
// erasing either cell turns both back into ordinary cells.
TEST_F(MapPaint, TwoCellTexture) {
  const int32_t wide = terrain::kWideVariation;
  for (bool secondOfType1 : {false, true})
    for (int32_t eraseAt : {1, 2}) {
      SCOPED_TRACE(std::string(secondOfType1 ? "second cell of type 1" : "on its own type") + ", erase at " +
                   std::to_string(eraseAt));
      GLRnd().Seed(9);
      Map* map = MakeMap(5, 3, 2);
      // The second cell changes type: its neighbours are handed full tiles
      // again and the first cell its own frame, not a random one.
      if (secondOfType1) SetCell(map, 2, 1, PureSet(1), 0);
      map->SetCellTexture(1, 1, 2, wide, -1, nullptr);
      EXPECT_EQ(Picture(*map), Lines({"2 2 2 2 2", "2 2 2 2 2", "2 2 2 2 2"}));
      const MapCellTexture& left = map->Cell(1, 1)->texture;
      const MapCellTexture& right = map->Cell(2, 1)->texture;
      EXPECT_EQ(left.variation, wide);
      EXPECT_EQ(left.subIndex, 0);
      EXPECT_EQ(right.variation, wide);
      EXPECT_EQ(right.subIndex, 1);

      const std::vector<MapCellTexture> before = Snapshot(*map);
      ZVLRect dirty{};
      map->EraseTexture(eraseAt, 1, &dirty);
      EXPECT_EQ(Str(dirty), "1,1,3,2");
      for (const MapCellTexture* t : {&left, &right}) {
        EXPECT_EQ(t->subIndex, 0);
        EXPECT_LT(t->variation, 2);  // an ordinary frame
        EXPECT_EQ(t->part, 0);
        EXPECT_EQ(t->textureSet, PureSet(2));
      }
      const ZVLRect changed = ChangedBox(*map, before);
      EXPECT_TRUE(changed.left >= 1 && changed.top >= 1 && changed.right <= 3 && changed.bottom <= 2)
          << Str(changed);
    }
}

// At the map's edge the texture keeps to the cells inside, and erasing never
// takes a cell of the next or the previous row for its continuation.
TEST_F(MapPaint, TexturesAtTheEdge) {
  const int32_t wide = terrain::kWideVariation;
  const int32_t pure2 = PureSet(2);
  {
    SCOPED_TRACE("placed on the last column");
    Map* map = MakeMap(4, 2, 2);
    const std::vector<MapCellTexture> before = Snapshot(*map);
    map->SetCellTexture(3, 0, 2, wide, -1, nullptr);
    EXPECT_EQ(map->Cell(3, 0)->texture.variation, wide);
    EXPECT_EQ(Str(ChangedBox(*map, before)), "3,0,4,1");
  }
  {
    SCOPED_TRACE("right walk at the last column");
    Map* map = MakeMap(4, 3, 2);
    SetCell(map, 2, 0, pure2, 0, wide, 0);
    SetCell(map, 3, 0, pure2, 0, wide, 1);
    SetCell(map, 0, 1, pure2, 0, wide, 2);  // where a third cell would follow in memory
    ZVLRect dirty{};
    map->EraseTexture(3, 0, &dirty);
    EXPECT_EQ(Str(dirty), "2,0,4,1");
    EXPECT_EQ(map->Cell(3, 0)->texture.subIndex, 0);
    EXPECT_EQ(map->Cell(0, 1)->texture.subIndex, 2);
    EXPECT_EQ(map->Cell(0, 1)->texture.variation, wide);
  }
  {
    SCOPED_TRACE("left walk at the first column");
    Map* map = MakeMap(4, 3, 2);
    SetCell(map, 3, 0, pure2, 0, wide, 0);  // where a first cell would precede in memory
    SetCell(map, 0, 1, pure2, 0, wide, 1);
    ZVLRect dirty{};
    map->EraseTexture(0, 1, &dirty);
    EXPECT_EQ(dirty.left, 0);
    EXPECT_EQ(dirty.right, 1);
    EXPECT_EQ(map->Cell(0, 1)->texture.subIndex, 0);
    EXPECT_EQ(map->Cell(3, 0)->texture.variation, wide);
  }
  {
    SCOPED_TRACE("downward walk at the last row");
    Map* map = MakeMap(3, 2, 2);
    SetCell(map, 1, 1, pure2, 0, wide, 0);
    SetCell(map, 2, 1, pure2, 0, wide, 1);
    ZVLRect dirty{};
    map->EraseTexture(2, 1, &dirty);
    EXPECT_EQ(Str(dirty), "1,1,3,2");
    EXPECT_EQ(map->Cell(1, 1)->texture.subIndex, 0);
  }
}

TEST_F(MapPaint, CellsOutsideTheMapAreLeftAlone) {
  const struct {
    const char* what;
    void (*op)(Map*, int32_t, int32_t, ZVLRect*);
  } ops[] = {
      {"SetCellTexture", [](Map* m, int32_t x, int32_t y, ZVLRect* d) { m->SetCellTexture(x, y, 2, -3, -1, d); }},
      {"ForceCellTexture", [](Map* m, int32_t x, int32_t y, ZVLRect* d) { m->ForceCellTexture(x, y, 2, -1, -1, d); }},
      {"PropagateCellTexture",
       [](Map* m, int32_t x, int32_t y, ZVLRect* d) { m->PropagateCellTexture(x, y, 2, 4, -1, 0, -1, d); }},
      {"SetCellTextureEx",
       [](Map* m, int32_t x, int32_t y, ZVLRect* d) { EXPECT_FALSE(m->SetCellTextureEx(x, y, 2, 0, 0, 0, -1, d)); }},
      {"MergeCellNeighbors", [](Map* m, int32_t x, int32_t y, ZVLRect* d) { m->MergeCellNeighbors(x, y, 2, -1, d); }},
      {"EraseTexture", [](Map* m, int32_t x, int32_t y, ZVLRect* d) { m->EraseTexture(x, y, d); }},
      {"GetCellSubPart",
       [](Map* m, int32_t x, int32_t y, ZVLRect*) {
         int32_t set = 0, side = 0;
         EXPECT_FALSE(m->GetCellSubPart(x, y, 2, &set, 0, &side));
       }},
  };
  const LongPoint outside[] = {{-1, 0}, {4, 0}, {0, -1}, {0, 3}, {4, 3}, {-1, -1}};
  for (const auto& o : ops)
    for (const LongPoint& p : outside) {
      SCOPED_TRACE(std::string(o.what) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
      GLRnd().Seed(5);
      Map* map = MakeMap(4, 3, 1);
      const std::vector<MapCellTexture> before = Snapshot(*map);
      ZVLRect dirty{};
      o.op(map, p.x, p.y, &dirty);
      EXPECT_EQ(Str(ChangedBox(*map, before)), "0,0,0,0");
      EXPECT_EQ(Str(dirty), "0,0,0,0");
      GLRandom fresh;
      fresh.Seed(5);
      EXPECT_EQ(GLRnd().RandomN(1000000), fresh.RandomN(1000000)) << "drew a random number";
    }
}

TEST_F(MapPaint, AreaFromABitmap) {
  const struct {
    const char* what;
    std::vector<uint8_t> rows;  // bit j of a row's byte is column j
    int32_t originX, originY;
    std::vector<std::string> want;
  } cases[] = {
      // Half-cells (2, 2), (3, 2), (5, 2) and (4, 3): cells (1, 1) and (2, 1).
      {"at (2, 2)", {0x0B, 0x04}, 0, 0, {"1 1 1 1 1", "1 2 2 1 1", "1 1 1 1 1", "1 1 1 1 1"}},
      {"moved by its origin", {0x0B, 0x04}, 2, 2, {"1 1 1 1 1", "1 1 1 1 1", "1 1 2 2 1", "1 1 1 1 1"}},
      // Half-cell -1 lies left of the map, not in its first column.
      {"over the left edge", {0x01}, -3, 0, {"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1"}},
      {"over the top edge", {0x00, 0x00, 0x01}, 0, -5, {"1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1", "1 1 1 1 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Map* map = MakeMap(5, 4, 1);
    FlagBitmap area(4, static_cast<int32_t>(c.rows.size()));
    area.Clear();
    for (size_t i = 0; i < c.rows.size(); ++i) area.bits[i * static_cast<size_t>(area.rowBytes)] = c.rows[i];
    area.originX = c.originX;
    area.originY = c.originY;
    ZVLRect dirty{40, 40, 41, 41};
    map->SetAreaToTexture(2, 2, &area, 2, &dirty);
    // Only the painted cells are full type 2; their neighbours hold transitions.
    std::string got;
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 5; ++x)
        got += std::string(x ? " " : "") + (map->Cell(x, y)->texture.textureSet == PureSet(2) ? "2" : "1");
      got += '\n';
    }
    EXPECT_EQ(got, Lines(c.want));
    EXPECT_LT(dirty.right, 10) << "not reset first: " << Str(dirty);
  }
}

// The rectangle form paints a cell once for each half-cell point it holds,
// right and bottom included: the same as those SetCellTexture calls.
TEST_F(MapPaint, AreaFromARectangle) {
  const ZVLRect rects[] = {{1, 1, 2, 2}, {0, 0, 0, 0}, {1, 2, 4, 2}, {-3, -3, 1, 0}, {5, 5, 40, 40}};
  for (const ZVLRect& r : rects) {
    SCOPED_TRACE(Str(r));
    GLRnd().Seed(11);
    Map* area = MakeMap(4, 4, 2);
    ZVLRect dirty{30, 30, 31, 31};
    area->SetAreaToTexture(&r, 2, &dirty);
    const int32_t next = GLRnd().RandomN(1 << 30);

    GLRnd().Seed(11);
    Map* calls = MakeMap(4, 4, 2);
    ZVLRect want{};
    for (int32_t i = std::max(r.top, 0); i <= std::min(r.bottom, 7); ++i)
      for (int32_t j = std::max(r.left, 0); j <= std::min(r.right, 7); ++j) calls->SetCellTexture(j / 2, i / 2, 2, -3, -1, &want);
    EXPECT_EQ(GLRnd().RandomN(1 << 30), next) << "a different number of draws";
    const std::vector<MapCellTexture> a = Snapshot(*area), b = Snapshot(*calls);
    for (size_t k = 0; k < a.size(); ++k) EXPECT_TRUE(Same(a[k], b[k])) << "cell " << k;
    EXPECT_EQ(Str(dirty), Str(want));
  }
}

// With a fixed seed the same cells are repainted every time, about two in
// ten of the full cells, and only with the allowed variation types.
TEST_F(MapPaint, RandomizeMap) {
  const auto paint = [this](uint32_t seed, int32_t typeMask) {
    Map* map = MakeMap(100, 100, 1);
    for (int32_t y = 0; y < 100; ++y)
      for (int32_t x = 0; x < 100; ++x) map->Cell(x, y)->texture.variation = 2;  // a special frame marks "not repainted"
    SetCell(map, 50, 0, MixSet(1, 2), 4, 1);                                 // a transition is never repainted
    GLRnd().Seed(seed);
    map->RandomizeMap(typeMask);
    return map;
  };
  const Map* first = paint(1234, 1);
  const Map* again = paint(1234, 1);
  const Map* other = paint(99, 1);
  const std::vector<MapCellTexture> a = Snapshot(*first), b = Snapshot(*again), c = Snapshot(*other);
  int32_t repainted = 0, differ = 0;
  for (size_t k = 0; k < a.size(); ++k) {
    EXPECT_TRUE(Same(a[k], b[k])) << "cell " << k;
    EXPECT_EQ(a[k].textureSet, PureSet(1) + (k == 50 ? 1 : 0));
    if (a[k].variation != 2) ++repainted;
    if (!Same(a[k], c[k])) ++differ;
  }
  EXPECT_EQ(first->Cell(50, 0)->texture.variation, 1);
  EXPECT_EQ(first->Cell(50, 0)->texture.part, 4);
  // 10 000 cells, two in ten: 2000, and 5 standard deviations (40) either side.
  EXPECT_GT(repainted, 1800);
  EXPECT_LT(repainted, 2200);
  EXPECT_GT(differ, 0);
}

}  // namespace

namespace {

// The painting order decides which cell takes which random draw: the map
// generator's maps depend on it. Random paintings over random cell bytes,
// every cell's bytes and the next draw folded into one number, pinned from
// the painting as first written (a call per step).
TEST_F(MapPaint, OrderOfTheStepsIsKept) {
  const uint32_t pinned[] = {918083624u, 2923583998u, 2821442066u, 3195124081u};
  for (uint32_t round = 0; round < 4; ++round) {
    std::mt19937 rng(round + 100);
    Map* map = MakeMap(20, 16, 1);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 20; ++x) {
        const int32_t pure = 1 + static_cast<int32_t>(rng() % 4);
        const bool mixed = round % 2 && rng() % 3 == 0;
        // One draw a statement: the order of a call's arguments is the
        // compiler's.
        const int32_t set = mixed ? MixSet(1, 2 + static_cast<int32_t>(rng() % 2)) : PureSet(pure);
        const int32_t part = mixed ? static_cast<int32_t>(rng() % 18) : 0;
        const int32_t variation = static_cast<int32_t>(rng() % 3);
        SetCell(map, x, y, set, part, variation);
      }
    GLRnd().Seed(round + 1);
    for (int32_t op = 0; op < 150; ++op) {
      const int32_t x = static_cast<int32_t>(rng() % 20), y = static_cast<int32_t>(rng() % 16);
      const int32_t type = 1 + static_cast<int32_t>(rng() % 4);
      const int32_t variation = static_cast<int32_t>(rng() % 7) - 3;
      switch (rng() % 4) {
        case 0: map->SetCellTexture(x, y, type, variation, -1, nullptr); break;
        case 1: map->PropagateCellTexture(x, y, type, static_cast<int32_t>(rng() % 18), variation, 0, -1, nullptr); break;
        case 2: map->SetCellTextureEx(x, y, type, 0, variation, 0, -1, nullptr); break;
        default: map->MergeCellNeighbors(x, y, type, -1, nullptr); break;
      }
    }
    uint32_t fold = 2166136261u;
    auto add = [&fold](uint32_t b) { fold = (fold ^ b) * 16777619u; };
    for (const MapCellTexture& t : Snapshot(*map)) {
      add(t.textureSet);
      add(t.part);
      add(t.variation);
      add(t.subIndex);
    }
    add(static_cast<uint32_t>(GLRnd().RandomN(1 << 30)));
    EXPECT_EQ(fold, pinned[round]) << "round " << round;
  }
}

// A terrain with no transition images fits no neighbour to a painted type,
// so the change is handed on across the whole map: a chain as long as the
// map has cells, which must not need a stack that deep.
TEST_F(MapPaint, ChangeCrossingTheWholeMap) {
  constexpr int32_t kSide = 512;
  Map* map = MakeMap(kSide, kSide, 1);
  const ZVExID other = TerrainID(terrain::kOtherImage);  // type 1 only, no mixes
  ASSERT_TRUE(map->TextureTable().Load(&other));
  GLRnd().Seed(5);
  ZVLRect dirty{};
  map->SetCellTexture(kSide / 2, kSide / 2, 2, -1, -1, &dirty);
  EXPECT_EQ(Str(dirty), "0,0,512,512");
  int32_t painted = 0;
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x)
      if (map->Cell(x, y)->texture.textureSet == PureSet(2)) ++painted;
  EXPECT_EQ(painted, kSide * kSide);
}

// Painting over whatever bytes a level file left in the cells (any set,
// part, variation and sub-index) ends and keeps its dirty rectangle inside
// the map; the sanitizer build watches the rest.
TEST_F(MapPaint, AnyCellBytes) {
  std::mt19937 rng(41);
  for (int32_t round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    Map* map = MakeMap(12, 9, 1);
    for (int32_t y = 0; y < 9; ++y)
      for (int32_t x = 0; x < 12; ++x)
        SetCell(map, x, y, static_cast<int32_t>(rng() % 256), static_cast<int32_t>(rng() % (round % 2 ? 256 : 18)),
                static_cast<int32_t>(rng() % 8), static_cast<int32_t>(rng() % 4));
    GLRnd().Seed(static_cast<uint32_t>(round + 1));
    for (int32_t op = 0; op < 60; ++op) {
      const int32_t x = static_cast<int32_t>(rng() % 14) - 1, y = static_cast<int32_t>(rng() % 11) - 1;
      const int32_t type = static_cast<int32_t>(rng() % 6) - 1;
      const int32_t variation = static_cast<int32_t>(rng() % 8) - 3;
      ZVLRect dirty{};
      switch (rng() % 5) {
        case 0: map->SetCellTexture(x, y, type, variation, static_cast<int32_t>(rng()), &dirty); break;
        case 1: map->PropagateCellTexture(x, y, type, static_cast<int32_t>(rng() % 18), variation, 0, -1, &dirty); break;
        case 2: map->EraseTexture(x, y, &dirty); break;
        case 3: map->ForceCellTexture(x, y, type, variation, -1, &dirty); break;
        default: map->RandomizeMap(static_cast<int32_t>(rng())); break;
      }
      EXPECT_TRUE(dirty.left >= 0 && dirty.top >= 0 && dirty.right <= 12 && dirty.bottom <= 9) << Str(dirty);
    }
  }
}

}  // namespace
