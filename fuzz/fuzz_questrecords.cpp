// The quest list's stored records over arbitrary data. The first byte picks
// what the rest is: even, a "questdata.sav" file read by the quest list's
// constructor; odd, a free-style settings record. What reads back whole must
// write and read back the same.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "fuzz_home.h"
#include "questdata.h"
#include "rgs_fuzz_common.h"
#include "rgsfreestyletemplate.h"

namespace {

struct QrSaved {
  std::map<uint32_t, std::pair<int32_t, int32_t>> records;
  bool three;
  uint32_t lastWon;
  bool cinematic;
  bool operator==(const QrSaved&) const = default;
};

QrSaved QrStateOf(const QuestData& quests) {
  QrSaved saved{{}, quests.GetThreeVictoryMessageShown(), quests.GetLastQuestWon(),
                quests.GetVictoryCinematicPlayedFlag()};
  for (const auto& r : quests.GetRecords()) saved.records[r.first] = {r.second.victories, r.second.bestTime};
  return saved;
}

void QrRecordFile(const uint8_t* data, size_t size) {
  const std::string path = FuzzHome() + QuestData::QUESTDATA_FILENAME;
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  QrSaved first;
  {
    QuestData quests;
    first = QrStateOf(quests);
    // Saving writes the current version (a failed read saves the cleared
    // records); it must read back the same.
    if (!quests.UpdateQuestData()) __builtin_trap();
  }
  QuestData again;
  if (!(QrStateOf(again) == first)) __builtin_trap();
}

void QrFreeStyle(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  RGSFreeStyleTemplate record;
  if (rgsfuzz::ReadWith(bytes, [&](ibstream& in) { record.Unserialize(in); }) != 0) return;
  // The option is stored only for the releases 0 and 2.
  if (record.GetRelease() != RGSFreeStyleTemplate::kRelease0 &&
      record.GetRelease() != RGSFreeStyleTemplate::kRelease2)
    return;
  const std::string stored = rgsfuzz::WrittenWith([&](obstream& out) { record.Serialize(out); });
  RGSFreeStyleTemplate copy;
  if (rgsfuzz::ReadWith(stored, [&](ibstream& in) { copy.Unserialize(in); }) != 0) __builtin_trap();
  if (!(copy == record)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMakeHome("fuzz_questrecords");
  if (size < 1 || size > (1u << 20)) return 0;
  if ((data[0] & 1) == 0)
    QrRecordFile(data + 1, size - 1);
  else
    QrFreeStyle(data + 1, size - 1);
  return 0;
}
