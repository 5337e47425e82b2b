#pragma once
// ScriptCallEntry: what to run when an event happens. It names a script
// procedure of the compiled scripts, run by name with units or a point as
// arguments, and a procedure of the program known by number (cProcID). It
// also carries the identifier of a script agent that an order keeps
// suspended while it runs (scriptID); description records leave it 0.
//
// Stored forms, all little-endian:
// - general (description records): flags, cProcID, then the name and a 0
//   byte (a lone 0 byte without a name); scriptID is not stored;
// - order, version 1 (order records), 56 bytes: cProcID, scriptID, 16
//   reserved 0 bytes, then a 32-byte name field (at most 31 characters,
//   0-filled); the flags are not stored.
//
// Ownership: the entry owns its name (copying duplicates it, Clear and the
// destructor release it). "No name" and "an empty name" are both possible;
// neither runs anything. The game's logic thread only: the calls run
// scripts through GplDispatcherHandle.

#include <cstdint>
#include <memory>

#include "zvpoint.h"

class GenUnit;
class ibstream;
class obstream;

class ScriptCallEntry {
 public:
  // How CheckGPLCall passes its arguments.
  enum : uint32_t {
    kPassPoint = 0x1,       // the point instead of a second unit
    kLeaveOutActor = 0x2,   // no acting unit
  };

  // ---- construction
  // No name, all numbers 0.
  ScriptCallEntry() = default;
  // Flags 0; the name is copied (null: no name).
  ScriptCallEntry(uint32_t procID, uint32_t agentID, const char* name);
  ScriptCallEntry(const ScriptCallEntry& other);
  ScriptCallEntry& operator=(const ScriptCallEntry& other);
  ~ScriptCallEntry() = default;

  // ---- queries
  // The procedure name; null when there is none.
  const char* GetGPLProc() const { return mpName.get(); }
  // Whether a call would run anything: a name that is not empty.
  bool HasGPLProc() const { return mpName && mpName[0] != '\0'; }

  // ---- changes
  // Releases the name; flags, cProcID and scriptID become 0.
  void Clear();
  // Replaces the name by a copy of the given one (null: no name).
  void SetGPLProc(const char* name);

  // ---- calls
  // Run the named procedure with these arguments, in this order (a unit
  // goes as a reference to its script agent, a point as a coordinate).
  // 1 when a procedure was asked for, 0 without a name or with an empty
  // one. The procedure's own result is not used; an unknown name runs
  // nothing but still answers 1.
  int32_t DoGPLCall(GenUnit* unit);
  int32_t DoGPLCall(ZVPoint point);
  int32_t DoGPLCall(GenUnit* unit, GenUnit* other);
  int32_t DoGPLCall(GenUnit* unit, ZVPoint point);
  // Runs the procedure with the arguments the flags and the units' script
  // agents allow (a unit takes part only when it has an agent):
  //   kLeaveOutActor and kPassPoint: the point alone;
  //   kLeaveOutActor alone: the other unit alone;
  //   kPassPoint alone: the unit and the point;
  //   neither: the unit and the other unit.
  // 1 when a call was made, else 0.
  int32_t CheckGPLCall(GenUnit* unit, GenUnit* other, ZVPoint point);

  // ---- stored forms; each returns a stream result code (0 success).
  int32_t Serialize(obstream& out) const;
  int32_t Unserialize(ibstream& in);  // an empty name reads as none
  // The general form from memory ending at `end`: the cursor moves past
  // the name's 0 byte. Non-zero, with the entry cleared and the cursor
  // left alone, when the 8 bytes or the 0 byte are not before `end`.
  int32_t Memory_Unserialize(const char** cursor, const char* end);
  // Bytes of the general form: the name's length + 9.
  int32_t GetSerializeSize() const;
  int32_t Serialize_Order_Ver1(obstream& out) const;
  int32_t Unserialize_Order_Ver1(ibstream& in);

  static constexpr int32_t kOrderVer1Size = 56;

  // ---- data
  uint32_t flags = 0;
  // A procedure of the program: an order completion procedure of the
  // order processor's registry, or a built-in unit script; 0 for none.
  uint32_t cProcID = 0;
  // The script agent an order keeps suspended and wakes when it is
  // cleared; 0 for none.
  uint32_t scriptID = 0;

 private:
  std::unique_ptr<char[]> mpName;  // null: no name
};
