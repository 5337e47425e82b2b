/*
 * Drives four hero dialogs: the main panel, the statistics, the belongings and the spells. Each
 * controller's Init fills its view from the hero's attributes and ends in
 * StatsWindowController::Init; afterwards UpdateInterface matches a changed code to the refresh
 * that covers it and passes the change on. The tab buttons open a sibling dialog for the same hero
 * and answer 1, so the hero itself carries the state from panel to panel. Lists are emptied and
 * rebuilt whole rather than edited line by line.
 */
#include "herocontrollers.h"

#include "actiondesc.h"
#include "dialogview.h"
#include "equipmentmanager.h"
#include "game_level.h"
#include "obj_container.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gpldispatcherhandle.h"
#include "gplagent.h"
#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gplexception.h"
#include "gpltype.h"
#include "gs_commands.h"
#include "gs_descparts.h"
#include "gs_stringformat.h"
#include "gs_unit.h"
#include "gs_unitkinds.h"
#include "gsnetworkdata.h"
#include "questiteminventory.h"
#include "zvdialog.h"
#include "zvdialogdefs.h"
#include "zvdialogimage.h"
#include "zvdialogitem.h"
#include "zvdialogscroll.h"
#include "zverror.h"
#include "zvstrtbl.h"
#include "zvttipmanager.h"

namespace {

// Health states above this are dead or removed.
constexpr int32_t kLastLivingHealth = 2;
// Players whose heroes name no owner.
constexpr int32_t kMonsterPlayer = 7;
constexpr int32_t kNoPlayer = -1;
// The network data names players of these slots only.
constexpr int32_t kPlayerSlots = 8;
// The panel picture's part of a unit's image set.
constexpr int32_t kPanelPicturePart = 1001;
constexpr int32_t kGreatLevel = 100;
constexpr uint32_t kGreatLevelFont = ZVMakeID("SM09");

// Dialogs the panels open.
constexpr uint32_t kHeroPanel = ZVMakeID("KQ20");
constexpr uint32_t kAttribPanel = ZVMakeID("KQ21");
constexpr uint32_t kItemsPanel = ZVMakeID("KQ22");
constexpr uint32_t kSpellsPanel = ZVMakeID("KQ78");
constexpr uint32_t kHelpPanel = ZVMakeID("KQ94");
constexpr uint32_t kConfirmKill = ZVMakeID("KQ62");

// The tabs every hero panel has.
enum : int32_t { kTabItems = 4002, kTabSpells = 4004, kTabAttributes = 4006, kItemBack = 8004, kItemXPBar = 4016 };

const ZVString& InGameString(int32_t index) { return GameController::Instance()->GetInGameString(index); }
int32_t LocalPlayerNum() { return GameController::Instance()->GetLocalPlayerNum(); }
EquipmentManager* Equipment() { return EquipmentManager::Instance(); }

// Opens the dialog for the hero and answers 1 (the asking panel closes).
int32_t OpenForHero(uint32_t dialogID, GenUnit* hero) {
  GameController::Instance()->CreateDialogView(dialogID, hero, DialogViewManager::CREATE_VIEW_NORMAL, 0);
  return 1;
}

// The dialog's picture becomes the hero's own.
void ShowHeroPicture(DialogView* view, GenUnit* hero) {
  // Either pointer may be null, and a view without a dialog or a hero without a description leaves
  // the picture as it is.
  ZVDialog* dialog = view != nullptr ? view->ZVDialog_Linux() : nullptr;
  CommonUnitDesc_Engine* desc = hero != nullptr ? hero->GetEngineDescPtr() : nullptr;
  if (dialog == nullptr || desc == nullptr) return;
  dialog->BackgroundImage().SetPart(kPanelPicturePart);
  dialog->SetDefaultImageID(desc->mImageID);
}

// Experience towards the next level into the gauge; answers the two numbers.
void SetXPBar(DialogView* view, GenUnit* hero, int32_t& position, int32_t& maximum) {
  // Missing attributes read as 1 of 2, and negative experience is shown as 0, so the position
  // never lies below the gauge's minimum.
  const int32_t experience = hero->GetAttribDef(ATTRIB_Experience, 1);
  position = experience > 0 ? experience : 0;
  maximum = hero->GetAttribDef(ATTRIB_LevelXP, 2);
  SMScrollBarInfo info;
  // The mask names the fields that are filled in; anything else in the structure is not part of
  // this message.
  info.mask = SMScrollBarInfo::kPosition | SMScrollBarInfo::kMinimum | SMScrollBarInfo::kMaximum;
  info.position = position;
  info.minimum = 0;
  info.maximum = maximum;
  // The message carries the address of a local structure, so it is valid only for the duration of
  // this call.
  view->SendItemMessage(kItemXPBar, DLGMSG_SET_SCROLL_INFO, 0, reinterpret_cast<uintptr_t>(&info));
  view->SendItemMessage(kItemXPBar, DLGMSG_INVALIDATE, 0, 0);
}

// While a list is rebuilt its scroll bar is unlinked: every line change
// would bring the bar up to date, and the enchantment list is rebuilt every
// frame. The bar is linked again and brought up to date once, at the end.
class UnlinkedList {
 public:
  // A view without the list gives a null pointer, and both constructor and destructor then do
  // nothing.
  UnlinkedList(DialogView* view, int32_t list) : mList(view->FindID(list)) {
    if (mList == nullptr) return;
    mBar = mList->GetLink();
    // The present bar is remembered before the link is cut, since it could not be found through
    // the list afterwards.
    mList->_ForceLink(nullptr);
  }
  ~UnlinkedList() {
    if (mList == nullptr) return;
    // The old link is restored even if it was null; only a real bar needs the update that follows.
    mList->_ForceLink(mBar);
    if (mBar != nullptr) mList->SendMessage(DLGMSG_UPDATE_LINKS, 0, 0);
  }
  // A copy would restore the link a second time, possibly while the list is still being rebuilt,
  // so copying is ruled out.
  UnlinkedList(const UnlinkedList&) = delete;
  UnlinkedList& operator=(const UnlinkedList&) = delete;

 private:
  ZVDialogItem* mList;
  ZVDialogItem* mBar = nullptr;
};

// Empties a list by its first line: the toolkit's lines are a linked list,
// found by walking from the front.
void EmptyList(DialogView* view, int32_t list) {
  for (int32_t n = view->SendItemMessage(list, DLGMSG_GET_SUBITEM_COUNT, 0, 0); n > 0; --n)
    view->SendItemMessage(list, DLGMSG_REMOVE_SUBITEM, 0, 0);
}

void SetLineLayout(DialogView* view, int32_t list) {
  constexpr int32_t kLineHeight = 26, kIconWidth = 28;
  if (ZVDialogItem* item = view->FindID(list)) {
    item->SetSubItemFixedHeight(kLineHeight);
    item->SetSubItemIconAreaWidth(kIconWidth);
  }
}

// Adds one line at the end of the list and then gives it its picture. The line number returned by
// the insertion is needed to address the picture.
void AppendIconLine(DialogView* view, int32_t list, const ZVString& text, uint32_t imageSet, int32_t part) {
  constexpr int32_t kIconPosition = 9;
  const int32_t line = view->InsertSubItem(list, -1, text);
  // A negative number means that no line was added, so there is nothing to attach a picture to.
  if (line < 0) return;
  ZVDialogImage icon(ZVDialogImage::kImageSet, imageSet);
  icon.SetPart(part);
  icon.SetSubPart(0);
  icon.SetPos(kIconPosition);
  // The picture is a local object passed by address, so it must outlive this call but no more.
  view->SendItemMessage(list, DLGMSG_SET_SUBITEM_IMAGE, line, reinterpret_cast<uintptr_t>(&icon));
}

// The last step of a rebuild: ties the scroll bar to the list and clears the selection, so that no
// fresh line appears chosen.
void FinishList(DialogView* view, int32_t scroll, int32_t list) {
  constexpr int32_t kDeselectAll = 3;
  view->AttachScrollBar(scroll, list, true, false);
  view->SendItemMessage(list, DLGMSG_SELECT_SUBITEM_RANGE, kDeselectAll, 0);
}

// Inventory items are stored as attributes whose identifiers share their low three bytes. The top
// byte is masked off because it differs from item to item.
bool IsInventoryItem(uint32_t id) { return (id & 0x00FFFFFFu) == INVENTORY_ITEM_SPECIFIER; }

}  // namespace

// ---- HeroController

namespace {
enum : int32_t {
  kItemTypeName = 7002,
  kItemLevel = 7003,
  kItemAction = 8030,
  kItemWeapon = 5001,
  kItemWeaponMagic = 5002,
  kItemArmorMagic = 5003,
  kItemArmor = 5004,
  kItemDismiss = 8002,
  kItemHelp = 8028,
};
constexpr int32_t kStringOwnedBy = 85;
constexpr int32_t kStringMagicBonus = 191;
constexpr int32_t kStringDismissed = 251;

// The long name of the hero's type, or of the type it was made from.
ZVString TypeName(GenUnit* hero) {
  // A non-zero original type takes precedence over the hero's present description. If the type
  // list is missing or does not hold it, the name stays empty rather than falling back to the
  // present type.
  const uint32_t original = static_cast<uint32_t>(hero->GetAttribDef(ATTRIB_OriginalType, 0));
  GameDescData* desc = nullptr;
  if (original != 0)
    desc = gpUnitTypeList != nullptr ? gpUnitTypeList->Find(original) : nullptr;
  else
    desc = hero->GetDescPtr();
  const ZVString* name = desc != nullptr ? desc->GetLongName() : nullptr;
  return name != nullptr ? *name : ZVString();
}

// One piece of equipment's picture and magic bonus on the hero panel.
struct EquipmentItems {
  int32_t picture, magic;
  // These member pointers let one routine serve weapon and armour alike; RefreshWeapon and
  // RefreshArmor differ only in the row they pass.
  int32_t (EquipmentManager::*type)(GenUnit*);
  int32_t (EquipmentManager::*structural)(GenUnit*);
  int32_t (EquipmentManager::*magicBonus)(GenUnit*);
};

// Shows the picture and bonus for one piece of equipment. Type 0 means there is none and hides
// both items, even if a bonus is reported; type 3 with bonus 0 shows the picture alone.
void RefreshEquipment(DialogView* view, GenUnit* hero, const EquipmentItems& e) {
  ZVDialogItem* picture = view->FindID(e.picture);
  if (picture == nullptr) return;
  // The tooltip names the equipment, which may just have changed.
  if (ZVTTipManager* tips = ZVTTipManager::InstanceIfAny()) tips->Clear();
  EquipmentManager* equipment = Equipment();
  const int32_t type = (equipment->*e.type)(hero);
  const int32_t structural = (equipment->*e.structural)(hero);
  const int32_t magic = (equipment->*e.magicBonus)(hero);
  if (type != 0) {
    // The equipment type doubles as the number of the image part, so no table is needed between
    // them.
    view->SendItemMessage(e.picture, DLGMSG_SET_IMAGE_PART, 0, static_cast<uintptr_t>(type));
    // One picture per structural level.
    if (structural != 0) picture->Image().SetFrame(structural);
    if (magic != 0) {
      ZVString& text = DialogController::commonTempString;
      GS_FormatString(&text, InGameString(kStringMagicBonus), {magic});
      view->SetItemText(e.magic, text);
      text = ZVString();
    }
  }
  view->ShowControl(e.picture, type != 0 ? 1 : 0);
  view->ShowControl(e.magic, type != 0 && magic != 0 ? 1 : 0);
}
}  // namespace

// Also run again by UpdateInterface when the unit's type changes, so every step here must bear
// repeating on an open panel.
void HeroController::Init() {
  GenUnit* hero = GetUnit();
  DialogView* view = GetView();
  if (hero == nullptr || view == nullptr) return;
  RefreshTitleBar();
  view->SetItemText(kItemTypeName, TypeName(hero));
  RefreshUnitLevel();
  // This must come before RefreshActionText. It hides the action line for a hero that is not the
  // local player's, and RefreshActionText then shows the line again with the owner's name.
  RefreshOwnedControls();
  RefreshActionText();
  RefreshXPBar();
  RefreshWeapon();
  RefreshArmor();
  ShowHeroPicture(view, hero);
  StatsWindowController::Init();
}

void HeroController::RefreshUnitLevel() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  const int32_t level = hero->GetAttribDef(ATTRIB_ExperienceLevel, 0);
  GetView()->SetItemTextToInt(kItemLevel, level, 0);
  // Three digits need the narrower font.
  if (level >= kGreatLevel) GetView()->SendItemMessage(kItemLevel, DLGMSG_SET_FONT_ID, 0, kGreatLevelFont);
}

// Does nothing on a dialog without the gauge. The two numbers are discarded here; only the
// attributes panel prints them.
void HeroController::RefreshXPBar() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr || GetView()->FindID(kItemXPBar) == nullptr) return;
  int32_t position = 0, maximum = 0;
  SetXPBar(GetView(), hero, position, maximum);
}

// Shows dismissal, the item and attribute tabs and the action line only for a hero of the local
// player that has not been dismissed. The spells tab is not touched.
void HeroController::RefreshOwnedControls() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  const bool owned = hero->GetPlayer() == LocalPlayerNum() && hero->GetAttribDef(ATTRIB_HasBeenDismissed, 0) == 0;
  // The items come from two different enumerations; the casts give the list the single element
  // type it needs.
  for (int32_t item : {int32_t{kItemDismiss}, int32_t{kTabItems}, int32_t{kTabAttributes}, int32_t{kItemAction}}) GetView()->ShowControl(item, owned ? 1 : 0);
  RefreshPlayerColorOverlay();
}

// One line serves two purposes: for the local player's hero it tells the current intention, for
// others it tells the owner. Dismissed heroes count among the others, whoever they belonged to.
void HeroController::RefreshActionText() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  DialogView* view = GetView();
  const int32_t player = hero->GetPlayer();
  const bool dismissed = hero->GetAttribDef(ATTRIB_HasBeenDismissed, 0) != 0;
  if (player != LocalPlayerNum() || dismissed) {
    // These two are tested before the dismissal text, so a dismissed hero of either has its line
    // hidden as well.
    if (player == kMonsterPlayer || player == kNoPlayer) {
      view->ShowControl(kItemAction, 0);
      return;
    }
    // Stays empty for a player number outside the named slots. For a dismissed hero a fixed text
    // takes the place of the player's name.
    ZVString who;
    if (dismissed)
      who = InGameString(kStringDismissed);
    else if (player >= 0 && player < kPlayerSlots)
      who = GSNetworkData::Instance()->GetPlayerName(player);
    view->SetItemText(kItemAction, GS_FormatString(InGameString(kStringOwnedBy), {who}));
    view->ShowControl(kItemAction, 1);
    return;
  }
  // A dead or removed hero has no intention to report, though its attribute may still hold the
  // last one.
  if (hero->GetHealthState() > kLastLivingHealth) {
    view->ShowControl(kItemAction, 0);
    return;
  }
  // The scripts store an index into their own string table; one the table
  // does not hold (or no table) shows nothing.
  const int32_t index = hero->GetAttribDef(ATTRIB_AIIntentionString, 0);
  ZVStrTbl* table = GetGplAI_Imp()->GetAIStringTable();
  // The result may be null, in which case the line is shown empty rather than hidden.
  const ZVString* intention = table != nullptr ? GetZVStrPtr(table, static_cast<uint32_t>(-1), index) : nullptr;
  view->SetItemText(kItemAction, intention != nullptr ? *intention : ZVString());
  view->ShowControl(kItemAction, 1);
}

void HeroController::RefreshWeapon() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  RefreshEquipment(GetView(), hero,
                   {kItemWeapon, kItemWeaponMagic, &EquipmentManager::GetWeaponType,
                    &EquipmentManager::GetWeaponStructBonus, &EquipmentManager::GetWeaponMagicBonus});
}

void HeroController::RefreshArmor() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  RefreshEquipment(GetView(), hero,
                   {kItemArmor, kItemArmorMagic, &EquipmentManager::GetArmorType,
                    &EquipmentManager::GetArmorStructBonus, &EquipmentManager::GetArmorMagicBonus});
}

// Only when the base has a tooltip for the item does the equipment's current name go into it.
// Asking at this moment means the name need not be stored in the panel.
int32_t HeroController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  const int32_t answer = DialogController::GetTooltip(item, subItem, text);
  GenUnit* hero = GetUnit();
  if (answer != 0 && hero != nullptr) {
    if (item == kItemArmor) Equipment()->GetArmorName(text, hero);
    if (item == kItemWeapon) Equipment()->GetWeaponName(text, hero);
  }
  return answer;
}

// Opening another dialog answers 1, as does the dismiss button whether or not a confirmation
// follows.
int32_t HeroController::ButtonPressed(int32_t item) {
  GenUnit* hero = GetUnit();
  switch (item) {
    case kTabItems: return OpenForHero(kItemsPanel, hero);
    case kTabSpells: return OpenForHero(kSpellsPanel, hero);
    case kTabAttributes: return OpenForHero(kAttribPanel, hero);
    case kItemHelp: return OpenForHero(kHelpPanel, hero);
    case kItemDismiss:
      DismissHeroButton(hero);
      return 1;
    default: return StatsWindowController::ButtonPressed(item);
  }
}

// A living hero is not dismissed at once: the confirmation dialog opens instead. One past the last
// living state is sent for removal directly.
void HeroController::DismissHeroButton(GenUnit* hero) {
  if (hero == nullptr) return;
  if (hero->GetHealthState() > kLastLivingHealth)
    SendDestroyVehicle(hero->GetLevel(), hero, 0);
  else
    OpenForHero(kConfirmKill, hero);
}

// Translates a changed code into the smallest refresh that covers it, then lets the base see the
// change whatever was matched.
void HeroController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  if (code == ATTRIB_Weapon_Struct_Bonus || code == ATTRIB_Weapon_Magic_Bonus) {
    RefreshWeapon();
  } else if (code == ATTRIB_Armor_Struct_Bonus || code == ATTRIB_Armor_Magic_Bonus) {
    RefreshArmor();
  } else if (code == ATTRIB_HasBeenDismissed) {
    // Dismissal changes both the controls and the owner line. The order matters as in Init,
    // because the first call hides the line that the second may show again.
    RefreshOwnedControls();
    RefreshActionText();
  } else if (code == ATTRIB_AIIntentionString || code == ATTRIB_SC_BECAME_GRAVESTONE) {
    RefreshActionText();
  } else if (code == ATTRIB_SC_UNITTYPE_CHANGED) {
    // A new type can change the name, the picture and the equipment together, so the whole panel
    // is filled afresh.
    Init();
  } else if (code == ATTRIB_ExperienceLevel) {
    RefreshUnitLevel();
  } else if (code == ATTRIB_Experience) {
    RefreshXPBar();
  }
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// ---- HeroAttribController

namespace {
constexpr int32_t kNoLimit = -1;

// Ties a statistic to its text item, to the attribute that tells of a magical change, and to the
// limit that applies to it, or kNoLimit. Adding a row is enough to have it filled by Init and
// followed by UpdateInterface.
struct StatisticRow {
  uint32_t attribute;
  int32_t item;
  uint32_t boost;
  int32_t limitKind;
};
// In identifier order: 'KQV' 0 to 9.
constexpr StatisticRow kStatistics[] = {
    {ATTRIB_Strength, 5002, ATTRIB_MagDeltaStrength, kNoLimit},
    {ATTRIB_Intelligence, 5003, ATTRIB_MagDeltaIntelligence, kNoLimit},
    {ATTRIB_Artifice, 5004, ATTRIB_MagDeltaArtifice, kNoLimit},
    {ATTRIB_Vitality, 5005, ATTRIB_MagDeltaVitality, kNoLimit},
    {ATTRIB_WillPower, 5006, ATTRIB_MagDeltaWillPower, kNoLimit},
    {ATTRIB_HtoH, 5007, ATTRIB_MagDeltaHtoH, HeroAttribController::kLimitToHit},
    {ATTRIB_Ranged, 5008, ATTRIB_MagDeltaRanged, HeroAttribController::kLimitToHit},
    {ATTRIB_Parry, 5009, ATTRIB_MagDeltaParry, HeroAttribController::kLimitToAvoid},
    {ATTRIB_MagicResistance, 5011, ATTRIB_MagDeltaMagicResistance, HeroAttribController::kLimitMagicResist},
    {ATTRIB_Dodge, 5010, ATTRIB_MagDeltaDodge, HeroAttribController::kLimitToAvoid},
};

const StatisticRow* FindStatistic(uint32_t attribute) {
  for (const StatisticRow& row : kStatistics)
    if (row.attribute == attribute) return &row;
  return nullptr;
}

// The format and name are indices of in-game strings; the name and the limit are inserted into the
// format.
struct LimitTip {
  int32_t item, format, name, kind;
};
constexpr LimitTip kLimitTips[] = {
    {5007, 380, 382, HeroAttribController::kLimitToHit},
    {5008, 380, 383, HeroAttribController::kLimitToHit},
    {5009, 380, 384, HeroAttribController::kLimitToAvoid},
    {5010, 380, 386, HeroAttribController::kLimitToAvoid},
    {5011, 381, 385, HeroAttribController::kLimitMagicResist},
};

// Primary statistic value to its marker item; 1 has none.
struct MarkerRow {
  int32_t primary, item;
};
constexpr MarkerRow kMarkers[] = {{0, 28}, {2, 27}, {3, 26}, {4, 29}, {5, 30}};
// Lists every marker of kMarkers, so that Init can hide them all before showing one. A marker
// added there must be added here too.
constexpr int32_t kMarkerItems[] = {28, 27, 26, 29, 30};

constexpr int32_t kItemXPText = 4015;
constexpr int32_t kStringXP = 8;

// Evaluates a script expression, so the limits come from the game's scripts and not from this
// code.
int32_t Constant(const char* name) { return GplExpressionHandle(ZVString(name)).GetIntegerResult(); }

// The scripts' game-wide switch; absent (or not a number) counts as off.
int32_t DeathmatchRules() {
  GplAgentCatalog* catalog = GetGplAI_Imp()->AccessAgentCatalog();
  GplAgent* root = catalog != nullptr ? catalog->RetrieveAgent(ZVString("GplAIRoot")) : nullptr;
  const ZVString name("Deathmatch_Rules");
  if (root == nullptr || !root->HasAttribute(name)) return 0;
  GplType* value = root->GetAttributePtr(name);
  if (value == nullptr) return 0;
  // A value of another kind makes the conversion throw; the exception ends here and the panel
  // carries on as if the switch were off.
  try {
    return value->asINTVAL();
  } catch (const GplException&) {
    return 0;
  }
}
}  // namespace

// Looks up the limit for one kind and reports the deathmatch switch as well, since the caller's
// formatting depends on it. Only the avoidance limit has a separate deathmatch value. The
// resistance number is used as a floor by GetFormattedStatistic, the others as a cap.
int32_t HeroAttribController::GetHeroStatLimit(int32_t kind, int32_t& deathmatch) {
  deathmatch = DeathmatchRules();
  switch (kind) {
    case kLimitToHit: return Constant("#max_tohit");
    case kLimitToAvoid: return Constant(deathmatch != 0 ? "#deathmatch_max_toavoid" : "#max_toavoid");
    case kLimitMagicResist: return Constant("#deathmatch_hero_magic_resist");
    default: debugfail(__LINE__, "herocontrollers");
  }
}

// Produces the display text and the item it belongs in. The item is set even without a hero, so
// the caller then clears the right field.
void HeroAttribController::GetFormattedStatistic(uint32_t attribute, int32_t& item, ZVString& text) {
  const StatisticRow* row = FindStatistic(attribute);
  if (row == nullptr) debugfail(__LINE__, "herocontrollers");
  GenUnit* hero = GetUnit();
  item = row->item;
  if (hero == nullptr) {
    text = ZVString();
    return;
  }
  // Only whether this is zero matters. The amount is not added to the value, it just decides the
  // colour.
  const int32_t boost = hero->GetAttribDef(row->boost, 0);
  int32_t value = hero->GetAttribDef(attribute, 0);
  const char* format = "%s%d";
  if (row->limitKind != kNoLimit) {
    int32_t deathmatch = 0;
    const int32_t limit = GetHeroStatLimit(row->limitKind, deathmatch);
    const bool resistance = attribute == ATTRIB_MagicResistance;
    // With a cap of 80, a value of 95 is shown as "80+", while exactly 80 stays plain. Resistance
    // is exempt, because for it the limit is a minimum.
    if (value > limit && !resistance) {
      // Counted at the cap.
      value = limit;
      format = "%s%d+";
    } else if (resistance && value < limit && deathmatch != 0) {
      // The rules raise it to the floor.
      value = limit;
      format = "%s(%d)";
    }
  }
  // The text layout's colour code: green for a magically raised value.
  const char* prefix = boost != 0 ? "\x01" "00FF00" : "";
  // The colour literal is split after its first character because a hex escape takes in every hex
  // digit that follows. Written as one literal, the colour digits would become part of the escape.
  text = GS_FormatString(ZVString(format), {prefix, value});
}

void HeroAttribController::RefreshAttribute(uint32_t attribute) {
  int32_t item = 0;
  ZVString text;
  GetFormattedStatistic(attribute, item, text);
  GetView()->SetItemText(item, text);
}

// Unlike the main panel, this one also prints the two numbers beside the gauge, using the values
// SetXPBar has just sent.
void HeroAttribController::RefreshXPBar() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  int32_t position = 0, maximum = 0;
  SetXPBar(GetView(), hero, position, maximum);
  ZVString& text = commonTempString;
  GS_FormatString(&text, InGameString(kStringXP), {position, maximum});
  GetView()->SetItemText(kItemXPText, text);
  text = ZVString();
}

void HeroAttribController::Init() {
  GenUnit* hero = GetUnit();
  DialogView* view = GetView();
  if (hero == nullptr || view == nullptr) return;
  // The tab of the panel already open is disabled, so it cannot be opened on top of itself.
  view->SendItemMessage(kTabAttributes, DLGMSG_DISABLE, 1, 0);
  RefreshTitleBar();
  for (const StatisticRow& row : kStatistics) RefreshAttribute(row.attribute);
  // Markers are hidden first so that at most one remains. A hero without the attribute reads 0 and
  // gets item 28, while a value of 1 matches no row and shows none.
  for (int32_t item : kMarkerItems) view->ShowControl(item, 0);
  const int32_t primary = hero->GetAttribDef(ATTRIB_PrimaryStat, 0);
  for (const MarkerRow& m : kMarkers)
    if (m.primary == primary) view->ShowControl(m.item, 1);
  RefreshXPBar();
  ShowHeroPicture(view, hero);
  StatsWindowController::Init();
}

// The limited statistics explain their limit and answer 1 without asking the base. The limit is
// evaluated anew on each request, so the text follows the rules in force.
int32_t HeroAttribController::GetTooltip(int32_t item, int32_t subItem, ZVString& text) {
  for (const LimitTip& tip : kLimitTips) {
    if (tip.item != item) continue;
    int32_t deathmatch = 0;
    // The deathmatch answer is required by the call but not used in the text.
    const int32_t limit = GetHeroStatLimit(tip.kind, deathmatch);
    text = GS_FormatString(InGameString(tip.format), {InGameString(tip.name), limit});
    return 1;
  }
  return DialogController::GetTooltip(item, subItem, text);
}

int32_t HeroAttribController::ButtonPressed(int32_t item) {
  GenUnit* hero = GetUnit();
  switch (item) {
    case kTabItems: return OpenForHero(kItemsPanel, hero);
    case kTabSpells: return OpenForHero(kSpellsPanel, hero);
    case kItemBack:
      GetView()->Invalidate();
      return OpenForHero(kHeroPanel, hero);
    default: return StatsWindowController::ButtonPressed(item);
  }
}

void HeroAttribController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // The table lookup serves as the filter, so RefreshAttribute is never handed a code that
  // GetFormattedStatistic would reject.
  if (FindStatistic(code) != nullptr)
    RefreshAttribute(code);
  else if (code == ATTRIB_Experience)
    RefreshXPBar();
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// ---- HeroItemController

namespace {
enum : int32_t {
  kItemGold = 9000,
  kItemStoredGold = 9001,
  kItemPotions = 9002,
  kItemWeaponName = 9003,
  kItemArmorName = 9004,
  kItemInventory = 9005,
  kItemWeaponPicture = 7004,
  kItemArmorPicture = 7005,
  kItemPoison = 7006,
  kItemListScroll = 7007,
};

// Links a plain number attribute to its text item; the three rows share one routine.
struct PurseRow {
  uint32_t attribute;
  int32_t item;
};
constexpr PurseRow kPurse[] = {
    {ATTRIB_Gold, kItemGold}, {ATTRIB_StoredGold, kItemStoredGold}, {ATTRIB_NumHealingPotions, kItemPotions}};

// Writes the name and shows the matching picture for one piece of equipment. The name is written
// even when the type is 0; only the picture is hidden then.
void RefreshEquipmentLine(DialogView* view, GenUnit* hero, int32_t nameItem, int32_t pictureItem,
                          void (EquipmentManager::*name)(ZVString&, GenUnit*), int32_t (EquipmentManager::*type)(GenUnit*),
                          int32_t (EquipmentManager::*structural)(GenUnit*)) {
  EquipmentManager* equipment = Equipment();
  ZVString text;
  (equipment->*name)(text, hero);
  view->SetItemText(nameItem, text);
  const int32_t kind = (equipment->*type)(hero);
  const int32_t level = (equipment->*structural)(hero);
  if (kind == 0) {
    view->ShowControl(pictureItem, 0);
    return;
  }
  view->ShowControl(pictureItem, 1);
  view->SendItemMessage(pictureItem, DLGMSG_SET_IMAGE_PART, 0, static_cast<uintptr_t>(kind));
  if (level != 0)
    if (ZVDialogItem* picture = view->FindID(pictureItem)) picture->Image().SetFrame(level);
}
}  // namespace

void HeroItemController::Init() {
  GenUnit* hero = GetUnit();
  DialogView* view = GetView();
  if (hero == nullptr || view == nullptr) return;
  RefreshTitleBar();
  view->SendItemMessage(kTabItems, DLGMSG_DISABLE, 1, 0);
  // Removes any lines the dialog brings with it before the list is filled further down.
  EmptyList(view, kItemInventory);
  RefreshWeapon();
  RefreshPoisonIndicator();
  RefreshArmor();
  for (const PurseRow& row : kPurse) RefreshAttribute(row.attribute);
  RefreshInventoryItems();
  ShowHeroPicture(view, hero);
  StatsWindowController::Init();
}

void HeroItemController::RefreshAttribute(uint32_t attribute) {
  const PurseRow* found = nullptr;
  for (const PurseRow& row : kPurse)
    if (row.attribute == attribute) found = &row;
  // Only attributes listed in kPurse are valid here; callers must not pass on other codes.
  if (found == nullptr) debugfail(__LINE__, "herocontrollers");
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  GetView()->SetItemTextToInt(found->item, hero->GetAttribDef(attribute, 0), 0);
}

void HeroItemController::RefreshWeapon() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  RefreshEquipmentLine(GetView(), hero, kItemWeaponName, kItemWeaponPicture, &EquipmentManager::GetWeaponName,
                       &EquipmentManager::GetWeaponType, &EquipmentManager::GetWeaponStructBonus);
}

void HeroItemController::RefreshArmor() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  RefreshEquipmentLine(GetView(), hero, kItemArmorName, kItemArmorPicture, &EquipmentManager::GetArmorName,
                       &EquipmentManager::GetArmorType, &EquipmentManager::GetArmorStructBonus);
}

void HeroItemController::RefreshPoisonIndicator() {
  GenUnit* hero = GetUnit();
  if (hero == nullptr) return;
  GetView()->ShowControl(kItemPoison, hero->GetAttribDef(ATTRIB_WeaponPoisoned, 0) != 0 ? 1 : 0);
}

// Rebuilds the whole list from the hero's attributes, one line for each inventory identifier. The
// attribute's value is not read, so the list tells what is carried but not a quantity.
void HeroItemController::RefreshInventoryItems() {
  GenUnit* hero = GetUnit();
  DialogView* view = GetView();
  if (hero == nullptr) return;
  EmptyList(view, kItemInventory);
  // If the level is not a GS_Level the descriptions are unavailable, but each item still gets a
  // line with empty text.
  auto* level = dynamic_cast<GS_Level*>(hero->GetLevel());
  QuestItemInventory* inventory = level != nullptr ? level->GetQuestItemInventory() : nullptr;
  const ZVAttribList& attributes = hero->Attributes();
  for (auto it = attributes.Begin(); it != attributes.End(); ++it) {
    if (!IsInventoryItem(it->first)) continue;
    view->InsertSubItem(kItemInventory, -1, inventory != nullptr ? inventory->GetItemDescription(it->first) : ZVString());
  }
  view->AttachScrollBar(kItemListScroll, kItemInventory, true, false);
}

int32_t HeroItemController::ButtonPressed(int32_t item) {
  GenUnit* hero = GetUnit();
  switch (item) {
    case kTabSpells: return OpenForHero(kSpellsPanel, hero);
    case kTabAttributes: return OpenForHero(kAttribPanel, hero);
    case kItemBack:
      // Going back leaves the choice of dialog to the controller by passing just the unit, where
      // the tabs name a fixed one.
      if (hero != nullptr) GameController::Instance()->CreateDialogView(hero);
      return 1;
    default: return StatsWindowController::ButtonPressed(item);
  }
}

void HeroItemController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // A gained or changed item arrives under its own identifier; a loss has a separate code, and
  // both lead to a full rebuild.
  if (IsInventoryItem(code) || code == ATTRIB_SC_ITEM_LOST) {
    RefreshInventoryItems();
  } else if (code == ATTRIB_Weapon_Basic_Damage || code == ATTRIB_Weapon_Struct_Bonus ||
             code == ATTRIB_Weapon_Magic_Bonus) {
    RefreshWeapon();
  } else if (code == ATTRIB_Armor_Basic_Damage || code == ATTRIB_Armor_Struct_Bonus ||
             code == ATTRIB_Armor_Magic_Bonus) {
    RefreshArmor();
  } else if (code == ATTRIB_SC_UNITTYPE_CHANGED) {
    // Just the equipment and the poison mark are refreshed on a change of type. The purse has its
    // own codes, and the inventory is tied to items, not to the type.
    RefreshArmor();
    RefreshWeapon();
    RefreshPoisonIndicator();
  } else if (code == ATTRIB_WeaponPoisoned) {
    RefreshPoisonIndicator();
  } else if (code == ATTRIB_Gold || code == ATTRIB_StoredGold || code == ATTRIB_NumHealingPotions) {
    // These three codes are exactly the rows of kPurse, as RefreshAttribute demands.
    RefreshAttribute(code);
  }
  StatsWindowController::UpdateInterface(id, type, code, value);
}

// ---- HeroSpellsController

namespace {
enum : int32_t { kItemSpells = 8730, kItemEnchantments = 8731, kItemSpellScroll = 7007, kItemEnchantScroll = 4865 };

constexpr uint32_t kIconsLower = ZVMakeID("INTn");
// The two identifiers differ only in the case of the last letter. Part numbers count separately in
// each set: 1010 in one is not the picture 1010 of the other.
constexpr uint32_t kIconsUpper = ZVMakeID("INTN");
// The spell list is brought up to date this often (game ticks): spells
// come within reach as the hero's level rises.
constexpr uint32_t kSpellRefreshTicks = 500;

// Gives a spell its picture part; the image set is always kIconsLower for the spell list.
struct SpellIcon {
  uint32_t spell;
  int32_t part;
};
constexpr SpellIcon kSpellIcons[] = {
    {ZVMakeID("WRa1"), 1001}, {ZVMakeID("WRb1"), 1002}, {ZVMakeID("WRc1"), 1003}, {ZVMakeID("WRd1"), 1004},
    {ZVMakeID("WRe1"), 1005}, {ZVMakeID("WRf1"), 1006}, {ZVMakeID("WRg1"), 1007}, {ZVMakeID("HRa1"), 1008},
    {ZVMakeID("HRb1"), 1009}, {ZVMakeID("HRc1"), 1010}, {ZVMakeID("MRa1"), 1011}, {ZVMakeID("MRb1"), 1012},
    {ZVMakeID("MRc1"), 1013}, {ZVMakeID("MRd1"), 1014}, {ZVMakeID("CRa1"), 1015}, {ZVMakeID("CRb1"), 1016},
    {ZVMakeID("CRc1"), 1017}, {ZVMakeID("PRa1"), 1018}, {ZVMakeID("PRb1"), 1019}, {ZVMakeID("PRc1"), 1020},
    {ZVMakeID("LRa1"), 1021}, {ZVMakeID("ARa1"), 1022}, {ZVMakeID("SRa1"), 1023},
};

// An enchantment also needs its own text and image set, because it is listed by the type of the
// effect unit and not by a spell description.
struct EnchantmentRow {
  uint32_t type;
  int32_t string;
  uint32_t imageSet;
  int32_t part;
};
constexpr EnchantmentRow kEnchantments[] = {
    {ZVMakeID("WRb1"), 148, kIconsLower, 1002}, {ZVMakeID("WRf1"), 149, kIconsLower, 1006},
    {ZVMakeID("HRb1"), 150, kIconsLower, 1009}, {ZVMakeID("HRc1"), 151, kIconsLower, 1010},
    {ZVMakeID("MRa1"), 152, kIconsLower, 1011}, {ZVMakeID("MRb1"), 153, kIconsLower, 1012},
    {ZVMakeID("MRc1"), 154, kIconsLower, 1013}, {ZVMakeID("CRb1"), 155, kIconsLower, 1016},
    {ZVMakeID("CRc1"), 156, kIconsLower, 1017}, {ZVMakeID("LRa1"), 157, kIconsLower, 1021},
    {ZVMakeID("WRB2"), 158, kIconsUpper, 1002}, {ZVMakeID("WRD2"), 159, kIconsUpper, 1004},
    {ZVMakeID("HRB2"), 160, kIconsUpper, 1008}, {ZVMakeID("MRA2"), 161, kIconsUpper, 1010},
    {ZVMakeID("MRB2"), 162, kIconsUpper, 1011}, {ZVMakeID("MRC2"), 163, kIconsUpper, 1012},
    {ZVMakeID("CRB2"), 164, kIconsUpper, 1014}, {ZVMakeID("PRB2"), 165, kIconsUpper, 1017},
    {ZVMakeID("DRA2"), 166, kIconsUpper, 1019}, {ZVMakeID("QRa1"), 167, kIconsLower, 1024},
};
// The child list the enchantments lie in.
constexpr int32_t kEnchantmentList = 1;
}  // namespace

HeroSpellsController::HeroSpellsController(DialogView* view, GenUnit* unit, uint32_t extra)
    : StatsWindowController(view, unit, extra) {
  // Besides the hero, the panel listens to the local player, so UpdateInterface also receives
  // changes that the hero did not cause.
  StartObserve({static_cast<uint32_t>(LocalPlayerNum()), STATE_CHANGE_PLAYER});
}

int32_t HeroSpellsController::SpellIconPart(uint32_t spell) {
  for (const SpellIcon& icon : kSpellIcons)
    if (icon.spell == spell) return icon.part;
  // A spell missing from the table is still listed by AppendSpellLines, with -1 as its picture
  // part.
  return -1;
}

// Doubles as the test whether a unit type is a listed enchantment. On false the three outputs keep
// their former values, so callers must check the answer before using them.
bool HeroSpellsController::EnchantmentLine(uint32_t type, int32_t& string, uint32_t& imageSet, int32_t& part) {
  for (const EnchantmentRow& row : kEnchantments) {
    if (row.type != type) continue;
    string = row.string, imageSet = row.imageSet, part = row.part;
    return true;
  }
  return false;
}

void HeroSpellsController::Init() {
  GenUnit* hero = GetUnit();
  DialogView* view = GetView();
  if (hero == nullptr || view == nullptr) return;
  view->SendItemMessage(kTabSpells, DLGMSG_DISABLE, 1, 0);
  RefreshTitleBar();
  RefreshSpellList();
  RefreshEnchantmentList();
  ShowHeroPicture(view, hero);
  StatsWindowController::Init();
}

namespace {
// The spells the hero's level reaches, in the order it learnt them.
void AppendSpellLines(DialogView* view, GenUnit* hero) {
  // Known spells belong to VehicleRec, so any other unit gets an empty list.
  auto* caster = dynamic_cast<VehicleRec*>(hero);
  if (caster == nullptr || gpActionTypeList == nullptr) return;
  const int32_t level = hero->GetAttribDef(ATTRIB_ExperienceLevel, 0);
  for (const KnownSpellType& known : caster->GetKnownSpells()) {
    // A spell the game data does not describe has no name to list.
    GameDescData* desc = gpActionTypeList->Find(known.spellType);
    if (desc == nullptr) continue;
    auto* numbers = dynamic_cast<Game_ActionDesc*>(desc->GetGamePart());
    // A spell is listed from its level on: one of level 5 is skipped at level 4 and appears at 5.
    // Without game numbers the requirement counts as 0.
    if (level < (numbers != nullptr ? numbers->characterLevel : 0)) continue;
    const ZVString* name = desc->GetLongName();
    AppendIconLine(view, kItemSpells, name != nullptr ? *name : ZVString(), kIconsLower,
                   HeroSpellsController::SpellIconPart(known.spellType));
  }
}

// The hero's children of the listed types, in list order.
void AppendEnchantmentLines(DialogView* view, GenUnit* hero, UnitContainer& effects) {
  GE_Level* level = hero->GetLevel();
  for (const UnitContainerEntry& entry : effects.GetEntries()) {
    // An entry holds either a unit pointer or an identifier that must be looked up in the level.
    // An identifier that no longer resolves gives null and is skipped below.
    GenUnit* effect = entry.IsIDForm() ? (level != nullptr ? level->FindUnitID(entry.GetUnitID()) : nullptr)
                                       : entry.GetUnit();
    int32_t string = 0, part = 0;
    uint32_t imageSet = 0;
    // The table filters as well as describes: children of other types in the same container get no
    // line.
    if (effect == nullptr || !HeroSpellsController::EnchantmentLine(effect->GetDescID(), string, imageSet, part))
      continue;
    AppendIconLine(view, kItemEnchantments, InGameString(string), imageSet, part);
  }
}
}  // namespace

void HeroSpellsController::RefreshSpellList() {
  GenUnit* hero = GetUnit();
  DialogView* view = GetView();
  if (hero == nullptr) return;
  // Height and icon width are set before any line is inserted, so the new lines are laid out with
  // them.
  SetLineLayout(view, kItemSpells);
  {
    // The inner block matters: the old link is restored at its end, before FinishList attaches the
    // scroll bar.
    UnlinkedList unlinked(view, kItemSpells);
    EmptyList(view, kItemSpells);
    AppendSpellLines(view, hero);
  }
  FinishList(view, kItemSpellScroll, kItemSpells);
}

// Rebuilds the list from the hero's child units. The old lines are removed even when the hero has
// no such container, so enchantments that have ended do not linger.
void HeroSpellsController::RefreshEnchantmentList() {
  GenUnit* hero = GetUnit();
  DialogView* view = GetView();
  if (hero == nullptr) return;
  {
    UnlinkedList unlinked(view, kItemEnchantments);
    EmptyList(view, kItemEnchantments);
    // Without the list the lines keep the layout they had.
    if (UnitContainer* effects = hero->UnitContainers().FindListPtr(kEnchantmentList)) {
      SetLineLayout(view, kItemEnchantments);
      AppendEnchantmentLines(view, hero, *effects);
    }
  }
  FinishList(view, kItemEnchantScroll, kItemEnchantments);
}

int32_t HeroSpellsController::ButtonPressed(int32_t item) {
  GenUnit* hero = GetUnit();
  switch (item) {
    case kTabItems: return OpenForHero(kItemsPanel, hero);
    case kTabAttributes: return OpenForHero(kAttribPanel, hero);
    case kItemBack: return OpenForHero(kHeroPanel, hero);
    default: return StatsWindowController::ButtonPressed(item);
  }
}

void HeroSpellsController::UpdateInterface(uint32_t id, int32_t type, uint32_t code, uint32_t value) {
  // Runs for every change received, whatever its code, because the table of codes below names none
  // for an enchantment beginning or ending.
  RefreshEnchantmentList();
  // For a frame tick the value is compared as the tick number, so the spell list is rebuilt at
  // 500, 1000 and so on.
  if (code == ATTRIB_SC_FRAME_TICK && value % kSpellRefreshTicks == 0) {
    RefreshSpellList();
    RefreshEnchantmentList();
  } else if (code == ATTRIB_ExperienceLevel) {
    // A new level may bring further spells within reach, so the list does not wait for the next
    // interval.
    RefreshSpellList();
  }
  StatsWindowController::UpdateInterface(id, type, code, value);
}
