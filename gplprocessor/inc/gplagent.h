#pragma once
// GplAgent: the script agent of one game unit (or a free-standing agent a
// script made): named attributes (script values, names compared without
// case), the threads among them, and the unit it belongs to. Scripts and
// call arguments name an agent by its identifier (GplAgentRef), never by
// its address.
//
// Attributes: the agent owns their values, which come from the value cache
// and go back to it when the agent is destroyed or zapped. An attribute of
// type function is also one of the agent's threads; the thread list points
// into the attributes, in the order the threads were attached, and owns
// nothing.
//
// The unit: the game-object identifier names it in the server level; the
// unit found is cached (SetUnitPtr, GetUnitPtr). Clearing both cuts the
// agent off its unit for good.
//
// Every agent belongs to the agent catalog (gplcatalog.h), which makes,
// names, deletes and destroys it; the scheduler runs its due threads once
// per tick (RunScripts). The game's logic thread only.

#include <cstdint>
#include <map>
#include <vector>

#include "zvstring.h"

class GenUnit;
class GplAgentCatalog;
class GplFunction;
class GplType;
class MemSerialBlock;

class GplAgent {
 public:
  // Identifier -6 while AI_DRAG_UNIT is set, otherwise the engine's next
  // unique identifier (GplAI::Implementation::UniqueID). Unnamed, without a
  // unit, no attributes, no marks.
  GplAgent();
  // Gives every attribute value back to the value cache.
  ~GplAgent();
  GplAgent(const GplAgent&) = delete;
  GplAgent& operator=(const GplAgent&) = delete;

  // Gives every attribute value back and forgets the attributes and
  // threads; clears the deleted and suspended marks, the trace flag and the
  // game-object identifier.
  void Zap();

  // ---- attributes
  // Adds the value under the name when the agent has no attribute of that
  // name (without case); a function value also becomes a thread. False
  // when the name is taken: the caller keeps the value.
  bool AttachAttribute(const ZVString& name, GplType* value);
  // The attribute value itself (not a copy). An agent without that
  // attribute raises a script error naming it and the agent.
  GplType* GetAttributePtr(const ZVString& name) const;
  bool HasAttribute(const ZVString& name) const;
  // For every attribute in name order, through GplAI::Output: four blanks,
  // "name: type {value} ", a line end.
  void OutputAttributes() const;

  // ---- identity and unit
  int32_t GetID() const { return mID; }
  // Only the catalog's NameAgent should name an agent: it enters the name
  // in its map.
  void Name(const ZVString& name) { mName = name; }
  ZVString Name() const { return mName; }
  void GameObjectID(int32_t id) { mGameObjectID = id; }
  int32_t GameObjectID() const { return mGameObjectID; }
  void SetUnitPtr(GenUnit* unit) { mUnit = unit; }
  // The cached unit; when none, the unit of the game-object identifier in
  // the server level (asked of the host), cached when found. Null for an
  // identifier of 0 or less and for a unit the level does not hold.
  GenUnit* GetUnitPtr();
  // The description identifier of the unit of the game-object identifier
  // in the server level; 0 when that unit is gone.
  uint32_t GetGameObjectTypeID() const;

  // ---- marks
  bool IsDeleted() const { return mDeleted != 0; }
  void SetDeleted(bool deleted) { mDeleted = deleted ? 1 : 0; }
  bool IsSuspended() const { return mSuspended != 0; }
  void SetSuspended(bool suspended);
  bool IsTraced() const { return mTrace != 0; }
  void SetTraced(bool traced) { mTrace = traced ? 1 : 0; }
  // Saved and restored with the agent; nothing else reads it.
  int32_t GetReserved() const { return mReserved; }
  void SetReserved(int32_t value) { mReserved = value; }

  // ---- threads, in the order they were attached: the values and their
  // attribute names
  const std::vector<GplFunction*>& ThreadValues() const { return mThreads; }
  const std::vector<ZVString>& ThreadNames() const { return mThreadNames; }
  // How many ticks from the tick on RunScripts is sure to run nothing, as
  // long as nothing changes: UINT32_MAX while suspended, else the least of
  // the threads' (GplFunction::QuietTicks).
  uint32_t QuietTicks(uint32_t tick) const;
  // Something may bring a thread due sooner than the scheduler was told:
  // the agent gets a run at its next turn. Called by its threads' values
  // (GplFunction) and by every change here that can wake a thread.
  void Wake();
  // Runs the script of the function attribute of that name once now
  // (GplFunction::RunScript). A missing attribute or another type raises a
  // script error.
  void Run(const ZVString& name);
  // Unless suspended: with this agent as GplInterpreterUtility's calling
  // agent (and AI_TRACING_AGENT set while traced), every thread in list
  // order runs when its timer is due at the tick. A thread attached during
  // the pass runs in it too, when due.
  void RunScripts(uint32_t tick);
  // Suspends the thread in that attribute at the tick: the suspended bit
  // set, the ticks left until it was due kept (interval - (tick - last run
  // tick)).
  void Suspend(const ZVString& name, int32_t tick);
  // Resumes it at the tick: the bit cleared, the last run tick moved so the
  // thread is due after the ticks kept (tick + remaining - interval), the
  // ticks kept set to 0. The middle argument is not consulted.
  void Resume(const ZVString& name, int32_t unused, int32_t tick);

  // ---- stored form (the agent record of the script state block)
  // header(2) { attributes: header(0) { int count; count times { string
  // name; int type identifier; the value's own form } }; int thread count
  // and the threads' attribute names in thread order; int identifier;
  // string name; int game-object identifier; bool deleted; long reserved;
  // bool suspended; bool traced }.
  // Read into a new agent: the identifier replaces the constructor's; the
  // threads are the attributes named, in the stored order. A type
  // identifier outside 0 to 8, or a thread name naming no function
  // attribute, marks the block failed (GetError, one log line); the agent
  // then holds what was read and its destroyer gives it back. An attribute
  // name that repeats keeps its first value. No unit is looked up.
  void SerUnserialize(MemSerialBlock& block);

 private:
  // The function value of the attribute; a script error when missing or of
  // another type.
  GplFunction& ThreadValue(const ZVString& name) const;

  friend class GplAgentCatalog;

  // The catalog whose run lists hold the agent and its place in the
  // catalog's quiet windows; null when the agent is in no run list.
  GplAgentCatalog* mCatalog = nullptr;
  uint32_t mSlot = 0;
  int32_t mSuspended = 0;
  int32_t mTrace = 0;
  std::vector<GplFunction*> mThreads;  // values of mAttributes
  std::vector<ZVString> mThreadNames;
  std::map<ZVString, GplType*, string_less_ci> mAttributes;  // owned values
  int32_t mID;
  ZVString mName;
  int32_t mGameObjectID = 0;
  GenUnit* mUnit = nullptr;  // cache of the game-object identifier's unit
  int32_t mDeleted = 0;
  int32_t mReserved = 0;
};
