/*
 * Decides when the advisor speaks to the local player. Each Check first asks isThreadTimedout
 * whether its interval has run out, then looks at the game state and hands a sound to PlayAdvice
 * if advice is due. Init takes the interval, and for the treasury the gold limit, from named
 * constants, while Unserialize replaces them with the saved values.
 */
#include "advisorchecks.h"

#include "bstream.h"
#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "ge_soundmanager.h"
#include "gs_player.h"
#include "zvfourcc.h"

namespace {

void PlayAdvice(uint32_t sound) {
  GE_SoundManager::Instance()->PlayLocal(sound, ZVMakeID("GVS5"), false, nullptr);
}

}  // namespace

int32_t Pseudo_LowPriorityThread::Serialize(obstream& out) const {
  out.WriteLONG(kRecordVersion);
  out.WriteLONG(timeout);
  out.WriteLONG(amount);
  out.WriteLONG(lastChecked);
  out.WriteLONG(operative);
  return out.GetError();
}

int32_t Pseudo_LowPriorityThread::Unserialize(ibstream& in) {
  int32_t version = 0;
  if (in.ReadLONG(&version) != 0) return in.GetError();
  // An unknown form has an unknown length: the reader after it would read
  // out of step, so it is an error, not an empty record.
  if (version != kRecordVersion) return kErrBadVersion;
  // The fields are assigned only after all four reads succeed, so a short or damaged record leaves
  // the object as it was.
  int32_t values[4] = {timeout, amount, lastChecked, operative};
  for (int32_t& v : values) in.ReadLONG(&v);
  if (in.GetError() != 0) return in.GetError();
  timeout = values[0];
  amount = values[1];
  lastChecked = values[2];
  operative = values[3] != 0 ? 1 : 0;
  return 0;
}

// More than timeout ticks must pass: with lastFired 500 and timeout 100, tick 600 answers false
// and tick 601 true. A true answer restarts the interval even if the caller then finds nothing to
// say, so call it once per check.
bool Pseudo_LowPriorityThread::isThreadTimedout() {
  if (operative == 0) return false;
  const int32_t now = static_cast<int32_t>(gGameSyncTick);
  lastChecked = now;
  // In 64 bits: a stored lastFired may be anything.
  if (static_cast<int64_t>(now) - lastFired <= timeout) return false;
  lastFired = now;
  return true;
}

Thread_LowTreasury::Thread_LowTreasury()
    : timeoutConstant(ZVString("#advisor_timeout_low_treasury")),
      amountConstant(ZVString("#advisor_trigger_amount_low_treasury")) {}

void Thread_LowTreasury::Init() {
  timeout = timeoutConstant.GetIntegerResult();
  amount = amountConstant.GetIntegerResult();
}

void Thread_LowTreasury::Check() {
  if (!isThreadTimedout()) return;
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  if (player == nullptr) return;
  // Gold equal to the amount stays silent; only less than it gives the advice.
  if (player->Balance(ATTRIB_TotalGold) < amount) PlayAdvice(ZVMakeID("RA09"));
}

Thread_NeedHeroes::Thread_NeedHeroes() : timeoutConstant(ZVString("#advisor_timeout_need_heroes")) {}

void Thread_NeedHeroes::Init() { timeout = timeoutConstant.GetIntegerResult(); }

void Thread_NeedHeroes::Check() {
  if (!isThreadTimedout()) return;
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  GE_Level* level = GS_ServerLevel();
  if (player == nullptr || level == nullptr) return;
  // One hero of the local player ends the check silently. A missing vehicle list counts as having
  // no hero, so the advice plays.
  if (GEUnitList* vehicles = level->UnitList(GS_LIST_VEHICLES)) {
    std::unique_ptr<RWTValOrderedVector<GenUnit*>> units(vehicles->GetUnitListVector());
    for (size_t i = 0; i < units->entries(); ++i) {
      GenUnit* unit = (*units)[i];
      if (unit->GetPlayer() == player->GetIndex() && UnitIsHero(unit)) return;
    }
  }
  PlayAdvice(ZVMakeID("RA11"));
}

Thread_BuildingAvailable::Thread_BuildingAvailable(const char* timeoutName, uint32_t type, uint32_t sound)
    : timeoutConstant(ZVString(timeoutName)), buildingType(type), soundID(sound) {}

void Thread_BuildingAvailable::Init() { timeout = timeoutConstant.GetIntegerResult(); }

void Thread_BuildingAvailable::Check() {
  if (!isThreadTimedout()) return;
  GS_Level* level = dynamic_cast<GS_Level*>(GS_ClientLevel());
  GS_Player* player = GameController::Instance()->GetLocalPlayer();
  if (level == nullptr || player == nullptr) return;
  ZVIDDependencyList missing;
  if (!level->CheckDependencies(player->GetIndex(), buildingType, missing)) return;
  if (level->IsUnitTypeDisabled(buildingType)) return;
  if (player->GetHighestBuildingLevel(buildingType & 0x00FFFFFFu) == 0) PlayAdvice(soundID);
  // Reached once the dependencies are met and the type is enabled, whether or not the sound
  // played, so this advice is given at most once. The earlier returns leave the check operative,
  // and it tries again after the next interval.
  operative = 0;
}

Thread_ElvesAvailable::Thread_ElvesAvailable()
    : Thread_BuildingAvailable("#advisor_timeout_elves_available", ZVMakeID("ABc1"), ZVMakeID("RA02")) {}

Thread_DwarvesAvailable::Thread_DwarvesAvailable()
    : Thread_BuildingAvailable("#advisor_timeout_dwarves_available", ZVMakeID("ABb1"), ZVMakeID("RA03")) {}
