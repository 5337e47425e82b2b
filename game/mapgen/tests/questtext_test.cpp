// The quest list's text side: ".qdd" parsing and loading, names, quest
// messages, media ids, old quest numbers and classification.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gamecontroller.h"
#include "log_capture.h"
#include "platform_folders.h"
#include "questdata.h"
#include "rgsmissiontemplate.h"
#include "zvfourcc.h"
#include "strtbl_writer.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// Either width, as 8-bit text (units above 255 become '?').
std::string QuestTextStr(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) {
    const ZVChar c = s.charAt(i);
    out += c < 256 ? static_cast<char>(c) : '?';
  }
  return out;
}

// The text as a FF FE file: each byte as one little-endian unit.
std::string QuestTextWide(const std::string& text) {
  // FF FE is the mark of little-endian 16-bit text. Bytes are appended one by one because half of
  // them are zero and would end a C string.
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// A text entry in plain strings, so that expected lists can be written as literals and compared
// field by field.
struct QuestTextEntry {
  uint32_t id;
  std::string name, shortDesc, longDesc;
};

}  // namespace

class QuestTextTest : public PlatformFolders {
 protected:
  void SetUp() override {
    PlatformFolders::SetUp();
    // The library manager is cleared before QuestData is built, so each test starts without name
    // tables and opens a library itself if it needs one.
    ZVLibManager::SetInstance(nullptr);
    GameController::Instance()->ResetStandIn();
    mQuests = new QuestData;
  }
  void TearDown() override {
    // Deleted before the managers are reset, in the reverse order of SetUp.
    delete mQuests;
    ZVLibManager::SetInstance(nullptr);
    GameController::Instance()->ResetStandIn();
    PlatformFolders::TearDown();
  }

  // The length is passed along because wide text is full of zero bytes and can't be measured by a
  // terminator.
  void Parse(const std::string& bytes) { mQuests->ParseQuestText(bytes.data(), static_cast<int32_t>(bytes.size())); }

  // The texts as (id, name, short, long), in id order.
  std::vector<QuestTextEntry> Texts() const {
    std::vector<QuestTextEntry> out;
    for (const auto& [id, t] : mQuests->GetTexts()) {
      // The map key and the id inside the text must agree, since lookups use one and callers read
      // the other.
      EXPECT_EQ(t.GetID(), id);
      out.push_back({id, QuestTextStr(t.GetName()), QuestTextStr(t.GetShortDesc()), QuestTextStr(t.GetLongDesc())});
    }
    return out;
  }

  void ExpectTexts(const std::vector<QuestTextEntry>& expected) const {
    const std::vector<QuestTextEntry> got = Texts();
    // All entries on one line for the failure message, because a wrong count alone wouldn't show
    // which entry is missing or extra.
    std::string listed;
    for (const QuestTextEntry& e : got) listed += "[" + e.name + "|" + e.shortDesc + "|" + e.longDesc + "] ";
    // ASSERT rather than EXPECT: with unequal sizes the loop below would index past the end of the
    // shorter list.
    ASSERT_EQ(got.size(), expected.size()) << listed;
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].id, expected[i].id);
      EXPECT_EQ(got[i].name, expected[i].name);
      EXPECT_EQ(got[i].shortDesc, expected[i].shortDesc);
      EXPECT_EQ(got[i].longDesc, expected[i].longDesc);
    }
  }

  // Held by pointer so that a test can swap in an empty list halfway through.
  QuestData* mQuests = nullptr;
};

// ---- ".qdd" files --------------------------------------------------------------------------

TEST_F(QuestTextTest, EntriesEscapesAndBothWidths) {
  // Two entries of name, short and long text, each in brackets, with anything in front of a
  // bracket skipped. Quotes and line breaks stay as they are. The second entry covers the escapes:
  // \101 is octal for 65, thus "A", an unknown \q gives "q", and a backslash at a line end removes
  // the line breaks after it, so "two" joins "one ".
  const std::string text =
      "Quest one\r\n[QONE first]\r\n[Short \"quoted\"]\r\n[Long\r\ntext]\r\n"
      "label [ESCA]\n[a\\nb\\101c\\td\\q\\\\]\n[one \\\r\n\r\ntwo]\n";
  const std::vector<QuestTextEntry> expected = {
      {0, "", "", ""},  // the empty entry after the last one
      {ZVMakeID("ESCA"), "ESCA", "a\nbAc\tdq\\", "one two"},
      {ZVMakeID("QONE"), "QONE first", "Short \"quoted\"", "Long\r\ntext"},
  };
  Parse(text);
  ExpectTexts(expected);

  // Texts stay in the list between calls to Parse, so the wide run needs a new one to prove
  // anything. The comma expression deletes the old list before the new one is assigned.
  mQuests = (delete mQuests, new QuestData);
  Parse(QuestTextWide(text));
  ExpectTexts(expected);
}

TEST_F(QuestTextTest, LeadingBracketShiftsFieldsAndLaterEntriesWin) {
  // The first name is taken for the text in front of a field.
  Parse("[SKIP][AAAA][short a]\nnext [long a]\n[BBBB][x][y]");
  // SKIP is lost and AAAA becomes a name. Its short text is what stood between the second and
  // third field, "\nnext ", and its long text the line end before [BBBB]. BBBB is then lost as
  // well, and x names an entry with empty texts. Ids are ordered by their last character first, so
  // the blank-padded "x   " comes before "AAAA".
  ExpectTexts({{ZVMakeID("x   "), "x", "", ""}, {ZVMakeID("AAAA"), "AAAA", "\nnext ", "\n"}});

  mQuests = (delete mQuests, new QuestData);
  // Of two entries with one id the later wins; names beginning "NONE" are dropped.
  Parse("1 [DUPE one] [s1] [l1]\n2 [NONE here] [s] [l]\n3 [DUPE two] [s2] [l2]");
  // Only the first four characters make the id, so "DUPE one" and "DUPE two" collide and "NONE
  // here" counts as no quest.
  ExpectTexts({{0, "", "", ""}, {ZVMakeID("DUPE"), "DUPE two", "s2", "l2"}});
}

TEST_F(QuestTextTest, FilesLoadLaterWinsAndUnreadableOnesAreSkipped) {
  // Home matches come before the data folder's.
  Put(mHome + "quests/a.qdd", "x [SAME home]\n[s]\n[l]\ny [HOME] [s] [l]");
  Put(mData + "/quests/b.qdd", "x [SAME data] [s] [l]");
  // Matches the pattern but has no target, so opening it fails.
  ASSERT_EQ(symlink("nowhere", (mHome + "quests/gone.qdd").c_str()), 0);
  // Has a well-formed entry but another ending, so TXT0 must not turn up among the texts.
  Put(mHome + "quests/notes.txt", "x [TXT0] [s] [l]");
  LogCapture log;
  EXPECT_EQ(mQuests->FillQuestText(ZVString("quests")), 3);
  EXPECT_NE(log.Text().find("RGSMissionText::FillText, Unable to open quests/gone.qdd\r\n"), std::string::npos)
      << log.Text();
  EXPECT_NE(log.Text().find("Unable to open: quests/gone.qdd"), std::string::npos);
  // SAME carries the data folder's name because that file was read last. It precedes HOME because
  // the comparison starts from the last character: E and M are equal, then A is below O.
  ExpectTexts({{0, "", "", ""}, {ZVMakeID("SAME"), "SAME data", "s", "l"}, {ZVMakeID("HOME"), "HOME", "s", "l"}});
  EXPECT_EQ(QuestTextStr(mQuests->GetText(ZVMakeID("HOME"))->GetName()), "HOME");

  // Unknown ids and "CURR" without a current quest get the shared default.
  for (uint32_t id : {ZVMakeID("XXXX"), QuestData::kCurrentQuest}) {
    const RGSMissionText* none = mQuests->GetText(id);
    // The default text is recognisable by its id as well as its name, so a caller can tell that
    // nothing was found.
    EXPECT_EQ(none->GetID(), QuestData::kNoQuest);
    EXPECT_EQ(QuestTextStr(none->GetName()), "none");
  }
  mQuests->SetCurrentQuest(ZVMakeID("SAME"));
  EXPECT_EQ(QuestTextStr(mQuests->GetText(QuestData::kCurrentQuest)->GetName()), "SAME data");
  // A folder that doesn't exist gives a count of zero rather than an error.
  EXPECT_EQ(mQuests->FillQuestText(ZVString("nofolder")), 0);
}

TEST_F(QuestTextTest, ReadMissionFileHandsOutTheBytesAndAZero) {
  // The explicit length keeps the zero in the middle, which a plain literal would cut off.
  Put(mHome + "one.qdd", std::string("ab\0c", 4));
  // A non-null start value shows that the call itself sets the pointer.
  char* buffer = reinterpret_cast<char*>(1);
  ASSERT_TRUE(QuestData::ReadMissionFile(ZVString("one.qdd"), &buffer));
  ASSERT_NE(buffer, nullptr);
  // Four bytes from the file and one zero added behind them, so the buffer can also be used as a C
  // string.
  EXPECT_EQ(std::string(buffer, 5), std::string("ab\0c\0", 5));
  // On success the buffer belongs to the caller and goes back through the pool's own release
  // function.
  DeallocMPPtr(buffer);
  LogCapture log;
  EXPECT_FALSE(QuestData::ReadMissionFile(ZVString("missing.qdd"), &buffer));
  // After the release the pointer still held the old address, so null here shows that a failed
  // read clears it and leaves nothing to free.
  EXPECT_EQ(buffer, nullptr);
  // A folder opens but cannot be read.
  std::filesystem::create_directories(mHome + "dir.qdd");
  EXPECT_FALSE(QuestData::ReadMissionFile(ZVString("dir.qdd"), &buffer));
  EXPECT_EQ(buffer, nullptr);
}

// ---- identifiers ---------------------------------------------------------------------------

TEST_F(QuestTextTest, OldQuestNumbersAndMediaIds) {
  const uint32_t vamp = ZVMakeID("VAMP");
  // Old number 0 is the only one here that has an id; 1 and -1 both give no quest.
  EXPECT_EQ(QuestData::ConvertFromOldQuestNum(0), vamp);
  EXPECT_EQ(QuestData::ConvertFromOldQuestNum(1), QuestData::kNoQuest);
  EXPECT_EQ(QuestData::ConvertFromOldQuestNum(-1), QuestData::kNoQuest);
  EXPECT_EQ(QuestData::ConvertToOldQuestNum(vamp), 0);
  // An id without an old number gives -1, and the media ids below depend on that.
  EXPECT_EQ(QuestData::ConvertToOldQuestNum(ZVMakeID("DQ01")), -1);
  EXPECT_EQ(QuestData::ConvertToOldQuestNumFromIDC(vamp), -1);

  // The last character is "0" plus the old quest number. VAMP has number 0 and gets "EQ00", while
  // DQ01 has -1 and gets "/", the character just before "0".
  const struct {
    uint32_t id, intro, victory, movie;
  } cases[] = {
      {vamp, ZVMakeID("EQ00"), ZVMakeID("ED00"), ZVMakeID("QM00")},
      {ZVMakeID("DQ01"), ZVMakeID("EQ0/"), ZVMakeID("ED0/"), ZVMakeID("QM0/")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mQuests->GetIntroVoiceID(c.id), c.intro);
    EXPECT_EQ(mQuests->GetVictoryVoiceID(c.id), c.victory);
    EXPECT_EQ(mQuests->GetMovieID(c.id), c.movie);
  }
  mQuests->SetCurrentQuest(vamp);
  EXPECT_EQ(mQuests->GetIntroVoiceID(QuestData::kCurrentQuest), ZVMakeID("EQ00"));
}

TEST_F(QuestTextTest, ClassificationPicturesAndShortNames) {
  QuestData& q = *mQuests;
  const uint32_t down = ZVMakeID("DQ01"), free0 = ZVMakeID("FRB0"), free1 = ZVMakeID("FRA0"),
                 free2 = ZVMakeID("FRC2"), plain = ZVMakeID("PLN1");
  // Unknown ids count as quests and get a template of their own.
  EXPECT_FALSE(q.IsQuestID(plain));
  // IsQuest adds a template for an id it doesn't know, so the order matters: IsQuestID is false
  // before this call and true after it.
  EXPECT_TRUE(q.IsQuest(plain));
  EXPECT_EQ(q.GetTemplates().count(plain), 1u);
  // ZZZZ was never passed to IsQuest, so it still gets the common default, whereas plain has a
  // template of its own.
  EXPECT_NE(q.GetTemplate(plain), q.GetTemplate(ZVMakeID("ZZZZ")));
  EXPECT_TRUE(q.IsQuestID(plain));
  EXPECT_TRUE(q.IsOriginal(plain));

  auto make = [&](uint32_t id, int32_t kind, uint32_t release) {
    // Creates the entry first. Without this call GetTemplate would return the common default, and
    // the setters would change it for every unknown id.
    q.IsQuest(id);
    q.GetTemplate(id)->SetKind(kind);
    q.GetTemplate(id)->SetRelease(release);
  };
  make(down, 0, RGSMissionTemplate::kDownloadableRelease);
  make(free0, 1, RGSMissionTemplate::kFirstRelease);
  make(free1, 1, RGSMissionTemplate::kFirstRelease);
  make(free2, 1, RGSMissionTemplate::kDownloadableRelease);

  // Three ways to fail: another release, a free-style kind despite the first release, and an id
  // that isn't in the list.
  EXPECT_FALSE(q.IsOriginal(down));
  EXPECT_FALSE(q.IsOriginal(free0));
  EXPECT_FALSE(q.IsOriginal(ZVMakeID("ZZZY")));
  EXPECT_FALSE(q.IsQuest(free0));
  EXPECT_FALSE(q.IsQuestID(free0));
  EXPECT_TRUE(q.IsQuestID(0x5551u));  // those bits alone decide
  // Unlike IsQuest, IsQuestID adds nothing to the list.
  EXPECT_EQ(q.GetTemplates().count(0x5551u), 0u);

  // The smaller id of two free-style templates of one release.
  EXPECT_EQ(q.GetFreestyleByRelease(RGSMissionTemplate::kFirstRelease), free1);
  // DQ01 has this release too but is of kind 0, so it is passed over.
  EXPECT_EQ(q.GetFreestyleByRelease(RGSMissionTemplate::kDownloadableRelease), free2);
  EXPECT_EQ(q.GetFreestyleByRelease(ZVMakeID('R', 'e', 'l', '\1')), QuestData::kNoQuest);
  q.SetCurrentQuest(down);
  // "CURR" stands for the release of the current quest, here that of DQ01.
  EXPECT_EQ(q.GetFreestyleByRelease(QuestData::kCurrentQuest), free2);

  // Free style differs from quests in its index, 1036 against 1000. Of these ids DQ01 alone has
  // pictures under "DX"; the others use the "INT" set. The short name is the id itself except for
  // VAMP and free style.
  const struct {
    uint32_t id;
    int32_t pogIndex;
    uint32_t pog, round, segue;
    const char* shortName;
  } cases[] = {
      {ZVMakeID("VAMP"), 1000, ZVMakeID("INTD"), ZVMakeID("INTP"), ZVMakeID("INTM"), "ZUDORURI_ZORIZOR"},
      {down, 1000, ZVMakeID("DX00"), ZVMakeID("DXR0"), ZVMakeID("DXS0"), "DQ01"},
      {ZVMakeID("XQD1"), 1000, ZVMakeID("INTD"), ZVMakeID("INTP"), ZVMakeID("INTM"), "XQD1"},
      {free0, 1036, ZVMakeID("INTD"), ZVMakeID("INTP"), ZVMakeID("INTM"), "Freestyle"},
      {plain, 1000, ZVMakeID("INTD"), ZVMakeID("INTP"), ZVMakeID("INTM"), "PLN1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shortName);
    EXPECT_EQ(q.GetQuestPogIndex(c.id), c.pogIndex);
    EXPECT_EQ(q.GetQuestPogID(c.id), c.pog);
    EXPECT_EQ(q.GetQuestRoundID(c.id), c.round);
    EXPECT_EQ(q.GetQuestSegueID(c.id), c.segue);
    EXPECT_EQ(QuestTextStr(q.GetShortName(c.id)), c.shortName);
  }
  EXPECT_EQ(QuestTextStr(q.GetShortName(QuestData::kCurrentQuest)), "DQ01");
}

TEST_F(QuestTextTest, ListingsNameTemplatesByPattern) {
  QuestData& q = *mQuests;
  const uint32_t a = ZVMakeID("AAAA"), b = ZVMakeID("BBBB");
  // Added as b, then a, while the listing below has to come out in id order.
  for (uint32_t id : {b, a}) q.IsQuest(id);
  q.GetTemplate(a)->SetName("First");
  q.GetTemplate(b)->SetName("Second");
  q.GetTemplate(a)->SetRegionPatternID(ZVMakeID("REG1"));
  q.GetTemplate(b)->SetRegionPatternID(ZVMakeID("REG1"));
  const RWTValOrderedVector<ZVString> regions = q.GetDepRegionPatterns(ZVMakeID("REG1"));
  ASSERT_EQ(regions.entries(), 2u);
  EXPECT_EQ(QuestTextStr(regions[0]), "Mission Template: First");
  EXPECT_EQ(QuestTextStr(regions[1]), "Mission Template: Second");
  EXPECT_EQ(q.GetDepRegionPatterns(ZVMakeID("REG2")).entries(), 0u);
  // Neither template had its force pattern set, so both still carry the same default and both are
  // listed.
  const uint32_t force = q.GetTemplate(b)->GetForcePatternID();
  EXPECT_EQ(q.GetDepForcePatterns(force).entries(), 2u);
}

// ---- names and messages --------------------------------------------------------------------

TEST_F(QuestTextTest, NamesAndEndTextsComeFromTheirTables) {
  // QUES holds names and QEND end texts. VAMP is left out of QEND on purpose, to cover a missing
  // label in a table that exists.
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("STRT"), ZVMakeID("QUES"), "names",
             ZVTestLabelledStrTblBytes({{ZVMakeID("VAMP"), "The Old Quest"}, {ZVMakeID("DQ01"), "Downloaded"}}));
  b.AddEntry(ZVMakeID("STRT"), ZVMakeID("QEND"), "ends", ZVTestLabelledStrTblBytes({{ZVMakeID("DQ01"), "The end"}}));
  ASSERT_EQ(b.WriteFile("quests.vrk"), 0);
  // SetUp left no library manager, so one has to be created before a library can be added.
  ZVLibManager_InitCommonProcessing();
  ASSERT_NE(ZVLibManager::Instance()->AddLibrary("quests.vrk"), nullptr);
  // The quest list was built before this library was opened, so the table has to be looked up on
  // request and not at construction.
  EXPECT_EQ(QuestTextStr(mQuests->GetQuestName(ZVMakeID("VAMP"))), "The Old Quest");
  mQuests->SetCurrentQuest(ZVMakeID("DQ01"));
  EXPECT_EQ(QuestTextStr(mQuests->GetQuestName(QuestData::kCurrentQuest)), "Downloaded");
  // An id without a label falls back to the built-in name.
  EXPECT_EQ(QuestTextStr(mQuests->GetQuestName(ZVMakeID("XXXX"))), "Zudoruri Zorizor");
  const ZVString* end = mQuests->GetEndString(QuestData::kCurrentQuest);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(QuestTextStr(*end), "The end");
  // End texts have no fallback: a missing label gives null, which callers have to check.
  EXPECT_EQ(mQuests->GetEndString(ZVMakeID("VAMP")), nullptr);
  mQuests->UnloadQuestNameTable();
}

TEST_F(QuestTextTest, NamesWithoutTables) {
  EXPECT_EQ(QuestTextStr(mQuests->GetQuestName(ZVMakeID("VAMP"))), "Zudoruri Zorizor");
  EXPECT_EQ(mQuests->GetEndString(ZVMakeID("VAMP")), nullptr);
  // Unloading with no table loaded must do no harm, and the next name request still works.
  mQuests->UnloadQuestNameTable();
  EXPECT_EQ(QuestTextStr(mQuests->GetQuestName(QuestData::kCurrentQuest)), "Zudoruri Zorizor");
}

TEST_F(QuestTextTest, QuestMessageFollowsTheVictoriesOncePerVisit) {
  GameController* gc = GameController::Instance();
  // Strings 143 to 146 belong to totals of 0 to 3 victories, so the index is 143 plus the total.
  for (int32_t i = 143; i <= 146; ++i) gc->mStrings[i] = ZVString(("message" + std::to_string(i)).c_str());
  ZVString message("old");
  for (int32_t total = 0; total <= 4; ++total) {
    SCOPED_TRACE(total);
    // This sets the count rather than adding to it, and VAMP is the only quest with victories, so
    // it equals the total.
    mQuests->SetQuestVictories(total, ZVMakeID("VAMP"));
    // Starts a new visit; without it, only the first pass could give a message.
    mQuests->SetQuestMessageShown(false);
    const bool expected = total <= 3;
    EXPECT_EQ(mQuests->GetQuestMessage(message), expected);
    // With 4 victories there is no message, and the old text must be cleared rather than left for
    // the caller to show.
    EXPECT_EQ(QuestTextStr(message), expected ? "message" + std::to_string(143 + total) : "");
    // Once per visit of the main menu.
    message = "old";
    EXPECT_FALSE(mQuests->GetQuestMessage(message));
    EXPECT_EQ(QuestTextStr(message), "");
  }
  // The three-victory message was saved as given, and is not given again.
  EXPECT_TRUE(mQuests->GetThreeVictoryMessageShown());
  EXPECT_TRUE(std::filesystem::exists(mHome + "questdata.sav"));
  // Back to 3, since the loop ended at 4. The visit is new and the total is right, so only the
  // saved flag can hold the message back.
  mQuests->SetQuestVictories(3, ZVMakeID("VAMP"));
  mQuests->SetQuestMessageShown(false);
  EXPECT_FALSE(mQuests->GetQuestMessage(message));
  // A second object reads the file, which proves that the flag outlives the first one.
  QuestData reread;
  EXPECT_TRUE(reread.GetThreeVictoryMessageShown());
}
