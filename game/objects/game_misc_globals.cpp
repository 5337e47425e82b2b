#include "game_misc_globals.h"

#include "genattribute.h"

static_assert(kGSAttributeNameCount == 186, "the vocabulary has 186 names");
static_assert(ATTRIB_HP == 0x0055514Bu);
static_assert(ATTRIB_MagDeltaDodge == 0x6D56514Bu);
static_assert(WizardID == 0x00594241u);

namespace {

struct GSAttributeName {
  const char* name;
  char c1, c2, c3;
  uint8_t index;
};

#define GS_ATTRIBUTE_ENTRY(name, c1, c2, c3, index) {#name, c1, c2, c3, index},
constexpr GSAttributeName kNames[] = {GS_ATTRIBUTE_NAMES(GS_ATTRIBUTE_ENTRY)};
#undef GS_ATTRIBUTE_ENTRY

// The script loader resolves names through the dictionary, so the names must
// be there before the first script loads; the dictionary makes itself on
// first use, which makes this safe whatever order the initialisers run in.
struct GSAttributeRegistrar {
  GSAttributeRegistrar() { GS_RegisterAttributeNames(); }
} gRegisteredAtStart;

}  // namespace

void GS_RegisterAttributeNames() {
  for (const GSAttributeName& n : kNames) {
    GenAttribute::FindOrInsert(ZVString(n.name), static_cast<uint8_t>(n.c1), static_cast<uint8_t>(n.c2),
                               static_cast<uint8_t>(n.c3), n.index);
  }
}
