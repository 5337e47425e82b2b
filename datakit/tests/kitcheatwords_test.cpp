// The kit's cheat words against what they do: every upper-case in-game
// string of the compiled kit is typed into the chat line as a player would
// type it (in lower case); where the game takes it for a cheat, the answer
// the kit gives must say what the code sent does, and every cheat that
// does something must have a word.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chatcontroller.h"
#include "dialogview.h"
#include "feed_recorder.h"
#include "gameinterface_fixture.h"
#include "gs_commandmessages.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

// What each cheat code does, as the words a truthful answer uses (all of
// them, in any case). Codes missing here do nothing, so no word may send
// them.
const std::map<int32_t, std::vector<std::string>> kEffects = {
    {0, {"10000 gold"}},
    {2, {"map", "revealed"}},
    {3, {"quest", "won"}},
    {4, {"quest", "lost"}},
    {5, {"spells", "whole map"}},
    {6, {"units", "healed"}},
    {8, {"selected unit", "slain"}},
    {9, {"hero", "five levels"}},
    {11, {"every building"}},
    {12, {"frame rate"}},
    {18, {"allies", "see"}},
    {19, {"allies", "no longer see"}},
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class KitCheatWordsTest : public GameInterfaceTest {
 protected:
  void SetUp() override {
    GameInterfaceTest::SetUp();
    if (HasFatalFailure()) return;
    // The units first: their texts take the test world's font, which
    // outlives them, not the kit's.
    units = MakeSmallLevel();
    SetLocalPlayer(0);
    // The unit cheats need a selection; the hero serves both.
    units.hero->Select(true, false);
    std::filesystem::copy_file(std::string(KIT_TREE) + "/data/kitui.vrk", Path("kitui.vrk"));
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("kitui.vrk"), nullptr);
    ZVStrTbl* table = LoadZVStrTbl(nullptr, ZVMakeID("GMTX"));
    ASSERT_NE(table, nullptr);
    for (int32_t i = 0; i < table->GetCount(); ++i) {
      const ZVString* text = table->GetIndexed(i);
      const std::string s = text != nullptr && text->data() != nullptr ? text->data() : "";
      strings[i] = s;
      SetInGameString(i, s.c_str());
    }
    UnloadZVStrTbl(table);
  }

  std::map<int32_t, std::string> strings;
  gitest::SmallLevel units;
};

TEST_F(KitCheatWordsTest, EachWordsAnswerSaysWhatItsCodeDoes) {
  std::set<int32_t> reached;
  int words = 0;
  for (const auto& entry : strings) {
    const auto& text = entry.second;
    // Only upper-case entries can match (a typed line is upper-cased).
    auto is = [&](int (*test)(int)) {
      return std::any_of(text.begin(), text.end(), [test](char c) { return test(static_cast<unsigned char>(c)); });
    };
    if (!is(std::isupper) || is(std::islower)) continue;
    ZVString typed(Lower(text).c_str());
    Sent()->Clear();
    if (ChatController::InterceptCheat(typed) == 0) continue;
    ++words;
    ASSERT_EQ(Sent()->Commands().size(), 1u) << text;
    auto* cheat = dynamic_cast<CheatCodeMessage*>(Sent()->Commands()[0].message.get());
    ASSERT_NE(cheat, nullptr) << text;
    const int32_t code = cheat->GetCode();
    const std::string answer = Lower(typed.data() != nullptr ? typed.data() : "");
    SCOPED_TRACE("string " + std::to_string(entry.first) + " \"" + text + "\" sends code " + std::to_string(code) +
                 " and answers \"" + answer + "\"");
    auto effect = kEffects.find(code);
    ASSERT_NE(effect, kEffects.end()) << "a word for a cheat that does nothing";
    for (const std::string& word : effect->second)
      EXPECT_NE(answer.find(word), std::string::npos) << "the answer does not say \"" << word << "\"";
    reached.insert(code);
  }
  EXPECT_GE(words, 1);
  for (const auto& [code, effect] : kEffects)
    EXPECT_EQ(reached.count(code), 1u) << "no kit word sends code " << code << " (" << effect[0] << ")";
}

}  // namespace
