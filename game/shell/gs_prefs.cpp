// The game's preferences and the game-specific start-up and shut-down
// around them.

#include "gs_prefs.h"

#include "builddependencies.h"
#include "buildinglistcontroller.h"
#include "dialogview.h"
#include "equipmentmanager.h"
#include "gamecontroller.h"
#include "gameviewcontroller.h"
#include "ge_datapaths.h"
#include "ge_globaldata.h"
#include "ge_musicmanager.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "gedraweffect.h"
#include "geplayercolors.h"
#include "gplai_imp.h"
#include "gs_cursor.h"
#include "gs_desclists.h"
#include "gs_gameservices.h"
#include "gs_interfaceservices.h"
#include "unitlistcontrollers.h"
#include "gs_messagemanager.h"
#include "gs_orderstack.h"
#include "gs_overheadgameview.h"
#include "gs_unitimg.h"
#include "gs_unitkinds.h"
#include "gsnetworkdata.h"
#include "order_missile.h"
#include "questdata.h"
#include "rgscnstn.h"
#include "rgsfreestyletemplate.h"
#include "rgsmissiontemplate.h"
#include "unitimg.h"
#include "zvapp.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfontstate.h"
#include "zvfourcc.h"
#include "zvprefs.h"
#include "zvsndmanager.h"
#include "zvspritemanager.h"
#include "zvstrtbl.h"

// GameSpecificStartup hands this to the dialog manager as its default language, so a change made
// after start-up no longer reaches that call.
int32_t gGS_LanguageInUse = 0;
int32_t gCinematicVrkNumber = 0;
// Doubles as the fallback of its own read at start-up: if the preference can't be read, the value
// already here stays. SetDisplayOptions writes it back at shutdown.
int32_t gDefaultNetworkProtocol = 3;

namespace {

const char kPrefsDatabase[] = "tolvaneprefs";

// The default of every text entry.
const ZVString kEmptyText;

// A table entry has one default field for both kinds, so a text default is stored as the address
// of a ZVString. That string must live as long as the table, which is why it is a namespace
// constant and not a temporary.
intptr_t Text() { return reinterpret_cast<intptr_t>(&kEmptyText); }

// Not const: the INI's "Default..." keys change the integer defaults
// before the first read.
ZVPrefEntry sPrefs[kPrefCount] = {
    {"LastSaveGameUsed", kZVPrefZVString, 0, Text()},
    {"LastNameUsed", kZVPrefZVString, 0, Text()},
    {"DisplayFlagNames", kZVPrefInteger, 0, 1},
    {"DisplayFlagStats", kZVPrefInteger, 0, 1},
    {"DisplayFlagTerrain", kZVPrefInteger, 0, 1},
    {"BuildingListVerbose", kZVPrefInteger, 0, 1},
    {"BuildingListShowUnavailable", kZVPrefInteger, 0, 0},
    {"SFXVolume", kZVPrefInteger, 0, 80},
    {"VoiceVolume", kZVPrefInteger, 0, 0},
    {"CDVolume", kZVPrefInteger, 0, 0},
    {"HeroListVerbose", kZVPrefInteger, 0, 1},
    {"HeroListSortType", kZVPrefInteger, 0, 2},
    {"SpellFastBook", kZVPrefInteger, 0, 1},
    {"LastSessionNameUsed", kZVPrefZVString, 0, Text()},
    {"HenchmenListSortType", kZVPrefInteger, 0, 2},
    {"BuildingsListSortType", kZVPrefInteger, 0, 2},
    {"ScrollSpeed", kZVPrefInteger, 0, 32},
    {"RGS1", kZVPrefInteger, 0, ZVMakeID("BEGI")},
    {"RGS2", kZVPrefInteger, 0, ZVMakeID("BEGI")},
    {"RGS3", kZVPrefInteger, 0, ZVMakeID("NONE")},
    {"RGS4", kZVPrefInteger, 0, ZVMakeID("RAND")},
    {"RGS5", kZVPrefInteger, 0, 30000},
    {"RGS6", kZVPrefInteger, 0, 0},
    {"RGS7", kZVPrefInteger, 0, 0},
    {"RGS8", kZVPrefInteger, 0, ZVMakeID("GRIT")},
    {"RGS9", kZVPrefInteger, 0, 128},
    {"AutosaveConfig", kZVPrefInteger, 0, 0},
    {"ZoomMessageFlags", kZVPrefInteger, 0, 1},
    {"ProtocolLastUsed", kZVPrefInteger, 0, 3},
    {"WhichCinematic", kZVPrefInteger, 0, 0},
    {"AudibleVolumeLimit", kZVPrefInteger, 0, 0},
    {"MaxConcurrentSounds", kZVPrefInteger, 0, 0},
    {"SoundPlaybackFrequency", kZVPrefInteger, 0, 0},
    {"SoundPlaybackBitsPerSample", kZVPrefInteger, 0, 0},
    {"SoundPlaybackChannels", kZVPrefInteger, 0, 0},
    {"PerformanceValue1", kZVPrefInteger, 0, 0},
};

// Turns an index outside 0 .. kPrefCount - 1 into null, so that the accessors below can answer
// false instead of reading past the table.
const ZVPrefEntry* Entry(int32_t index) { return index >= 0 && index < kPrefCount ? &sPrefs[index] : nullptr; }

// Built on the first call and kept, so a preference can be read at any time without depending on
// the order in which static objects are constructed.
const ZVString& Database() {
  static const ZVString name(kPrefsDatabase);
  return name;
}

// The entry's value, or `fallback` when the database does not answer.
int32_t ReadInt(int32_t index, int32_t fallback = 0) {
  // Two defaults are in play here: the table's own default travels with the entry to the
  // preferences manager, while `fallback` counts only when the whole read fails, for example on a
  // bad index.
  int32_t value = fallback;
  return GS_GetZVPref(index, &value) ? value : fallback;
}

// Autosave choices of the option menu: configuration and frames between saves.
void ApplyAutosaveConfig(int32_t config) {
  // Only 2, 3 and 4 switch autosaving on. Any other number, such as 7 or a stored 1, is turned
  // into 0 with 0 frames, so the value kept in gAutosaveConfig matches the frame count set beside
  // it.
  switch (config) {
    case 2:
      gFramesPerAutosave = 6000;
      break;
    case 3:
      gFramesPerAutosave = 12000;
      break;
    case 4:
      gFramesPerAutosave = 24000;
      break;
    default:
      config = 0;
      gFramesPerAutosave = 0;
      break;
  }
  gAutosaveConfig = config;
}

void ReadDisplayOptions() {
  // The flags are assigned as a whole and not merged, so any bit other than these two is cleared
  // by the read.
  MainFrameController::_displayFlags = (ReadInt(kPrefDisplayFlagNames) != 0 ? MAINFRAME_SHOW_NAMES : 0) |
                                       (ReadInt(kPrefDisplayFlagStats) != 0 ? MAINFRAME_SHOW_HPBARS : 0);
  // The two masks differ only in the bit of value 4: 0x7fffffff - 4 = 0x7ffffffb. Turning terrain
  // off therefore leaves every other view option on.
  GSOverheadGameView::_viewOptions = ReadInt(kPrefDisplayFlagTerrain) != 0 ? 0x7fffffff : 0x7ffffffb;
  BuildingListController::SetDisplayFlags(BuildingListController::kVerbose,
                                          ReadInt(kPrefBuildingListVerbose) != 0);
  BuildingListController::SetDisplayFlags(BuildingListController::kShowUnavailable,
                                          ReadInt(kPrefBuildingListShowUnavailable) != 0);
  Base_UnitListController::SetDisplayFlags(Base_UnitListController::kVerbose, ReadInt(kPrefHeroListVerbose) != 0);
  Base_UnitListController::_heroSortType = ReadInt(kPrefHeroListSortType);
  Base_UnitListController::_henchmenSortType = ReadInt(kPrefHenchmenListSortType);
  Base_UnitListController::_buildingsSortType = ReadInt(kPrefBuildingsListSortType);
}

void ReadVolumes() {
  // Without a sound manager the effects and voice volumes are skipped, but the music volume below
  // is still applied because it goes through a different manager.
  if (ZVSndManager* sound = gpZVSndManager) {
    // The preference is kept on a scale of 0 to 100 and converted to the manager's own scale here.
    // SetDisplayOptions converts back with the same limits, so both places must change together.
    const int32_t sfx = sound->LinearRangeToVolume(ReadInt(kPrefSFXVolume), 0, 100);
    // Numbers 2 and 1 share the one effects preference. Only number 2 is read back when saving, so
    // the two have to be kept equal.
    sound->SetVolume(2, sfx);
    sound->SetVolume(1, sfx);
    sound->SetVolume(6, sound->LinearRangeToVolume(ReadInt(kPrefVoiceVolume), 0, 100));
  }
  // Music is passed on as stored, without the range conversion used above, and SetDisplayOptions
  // saves it the same way.
  GE_MusicManager::Instance()->SetVolume(ReadInt(kPrefCDVolume));
}

void ReadFreeStyleSettings() {
  int32_t v[9];
  // Relies on the nine RGS indices being consecutive and in the order of the table, so that
  // kPrefRGS1 + 4 is RGS5, the starting gold. An entry inserted between them would shift every
  // later argument of the template.
  for (int32_t i = 0; i < 9; ++i) v[i] = ReadInt(kPrefRGS1 + i);
  RGSFreeStyleTemplate::SetGlobalTemplate(RGSFreeStyleTemplate(
      static_cast<uint32_t>(v[0]), static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]),
      static_cast<uint32_t>(v[3]), v[4], v[5], v[6], static_cast<uint32_t>(v[7]), v[8], 0, 0,
      RGSFreeStyleTemplate::kRelease0));
}

// The in-game texts of some languages need shadows on lighter colours.
void SetFontsForLanguage() {
  // The table is loaded only to ask which language the game texts are in. If it can't be loaded,
  // the font threshold keeps its current value.
  ZVStrTbl* texts = ZVStrManager::LoadTable(nullptr, ZVMakeID("GMTX"));
  if (!texts) return;
  // Must be read before the Release below, which gives up this function's hold on the table.
  const int32_t language = texts->GetLanguage();
  texts->Release();
  if (language >= 6 && language <= 9) ZVFontState::SetShadowForeColorBrightnessThreshold(14);
}

}  // namespace

// The checks run from left to right, so a bad index or a null pointer answers false before the
// preferences manager is asked at all. The other overloads follow the same pattern.
bool GS_GetZVPref(int32_t index, int32_t* value) {
  const ZVPrefEntry* entry = Entry(index);
  return entry && value && ZVPrefsManager::Instance()->GetPref(Database(), entry, *value);
}

bool GS_GetZVPref(int32_t index, uint32_t* value) {
  const ZVPrefEntry* entry = Entry(index);
  return entry && value && ZVPrefsManager::Instance()->GetPref(Database(), entry, *value);
}

// The size must be positive; a buffer of 0 bytes is refused because it has no room even for a
// terminator.
bool GS_GetZVPref(int32_t index, char* buffer, int32_t size) {
  const ZVPrefEntry* entry = Entry(index);
  return entry && buffer && size > 0 && ZVPrefsManager::Instance()->GetPref(Database(), entry, buffer, size);
}

bool GS_GetZVPref(int32_t index, ZVString* value) {
  const ZVPrefEntry* entry = Entry(index);
  return entry && value && ZVPrefsManager::Instance()->GetPref(Database(), entry, *value);
}

// Each successful set is flushed at once, so a caller that saves many entries in a row, as
// SetDisplayOptions does, causes one flush per entry. A false result means nothing was flushed.
bool GS_SetZVPref(int32_t index, int32_t value) {
  const ZVPrefEntry* entry = Entry(index);
  if (!entry || !ZVPrefsManager::Instance()->SetPref(Database(), entry, value)) return false;
  ZVPrefsManager::Instance()->FlushPrefs(Database());
  return true;
}

bool GS_SetZVPref(int32_t index, const ZVString* value) {
  const ZVPrefEntry* entry = Entry(index);
  if (!entry || !value || !ZVPrefsManager::Instance()->SetPref(Database(), entry, *value)) return false;
  ZVPrefsManager::Instance()->FlushPrefs(Database());
  return true;
}

// Text entries are left alone because their default is the address of a string; a plain number
// written there would later be used as a pointer. A bad index is ignored without a report.
void GS_SetPrefDefault(int32_t index, int32_t value) {
  if (index >= 0 && index < kPrefCount && sPrefs[index].type == kZVPrefInteger) sPrefs[index].defaultValue = value;
}

// Always returns 1: a preference that can't be read falls back to a value and does not stop the
// start-up. Preferences are applied before the static data, quests and scripts are loaded and
// before the music starts.
int32_t GameSpecificStartup() {
  ZVSpriteManager::SetMaxDarkendPalettes(4);
  ZVDialogManager* dialogs = ZVDialogManager::Instance();
  dialogs->SetOptions(MGR_OPT_LIST_OWN_COLORS | MGR_OPT_LIST_HIGHLIGHT);
  dialogs->SetListHighlightModifier(5);
  ZVDialogManager::SetDefaultLanguage(gGS_LanguageInUse);

  GS_UnitDescManager_Init();
  GS_ActionDescManager_Init();
  GEPlayerColors::Instance()->SetLargeRangeStart(0);
  GEPlayerColors::Instance()->SetLargeRangeEnd(15);

  // The newer entry wins; the older one only where it is all there is.
  ZVString sovereign;
  // Both reads go into the same string, so their order decides which name is used: a successful
  // second read replaces the first.
  GS_GetZVPref(kPrefLastSaveGameUsed, &sovereign);
  GS_GetZVPref(kPrefLastNameUsed, &sovereign);
  if (gpZVEngineGlobalData) gpZVEngineGlobalData->SetSovereignName(sovereign);
  GS_GetZVPref(kPrefLastSessionNameUsed, &gSessionName);

  ReadDisplayOptions();
  ReadVolumes();
  // "FramesPerAutosave" in the INI text overrides the player's choice.
  if (gAutosaveConfig != 1) ApplyAutosaveConfig(ReadInt(kPrefAutosaveConfig));
  // Taken over as the raw number, though SetDisplayOptions writes it back as 0 or 1.
  SpellFastbookController::_isVisible = ReadInt(kPrefSpellFastBook);
  // Passing the current speed as the fallback means a failed read leaves the speed unchanged
  // instead of setting it to 0.
  gScrollSpeedCurrent = ReadInt(kPrefScrollSpeed, gScrollSpeedCurrent);
  ReadFreeStyleSettings();
  gfZoomMessageFlags = ReadInt(kPrefZoomMessageFlags) != 0;
  gDefaultNetworkProtocol = ReadInt(kPrefProtocolLastUsed, gDefaultNetworkProtocol);
  gUIMGParticle_HidePerformanceHogs = ReadInt(kPrefPerformanceValue1);

  GS_OrderProcessor::InstallInstance();
  Unit_SetRevealMapCallback(GS_RevealMapCallbackProc);
  SetExplodeMissileCallback(GS_ExplodeMissileCallbackProc);
  SetEnterBuildingCallback(GS_EnterBuildingCallbackProc);

  Game_StaticData_Load();

  RGSConstantSupport::FillList(GetLocalDataPath());
  GetQuestData()->FillQuestList(QuestData::GetQuestDirectory());
  GetQuestData()->FillQuestText(QuestData::GetQuestDirectory());

  GplAI::Implementation* scripts = GetGplAI_Imp();
  // The old table is unloaded before the new one is put in its place, so between these two lines
  // the scripts still hold a pointer to the unloaded table. Nothing that uses it may run in
  // between.
  UnloadZVStrTbl(scripts->GetAIStringTable());
  scripts->SetAIStringTable(LoadZVStrTbl(nullptr, ZVMakeID("AITX")));

  // Comes after ReadVolumes, so the stored music volume has already been handed to the manager
  // when the track starts.
  GE_MusicManager::Instance()->Play(2, false);
  SetFontsForLanguage();
  return 1;
}

void GameSpecificShutdown() {
  // Unhooked first, before any of the data below is taken down, so a map reveal can't call back
  // into a half-dismantled game.
  Unit_SetRevealMapCallback(nullptr);
  DeleteQuestData();
  BuildDependencies_DeleteTable();
  RGSConstantSupport::_constantsList.clear();
  RGSMission_DeleteInstance();
  RGSConstant_DeleteInstance();

  // The three saves read live state, including the volume held by the music manager, so they stay
  // ahead of the deletions and the music stop below.
  SetLastNameUsed();
  SetLastSessionNameUsed();
  SetDisplayOptions();

  GplAI::Implementation* scripts = GetGplAI_Imp();
  UnloadZVStrTbl(scripts->GetAIStringTable());
  // Clearing the pointer keeps the scripts from holding a table that has just been unloaded.
  scripts->SetAIStringTable(nullptr);
  // Its name tables go back while the libraries are open: at the
  // program's exit they would be gone.
  EquipmentManager::DeleteInstance();

  GSMessageManager::DeleteInstance();
  GameController::DeleteInstance();
  DialogViewManager::DeleteInstance();
  GE_MusicManager::Instance()->Stop(false);
  GEDrawEffect::ReleaseStatic();
  GEPlayerColors::SetInstance(nullptr);
}

// Without the engine's global data there is no name to save, and the stored one stays as it was.
void SetLastNameUsed() {
  if (gpZVEngineGlobalData) GS_SetZVPref(kPrefLastNameUsed, &gpZVEngineGlobalData->GetSovereignName());
}

void SetLastSessionNameUsed() { GS_SetZVPref(kPrefLastSessionNameUsed, &gSessionName); }

// The reverse of the reads in GameSpecificStartup: it collects the options from the classes and
// globals that hold them while the game runs. An option added to one side needs its counterpart on
// the other, or it is lost between runs.
void SetDisplayOptions() {
  GS_SetZVPref(kPrefDisplayFlagNames, (MainFrameController::_displayFlags & MAINFRAME_SHOW_NAMES) != 0);
  GS_SetZVPref(kPrefDisplayFlagStats, (MainFrameController::_displayFlags & MAINFRAME_SHOW_HPBARS) != 0);
  GS_SetZVPref(kPrefDisplayFlagTerrain,
               (GSOverheadGameView::_viewOptions & GSOverheadGameView::kTexturedTerrain) != 0);
  GS_SetZVPref(kPrefBuildingListVerbose,
               (BuildingListController::_displayFlags & BuildingListController::kVerbose) != 0);
  GS_SetZVPref(kPrefBuildingListShowUnavailable,
               (BuildingListController::_displayFlags & BuildingListController::kShowUnavailable) != 0);

  if (ZVSndManager* sound = gpZVSndManager) {
    int32_t volume = 0;
    // A volume is saved only if the manager can report it; otherwise the earlier preference stays,
    // so a failed query can't store a false 0.
    if (sound->GetVolume(2, &volume)) GS_SetZVPref(kPrefSFXVolume, sound->VolumeToLinearRange(volume, 0, 100));
    if (sound->GetVolume(6, &volume)) GS_SetZVPref(kPrefVoiceVolume, sound->VolumeToLinearRange(volume, 0, 100));
  }
  int32_t music = 0;
  if (GE_MusicManager::Instance()->GetVolume(&music)) GS_SetZVPref(kPrefCDVolume, music);

  GS_SetZVPref(kPrefHeroListVerbose,
               (Base_UnitListController::_displayFlags & Base_UnitListController::kVerbose) != 0);
  GS_SetZVPref(kPrefHeroListSortType, Base_UnitListController::_heroSortType);
  GS_SetZVPref(kPrefSpellFastBook, SpellFastbookController::_isVisible != 0);
  GS_SetZVPref(kPrefHenchmenListSortType, Base_UnitListController::_henchmenSortType);
  GS_SetZVPref(kPrefBuildingsListSortType, Base_UnitListController::_buildingsSortType);
  GS_SetZVPref(kPrefScrollSpeed, gScrollSpeedCurrent);

  const RGSFreeStyleTemplate& freeStyle = RGSFreeStyleTemplate::globalTemplate;
  // The patterns and the terrain are four-character codes held as unsigned numbers. The casts only
  // fit them to the integer preference, and ReadFreeStyleSettings casts them back.
  GS_SetZVPref(kPrefRGS1, static_cast<int32_t>(freeStyle.GetFriendlyForcePattern()));
  GS_SetZVPref(kPrefRGS2, static_cast<int32_t>(freeStyle.GetMonsterForcePattern()));
  GS_SetZVPref(kPrefRGS3, static_cast<int32_t>(freeStyle.GetOffmapLairsPattern()));
  GS_SetZVPref(kPrefRGS4, static_cast<int32_t>(freeStyle.GetRegionPattern()));
  GS_SetZVPref(kPrefRGS5, freeStyle.GetStartingGold());
  GS_SetZVPref(kPrefRGS6, freeStyle.GetGoal());
  GS_SetZVPref(kPrefRGS7, freeStyle.GetGoalValue());
  GS_SetZVPref(kPrefRGS8, static_cast<int32_t>(freeStyle.GetTerrainID()));
  // Only the x extent is stored, as the template is built from a single size number.
  GS_SetZVPref(kPrefRGS9, freeStyle.GetSize().x);

  // Configuration 1 came from the INI text, not from the player.
  if (gAutosaveConfig != 1) GS_SetZVPref(kPrefAutosaveConfig, gAutosaveConfig);
  GS_SetZVPref(kPrefZoomMessageFlags, gfZoomMessageFlags ? 1 : 0);
  GS_SetZVPref(kPrefProtocolLastUsed, gDefaultNetworkProtocol);
  GS_SetZVPref(kPrefPerformanceValue1, gUIMGParticle_HidePerformanceHogs);
}

void InitCinematicPref() { gCinematicVrkNumber = ReadInt(kPrefWhichCinematic, gCinematicVrkNumber); }

// Returns 1 when a CD data path is set at the end and 0 when there is none. A path that is already
// set is kept and no search is made.
int32_t GS_SetupCDPath() {
  ZVString path = GetCDDataPath();
  if (path.length() == 0) {
    // This platform has no medium search: it answers yes and names no
    // folder, which would leave a path relative to wherever the program
    // was started. An empty folder counts as no medium.
    const bool found = ZVApp::Instance()->FindCD(path, "Tolvane\\Data\\cinedata2.dat") != 0;
    if (!found || path.length() == 0) {
      // Stores an explicitly empty path, so a later GetCDDataPath also says that there is no
      // medium.
      SetCDDataPath(ZVString());
      // The game plays from its data folder, so the usual answer here is
      // no fault and must not read like one.
      WriteErrLog(found ? "No CD data path: the local data path serves alone\r\n" : "CD not found\r\n");
      return 0;
    }
    ZVFileSystem* files = ZVFileSystem::Instance();
    // The file searched for lies under Tolvane\Data, so the two folder names are applied to the
    // found path in that order before it is stored.
    files->SetName(path, ZVString("Tolvane"));
    files->SetName(path, ZVString("Data"));
    SetCDDataPath(path);
    // Converted only for the log line, after the path has been stored, because the %s below needs
    // plain bytes.
    path.toUTF8();
    WriteErrLog("CD data path: %s\r\n", path.data());
  }
  return GetCDDataPath().length() != 0;
}
