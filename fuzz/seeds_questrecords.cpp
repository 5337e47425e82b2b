// Writes seeds for fuzz_questrecords: "questdata.sav" files the quest list
// saves itself and two older versions ("0" first), and free-style settings
// records the record writes itself ("1" first).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_home.h"
#include "questdata.h"
#include "rgs_fuzz_common.h"
#include "rgsfreestyletemplate.h"
#include "serialrecord_writer.h"
#include "zvfourcc.h"

namespace {

// The selector goes out as one character, so '0' is the byte 0x30 and the record itself starts at
// offset 1.
void QrWrite(const std::string& path, char selector, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << selector << bytes;
}

// Reads the whole file back from the fuzz home, so FuzzMakeHome has to run first. If the file
// can't be opened, the result is an empty string and the seed holds the selector alone.
std::string QrSavedFile() {
  std::ifstream in(FuzzHome() + QuestData::QUESTDATA_FILENAME, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = std::string(argv[1]) + "/";
  FuzzMakeHome("seeds_questrecords");
  {
    QuestData quests;
    quests.UpdateQuestData();
    // This copy is taken before the victory and best time are set. The calls below change the same
    // object and the next seed reads the file again, so their order decides what each seed holds.
    QrWrite(folder + "records_empty", '0', QrSavedFile());
    quests.SetQuestVictories(2, ZVMakeID("QAAA"));
    quests.SetQuestBestTime(4000, ZVMakeID("QAAA"));
    quests.UpdateQuestData(6000, ZVMakeID("VAMP"));
    quests.SetVictoryCinematicPlayedFlag(true);
    QrWrite(folder + "records_two", '0', QrSavedFile());
  }
  // These words are laid out by hand: six for version 5, but five for version 3, with 0 where this
  // one has VAMP.
  QrWrite(folder + "records_v5", '0', SerialRecordFile(5, {2, 800, 1, 0, ZVMakeID("VAMP"), 1}));
  QrWrite(folder + "records_v3", '0', SerialRecordFile(3, {2, 800, 0, 0, 0}));

  const RGSFreeStyleTemplate defaults;
  QrWrite(folder + "freestyle_default", '1',
          rgsfuzz::WrittenWith([&](obstream& out) { defaults.Serialize(out); }));
  const RGSFreeStyleTemplate chosen(ZVMakeID("HARD"), ZVMakeID("BEGI"), ZVMakeID("NONE"), ZVMakeID("RAND"), 5000, 2,
                                    10, ZVMakeID("SNOW"), 300, 77, 2, RGSFreeStyleTemplate::kRelease2);
  QrWrite(folder + "freestyle_release2", '1',
          rgsfuzz::WrittenWith([&](obstream& out) { chosen.Serialize(out); }));
  return 0;
}
