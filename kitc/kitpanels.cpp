#include "kitpanels.h"

#include <map>
#include <string>
#include <vector>

#include "kitdriver.h"
#include "zvfourcc.h"

namespace {

struct Item {
  int32_t id;
  const char* what;
};

struct Panel {
  const char* dialog;
  std::vector<Item> items;
};

// Items several rows share.
const Item kTitle{8005, "the title"};
const Item kConfirm{5501, "the confirming answer"};
const Item kBackToOptions{5001, "the way back to the option menu"};

// By the controllers the interface factory pairs with the identifiers; rows
// for the identifiers the kit has templates for. A new panel's template
// comes with its row.
const std::vector<Panel>& Panels() {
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
      {"KQMK",
       {{2001, "the mini view"},
        {2003, "the main view"},
        {2004, "the message bar"},
        {2006, "the treasury"},
        {2008, "the quest's title"},
        {2009, "the palace"},
        {2020, "the day gauge"},
        {7021, "the time played"},
        {9005, "pause"}}},
  };
  return panels;
}

}  // namespace

bool KitCheckPanelItems(const KitSource& src, const KitDlgTemplate& dlg, KitDiag& diag) {
  const Panel* row = nullptr;
  for (const Panel& p : Panels())
    if (ZVMakeID(p.dialog[0], p.dialog[1], p.dialog[2], p.dialog[3]) == src.id) row = &p;
  // A dialog compiled outside a kit (no lookup) has no identifier to go by.
  if (src.lookup == nullptr) return true;
  if (row == nullptr) return true;
  std::map<int32_t, size_t> seen;  // ID -> item index
  for (size_t i = 0; i < dlg.itemIDs.size(); ++i) {
    const int32_t id = dlg.itemIDs[i];
    if (id == KitDlgTemplate::kNoItemID) continue;
    if (!seen.emplace(id, i).second) {
      for (const Item& item : row->items)
        if (item.id == id) {
          diag = {src.path, dlg.blockLines[i + 1],
                  "item " + std::to_string(id) + " (" + item.what + ") is given twice in panel " + KitIdText(src.id) +
                      ": the game only ever fills the first"};
          return false;
        }
    }
  }
  for (const Item& item : row->items)
    if (seen.count(item.id) == 0) {
      diag = {src.path, dlg.blockLines.front(),
              "panel " + KitIdText(src.id) + " has no item " + std::to_string(item.id) + " (" + item.what +
                  "), which its controller fills or reads"};
      return false;
    }
  return true;
}
