#pragma once
// The quest list: every quest the player can start, with its template (from
// the quest files "*.q"), its texts (from "*.qdd"), its prerequisites (the
// "DATA"/"QDEP" resource), the player's record for it ("questdata.sav"),
// the current quest, the free-style settings and the quest name and end
// text tables.
//
// One object, made by the first GetQuestData and destroyed by
// DeleteQuestData; it owns its maps, the free-style settings and both string
// tables. Every operation taking a quest id first replaces "CURR" by the
// current quest. Game logic thread only; prerequisite evaluations share one
// scratch list and must not nest.
//
// "questdata.sav" (one serial-block record, every value a 32-bit word):
// header (size, version; 6 when written); from version 6 the record count
// and per record id, victories, best time in ascending id order, before
// that one record (victories, best time) of old quest 0; the three-victory
// flag; from 2 the reserved flag; last quest won (3 and 4 an old quest
// number, from 5 an id); from 4 the cinematic flag; the closing mark.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "rgsmissiontemplate.h"
#include "rw/tvordvec.h"
#include "zviddependencytable.h"
#include "zvstring.h"

class MemSerialBlock;
class RGSFreeStyleTemplate;
class ZVStrTbl;
class ZVToken;

// The player's record of one quest.
class SingleQuestData {
 public:
  int32_t victories = 0;
  int32_t bestTime = 0;  // shortest winning time, milliseconds

  void SerUnserialize(MemSerialBlock& block);
};

class QuestData {
 public:
  static constexpr uint32_t kNoQuest = 0x454E4F4Eu;       // "NONE"
  static constexpr uint32_t kCurrentQuest = 0x52525543u;  // "CURR"
  // The version "questdata.sav" is written with.
  static constexpr int32_t kRecordVersion = 6;
  // Old quest numbers: the one quest of this edition that has one.
  static constexpr int32_t kOldQuestCount = 1;
  static const char* const QUESTDATA_FILENAME;  // "questdata.sav"

  // ---- construction
  // Clears the records, reads "questdata.sav" when there is one and the
  // prerequisites from "DATA"/"QDEP" in the open libraries.
  QuestData();
  // Leaves the string tables alone (they are released by their unloaders).
  ~QuestData();
  QuestData(const QuestData&) = delete;
  QuestData& operator=(const QuestData&) = delete;

  void ClearQuestData();

  // ---- the quest folder and the quest files
  static const ZVString& GetQuestDirectory();
  // Stored as a native path (slashes, lower case).
  static void SetQuestDirectory(const char* path);
  static void SetQuestDirectory(const ZVString& path);
  // Reads every "*.q" of the folder into the templates; a later file with
  // the same quest id replaces the earlier one. Files that cannot be opened
  // or read are logged and skipped. Answers the number stored.
  int32_t FillQuestList(const ZVString& folder);
  // The whole file (looked up like every file); false (bytes empty) when it
  // cannot be opened or read.
  static bool ReadWholeFile(const ZVString& name, std::vector<char>& bytes);
  // The quest's own template, or one shared default for an unknown id.
  RGSMissionTemplate* GetTemplate(uint32_t id);
  // 1 for a quest; for the current quest that is free-style 2 when the
  // settings' option is at least 2, else 0.
  int32_t GetGameType(uint32_t id);

  // ---- the current quest
  uint32_t GetCurrentQuest() const { return mCurrentQuest; }
  void SetCurrentQuest(uint32_t id) { mCurrentQuest = id; }
  // "CURR" stands for the current quest; any other id for itself.
  uint32_t ResolveQuestID(uint32_t id) const { return id == kCurrentQuest ? mCurrentQuest : id; }

  // ---- records
  int32_t GetQuestVictories(uint32_t id);  // 0 without a record
  void SetQuestVictories(int32_t count, uint32_t id);
  int32_t GetQuestBestTime(uint32_t id);  // -1 without a record
  void SetQuestBestTime(int32_t time, uint32_t id);
  int32_t GetTotalVictories() const;
  bool GetVictoryCinematicPlayedFlag() const { return mVictoryCinematicPlayed; }
  void SetVictoryCinematicPlayedFlag(bool played);  // saves
  // Records a victory in time milliseconds and saves.
  void UpdateQuestData(int32_t time, uint32_t id);
  // Saves the records to "questdata.sav"; false when the file was not written.
  bool UpdateQuestData();
  void SerUnserialize(MemSerialBlock& block);
  // Reads the records from a file in the "questdata.sav" form, or from a
  // reader over such a file's block; false (the records and flags cleared)
  // when it is missing, cut short or malformed.
  bool ReadQuestRecords(const ZVString& name);
  bool ReadQuestRecords(MemSerialBlock& block);
  uint32_t GetLastQuestWon() const { return mLastQuestWon; }
  bool GetThreeVictoryMessageShown() const { return mThreeVictoryMessageShown; }
  // The main menu clears it each time it opens.
  void SetQuestMessageShown(bool shown) { mQuestMessageShown = shown; }

  // ---- prerequisites
  // Replaces list by the quest ids the expression names, in order.
  void GetQuestDependencyList(RWTValOrderedVector<long>& list, uint32_t id);
  // The last difficulty marker: 0 easy (also without one), 1 medium, 2 hard.
  int32_t GetQuestDifficulty(uint32_t id);
  // In-game strings 139-141; any other value is a fatal check.
  ZVString GetDifficultyName(int32_t difficulty);
  // False also for an expression the table finds malformed (logged).
  bool IsQuestReady(uint32_t id);
  bool IsQuestDependency(uint32_t quest, uint32_t other);
  const ZVIDDependencyTable& GetDependencyTable() const { return mDependencies; }

  // ---- quest texts
  // Reads every "*.qdd" of the folder into the texts; answers the number of
  // files found. Files that cannot be opened or read are logged and skipped.
  int32_t FillQuestText(const ZVString& folder);
  // A whole file in new pool memory with a zero byte appended; false (and
  // a null buffer) on failure.
  static bool ReadMissionFile(const ZVString& name, char** buffer);
  static ZVString ReadMissionComponent(ZVToken* token);
  static void ReadMissionText(ZVToken* token, RGSMissionText* text);
  // Parses one quest text file's bytes into the texts.
  void ParseQuestText(const char* buffer, int32_t length);
  // The quest's texts, or a shared default record.
  RGSMissionText* GetText(uint32_t id);

  // ---- names and messages
  void LoadQuestNameTable();
  void UnloadQuestNameTable();
  // The results are shared strings the next call overwrites.
  const ZVString& GetQuestName(uint32_t id);
  const ZVString& GetShortName(uint32_t id);
  const ZVString* GetEndString(uint32_t id);  // null without one
  // The main menu's message for the total victories, once per visit.
  bool GetQuestMessage(ZVString& message);

  // ---- identifiers of media
  uint32_t GetIntroVoiceID(uint32_t id);
  uint32_t GetVictoryVoiceID(uint32_t id);
  uint32_t GetMovieID(uint32_t id);
  uint32_t GetQuestPogID(uint32_t id);
  uint32_t GetQuestRoundID(uint32_t id);
  uint32_t GetQuestSegueID(uint32_t id);
  int32_t GetQuestPogIndex(uint32_t id);

  // ---- classification
  // Not a free-style template; an id without a template gets a default one
  // added, so it counts as a quest.
  bool IsQuest(uint32_t id);
  bool IsOriginal(uint32_t id);
  bool IsQuestID(uint32_t id);
  // The smallest id of a free-style template of that release, or "NONE".
  uint32_t GetFreestyleByRelease(uint32_t release);

  // ---- old quest numbers
  static uint32_t ConvertFromOldQuestNum(int32_t number);
  static int32_t ConvertToOldQuestNum(uint32_t id);
  static int32_t ConvertToOldQuestNumFromIDC(uint32_t id);
  // The quest a quest file's short name stands for: "VAMP" for the one old
  // quest's name "ZUDORURI_ZORIZOR" (same length and characters, in the
  // name's own character width), otherwise ZVString::toZVID of the name.
  static uint32_t ConvertFromShortName(const ZVString& name);

  // ---- listings for editing
  RWTValOrderedVector<ZVString> GetDepForcePatterns(uint32_t patternId);
  RWTValOrderedVector<ZVString> GetDepRegionPatterns(uint32_t patternId);

  // ---- the free-style settings
  RGSFreeStyleTemplate& GetFreeStyleTemplate() { return *mFreeStyle; }

  // ---- maps, in ascending id order
  const std::map<uint32_t, SingleQuestData>& GetRecords() const { return mRecords; }
  const std::map<uint32_t, RGSMissionText>& GetTexts() const { return mTexts; }
  const std::map<uint32_t, RGSMissionTemplate>& GetTemplates() const { return mTemplates; }

 private:
  // Evaluates the quest's expression, filling the scratch list and
  // difficulty; false for a malformed one.
  bool EvaluateDependencies(uint32_t id);
  void LoadDependencies();

  uint32_t mOldQuests[kOldQuestCount];
  ZVIDDependencyTable mDependencies;
  ZVString mOldShortNames[kOldQuestCount];
  std::map<uint32_t, SingleQuestData> mRecords;
  bool mThreeVictoryMessageShown = false;
  bool mReservedFlag = false;  // saved and cleared, read by nothing
  bool mVictoryCinematicPlayed = false;
  bool mQuestMessageShown = false;  // not saved
  std::map<uint32_t, RGSMissionText> mTexts;
  std::map<uint32_t, RGSMissionTemplate> mTemplates;
  uint32_t mCurrentQuest = kNoQuest;
  std::unique_ptr<RGSFreeStyleTemplate> mFreeStyle;
  ZVStrTbl* mEndTextTable = nullptr;
  ZVStrTbl* mQuestNameTable = nullptr;
  uint32_t mLastQuestWon = 1;

  static ZVString _questDirectory;
};

// The quest list, made on first use.
QuestData* GetQuestData();
// Destroys the quest list when there is one.
void DeleteQuestData();
