// The quest list: construction, the player's records and "questdata.sav",
// prerequisites, the quest folder and the quest files.

#include "questdata.h"

#include <cstring>
#include <istream>
#include <vector>

#include "bstream.h"
#include "gamecontroller.h"
#include "memserialblock.h"
#include "rgsfreestyletemplate.h"
#include "rgsstoredfiles.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

// The old quests of this edition: their short names and quest ids.
struct OldQuest {
  const char* shortName;
  uint32_t id;
};

// The row's position is the old quest number: the constructor copies row i into mOldQuests[i] and
// mOldShortNames[i]. The id in row 0 must stay equal to kQuestTextOldQuest0 in questtext.cpp,
// which does the number conversions.
constexpr OldQuest kOldQuests[] = {
    {"ZUDORURI_ZORIZOR", ZVMakeID("VAMP")},
};
static_assert(sizeof(kOldQuests) / sizeof(kOldQuests[0]) == QuestData::kOldQuestCount);

// These four ids share the token space with quest ids in a prerequisite list.
// EvaluateDependencies() tests for them first, so a quest with one of these ids could not serve as
// a prerequisite.
constexpr uint32_t kTokenNone = ZVMakeID("NONE");
constexpr uint32_t kTokenEasy = ZVMakeID("EASY");
constexpr uint32_t kTokenMedium = ZVMakeID("MEDM");
constexpr uint32_t kTokenHard = ZVMakeID("HARD");

// In-game strings of the difficulty names, easy first.
constexpr int32_t kDifficultyStrings = 139;

// A stored record: id, victories and best time.
constexpr int32_t kStoredRecordBytes = 12;

QuestData* gQuestData = nullptr;

// What the evaluation in progress met: shared by all evaluations, which
// therefore never nest.
RWTValOrderedVector<long> gScratchDependencies;
// 0 is easy, 1 medium, 2 hard. It is reset before each evaluation, so a quest whose list names no
// difficulty counts as easy.
int32_t gScratchDifficulty = 0;

}  // namespace

const char* const QuestData::QUESTDATA_FILENAME = "questdata.sav";
// Placeholder until SetQuestDirectory() is called. The path is static, so it outlives
// DeleteQuestData().
ZVString QuestData::_questDirectory("uninitialized_directory_path");

// ---- the record of one quest ----------------------------------------------------------

void SingleQuestData::SerUnserialize(MemSerialBlock& block) {
  // The order of these two calls is the file layout, for reading and writing alike. With the id in
  // front they make up kStoredRecordBytes, so a new field needs that constant and the record
  // version changed too.
  block.Process_long(victories);
  block.Process_long(bestTime);
}

// ---- the singleton --------------------------------------------------------------------

QuestData* GetQuestData() {
  // The first call runs the constructor, which reads the record file and the prerequisites.
  // gQuestData is still null during that time, so nothing called from the constructor may call
  // GetQuestData(), or it would construct again without end.
  if (gQuestData == nullptr) gQuestData = new QuestData;
  return gQuestData;
}

// Pointers obtained earlier become invalid. Because the pointer is reset, the next GetQuestData()
// builds a new object and reads the record file again.
void DeleteQuestData() {
  delete gQuestData;
  gQuestData = nullptr;
}

// ---- construction ---------------------------------------------------------------------

QuestData::QuestData() : mFreeStyle(new RGSFreeStyleTemplate) {
  mLastQuestWon = kNoQuest;
  ClearQuestData();
  for (int32_t i = 0; i < kOldQuestCount; ++i) {
    mOldQuests[i] = kOldQuests[i].id;
    mOldShortNames[i] = ZVString(kOldQuests[i].shortName);
  }
  // The result can be ignored: on every failure the records are left cleared, which is the state
  // of a new player.
  ReadQuestRecords(ZVString(QUESTDATA_FILENAME));
  LoadDependencies();
}

QuestData::~QuestData() = default;

// Resets what the record file holds, plus the current quest and the message flag, which are not
// saved. Templates, texts and prerequisites stay loaded. Files below version 3 store no last quest
// won, so after reading one mLastQuestWon keeps the 1 set here.
void QuestData::ClearQuestData() {
  mRecords.clear();
  mThreeVictoryMessageShown = false;
  mReservedFlag = false;
  mVictoryCinematicPlayed = false;
  mQuestMessageShown = false;
  mCurrentQuest = kNoQuest;
  mLastQuestWon = 1;
}

void QuestData::LoadDependencies() {
  // An empty table comes from the game's data, not from a fault here: the
  // quests then have no prerequisites.
  if (mDependencies.UnSerialize_Resource(ZVMakeID("DATA"), ZVMakeID("QDEP")) == kZVIDDepDataError)
    WriteErrLog("QuestData: the QDEP resource holds no text; no quest has prerequisites\r\n");
}

// ---- the quest folder and the quest files ---------------------------------------------

const ZVString& QuestData::GetQuestDirectory() { return _questDirectory; }

// A null path is treated as an empty one and still goes through the conversion below.
void QuestData::SetQuestDirectory(const char* path) { SetQuestDirectory(ZVString(path ? path : "")); }

// The conversion writes to a local string first, so a caller may pass the reference from
// GetQuestDirectory() without the input changing while it is read.
void QuestData::SetQuestDirectory(const ZVString& path) {
  ZVString native;
  ZVFileSystem::Instance()->PCToNativeFilename(path, &native);
  _questDirectory = native;
}

// Returns the number of files stored, which can exceed the number of templates added: two files
// with the same id count as 2, and the later one replaces the earlier. Templates from a previous
// call are not removed.
int32_t QuestData::FillQuestList(const ZVString& folder) {
  RGSMissionTemplate working;
  int32_t count = 0;
  RGSForEachFolderFile("*.q", folder, [&](const ZVString& native) {
    std::vector<char> bytes;
    if (!ReadWholeFile(native, bytes)) {
      WriteErrLog("FillList, Unable to open %s\r\n", native._trueDataPtr());
      return;
    }
    // Read from memory: the file stream asks the system for every value.
    ZVMemReadBuf buffer(bytes.data(), bytes.size());
    // The stream reads through the buffer, which reads from bytes, so the three must be declared
    // in this order and live until the template has been read.
    std::istream is(&buffer);
    ibstream in(is);
    // The reader leaves the working template as the file before left it;
    // storing that under its id would list a quest twice.
    in >> working;
    if (const int32_t e = in.GetError()) {
      WriteErrLog("FillList, cannot read %s (error %d)\r\n", native._trueDataPtr(), static_cast<int>(e));
      // This leaves only the callback for one file; the remaining files are still read.
      return;
    }
    mTemplates[working.GetQuestID()] = working;
    ++count;
  });
  return count;
}

// An empty file is a success with an empty vector. A negative size or a short read gives false,
// and the vector is then emptied so that no partial content is left for the caller.
bool QuestData::ReadWholeFile(const ZVString& name, std::vector<char>& bytes) {
  bytes.clear();
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Open(name, 0);
  if (handle == -1) return false;
  const int32_t size = fs->Size(handle);
  bool read = size >= 0;
  if (read && size > 0) {
    bytes.resize(static_cast<size_t>(size));
    read = fs->Read(handle, bytes.data(), size) == size;
  }
  fs->Close(handle);
  if (!read) bytes.clear();
  return read;
}

// The result is never null: an unknown id gets one shared default template. Callers must not
// modify that one, since the change would show up for every other unknown id. The lookup adds
// nothing to mTemplates, unlike IsQuest().
RGSMissionTemplate* QuestData::GetTemplate(uint32_t id) {
  static RGSMissionTemplate* const sDefault = new RGSMissionTemplate;
  const auto it = mTemplates.find(ResolveQuestID(id));
  return it != mTemplates.end() ? &it->second : sDefault;
}

// Gives 1 for a quest. For a free-style id the option matters only if it is the current quest:
// option 2 or more gives 2, less gives 0. Other free-style ids give 0. IsQuest() adds a default
// template for an unknown id, so such an id gives 1.
int32_t QuestData::GetGameType(uint32_t id) {
  id = ResolveQuestID(id);
  if (IsQuest(id)) return 1;
  if (id == mCurrentQuest) return mFreeStyle->GetOption() >= 2 ? 2 : 0;
  return 0;
}

// ---- records --------------------------------------------------------------------------

int32_t QuestData::GetQuestVictories(uint32_t id) {
  // Looked up with find, because operator[] would add an empty record that the next save would
  // write to the file.
  const auto it = mRecords.find(ResolveQuestID(id));
  return it != mRecords.end() ? it->second.victories : 0;
}

// Creates the record if there is none. Only memory changes; the file follows at the next
// UpdateQuestData().
void QuestData::SetQuestVictories(int32_t count, uint32_t id) { mRecords[ResolveQuestID(id)].victories = count; }

int32_t QuestData::GetQuestBestTime(uint32_t id) {
  const auto it = mRecords.find(ResolveQuestID(id));
  // -1 means that the quest has no record.
  return it != mRecords.end() ? it->second.bestTime : -1;
}

void QuestData::SetQuestBestTime(int32_t time, uint32_t id) { mRecords[ResolveQuestID(id)].bestTime = time; }

// Counts victories, not quests: one quest won twice and another won once give 3. GetQuestMessage()
// picks its text by this total.
int32_t QuestData::GetTotalVictories() const {
  int32_t total = 0;
  for (const auto& record : mRecords) total += record.second.victories;
  return total;
}

void QuestData::SetVictoryCinematicPlayedFlag(bool played) {
  mVictoryCinematicPlayed = played;
  UpdateQuestData();
}

// Records one victory and saves. A first victory of 900 sets the best time to 900, a later 1200
// leaves it, and 700 lowers it to 700.
void QuestData::UpdateQuestData(int32_t time, uint32_t id) {
  id = ResolveQuestID(id);
  SingleQuestData& record = mRecords[id];
  // Must run before the victory is counted: at 0 victories the stored time was not earned by a
  // win, so the new time is taken without comparing.
  if (record.victories == 0 || time < record.bestTime) record.bestTime = time;
  ++record.victories;
  mLastQuestWon = id;
  UpdateQuestData();
}

// Writes all records and flags, not only what changed, replacing the old file. A failure is logged
// and returned, and the data in memory stays as it is.
bool QuestData::UpdateQuestData() {
  MemSerialBlock block(MemSerialBlock::SERIALIZER);
  SerUnserialize(block);
  const bool written = block.WriteFile(ZVString(QUESTDATA_FILENAME), MSB_FILE_REPLACE);
  if (!written) WriteErrLog("QuestData: cannot write %s\r\n", QUESTDATA_FILENAME);
  return written;
}

// One routine for both directions, so the order of the Process calls is the file format. Reading
// follows the version in the header. A version 4 file, for example, holds one record, two flags,
// the last quest won as an old number, and the cinematic flag; version 5 stores that quest as an
// id, and version 6 replaces the single record with a counted list.
void QuestData::SerUnserialize(MemSerialBlock& block) {
  const bool writing = block.Get_serial_mode() == MemSerialBlock::SERIALIZER;
  const int32_t version = writing ? kRecordVersion : block.Get_current_header_version();
  block.Open_header(version);
  if (version >= 6) {
    int32_t count = static_cast<int32_t>(mRecords.size());
    block.Process_long(count);
    if (writing) {
      for (auto& record : mRecords) {
        // Map keys are const and Process_ulong() takes a variable it can also write to, so the key
        // goes through a copy.
        uint32_t id = record.first;
        block.Process_ulong(id);
        record.second.SerUnserialize(block);
      }
    } else if (block.GetError() == 0) {
      // The count is not trusted: its records must fit in the header.
      if (count < 0 || count > block.Get_current_header_size() / kStoredRecordBytes) {
        // A header of 120 bytes has room for 120 / 12 = 10 records, so a count of 11 ends here.
        // The error set below also keeps the loop from starting.
        WriteErrLog("QuestData: %s holds a bad record count %d\r\n", QUESTDATA_FILENAME, static_cast<int>(count));
        block.SetError(MemSerialBlock::kErrorFormat);
      }
      for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
        uint32_t id = 0;
        block.Process_ulong(id);
        SingleQuestData record;
        record.SerUnserialize(block);
        // If reading fails within this record it is still stored, but the loop then stops and
        // ReadQuestRecords() clears everything.
        mRecords[id] = record;
      }
    }
  } else {
    // Older files kept the record of old quest 0 only.
    SingleQuestData record;
    record.SerUnserialize(block);
    if (block.GetError() == 0) mRecords[ConvertFromOldQuestNum(0)] = record;
  }
  block.Process_bool(mThreeVictoryMessageShown);
  if (version >= 2) block.Process_bool(mReservedFlag);
  if (version == 3 || version == 4) {
    int32_t number = 0;
    block.Process_long(number);
    // Number 0 becomes the id of the old quest; any other number becomes kNoQuest.
    mLastQuestWon = ConvertFromOldQuestNum(number);
  } else if (version >= 5) {
    block.Process_ulong(mLastQuestWon);
  }
  if (version >= 4) block.Process_bool(mVictoryCinematicPlayed);
  block.Close_header();
}

// Clearing first gives defaults to the fields an older version does not store. Clearing again
// after an error drops whatever was read before it, so the result is either the whole file or no
// records.
bool QuestData::ReadQuestRecords(MemSerialBlock& block) {
  ClearQuestData();
  SerUnserialize(block);
  if (block.GetError() == 0) return true;
  WriteErrLog("QuestData: %s cannot be read (error %d); no records\r\n", QUESTDATA_FILENAME,
              static_cast<int>(block.GetError()));
  ClearQuestData();
  return false;
}

bool QuestData::ReadQuestRecords(const ZVString& name) {
  // No file yet is the usual state before the first quest ends: no fault
  // to log.
  if (!ZVLinuxCanOpenForReading(name)) {
    ClearQuestData();
    return false;
  }
  MemSerialBlock block(MemSerialBlock::UNSERIALIZER);
  const int32_t handle = block.ReadFile(name, -1);
  if (handle <= 0) {
    // Missing, or shorter than its byte count.
    ClearQuestData();
    return false;
  }
  // ReadFile() leaves the file open and returns its handle. The content is in the block by now, so
  // the file can be closed before it is parsed.
  ZVFileSystem::Instance()->Close(handle);
  const bool read = ReadQuestRecords(block);
  // The block's memory is released here by hand, and only after ReadQuestRecords() has finished
  // reading from it.
  DeallocMPPtr(block.GetMemoryBlock());
  return read;
}

// ---- prerequisites --------------------------------------------------------------------

bool QuestData::EvaluateDependencies(uint32_t id) {
  gScratchDependencies.clear();
  gScratchDifficulty = 0;
  ZVIDDependencyList work;
  return mDependencies.CheckDependencies(
      ResolveQuestID(id), work, [this](const ZVIDDependencyList& list, ZVIDDependencyQueue& queue, int32_t index) {
        const uint32_t token = list[static_cast<size_t>(index)];
        if (token == kTokenHard) {
          // A difficulty token puts nothing in the queue, so it does not affect whether the quest
          // is ready. If a list names several, the last one evaluated counts.
          gScratchDifficulty = 2;
        } else if (token == kTokenMedium) {
          gScratchDifficulty = 1;
        } else if (token == kTokenEasy) {
          gScratchDifficulty = 0;
        } else if (token == kTokenNone) {
          queue.append(DEP_TRUE);
        } else {
          gScratchDependencies.append(static_cast<long>(token));
          // One victory is enough, and a quest without a record counts as not won.
          queue.append(GetQuestVictories(token) >= 1 ? DEP_TRUE : DEP_FALSE);
        }
      });
}

// The caller gets a copy, since the next evaluation clears the shared list. Whatever the caller's
// list held before is replaced.
void QuestData::GetQuestDependencyList(RWTValOrderedVector<long>& list, uint32_t id) {
  EvaluateDependencies(id);
  list = gScratchDependencies;
}

// The evaluation's result is ignored, so the difficulty is available for quests that are not ready
// yet.
int32_t QuestData::GetQuestDifficulty(uint32_t id) {
  EvaluateDependencies(id);
  return gScratchDifficulty;
}

// The strings lie in sequence, so difficulty 1 reads string 139 + 1 = 140. Values outside 0 to 2
// would pick an unrelated string, hence the check.
ZVString QuestData::GetDifficultyName(int32_t difficulty) {
  ZV_CHECK(difficulty >= 0 && difficulty <= 2);
  return GameController::Instance()->GetInGameString(kDifficultyStrings + difficulty);
}

bool QuestData::IsQuestReady(uint32_t id) { return EvaluateDependencies(id); }

bool QuestData::IsQuestDependency(uint32_t quest, uint32_t other) {
  EvaluateDependencies(quest);
  // The id is resolved and cast in the same way as the tokens were stored, so that the comparison
  // below is between like values.
  const long wanted = static_cast<long>(ResolveQuestID(other));
  for (const long dependency : gScratchDependencies) {
    if (dependency == wanted) return true;
  }
  return false;
}

// ---- old quest numbers ----------------------------------------------------------------

uint32_t QuestData::ConvertFromShortName(const ZVString& name) {
  // Old short names come first, since they are not the text of their ids. The length test demands
  // a full match, so a longer name that merely begins with an old one is taken as id text instead.
  for (const OldQuest& quest : kOldQuests) {
    const auto length = static_cast<int32_t>(std::strlen(quest.shortName));
    if (name.length() == length && name.compareTo(quest.shortName) == 0) return quest.id;
  }
  return name.toZVID();
}
