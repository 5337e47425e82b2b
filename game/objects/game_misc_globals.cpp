/*
 * Registers the script attribute names at start-up, and saves and restores the game's own block of
 * a saved game. Serialize gathers view positions, tracking and the tick into the object, then
 * writes them ahead of the level's data, rewards and music track; Unserialize reads them back in
 * the same order. Fields are told apart by position alone, so both sides must change together,
 * with a new version for a new layout. View data stays in the object's members, while level data
 * goes straight into the level.
 */
#include "game_misc_globals.h"

#include "blkheader.h"
#include "bstream.h"
#include "game_level.h"
#include "gamesynctick.h"
#include "gameviewcontroller.h"
#include "ge_iotranslator.h"
#include "ge_musicmanager.h"
#include "genattribute.h"
#include "gs_interfaceservices.h"
#include "gs_miscgamedata.h"
#include "gs_player.h"
#include "gs_recorderrors.h"
#include "isogameview.h"
#include "questdata.h"
#include "rgslairdata.h"
#include "zverror.h"
#include "zvstring.h"

// These stop the build if the name list changes length or the checked identifiers change value.
static_assert(kGSAttributeNameCount == 186, "the vocabulary has 186 names");
static_assert(ATTRIB_HP == 0x0055514Bu);
static_assert(ATTRIB_MagDeltaDodge == 0x6D56514Bu);
static_assert(WizardID == 0x00594241u);

namespace {

struct GSAttributeName {
  const char* name;
  char c1, c2, c3;
  uint8_t index;
};

// The list macro is expanded with this entry macro, which also turns each name into its string, so
// the table follows the list by itself.
#define GS_ATTRIBUTE_ENTRY(name, c1, c2, c3, index) {#name, c1, c2, c3, index},
constexpr GSAttributeName kNames[] = {GS_ATTRIBUTE_NAMES(GS_ATTRIBUTE_ENTRY)};
#undef GS_ATTRIBUTE_ENTRY

// The script loader resolves names through the dictionary, so the names must
// be there before the first script loads; the dictionary makes itself on
// first use, which makes this safe whatever order the initialisers run in.
struct GSAttributeRegistrar {
  GSAttributeRegistrar() { GS_RegisterAttributeNames(); }
} gRegisteredAtStart;

}  // namespace

void GS_RegisterAttributeNames() {
  for (const GSAttributeName& n : kNames) {
    GenAttribute::FindOrInsert(ZVString(n.name), static_cast<uint8_t>(n.c1), static_cast<uint8_t>(n.c2),
                               static_cast<uint8_t>(n.c3), n.index);
  }
}

// ---- the saved game's own block

namespace {

// Fields 4 to 7: view 1's tracking state.
void WriteTracking(obstream& out, const GSMiscSerializedGameData& d) {
  // ReadTracking must read these fields in exactly this order and width.
  out.WriteZVID(d.trackID);
  out.WriteZVID(d.trackType);
  out.WriteLONG(d.trackOffset);
  out.WriteLONG(d.tracking);
  for (uint32_t v : d.trackValues) out.WriteLONG(static_cast<int32_t>(v));
  for (uint32_t id : d.trackIDs) out.WriteZVID(id);
}

void ReadTracking(ibstream& in, GSMiscSerializedGameData& d) {
  in.ReadZVID(&d.trackID);
  in.ReadZVID(&d.trackType);
  in.ReadLONG(&d.trackOffset);
  int32_t tracking = 0;
  in.ReadLONG(&tracking);
  // The flag takes a full LONG in the stream; any nonzero value is brought back to 1.
  d.tracking = tracking != 0 ? 1 : 0;
  for (uint32_t& v : d.trackValues) {
    int32_t value = 0;
    in.ReadLONG(&value);
    v = static_cast<uint32_t>(value);
  }
  for (uint32_t& id : d.trackIDs) in.ReadZVID(&id);
}

void WritePoint(obstream& out, const LongPoint& p) {
  out.WriteLONG(p.x);
  out.WriteLONG(p.y);
}

void ReadPoint(ibstream& in, LongPoint& p) {
  in.ReadLONG(&p.x);
  in.ReadLONG(&p.y);
}

bool MainViewAtHalfScale(const GSGameView* view) {
  auto* iso = view != nullptr ? dynamic_cast<IsoGameView*>(view->GetGameView()) : nullptr;
  // The exact comparison works because 0.5 has an exact float representation; a missing view or
  // one of another class counts as not half scale.
  return iso != nullptr && iso->GetViewScale() == 0.5f;
}

LongPoint EngineViewPos(const GSGameView* view) {
  return view != nullptr && view->GetGameView() != nullptr ? view->GetGameView()->ViewPos() : LongPoint{0, 0};
}

// A level only ever holds the game's players; anything else is passed over
// on both sides alike.
GS_Player* GamePlayer(GS_Level* level, int32_t index) { return dynamic_cast<GS_Player*>(level->GetPlayer(index)); }

// Version 4 is refused along with any unlisted number, so a new layout must be added here before
// it can be read.
bool VersionKnown(int32_t version) { return version == 1 || version == 2 || version == 3 || version == 5; }

}  // namespace

GSMiscSerializedGameData* gpGSMiscSerializedGameData = nullptr;

int32_t GSMiscSerializedGameData::Serialize(GameSerializeInfo* info, GS_Level* level) {
  obstream& out = *info->out;
  const uint32_t tag = info->entry != nullptr ? info->entry->tag : 0;
  BLKHeaderEx header(out, tag, 0, kVersion, 0);
  // The header goes out before the body, and CalcLengthAndReWrite goes back over it once the
  // body's length is known. Each path that writes a body must end with that call.
  if (const int32_t error = header.Write()) return error;

  if (gGameviewControllerInstance != nullptr) {
    GSGameView* view1 = gGameviewControllerInstance->FindID(1);
    GSGameView* view0 = gGameviewControllerInstance->FindID(0);
    view1Position = EngineViewPos(view1);
    view0Position = EngineViewPos(view0);
    view0HalfScale =
        MainViewAtHalfScale(view0) ? 1 : 0;
    if (view1 != nullptr) {
      bool on = false;
      view1->SerializeTracking(trackID, trackType, trackOffset, on, trackValues[0], trackValues[1], trackValues[2],
                               trackIDs[0], trackIDs[1], trackIDs[2], trackIDs[3]);
      tracking = on ? 1 : 0;
    }
  } else {
    view0Position = {0, 0};
    view1Position = {0, 0};
    view0HalfScale = 0;
    trackID = 0;
    trackType = 0;
    trackValues[0] = 0;
  }
  gameTick = static_cast<int32_t>(gGameSyncTick);

  WritePoint(out, view0Position);
  WritePoint(out, view1Position);
  out.WriteLONG(gameTick);
  WriteTracking(out, *this);
  if (level == nullptr) {
    // Goal, goal value and quest, so the reader finds what it reads.
    for (int32_t i = 0; i < 3; ++i) out.WriteLONG(0);
    return header.CalcLengthAndReWrite();
  }
  out.WriteLONG(level->GetGoal());
  out.WriteLONG(level->GetGoalValue());
  out.WriteZVID(GetQuestData()->GetCurrentQuest());
  GS_WriteDisabledUnitTypes(&out, *level);
  *info << *level->GetQuestItemInventory();
  level->GetGraves()->Serialize(out);
  for (int32_t i = 0; i < 8; ++i)
    if (GS_Player* player = GamePlayer(level, i)) player->Serialize(level, out);
  RGSLairData::Serialize(out);
  // The reader takes everything from here on by version: flags, scale and the five hit-point
  // values from version 2, rewards and track from version 3.
  out.WriteLONG(level->GS_GetFlags());
  out.WriteLONG(view0HalfScale);
  out.WriteLONG(level->GetHPDeltaPeriod());
  out.WriteLONG(level->GetPoisonInterval());
  out.WriteLONG(level->GetHealingInterval());
  out.WriteLONG(static_cast<int32_t>(level->GetLastHPDeltaTick()));
  out.WriteLONG(level->GetHPDeltaCycle());
  out.WriteLONG(gAttackReward);
  out.WriteLONG(gExploreReward);
  out.WriteLONG(GE_MusicManager::Instance()->GetGPLLastPlayTrack());
  return header.CalcLengthAndReWrite();
}

int32_t GSMiscSerializedGameData::Unserialize(GameUnserializeInfo* info) {
  const int32_t version = info->header.GetVersion();
  if (!VersionKnown(version)) {
    WriteErrLog("Saved game: no layout for a game data block of version %d\r\n", static_cast<int>(version));
    return kGSRecordUnknownVersion;
  }
  ibstream& in = *info->in;
  ReadPoint(in, view0Position);
  ReadPoint(in, view1Position);
  in.ReadLONG(&gameTick);
  ReadTracking(in, *this);
  int32_t goal = 0;
  int32_t goalValue = 0;
  uint32_t quest = 0;
  in.ReadLONG(&goal);
  in.ReadLONG(&goalValue);
  in.ReadZVID(&quest);
  // Checked before the level is touched, so a stream that fails in these leading fields leaves the
  // level as it was.
  if (const int32_t error = in.GetError()) return error;

  auto* level = dynamic_cast<GS_Level*>(static_cast<GE_Level*>(info->target));
  // Without a game level the read still succeeds: the view, tick and tracking members are filled
  // and the rest of the block is left unread.
  if (level == nullptr) return 0;
  level->SetGoal(goal);
  level->SetGoalValue(goalValue);
  if (const int32_t error = GS_ReadDisabledUnitTypes(&in, level)) return error;
  *info >> *level->GetQuestItemInventory();
  if (const int32_t error = in.GetError()) return error;
  if (const int32_t error = level->GetGraves()->Unserialize2(in)) return error;
  for (int32_t i = 0; i < 8; ++i) {
    GS_Player* player = GamePlayer(level, i);
    // Nothing is read for an empty slot, just as Serialize writes nothing for one. The level must
    // therefore already hold players in the same slots as when it was saved, or the following
    // reads shift.
    if (player == nullptr) continue;
    // Only version 5 uses the versioned player record; versions 1 to 3 share the older layout.
    const int32_t error = version == 5 ? player->Unserialize(level, in) : player->Unserialize_Unversioned(level, in);
    if (error != 0) return error;
  }
  if (const int32_t error = RGSLairData::Unserialize(in)) return error;

  bool hasTrack = false;
  int32_t track = kDefaultMusicTrack;
  if (version >= 2) {
    int32_t flags = 0;
    int32_t halfScale = 0;
    // In stream order: period, poison interval, healing interval, last tick and cycle, which is
    // also the argument order of SetHPDeltaState.
    int32_t hp[5] = {};
    in.ReadLONG(&flags);
    in.ReadLONG(&halfScale);
    for (int32_t& v : hp) in.ReadLONG(&v);
    int32_t attack = 0;
    int32_t explore = 0;
    // A version 2 block ends before these values, so its rewards become 0 and the default track
    // plays.
    if (version >= 3) {
      in.ReadLONG(&attack);
      in.ReadLONG(&explore);
      in.ReadLONG(&track);
      hasTrack = true;
    }
    // Applied whole or not at all, like every piece before.
    if (const int32_t error = in.GetError()) return error;
    level->GS_SetFlags(flags);
    view0HalfScale = halfScale != 0 ? 1 : 0;
    level->SetHPDeltaState(hp[0], hp[1], hp[2], static_cast<uint32_t>(hp[3]), hp[4]);
    gAttackReward = attack;
    gExploreReward = explore;
  } else {
    // Version 1 stores no flags. Marking the AI as set up makes a later SetupUnitAI(false) return
    // at once.
    level->GS_SetFlags(GSLEVEL_AI_SETUP);
    view0HalfScale = 0;
    // Takes the period and intervals from the script constants and restarts the tick and cycle at
    // 0, since version 1 saved none of them.
    level->InitHPDeltaPeriod();
    gAttackReward = 0;
    gExploreReward = 0;
  }

  GE_MusicManager* music = GE_MusicManager::Instance();
  // The saved quest is used here only to choose the music callback; a quest without a template
  // gets the quest one.
  const RGSMissionTemplate* mission = GetQuestData()->GetTemplate(quest);
  music->SetGPLMusicStoppedCallback(
      ZVString(mission != nullptr && mission->IsFreestyleTemplate() ? "FreeStyle_Music_Stopped" : "Quest_Music_Stopped"));
  music->Play(track, false);
  // Only blocks from version 3 on carry a track, so for older ones the default is played without
  // being recorded here as the script's last track.
  if (hasTrack) music->SetGPLLastPlayTrack(track);
  return 0;
}
