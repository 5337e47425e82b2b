#include "game_misc_globals.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "genattribute.h"
#include "zvstring.h"

namespace {

uint32_t IDOf(const char* name) {
  const GenAttribute* a = GenAttribute::Find(ZVString(name));
  return a == nullptr ? 0xFFFFFFFFu : a->GetZVID();
}

size_t DictionarySize() {
  size_t n = 0;
  for (auto it = GenAttribute::Begin(); it != GenAttribute::End(); ++it) ++n;
  return n;
}

// Identifiers written out byte by byte, not through the header's helper.
constexpr uint32_t Raw(uint8_t c1, uint8_t c2, uint8_t c3, uint8_t index) {
  return c1 | c2 << 8 | c3 << 16 | static_cast<uint32_t>(index) << 24;
}

// Runs before main: no test calls the registration before this one looks,
// and every test that drops the dictionary registers again on its way out.
TEST(GameAttributes, RegisteredAtStartWithTheirIdentifiers) {
  struct Case {
    const char* name;
    uint32_t id;
  };
  const Case cases[] = {
      {"ATTRIB_HP", 0x0055514Bu},
      {"ATTRIB_MagDeltaDodge", 0x6D56514Bu},
      {"WizardID", 0x00594241u},
      {"ATTRIB_TotalGold", 0x0050514Bu},
      {"ATTRIB_AgentID", Raw('A', 'E', 0, 0)},
      {"ATTRIB_Controller", Raw('K', 'Q', 0, 3)},
      {"ATTRIB_ResearchHealingPotions", Raw('K', 'Q', 'B', 39)},
      {"ATTRIB_HasEffectAnimateBones", Raw('K', 'Q', 'V', 62)},
      {"ATTRIB_Message_Text_Replace_Str", Raw('K', 'Q', 'M', 64)},
      {"ATTRIB_Lair_History_Mod", Raw('L', 'U', 'C', 10)},
      {"ATTRIB_SC_NAME_CHANGED", Raw('X', 'S', 'C', 13)},
      {"INVENTORY_ITEM_SPECIFIER", Raw('I', 'N', 'V', 0)},
      {"HeliaID", Raw('A', 'B', 'R', 0)},
      {"attrib_hp", 0x0055514Bu},  // scripts name attributes without case
  };
  for (const Case& c : cases) EXPECT_EQ(IDOf(c.name), c.id) << c.name;
  EXPECT_EQ(ATTRIB_HP, 0x0055514Bu);
  EXPECT_EQ(HeliaID, Raw('A', 'B', 'R', 0));
}

TEST(GameAttributes, ExactlyTheListedNamesAndNoGaps) {
  GS_RegisterAttributeNames();
  // The dictionary keeps one entry per identifier: a clash would show as a
  // missing name.
  EXPECT_EQ(DictionarySize(), 186u);
  std::set<std::string> names;
  for (auto it = GenAttribute::Begin(); it != GenAttribute::End(); ++it) {
    char n[64];
    ASSERT_TRUE((*it)->GetName().copyTo(n, sizeof n));
    names.insert(n);
  }
  EXPECT_EQ(names.size(), 186u);

  const uint32_t unregistered[] = {Raw('K', 'Q', 'B', 38), Raw('K', 'Q', 0, 0), Raw('K', 'Q', 'V', 54),
                                   Raw('K', 'Q', 'V', 57), Raw('K', 'Q', 'V', 61), Raw('K', 'Q', 'V', 64),
                                   Raw('K', 'Q', 'V', 99)};
  for (uint32_t id : unregistered) EXPECT_EQ(GenAttribute::Find(id), nullptr) << std::hex << id;
  EXPECT_NE(GenAttribute::Find(Raw('K', 'Q', 'V', 53)), nullptr);
  EXPECT_NE(GenAttribute::Find(Raw('K', 'Q', 'V', 62)), nullptr);
}

TEST(GameAttributes, RegisteringAgainRestoresADroppedDictionary) {
  GenAttribute::DeleteInstance();
  EXPECT_EQ(GenAttribute::Find(ZVString("ATTRIB_HP")), nullptr);
  GS_RegisterAttributeNames();
  GS_RegisterAttributeNames();  // a second run changes nothing
  EXPECT_EQ(DictionarySize(), 186u);
  EXPECT_EQ(IDOf("ATTRIB_Gold"), Raw('K', 'Q', 'U', 2));
  EXPECT_EQ(IDOf("LunordID"), Raw('A', 'B', 'U', 0));
}

}  // namespace
