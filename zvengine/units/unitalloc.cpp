// The engine unit's lifecycle: construction, set-up (description, image,
// script agent, birth script), the way out (Dealloc, destructor), copying
// and restoring after a load.

#include "gamedesc.h"
#include "ge_level.h"
#include "ge_orders.h"
#include "ge_unit.h"
#include "unitimg.h"
#include "gplai.h"
#include "gpldispatcherhandle.h"
#include "zverror.h"

GenUnit::GenUnit(GE_Level* level, int32_t kind) {
  mObject.mType = kind;
  mObject.mpLevel = level;
  for (int32_t& v : mVisibility) v = -1;
  SetAgentID(0);
}

GenUnit::~GenUnit() {
  if (!IsRemoved()) debugfail(__LINE__, "unitalloc");
  mObject.mFlags |= GEUNIT_REMOVED;
  if (GetAgentID() != 0) debugfail(__LINE__, "unitalloc");
  ClearAmbientSnds();
  delete mpUnitIMG;
  mpUnitIMG = nullptr;
  for (int32_t i = 0; i < 3; ++i) RemoveOrderStack(i);
  delete mpMoveWait;
}

// ---- set-up

int32_t GenUnit::SetupIMAG(uint32_t imageID) {
  if (!AttachDesc(mObject.mDescID)) return 0;
  if (CommonUnitDesc_Engine* e = GetEngineDescPtr()) {
    if (e->mEngineFlags & CommonUnitDesc_Engine::kDontBlockOtherUnits) mObject.mFlags |= GEUNIT_OFF_GRID;
    if (e->mEngineFlags & CommonUnitDesc_Engine::kNotVisibleInOverheadGameView) mObject.mFlags |= GEUNIT_HIDDEN_OVERHEAD;
  }
  const int32_t result = mpUnitIMG ? mpUnitIMG->Initialize(imageID) : 1;
  SetPos(mObject.mPos);
  return result;
}

// The game fills the unit's attributes from its description.
bool GenUnit::SetupData(bool) { return true; }
bool GenUnit::SetupAttributes() { return true; }

bool GenUnit::SetupAI(bool force) {
  if (!CanHaveAI() && !force) return true;
  if (GetAgentID() != 0 || GplAI::GetState(GplAI::AI_AGENTS_DISABLED)) return true;
  GetGplAI()->NewAgent(this, static_cast<int32_t>(mObject.mDescID));
  return true;
}

bool GenUnit::DeleteAI() {
  const int32_t agent = GetAgentID();
  if (agent != 0) GetGplAI()->DeleteAgent(agent);
  SetAgentID(0);
  return true;
}

bool GenUnit::_DoAllocationBirthScript() {
  GplDispatcherHandle call(ZVString("NewUnitInit"));
  if (GetAgentID() != 0) {
    call.ClearArguments();
    call.QueueArgument_u(this);
    call.Run();
  }
  return true;
}

// The engine makes no companion unit; the game's kinds may.
GenUnit* GenUnit::CreateDefaultAssociatedUnit() { return nullptr; }

// ---- the way out

void GenUnit::Dealloc() {
  mObject.mFlags |= GEUNIT_REMOVED;
  DeleteAI();
  DetachFromParent();
  DeallocUnitContainers();
  Invalidate();
  ClearAllOrderStacks();
  for (int32_t i = 0; i < 3; ++i) RemoveOrderStack(i);
  if (mObject.mpDesc) RemoveFromGrid();
  DeallocData();
  if (GE_Level* level = mObject.mpLevel) {
    level->DisposeObject(this);
  } else {
    // No level to hand it to (never attached): the unit ends here.
    delete this;
  }
}

void GenUnit::DeallocUnitContainers() { mContainers.RemoveAll(); }

void GenUnit::DeallocData() {
  if (mpUnitIMG) mpUnitIMG->DeallocData();
}

// ---- copying and restoring

bool GenUnit::CopyDataTo(GenUnit* copy) {
  copy->mObject = mObject;
  copy->mObject.mpLevel = nullptr;
  copy->mAttributes.Insert(mAttributes);
  GplDispatcherHandle call(ZVString("NewUnitInit"));
  if (GetAgentID() == 0) {
    // The new agent is the copy's: made for the copy and greeted with it,
    // so the original never ends up with an agent it did not ask for.
    GetGplAI()->NewAgent(copy, static_cast<int32_t>(copy->mObject.mDescID));
    if (copy->GetAgentID() != 0) {
      call.ClearArguments();
      call.QueueArgument_u(copy);
      call.Run();
    }
  }
  return true;
}

int32_t GenUnit::_RestoreCalculatedData() {
  if (!AttachDesc(mObject.mDescID)) return 0;
  if (CommonUnitDesc_Engine* e = GetEngineDescPtr())
    if (e->mEngineFlags & CommonUnitDesc_Engine::kDontBlockOtherUnits) mObject.mFlags |= GEUNIT_OFF_GRID;
  if (mObject.mMovementType != 0) {
    SetMovementType(mObject.mMovementType);
  } else {
    uint32_t type = 0;
    if (GetMovementDescIndexed(0, &type)) SetMovementType(type);
  }
  if (mpUnitIMG && mpUnitIMG->_RestoreCalculatedData() == 0) return 0;
  UpdatePosition();
  return 1;
}

int32_t GenUnit::_RestoreCalculatedViewData() {
  PlayAmbientSnd(0);
  return 1;
}
