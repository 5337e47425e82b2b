#pragma once
// A free-style game's settings: forces, lairs, region pattern, gold, goal,
// map size, terrain, seed, option and the data release whose free-style
// quest the pattern ids belong to. A value; the map generator never reads
// it. Game logic thread only.
//
// Stored form, version 8 (LONGs little-endian, ids in character order):
// version, friendly, monster, lairs, region, difficulty, difficulty text
// index, gold, goal, goal value, size x, size y, terrain, seed, release,
// option. Older versions: 0 nothing; 1 up to terrain; 2 adds the seed; 3-6
// the seed and release; 7 the seed, option, release. From 8 on the option
// is read only after release 0 or 2; for any other release its four bytes
// stay unread.

#include <cstdint>

#include "zvfourcc.h"
#include "zvpoint.h"

class ibstream;
class obstream;
class ZVString;

class RGSFreeStyleTemplate {
 public:
  // "Rel" and the release number as a byte.
  static constexpr uint32_t kRelease0 = ZVMakeID('R', 'e', 'l', '\0');
  static constexpr uint32_t kRelease2 = ZVMakeID('R', 'e', 'l', '\2');
  static constexpr uint32_t kVersion = 8;

  // The current settings; the shell fills them from the preferences.
  static RGSFreeStyleTemplate globalTemplate;
  static void SetGlobalTemplate(const RGSFreeStyleTemplate& record);

  RGSFreeStyleTemplate();
  // Difficulty and its text index are 0; size is used for x and y.
  RGSFreeStyleTemplate(uint32_t friendlyForce, uint32_t monsterForce, uint32_t offmapLairs,
                       uint32_t regionPattern, int32_t startingGold, int32_t goal,
                       int32_t goalValue, uint32_t terrainID, int32_t size, int32_t seed,
                       int32_t option, uint32_t release);
  // Clears the record, then reads it.
  explicit RGSFreeStyleTemplate(ibstream& in);
  RGSFreeStyleTemplate(const RGSFreeStyleTemplate&) = default;
  RGSFreeStyleTemplate& operator=(const RGSFreeStyleTemplate&) = default;
  bool operator==(const RGSFreeStyleTemplate&) const = default;

  uint32_t GetFriendlyForcePattern() const { return mFriendlyForce; }
  void SetFriendlyForcePattern(uint32_t id) { mFriendlyForce = id; }
  uint32_t GetMonsterForcePattern() const { return mMonsterForce; }
  void SetMonsterForcePattern(uint32_t id) { mMonsterForce = id; }
  uint32_t GetOffmapLairsPattern() const { return mOffmapLairs; }
  void SetOffmapLairsPattern(uint32_t id) { mOffmapLairs = id; }
  uint32_t GetRegionPattern() const { return mRegionPattern; }
  void SetRegionPattern(uint32_t id) { mRegionPattern = id; }
  int32_t GetDifficulty() const { return mDifficulty; }
  void SetDifficulty(int32_t value) { mDifficulty = value; }
  int32_t GetDifficultyStringIndex() const { return mDifficultyStringIndex; }
  void SetDifficultyStringIndex(int32_t index) { mDifficultyStringIndex = index; }
  int32_t GetStartingGold() const { return mStartingGold; }
  void SetStartingGold(int32_t gold) { mStartingGold = gold; }
  int32_t GetGoal() const { return mGoal; }
  void SetGoal(int32_t goal) { mGoal = goal; }
  int32_t GetGoalValue() const { return mGoalValue; }
  void SetGoalValue(int32_t value) { mGoalValue = value; }
  LongPoint GetSize() const { return LongPoint{mSizeX, mSizeY}; }
  void SetSize(LongPoint size) {
    mSizeX = size.x;
    mSizeY = size.y;
  }
  uint32_t GetTerrainID() const { return mTerrainID; }
  void SetTerrainID(uint32_t id) { mTerrainID = id; }
  int32_t GetSeed() const { return mSeed; }
  void SetSeed(int32_t seed) { mSeed = seed; }
  int32_t GetOption() const { return mOption; }
  void SetOption(int32_t option) { mOption = option; }
  uint32_t GetRelease() const { return mRelease; }

  // Code 0: 128, 2: 512, 3: 1024, any other: 256; for x and y.
  static LongPoint ConvertSize(int32_t code);

  // Every field 0, the release release 0.
  void _Clear();
  // Each is true when the stream reports no error afterwards. The reader
  // clears first and stops at the first error.
  bool Serialize(obstream& out) const;
  bool Unserialize(ibstream& in);

  // The shown texts (in-game texts; pattern names from the free-style
  // template of the record's release in the quest list).
  ZVString GetFriendlyForcePatternText() const;
  ZVString GetMonsterForcePatternText() const;
  ZVString GetOffmapLairsPatternText() const;
  ZVString GetRegionPatternText() const;
  ZVString GetDifficultyText() const;
  ZVString GetGoalText() const;
  ZVString GetGoalValueText() const;
  ZVString GetSizeText() const;

 private:
  uint32_t mFriendlyForce;
  uint32_t mMonsterForce;
  uint32_t mOffmapLairs;
  uint32_t mRegionPattern;
  int32_t mDifficulty;
  int32_t mDifficultyStringIndex;
  int32_t mStartingGold;
  int32_t mGoal;
  int32_t mGoalValue;
  int32_t mSizeX;
  int32_t mSizeY;
  uint32_t mTerrainID;
  int32_t mSeed;
  int32_t mOption;
  uint32_t mRelease;
};
