// The sound, music, overhead-view, fade and debug built-ins. Sounds and
// music belong to the engine's managers and the unit, fades to the order
// processor, debug text to the script runtime's output; these only read
// the script's cells and pass them on.

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_musicmanager.h"
#include "ge_orders.h"
#include "ge_soundmanager.h"
#include "ge_unit.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplexception.h"
#include "gplparameters.h"
#include "projectfunctions.h"
#include "sounddesc.h"

namespace {

constexpr int32_t kFadeVisible = 0;
constexpr int32_t kFadeGone = 10;
// DebugOut prints outside a traced agent's run only when this comes first.
constexpr int32_t kDebugOutAlways = 911;

// Where a sound comes from and what it plays, once PlaySound has told its
// forms apart.
struct SoundRequest {
  GenUnit* unit = nullptr;
  bool hasUnit = false;  // forms 1 to 4
  uint32_t setID = 0;    // 0: not found
  ZVString phase;
  float modifier = 0.0f;
};

uint32_t FindSoundSet(const ZVString& name) {
  GameDescData* set = gpSoundTypeList ? gpSoundTypeList->FindName(name) : nullptr;
  return set ? set->GetID() : 0;
}

uint32_t FindSoundPhase(const ZVString& name) {
  GameDescData* phase = gpSoundPhaseIDList ? gpSoundPhaseIDList->FindName(name) : nullptr;
  return phase ? phase->GetID() : 0;
}

// The unit type's own sound set; 0 when its description names none the
// list has.
uint32_t OwnSoundSet(GenUnit* unit) {
  CommonUnitDesc_Engine* engine = unit->GetEngineDescPtr();
  const uint32_t id = engine ? engine->mDefaultSoundID : 0;
  return id != 0 && gpSoundTypeList && gpSoundTypeList->Find(id) ? id : 0;
}

float ModifierOf(GplType& value) { return static_cast<float>(value.asFLOAT()); }

// The forms with an agent first: 1 (phase), 2 (phase, float), 3 (set,
// phase), 4 (set, phase, float).
SoundRequest UnitSoundRequest(GTMArgumentReference& cells) {
  SoundRequest request;
  request.hasUnit = true;
  GplAgentRef& agent = GE_ArgAgent(cells, 1, "PlaySound");
  const int32_t count = GE_ArgCount(cells);
  if (count == 2 || (count == 3 && GE_Arg(cells, 3, "PlaySound").isA() == FLOAT)) {
    request.phase = GE_ArgString(cells, 2, "PlaySound");
    if (count == 3) request.modifier = ModifierOf(GE_Arg(cells, 3, "PlaySound"));
    // The unit's own set is its description's: without a unit there is
    // none to play.
    request.unit = agent.GetUnitPtr();
    if (request.unit == nullptr) GE_RaiseLine1("PlaySound() tried to play the sound of a non-existent game-object");
    request.setID = OwnSoundSet(request.unit);
    return request;
  }
  request.setID = FindSoundSet(GE_ArgString(cells, 2, "PlaySound"));
  request.phase = GE_ArgString(cells, 3, "PlaySound");
  if (count >= 4) request.modifier = ModifierOf(GE_Arg(cells, 4, "PlaySound"));
  request.unit = agent.GetUnitPtr();
  return request;
}

}  // namespace

void PlaySound(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  SoundRequest request;
  if (GE_Arg(cells, 1, "PlaySound").isA() == AGENTREF) {
    request = UnitSoundRequest(cells);
  } else {
    request.setID = FindSoundSet(GE_ArgString(cells, 1, "PlaySound"));
    request.phase = GE_ArgString(cells, 2, "PlaySound");
    if (GE_ArgCount(cells) >= 3) {
      // Heard everywhere, but only on the machine of the player named.
      const int32_t player = GE_ArgIntOnly(cells, 3, "PlaySound");
      GE_Level* level = GE_ScriptLevel();
      if (level == nullptr || player != level->GetLocalPlayerID()) request.setID = 0;
      request.modifier = kGESndRangeGlobal;
    }
  }

  const uint32_t phaseID = FindSoundPhase(request.phase);
  if (request.setID != 0 && phaseID != 0) {
    GE_SoundManager* manager = GE_SoundManager::Instance();
    if (request.hasUnit) {
      if (GenUnit* unit = request.unit) {
        // The unit may refuse before it makes a sound: the distance read
        // back afterwards must not be an earlier sound's.
        manager->SetLastSoundDistance(0.0f);
        unit->PlaySnd(phaseID, request.setID, request.modifier);
        GE_Level* level = unit->GetLevel();
        const float distance = manager->GetLastSoundDistance();
        if (level && unit->GetPlayer() == level->GetLocalPlayerID() &&
            (distance == kGESndRangeGlobal || distance == kGESndRangeGlobalLocal))
          SetLastGlobalUnitSoundID(unit->GetID());
      }
    } else if (GE_Sound* sound = manager->Create(request.setID, phaseID, nullptr, request.modifier, false, 0)) {
      sound->Play(nullptr, request.modifier, false);
      sound->Release();
    }
  }
  GE_SetResultBool(cells, true);
}

void PlayMusic(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const int32_t track = GE_ArgIntOnly(cells, 1, "PlayMusic");
  GE_MusicManager* music = GE_MusicManager::Instance();
  music->Queue(track, false);
  music->SetGPLLastPlayTrack(track);
}

void LastMusicTrack(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultInt(cells, GE_MusicManager::Instance()->GetGPLLastPlayTrack());
}

void SetMusicStoppedCallback(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_MusicManager::Instance()->SetGPLMusicStoppedCallback(GE_ArgString(cells, 1, "SetMusicStoppedCallback"));
}

void ShowMinimap(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplAgentRef& agent = GE_ArgAgent(cells, 1, "ShowMinimap");
  const bool show = GE_ArgBool(cells, 2, "ShowMinimap");
  GenUnit* unit = agent.GetUnitPtr();
  if (unit == nullptr) GE_RaiseLine1("ShowMinimap() tried to change visibility of a non-existent game-object");
  unit->ShowOverhead(show);
}

namespace {

void Fade(GTMArgumentReference& cells, const char* name, int32_t level) {
  GplAgentRef& agent = GE_ArgAgent(cells, 1, name);
  const int32_t period = GE_ArgIntOnly(cells, 2, name);
  GenUnit* unit = agent.GetUnitPtr();
  if (unit == nullptr) GE_RaiseLine1("%s() tried to fade a non-existent game-object", name);
  GE_OrderProcessor::Instance()->GiveOrder_Fade(unit, level, period, 0, 0);
}

}  // namespace

void FadeIn(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) { Fade(cells, "FadeIn", kFadeVisible); }

void FadeOut(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) { Fade(cells, "FadeOut", kFadeGone); }

void DebugOut(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  if (!GplAI::GetState(GplAI::AI_TRACING_AGENT)) {
    // Nothing passed reads as the null value, which is no 911.
    GplType* first = GE_ArgOrNull(cells, 1);
    if (first == nullptr || first->isA() != INTEGER || first->asINT() != kDebugOutAlways) return;
  }
  for (int32_t i = 1; i <= GE_ArgCount(cells); ++i)
    GplAI::Output("%s ", GplUtf8(GE_Arg(cells, i, "DebugOut").FormattedValue()).c_str());
  GplAI::Output("\n");
}

void LogOn(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

void LogOff(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

void NoDebugMessages(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {
  GplAI::classState &= ~static_cast<uint32_t>(GplAI::AI_DEBUG_OUTPUT);
}
