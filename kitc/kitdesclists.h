#pragma once
// The description lists as the game makes them at start-up, for one
// compile or read-back of description records; taken down again when it
// goes, so nothing of one source lingers into the next.

#include "actiondesc.h"
#include "gamedesc.h"
#include "gs_desclists.h"
#include "sounddesc.h"
#include "terraindesc.h"

class KitDescLists {
 public:
  KitDescLists() {
    GameDescManager::Instance();
    GE_MoveDescManager_Init();
    GE_ExplosionDescManager_Init();
    GE_WeaponDescManager_Init();
    GE_ActionDescManager_Init();
    GE_UnitDescManager_Init();
    GE_TerrainDescManager_Init();
    GE_FactionDescManager_Init();
    GE_SoundDescManager_Init();
    GS_UnitDescManager_Init();
    GS_ActionDescManager_Init();
  }
  ~KitDescLists() {
    GE_DescManagers_Release();
    GameDescManager::SetInstance(nullptr);
  }
  KitDescLists(const KitDescLists&) = delete;
  KitDescLists& operator=(const KitDescLists&) = delete;
};
