// The game's INI keys: the keyword table, what each key sets, and where the
// INI text comes from (the GOPT text of "miscdata.vrk", then the "-inifile"
// file).

#include "gsinifile.h"

#include <cstring>
#include <memory>

#include "ge_datapaths.h"
#include "ge_vrkloadlist.h"
#include "gplcatalog.h"
#include "gs_figurecost.h"
#include "gs_gameservices.h"
#include "gs_isogameview.h"
#include "gs_messagemanager.h"
#include "gs_prefs.h"
#include "gs_unitkinds.h"
#include "questdata.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvstring.h"

// Turns INI keywords and their values into game settings. GS_ProcessINIFiles reads the text stored
// in the library first and a settings file second, and both pass through GSINIFile. For each word
// Parse looks up a key number in the keyword table, reads a value of the kind that key wants and
// stores it in a global or a singleton; words it does not know go to the base class. Both sources
// write the same places, so the later one wins, and a value that cannot be read leaves the setting
// alone.
int32_t gDiffLimitBeginnerLow = 0;
// The defaults cover 0 to 100 without gap or overlap: 0 to 39, 40 to 79, 80 to 100. Parse sets
// each bound alone and does not compare them, so text that moves this one to 49 must also move the
// advanced low to 50.
int32_t gDiffLimitBeginnerHigh = 39;
int32_t gDiffLimitAdvancedLow = 40;
int32_t gDiffLimitAdvancedHigh = 79;
int32_t gDiffLimitExpertLow = 80;
int32_t gDiffLimitExpertHigh = 100;

namespace {

// Links a row of the keyword table to a case in Parse. The numbers never appear in INI text and
// need only be unique. A new key takes three edits: an enumerator, a table row and a case.
enum GameKey : int32_t {
  KEY_CONSTRUCT_DATA1 = 0,
  KEY_CONSTRUCT_DATA2 = 1,
  KEY_QUEST_DIRECTORY = 2,
  KEY_SAVE_GAME_PATH = 3,
  KEY_GAME_VALUE1 = 4,
  KEY_GAME_VALUE2 = 5,
  KEY_FRAMES_PER_AUTOSAVE = 6,
  KEY_FRAMES_PER_CHECKSUM = 7,
  KEY_EXECUTION_WINDOW = 8,
  KEY_TIME_PER_FRAME = 9,
  KEY_BUNDLE_FACTOR = 10,
  KEY_REPORT_IF_FRAME_LONGER_THAN = 11,
  KEY_TOSS_PLAYER_AFTER = 12,
  KEY_GPL_LINES_PER_FRAME = 13,
  KEY_DEFAULT_CD_VOLUME = 14,
  KEY_DEFAULT_SFX_VOLUME = 15,
  KEY_DEFAULT_VOICE_VOLUME = 16,
  KEY_DEFAULT_TAX_ROUTE = 17,
  KEY_SOUND_VIEW_RADIUS = 18,
  KEY_AUDIBLE_VOLUME_LIMIT = 19,
  KEY_MAX_CONCURRENT_SOUNDS = 20,
  KEY_FRAMES_PER_EXECUTION_ADJUSTMENT = 21,
  KEY_DIFF_BEGINNER_LOW = 22,
  KEY_DIFF_BEGINNER_HIGH = 23,
  KEY_DIFF_ADVANCED_LOW = 24,
  KEY_DIFF_ADVANCED_HIGH = 25,
  KEY_DIFF_EXPERT_LOW = 26,
  KEY_DIFF_EXPERT_HIGH = 27,
  KEY_CACHE_TOTAL = 28,
  KEY_CACHE_TILE_LOW = 29,
  KEY_CACHE_TILE_HIGH = 30,
  KEY_CACHE_WAVE_LOW = 31,
  KEY_CACHE_WAVE_HIGH = 32,
  KEY_CACHE_PERCENT_TOTAL = 33,
  KEY_LANGUAGE = 34,
  KEY_GC_INTERVAL = 35,
  KEY_GC_LRU_LIMIT = 36,
};

// Inclusive: 0 to 12 are accepted, thirteen languages in all.
constexpr int32_t kLastLanguage = 12;

// Serves only the log line for a value of the wrong kind; whole numbers fall to the default
// branch.
const char* KindName(int32_t kind) {
  switch (kind) {
    case INI_VALUE_FIXED:
      return "fixed-point number";
    case INI_VALUE_FLOAT:
      return "real number";
    default:
      return "whole number";
  }
}

// A count the frame timing divides or waits by: below 1 it has no sense.
bool AtLeastOne(const char* keyword, int32_t value, int32_t current) {
  // 1 is the smallest value accepted. The test follows number() behind &&, so it sees only a value
  // that was really read, and its false keeps the assignment from running.
  if (value >= 1) return true;
  // With gTimePerFrame at 50, "TimePerFrame 0" logs that 0 is refused and 50 stays.
  WriteErrLog("GSINIFile: %s %d refused, it stays %d\r\n", keyword, static_cast<int>(value),
              static_cast<int>(current));
  return false;
}

}  // namespace

// Rows need not follow the enum's order, since each carries its own number. The null row ends the
// list and must stay last.
const INITagList gGSINIKeywords[] = {
    {"ConstructData1", KEY_CONSTRUCT_DATA1},
    {"ConstructData2", KEY_CONSTRUCT_DATA2},
    {"QuestDirectory", KEY_QUEST_DIRECTORY},
    {"SaveGamePath", KEY_SAVE_GAME_PATH},
    {"GameValue1", KEY_GAME_VALUE1},
    {"GameValue2", KEY_GAME_VALUE2},
    {"FramesPerAutosave", KEY_FRAMES_PER_AUTOSAVE},
    {"FramesPerChecksum", KEY_FRAMES_PER_CHECKSUM},
    {"ExecutionWindow", KEY_EXECUTION_WINDOW},
    {"TimePerFrame", KEY_TIME_PER_FRAME},
    {"BundleFactor", KEY_BUNDLE_FACTOR},
    {"ReportIfFrameLongerThan", KEY_REPORT_IF_FRAME_LONGER_THAN},
    {"TossPlayerAfter", KEY_TOSS_PLAYER_AFTER},
    {"GPLLinesPerFrame", KEY_GPL_LINES_PER_FRAME},
    {"DefaultCDVolume", KEY_DEFAULT_CD_VOLUME},
    {"DefaultSFXVolume", KEY_DEFAULT_SFX_VOLUME},
    {"DefaultVoiceVolume", KEY_DEFAULT_VOICE_VOLUME},
    {"AudibleVolumeLimit", KEY_AUDIBLE_VOLUME_LIMIT},
    {"MaxConcurrentSounds", KEY_MAX_CONCURRENT_SOUNDS},
    {"DefaultTaxRoute", KEY_DEFAULT_TAX_ROUTE},
    {"SoundViewRadius", KEY_SOUND_VIEW_RADIUS},
    {"FramesPerExecutionAdjustment", KEY_FRAMES_PER_EXECUTION_ADJUSTMENT},
    {"DifficultyLimitBeginnerLow", KEY_DIFF_BEGINNER_LOW},
    {"DifficultyLimitBeginnerHigh", KEY_DIFF_BEGINNER_HIGH},
    {"DifficultyLimitAdvancedLow", KEY_DIFF_ADVANCED_LOW},
    {"DifficultyLimitAdvancedHigh", KEY_DIFF_ADVANCED_HIGH},
    {"DifficultyLimitExpertLow", KEY_DIFF_EXPERT_LOW},
    {"DifficultyLimitExpertHigh", KEY_DIFF_EXPERT_HIGH},
    {"ZVLibCacheTotal", KEY_CACHE_TOTAL},
    {"ZVLibCacheTILELow", KEY_CACHE_TILE_LOW},
    {"ZVLibCacheTILEHigh", KEY_CACHE_TILE_HIGH},
    {"ZVLibCacheWAVELow", KEY_CACHE_WAVE_LOW},
    {"ZVLibCacheWAVEHigh", KEY_CACHE_WAVE_HIGH},
    {"ZVLibCachePercentTotal", KEY_CACHE_PERCENT_TOTAL},
    {"Language", KEY_LANGUAGE},
    {"ZVLibGarbageCollectionInterval", KEY_GC_INTERVAL},
    {"ZVLibGarbageCollectionLRULimit", KEY_GC_LRU_LIMIT},
    {nullptr, 0},
};

// Called with a keyword while mCursor stands at the text after it. The game's own keys return 0
// whether the value was stored or refused; for other words the base class decides the result.
int32_t GSINIFile::Parse(const char* word) {
  int32_t key = 0;
  if (!MatchTag(word, gGSINIKeywords, &key)) return GEINIFile::Parse(word);

  // One holder for all kinds. Each case must use the member that belongs to the kind it asked for,
  // such as fixed after INI_VALUE_FIXED, and only when the read succeeded.
  INIValue value;
  // A value of the wrong kind keeps the setting, with a line naming the key.
  auto read = [&](int32_t kind) {
    // Gets the address of mCursor, so reading the value also moves the parser's position.
    if (ReadValue(&mCursor, nullptr, &value, kind)) return true;
    WriteErrLog("GSINIFile: %s wants a %s, the setting is kept\r\n", word, KindName(kind));
    return false;
  };
  auto number = [&]() { return read(INI_VALUE_INTEGER); };
  switch (key) {
    case KEY_CONSTRUCT_DATA1:
      if (number()) GSConstructData::Instance()->constructMargin = value.number;
      break;
    case KEY_CONSTRUCT_DATA2:
      if (read(INI_VALUE_FIXED)) GSConstructData::Instance()->constructValue2 = value.fixed;
      break;
    case KEY_QUEST_DIRECTORY:
      if (read(INI_VALUE_TEXT)) QuestData::SetQuestDirectory(value.text);
      break;
    case KEY_SAVE_GAME_PATH:
      // Nothing keeps a save-game folder: the value is passed over.
      read(INI_VALUE_TEXT);
      break;
    case KEY_GAME_VALUE1:
      if (read(INI_VALUE_FIXED)) blacksmithBonus = value.fixed;
      break;
    case KEY_GAME_VALUE2:
      if (read(INI_VALUE_FIXED)) buildingRefund = value.fixed;
      break;
    case KEY_FRAMES_PER_AUTOSAVE:
      // Both assignments hang on the if through the comma. Naming the key sets gAutosaveConfig
      // whatever the number is, even 0.
      if (number()) gFramesPerAutosave = value.number, gAutosaveConfig = 1;
      break;
    case KEY_FRAMES_PER_CHECKSUM:
      if (number()) gFramesPerChecksum = value.number;
      break;
    case KEY_EXECUTION_WINDOW:
      // The three keys from here to BundleFactor must be at least 1; the frame keys around them
      // take any whole number.
      if (number() && AtLeastOne(word, value.number, gExecutionWindow)) gExecutionWindow = value.number;
      break;
    case KEY_TIME_PER_FRAME:
      if (number() && AtLeastOne(word, value.number, gTimePerFrame)) gTimePerFrame = value.number;
      break;
    case KEY_BUNDLE_FACTOR:
      if (number() && AtLeastOne(word, value.number, gBundleFactor)) gBundleFactor = value.number;
      break;
    case KEY_REPORT_IF_FRAME_LONGER_THAN:
      if (number()) gReportIfFrameLongerThan = value.number;
      break;
    case KEY_TOSS_PLAYER_AFTER:
      if (number()) gTossPlayerAfter = value.number;
      break;
    case KEY_GPL_LINES_PER_FRAME:
      if (number()) g_CurrentGplInstructionsPerFrame = value.number;
      break;
    case KEY_DEFAULT_CD_VOLUME:
      // Sets the preference's default, not a global of its own; the other volume and sound limit
      // keys below do likewise.
      if (number()) GS_SetPrefDefault(kPrefCDVolume, value.number);
      break;
    case KEY_DEFAULT_SFX_VOLUME:
      if (number()) GS_SetPrefDefault(kPrefSFXVolume, value.number);
      break;
    case KEY_DEFAULT_VOICE_VOLUME:
      if (number()) GS_SetPrefDefault(kPrefVoiceVolume, value.number);
      break;
    case KEY_AUDIBLE_VOLUME_LIMIT:
      if (number()) GS_SetPrefDefault(kPrefAudibleVolumeLimit, value.number);
      break;
    case KEY_MAX_CONCURRENT_SOUNDS:
      if (number()) GS_SetPrefDefault(kPrefMaxConcurrentSounds, value.number);
      break;
    case KEY_DEFAULT_TAX_ROUTE:
      // Any non-zero number counts as on, so 5 is stored as 1.
      if (number()) gBuildingTaxRouteDefault = value.number != 0 ? 1 : 0;
      break;
    case KEY_SOUND_VIEW_RADIUS:
      if (read(INI_VALUE_FLOAT)) gfSoundViewRadius = value.real;
      break;
    case KEY_FRAMES_PER_EXECUTION_ADJUSTMENT:
      if (number()) gFramesPerExecutionAdjustment = value.number;
      break;
    case KEY_DIFF_BEGINNER_LOW:
      if (number()) gDiffLimitBeginnerLow = value.number;
      break;
    case KEY_DIFF_BEGINNER_HIGH:
      if (number()) gDiffLimitBeginnerHigh = value.number;
      break;
    case KEY_DIFF_ADVANCED_LOW:
      if (number()) gDiffLimitAdvancedLow = value.number;
      break;
    case KEY_DIFF_ADVANCED_HIGH:
      if (number()) gDiffLimitAdvancedHigh = value.number;
      break;
    case KEY_DIFF_EXPERT_LOW:
      if (number()) gDiffLimitExpertLow = value.number;
      break;
    case KEY_DIFF_EXPERT_HIGH:
      if (number()) gDiffLimitExpertHigh = value.number;
      break;
    case KEY_CACHE_TOTAL:
      if (number()) gGameZVLibCache_Total = static_cast<uint32_t>(value.number);
      break;
    case KEY_CACHE_TILE_LOW:
      if (number()) gGameZVLibCache_TILE_Low = static_cast<uint32_t>(value.number);
      break;
    case KEY_CACHE_TILE_HIGH:
      if (number()) gGameZVLibCache_TILE_High = static_cast<uint32_t>(value.number);
      break;
    case KEY_CACHE_WAVE_LOW:
      if (number()) gGameZVLibCache_WAVE_Low = static_cast<uint32_t>(value.number);
      break;
    case KEY_CACHE_WAVE_HIGH:
      if (number()) gGameZVLibCache_WAVE_High = static_cast<uint32_t>(value.number);
      break;
    case KEY_CACHE_PERCENT_TOTAL:
      if (number()) gGameZVLibCache_PercentTotal = value.number;
      break;
    case KEY_LANGUAGE:
      if (!number()) break;
      // Both ends are checked, so -1 and 13 are refused and the language in use stays.
      if (value.number < 0 || value.number > kLastLanguage) {
        WriteErrLog("GSINIFile: Language %d is none of 0 to %d, it stays %d\r\n", static_cast<int>(value.number),
                    static_cast<int>(kLastLanguage), static_cast<int>(gGS_LanguageInUse));
        break;
      }
      gGS_LanguageInUse = value.number;
      break;
    case KEY_GC_INTERVAL:
      if (number()) gGameZVLibGarbageCollectionInterval = value.number;
      break;
    case KEY_GC_LRU_LIMIT:
      if (number()) gGameZVLibGarbageCollectionLRULimit = value.number;
      break;
    // Every row of the table has its case, so this is reached only if a row is added without one;
    // its value would then be left unread.
    default:
      break;
  }
  return 0;
}

// Reads the settings text held in an open library. A null library or a missing text counts as
// success, since the game can run on defaults; 0 means that the text was there but could not be
// parsed.
int32_t ReadGSINIFile(ZVLibHeader* library) {
  if (library == nullptr) return 1;
  ZVLibManager* libraries = ZVLibManager::Instance();
  ZVLibDataEntry* entry = nullptr;
  // Loaded with an added reference, which DisposeDataHandle below gives back once the bytes are
  // copied.
  void* data = libraries->GetDataHandle(library, ZVMakeID("DATA"), ZVLibKey(ZVMakeID("GOPT")), ZVLIB_BY_ID,
                                        kZVLibLoadAddRef | 1u, &entry);
  // Without a GOPT text the game keys keep their defaults.
  if (data == nullptr) return 1;
  // The resource carries no zero byte of its own; the parser wants one.
  const int32_t size = entry != nullptr ? entry->GetDataSize() : 0;
  // A missing entry or a size of zero or less gives length 0, and so an empty string instead of a
  // failed copy.
  const size_t length = size > 0 ? static_cast<size_t>(size) : 0;
  // One byte longer than the data: a text of 100 bytes takes 101, with the zero at index 100.
  std::unique_ptr<char[]> text(new char[length + 1]);
  if (length != 0) std::memcpy(text.get(), data, length);
  text[length] = 0;
  // Returned before parsing. From here on only the private copy is used, so neither exit below has
  // a reference left to release.
  libraries->DisposeDataHandle(data, true);

  GSINIFile ini;
  if (!ini.Parse_Buffer(text.get())) {
    WriteErrLog("GSINIFile: the GOPT text was not read, the settings keep their defaults\r\n");
    return 0;
  }
  return 1;
}

int32_t ReadGSINIFile(const ZVString& name) {
  // No name means no file to read, which is not an error.
  if (name.length() == 0) return 1;
  GSINIFile ini;
  return ini.Read(name) ? 1 : 0;
}

void GS_ProcessINIFiles() {
  ZVString path;
  // Depends on the local data path, so "-localdata" must have been handled before; GS_ReadSettings
  // sees to that with its first pass.
  MakeLocalDataPath(ZVString("miscdata.vrk"), &path);
  // The library stays open: its resources are read later on.
  ReadGSINIFile(ZVLibManager::Instance()->AddLibrary(path));
  // The default settings file is optional and missing is no fault; a file
  // named by "-inifile" must be there, and its absence is logged.
  const bool isDefault = gINIFileName.compareTo(ZVString("GAMEOPT.INI"), ZVString::ignoreCase) == 0;
  // Read after the library's text, so the file overrides it. Both results are dropped: trouble in
  // either source does not stop the start-up.
  if (!isDefault || ZVLinuxCanOpenForReading(gINIFileName)) ReadGSINIFile(gINIFileName);
}
