/*
 * Keeps a list of key codes for each language and compares pressed keys with them. Adding a key
 * brings it to one form, with new-style codes and upper-case letters, before storing it, so that
 * matching can compare plain numbers. Matching and the display text both use the first key stored
 * for the manager's default language. The low 16 bits of a key hold its code and the bits above
 * them the modifiers.
 */
#include "zvdialoghotkey.h"

#include <algorithm>

#include "glt.h"
#include "zvdialogmanager.h"
#include "zvfourcc.h"
#include "zvstring.h"

namespace {

struct KeyPair {
  uint32_t oldCode, newCode;
};

// Old key codes of the first keyboard driver and their input-queue codes;
// the pairs for 0x8001, 0x8003, 0x8005 and 0x8007 stand twice (page and
// diagonal names once had separate rows), so the first one wins.
constexpr KeyPair kKeyTranslation[] = {
    {0x8000, 0xE000}, {0x8001, 0xE001}, {0x8001, 0xE001}, {0x8002, 0xE002}, {0x8003, 0xE003},
    {0x8003, 0xE003}, {0x8004, 0xE004}, {0x8005, 0xE005}, {0x8005, 0xE005}, {0x8006, 0xE006},
    {0x8007, 0xE007}, {0x8007, 0xE007}, {0x8008, 0xE008}, {0x8009, 0xE009}, {0x800A, 0xE00A},
    {0x8010, 0xE010}, {0x8011, 0xE011}, {0x8012, 0xE012}, {0x8013, 0xE013}, {0x8014, 0xE014},
    {0x8015, 0xE015}, {0x8016, 0xE016}, {0x8017, 0xE017}, {0x8018, 0xE018}, {0x8019, 0xE019},
    {0x801A, 0xE01A}, {0x801B, 0xE01B}, {0x801C, 0xE01C}, {0x801D, 0xE01D}, {0x801E, 0xE01E},
};
static_assert(sizeof(kKeyTranslation) / sizeof(kKeyTranslation[0]) == 30);

// Changes only codes below 256 and keeps the modifier bits: 0x00010061 becomes 0x00010041.
uint32_t UpperCode(uint32_t key) {
  if ((key & 0xFFFF) >= 256) return key;
  const auto c = static_cast<uint8_t>(GLT_ToUpper(static_cast<char>(key & 0xFF)));
  return (key & 0xFFFF0000u) | c;
}

}  // namespace

// The reverse of the translation in Add: 0xE00A gives 0x800A, and a key without a row comes back
// unchanged.
uint32_t ZVDialogHotKey_TranslateFuctionKeysToOld(uint32_t key) {
  for (const KeyPair& p : kKeyTranslation)
    if (p.newCode == key) return p.oldCode;
  return key;
}

void ZVDialogHotKey::_CreateHotKeyMap() { mMap = std::make_unique<std::map<uint32_t, std::vector<uint32_t>>>(); }

int32_t ZVDialogHotKey::Add(uint32_t key, uint32_t language) {
  // The Asian keyboards (6-9) never had the old codes.
  if (language <= 5 || (language >= 10 && language <= 12)) {
    for (const KeyPair& p : kKeyTranslation)
      if (p.oldCode == key) {
        key = p.newCode;
        break;
      }
  }
  key = UpperCode(key);
  std::vector<uint32_t>* list = _GetOrCreateKeyList(language);
  // Duplicates are dropped, and the order matters: GetKey answers with the first key added.
  if (list && std::find(list->begin(), list->end(), key) == list->end()) list->push_back(key);
  return 1;
}

uint32_t ZVDialogHotKey::GetKey() const { return GetKey(static_cast<uint32_t>(ZVDialogManager::GetDefaultLanguage())); }

uint32_t ZVDialogHotKey::GetKey(uint32_t language) const {
  const std::vector<uint32_t>* list = _GetKeyList(language);
  return (list && !list->empty()) ? list->front() : 0;
}

bool ZVDialogHotKey::IsMatch(uint32_t pressed) const {
  const uint32_t h = GetKey();
  if (h == 0) return false;
  uint32_t mask = 0xFFFFFFFFu;
  const uint32_t code = h & 0xFFFF;
  // When the hot key does not ask for Shift, a printable code ignores it: a stored "?" matches
  // whether or not Shift was needed to type it. Codes outside 33 to 255 need Shift to agree
  // exactly.
  if (!(h & ZVHOTKEY_SHIFT) && code >= 33 && code <= 255) mask &= ~ZVHOTKEY_SHIFT;
  if ((pressed & 0xFFFF) <= 255) pressed = UpperCode(pressed);
  return h == (pressed & mask);
}

void ZVDialogHotKey::GetDisplayString(ZVString* out) const {
  if (!out) return;
  out->clear();
  ZVDialogManager* m = ZVDialogManager::Instance();
  const ZVString* sep = m->GetKeyString(ZVMakeID("MSEP"));
  // Skips names the manager does not have and puts the separator only between parts that are
  // present.
  auto add = [&](const ZVString* s) {
    if (!s) return;
    if (!out->isEmpty() && sep) out->append(*sep);
    out->append(*s);
  };
  const uint32_t h = GetKey();
  if (h & ZVHOTKEY_CONTROL) add(m->GetKeyString(ZVMakeID("CTRL")));
  if (h & ZVHOTKEY_SHIFT) add(m->GetKeyString(ZVMakeID("SHFT")));
  if (h & ZVHOTKEY_ALT) add(m->GetKeyString(ZVMakeID("ALT ")));
  if (const ZVString* name = m->GetKeyString(h & 0xFFFF)) {
    add(name);
  } else if (h >= 0xE000 && h <= 0xEFFF) {
    ZVString one;
    one.append(static_cast<ZVChar>(h & 0xFFFF));
    add(&one);
  }
}

const std::vector<uint32_t>* ZVDialogHotKey::_GetKeyList(uint32_t language) const {
  if (!mMap) return nullptr;
  auto it = mMap->find(language);
  return it == mMap->end() ? nullptr : &it->second;
}

std::vector<uint32_t>* ZVDialogHotKey::_GetOrCreateKeyList(uint32_t language) {
  if (!mMap) _CreateHotKeyMap();
  // Indexing creates an empty list for a new language, and std::map keeps the returned pointer
  // valid when other languages are added.
  return &(*mMap)[language];
}
