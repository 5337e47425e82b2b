// The engine's INI reader: words, keywords and their value kinds, the
// settings each keyword reaches, the file reader and the limits on sizes
// and counts.

#include "geinifile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_gplpath.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_pathfinder.h"
#include "ge_playdata.h"
#include "ge_vrkloadlist.h"
#include "geplayercolors.h"
#include "gplai.h"
#include "log_capture.h"
#include "tempfolder_fixture.h"
#include "unitimg.h"
#include "zvcdaudio.h"
#include "zvlinuxglobals.h"
#include "zvxml.h"

namespace {

// Turns a setting of any number type into text, so that settings of different types can be
// compared in one list.
template <typename T>
std::string Number(T v) {
  // With %g a float 0.9 reads "0.9", where to_string would give "0.900000". The other types go
  // through int64_t, which holds bool, int32_t and uint32_t values without loss.
  if constexpr (std::is_floating_point_v<T>) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  } else {
    return std::to_string(static_cast<int64_t>(v));
  }
}

// The bar shows where one entry ends: a.vrk and b.vrk give "a.vrk|b.vrk". An empty list gives an
// empty text.
std::string Joined(const std::vector<ZVString>& list) {
  std::string out;
  for (const ZVString& s : list) out += (out.empty() ? "" : "|") + std::string(s.data());
  return out;
}

// Every setting a keyword reaches, as one comparable text per setting.
std::vector<std::string> Settings() {
  const GLLight& l = gPlayDefaultLighting;
  // The expected lists in the two tests that compare all settings follow this order entry by
  // entry, so a setting added here must be added to both at the same place.
  return {
      "scroll " + Number(gScrollSpeedLow) + " " + Number(gScrollSpeedHigh),
      "screen " + Number(gPlayWidth) + "x" + Number(gPlayHeight) + "x" + Number(gPlayDepth),
      "exclusive " + Number(gPlayExclusive),
      "alloc " + Number(gPlayOffAllocType),
      "light " + Number(l.vector.x) + " " + Number(l.vector.y) + " " + Number(l.vector.z) + " " +
          Number(l.contrast) + " " + Number(l.ambient),
      "camera " + Number(gPlayDefaultIsoCameraAngle) + " " + Number(gPlayDefaultMaxSlope),
      "intro " + Number(gPlayDisplayIntro),
      "logging " + Number(gPlayDebug_ExternalLogging),
      "state " + Number(GplAI::classState),
      "colours " + Number(GEPlayerColors::UsePlayerColors()) + " " +
          Number(GEPlayerColors::Instance()->GetUnitRangeStart()) + " " +
          Number(GEPlayerColors::Instance()->GetUnitRangeEnd()),
      "cd audio " + Number(ZVCDAudio::IsEnabled()),
      "path " + Number(GE_PathFinder::Instance()->GetPathHorizon()) + " " +
          Number(GE_PathFinder::Instance()->GetPathLength()),
      "follow " + Number(gCollisionDelay) + " " + Number(gExpandCount),
      "parabola " + Number(gParabolaGravity) + " " + Number(gParabolaAngle),
      "deferred " + Number(gbUseDeferredUnitSpriteLoading),
      "libraries " + Joined(GetVRKLoadList()),
      "scripts " + Joined(GetGplPathList()),
      "local " + std::string(GetLocalDataPath().data()),
      "cd " + std::string(GetCDDataPath().data()),
  };
}

// Each test starts from the settings as they were and leaves them so.
class INIFileTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    Save();
  }
  void TearDown() override {
    Restore();
    TempHomeTest::TearDown();
  }

  // Keeps copies of the settings held in plain variables or behind simple getters. The path
  // finder, the colour range, the two lists and the game-data tree are not copied; Restore drops
  // those, so they come back fresh and not with their earlier contents.
  void Save() {
    mScroll[0] = gScrollSpeedLow, mScroll[1] = gScrollSpeedHigh;
    mScreen[0] = gPlayWidth, mScreen[1] = gPlayHeight, mScreen[2] = gPlayDepth;
    mExclusive = gPlayExclusive, mAlloc = gPlayOffAllocType;
    mLight = gPlayDefaultLighting;
    mCamera[0] = gPlayDefaultIsoCameraAngle, mCamera[1] = gPlayDefaultMaxSlope;
    mIntro = gPlayDisplayIntro, mLogging = gPlayDebug_ExternalLogging;
    mState = GplAI::classState;
    mUseColours = GEPlayerColors::UsePlayerColors();
    mCDAudio = ZVCDAudio::IsEnabled();
    mFollow[0] = gCollisionDelay, mFollow[1] = gExpandCount;
    mParabola[0] = gParabolaGravity, mParabola[1] = gParabolaAngle;
    mDeferred = gbUseDeferredUnitSpriteLoading;
    mLocal = GetLocalDataPath(), mCD = GetCDDataPath();
  }
  void Restore() {
    gScrollSpeedLow = mScroll[0], gScrollSpeedHigh = mScroll[1];
    gPlayWidth = mScreen[0], gPlayHeight = mScreen[1], gPlayDepth = mScreen[2];
    gPlayExclusive = mExclusive, gPlayOffAllocType = mAlloc;
    gPlayDefaultLighting = mLight;
    gPlayDefaultIsoCameraAngle = mCamera[0], gPlayDefaultMaxSlope = mCamera[1];
    gPlayDisplayIntro = mIntro, gPlayDebug_ExternalLogging = mLogging;
    GplAI::classState = mState;
    GEPlayerColors::UsePlayerColors(mUseColours);
    // The range start and end live in the instance, so dropping it brings them back to 0. The use
    // flag set on the line before is static and survives this.
    GEPlayerColors::SetInstance(nullptr);
    ZVCDAudio::Enable(mCDAudio != 0);
    // The next Instance call makes a path finder with the default horizon 1024 and length 10.
    GE_PathFinder::SetInstance(nullptr);
    gCollisionDelay = mFollow[0], gExpandCount = mFollow[1];
    gParabolaGravity = mParabola[0], gParabolaAngle = mParabola[1];
    gbUseDeferredUnitSpriteLoading = mDeferred;
    // Parsing appends to both lists, so without this the names of one case would turn up in the
    // next.
    ClearVRKLoadList();
    ClearGplPathList();
    SetLocalDataPath(mLocal), SetCDDataPath(mCD);
    DeleteXMLGameDataTreeRoot();
  }

  // Expects true even for texts with bad values: a refused value leaves its setting alone but does
  // not fail the parse.
  static void Parse(const char* text) {
    GEINIFile ini;
    EXPECT_TRUE(ini.Parse_Buffer(text));
  }
  // One setting read back after parsing a text, each from the settings as
  // they were.
  struct Case {
    const char* text;
    // A function and not a value, because the setting has to be read after the parse.
    std::string (*setting)();
    const char* expected;
  };
  // Runs each row on its own. Rows that expect a refused value to change nothing name the start-up
  // value, so they hold only while the settings stand at their defaults when the test begins.
  template <size_t N>
  void CheckCases(const Case (&cases)[N]) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      Parse(c.text);
      EXPECT_EQ(c.setting(), c.expected);
      // Needed after each row: "ScrollSpeedLow 12px" leaves 12, and the row after it expects the
      // untouched 32.
      Restore();
    }
  }
  // Hands on the text as it is, with no line end and no zero byte added, which the file reader
  // tests rely on.
  void Put(const std::string& name, const std::string& text) const {
    WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
  }

  int32_t mScroll[2] = {}, mScreen[3] = {}, mExclusive = 0, mAlloc = 0;
  GLLight mLight{};
  int32_t mCamera[2] = {}, mIntro = 0, mLogging = 0;
  uint32_t mState = 0;
  bool mUseColours = true;
  int32_t mCDAudio = 0;
  int32_t mFollow[2] = {}, mParabola[2] = {};
  bool mDeferred = true;
  ZVString mLocal, mCD;
};

// These readers have the signature that the setting member of the case tables needs.
std::string Width() { return Number(gPlayWidth); }
std::string Height() { return Number(gPlayHeight); }
std::string Depth() { return Number(gPlayDepth); }
std::string CDAudio() { return Number(ZVCDAudio::IsEnabled()); }
std::string UseColours() { return Number(GEPlayerColors::UsePlayerColors()); }
std::string ScrollLow() { return Number(gScrollSpeedLow); }
std::string ScrollHigh() { return Number(gScrollSpeedHigh); }
std::string Libraries() { return Joined(GetVRKLoadList()); }
std::string Scripts() { return Joined(GetGplPathList()); }
std::string LocalPath() { return GetLocalDataPath().data(); }
std::string Exclusive() { return Number(gPlayExclusive); }
std::string Alloc() { return Number(gPlayOffAllocType); }
std::string LightX() { return Number(gPlayDefaultLighting.vector.x); }
std::string Ambient() { return Number(gPlayDefaultLighting.ambient); }
// Masks a single bit of the state, so a set flag reads as the bit's own value, 16, and not as 1.
std::string Pseudorandom() { return Number(GplAI::classState & GplAI::AI_PSEUDORANDOM); }
std::string Deferred() { return Number(gbUseDeferredUnitSpriteLoading); }
std::string Horizon() { return Number(GE_PathFinder::Instance()->GetPathHorizon()); }
std::string PathLength() { return Number(GE_PathFinder::Instance()->GetPathLength()); }
std::string ExpandCount() { return Number(gExpandCount); }

TEST_F(INIFileTest, KeywordsReadTheirValuesByKind) {
  // Some rows write twice so that the second write shows. "CDAudio ON CDAudio ENABLED" first sets
  // 1, so the final 0 proves that ENABLED was read and not ignored. In the same way FALSE followed
  // by 5 ends at 1, since a number outside the table is taken as it is and counts as true.
  const Case cases[] = {
      // Keywords ignore case; "=", "," and blanks part a keyword from its value.
      {"pixwidth = 800", Width, "800"},
      {"PixWidth,800", Width, "800"},
      {"PixWidth 800", Width, "800"},
      {"\r\n\t PixWidth\t800\r\n", Width, "800"},
      // A value not in the table leaves the setting; the text goes on after it.
      {"PixDepth 15", Depth, "16"},
      {"PixDepth 15 PixWidth 800", Width, "800"},
      {"PixDepth=15,PixWidth=800", Width, "800"},
      {"PixDepth 32", Depth, "32"},
      // "ENABLED" is 0 and "DISABLED" 1 in the switch table.
      {"CDAudio ON CDAudio ENABLED", CDAudio, "0"},
      {"CDAudio DISABLED", CDAudio, "1"},
      {"CDAudio ON", CDAudio, "1"},
      {"CDAudio true", CDAudio, "1"},
      {"CDAudio 1 CDAudio 0", CDAudio, "0"},
      {"UsePlayerColorPaletteRange FALSE UsePlayerColorPaletteRange 5", UseColours, "1"},
      {"UsePlayerColorPaletteRange false", UseColours, "0"},
      {"PixExclusive FALSE", Exclusive, "0"},
      {"PixAlloc dib", Alloc, "3"},
      {"PixAlloc GDI", Alloc, "2"},
      // A keyword without a value reads none: the next word is a keyword.
      {"OdbcPath PixWidth 800", Width, "800"},
      {"HeightThreshold ConstructBuffer PixWidth 800", Width, "800"},
      // Integers: a sign, the leading digits, held to 32 bits.
      {"ScrollSpeedLow -7", ScrollLow, "-7"},
      {"ScrollSpeedLow +12", ScrollLow, "12"},
      {"ScrollSpeedLow 12px", ScrollLow, "12"},
      {"ScrollSpeedLow x7", ScrollLow, "32"},
      {"ScrollSpeedLow -", ScrollLow, "32"},
      {"ScrollSpeedHigh 99999999999", ScrollHigh, "2147483647"},
      {"ScrollSpeedHigh -99999999999", ScrollHigh, "-2147483648"},
      // A keyword at the end of the text has no value.
      {"ScrollSpeedHigh", ScrollHigh, "64"},
      // Texts: quotes group blanks, a backslash before a line end continues.
      {"LOADVRK a.vrk\nLOADVRK=b.vrk,loadvrk c.vrk", Libraries, "a.vrk|b.vrk|c.vrk"},
      {"LOADVRK part\\\r\none.vrk", Libraries, "partone.vrk"},
      {"LOCALPATH \"my data\"", LocalPath, "my data"},
      {"GPLPATH scripts GPLPATH scripts", Scripts, "scripts|scripts"},
      // Floats: a word that is no finite number leaves the setting.
      {"LightX 0.25", LightX, "0.25"},
      {"LightX -2", LightX, "-2"},
      {"LightX dark", LightX, "0.9"},
      {"LightX nan", LightX, "0.9"},
      {"Ambient inf", Ambient, "0.4"},
      {"GplPseudorandom 1", Pseudorandom, "16"},
      {"GplPseudorandom 1 GplPseudorandom 0", Pseudorandom, "0"},
      {"DeferredSpriteLoading 0", Deferred, "0"},
  };
  CheckCases(cases);
}

TEST_F(INIFileTest, WithoutTheTextTheSettingsHoldTheirDefaults) {
  // CD audio and the path finder are put into a known state here; the other expected values rely
  // on the settings still standing as the program starts with them.
  ZVCDAudio::Enable(false);
  GE_PathFinder::SetInstance(nullptr);
  // The state text is built from the current state with the pseudorandom bit cleared, so it
  // demands that this bit is off and leaves the other bits open.
  const std::vector<std::string> expected = {
      "scroll 32 64",
      "screen 640x480x16",
      "exclusive 1",
      "alloc 2",
      "light 0.9 0.9 1 1.5 0.4",
      "camera 55 55",
      "intro 1",
      "logging 0",
      "state " + Number(GplAI::classState & ~uint32_t{GplAI::AI_PSEUDORANDOM}),
      "colours 1 0 0",
      "cd audio 0",
      "path 1024 10",
      "follow 1000 4",
      "parabola 8 60",
      "deferred 1",
      "libraries ",
      "scripts ",
      "local data",
      "cd ",
  };
  EXPECT_EQ(Settings(), expected);

  // Words that are no keyword, and "MaxZVLibs" with its value, change nothing.
  Parse("MaxZVLibs 12 OdbcPath c:\\odbc\nNoSuchKey 5 # 7 ,,, ==");
  // OdbcPath reads no value, so "c:\odbc" is taken as a keyword of its own, matches none and is
  // passed over, as NoSuchKey is.
  EXPECT_EQ(Settings(), expected);
}

TEST_F(INIFileTest, EveryKeywordReachesItsSetting) {
  Parse(
      "CDPATH /cdrom\nLOCALPATH /games/data\n"
      "PlayerColorPaletteRangeStart 200 PlayerColorPaletteRangeEnd 215\n"
      "ScrollSpeedLow 8 ScrollSpeedHigh 16 PixDepth 8 PixWidth 800 PixHeight 600\n"
      "PixExclusive 0 PixAlloc DIB LightX 1 LightY 0.5 LightZ 2 Contrast 3 Ambient 0.25\n"
      "IsoCameraAngle 40 MaxSlope 30 ShowIntro 0 ExternalLogging TRUE\n"
      "GplPseudorandom 7 CDAudio DISABLED CDVolume 50 PathHorizon 99 RepathLength 3\n"
      "CollisionDelay 250 ExpandCount 9 ParabolaGravity 5 ParabolaAngle 45\n"
      "DeferredSpriteLoading 0 UsePlayerColorPaletteRange 0 LOADVRK x.vrk GPLPATH gpl\n");
  // Nearly each value differs from its default, so a keyword that missed its setting would show.
  // GplPseudorandom 7 sets the same single bit as 1 does. CDVolume has no entry here, so the test
  // only shows that it does not disturb the keywords after it.
  const std::vector<std::string> expected = {
      "scroll 8 16",
      "screen 800x600x8",
      "exclusive 0",
      "alloc 3",
      "light 1 0.5 2 3 0.25",
      "camera 40 30",
      "intro 0",
      "logging 1",
      "state " + Number(mState | GplAI::AI_PSEUDORANDOM),
      "colours 0 200 215",
      "cd audio 1",
      "path 99 3",
      "follow 250 9",
      "parabola 5 45",
      "deferred 0",
      "libraries x.vrk",
      "scripts gpl",
      "local /games/data",
      "cd /cdrom",
  };
  EXPECT_EQ(Settings(), expected);
}

TEST_F(INIFileTest, ScriptFramesAndGameDataFile) {
  Put("game.xml", "<Units><Unit name=\"knight\"/></Units>");
  Parse("GplsPerFrame 7 XmlPath game.xml");
  EXPECT_EQ(GplAI::Instance()->GetGplsPerExecutionFrame(), 7);
  // The root is created on demand, so this check alone does not prove that the file was read; the
  // elements looked up below do.
  ASSERT_NE(GetXMLGameDataTreeRoot(), nullptr);
  ZvXml::Element* units = GetXMLGameDataTreeRoot()->GetChild("Units", 0);
  EXPECT_FALSE(units->IsNull());
  EXPECT_FALSE(units->GetChild("Unit", 0)->IsNull());
  // Restore does not touch the GplAI instance, so it is deleted here, or the 7 scripts per frame
  // would carry over into later tests.
  GplAI::DeleteInstance();
}

TEST_F(INIFileTest, ReadParsesAFileAndSkipsAMissingOne) {
  const std::vector<std::string> before = Settings();
  GEINIFile ini;
  // The answer is true here as well, so Read does not tell a caller whether the file existed.
  // ReadFileToPtr does, by returning null.
  EXPECT_TRUE(ini.Read("missing.ini"));
  EXPECT_EQ(Settings(), before);

  // No line end and no zero byte in the file: the reader adds the zero.
  Put("engine.ini", "PixWidth = 800");
  EXPECT_TRUE(ini.Read("engine.ini"));
  EXPECT_EQ(gPlayWidth, 800);

  // The second argument is the number of zero bytes added after the contents.
  std::unique_ptr<char[]> bytes = GEINIFile::ReadFileToPtr("engine.ini", 3);
  ASSERT_NE(bytes, nullptr);
  // The text has 14 characters, and 14 + 3 = 17. Both strings are built with an explicit length so
  // that the zeros take part in the comparison.
  EXPECT_EQ(std::string(bytes.get(), 17), std::string("PixWidth = 800\0\0\0", 17));
  EXPECT_EQ(GEINIFile::ReadFileToPtr("missing.ini", 1), nullptr);

  Put("empty.ini", "");
  bytes = GEINIFile::ReadFileToPtr("empty.ini", 1);
  // An empty file still gives a block, holding just the added zero, which sets it apart from the
  // null of a missing file.
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(bytes[0], 0);
}

TEST_F(INIFileTest, AWordOverTheLimitIsCutAndLogged) {
  LogCapture log;
  const std::string longName(300, 'a');
  // The first name is 45 characters over the limit of 255 and the last is exactly at it. The
  // keyword between them shows that reading picks up again after the cut word.
  const std::string text = "LOADVRK \"" + longName + "\" PixWidth 800 LOADVRK " + std::string(255, 'b');
  Parse(text.c_str());
  ASSERT_EQ(GetVRKLoadList().size(), 2u);
  EXPECT_EQ(std::string(GetVRKLoadList()[0].data()), std::string(255, 'a'));
  EXPECT_EQ(std::string(GetVRKLoadList()[1].data()), std::string(255, 'b'));
  // The rest of the cut word is passed over, not read as words of its own.
  EXPECT_EQ(gPlayWidth, 800);
  EXPECT_NE(LogCapture::Text().find("cut"), std::string::npos);
  // One log line: the word of exactly 255 characters is whole.
  EXPECT_EQ(LogCapture::Text().find("cut"), LogCapture::Text().rfind("cut"));
}

// The size rows turn on width x height x 4 staying within 2147483647. 100000 x 480 x 4 = 192000000
// passes, 100000 x 100000 x 4 = 40000000000 does not, so whichever of the two keywords comes
// second is refused. With width 1, height 536870911 gives 2147483644 and passes, while one more
// gives 2147483648 and fails.
TEST_F(INIFileTest, SizesAndCountsWithoutSenseAreRefused) {
  const struct {
    const char* text;
    std::string (*setting)();
    const char* expected;
    const char* logged;  // null: accepted without a log line
  } cases[] = {
      {"PixWidth 0", Width, "640", "PixWidth 0"},
      {"PixWidth -640", Width, "640", "PixWidth -640"},
      {"PixHeight 0", Height, "480", "PixHeight 0"},
      {"PixWidth 100000", Width, "100000", nullptr},
      // The height is checked against the width as it now stands.
      {"PixWidth 100000 PixHeight 100000", Height, "480", "PixHeight 100000"},
      {"PixWidth 100000 PixHeight 100000", Width, "100000", "PixHeight 100000"},
      {"PixHeight 100000 PixWidth 100000", Width, "640", "PixWidth 100000"},
      // width x height x 4 up to the largest signed 32-bit size.
      {"PixWidth 1 PixHeight 536870911", Height, "536870911", nullptr},
      {"PixWidth 1 PixHeight 536870912", Height, "480", "PixHeight 536870912"},
      {"RepathLength 0", PathLength, "10", "RepathLength 0"},
      {"RepathLength 1", PathLength, "1", nullptr},
      {"RepathLength 1024", PathLength, "1024", nullptr},
      {"RepathLength 1025", PathLength, "10", "RepathLength 1025"},
      {"RepathLength 2147483647", PathLength, "10", "RepathLength 2147483647"},
      {"ExpandCount -1", ExpandCount, "4", "ExpandCount -1"},
      {"ExpandCount 1", ExpandCount, "1", nullptr},
      // The path finder holds its horizon to its own range.
      {"PathHorizon -1", Horizon, "2", "PathHorizon -1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The rows are worked out from 640 x 480. An accepted 100000 left over from an earlier row
    // would change which sizes the next one may set.
    gPlayWidth = 640, gPlayHeight = 480, gExpandCount = 4;
    // A fresh path finder brings back length 10, the value the refused RepathLength rows expect.
    GE_PathFinder::SetInstance(nullptr);
    // A capture for each row keeps the log line of one row out of the next, which may expect an
    // empty log.
    LogCapture log;
    Parse(c.text);
    EXPECT_EQ(c.setting(), c.expected);
    if (c.logged) {
      EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
    } else {
      // An accepted value must leave the log wholly empty, not just free of its own keyword.
      EXPECT_EQ(LogCapture::Text(), "");
    }
  }
}

TEST(INIMatch, ValueKindsAndTables) {
  // Starts at a value the matches below do not give, so a result that was not written would show.
  int32_t n = -1;
  // "directdraw" gives 2, the value that GDI gives as well.
  EXPECT_TRUE(GEINIFile::MatchTag("directdraw", gINIAllocationTags, &n));
  EXPECT_EQ(n, 2);
  // The first name that matches wins: "TRUE" is 1 in the switch table.
  EXPECT_TRUE(GEINIFile::MatchTag("true", gINISwitchTags, &n));
  EXPECT_EQ(n, 1);
  // The whole word has to match: one letter short or one too many fails, and so does a name that
  // belongs to another table.
  EXPECT_FALSE(GEINIFile::MatchTag("TRU", gINIBooleanTags, &n));
  EXPECT_FALSE(GEINIFile::MatchTag("TRUEE", gINIBooleanTags, &n));
  EXPECT_FALSE(GEINIFile::MatchTag("ON", gINIBooleanTags, &n));
  EXPECT_TRUE(GEINIFile::MatchTag("on", gINIOnOffTags, &n));
  EXPECT_EQ(n, 1);
  // A word that begins like a number reads as a decimal number.
  n = -1;
  // A sign with no digit after it is neither a name nor a number.
  EXPECT_FALSE(GEINIFile::MatchTagOrValue("+x", gINIDepthTags, &n));
  EXPECT_TRUE(GEINIFile::MatchTagOrValue("017", gINIDepthTags, &n));
  // A leading zero does not mean octal, which would give 15. The number also need not be one that
  // the table lists.
  EXPECT_EQ(n, 17);

  zvFixed f{0};
  EXPECT_TRUE(GEINIFile::MatchFixedValue("-1.5", &f));
  // Fixed numbers carry 16 fraction bits: -1.5 x 65536 = -98304, which is -0x18000.
  EXPECT_EQ(f.v, -0x18000);
  {
    LogCapture log;
    // The whole word must be a number here, unlike the integer settings, where "12px" reads as 12.
    EXPECT_FALSE(GEINIFile::MatchFixedValue("1.5x", &f));
  }
  // The refused word leaves the earlier result in place.
  EXPECT_EQ(f.v, -0x18000);

  // A failed value leaves the cursor right after its word; a read one
  // moves it to the next word.
  const char* text = "wide, 12 next";
  const char* cursor = text;
  INIValue value;
  // Integers and texts need no name table, so null stands in its place.
  EXPECT_FALSE(GEINIFile::ReadValue(&cursor, nullptr, &value, INI_VALUE_INTEGER));
  // "wide" takes up offsets 0 to 3, so the cursor rests on the comma.
  EXPECT_EQ(cursor, text + 4);
  cursor = text + 5;
  EXPECT_TRUE(GEINIFile::ReadValue(&cursor, nullptr, &value, INI_VALUE_INTEGER));
  EXPECT_EQ(value.number, 12);
  // Starting at the blank, the reader skips to the number at offset 6 and then moves past the next
  // blank to "next" at 9.
  EXPECT_EQ(cursor, text + 9);
  EXPECT_TRUE(GEINIFile::ReadValue(&cursor, nullptr, &value, INI_VALUE_TEXT));
  EXPECT_STREQ(value.text, "next");
  // After the last word the cursor becomes null, which marks the end of the text; a further read
  // from it fails, as the next line checks.
  EXPECT_EQ(cursor, nullptr);
  EXPECT_FALSE(GEINIFile::ReadValue(&cursor, nullptr, &value, INI_VALUE_TEXT));
}

}  // namespace
