// Hot keys: normalising, matching and the text shown to the user.

#include "dialog_fixture.h"
#include "zvevents.h"

using namespace dlgtest;

namespace {

// Checks how hot keys are stored, compared with a pressed key and turned into text. A key is one
// 32-bit value with the modifiers in the upper half and the code in the lower, kept in a list per
// language. Add normalises the value, so IsMatch and GetDisplayString work on the stored form;
// names for the display come from the manager's key string table, which must be set first.
constexpr uint32_t kShift = static_cast<uint32_t>(kZVModShift) << 16;
constexpr uint32_t kCtrl = static_cast<uint32_t>(kZVModCtrl) << 16;

TEST_F(DialogTest, HotKeysNormaliseAndMatch) {
  static_assert(kShift == ZVHOTKEY_SHIFT && kCtrl == ZVHOTKEY_CONTROL);
  // 'a' is stored as 'A', so the second Add brings the same value and the list keeps one entry.
  ZVDialogHotKey letter;
  letter.Add('a', 0);
  letter.Add('A', 0);
  ASSERT_NE(letter._GetKeyList(0), nullptr);
  EXPECT_EQ(*letter._GetKeyList(0), std::vector<uint32_t>{'A'});

  ZVDialogHotKey old;
  old.Add(0x8010, 0);
  old.Add(0x8010, 6);  // the Asian keyboards never had the old codes
  EXPECT_EQ(old.GetKey(0), 0xE010u);
  EXPECT_EQ(old.GetKey(6), 0x8010u);
  EXPECT_EQ(ZVDialogHotKey_TranslateFuctionKeysToOld(0xE010), 0x8010u);

  ZVDialogHotKey shifted, f1, other;
  shifted.Add(kShift | 'A', 0);
  f1.Add(kZVKeyF1, 0);
  other.Add('A', 3);
  // The rows refer to the hot keys above instead of copying them. An extra shift is accepted for a
  // letter but not for F1, and an extra control not even for a letter.
  const struct {
    const char* what;
    const ZVDialogHotKey& key;
    uint32_t pressed;
    bool match;
  } cases[] = {
      {"'A' by 'a'", letter, 'a', true},
      {"'A' by 'A'", letter, 'A', true},
      {"'A' by SHIFT+'A'", letter, kShift | 'A', true},
      {"'A' by CONTROL+'A'", letter, kCtrl | 'A', false},
      {"SHIFT+'A' by 'A'", shifted, 'A', false},
      {"SHIFT+'A' by SHIFT+'a'", shifted, kShift | 'a', true},
      {"F1 by SHIFT+F1", f1, kShift | kZVKeyF1, false},
      {"F1 by F1", f1, kZVKeyF1, true},
      {"keys of another language only", other, 'A', false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key.IsMatch(c.pressed), c.match) << c.what;
  EXPECT_EQ(other.GetKey(), 0u);
}

TEST_F(DialogTest, HotKeyDisplayString) {
  ZVDialogManager::Instance()->SetKeyStringTable(kKeys);
  const struct {
    uint32_t key;
    const char* shown;
  } cases[] = {
      {kCtrl | kShift | kZVKeyF1, "Ctrl + Shift + F1"},
      {'Q', ""},  // no name for 'Q'
      {kShift | 'K', "Shift + K"},
  };
  for (const auto& c : cases) {
    ZVDialogHotKey key;
    key.Add(c.key, 0);
    // The old content has to go even when no name is found, as for 'Q'.
    ZVString out("stale");
    key.GetDisplayString(&out);
    EXPECT_EQ(std::string(out.data()), c.shown) << std::hex << c.key;
  }
  ZVDialogManager::Instance()->SetKeyStringTable(9999);  // missing: no names
  ZVDialogHotKey key;
  key.Add(kZVKeyF1, 0);
  ZVString out;
  key.GetDisplayString(&out);
  EXPECT_EQ(out.length(), 1);  // a special key shows as its own code
}

}  // namespace
