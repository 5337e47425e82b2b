// The game cursor: its modes, switching between them with a price kept
// across the switch, the price shown as the cursor's text, polling, and the
// scroll step at the screen edges and while the middle button drags.

#include "gs_cursor.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ge_playdata.h"
#include "gltextbox.h"
#include "tempfolder_fixture.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvclock.h"
#include "zvcursor.h"
#include "zverror.h"
#include "zvevents.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvstring.h"

namespace {

const uint32_t kSele = ZVMakeID("Sele");
const uint32_t kMini = ZVMakeID("Mini");
const uint32_t kDrag = ZVMakeID("Drag");

// What the test modes' procedures saw, in call order.
struct Seen {
  std::string what;
  int32_t cost;
  GSGameView* view;
  GenUnit* overUnit;
  int32_t tracking;
};
std::vector<Seen> gSeen;
int32_t gState = 0;
bool gActionAnswer = false;

void Note(const char* what, GE_Cursor& c) {
  auto& cursor = static_cast<GS_Cursor&>(c);
  gSeen.push_back({what, cursor.GetCost(), cursor.GetGameView(), cursor.GetOverUnit(), cursor.GetTrackingState()});
}
int State(GE_Cursor& c) {
  Note("state", c);
  return gState;
}
bool Action(GE_Cursor& c, bool) {
  Note("action", c);
  return gActionAnswer;
}
void Cleanup(GE_Cursor& c) { Note("cleanup", c); }
bool Startup(GE_Cursor& c) {
  Note("startup", c);
  return true;
}

std::vector<std::string> Calls() {
  std::vector<std::string> out;
  for (const Seen& s : gSeen) out.push_back(s.what);
  return out;
}

// The cursor's text, "" when it shows none.
std::string Caption() {
  if (!gpZVCursor || !gpZVCursor->GetCaption() || !gpZVCursor->GetCaption()->GetText()) return "";
  const ZVString* text = gpZVCursor->GetCaption()->GetText();
  return std::string(text->data(), static_cast<size_t>(text->length()));
}

// Stand-ins for a view and a unit: the cursor only keeps the pointers.
alignas(8) unsigned char gViewA[64], gViewB[64], gUnit[64];
GSGameView* ViewA() { return reinterpret_cast<GSGameView*>(gViewA); }
GSGameView* ViewB() { return reinterpret_cast<GSGameView*>(gViewB); }
GenUnit* Unit() { return reinterpret_cast<GenUnit*>(gUnit); }

class GSCursorTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    gSeen.clear();
    gState = 0;
    gActionAnswer = false;
    cursor = GS_Cursor::Instance();
  }
  void TearDown() override {
    GE_Cursor::DeleteInstance();
    ZVInput_SetTestState(nullptr);
    gSpecialWindowScrolling = 0;
    gScrollSpeedCurrent = 32;
    GLErrLogLevel = 0;
    TempHomeTest::TearDown();
  }
  // Replaces a mode by one whose procedures note what they see.
  void Spy(uint32_t id, int32_t art, bool showCost) {
    cursor->AddTemplate(new GS_CursorTemplate(id, art, showCost, State, Action, Cleanup, Startup));
  }
  GS_Cursor* cursor = nullptr;
};

TEST_F(GSCursorTest, InstanceRegistersTheModesAndEntersSelection) {
  struct Mode {
    const char* id;
    int32_t art;
    bool showCost;
  };
  const std::vector<Mode> modes = {
      {"Sele", 0, false}, {"Mini", 0, false}, {"Dial", 2, false}, {"Drag", 7, true},  {"Move", 7, true},
      {"Sp10", 10, true}, {"Sp11", 11, true}, {"Sp12", 12, true}, {"Sp13", 13, true}, {"Sp14", 14, true},
      {"Sp16", 16, true}, {"Sp17", 17, true}, {"Sp18", 18, true}, {"Sp19", 19, true}, {"Sp20", 20, true},
      {"Sp21", 21, true}, {"Sp22", 22, true}, {"Sp23", 23, true}, {"Sp24", 24, true}, {"Sp25", 25, true},
      {"Sp26", 26, true}, {"Sp27", 27, true}, {"Sp28", 28, true}, {"Sp29", 29, true}, {"Sp30", 30, true},
      {"Sp31", 31, true}, {"Fl00", 5, true},  {"Fl01", 6, true},
  };
  EXPECT_EQ(cursor->TemplateEntries(), modes.size());
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.id);
    const uint32_t id = ZVMakeID(m.id[0], m.id[1], m.id[2], m.id[3]);
    ASSERT_TRUE(cursor->HasTemplateEntry(id));
    auto* t = static_cast<GS_CursorTemplate*>(cursor->GetTemplate(id));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, id);
    EXPECT_EQ(t->art, m.art);
    EXPECT_EQ(t->ShowsCost(), m.showCost);
    EXPECT_EQ(GS_Cursor::IsSpellCursor(id), m.id[0] == 'S' && m.id[1] == 'p');
  }
  EXPECT_FALSE(cursor->HasTemplateEntry(ZVMakeID("Sp15")));
  EXPECT_EQ(GE_Cursor::Instance(), cursor);
  EXPECT_EQ(GS_Cursor::Instance(), cursor);
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
  EXPECT_EQ(cursor->GetImageSet(), 1000u);
  cursor->SetArrow();
  EXPECT_EQ(cursor->GetImageSet(), 1000u);
  EXPECT_EQ(gpZVCursor->GetSubset(), 2);
}

TEST_F(GSCursorTest, ReplacingAPlainEngineCursorKeepsALibraryCursorToDrawWith) {
  GE_Cursor::Instance(new GE_Cursor);
  GS_Cursor* game = GS_Cursor::Instance();
  EXPECT_EQ(GE_Cursor::Instance(), game);
  ASSERT_NE(gpZVCursor, nullptr);
  EXPECT_EQ(gpZVCursor->GetImageSet(), 1000u);
  EXPECT_EQ(game->GetCurrentTemplateID(), kSele);
}

TEST_F(GSCursorTest, SwitchingToTheCurrentModeOnlyChecksTheState) {
  Spy(kDrag, 7, true);
  cursor->SetToTemplate(kDrag, false);
  cursor->SetCost(50);
  cursor->Poll(ViewA());
  cursor->SetOverUnit(Unit());
  gSeen.clear();

  gState = 3;
  cursor->SetToTemplate(kDrag, false);
  EXPECT_EQ(Calls(), std::vector<std::string>{"state"});
  EXPECT_EQ(cursor->GetCost(), 50);
  EXPECT_EQ(cursor->GetGameView(), ViewA());
  EXPECT_EQ(cursor->GetOverUnit(), Unit());
  EXPECT_EQ(cursor->GetCursorState(), 3);
  EXPECT_EQ(gpZVCursor->GetSubset(), 3);

  // Forced, the mode is entered again: it forgets the view and the unit
  // but keeps the price.
  gSeen.clear();
  cursor->SetToTemplate(kDrag, true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"cleanup", "startup", "state"}));
  EXPECT_EQ(cursor->GetCost(), 50);
  EXPECT_EQ(cursor->GetGameView(), nullptr);
  EXPECT_EQ(cursor->GetOverUnit(), nullptr);
}

TEST_F(GSCursorTest, SwitchRunsTheOldCleanupThenTheNewStartupWithAClearedCursor) {
  Spy(kDrag, 7, true);
  Spy(kMini, 0, false);
  cursor->SetToTemplate(kMini, false);
  cursor->Poll(ViewA());
  cursor->SetOverUnit(Unit());
  cursor->SetTrackingState(static_cast<int32_t>(0x80000000u));
  gSeen.clear();

  cursor->SetCost(75);  // the caller prices the mode it is about to enter
  cursor->SetToTemplate(kDrag, false);
  ASSERT_EQ(Calls(), (std::vector<std::string>{"cleanup", "startup", "state"}));
  // The old mode's clean-up neither sees nor spends the new price.
  EXPECT_EQ(gSeen[0].cost, 0);
  EXPECT_EQ(gSeen[0].view, ViewA());
  const Seen& startup = gSeen[1];
  EXPECT_EQ(startup.cost, 0);
  EXPECT_EQ(startup.view, nullptr);
  EXPECT_EQ(startup.overUnit, nullptr);
  EXPECT_EQ(startup.tracking, 0);
  EXPECT_EQ(cursor->GetCost(), 75);
  EXPECT_EQ(cursor->GetImageSet(), 1007u);
}

TEST_F(GSCursorTest, PriceShowsAsTextOnlyInModesThatShowCostsAndNeverAtZero) {
  struct Case {
    const char* mode;
    int32_t cost;
    const char* text;
  } cases[] = {
      {"Drag", 120, "120"}, {"Sp22", 1500, "1500"}, {"Fl01", -40, "-40"},
      {"Sele", 120, ""},    {"Mini", 75, ""},       {"Drag", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.cost));
    cursor->SetToTemplate(kSele, true);
    cursor->SetCost(0);
    cursor->SetCost(c.cost);
    cursor->SetToTemplate(ZVMakeID(c.mode[0], c.mode[1], c.mode[2], c.mode[3]), false);
    EXPECT_EQ(cursor->GetCost(), c.cost);
    EXPECT_EQ(Caption(), c.text);
  }
  // In a mode that shows costs, a changed price redraws the text at once.
  cursor->SetToTemplate(kDrag, false);
  cursor->SetCost(9);
  EXPECT_EQ(Caption(), "9");
  EXPECT_EQ(gpZVCursor->GetFont(), ZVMakeID("SM09"));
  cursor->SetShowText(false);
  EXPECT_EQ(Caption(), "");
  cursor->SetShowText(true);
  EXPECT_EQ(Caption(), "9");
  cursor->SetCost(0);
  EXPECT_EQ(Caption(), "");
}

TEST_F(GSCursorTest, PollRunsTheStateThenTheActionAndAnswersTheAction) {
  Spy(kMini, 0, false);
  cursor->SetToTemplate(kMini, false);
  gSeen.clear();
  for (bool answer : {false, true}) {
    gActionAnswer = answer;
    EXPECT_EQ(cursor->Poll(ViewB()), answer);
  }
  EXPECT_EQ(Calls(), (std::vector<std::string>{"state", "action", "state", "action"}));
  EXPECT_EQ(gSeen[0].view, ViewB());
  // Without a view the last polling view stays.
  cursor->Poll(nullptr);
  EXPECT_EQ(cursor->GetGameView(), ViewB());
}

TEST_F(GSCursorTest, AModeNobodyRegisteredChangesNothing) {
  cursor->SetCost(12);
  cursor->SetToTemplate(ZVMakeID("Sp15"), false);
  cursor->SetToTemplate(0, true);
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
  EXPECT_EQ(cursor->GetCost(), 12);
}

TEST_F(GSCursorTest, TheEmptyTemplateStops) {
  cursor->AddTemplate(new GE_CursorTemplate());
  EXPECT_DEATH(cursor->SetToTemplate(kGECursorNoTemplate, false), "file gs_cursor.cpp");
}

// The scroll step reads the pointer, the buttons and the Shift key; the
// screen is a 200 x 100 primary surface (the play size says otherwise so
// that the surface is seen to count).
class GSCursorScrollTest : public GSCursorTest {
 protected:
  static constexpr int32_t kW = 200, kH = 100;
  void SetUp() override {
    GSCursorTest::SetUp();
    glUsePixFormat = 3, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
    primary = std::make_unique<ZVOffport>(kW, kH, 3);
    savedPrimary = gpPrimaryOffport;
    savedWidth = gPlayWidth, savedHeight = gPlayHeight;
    gpPrimaryOffport = primary.get();
    gPlayWidth = 640, gPlayHeight = 480;
    // The step is scaled by the time since the previous ask: the clock is
    // held, and a first ask away from the edges starts it.
    ZVMilliTick_SetTestTime(5000);
    Step(kW / 2, kH / 2, 0, false, 0);
  }
  void TearDown() override {
    ZVMilliTick_UseRealTime();
    gpPrimaryOffport = savedPrimary;
    gPlayWidth = savedWidth, gPlayHeight = savedHeight;
    primary.reset();
    ZVOffportManager::Release();
    ZVBlitter_Shutdown();
    GSCursorTest::TearDown();
  }
  // The scroll asked `ms` after the previous ask; by default one whole step's time.
  std::pair<int32_t, int32_t> Step(int32_t x, int32_t y, uint8_t buttons = 0, bool shift = false,
                                   uint32_t ms = kGSEdgeScrollStepMs) {
    ZVMilliTick_AdvanceTestTime(ms);
    input.x = x, input.y = y;
    input.buttons = buttons;
    input.keyMod = shift ? KMOD_LSHIFT : 0;
    ZVInput_SetTestState(&input);
    int32_t dx = 99, dy = 99;
    cursor->GetGameViewScrollAmount(dx, dy);
    return {dx, dy};
  }
  std::unique_ptr<ZVOffport> primary;
  ZVOffport* savedPrimary = nullptr;
  int32_t savedWidth = 0, savedHeight = 0;
  ZVInputTestState input;
};

TEST_F(GSCursorScrollTest, EdgesScrollWithinTheirBand) {
  gScrollSpeedCurrent = 40;
  const int32_t S = 40;
  struct Case {
    int32_t x, y;
    bool edgeScroll, shift;
    int32_t dx, dy;
  } cases[] = {
      {100, 50, false, false, 0, 0},       {7, 50, false, false, -S, 0},       {8, 50, false, false, 0, 0},
      {-16, 50, false, false, -S, 0},      {-17, 50, false, false, 0, 0},      {-17, 50, true, false, -S, 0},
      {-17, 50, true, true, 0, 0},         {kW - 8, 50, false, false, 0, 0},   {kW - 7, 50, false, false, S, 0},
      {kW + 15, 50, false, false, S, 0},   {kW + 16, 50, false, false, 0, 0}, {kW + 16, 50, true, false, S, 0},
      {100, 7, false, false, 0, -S},       {100, 8, false, false, 0, 0},      {100, kH - 8, false, false, 0, 0},
      {100, kH - 7, false, false, 0, S},   {100, -17, true, false, 0, -S},    {3, kH - 1, false, false, -S, S},
      {-5000, 5000, true, false, -S, S},   {-5000, 50, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.edgeScroll ? " edgescroll" : "") +
                 (c.shift ? " shift" : ""));
    gSpecialWindowScrolling = c.edgeScroll ? 1 : 0;
    EXPECT_EQ(Step(c.x, c.y, 0, c.shift), std::make_pair(c.dx, c.dy));
  }
}

TEST_F(GSCursorScrollTest, MiddleDragMovesTheViewWithTheHandAndReleaseDoesNotJump) {
  const uint8_t middle = SDL_BUTTON(SDL_BUTTON_MIDDLE);
  const uint8_t left = SDL_BUTTON(SDL_BUTTON_LEFT);
  EXPECT_EQ(Step(100, 50), std::make_pair(0, 0));
  EXPECT_EQ(Step(110, 46, middle), std::make_pair(-10, 4));
  EXPECT_EQ(Step(110, 46, middle), std::make_pair(0, 0));
  // Dragging into the edge band is still a drag, not an edge scroll.
  EXPECT_EQ(Step(3, 46, middle), std::make_pair(107, 0));
  EXPECT_EQ(Step(50, 40, middle), std::make_pair(-47, 6));
  EXPECT_EQ(Step(50, 40), std::make_pair(0, 0));
  EXPECT_EQ(Step(60, 40), std::make_pair(0, 0));
  // With another button held too it is no drag: the edge rule applies.
  EXPECT_EQ(Step(3, 40, middle | left), std::make_pair(-32, 0));
  EXPECT_EQ(Step(20, 40, middle), std::make_pair(-17, 0));
}

// The pointer left at an edge moves the view by one step for every 50 ms
// it stays, whatever the rate of the passes that ask; a long gap between
// two asks counts as 100 ms.
TEST_F(GSCursorScrollTest, TheEdgeStepIsScaledByTheTimeAtTheEdge) {
  struct Case {
    const char* what;
    int32_t x, y;
    int32_t speed;
    bool edgeScroll;
    uint32_t passEvery;
    int32_t passes;
    int32_t dx, dy;
  } cases[] = {
      {"1 s at the left edge, a pass every 10 ms", 3, 50, 32, false, 10, 100, -640, 0},
      {"the same at the high speed", 3, 50, 64, false, 10, 100, -1280, 0},
      {"50 ms in passes of 1 ms", 3, 50, 32, false, 1, 50, -32, 0},
      {"30 ms in passes of 3 ms", 3, 50, 32, false, 3, 10, -19, 0},
      {"100 ms at the bottom right corner", kW - 2, kH - 1, 32, false, 20, 5, 64, 64},
      {"one ask after 5 s at the top", 100, 2, 32, false, 5000, 1, 0, -64},
      {"200 ms far outside with -edgescroll", -500, 50, 32, true, 10, 20, -128, 0},
      {"200 ms far outside without it", -500, 50, 32, false, 10, 20, 0, 0},
      {"off the edges", 100, 50, 32, false, 10, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gScrollSpeedCurrent = c.speed;
    gSpecialWindowScrolling = c.edgeScroll ? 1 : 0;
    Step(kW / 2, kH / 2);
    int32_t dx = 0, dy = 0;
    for (int32_t i = 0; i < c.passes; ++i) {
      const auto step = Step(c.x, c.y, 0, false, c.passEvery);
      dx += step.first, dy += step.second;
    }
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(c.dx, c.dy));
  }
  // The part of a pixel kept over is dropped on a turn: 32 px over
  // 40 ms is 25.6 px to the left, then 10 ms to the right is 6.4 px.
  gScrollSpeedCurrent = 32;
  gSpecialWindowScrolling = 0;
  EXPECT_EQ(Step(3, 50, 0, false, 40), std::make_pair(-25, 0));
  EXPECT_EQ(Step(kW - 2, 50, 0, false, 10), std::make_pair(6, 0));
}

TEST_F(GSCursorScrollTest, ARectangleHasTheSameEdges) {
  const ZVLRect rect{40, 20, 120, 60};
  struct Case {
    int32_t x, y, dx, dy;
  } cases[] = {
      {47, 30, -32, 0}, {48, 30, 0, 0}, {24, 30, -32, 0}, {23, 30, 0, 0},
      {113, 30, 32, 0}, {112, 30, 0, 0}, {80, 27, 0, -32}, {80, 53, 0, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    input.x = c.x, input.y = c.y;
    ZVInput_SetTestState(&input);
    int32_t dx = 99, dy = 99;
    cursor->GetRectScrollAmount(rect, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(c.dx, c.dy));
  }
}

}  // namespace
