/*
 * Runs the preferences manager against real files in a temporary directory. Each test describes a
 * preference with an entry, sets or gets it by database name, and flushes the database to an XML
 * file whose bytes can be checked. Deleting the manager and asking for a new one forces the next
 * read to come from disk. The fixture sets global paths and singletons before the manager is made,
 * so that order in the setup matters.
 */
#include "zvprefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "log_capture.h"
#include "zvfilesystem.h"
#include "zvlinuxglobals.h"
#include "zvxml.h"

namespace {

const unsigned char kDefaultBytes[3] = {1, 2, 3};
// The fields are name, type, size and default. The default is either the number itself or a
// pointer carried as an integer, so what it points to must live as long as the entry.
const ZVPrefEntry kVolume = {"Volume", kZVPrefInteger, 0, 7};
const ZVPrefEntry kColours = {"Colours", kZVPrefBytes, 3, reinterpret_cast<intptr_t>(kDefaultBytes)};
const ZVPrefEntry kPlayer = {"Player", kZVPrefCString, 0, reinterpret_cast<intptr_t>("nobody")};
const ZVPrefEntry kTitle = {"Title", kZVPrefZVString, 0, 0};
// Type 9 is none that the manager accepts: both setting and getting it must fail.
const ZVPrefEntry kOdd = {"Odd", 9, 0, 0};
const ZVPrefEntry kBadName = {"two words", kZVPrefInteger, 0, 1};

class Prefs : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("WKP_TEST_TMP");
    const std::string parent = base ? base : "/tmp";
    ASSERT_EQ(std::system(("mkdir -p '" + parent + "'").c_str()), 0);
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    dir_ = parent + "/prefsXXXXXX";
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    home_ = dir_ + "/";
    // The globals keep bare pointers into home_, so home_ must not be changed or moved while a
    // test runs.
    pLinuxHomeDirectory = home_.c_str();
    pLinuxSavePath = home_.c_str();
    pLinuxDataDirectory = nullptr;
    ZVLinuxFileSystem::SetInstance(new ZVLinuxFileSystem);
    // Drops a manager left from before, so that the new one starts without databases loaded for
    // another directory.
    ZVPrefsManager::DeleteInstance();
    prefs_ = ZVGenericPrefsManager::Instance();
  }
  // Runs while home_ still exists, so the manager never outlives the paths it was given.
  void TearDown() override { ZVPrefsManager::DeleteInstance(); }

  // A new manager, as at the next start of the program.
  void Restart() {
    ZVPrefsManager::DeleteInstance();
    prefs_ = ZVGenericPrefsManager::Instance();
  }
  // Gives an empty string for a file that does not exist, so a result of "" cannot tell a missing
  // file from an empty one.
  std::string File(const char* name) {
    std::ifstream in(home_ + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void WriteFile(const char* name, const std::string& text) {
    std::ofstream(home_ + name, std::ios::binary) << text;
  }

  std::string dir_, home_;
  ZVPrefsManager* prefs_ = nullptr;
  const ZVString db_{"game.prf"};
};

TEST_F(Prefs, MissingDatabaseGivesDefaultAndFlushWritesIt) {
  int32_t volume = 0;
  {
    // No database before the first write is no fault: nothing in the log.
    LogCapture log;
    GLErrLog_SetOptions(GLERRLOG_FILE_ERRORS);
    EXPECT_TRUE(prefs_->GetPref(db_, &kVolume, volume));
    EXPECT_EQ(LogCapture::Text(), "");
  }
  EXPECT_EQ(volume, 7);
  // Nothing was set, yet the file gets Volume 7: asking for a missing value also puts its default
  // into the database.
  EXPECT_TRUE(prefs_->FlushPrefs(db_));
  EXPECT_EQ(File("game.prf"), "<DataGroups>\r\n\t<Volume>7</Volume>\r\n</DataGroups>\r\n");
  EXPECT_FALSE(prefs_->FlushPrefs(ZVString("")));
}

TEST_F(Prefs, ValuesSurviveARestart) {
  // Each byte is stored as two upper-case hex digits, so 0x0A keeps its leading zero and the three
  // bytes become 0ABCFF.
  const unsigned char bytes[3] = {0x0A, 0xBC, 0xFF};
  // The outer blanks would be trimmed by a plain XML read, and 0x263A does not fit in one byte;
  // both must come back unchanged.
  const unsigned short units[] = {' ', 'K', 0x263A, '"', ' ', 0};
  EXPECT_TRUE(prefs_->SetPref(db_, &kColours, reinterpret_cast<const char*>(bytes)));
  // Zero differs from the default 7, so reading 0 after the restart proves that the stored value
  // was used.
  EXPECT_TRUE(prefs_->SetPref(db_, &kVolume, 0));
  EXPECT_TRUE(prefs_->SetPref(db_, &kPlayer, "Ann & <Bob>"));
  EXPECT_TRUE(prefs_->SetPref(db_, &kTitle, ZVString(units)));
  EXPECT_FALSE(prefs_->SetPref(db_, &kOdd, 1));
  EXPECT_FALSE(prefs_->SetPref(db_, &kBadName, 1));  // would make the file unreadable
  EXPECT_FALSE(prefs_->SetPref(db_, &kPlayer, 5));  // an integer is no text
  EXPECT_TRUE(prefs_->FlushPrefs(db_));
  EXPECT_NE(File("game.prf").find("<Colours>0ABCFF</Colours>"), std::string::npos);
  EXPECT_NE(File("game.prf").find("<Volume>0</Volume>"), std::string::npos);

  Restart();
  unsigned char back[3] = {};
  EXPECT_TRUE(prefs_->GetPref(db_, &kColours, reinterpret_cast<char*>(back)));
  EXPECT_EQ(back[0], 0x0A);
  EXPECT_EQ(back[1], 0xBC);
  EXPECT_EQ(back[2], 0xFF);
  uint32_t volume = 99;
  EXPECT_TRUE(prefs_->GetPref(db_, &kVolume, volume));
  EXPECT_EQ(volume, 0u);
  char player[64];
  EXPECT_TRUE(prefs_->GetPref(db_, &kPlayer, player, sizeof player));
  EXPECT_STREQ(player, "Ann & <Bob>");
  ZVString title;
  EXPECT_TRUE(prefs_->GetPref(db_, &kTitle, title));
  EXPECT_TRUE(title == ZVString(units));
  EXPECT_FALSE(prefs_->GetPref(db_, &kOdd, player, sizeof player));
}

TEST_F(Prefs, HandEditedFiles) {
  WriteFile("game.prf",
            "<DataGroups>\r\n\t<Player>a very long name indeed</Player>\r\n"
            "\t<Unknown kind=\"x\">kept</Unknown>\r\n\t<Colours>ABC</Colours>\r\n"
            "\t<Volume>99999999999</Volume>\r\n</DataGroups>\r\n");
  char small[8];
  EXPECT_TRUE(prefs_->GetPref(db_, &kPlayer, small, sizeof small));
  // Eight bytes leave room for seven characters and the terminator, so the long name is cut after
  // the blank.
  EXPECT_STREQ(small, "a very ");
  unsigned char bytes[3] = {0, 0, 0x55};
  // "ABC" holds one whole pair, AB, and a lone C. The call still succeeds and leaves the last byte
  // as the caller set it.
  EXPECT_TRUE(prefs_->GetPref(db_, &kColours, reinterpret_cast<char*>(bytes), 3));
  EXPECT_EQ(bytes[0], 0xAB);
  EXPECT_EQ(bytes[2], 0x55);  // only whole digit pairs are delivered
  int32_t volume = 0;
  EXPECT_TRUE(prefs_->GetPref(db_, &kVolume, volume));
  // A number beyond 32 bits becomes the largest one instead of wrapping round.
  EXPECT_EQ(volume, INT32_MAX);

  EXPECT_TRUE(prefs_->SetPref(db_, &kVolume, 3));
  EXPECT_TRUE(prefs_->FlushPrefs(db_));
  // Elements that no entry asks for must survive a rewrite with their attributes, or saving one
  // value would lose the others.
  EXPECT_NE(File("game.prf").find("\t<Unknown kind=\"x\">kept</Unknown>\r\n"), std::string::npos);
}

TEST_F(Prefs, ForeignDocumentIsNotOverwritten) {
  const std::string foreign = "<Other><Volume>1</Volume></Other>";
  WriteFile("game.prf", foreign);
  int32_t volume = 0;
  EXPECT_TRUE(prefs_->GetPref(db_, &kVolume, volume));
  // The root is not DataGroups, so the 1 stored under it is ignored and the default is given.
  EXPECT_EQ(volume, 7);
  EXPECT_FALSE(prefs_->FlushPrefs(db_));
  // Ending the manager must not write the database either, nor leave text behind in a temporary
  // file.
  Restart();
  EXPECT_EQ(File("game.prf"), foreign);
  EXPECT_EQ(File("game.prf.tmp"), "");
}

TEST_F(Prefs, LockModeIsRestored) {
  for (ZvXml::LockMode mode : {0, 1}) {
    ZvXml::SetLockMode(mode);
    EXPECT_TRUE(prefs_->SetPref(db_, &kVolume, 4));
    EXPECT_EQ(ZvXml::GetLockMode(), mode);
  }
  // The mode is shared by the whole process, so it goes back to locked for whatever runs next.
  ZvXml::SetLockMode(1);
}

TEST_F(Prefs, BaseManagerStoresNothing) {
  ZVPrefsManager::SetInstance(new ZVPrefsManager);
  ZVPrefsManager* base = ZVPrefsManager::Instance();
  int32_t v = 0;
  EXPECT_FALSE(base->SetPref(db_, &kVolume, 1));
  EXPECT_FALSE(base->GetPref(db_, &kVolume, v));
  // With nothing kept there is nothing to write, so the flush succeeds although setting and
  // getting fail.
  EXPECT_TRUE(base->FlushPrefs(db_));
}

}  // namespace
