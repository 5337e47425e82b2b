#pragma once
// GS_MapIOManager: the game's level-file manager. Saving and loading games
// by name are not part of this game, so every level-file operation of its
// own answers failure (-1) or nothing (0) without touching a file; the
// engine's stream operations and block tables are inherited unchanged.
// Nothing makes one today; installed, it would be owned by the
// GE_MapIOManager singleton. Game thread only.

#include <cstdint>

#include "ge_managers.h"

class GS_MapIOManager : public GE_MapIOManager {
 public:
  GS_MapIOManager() = default;
  ~GS_MapIOManager() override;

  // False: nothing is written.
  bool SaveToFileName(const ZVString& name, GE_Level* level) override;
  // -1, *level untouched.
  int32_t LoadByFileName(const ZVString& name, GE_Level** level) override;

  // ---- by display name; -1 or 0, nothing read or written
  virtual int32_t ReadDescFromStream(ibstream* in, ZVString* description);
  virtual int32_t ReadDescByFileName(const ZVString& name, ZVString* description);
  virtual int32_t ReadDescByDisplayName(const ZVString& displayName, ZVString* description);
  virtual int32_t DeleteByDisplayName(const ZVString& displayName);
  virtual int32_t LoadByDisplayName(const ZVString& displayName, GE_Level** level);
  virtual int32_t SaveToDisplayName(const ZVString& displayName, GE_Level* level);
  virtual int32_t GetFileName(const ZVString& displayName, ZVString* fileName);
  virtual void MakeFileName(const ZVString& displayName, ZVString* fileName);
};
