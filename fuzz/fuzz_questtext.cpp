// Quest text files over arbitrary data: the bytes as a "*.qdd" file (8-bit,
// or UTF-16 after FF FE) through the quest list's parser, then every text
// it kept read back.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_home.h"
#include "questdata.h"
#include "zvstring.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzMakeHome("fuzz_questtext");
  if (size > 1 << 20) return 0;
  // An exact copy, so a read past the file's bytes is caught.
  std::vector<char> bytes(data, data + size);
  QuestData quests;
  quests.ParseQuestText(bytes.data(), static_cast<int32_t>(bytes.size()));
  int32_t total = 0;
  for (const auto& entry : quests.GetTexts()) {
    const RGSMissionText* text = quests.GetText(entry.first);
    total += text->GetName().length() + text->GetShortDesc().length() + text->GetLongDesc().length();
  }
  return total < 0;
}
