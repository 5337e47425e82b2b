#pragma once
// A game view for tests: it records what the base view hands on to the
// views derived from it, and counts its own destruction when asked.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gameview.h"
#include "gm/gmVec3.h"
#include "rect_box.h"
#include "urectlist.h"
#include "zvpoint.h"
#include "zvrect.h"

namespace gvtest {

using rectbox::Box;

// Every call a view hears that the tests check the order of, as "id:what".
inline std::vector<std::string> gViewLog;

// A view that records what the base class hands to the derived views.
class RecordingView : public GameView {
 public:
  explicit RecordingView(uint32_t id, const ZVLRect* rect = nullptr, GE_Level* level = nullptr,
                         int32_t* destroyed = nullptr)
      : GameView(id, rect, 0, level, false), mDestroyed(destroyed) {}
  ~RecordingView() override {
    if (mDestroyed) ++*mDestroyed;
  }

  using GameView::Invalidate;
  using GameView::InvalidateViewRect;
  using GameView::ViewArea;
  using GameView::ViewPos;

  void Init() override { Note("Init"); }
  void Update(ZVOffport* port, URectList* list) override {
    Note("Update");
    updatePort = port;
    updateList = list;
  }
  void InvalidateUnit(GenUnit* unit, int32_t page) override {
    units.push_back(unit);
    pages.push_back(page);
  }
  void InvalidateUnitPart(UnitIMGPartEntry* part, int32_t page) override {
    parts.push_back(part);
    pages.push_back(page);
  }
  void InvalidateCache(const ZVLRect* rect, int32_t page) override {
    cacheRects.push_back(rect);
    pages.push_back(page);
  }
  void ReceiveViewMoved(GameView* moved) override {
    Note("Moved");
    movedBy.push_back(moved);
  }
  void ViewPos(const gmVector3& pos, int32_t centre) override {
    viewPositions.push_back(pos);
    centres.push_back(centre);
  }
  bool ResizeCache() override {
    ++resizes;
    return true;
  }
  int32_t FindUnitAtViewPt(int32_t x, int32_t y, GenUnit** found, uint32_t flags, int32_t margin) override {
    hit = {x, y, static_cast<int32_t>(flags), margin};
    hitFound = found;
    return 7;
  }
  bool FindMapCellAtViewPt(int32_t x, int32_t y, uint32_t flags, LongPoint* cell) override {
    hit = {x, y, static_cast<int32_t>(flags), 0};
    hitCell = cell;
    return true;
  }

  std::vector<GenUnit*> units;
  std::vector<UnitIMGPartEntry*> parts;
  std::vector<const ZVLRect*> cacheRects;
  std::vector<int32_t> pages;  // of every unit, part and cache call
  std::vector<GameView*> movedBy;
  std::vector<gmVector3> viewPositions;
  std::vector<int32_t> centres;
  ZVOffport* updatePort = nullptr;
  URectList* updateList = nullptr;
  int32_t resizes = 0;
  Box hit{};
  GenUnit** hitFound = nullptr;
  LongPoint* hitCell = nullptr;

 private:
  void Note(const char* what) { gViewLog.push_back(std::to_string(GetID()) + ":" + what); }
  int32_t* mDestroyed;
};

}  // namespace gvtest
