#pragma once
// The game built-ins on a game level: the command level of a single-player
// game (players 0 and 1), also the level scripts act on, the game's set
// registered, and the controller keeping its notices. Run calls a
// built-in and answers its outcome as one text.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "../../commands/tests/gs_commandlevel_fixture.h"
#include "builtins_fixture.h"
#include "gs_builtins.h"

class GameBuiltinsTest : public CommandLevelTest {
 protected:
  void SetUp() override {
    CommandLevelTest::SetUp();
    RegisterGSFunctions();
    gpRuntimeData->SetServerLevel(level.get());
    controller->mKeepChanges = true;
  }
  void TearDown() override {
    gpRuntimeData->SetServerLevel(nullptr);
    CommandLevelTest::TearDown();
  }

  // "" when the call raised nothing, else its message; " @-1" marks the
  // line -1 form.
  static std::string Outcome(const BuiltinCall& call) {
    if (!call.raised) return "";
    return call.line == -1 ? call.error + " @-1" : call.error;
  }
  static std::string Run(const char* builtin, std::initializer_list<GplType*> arguments) {
    return Outcome(*BuiltinsTest::CallBuiltin(builtin, arguments));
  }
};
