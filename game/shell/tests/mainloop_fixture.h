#pragma once
// The main loop as the program runs it, over a generated world: a quest
// file in the home folder, a quest menu that generates its level and hands
// it over, and everything the loop leaves behind taken down afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "blank_dialog_manager.h"
#include "dialogview.h"
#include "gamecontroller.h"
#include "gamesynctick.h"
#include "ge_globaldata.h"
#include "gs_globaldata.h"
#include "gs_interfaceservices.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "gsruntimedata.h"
#include "interfacefactory.h"
#include "questdata.h"
#include "rgsmapgen_world.h"
#include "zvfourcc.h"

// The world installs the game's global data, which would delete the
// world's own camera with an engine global data an earlier test left.
struct NoEngineGlobalData {
  NoEngineGlobalData() {
    if (dynamic_cast<GS_GlobalData*>(gpZVEngineGlobalData) == nullptr) GE_GlobalData::DeleteInstance();
  }
};

class MainLoopTest : public ::testing::Test {
 protected:
  using GC = GameController;

  void SetUp() override {
    RGSMissionTemplate quest = rgsmapgen::QuestTemplate(64);
    quest.SetSeed(5);
    std::filesystem::create_directories(world.Home() + "quests");
    ASSERT_EQ(quest.Serialize((world.Home() + "quests/vamp.q").c_str()), 1);
    gGameSyncTick = 0;
    // The engine's global data made its interface's dialog manager over
    // the blank one; the panels have no templates here.
    GE_GlobalData::Instance();
    BlankDialogsOverInterface();
  }
  void TearDown() override {
    SetStartupMenusStandIn(nullptr);
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    GE_RuntimeData::DeleteInstance();
    GSMessageManager::DeleteInstance();
    gpMessageManagerInstance = nullptr;
    GC::DeleteInstance();
    DialogViewManager::DeleteInstance();
    GSNetworkData::ResetInstance();
    gGameSyncTick = 0;
  }

  // What the quest menu does once the player starts the quest: the quest
  // list read, the level generated and handed over.
  static void StartTheQuest() {
    QuestData* quests = GetQuestData();
    ASSERT_EQ(quests->FillQuestList(ZVString("quests")), 1);
    quests->SetCurrentQuest(rgsmapgen::kQuestID);
    RGSMissionTemplate* quest = quests->GetTemplate(rgsmapgen::kQuestID);
    GE_Level* generated = quest->GenerateRandomMap();
    ASSERT_NE(generated, nullptr);
    quest->SetLevel(nullptr);  // the run-time data owns it from here
    GC::Instance()->ChangeLevel(generated, GC::CHANGE_LEVEL_0);
  }

  NoEngineGlobalData noEngineGlobalData;
  rgsmapgen::World world;
};
