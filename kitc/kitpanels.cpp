/*
 * Checks a dialog template against the items its controller in the game fills or reads. One table
 * pairs four-character dialog names with the item IDs they need, put together from shared lists by
 * Join; a second list names the dialogs the interface factory makes controllers for.
 * KitCheckPanelItems finds the row for the source's ID, refuses a listed item given twice, then
 * refuses a template that lacks one. A factory dialog without a row is refused as well, while a
 * dialog in neither table passes. The shared lists are built in the order written, and the table
 * copies them at its first use.
 */
#include "kitpanels.h"

#include <map>
#include <string>
#include <vector>

#include "kitdriver.h"
#include "zvfourcc.h"

namespace {

// An ID has a meaning only within its panel: 5001 is the way back in KQ04, the load button in KQ36
// and cancel in KQ62. The text goes into diagnostics alone and takes no part in the match.
struct Item {
  int32_t id;
  const char* what;
};

// The order of the items decides only which missing one is reported first. A template may hold its
// items in another order, and may hold more than the row lists.
struct Panel {
  const char* dialog;
  std::vector<Item> items;
};

// Items several rows share.
const Item kTitle{8005, "the title"};
// KQ04, KQc8, KQd3, KQ11 and KQ62 all require this item, so a new number here changes what five
// templates must hold.
const Item kConfirm{5501, "the confirming answer"};
// Only for KQ04, KQc8 and KQd3. Many other rows give 5001 another meaning and write it out
// themselves.
const Item kBackToOptions{5001, "the way back to the option menu"};

// Separate from kUnitHeader, so that the sign posts and KQa8 can require centring and following
// without a hit point bar.
const Item kCentre{8000, "centre on the unit"};
const Item kFollow{8001, "follow the unit"};

// Appends the parts in order and keeps duplicates. If two parts held the same ID, the check would
// still work, but a diagnostic would use the first one's text, so parts joined in one row should
// not share an ID. The result is a copy: a row does not follow later changes to its parts.
std::vector<Item> Join(std::initializer_list<std::vector<Item>> parts) {
  std::vector<Item> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The statistics window's header of a unit with hit points.
const std::vector<Item> kUnitHeader = {
    kTitle, kCentre, kFollow, {8006, "the hit point bar"}, {8010, "the hit points"}};
// Five header items and twelve of its own make 17, which KQ96 and KQb4 use as they stand. It
// copies kUnitHeader while the file's globals are initialised, in the order they are written, so
// kUnitHeader has to stay above it.
const std::vector<Item> kBuilding = Join({kUnitHeader,
                                          {{7720, "the level"},
                                           {8014, "the revenue"},
                                           {8002, "pull down"},
                                           {8007, "upgrade"},
                                           {8015, "the upgrade's price"},
                                           {8021, "the visitors"},
                                           {8024, "quick tax"},
                                           {8025, "tax"},
                                           {8026, "quick repair"},
                                           {8027, "repair"},
                                           {8029, "help"},
                                           {8030, "the owner"}}});
// For the building panels that show research under way: KQ17 thus needs 17 + 3 = 20 items. KQ53
// lists 8851 by itself, since it has the button but not the two progress items.
const std::vector<Item> kResearching = {
    {4500, "the research's progress"}, {4501, "the research under way"}, {8851, "the research panel"}};
// Not to be confused with kResearching: this is the common part of the panels where research or
// spells are chosen (KQ99, KQa1, KQa2, KQa3 and KQ66). In the first four a price has its button's
// ID plus 1000, as 5020 and 6020 in KQa1; in KQ66 it is the button's ID minus 1000.
const std::vector<Item> kResearch = {kTitle, {8013, "back to the building"}};
// Joined to kBuilding for KQ47, KQ52 and KQ53. The member count 8019 is left to the rows, because
// KQ52 does not list it and counts its second and third kinds under IDs of their own.
const std::vector<Item> kGuild = {{8004, "the members and visitors"},
                                  {8008, "recruit"},
                                  {8009, "the guild's own action"},
                                  {8017, "the recruit's cost"},
                                  {8018, "the members"},
                                  {8022, "the recruit's progress"},
                                  {8023, "the coming unit's name"}};
// KQ85, the list of heroes, writes out the same nine IDs with its own wording, so a change here
// does not reach it. The lists lead to each other through 5011 (henchmen), 5012 (buildings) and
// 5013 (heroes), and KQ85, KQc1 and KQc2 each add the two that are not their own.
const std::vector<Item> kUnitList = {{5000, "the units"},
                                     {5001, "look at the chosen unit"},
                                     {5003, "open the chosen unit"},
                                     {5004, "detailed lines"},
                                     {5005, "sort by name"},
                                     {5006, "sort by level"},
                                     {5007, "sort by kind"},
                                     {5010, "the list's scroll bar"},
                                     {8013, "back"}};
// Goes with kUnitHeader, giving KQ20 and KQb5 5 + 13 = 18 items. It cannot be joined to kBuilding:
// 8002 and 8030 are in both with different meanings, pull down against dismiss and the owner
// against what the hero does.
const std::vector<Item> kHero = {{7002, "the hero's kind"},
                                 {7003, "the level"},
                                 {4016, "the experience gauge"},
                                 {8030, "what the hero does"},
                                 {5001, "the weapon"},
                                 {5002, "the weapon's bonus"},
                                 {5003, "the armour's bonus"},
                                 {5004, "the armour"},
                                 {8002, "dismiss"},
                                 {4002, "the items"},
                                 {4004, "the spells"},
                                 {4006, "the statistics"},
                                 {8028, "help"}};
// The hero's tabs: each has the other two and the way back.
const std::vector<Item> kHeroTab = {
    kTitle, {4002, "the items"}, {4004, "the spells"}, {4006, "the statistics"}, {8004, "back to the hero"}};
// Takes the title, centre and follow one by one instead of kUnitHeader, as these panels have no
// hit points. Here 8014 is the message, where a building has its revenue.
const std::vector<Item> kSignPost = {kTitle,
                                     kCentre,
                                     kFollow,
                                     {4865, "the description's second line"},
                                     {8014, "the message"},
                                     {5010, "its scroll bar"},
                                     {8028, "help"}};
// Holds what the four flag panels have in common. KQ46 and KQ80 add 5003 and 5000 to it. A
// template for KQb6 or KQd0 that carried those two would still pass, since items outside the row
// are not refused.
const std::vector<Item> kRewardFlag = {{5004, "the reward"},
                                       {8019, "the seekers' count"},
                                       {8995, "the seekers"},
                                       {8888, "the target"},
                                       {8014, "the owner"},
                                       {8029, "help"}};

// The spells panel's buttons, 4401 to 4422, and their prices.
std::vector<Item> SpellButtons() {
  // Gives 22 buttons and 22 prices, 44 items, so with the two of kResearch the row of KQ66 asks
  // for 46.
  std::vector<Item> items;
  // Both ends are included. The fastbook KQ92 lists the last six of these IDs, 4417 to 4422, so a
  // shift of the range has to be carried over there by hand.
  for (int32_t id = 4401; id <= 4422; ++id) {
    items.push_back({id, "a spell"});
    // Button 4401 has its price at 3401 and button 4422 at 3422, so the two runs never meet.
    items.push_back({id - 1000, "its price"});
  }
  return items;
}

// By the controllers the interface factory pairs with the identifiers; rows
// for the identifiers the kit has templates for. A new panel's template
// comes with its row.
const std::vector<Panel>& Panels() {
  // Built once, at the first call, which has to come after this file's globals are initialised:
  // the rows copy kTitle, kBuilding and the other shared items, and would copy them empty or zero
  // before that.
  static const std::vector<Panel> panels = {
      {"KQ03",
       {{5000, "build"},
        {5001, "the list's scroll bar"},
        {5002, "the price"},
        {5003, "the building types"},
        {5404, "prices and pictures"},
        {5405, "the types not yet buildable"},
        {8013, "back"},
        {8029, "help"}}},
      {"KQ04", {kConfirm, kBackToOptions}},
      {"KQc8", {kConfirm, kBackToOptions}},
      {"KQd3", {kConfirm, kBackToOptions}},
      {"KQ11", {kTitle, {5000, "the text"}, kConfirm, {5502, "no"}, {5503, "the lone OK"}}},
      {"KQ36",
       {{5000, "quest objectives"},
        {5001, "load"},
        {5002, "save"},
        {5003, "game options"},
        {5004, "to the main menu"},
        {5005, "leave the game"},
        {5006, "back to the game"},
        {5007, "restart"}}},
      {"KQ37",
       {{5000, "back to the game"},
        {5001, "the option menu"},
        {5002, "music"},
        {5003, "sound effects"},
        {5004, "voices"},
        {5010, "defaults"},
        {5011, "game speed"},
        {17, "advanced options"}}},
      {"KQd5",
       {{700, "autosave off"},
        {701, "autosave every 5 minutes"},
        {702, "autosave every 20 minutes"},
        {703, "autosave every 10 minutes"},
        {5000, "back to the game"},
        {5001, "the option menu"},
        {5003, "fewer particles"},
        {5004, "all particles"},
        {5005, "slow scrolling"},
        {5006, "fast scrolling"},
        {5010, "defaults"},
        {16, "game options"}}},
      {"KQ88", {{5001, "the objectives"}, {5053, "their scroll bar"}, {8088, "the option menu"}, {9004, "back to the game"}}},
      {"KQ39",
       {kTitle,
        {12, "the collectors supported"},
        {13, "the guards supported"},
        {14, "the peasants supported"},
        {7, "statistics"},
        {9, "the henchmen list"},
        {5001, "the reward settings"},
        {5002, "the build menu"},
        {5003, "the top five"}}},
      {"KQ40", {{5000, "the statistics lines"}, {5001, "their scroll bar"}, {8013, "the palace"}}},
      {"KQ85",
       {{5000, "the heroes"},
        {5001, "look at the chosen hero"},
        {5003, "open the chosen hero"},
        {5004, "details"},
        {5005, "sort by name"},
        {5006, "sort by level"},
        {5007, "sort by kind"},
        {5010, "the list's scroll bar"},
        {5011, "the henchmen list"},
        {5012, "the buildings list"},
        {8013, "back"}}},
      {"KQ41",
       {{8, "the attack amount"},
        {10, "less for attack"},
        {11, "more for attack"},
        {5000, "more for exploring"},
        {5001, "less for exploring"},
        {5002, "place an attack flag"},
        {5003, "place an explore flag"},
        {5004, "the explore amount"},
        {8013, "back"}}},
      {"KQ60", {kTitle, {8730, "the quest's picture"}, {3, "the end text"}, {5000, "end quest"}, {5002, "restart"}, {5010, "go on playing"}}},
      {"KQ61",
       {kTitle,
        {8730, "the quest's picture"},
        {4055, "the defeat text"},
        {9101, "its scroll bar"},
        {5000, "end quest"},
        {5020, "restart"}}},
      {"KQ65", {{5000, "send"}, {5002, "the line"}, {9001, "cancel, which Escape presses"}}},
      {"KQ75", {{1, "the message pane"}}},
      {"KQ94", {kTitle, {5000, "the help text"}, {5010, "its scroll bar"}, {8004, "back"}}},
      {"KQ95", {kTitle, {5000, "the help text"}, {5010, "its scroll bar"}, {8004, "back"}}},
      {"KQ98",
       {kTitle,
        {8000, "centre on the unit"},
        {8001, "follow the unit"},
        {8006, "the hit point bar"},
        {8010, "the hit points"},
        {8030, "the owner"}}},
      {"KQb9", {{1, "the cover's text"}}},
      // The building panels: the statistics header, the level, upgrade,
      // tax and repair switches, visitors, help and pulling down.
      {"KQ96", Join({kBuilding})},
      {"KQb4", Join({kBuilding})},
      // The research buildings add the research under way and its button.
      {"KQ17", Join({kBuilding, kResearching})},
      {"KQ02",
       Join({kBuilding,
             kResearching,
             {{7004, "the weapon grade's picture"},
              {20, "the weapon grade"},
              {7005, "the armour grade's picture"},
              {4001, "the armour grade"}}})},
      {"KQ31",
       Join({kBuilding,
             kResearching,
             {{8200, "market day"}, {8201, "the market day's progress"}, {8826, "the market day's caption"}}})},
      {"KQ99", Join({kResearch, {{5000, "weapons 2"}, {5001, "armour 2"}, {5002, "weapons 3"}, {5003, "armour 3"},
                                 {5004, "weapons 4"}, {5005, "armour 4"}, {6000, "its price"}, {6001, "its price"},
                                 {6002, "its price"}, {6003, "its price"}, {6004, "its price"}, {6005, "its price"}}})},
      {"KQa1", Join({kResearch, {{5020, "arrows"}, {5021, "good guards"}, {6020, "its price"}, {6021, "its price"}}})},
      {"KQa2", Join({kResearch, {{5030, "fire blast"}, {5031, "magic resistance"}, {5032, "training of the mind"},
                                 {5033, "meteor storm"}, {5034, "energy blast"}, {5035, "fire shield"},
                                 {6030, "its price"}, {6031, "its price"}, {6032, "its price"}, {6033, "its price"},
                                 {6034, "its price"}, {6035, "its price"}}})},
      {"KQa3",
       Join({kResearch, {{5040, "market day"}, {5041, "healing potions"}, {5042, "rings of protection"},
                         {5043, "a powerful item"}, {6040, "its price"}, {6041, "its price"}, {6042, "its price"},
                         {6043, "its price"}}})},
      // The guilds add recruiting, the members and their own action (8009).
      {"KQ47", Join({kBuilding, kGuild, {{8019, "the member count"}, {4485, "the camp move's cost"}}})},
      {"KQ53",
       Join({kBuilding,
             kGuild,
             {{8019, "the member count"},
              {7004, "the enchanted items' picture"},
              {17, "the enchanted items' level"},
              {8201, "the super charge's time"},
              {8826, "its caption"},
              {8851, "the research panel"}}})},
      {"KQ52",
       Join({kBuilding,
             kGuild,
             {{5000, "recruit the second kind"},
              {5001, "recruit"},
              {8910, "recruit, beside a temple"},
              {5970, "the other kinds' cost"},
              {4481, "the call to arms' cost"},
              {7949, "the members"},
              {7950, "one extra kind's frame"},
              {7953, "the members of the third kind"},
              {7954, "the members of the second kind"},
              {7955, "the count of the second kind"},
              {7956, "the count of the third kind"},
              {7960, "two extra kinds' frame"},
              {7961, "the members of the third kind"},
              {7962, "the members of the second kind"},
              {7963, "the count of the third kind"},
              {7964, "the count of the second kind"}}})},
      // One button per row of the spell table, its price at button - 1000.
      {"KQ66", Join({kResearch, SpellButtons()})},
      {"KQ54",
       Join({kBuilding,
             {{8009, "the spells"},
              {5001, "enchant"},
              {5772, "the enchantment's cost"},
              {8202, "the enchantment's time"},
              {8723, "its caption"}}})},
      {"KQ15",
       Join({kUnitHeader, {{8014, "the dead heroes"}, {8004, "the list of the dead"}, {8029, "help"}}})},
      // The unit lists.
      {"KQ16", {{5000, "the dead heroes"}, {5004, "detailed lines"}, {5010, "the list's scroll bar"}, {8013, "back"}}},
      {"KQc2", Join({kUnitList, {{5012, "the buildings list"}, {5013, "the heroes list"}}})},
      {"KQc1", Join({kUnitList, {{5011, "the henchmen list"}, {5013, "the heroes list"}}})},
      {"KQ09", Join({kUnitList, {{7560, "the building's event"}}})},
      {"KQ91", Join({kUnitList, {{7560, "the building's event"}}})},
      {"KQ18", Join({kUnitList, {{8021, "show the visitors"}, {8666, "show the members"}}})},
      {"KQd1", Join({kUnitList, {{8021, "show the visitors"}, {8666, "show the members"}}})},
      {"KQ86", Join({kUnitList, {{1088, "the seekers"}}})},
      {"KQ87", Join({kUnitList, {{1088, "the seekers"}}})},
      // A hero and the tabs of the hero.
      {"KQ20", Join({kUnitHeader, kHero})},
      {"KQb5", Join({kUnitHeader, kHero})},
      {"KQ21",
       Join({kHeroTab,
             {{5002, "strength"},
              {5003, "intelligence"},
              {5004, "artifice"},
              {5005, "vitality"},
              {5006, "will power"},
              {5007, "hand to hand"},
              {5008, "ranged"},
              {5009, "parry"},
              {5010, "dodge"},
              {5011, "magic resistance"},
              {26, "a primary statistic's mark"},
              {27, "a primary statistic's mark"},
              {28, "a primary statistic's mark"},
              {29, "a primary statistic's mark"},
              {30, "a primary statistic's mark"},
              {4016, "the experience gauge"},
              {4015, "the experience"}}})},
      {"KQ22",
       Join({kHeroTab,
             {{9000, "the gold"},
              {9001, "the stored gold"},
              {9002, "the healing potions"},
              {9003, "the weapon's name"},
              {7004, "the weapon"},
              {9004, "the armour's name"},
              {7005, "the armour"},
              {7006, "the poison mark"},
              {9005, "the inventory"},
              {7007, "its scroll bar"}}})},
      {"KQ78",
       Join({kHeroTab,
             {{8730, "the spells"},
              {7007, "their scroll bar"},
              {8731, "the enchantments"},
              {4865, "their scroll bar"}}})},
      // The servants, monsters and things of the wild.
      {"KQ74",
       Join({kUnitHeader,
             {{5000, "the gold carried"},
              {5001, "the pickup amount"},
              {5002, "the return amount"},
              {11, "more returned"},
              {12, "less returned"},
              {13, "less picked up"},
              {14, "more picked up"},
              {8028, "help"}}})},
      {"KQ97",
       Join({kUnitHeader,
             {{4001, "the magic resistance"},
              {4002, "the dodge"},
              {4003, "the parry"},
              {8014, "the revenue field it hides"},
              {8028, "help"}}})},
      {"KQa5", Join({kUnitHeader, {{8029, "help"}}})},
      {"KQa9", Join({kUnitHeader, {{8029, "help"}}})},
      {"KQd4", Join({kUnitHeader, {{8029, "help"}}})},
      {"KQa8", {kTitle, kCentre, kFollow, {8028, "help"}}},
      {"KQa6", Join({kSignPost})},
      {"KQa7", Join({kSignPost})},
      {"KQb1", Join({kSignPost})},
      // The flags. Another player's flag (KQb6, KQd0) offers neither the
      // raise nor the removal: the kit's template leaves them out.
      {"KQ46", Join({kRewardFlag, {{5003, "raise the reward"}, {5000, "take the flag down"}}})},
      {"KQ80", Join({kRewardFlag, {{5003, "raise the reward"}, {5000, "take the flag down"}}})},
      {"KQb6", Join({kRewardFlag})},
      {"KQd0", Join({kRewardFlag})},
      {"KQ77",
       {{5000, "the message"},
        {5053, "its scroll bar"},
        {5005, "turn the mini view to new messages"},
        {6, "go to the flag"},
        {5503, "dismiss"}}},
      {"KQ62", {{5000, "the question"}, kConfirm, {5001, "cancel"}}},
      // The fastbook: the wizards' guild's spells, the ones the kit's
      // buildings can give.
      {"KQ92",
       {{4417, "Farseeing"},
        {4418, "Invisibility"},
        {4419, "Lightning Bolt"},
        {4420, "Anti-Magic Shield"},
        {4421, "Lightning Storm"},
        {4422, "Super Charge"}}},
      {"KQMK",
       {{2001, "the mini view"},
        {2003, "the main view"},
        {2004, "the message bar"},
        {2006, "the treasury"},
        {2008, "the quest's title"},
        {2009, "the palace"},
        {2020, "the day gauge"},
        {4464, "the treasury's coin"},
        {4465, "the play time's hourglass"},
        {4466, "the message flag's sign"},
        {4467, "the followed unit's name"},
        {7021, "the time played"},
        {9005, "pause"}}},
  };
  // The vector lives until the program ends and is not changed after it is built, so callers may
  // keep pointers to its rows, as KitCheckPanelItems does.
  return panels;
}

// Every identifier the interface factory makes a controller for. A
// template under one of them is opened by the game with that controller, so
// it needs a row above; the shell's own menus are not among them.
const char* const kFactoryDialogs[] = {
    "KQ02", "KQ03", "KQ04", "KQ09", "KQ11", "KQ15", "KQ16", "KQ17", "KQ18", "KQ20", "KQ21", "KQ22", "KQ31", "KQ36",
    "KQ37", "KQ39", "KQ40", "KQ41", "KQ46", "KQ47", "KQ52", "KQ53", "KQ54", "KQ60", "KQ61", "KQ62", "KQ65", "KQ66",
    "KQ74", "KQ75", "KQ77", "KQ78", "KQ80", "KQ85", "KQ86", "KQ87", "KQ88", "KQ91", "KQ92", "KQ94", "KQ95", "KQ96",
    "KQ97", "KQ98", "KQ99", "KQMK", "KQa1", "KQa2", "KQa3", "KQa5", "KQa6", "KQa7", "KQa8", "KQa9", "KQb1", "KQb4",
    "KQb5", "KQb6", "KQb9", "KQc1", "KQc2", "KQc8", "KQd0", "KQd1", "KQd3", "KQd4", "KQd5"};
// Counts the names at compile time, so adding or dropping one stops the build until the number is
// changed too. It compares nothing with Panels(); a name without a row shows up only when a
// template with that ID is compiled.
static_assert(sizeof(kFactoryDialogs) / sizeof(kFactoryDialogs[0]) == 67);

// Makes the same kind of number as the resource ID in KitSource, so that names can be compared
// with src.id. It reads four characters without looking at the length, so a shorter name must not
// be passed.
uint32_t IdOf(const char* text) { return ZVMakeID(text[0], text[1], text[2], text[3]); }

}  // namespace

// Returns true when the template may stand, and false with diag set to the first fault found.
// Items given twice are looked for first, in the template's order, then missing ones, in the row's
// order. The template must have its own line first in blockLines, even if it holds no items,
// because several diagnostics point there.
bool KitCheckPanelItems(const KitSource& src, const KitDlgTemplate& dlg, KitDiag& diag) {
  const Panel* row = nullptr;
  // The scan does not stop at a match, so with two rows for one dialog the later would win and the
  // earlier would be ignored without a word. Keep one row for each name.
  for (const Panel& p : Panels())
    if (IdOf(p.dialog) == src.id) row = &p;
  // A dialog compiled outside a kit (no lookup) has no identifier to go by.
  if (src.lookup == nullptr) return true;
  // No row leaves two cases: a dialog the factory opens, whose needs are unknown here, and one it
  // does not open, for which there is nothing to check.
  if (row == nullptr) {
    // At present each name in this list has a row, so the refusal below comes into play when a
    // name is added here before its row is written, or when a row is taken out.
    for (const char* f : kFactoryDialogs)
      if (IdOf(f) == src.id) {
        // The fault concerns the panel as a whole, so it is reported at the dialog's own line, not
        // at an item's.
        diag = {src.path, dlg.blockLines.front(),
                "panel " + KitIdText(src.id) +
                    " is opened by a controller of the game, but kitc does not know the items it fills"};
        return false;
      }
    // Neither table knows the ID, as with the shell's own menus, so the template passes with its
    // items unchecked.
    return true;
  }
  // Filled completely before the search for missing items, which asks only whether an ID is a key
  // here.
  std::map<int32_t, size_t> seen;  // ID -> item index
  for (size_t i = 0; i < dlg.itemIDs.size(); ++i) {
    const int32_t id = dlg.itemIDs[i];
    // Items without an ID all carry this one value. Without the skip, the second of them would
    // count as a repeat of the first.
    if (id == KitDlgTemplate::kNoItemID) continue;
    // emplace leaves an existing entry alone and returns false in second, which marks this item as
    // a repeat.
    if (!seen.emplace(id, i).second) {
      // A repeat is a fault only if the row lists the ID. Any other ID may occur as often as the
      // template likes, for instance on decoration the controller does not look up.
      for (const Item& item : row->items)
        if (item.id == id) {
          // blockLines starts with the dialog itself, so item i stands at i + 1. If the items of
          // KQ62 are 5000, 5501 and 5000 again, the repeat is item 2 and the line comes from
          // blockLines[3], pointing at the second copy.
          diag = {src.path, dlg.blockLines[i + 1],
                  "item " + std::to_string(id) + " (" + item.what + ") is given twice in panel " + KitIdText(src.id) +
                      ": the game only ever fills the first"};
          return false;
        }
    }
  }
  // Runs only from the row to the template, so an item the template has beyond the row goes
  // unreported.
  for (const Item& item : row->items)
    if (seen.count(item.id) == 0) {
      // For KQ65, a template with only 5000 and 5002 is refused for lacking 9001, the cancel item
      // that Escape presses. A missing item has no line of its own, so the dialog's line is given.
      diag = {src.path, dlg.blockLines.front(),
              "panel " + KitIdText(src.id) + " has no item " + std::to_string(item.id) + " (" + item.what +
                  "), which its controller fills or reads"};
      // Stops at the first gap, so a template lacking several items is corrected over several
      // runs.
      return false;
    }
  // Every item of the row is there, and none of them more than once.
  return true;
}
