// The effector, missile and action built-ins: find the description a
// script names and hand it to the unit's own effector, missile and action
// machinery. A reference without a unit, or a description the lists lack,
// ends the call with a script error naming the built-in rather than
// reaching a unit or an identifier that is not there.

#include "actiondesc.h"
#include "gamedesc.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "gplagent.h"
#include "gplagentref.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gplparameters.h"
#include "projectfunctions.h"
#include "unitimg.h"

namespace {

constexpr int32_t kEffectorAfter = 8;      // ends by its end animation when its time is up
constexpr int32_t kEffectorInfinite = 16;  // no time limit

GameDescData* FindUnitDesc(const ZVString& name) { return gpUnitTypeList ? gpUnitTypeList->FindName(name) : nullptr; }

// The effector type named in cell 2 of a call on the unit of cell 1; a
// unit or a type that is not there is a line -1 error naming the built-in.
struct EffectorTarget {
  GenUnit* unit;
  uint32_t typeID;
};
EffectorTarget ReadEffectorTarget(GTMArgumentReference& cells, const char* builtin) {
  GenUnit* unit = GE_ArgUnitOrNull(cells, 1, builtin);
  const ZVString type = GE_ArgString(cells, 2, builtin);
  if (unit == nullptr) GE_RaiseLine1("%s() tried to operate on a non-existent game-object", builtin);
  GameDescData* desc = FindUnitDesc(type);
  if (desc == nullptr) GE_RaiseLine1("%s() couldn't find effector named %s", builtin, GplUtf8(type).c_str());
  return {unit, desc->GetID()};
}

}  // namespace

void CreateEffector(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplAgentRef& agent = GE_ArgAgent(cells, 1, "CreateEffector");
  const ZVString type = GE_ArgString(cells, 2, "CreateEffector");
  const int32_t duration = GE_ArgIntOnly(cells, 3, "CreateEffector");
  GameDescData* desc = FindUnitDesc(type);
  GenUnit* unit = agent.GetUnitPtr();

  // The number and the keyword may come in either order; a second of
  // either would leave it unclear which one the script meant.
  bool hasNumber = false;
  int32_t number = 0;
  bool flagsSet = false;
  int32_t flags = 0;
  for (int32_t i = 4; i <= GE_ArgCount(cells); ++i) {
    GplType& value = GE_Arg(cells, i, "CreateEffector");
    if (value.isA() == INTEGER) {
      if (hasNumber) GE_RaiseLine1("CreateEffector() was given more than one number");
      hasNumber = true;
      number = value.asINT();
    } else if (value.isA() == STRING) {
      if (flagsSet) GE_RaiseLine1("CreateEffector() was given more than one keyword");
      const ZVString& text = value.asSTRING();
      if (GE_KeywordIs(text, "after")) flags = kEffectorAfter, flagsSet = true;
      else if (GE_KeywordIs(text, "infinite")) flags = kEffectorInfinite, flagsSet = true;
    }
  }

  if (unit == nullptr) return;
  if (desc == nullptr)
    throw GplException("CreateEffector() could not make unit of type %s (could not find description) ",
                       GplUtf8(type).c_str());
  if (hasNumber) unit->AddEffectorWithNumber(desc->GetID(), duration, flags, 0, number, YND_DEFAULT, nullptr);
  else unit->AddEffector(desc->GetID(), duration, flags, 0, YND_DEFAULT, nullptr);
}

void DeleteEffector(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const EffectorTarget target = ReadEffectorTarget(cells, "DeleteEffector");
  target.unit->RemoveEffector(target.typeID);
}

void CheckEffector(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const EffectorTarget target = ReadEffectorTarget(cells, "CheckEffector");
  GE_SetResultBool(cells, target.unit->HasEffector(target.typeID));
}

void SetEffectorDirection(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplAgentRef& agent = GE_ArgAgent(cells, 1, "SetEffectorDirection");
  const ZVString type = GE_ArgString(cells, 2, "SetEffectorDirection");
  const int32_t direction = GE_ArgInt(cells, 3, "SetEffectorDirection");
  GameDescData* desc = FindUnitDesc(type);
  if (desc == nullptr)
    throw GplException("SetEffectorDirection( %s ): couldn't find effector named %s",
                       GplUtf8(cells.FormattedValue()).c_str(), GplUtf8(type).c_str());
  GenUnit* unit = agent.GetUnitPtr();
  if (unit == nullptr) GE_RaiseLine1("SetEffectorDirection() tried to turn an effector of a non-existent game-object");
  GenUnit* effector = unit->FindEffector(desc->GetID());
  if (effector == nullptr) return;
  if (UnitIMG* image = effector->GetIMG()) image->SetFacingDir(0, direction);
  effector->RefreshDisplayRect();
}

void DeleteAllEffectors(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplAgentRef& agent = GE_ArgAgent(cells, 1, "DeleteAllEffectors");
  GenUnit* unit = agent.GetUnitPtr();
  if (unit == nullptr) throw GplException("DeleteAllEffectors() was given invalid agent#%d", agent.GetID());
  RemoveAllEffectors(unit);
}

void CreateMissile(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  const ZVString type = GE_ArgString(cells, 1, "CreateMissile");
  GplAgentRef& firer = GE_ArgAgent(cells, 2, "CreateMissile");
  // No target passed is no valid target.
  GplType* target = GE_ArgOrNull(cells, 3);
  const GplTypeID targetType = target ? target->isA() : NULLTYPE;
  GameDescData* desc = FindUnitDesc(type);
  if (desc == nullptr)
    throw GplException("CreateMissile() could not make unit of type %s (could not find description) ",
                       GplUtf8(type).c_str());
  GenUnit* unit = firer.GetUnitPtr();
  if (unit == nullptr) GE_RaiseLine1("CreateMissile() was given a firer that had no unit");
  if (targetType == AGENTREF) {
    // A missile needs something to fly at: one whose target has gone
    // would head for the map's corner instead.
    if (GenUnit* aim = target->asGplAgentRef().GetUnitPtr()) unit->FireMissile(desc->GetID(), aim, ZVPoint{0, 0});
  } else if (targetType == COORD) {
    const GplCoordPair& at = target->asCOORD();
    unit->FireMissile(desc->GetID(), nullptr, ZVPoint{at.x, at.y});
  } else {
    GE_RaiseLine1("CreateMissile() has no valid target");
  }
}

void DoPerformAction(GplAgent* actor, const ZVString& name, GplAgent* target, const ZVPoint* point) {
  GenUnit* unit = actor ? actor->GetUnitPtr() : nullptr;
  GameDescData* action = gpActionTypeList ? gpActionTypeList->FindName(name) : nullptr;
  if (action == nullptr) throw GplException("Couldn't perform action %s", GplUtf8(name).c_str());
  if (unit == nullptr)
    throw GplException("PerformAction() tried to operate on an agent that had no corresponding unit");
  GenUnit* aim = nullptr;
  if (point == nullptr) {
    aim = target ? target->GetUnitPtr() : nullptr;
    if (aim == nullptr) GE_RaiseLine1("PerformAction() was given a target agent that had no corresponding unit");
  }
  unit->Action(static_cast<uint32_t>(actor->GetID()), static_cast<int32_t>(action->GetID()), aim,
               point ? *point : ZVPoint{0, 0}, 0);
}

void PerformAction(GTMArgumentReference& cells, GplTapeMachine*, GplTapeStore*) {
  GplAgent* actor = GE_ArgAgent(cells, 1, "PerformAction").GetAgent();
  const ZVString name = GE_ArgString(cells, 2, "PerformAction");
  GplType* target = GE_ArgOrNull(cells, 3);
  const GplTypeID targetType = target ? target->isA() : NULLTYPE;
  if (targetType == AGENTREF) {
    DoPerformAction(actor, name, target->asGplAgentRef().GetAgent(), nullptr);
  } else if (targetType == COORD) {
    const GplCoordPair& at = target->asCOORD();
    const ZVPoint point{at.x, at.y};
    DoPerformAction(actor, name, nullptr, &point);
  } else {
    throw GplException("PerformAction() parameter 2 (action type string) was wrong type");
  }
}
