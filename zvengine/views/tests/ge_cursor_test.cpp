// The engine cursor: art numbers, templates and their procedures, the state
// check choosing the image, and what happens on ids that must not be used.

#include "ge_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tempfolder_fixture.h"
#include "zvcursor.h"
#include "zverror.h"

namespace {

const uint32_t kSele = ZVMakeID("Sele");
const uint32_t kMove = ZVMakeID("Move");

struct Calls {
  int state = 0;  // what the state procedure answers
  int cleanups = 0;
  int setups = 0;
  std::vector<bool> actions;
};
Calls gCalls;

int State(GE_Cursor&) { return gCalls.state; }
bool Action(GE_Cursor&, bool arg) {
  gCalls.actions.push_back(arg);
  return !arg;
}
void Cleanup(GE_Cursor&) { ++gCalls.cleanups; }
bool EnterProc(GE_Cursor&) {
  ++gCalls.setups;
  return true;
}

// Records each image set chosen, so the calls through the slots show.
class SpyCursor : public GE_Cursor {
 public:
  std::vector<std::pair<uint32_t, int32_t>> sets;
  void SetImageSet(uint32_t set, int32_t index) override {
    sets.emplace_back(set, index);
    GE_Cursor::SetImageSet(set, index);
  }
};

class GECursorTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    gCalls = Calls{};
    cursor = new SpyCursor;
    GE_Cursor::Instance(cursor);
  }
  void TearDown() override {
    GE_Cursor::DeleteInstance();
    GLErrLogLevel = 0;
    TempHomeTest::TearDown();
  }
  GE_CursorTemplate* Template(uint32_t id, int32_t art) {
    return new GE_CursorTemplate(id, art, 0, false, State, Action, Cleanup, EnterProc);
  }
  std::string Log() {
    const std::vector<uint8_t> log = ReadBytes("err.log");
    return std::string(log.begin(), log.end());
  }
  SpyCursor* cursor = nullptr;
};

TEST_F(GECursorTest, ArtNumbersAreImageSetsFrom1000) {
  struct Case {
    void (*call)(GE_Cursor&);
    uint32_t set;
    int32_t subset;
    int32_t offset;
  } cases[] = {
      {[](GE_Cursor& c) { c.SetArt(5, 2); }, 1005, 2, 5},
      {[](GE_Cursor& c) { c.SetArt(-3, 1); }, 997, 1, -3},
      {[](GE_Cursor& c) { c.SetArrow(); }, 1000, 0, 0},
      {[](GE_Cursor& c) { c.SetWait(); }, 1001, 0, 1},
  };
  for (const Case& c : cases) {
    c.call(*cursor);
    ASSERT_NE(gpZVCursor, nullptr);
    EXPECT_EQ(gpZVCursor->GetImageSet(), c.set);
    EXPECT_EQ(gpZVCursor->GetSubset(), c.subset);
    EXPECT_EQ(cursor->GetArtOffset(), c.offset);
  }
}

TEST_F(GECursorTest, StateProcedureChoosesTheImageOnlyWhenItChanges) {
  cursor->AddTemplate(Template(kSele, 5));
  cursor->SetToTemplate(kSele, false);
  EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
  EXPECT_EQ(cursor->GetCursorType(), kSele);
  EXPECT_EQ(gCalls.setups, 1);
  EXPECT_EQ(gCalls.cleanups, 0);
  EXPECT_EQ(cursor->sets, (std::vector<std::pair<uint32_t, int32_t>>{{1005, 0}}));

  gCalls.state = 3;
  EXPECT_EQ(cursor->DoStateCheck(false), 1);
  EXPECT_EQ(cursor->GetCursorState(), 3);
  EXPECT_EQ(gpZVCursor->GetImageSet(), 1005u);
  EXPECT_EQ(gpZVCursor->GetSubset(), 3);
  EXPECT_EQ(cursor->DoStateCheck(false), 0);

  EXPECT_TRUE(cursor->DoAction(false));
  EXPECT_FALSE(cursor->DoAction(true));
  EXPECT_EQ(gCalls.actions, (std::vector<bool>{false, true}));
}

TEST_F(GECursorTest, ReselectingChecksTheStateAndForceEntersAgain) {
  cursor->AddTemplate(Template(kSele, 5));
  cursor->SetToTemplate(kSele, false);
  cursor->SetTrackingState(7);
  cursor->sets.clear();

  // Same id: only the state is checked.
  gCalls.state = 1;
  cursor->SetToTemplate(kSele, false);
  EXPECT_EQ(gCalls.setups, 1);
  EXPECT_EQ(gCalls.cleanups, 0);
  EXPECT_EQ(cursor->GetTrackingState(), 7);
  EXPECT_EQ(cursor->sets, (std::vector<std::pair<uint32_t, int32_t>>{{1005, 1}}));

  // Forced: left and entered again, the art set even though the state
  // did not change.
  cursor->sets.clear();
  cursor->SetToTemplate(kSele, true);
  EXPECT_EQ(gCalls.cleanups, 1);
  EXPECT_EQ(gCalls.setups, 2);
  EXPECT_EQ(cursor->GetTrackingState(), 0);
  EXPECT_EQ(cursor->sets, (std::vector<std::pair<uint32_t, int32_t>>{{1005, 0}, {1005, 1}}));

  // Another template: the old one's cleanup runs.
  cursor->AddTemplate(new GE_CursorTemplate(kMove, 9, 0, false, State, Action, Cleanup, nullptr));
  cursor->SetToTemplate(kMove, false);
  EXPECT_EQ(gCalls.cleanups, 2);
  EXPECT_EQ(gCalls.setups, 2);
  EXPECT_EQ(cursor->GetArtOffset(), 9);
}

TEST_F(GECursorTest, TemplateMapKeepsOneEntryPerId) {
  GE_CursorTemplate* first = Template(kSele, 1);
  cursor->AddTemplate(first);
  GE_CursorTemplate* second = Template(kSele, 2);
  cursor->AddTemplate(second);  // the first is deleted (the leak checker sees it)
  EXPECT_EQ(cursor->GetTemplate(kSele), second);
  EXPECT_EQ(cursor->TemplateEntries(), 1u);

  // An unknown id leaves an empty entry, which RemoveTemplate takes away.
  EXPECT_EQ(cursor->GetTemplate(kMove), nullptr);
  EXPECT_TRUE(cursor->HasTemplateEntry(kMove));
  cursor->RemoveTemplate(kMove);
  EXPECT_FALSE(cursor->HasTemplateEntry(kMove));
  cursor->RemoveTemplate(kSele);
  EXPECT_EQ(cursor->TemplateEntries(), 0u);
}

TEST_F(GECursorTest, UnregisteredIdIsLoggedAndChangesNothing) {
  GLErrLog_On();
  cursor->AddTemplate(Template(kSele, 5));
  cursor->SetToTemplate(kSele, false);
  cursor->sets.clear();
  for (bool force : {false, true}) {
    cursor->SetToTemplate(kMove, force);
    EXPECT_EQ(cursor->GetCurrentTemplateID(), kSele);
    EXPECT_EQ(gCalls.cleanups, 0);
    EXPECT_TRUE(cursor->sets.empty());
    EXPECT_TRUE(cursor->DoAction(false));  // still the old procedures
  }
  EXPECT_NE(Log().find("no cursor template"), std::string::npos);
}

TEST_F(GECursorTest, SelectingTheNoneTemplateStops) {
  cursor->AddTemplate(Template(kSele, 5));
  cursor->AddTemplate(new GE_CursorTemplate);
  cursor->SetToTemplate(kSele, false);
  EXPECT_DEATH(cursor->SetToTemplate(kGECursorNoTemplate, false), "debug_chk, line 255, file ge_cursor");
}

TEST_F(GECursorTest, ReplacingTheInstanceDeletesTheLibraryCursorWithIt) {
  ASSERT_NE(gpZVCursor, nullptr);
  GE_Cursor::Instance(new GE_Cursor);
  // The replaced cursor took the library cursor with it.
  EXPECT_EQ(gpZVCursor, nullptr);
  cursor = nullptr;
  // Without one every library operation does nothing.
  GE_Cursor::Instance()->SetArt(1, 0);
  EXPECT_EQ(GE_Cursor::Instance()->GetImageSet(), 0u);
  EXPECT_EQ(GE_Cursor::Instance()->IsVisible(), 0);
}

}  // namespace
