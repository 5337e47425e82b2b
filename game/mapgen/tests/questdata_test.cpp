// The quest list: quest files in a folder, prerequisites from "QDEP" with
// their difficulty markers, the player's records in "questdata.sav", and
// the start-up path from a quest folder to a quest's template and texts.

#include "questdata.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gamecontroller.h"
#include "log_capture.h"
#include "platform_folders.h"
#include "rgsfreestyletemplate.h"
#include "serialrecord_writer.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

// Two-letter ids are padded with blanks to four characters, which is also how "QA" in a
// prerequisite table has to be read for the lookups below to match.
const uint32_t kQdVamp = ZVMakeID("VAMP");
const uint32_t kQdA = ZVMakeID("QA  ");
const uint32_t kQdB = ZVMakeID("QB  ");
const uint32_t kQdC = ZVMakeID("QC  ");
const uint32_t kQdLong = ZVMakeID("QLON");

// A quest file of the template writer: the name, quest id and kind given.
std::string QdQuestFile(const std::string& path, const char* name, uint32_t id, int32_t kind = 0) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  RGSMissionTemplate quest;
  quest.SetName(ZVString(name));
  quest.SetQuestID(id);
  quest.SetKind(kind);
  // EXPECT is used because ASSERT can't be used in a function that returns a value.
  EXPECT_EQ(quest.Serialize(path.c_str()), 1);
  // The written bytes are returned so that a caller can derive a damaged copy from a valid file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own home and data folders, a fresh library manager and a reset game
// controller. Tests build their QuestData themselves, after the files it has to read are in place.
class QuestDataTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    ZVLibManager_InitCommonProcessing();
    GameController::Instance()->ResetStandIn();
  }
  void TearDown() override {
    // The quest list goes first, while the controller and library manager it may use still exist;
    // the base class then undoes its own set-up last.
    DeleteQuestData();
    GameController::Instance()->ResetStandIn();
    ZVLibManager::SetInstance(nullptr);
    PlatformFolders::TearDown();
  }
  // An open library holding "DATA"/"QDEP" with the text.
  void Prerequisites(const std::string& text) {
    // Call this before constructing a QuestData, since the table is read during construction. A
    // failed ASSERT here leaves only this helper, not the calling test.
    ZVLibBuilder lib;
    lib.AddEntry(ZVMakeID("DATA"), ZVMakeID("QDEP"), "qdep", text);
    ASSERT_EQ(lib.WriteFile(ZVString("qdep.vrk")), 0);
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary(ZVString((mHome + "qdep.vrk").c_str())), nullptr);
  }
  std::string HomeQuests(const std::string& name) const { return mHome + "quests/" + name; }
  std::string DataQuests(const std::string& name) const { return mData + "/quests/" + name; }
  std::string SavePath() const { return mHome + QuestData::QUESTDATA_FILENAME; }
};

// ---- the quest folder ------------------------------------------------------------------

TEST_F(QuestDataTest, QuestFilesAreListedByTheirQuestID) {
  std::filesystem::create_directories(HomeQuests(""));
  std::filesystem::create_directories(DataQuests(""));
  QdQuestFile(HomeQuests("one.q"), "First", kQdA);
  QdQuestFile(HomeQuests("two.q"), "Second", kQdB);
  QuestData quests;
  // The result counts the files that were read, here one for each quest.
  EXPECT_EQ(quests.FillQuestList(ZVString("quests")), 2);
  ASSERT_EQ(quests.GetTemplates().size(), 2u);
  EXPECT_EQ(quests.GetTemplate(kQdA)->GetName().compareTo("First"), 0);
  EXPECT_EQ(quests.GetTemplate(kQdB)->GetName().compareTo("Second"), 0);
  // The template handed out is the list's own.
  EXPECT_EQ(quests.GetTemplate(kQdA), &quests.GetTemplates().at(kQdA));
  // An unknown id, and "CURR" without a current quest, share one default.
  RGSMissionTemplate* unknown = quests.GetTemplate(kQdC);
  // Pointer equality shows that both lookups end at the same default object, so a change made
  // through one would be seen through the other.
  EXPECT_EQ(quests.GetTemplate(QuestData::kCurrentQuest), unknown);
  quests.SetCurrentQuest(kQdB);
  EXPECT_EQ(quests.GetTemplate(QuestData::kCurrentQuest), quests.GetTemplate(kQdB));
}

TEST_F(QuestDataTest, TheLaterFileOfOneQuestStaysAndBadFilesAreSkipped) {
  // The search yields the home folder's matches before the data folder's.
  QdQuestFile(HomeQuests("early.q"), "Early", kQdA);
  // The same id as early.q, in the data folder, so this one is read second and has to replace the
  // first. Its bytes also serve for the cut copy.
  const std::string whole = QdQuestFile(DataQuests("late.q"), "Late", kQdA);
  PlatformFolders::Put(HomeQuests("cut.q"), whole.substr(0, whole.size() - 5));
  // A dangling link matches the search by name but can't be opened, which is a different failure
  // from a file that opens and then ends too soon.
  ASSERT_EQ(symlink("nowhere", HomeQuests("gone.q").c_str()), 0);
  QuestData quests;
  LogCapture log;
  // Four files match and two are read. Both good ones count although they share an id, so the
  // count can exceed the number of templates.
  EXPECT_EQ(quests.FillQuestList(ZVString("quests")), 2);
  EXPECT_EQ(quests.GetTemplates().size(), 1u);
  EXPECT_EQ(quests.GetTemplate(kQdA)->GetName().compareTo("Late"), 0);
  EXPECT_NE(LogCapture::Text().find("FillList, Unable to open"), std::string::npos) << LogCapture::Text();
  EXPECT_NE(LogCapture::Text().find("cut.q"), std::string::npos) << LogCapture::Text();
}

// ---- prerequisites ---------------------------------------------------------------------

TEST_F(QuestDataTest, PrerequisitesAndDifficultyFromTheTable) {
  // Expressions are postfix: "QA QC &" needs both quests won, and "QY NOT" needs QY not won. A
  // last word of EASY, MEDM or HARD gives difficulty 0, 1 or 2. The lines also vary the line end,
  // and the last one gives "&" a single operand.
  Prerequisites(
      "QB : QA QC & MEDM\n"
      "QX : QY NOT\r\n"
      "QZ : NONE HARD\n"
      "QV : QA QC && EASY\n"
      "QW : QA &");  // no line end after the last line
  QuestData quests;
  const uint32_t x = ZVMakeID("QX  "), y = ZVMakeID("QY  "), z = ZVMakeID("QZ  "), v = ZVMakeID("QV  ");

  RWTValOrderedVector<long> list;
  quests.GetQuestDependencyList(list, kQdB);
  // Operands come back in the order of the line, without the operator or the difficulty marker.
  EXPECT_EQ(std::vector<long>(list.begin(), list.end()), (std::vector<long>{kQdA, kQdC}));
  EXPECT_EQ(quests.GetQuestDifficulty(kQdB), 1);
  EXPECT_TRUE(quests.IsQuestDependency(kQdB, kQdC));
  EXPECT_FALSE(quests.IsQuestDependency(kQdB, y));
  EXPECT_FALSE(quests.IsQuestReady(kQdB));
  // The count comes before the id in the setters. Both are integers, so swapped arguments would
  // still compile.
  quests.SetQuestVictories(1, kQdA);
  // One of two operands is met, which isn't enough for "&" or, on the next line, for "&&".
  EXPECT_FALSE(quests.IsQuestReady(kQdB));
  EXPECT_FALSE(quests.IsQuestReady(v));
  // Any count above zero meets an operand, so 1 for QA and 2 for QC make both lines ready.
  quests.SetQuestVictories(2, kQdC);
  EXPECT_TRUE(quests.IsQuestReady(kQdB));
  EXPECT_TRUE(quests.IsQuestReady(v));
  EXPECT_EQ(quests.GetQuestDifficulty(v), 0);

  // NOT turns the condition round: QX is ready until QY has a victory and is closed from then on.
  EXPECT_TRUE(quests.IsQuestReady(x));
  quests.SetQuestVictories(1, y);
  EXPECT_FALSE(quests.IsQuestReady(x));

  // "NONE" as the only operand asks for nothing, yet the marker after it still counts.
  EXPECT_TRUE(quests.IsQuestReady(z));
  EXPECT_EQ(quests.GetQuestDifficulty(z), 2);
  // The list held QA and QC from the earlier call, so finding it empty shows that the call
  // replaces the contents instead of adding to them.
  quests.GetQuestDependencyList(list, z);
  EXPECT_TRUE(list.isEmpty());

  // Without a line: ready, easy, nothing needed; "CURR" is the current quest.
  quests.SetCurrentQuest(kQdVamp);
  for (uint32_t id : {kQdVamp, QuestData::kCurrentQuest}) {
    EXPECT_TRUE(quests.IsQuestReady(id));
    EXPECT_EQ(quests.GetQuestDifficulty(id), 0);
    quests.GetQuestDependencyList(list, id);
    EXPECT_TRUE(list.isEmpty());
  }
  quests.SetCurrentQuest(kQdB);
  // MEDM on the line for QB, reached through the current quest.
  EXPECT_EQ(quests.GetQuestDifficulty(QuestData::kCurrentQuest), 1);

  // A malformed expression is not ready, and logged with its quest.
  LogCapture log;
  EXPECT_FALSE(quests.IsQuestReady(ZVMakeID("QW  ")));
  EXPECT_NE(LogCapture::Text().find("QW"), std::string::npos) << LogCapture::Text();
}

TEST_F(QuestDataTest, AnEmptyTableIsLoggedAndNeedsNothing) {
  Prerequisites("");
  // Capturing has to start before the constructor runs, because that is where the empty table is
  // reported.
  LogCapture log;
  QuestData quests;
  EXPECT_NE(LogCapture::Text().find("QDEP"), std::string::npos) << LogCapture::Text();
  EXPECT_TRUE(quests.IsQuestReady(kQdB));
  EXPECT_TRUE(quests.GetDependencyTable().GetTable().entries() == 0);
}

TEST_F(QuestDataTest, DifficultyNamesAreInGameStrings) {
  // Difficulty 0 to 2 maps to in-game strings 139 to 141, so the index is 139 plus the difficulty.
  auto& strings = GameController::Instance()->mStrings;
  strings[139] = ZVString("Easy");
  strings[140] = ZVString("Medium");
  strings[141] = ZVString("Hard");
  QuestData quests;
  EXPECT_EQ(quests.GetDifficultyName(0).compareTo("Easy"), 0);
  EXPECT_EQ(quests.GetDifficultyName(1).compareTo("Medium"), 0);
  EXPECT_EQ(quests.GetDifficultyName(2).compareTo("Hard"), 0);
}

// ---- records ---------------------------------------------------------------------------

TEST_F(QuestDataTest, RecordsDefaultsAndVictories) {
  // No records file before the first quest ends is no fault: nothing is
  // logged.
  LogCapture log;
  // File errors are switched on, so the empty log below means that none was raised rather than
  // that they were filtered out.
  GLErrLog_SetOptions(GLERRLOG_FILE_ERRORS);
  QuestData quests;
  EXPECT_EQ(LogCapture::Text(), "");
  EXPECT_EQ(quests.GetQuestVictories(kQdA), 0);
  // -1 stands for no time yet, which keeps it apart from any real time.
  EXPECT_EQ(quests.GetQuestBestTime(kQdA), -1);
  // Asking for an unknown quest's victories or best time must not create a record for it.
  EXPECT_TRUE(quests.GetRecords().empty());
  // A best time alone isn't a victory.
  quests.SetQuestBestTime(700, kQdC);
  EXPECT_EQ(quests.GetQuestVictories(kQdC), 0);

  quests.SetQuestVictories(2, kQdA);
  quests.SetQuestBestTime(4000, kQdA);
  // Each update adds one victory and keeps the lower time. From 2 victories and 4000, a time of
  // 5000 gives 3 and 4000, then 3000 gives 4 and 3000.
  quests.UpdateQuestData(5000, kQdA);
  EXPECT_EQ(quests.GetQuestBestTime(kQdA), 4000);
  EXPECT_EQ(quests.GetQuestVictories(kQdA), 3);
  quests.UpdateQuestData(3000, kQdA);
  EXPECT_EQ(quests.GetQuestBestTime(kQdA), 3000);

  // With no victory recorded, the stored 1000 isn't trusted: the first victory sets the time to
  // 5000 although that is slower.
  quests.SetQuestBestTime(1000, kQdB);
  quests.UpdateQuestData(5000, kQdB);
  EXPECT_EQ(quests.GetQuestBestTime(kQdB), 5000);
  EXPECT_EQ(quests.GetQuestVictories(kQdB), 1);
  EXPECT_EQ(quests.GetLastQuestWon(), kQdB);
  // 4 for QA and 1 for QB; QC has a record but adds nothing.
  EXPECT_EQ(quests.GetTotalVictories(), 5);
}

TEST_F(QuestDataTest, SavedRecordsHaveTheirLayoutAndReadBack) {
  {
    QuestData quests;
    EXPECT_EQ(quests.GetLastQuestWon(), 1u);  // cleared, not "NONE"
    quests.SetQuestVictories(4, kQdB);
    quests.SetQuestBestTime(9000, kQdB);
    quests.UpdateQuestData(6000, kQdA);
    quests.SetVictoryCinematicPlayedFlag(true);  // saves
  }
  // Ascending by id value: "QA" then "QB"; last quest won an id.
  EXPECT_EQ(Get(SavePath()), SerialRecordFile(6, {2, kQdA, 1, 6000, kQdB, 4, 9000, 0, 0, kQdA, 1}));

  // A second object has only the file to go by, so these checks cover reading as well as writing.
  QuestData again;
  EXPECT_EQ(again.GetQuestVictories(kQdA), 1);
  EXPECT_EQ(again.GetQuestBestTime(kQdA), 6000);
  EXPECT_EQ(again.GetQuestVictories(kQdB), 4);
  EXPECT_EQ(again.GetQuestBestTime(kQdB), 9000);
  EXPECT_EQ(again.GetLastQuestWon(), kQdA);
  EXPECT_TRUE(again.GetVictoryCinematicPlayedFlag());
  EXPECT_FALSE(again.GetThreeVictoryMessageShown());
}

TEST_F(QuestDataTest, StoredVersionsAndDamagedFiles) {
  // One stored file and the state expected after loading it. Each record pairs an id with its
  // victories and best time.
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::pair<uint32_t, std::pair<int32_t, int32_t>>> records;  // id, victories, best
    bool threeShown;
    uint32_t lastWon;
    bool cinematic;
  };
  const std::string good = SerialRecordFile(6, {1, kQdA, 3, 700, 1, 0, kQdA, 1});
  // Up to version 5 there is no record count, only one victories and time pair, which is credited
  // to VAMP. Version 5 stores the last quest won as an id, while 3 and 4 store an old number: 0
  // becomes VAMP and 5 becomes no quest. Version 3 has no cinematic flag, and version 1 ends after
  // the three-victory flag, so the last quest won keeps its cleared value of 1.
  const Case cases[] = {
      {"version 6", good, {{kQdA, {3, 700}}}, true, kQdA, true},
      {"version 7 reads as 6", SerialRecordFile(7, {1, kQdA, 3, 700, 1, 0, kQdA, 1}), {{kQdA, {3, 700}}}, true, kQdA, true},
      {"version 5: old quest 0, an id", SerialRecordFile(5, {2, 800, 0, 1, kQdB, 1}), {{kQdVamp, {2, 800}}}, false, kQdB,
       true},
      {"version 4: an old number", SerialRecordFile(4, {2, 800, 1, 0, 0, 0}), {{kQdVamp, {2, 800}}}, true, kQdVamp, false},
      {"version 3: old number 0", SerialRecordFile(3, {2, 800, 0, 0, 0}), {{kQdVamp, {2, 800}}}, false, kQdVamp, false},
      {"version 3: another number", SerialRecordFile(3, {2, 800, 0, 0, 5}), {{kQdVamp, {2, 800}}}, false,
       QuestData::kNoQuest, false},
      {"version 1", SerialRecordFile(1, {2, 800, 1}), {{kQdVamp, {2, 800}}}, true, 1, false},
      {"shorter than its byte count", good.substr(0, good.size() - 1), {}, false, 1, false},
      {"record count 2^30", SerialRecordFile(6, {1u << 30, kQdA, 3, 700, 1, 0, kQdA, 1}), {}, false, 1, false},
      {"negative record count", SerialRecordFile(6, {0xFFFFFFFFu, 1, 0, kQdA, 1}), {}, false, 1, false},
      {"one record more than stored", SerialRecordFile(6, {2, kQdA, 3, 700, 1, 0, kQdA, 1}), {}, false, 1, false},
  };
  // A damaged file must leave the defaults untouched, with no half-read records. With a count of 2
  // and one record stored, the second record would swallow the values 1, 0 and QA, leaving a
  // single value for the four fields that follow.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlatformFolders::Put(SavePath(), c.file);
    LogCapture log;
    QuestData quests;
    // Flattened into nested pairs, which compare with == and keep the id order of the records.
    std::vector<std::pair<uint32_t, std::pair<int32_t, int32_t>>> records;
    for (const auto& r : quests.GetRecords()) records.push_back({r.first, {r.second.victories, r.second.bestTime}});
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(quests.GetThreeVictoryMessageShown(), c.threeShown);
    EXPECT_EQ(quests.GetLastQuestWon(), c.lastWon);
    EXPECT_EQ(quests.GetVictoryCinematicPlayedFlag(), c.cinematic);
    // The current quest isn't restored from the file, whatever its version.
    EXPECT_EQ(quests.GetCurrentQuest(), QuestData::kNoQuest);
  }
}

// ---- the game type ---------------------------------------------------------------------

TEST_F(QuestDataTest, GameTypes) {
  std::filesystem::create_directories(HomeQuests(""));
  // Kind 1 makes this a free-style template.
  QdQuestFile(HomeQuests("free.q"), "Free", kQdC, 1);
  QuestData quests;
  ASSERT_EQ(quests.FillQuestList(ZVString("quests")), 1);
  // No current quest: "CURR" is "NONE", which counts as a quest.
  EXPECT_EQ(quests.GetGameType(QuestData::kCurrentQuest), 1);
  // An id that isn't in the list counts as a quest too.
  EXPECT_EQ(quests.GetGameType(kQdA), 1);
  // Free style, but not current, so the settings' option has no say.
  EXPECT_EQ(quests.GetGameType(kQdC), 0);
  // The current free-style quest: 2 from the settings' option 2 on.
  quests.SetCurrentQuest(kQdC);
  for (int32_t option : {0, 1, 2, 3}) {
    // The option is the last argument but one. Options 0 and 1 give type 0, options 2 and 3 give
    // type 2.
    quests.GetFreeStyleTemplate() =
        RGSFreeStyleTemplate(ZVMakeID("BEGI"), ZVMakeID("BEGI"), ZVMakeID("NONE"), ZVMakeID("RAND"), 30000, 0, 0,
                             ZVMakeID("GRIT"), 128, 0, option, RGSFreeStyleTemplate::kRelease0);
    EXPECT_EQ(quests.GetGameType(QuestData::kCurrentQuest), option >= 2 ? 2 : 0) << option;
    EXPECT_EQ(quests.GetGameType(kQdC), option >= 2 ? 2 : 0) << option;
  }
  // The option is still 3 from the last pass, yet it no longer matters once another quest is
  // current.
  quests.SetCurrentQuest(kQdA);
  EXPECT_EQ(quests.GetGameType(kQdC), 0);
}

// ---- start-up ---------------------------------------------------------------------------

TEST_F(QuestDataTest, StartUpFindsAQuestsTemplateAndTexts) {
  QuestData::SetQuestDirectory("Quests");
  // The name is stored in lower case, which has to match the folder on a file system that tells
  // case apart.
  EXPECT_EQ(std::string(QuestData::GetQuestDirectory()._trueDataPtr()), "quests");
  QdQuestFile(DataQuests("qlong.q"), "QLONG", kQdLong);
  PlatformFolders::Put(DataQuests("qlong.qdd"),
                       "Quest\r\n[QLONG]\r\nShort\r\n[A short one]\r\nLong\r\n[A long\r\none]\r\n");
  QuestData* quests = GetQuestData();
  // Repeated calls return the same object, so templates and texts loaded here are seen by later
  // callers.
  EXPECT_EQ(GetQuestData(), quests);
  EXPECT_EQ(quests->FillQuestList(QuestData::GetQuestDirectory()), 1);
  EXPECT_EQ(quests->FillQuestText(QuestData::GetQuestDirectory()), 1);
  // The first pass asks by id, the second through "CURR", and both must reach the same template
  // and text.
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t id = pass == 0 ? kQdLong : QuestData::kCurrentQuest;
    if (pass == 1) quests->SetCurrentQuest(kQdLong);
    EXPECT_EQ(quests->GetTemplate(id)->GetName().compareTo("QLONG"), 0);
    RGSMissionText* text = quests->GetText(id);
    // The id is the first four characters of the bracketed name, so "QLONG" gives "QLON" and text
    // and template meet under one key.
    EXPECT_EQ(text->GetID(), kQdLong);
    EXPECT_EQ(text->GetName().compareTo("QLONG"), 0);
    EXPECT_EQ(text->GetShortDesc().compareTo("A short one"), 0);
    // A line break inside the brackets belongs to the text and is kept as it was written.
    EXPECT_EQ(text->GetLongDesc().compareTo("A long\r\none"), 0);
  }
  // TearDown calls this again, so a second call with nothing left to delete has to be harmless.
  DeleteQuestData();
}

}  // namespace
