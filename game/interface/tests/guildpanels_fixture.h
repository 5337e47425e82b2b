/*
 * Adds guild content to the building panel fixture: LevelSource extends the level's script source
 * with prices and scripts, and SetUp then registers templates, building and hero descriptions and
 * strings. A test places units, opens a panel and presses its buttons, which only queues commands
 * in Sent(). ExecuteAs runs that queue, after which Gold and sRuns show what was paid and how many
 * scripts ran.
 */
#pragma once
// The guild panels' world on top of the building panels': one template
// with the building panel's items and every guild panel's own ones (for
// "KQ52", "KQ53", "KQ47" and, through a maker of the test's, the rogues'
// and temple panels), a war guild recruiting three types, a rangers' guild,
// temples of Fervus and Duaros, a palace, the guild prices and the guild
// scripts, which count their runs.

#include <gtest/gtest.h>

#include <string>

#include "buildingpanel_fixture.h"
#include "gameviewcontroller.h"
#include "gs_cursor.h"
#include "guildcontrollers.h"

namespace gptest {

constexpr uint32_t kWarID = ZVMakeID("KQ52");
constexpr uint32_t kWizardsID = ZVMakeID("KQ53");
constexpr uint32_t kRangersID = ZVMakeID("KQ47");
constexpr uint32_t kTempleID = ZVMakeID("KQt1");  // no dialog of the game's

constexpr uint32_t kWarGuild = ZVMakeID("ABW1");
constexpr uint32_t kRangers = ZVMakeID("ABR1");
constexpr uint32_t kFervus = ZVMakeID("ABQ1");
constexpr uint32_t kDuaros = ZVMakeID("ABP1");
constexpr uint32_t kKrolm = ZVMakeID("ABK1");
constexpr uint32_t kRogues = ZVMakeID("ABG1");
constexpr uint32_t kDuarosHero = ZVMakeID("AVF1");  // produced type 0
constexpr uint32_t kWarrior = ZVMakeID("AVL1");     // produced type 1
constexpr uint32_t kFervusHero = ZVMakeID("AVM1");  // produced type 2

// The six prices all differ, so an amount shown or paid tells which of them was used.
constexpr int32_t kAssemblyCost = 300;
constexpr int32_t kMoveCampCost = 150;
constexpr int32_t kRageCost = 200;
constexpr int32_t kWarriorCost = 120;
constexpr int32_t kFervusHeroCost = 160;
constexpr int32_t kDuarosHeroCost = 140;

inline constexpr bptest::PanelItem kGuildItems[] = {
    {17, DLGITEM_TEXTBOX},   {4481, DLGITEM_TEXTBOX}, {4484, DLGITEM_TEXTBOX},   {4485, DLGITEM_TEXTBOX},
    {5000, DLGITEM_BUTTON},  {5970, DLGITEM_TEXTBOX}, {7004, DLGITEM_PIC},       {7949, DLGITEM_TEXTBOX},
    {7950, DLGITEM_TEXTBOX}, {7953, DLGITEM_BUTTON},  {7954, DLGITEM_BUTTON},    {7955, DLGITEM_TEXTBOX},
    {7956, DLGITEM_TEXTBOX}, {7960, DLGITEM_TEXTBOX}, {7961, DLGITEM_BUTTON},    {7962, DLGITEM_BUTTON},
    {7963, DLGITEM_TEXTBOX}, {7964, DLGITEM_TEXTBOX}, {8201, DLGITEM_SCROLLBAR}, {8826, DLGITEM_TEXTBOX},
    {8910, DLGITEM_BUTTON},
};

// Appends the guild items to a copy of the building panel's template, so one template serves each
// panel ID that SetUp registers.
inline SmnuWriter GuildTemplate() {
  SmnuWriter t = bptest::PanelTemplate();
  int32_t i = 0;
  for (const bptest::PanelItem& item : kGuildItems) {
    // Nine items to a row, 40 apart and 30 wide, so neighbours do not overlap. The last of the 21,
    // i = 20, lands at left 90, top 160.
    t.Record(item.type).Rect(10 + 40 * (i % 9), 120 + 20 * (i / 9), 30, 12).Part(SMNU_ID, {item.id});
    ++i;
  }
  return t;
}

}  // namespace gptest

class GuildPanelTest : public BuildingPanelTest {
 protected:
  std::string LevelSource() const override {
    using namespace gptest;
    // The lambda captures nothing and can still count, because sRuns is a static member and needs
    // no fixture object.
    static const GplNativeFunction kNote = [](GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) { ++sRuns; };
    Functions().RegisterFunction(ZVString("GuildRun"), kNote, NULLTYPE, nullptr, nullptr);
    // The prices are written from the C++ constants, so scripts and expectations cannot drift
    // apart. The extortion scripts return 90 in total and a cut of 30, which leaves the 60 the
    // rogues' panel shows.
    return BuildingPanelTest::LevelSource() + "const #AssemblyCost = " + std::to_string(kAssemblyCost) +
           "\nconst #MoveCampCost = " + std::to_string(kMoveCampCost) +
           "\nconst #RageOfKrolmCost = " + std::to_string(kRageCost) +
           "\nconst #SuperchargeDuration = 900\n"
           "script DoAssembly(u: agentref)\n  call $GuildRun(u)\nend\n"
           "script DoRageOfKrolm(u: agentref)\n  call $GuildRun(u)\nend\n"
           "script KickoutRangers(u: agentref)\n  call $GuildRun(u)\nend\n"
           "script MoveCamp(u: agentref)\n  call $GuildRun(u)\nend\n"
           "script ShowExtortionTotal(u: agentref) : integer\n  opReturnValue 90\nend\n"
           "script ShowExtortionCut(u: agentref) : integer\n  opReturnValue 30\nend\n";
  }
  void SetUp() override {
    BuildingPanelTest::SetUp();
    // A fatal failure in the base only returns from the base's SetUp, so it has to be checked
    // before going on.
    if (HasFatalFailure()) return;
    using namespace gptest;
    // Being static, the count would otherwise carry over from the test before.
    sRuns = 0;
    ASSERT_NE(AddTemplates({{kWarID, GuildTemplate()},
                            {kWizardsID, GuildTemplate()},
                            {kRangersID, GuildTemplate()},
                            {kTempleID, GuildTemplate()}}),
              nullptr);
    BuildingDesc* war = Building(kWarGuild, 0, 0, 300);
    war->flags = BuildingDesc::kGuild;
    war->maxMembers = 4;
    // The order matters: it gives the types the numbers 0, 1 and 2 noted at their constants.
    for (uint32_t type : {kDuarosHero, kWarrior, kFervusHero}) war->producedTypes.Insert(type);
    BuildingDesc* rangers = Building(kRangers, 0, 0, 200);
    rangers->flags = BuildingDesc::kGuild;
    rangers->maxMembers = 2;
    rangers->producedTypes.Insert(bptest::kRecruit);
    // The rogues get the guild flag alone, with no member limit or produced types set here.
    Building(kRogues, 0, 0, 200)->flags = BuildingDesc::kGuild;
    BuildingDesc* krolm = Building(kKrolm, 0, 0, 200);
    krolm->flags = BuildingDesc::kGuild;
    krolm->maxMembers = 2;
    Building(kFervus, 0, 0, 100);
    Building(kDuaros, 0, 0, 100);
    const struct {
      uint32_t type;
      int32_t cost;
      const char* name;
    } heroes[] = {{kDuarosHero, kDuarosHeroCost, "Healer"},
                  {kWarrior, kWarriorCost, "Warrior"},
                  {kFervusHero, kFervusHeroCost, "Cultist"}};
    for (const auto& h : heroes) {
      // The description must be in the list before the Find calls below can attach a part and a
      // name to it.
      AddTestUnitDesc(h.type, "Hero", GEDESC_UNIT_ALT);
      auto* part = new VehicleDesc;
      part->cost = h.cost;
      part->hitPoints = 30;
      gpUnitTypeList->Find(h.type)->SetGamePart(part);
      gpUnitTypeList->Find(h.type)->SetLongName(h.name);
    }
    // Each text carries its own number, so a tooltip reading "S260" shows that string 260 was
    // picked.
    for (int32_t n : {18, 36, 37, 38, 39, 191, 260, 270, 279}) SetInGameString(n, ("S" + std::to_string(n)).c_str());
    // Appended to an item's text: "Call" with the assembly price becomes "Call for 300".
    SetInGameString(28, " for %d");
    SetInGameString(9, "");
    SetInGameString(0, "");
    SetRageOfKrolmCost();
    SetAssemblyCost();
    SetMoveCampCost();
  }
  // A member of the guild's of the type.
  GSUnit* Member(GSUnit* guild, uint32_t type) {
    // Members stand 20 apart, at 100, 120 and so on, and belong to the guild's player. The guild
    // must not be null.
    GSUnit* member = Unit(1, type, guild->GetPlayer(), "Hero", {100 + 20 * mMembers++, 100});
    guild->UnitContainers().Add(member, guild, 100);
    return member;
  }
  // The panel of the class over the template, as no dialog makes it.
  template <class Panel>
  Panel* OpenAs(GenUnit* building) {
    // The maker builds the wanted Panel for kTempleID and a plain controller for any other ID.
    // Both returns are cast to the same pointer type, as a lambda's deduced return type must be
    // one.
    InterfaceFactory::Instance()->SetDialogControllerMaker([](uint32_t id, DialogView* v, GenUnit* unit, uint32_t) {
      if (id == gptest::kTempleID) return static_cast<DialogController*>(new Panel(v, unit));
      return static_cast<DialogController*>(new DialogController(v, unit));
    });
    Panel* panel = Open<Panel>(building, gptest::kTempleID);
    // Cleared whether or not the panel opened, so later dialogs do not go through this maker.
    InterfaceFactory::Instance()->SetDialogControllerMaker(nullptr);
    return panel;
  }
  // Runs every kept command as player's bundle would.
  void ExecuteAs(int32_t player) {
    // The player stays the local one after the call.
    Controller()->SetLocalPlayer(player);
    Sent()->SetLevel(level.get());
    for (GSSentCommand& c : Sent()->Commands()) {
      // Types up to 999 go to the engine's decoder and higher ones to the game's: a resource
      // message, 11, takes the first branch and a guild action, 1010, the second.
      if (c.type <= 999)
        Sent()->DecodeEngineMessage(c.message);
      else
        Sent()->DecodeGSMessage(c.message);
    }
    // Emptied only after the loop, which holds references into the list; a second call then does
    // not run the same commands again.
    Sent()->Clear();
  }
  int32_t Gold(int32_t player) { return level->GetPlayer(player)->Balance(ATTRIB_TotalGold); }

  // One total for all four counting scripts: a camp move adds 2, for the rangers kicked out and
  // the camp moved.
  static inline int32_t sRuns = 0;

 private:
  int32_t mMembers = 0;
};
