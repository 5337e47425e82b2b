#include "questdata.h"

#include <cstring>

#include "zvfourcc.h"
#include "zvstring.h"

namespace {

// The old quests of this edition: their short names and quest ids.
struct OldQuest {
  const char* shortName;
  uint32_t id;
};

constexpr OldQuest kOldQuests[] = {
    {"ZUDORURI_ZORIZOR", ZVMakeID("VAMP")},
};

}  // namespace

uint32_t QuestData::ConvertFromShortName(const ZVString& name) {
  for (const OldQuest& quest : kOldQuests) {
    const auto length = static_cast<int32_t>(std::strlen(quest.shortName));
    if (name.length() == length && name.compareTo(quest.shortName) == 0) return quest.id;
  }
  return name.toZVID();
}
