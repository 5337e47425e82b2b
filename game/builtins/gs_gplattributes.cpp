// The built-ins on one unit: its attributes, its parents and flag, its
// intention; going into buildings and out again, and who owns a unit.
#include <cstdint>
#include <vector>

#include "game_level.h"
#include "game_misc_globals.h"
#include "gamecontroller.h"
#include "gamedesc.h"
#include "gplagent.h"
#include "gplagentref.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gpldatainitializationtable.h"
#include "gplexception.h"
#include "gpltypecache.h"
#include "gs_builtins.h"
#include "gs_builtinsupport.h"
#include "gs_orderstack.h"
#include "gs_unit.h"
#include "obj_container.h"

namespace {

constexpr uint32_t kChildrenLinks = 100;  // a unit's children
constexpr uint32_t kParentLinks = 101;    // the units a unit is the child of
constexpr int32_t kRewardFlagKind = 4;
// The twin of an attribute holds its magical part: index byte 100 higher.
constexpr uint32_t kMagicalTwinStep = 100u << 24;

// Sums wrap as the 32-bit attribute words do; no overflow in between.
int32_t WrapAdd(int32_t a, int32_t b) {
  // The sum is made unsigned because signed overflow is undefined: 2147483647 plus 1 becomes
  // -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// An attribute the unit lacks counts as 0, so adjusting it by 5 sets it to 5. AlterAttribute takes
// the new value, not the change, which is why the sum is made here.
void AdjustBy(GSUnit* unit, uint32_t id, int32_t delta) {
  unit->AlterAttribute(id, WrapAdd(unit->GetAttribDef(id, 0), delta));
}

// Unlinks every parent of the class (reward flag or not) from the child.
void UnlinkParents(GSUnit* child, bool rewardFlags) {
  UnitContainer* parents = child->UnitContainers().FindListPtr(kParentLinks);
  if (parents == nullptr) return;
  // Parents are collected first and removed afterwards, because Remove changes the container this
  // loop is walking.
  std::vector<GenUnit*> doomed;
  for (UnitContainerEntry* e = parents->Begin(); e != parents->End(); ++e) {
    // An entry in identifier form has no unit pointer whose kind could be tested, so it is passed
    // over and its link stays.
    GenUnit* parent = e->IsIDForm() ? nullptr : e->GetUnit();
    // With rewardFlags true the parents of kind 4 are taken; with false, those of every other
    // kind.
    if (parent != nullptr && (parent->GetType() == kRewardFlagKind) == rewardFlags) doomed.push_back(parent);
  }
  for (GenUnit* parent : doomed) child->UnitContainers().Remove(parent, kParentLinks);
}

// The result is the agent of the unit, agent 0 when it has none; without a
// unit the result stays the empty reference.
void SetResultAgentOf(GTMArgumentReference& cells, const GenUnit* unit) {
  if (unit != nullptr) GE_SetResultAgent(cells, unit->GetAgentID());
}

}  // namespace

// ---- attributes

void SetAttribute(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* unit = GS_ArgGSUnit(cells, 1, "SetAttribute");
  const auto id = static_cast<uint32_t>(GE_ArgInt(cells, 2, "SetAttribute"));
  // The third argument replaces the old value; AdjustAttribute is the one that adds.
  unit->AlterAttribute(id, GE_ArgInt(cells, 3, "SetAttribute"));
}

void GetAttribute(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* unit = GS_ArgGSUnit(cells, 1, "GetAttribute");
  GE_SetResultInt(cells, unit->GetAttribDef(static_cast<uint32_t>(GE_ArgInt(cells, 2, "GetAttribute")), 0));
}

// The result stays as it came: scripts never got the new value.
void AdjustAttribute(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* unit = GS_ArgGSUnit(cells, 1, "AdjustAttribute");
  const auto id = static_cast<uint32_t>(GE_ArgInt(cells, 2, "AdjustAttribute"));
  AdjustBy(unit, id, GE_ArgInt(cells, 3, "AdjustAttribute"));
}

void MagicalAdjustAttribute(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* unit = GS_ArgGSUnit(cells, 1, "MagicalAdjustAttribute");
  const auto id = static_cast<uint32_t>(GE_ArgInt(cells, 2, "MagicalAdjustAttribute"));
  // Every argument is read before the first change, so one that raises leaves both the attribute
  // and its twin as they were.
  const int32_t delta = GE_ArgInt(cells, 3, "MagicalAdjustAttribute");
  // The twin and the attribute itself move by the same delta, so the attribute stays the full
  // total and the twin records the magical share. For identifier 0x05000012 the twin is
  // 0x69000012, as 100 is 0x64.
  AdjustBy(unit, id + kMagicalTwinStep, delta);
  AdjustBy(unit, id, delta);
}

void UpgradeAgentAttributes(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* unit = GS_ArgGSUnit(cells, 1, "UpgradeAgentAttributes");
  // The attributes handled below hang on the script agent, not on the game unit, so the agent is
  // fetched as well; the unit serves to find the type name.
  GplAgent* agent = GE_ArgAgent(cells, 1, "UpgradeAgentAttributes").GetAgent();
  if (agent == nullptr) GE_RaiseLine1("UpgradeAgentAttributes() was given an agent that no longer exists");
  GplAI::Implementation& engine = *GetGplAI_Imp();
  GplDataInitializationTable* table = engine.AccessPrototypeInitTable();
  const ZVString type = unit->GetDescPtr() ? unit->GetDescPtr()->GetShortNameString() : ZVString();
  GplDataSet* set = table ? table->AccessDataSet(type) : nullptr;
  // A missing table, data set or prototype each leaves this pointer null, so one test below covers
  // all three. That test also guards the use of set inside the loop.
  GplPrototypeData* prototype = set ? table->AccessPrototype(set->GetPrototypeName()) : nullptr;
  if (prototype == nullptr)
    GE_RaiseLine1("UpgradeAgentAttributes() found no initial data for unit type \"%s\"", type.data());
  GplTypeCache& cache = *engine.AccessGplTypeCache();
  // The prototype says which attributes exist and of what type, while the data set supplies their
  // text. An error on a later attribute does not undo the earlier ones, which keep their new
  // values.
  for (const auto& [name, entry] : *prototype) {
    const ZVString text = set->Find(name);
    GplType* value = agent->HasAttribute(name) ? agent->GetAttributePtr(name) : nullptr;
    if (value == nullptr) {
      // An attribute the agent already has is reused; a new value is made just for a missing one.
      // NULLTYPE names no type to build, so it ends in the same error as a type the cache cannot
      // make.
      value = entry.first == NULLTYPE ? nullptr : cache.NewGplType(entry.first);
      if (value == nullptr)
        GE_RaiseLine1("UpgradeAgentAttributes() found attribute \"%s\" of unknown type", GplUtf8(name).c_str());
      if (!agent->AttachAttribute(name, value)) {
        // A value the agent refused still belongs to this function and must go back to the cache
        // it came from. Once attached it must not be deleted here.
        cache.DeleteGplType(value);
        continue;
      }
    }
    // Empty text is no reset: an existing attribute keeps its current value, and a new one stays
    // as the cache made it.
    if (!text.isEmpty()) value->InitFromString(text);
  }
}

void SpecifyIntent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* unit = GS_ArgGSUnit(cells, 1, "SpecifyIntent");
  unit->AlterAttribute(ATTRIB_AIIntentionString, GE_ArgInt(cells, 2, "SpecifyIntent"));
}

// ---- parents and flags

void SetParent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* child = GS_ArgGSUnit(cells, 1, "SetParent");
  GSUnit* parent = GS_ArgGSUnit(cells, 2, "SetParent");
  // A unit in its own container lists would be its own child and parent:
  // every walk up or down the links would go round for ever.
  if (child == parent) GE_RaiseLine1("SetParent() was given unit %u as its own parent", child->GetID());
  // The new parent's class decides which old links go. A new reward flag replaces earlier flags
  // and leaves the ordinary parent alone, and an ordinary parent leaves the flags alone. The old
  // links go before the new one is added, so this sweep cannot meet it.
  UnlinkParents(child, parent->GetType() == kRewardFlagKind);
  parent->UnitContainers().Add(child, parent, kChildrenLinks);
  // Sent once the link is in place, so a listener that looks at the parent finds the child there.
  GameController::Instance()->ObjectChanged(parent->GetID(), STATE_CHANGE_UNIT, ATTRIB_SC_CHILD_CREATED,
                                            child->GetID());
}

void GetParent(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  // A unit without a parent is no error: the null is passed on and the result stays the empty
  // reference.
  SetResultAgentOf(cells, GS_ArgGSUnit(cells, 1, "GetParent")->GetMajorParent());
}

void GetFlag(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  SetResultAgentOf(cells, GS_ArgGSUnit(cells, 1, "GetFlag")->GetTargetFlag());
}

void ClearFlag(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  // Passing true limits this to parents of kind 4, so the unit's ordinary parent stays linked.
  UnlinkParents(GS_ArgGSUnit(cells, 1, "ClearFlag"), true);
}

void UnitIsOffmapLair(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplAgentRef& ref = GE_ArgAgent(cells, 1, "UnitIsOffmapLair");
  bool lair = false;
  // A negative agent identifier skips the lookup and answers false. A vanished unit, a missing
  // level or a missing list also gives false, where GS_ArgGSUnit would raise.
  if (ref.GetID() >= 0) {
    GenUnit* unit = ref.GetUnitPtr();
    GE_Level* level = GE_ScriptLevel();
    GEUnitList* lairs = level ? level->UnitList(GS_LIST_OFFMAPLAIRS) : nullptr;
    // The entry found under the identifier must be this very unit; a match on the number alone is
    // not enough.
    lair = unit != nullptr && lairs != nullptr && lairs->FindID_Deref(static_cast<int32_t>(unit->GetID())) == unit;
  }
  GE_SetResultBool(cells, lair);
}

// ---- buildings

void EnterBuilding(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, 1, "Hide");
  GenUnit* building = GE_ArgUnitOrNull(cells, 2, "Hide");
  if (unit == nullptr || building == nullptr)
    throw GplException("Unit (agent#%d) could not enter building (agent#%d)", GE_ArgAgent(cells, 1, "Hide").GetID(),
                       GE_ArgAgent(cells, 2, "Hide").GetID());
  // A unit already inside a building stays where it is, even when the script names a different
  // one; it has to leave first.
  if (unit->GetParentID_Deref() != nullptr) return;
  unit->EnterBuilding(0, building, 0);
}

void ExitBuilding(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, 1, "UnHide");
  if (unit == nullptr)
    throw GplException("Function $ExitBuilding( agent#%d ) failed: unit no longer exists",
                       GE_ArgAgent(cells, 1, "UnHide").GetID());
  unit->ExitBuilding(0, 0);
}

void GetBuildingContainer(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  // For a unit that is in no building the result stays the empty reference.
  SetResultAgentOf(cells, GS_ArgGSUnit(cells, 1, "GetBuildingContainer")->GetParentID_Deref());
}

void InsideBuilding(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultBool(cells, GS_ArgGSUnit(cells, 1, "InsideBuilding")->GetParentID_Deref() != nullptr);
}

void IsHidden(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  // Hidden means inside a building and nothing more: the test is the same as in InsideBuilding, so
  // a change to one belongs in the other.
  GE_SetResultBool(cells, GS_ArgGSUnit(cells, 1, "IsHidden")->GetParentID_Deref() != nullptr);
}

void BuildingIsRecruiting(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  // Any nonzero delay counts as recruiting, and a unit without the attribute reads as 0, giving
  // false.
  GE_SetResultBool(cells, GS_ArgGSUnit(cells, 1, "BuildingIsRecruiting")->GetAttribDef(ATTRIB_ButtonDelayTime, 0) != 0);
}

void EnchantWizTower(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* tower = GS_ArgGSUnit(cells, 1, "EnchantWizTower");
  // The test is on the unit's description, so a tower under any other description identifier is
  // refused with an error.
  if (tower->GetDescID() != ZVMakeID("ABM1"))
    GE_RaiseLine1("EnchantWizTower() was given a unit that is no wizard tower");
  GS_OrderProcessor::Instance()->GiveOrder_WizTowerEnchant(tower, 1);
}

void CancelGuildMembership(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* member = GS_ArgGSUnit(cells, 1, "CancelGuildMembership");
  // The link is cut from the guild's side, through its children list, where UnlinkParents works
  // from the child's side. A member without a major parent is left as it is.
  if (GSUnit* guild = member->GetMajorParent()) guild->UnitContainers().Remove(member, kChildrenLinks);
}

// ---- owners

void UnitsAreSamePlayer(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GSUnit* a = GS_ArgGSUnit(cells, 1, "UnitsAreSamePlayer");
  GSUnit* b = GS_ArgGSUnit(cells, 2, "UnitsAreSamePlayer");
  // The player numbers are compared as they stand, without the 0-7 check, so two units sharing a
  // number outside that range still count as the same player.
  GE_SetResultBool(cells, a->GetPlayer() == b->GetPlayer());
}

void UnitIsLocalPlayer(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GE_SetResultBool(cells, GS_ArgGSUnit(cells, 1, "UnitIsLocalPlayer")->GetPlayer() ==
                              GameController::Instance()->GetLocalPlayerNum());
}
