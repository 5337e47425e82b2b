/*
 * Holds the settings of one free-style game, saves and loads them as a versioned record, and turns
 * them into display text. Unserialize starts from cleared fields and reads what the record's
 * version calls for, so older records leave the later fields cleared. The text getters resolve
 * fixed choices to numbered in-game strings and other identifiers to pattern names in the quest
 * template for mRelease, so GameController and the quest data must be ready before those calls.
 */
#include "rgsfreestyletemplate.h"

#include <cstdint>

#include "bstream.h"
#include "gamecontroller.h"
#include "gs_stringformat.h"
#include "questdata.h"
#include "rgsmissiontemplate.h"
#include "zvstring.h"

RGSFreeStyleTemplate RGSFreeStyleTemplate::globalTemplate;

void RGSFreeStyleTemplate::SetGlobalTemplate(const RGSFreeStyleTemplate& record) { globalTemplate = record; }

RGSFreeStyleTemplate::RGSFreeStyleTemplate()
    : RGSFreeStyleTemplate(ZVMakeID("BEGI"), ZVMakeID("BEGI"), ZVMakeID("NONE"), ZVMakeID("RAND"), 30000, 0,
                           0, ZVMakeID("GRIT"), 128, 0, 0, kRelease0) {}

RGSFreeStyleTemplate::RGSFreeStyleTemplate(uint32_t friendlyForce, uint32_t monsterForce, uint32_t offmapLairs,
                                           uint32_t regionPattern, int32_t startingGold, int32_t goal,
                                           int32_t goalValue, uint32_t terrainID, int32_t size, int32_t seed,
                                           int32_t option, uint32_t release)
    : mFriendlyForce(friendlyForce),
      mMonsterForce(monsterForce),
      mOffmapLairs(offmapLairs),
      mRegionPattern(regionPattern),
      mDifficulty(0),
      mDifficultyStringIndex(0),
      mStartingGold(startingGold),
      mGoal(goal),
      mGoalValue(goalValue),
      mSizeX(size),
      mSizeY(size),
      mTerrainID(terrainID),
      mSeed(seed),
      mOption(option),
      mRelease(release) {}

// The result of Unserialize is not kept here, so a caller learns of a failed read from the
// stream's error state.
RGSFreeStyleTemplate::RGSFreeStyleTemplate(ibstream& in) {
  _Clear();
  Unserialize(in);
}

// Code 0 gives 128, 2 gives 512 and 3 gives 1024; code 1 and any unknown code keep 256.
LongPoint RGSFreeStyleTemplate::ConvertSize(int32_t code) {
  int32_t n = 256;
  if (code == 0) n = 128;
  if (code == 2) n = 512;
  if (code == 3) n = 1024;
  return LongPoint{n, n};
}

// Cleared differs from default-built: the identifiers become 0 rather than BEGI, NONE, RAND or
// GRIT, and both sides of the map become 0.
void RGSFreeStyleTemplate::_Clear() {
  mFriendlyForce = mMonsterForce = mOffmapLairs = mRegionPattern = 0;
  mDifficulty = mDifficultyStringIndex = mStartingGold = mGoal = mGoalValue = 0;
  mSizeX = mSizeY = 0;
  mTerrainID = 0;
  mSeed = mOption = 0;
  mRelease = kRelease0;
}

bool RGSFreeStyleTemplate::Serialize(obstream& out) const {
  out.WriteDWORD(kVersion);
  out.WriteZVID(mFriendlyForce);
  out.WriteZVID(mMonsterForce);
  out.WriteZVID(mOffmapLairs);
  out.WriteZVID(mRegionPattern);
  out.WriteLONG(mDifficulty);
  out.WriteLONG(mDifficultyStringIndex);
  out.WriteLONG(mStartingGold);
  out.WriteLONG(mGoal);
  out.WriteLONG(mGoalValue);
  out.WriteLONG(mSizeX);
  out.WriteLONG(mSizeY);
  out.WriteZVID(mTerrainID);
  out.WriteLONG(mSeed);
  out.WriteZVID(mRelease);
  out.WriteLONG(mOption);
  // Asked once for all the writes, so after a false result the stream may already hold part of the
  // record.
  return out.GetError() == 0;
}

bool RGSFreeStyleTemplate::Unserialize(ibstream& in) {
  _Clear();
  // Errors stick in the stream, so the reads after a failed one leave
  // their fields cleared.
  uint32_t version = 0;
  in.ReadDWORD(&version);
  // With version 0 nothing more is read: the fields stay cleared and the call still returns true.
  if (in.GetError() != 0 || version == 0) return in.GetError() == 0;
  in.ReadZVID(&mFriendlyForce);
  in.ReadZVID(&mMonsterForce);
  in.ReadZVID(&mOffmapLairs);
  in.ReadZVID(&mRegionPattern);
  in.ReadLONG(&mDifficulty);
  in.ReadLONG(&mDifficultyStringIndex);
  in.ReadLONG(&mStartingGold);
  in.ReadLONG(&mGoal);
  in.ReadLONG(&mGoalValue);
  in.ReadLONG(&mSizeX);
  in.ReadLONG(&mSizeY);
  in.ReadZVID(&mTerrainID);
  // Version 1 ends at the terrain, 2 adds the seed, 3 to 6 add the release, and 7 puts the option
  // ahead of the release. From 8 on the release is read first, because it decides whether the
  // option is read; otherwise mOption stays 0.
  if (version >= 2) in.ReadLONG(&mSeed);
  if (version == 7) {
    in.ReadLONG(&mOption);
    in.ReadZVID(&mRelease);
  } else if (version >= 3) {
    in.ReadZVID(&mRelease);
    if (version >= 8 && (mRelease == kRelease0 || mRelease == kRelease2)) in.ReadLONG(&mOption);
  }
  return in.GetError() == 0;
}

namespace {

const ZVString& FreeStyleInGameText(int32_t index) { return GameController::Instance()->GetInGameString(index); }

// The difficulty names every force choice may take.
bool FreeStyleDifficultyText(uint32_t id, ZVString* text) {
  if (id == ZVMakeID("BEGI")) *text = FreeStyleInGameText(111);
  else if (id == ZVMakeID("ADVA")) *text = FreeStyleInGameText(112);
  else if (id == ZVMakeID("EXPE")) *text = FreeStyleInGameText(113);
  else return false;
  return true;
}

RGSMissionTemplate* FreeStyleQuestTemplate(uint32_t release) {
  QuestData* quests = GetQuestData();
  return quests->GetTemplate(quests->GetFreestyleByRelease(release));
}

ZVString FreeStyleForceText(uint32_t id, uint32_t release) {
  ZVString text;
  // Tried first, so BEGI, ADVA and EXPE need no quest template, and a force pattern under one of
  // these identifiers would not be reached.
  if (FreeStyleDifficultyText(id, &text)) return text;
  return FreeStyleQuestTemplate(release)->GetForcePattern(id).GetName();
}

}  // namespace

ZVString RGSFreeStyleTemplate::GetFriendlyForcePatternText() const {
  return FreeStyleForceText(mFriendlyForce, mRelease);
}

ZVString RGSFreeStyleTemplate::GetMonsterForcePatternText() const {
  return FreeStyleForceText(mMonsterForce, mRelease);
}

ZVString RGSFreeStyleTemplate::GetOffmapLairsPatternText() const {
  // NONE has its own text for lairs only; as a friendly or monster force it is looked up as a
  // pattern.
  if (mOffmapLairs == ZVMakeID("NONE")) return FreeStyleInGameText(109);
  return FreeStyleForceText(mOffmapLairs, mRelease);
}

ZVString RGSFreeStyleTemplate::GetRegionPatternText() const {
  if (mRegionPattern == ZVMakeID("RAND")) return FreeStyleInGameText(110);
  return FreeStyleQuestTemplate(mRelease)->GetRegionPattern(mRegionPattern).GetName();
}

// Index 0 gives text 115. The sum is made in 64 bits because 2147483647 + 115 does not fit an
// int32_t.
ZVString RGSFreeStyleTemplate::GetDifficultyText() const {
  // Out-of-range indexes meet an empty text, never a wrapped number.
  const int64_t index = int64_t{115} + mDifficultyStringIndex;
  if (index < INT32_MIN || index > INT32_MAX) return ZVString();
  return FreeStyleInGameText(static_cast<int32_t>(index));
}

ZVString RGSFreeStyleTemplate::GetGoalText() const {
  // Goals 0 to 3 take texts 120 to 123; any other goal falls back to 115, the text of difficulty
  // index 0.
  if (mGoal >= 0 && mGoal <= 3) return FreeStyleInGameText(120 + mGoal);
  return FreeStyleInGameText(115);
}

ZVString RGSFreeStyleTemplate::GetGoalValueText() const {
  if (mGoal == 1) return GS_FormatString(FreeStyleInGameText(131), {mGoalValue});
  if (mGoal == 2) return GS_FormatString(FreeStyleInGameText(132), {mGoalValue});
  return ZVString();
}

ZVString RGSFreeStyleTemplate::GetSizeText() const {
  return GS_FormatString(FreeStyleInGameText(130), {mSizeX, mSizeY});
}
