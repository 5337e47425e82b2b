#pragma once
// The research world, on top of the building panels' world: the research
// panels' templates (the blacksmith's six buttons with companions and
// price labels, the back button and one stray item in the button range;
// the guardhouse's two), one template for the three researching
// buildings' panels, their building types, the research prices and times
// and the market day's length as script constants.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "buildingpanel_fixture.h"
#include "researchbuildingcontrollers.h"
#include "researchcontroller.h"

namespace rstest {

constexpr uint32_t kSmithResearchID = ZVMakeID("KQ99");
constexpr uint32_t kGuardResearchID = ZVMakeID("KQa1");
constexpr uint32_t kMarketResearchID = ZVMakeID("KQa3");
constexpr uint32_t kGuardPanelID = ZVMakeID("KQ17");
constexpr uint32_t kSmithPanelID = ZVMakeID("KQ02");
constexpr uint32_t kMarketPanelID = ZVMakeID("KQ31");

constexpr uint32_t kSmith1 = ZVMakeID("ABC1");  // upgrades to kSmith2
constexpr uint32_t kSmith2 = ZVMakeID("ABC2");  // upgrades to kSmith3
constexpr uint32_t kSmith3 = ZVMakeID("ABC3");
constexpr uint32_t kGuard2 = ZVMakeID("ABE2");  // no upgrade
constexpr uint32_t kMarket1 = ZVMakeID("ABH1");
constexpr uint32_t kWizards[] = {ZVMakeID("ABG1"), ZVMakeID("ABG2"), ZVMakeID("ABG3")};

// A template item in the button range that no research has.
constexpr int32_t kStrayItem = 5099;
constexpr int32_t kMarketDayDuration = 9000;

struct ResearchConstant {
  const char* name;
  int32_t time, cost;
};
inline constexpr ResearchConstant kConstants[] = {
    {"WeaponLevel_2", 3000, 1000}, {"ArmorLevel_2", 3100, 999}, {"WeaponLevel_3", 4000, 1500},
    {"ArmorLevel_3", 4100, 1600},  {"WeaponLevel_4", 5000, 2000}, {"ArmorLevel_4", 5100, 2100},
    {"Arrows", 2000, 300},         {"GoodGuard", 2500, 400},     {"MarketDay", 1000, 200},
};

// The research panel of the research buttons: each with its companion
// (+500) and price label (+1000), the header, the back button, the stray.
inline SmnuWriter ResearchTemplate(std::initializer_list<int32_t> buttons) {
  SmnuWriter t;
  t.Record(SMNU_DIALOG).Rect(200, 100, 400, 300);
  int32_t i = 0;
  const auto add = [&t, &i](int32_t type, int32_t id) {
    t.Record(type).Rect(10 + 40 * (i % 9), 10 + 20 * (i / 9), 30, 12).Part(SMNU_ID, {id});
    ++i;
  };
  for (int32_t item : {8005, 8013}) add(DLGITEM_BUTTON, item);
  add(DLGITEM_TEXTBOX, 8010);
  add(DLGITEM_SCROLLBAR, 8006);
  for (int32_t button : buttons) {
    add(DLGITEM_BUTTON, button);
    add(DLGITEM_PIC, button + 500);
    add(DLGITEM_BUTTON, button + 1000);
  }
  add(DLGITEM_BUTTON, kStrayItem);
  return t;
}

// The building panel with the research part and the blacksmith's and
// marketplace's items.
inline SmnuWriter ResearchingBuildingTemplate() {
  SmnuWriter t = bptest::PanelTemplate();
  const bptest::PanelItem extra[] = {
      {4500, DLGITEM_SCROLLBAR}, {4501, DLGITEM_TEXTBOX}, {8851, DLGITEM_BUTTON},    {7004, DLGITEM_PIC},
      {20, DLGITEM_TEXTBOX},     {7005, DLGITEM_PIC},     {4001, DLGITEM_TEXTBOX},   {8200, DLGITEM_BUTTON},
      {8201, DLGITEM_SCROLLBAR}, {8826, DLGITEM_TEXTBOX},
  };
  int32_t i = 0;
  for (const bptest::PanelItem& item : extra) {
    t.Record(item.type).Rect(10 + 40 * i, 250, 30, 12).Part(SMNU_ID, {item.id});
    ++i;
  }
  return t;
}

}  // namespace rstest

class ResearchTest : public BuildingPanelTest {
 protected:
  std::string LevelSource() const override {
    std::string source = BuildingPanelTest::LevelSource();
    for (const rstest::ResearchConstant& c : rstest::kConstants) {
      source += "const #ResearchTime" + std::string(c.name) + " = " + std::to_string(c.time) + "\n";
      source += "const #ResearchCost" + std::string(c.name) + " = " + std::to_string(c.cost) + "\n";
    }
    return source + "const #Market_Day_Duration = " + std::to_string(rstest::kMarketDayDuration) + "\n";
  }
  void SetUp() override {
    BuildingPanelTest::SetUp();
    if (HasFatalFailure()) return;
    using namespace rstest;
    ASSERT_NE(AddTemplates({{kSmithResearchID, ResearchTemplate({5000, 5001, 5002, 5003, 5004, 5005})},
                            {kGuardResearchID, ResearchTemplate({5020, 5021})},
                            {kGuardPanelID, ResearchingBuildingTemplate()},
                            {kSmithPanelID, ResearchingBuildingTemplate()},
                            {kMarketPanelID, ResearchingBuildingTemplate()}}),
              nullptr);
    Building(kSmith1, kSmith2, 0, 100);
    Building(kSmith2, kSmith3, kSmith1, 200);
    Building(kSmith3, 0, kSmith2, 300);
    Building(kGuard2, 0, 0, 100);
    Building(kMarket1, 0, 0, 100);
    for (uint32_t type : kWizards) Building(type, 0, 0, 100);
    for (int32_t n : {187, 188, 191, 195, 196, 197, 198, 202, 203, 215, 243, 262})
      SetInGameString(n, ("S" + std::to_string(n)).c_str());
    SetInGameString(191, "Grade %d");
    SetInGameString(215, "Researching %s");
    DeleteResearchMap();
    MarketplaceController::ResetMarketDayDuration();
  }
  void TearDown() override {
    DeleteResearchMap();
    MarketplaceController::ResetMarketDayDuration();
    BuildingPanelTest::TearDown();
  }

  // A standing building of the local player whose own panel is the
  // dialog given (what selecting it would open).
  GSUnit* Researching(uint32_t type, uint32_t panel = rstest::kSmithPanelID) {
    GSUnit* b = Standing(type);
    if (b != nullptr) b->Attributes().Insert(ATTRIB_DialogID, static_cast<int32_t>(panel));
    return b;
  }
  static void Done(GSUnit* b, std::initializer_list<uint32_t> attributes) {
    for (uint32_t a : attributes) b->Attributes().Insert(a, 1);
  }
  // The item's image identifier and part.
  std::pair<uint32_t, int32_t> Image(int32_t item) const {
    uint32_t image = 0;
    int32_t part = 0;
    view->SendItemMessage(item, DLGMSG_GET_IMAGE_ID, 0, reinterpret_cast<uintptr_t>(&image));
    view->SendItemMessage(item, DLGMSG_GET_IMAGE_PART, 0, reinterpret_cast<uintptr_t>(&part));
    return {image, part};
  }
  // Which of the items are shown.
  std::vector<int32_t> ShownOf(std::initializer_list<int32_t> items) const {
    std::vector<int32_t> shown;
    for (int32_t item : items)
      if (Shown(item)) shown.push_back(item);
    return shown;
  }
};
