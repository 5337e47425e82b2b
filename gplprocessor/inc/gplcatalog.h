#pragma once
// GplAgentCatalog: every script agent of the running game, and the per-tick
// scheduler that runs their threads under an instruction budget.
//
// It makes agents (CreateAgent), names them (a name maps to the first agent
// given it, for good: names are never removed), finds them by identifier or
// name, and deletes them in two steps: DeleteAgent runs the script
// "UnitDelete" with the identifier while the agent is whole, then marks it
// deleted and unlinks it; the next purge destroys it.
//
// Run lists: every agent of the agents map is in one of two run lists, one
// pending and one done. DoCallbacks takes agents from the back of the
// pending list, puts them at the front of the done list and runs them,
// trading the lists' roles whenever the pending list runs empty, until the
// frames executed reach the budget (tested between agents only: an agent
// started under it runs all its due threads) or every agent has had a turn
// and the first one a second. Agents a call does not reach are served
// first by the next call. A new agent enters the front of the done list.
//
// Quiet windows: for every agent in a run list the catalog keeps, in one
// vector, the ticks at which its run is sure to do nothing (GplAgent::
// QuietTicks, taken after each of its runs). An agent whose window holds
// the tick takes its turn without being run or even read: nothing runs
// between such turns, so neither the order nor the budget can tell. Any
// change that may bring a thread due sooner empties the window (Wake), so
// the agent runs at its next turn.
//
// Identifier -6 (made while the game drags a building, AI_DRAG_UNIT): such
// an agent never runs and is in no run list. The agents map holds the first
// of them; every one of them belongs to the catalog, which destroys it with
// itself.
//
// Ownership: the catalog owns every agent it made, until the purge after
// its deletion; it belongs to the script engine's implementation
// (GplAI::Implementation::AccessAgentCatalog). The agent whose threads are
// running (GplInterpreterUtility::GetCallingAgent) is never destroyed
// under them: a purge leaves it for the next one.
//
// Script errors: a thread's error stops that thread only (GplFunction); an
// error that still leaves an agent's run is logged and the scheduler goes
// on with the next agent. The game's logic thread only.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <vector>

#include "zvstring.h"

class GplAgent;
class MemSerialBlock;

// The ticks at which an agent's run is sure to do nothing: every tick t
// with t - from below span (unsigned, wrapping). Span 0: none.
struct GplQuietWindow {
  uint32_t from = 0;
  uint32_t span = 0;
};

// One run list of the catalog: agents from front to back, each with its
// slot in the catalog's quiet windows. The scheduler puts agents at the
// front and takes them from the back, so the list is held back to front in
// vectors with a cursor at the back: both ends cost a store and an index,
// and a run of agents moves to the other list in one copy.
class GplRunList {
 public:
  using Items = std::vector<GplAgent*>;
  using const_iterator = std::reverse_iterator<Items::const_iterator>;

  bool empty() const { return mBack == mItems.size(); }
  size_t size() const { return mItems.size() - mBack; }
  void push_front(GplAgent* agent, uint32_t slot) {
    mItems.push_back(agent);
    mSlots.push_back(slot);
  }
  GplAgent* back() const { return mItems[mBack]; }
  uint32_t BackSlot() const { return mSlots[mBack]; }
  void pop_back() {
    if (++mBack == mItems.size()) clear();
  }
  void clear() {
    mItems.clear();
    mSlots.clear();
    mBack = 0;
  }
  // How many agents from the back on, at most limit, have windows holding
  // the tick.
  size_t QuietAtBack(const GplQuietWindow* windows, uint32_t tick, size_t limit) const {
    const size_t end = mBack + std::min(limit, size());
    size_t k = mBack;
    while (k < end) {
      const GplQuietWindow& window = windows[mSlots[k]];
      if (tick - window.from >= window.span) break;
      ++k;
    }
    return k - mBack;
  }
  // Takes count agents from the back, one by one, each to the front of the
  // other list; count at most size().
  void MoveBackTo(size_t count, GplRunList& other);
  // Removes the first entry (from the front) that is the agent; false when
  // there is none.
  bool Remove(const GplAgent* agent);
  // Front to back.
  const_iterator begin() const { return const_iterator(mItems.end()); }
  const_iterator end() const { return const_iterator(mItems.begin() + static_cast<std::ptrdiff_t>(mBack)); }
  GplAgent* front() const { return mItems.back(); }

 private:
  Items mItems;                  // mItems[mBack] is the back, the last element the front
  std::vector<uint32_t> mSlots;  // beside mItems
  size_t mBack = 0;              // elements before it are gone
};

// The scheduler's budget: instruction frames per call of DoCallbacks
// (initially 1000; the game key "GPLLinesPerFrame" stores it unchanged).
extern int32_t g_CurrentGplInstructionsPerFrame;

class GplAgentCatalog {
 public:
  using RunList = GplRunList;

  // Empty; the first run list pending, the second done.
  GplAgentCatalog();
  // Destroys every agent: the agents map's (ascending identifier), those of
  // identifier -6, then the deleted ones.
  ~GplAgentCatalog();
  GplAgentCatalog(const GplAgentCatalog&) = delete;
  GplAgentCatalog& operator=(const GplAgentCatalog&) = delete;

  // A new agent (GplAgent's constructor gives its identifier), entered in
  // the agents map unless its identifier is there already, and at the
  // front of the done list unless it is -6.
  GplAgent* CreateAgent();
  // Names the agent of that identifier, which must exist (a fatal internal
  // check); the names map keeps a name's first identifier.
  void NameAgent(int32_t id, const ZVString& name);
  // Null when there is none.
  GplAgent* RetrieveAgent(int32_t id) const;
  // Through the names map (without case); null when the name or its agent
  // is gone.
  GplAgent* RetrieveAgent(const ZVString& name) const;
  bool AgentExists(int32_t id) const { return mAgents.count(id) != 0; }

  // Runs "UnitDelete" with the identifier, then marks the agent deleted,
  // moves it to the deleted list and unlinks it from the map and its run
  // list. An unknown identifier: "Error trying to delete agent#<id>: the
  // agent does not exist" through GplAI::Output, and nothing changes.
  void DeleteAgent(int32_t id);
  // Takes the agent out of its run list (the first searched first); an
  // agent of identifier -6 is left alone. An agent in neither list is a
  // fatal internal check.
  void findAndRemove(GplAgent* agent);
  // Takes an agent just made out of the catalog and destroys it, without
  // "UnitDelete": the agent MakeAgent could not fill.
  void DiscardAgent(GplAgent* agent);
  // Destroys the deleted agents, the last first (but the running one).
  // Inline: the scheduler asks after every agent's run.
  void PurgeDeletedAgents() {
    if (!mDeleted.empty()) Purge();
  }

  // The scheduler, once per tick; nothing while AI_ACTIVE is clear (the
  // counters keep their values). Resets the frame counter and the timer
  // deficits first. With AI_DEBUG_OUTPUT set, a call that executed more
  // than twice the budget reports "\nActual frame count=..., target frame
  // count=..., max deficit=..., total deficit=..., agents checked=...".
  void DoCallbacks(uint32_t tick);

  // The agent in that slot may have a thread due sooner than its window
  // says: it runs at its next turn (GplAgent::Wake).
  void Wake(uint32_t slot) { mWindows[slot].span = 0; }

  // The two run lists, whichever role each has.
  RunList::const_iterator first_begin() const { return mFirst.begin(); }
  RunList::const_iterator first_end() const { return mFirst.end(); }
  RunList::const_iterator second_begin() const { return mSecond.begin(); }
  RunList::const_iterator second_end() const { return mSecond.end(); }
  const RunList& PendingList() const { return *mPending; }
  const RunList& DoneList() const { return *mDone; }
  bool FirstIsPending() const { return mPending == &mFirst; }
  // Deleted agents waiting for the purge.
  size_t DeletedCount() const { return mDeleted.size(); }

  // ---- stored form (the catalog record of the script state block)
  // header(2) { int count, then the names map's entries (string name, int
  // identifier); int count, then the agents map's entries (int identifier,
  // agent record, GplAgent::SerUnserialize) by ascending identifier; each
  // run list as an int count and identifiers, front to back, the first
  // list then the second; bool: the first list is pending }. Deleted
  // agents waiting for the purge are not stored.
  // Reading fills an empty catalog (a fatal internal check otherwise). An
  // agent stored under an identifier of 0 or less, or under one read
  // already, is destroyed with a log line and the rest read on. Faults that
  // leave the catalog unsound mark the block failed (GetError, one log
  // line): an agent whose record holds another identifier than the one it
  // is stored under, a run list naming an identifier the agents map lacks
  // or an agent placed already, an agent in no run list. The caller then
  // discards the catalog.
  void SerUnserialize(MemSerialBlock& block);
  // The largest identifier in the agents map, 0 when it holds none above 0.
  int32_t LargestID() const { return mAgents.empty() ? 0 : std::max(mAgents.rbegin()->first, int32_t{0}); }

 private:
  void Purge();
  // A slot of the quiet windows for an agent entering a run list: its
  // window empty, so the agent runs at its first turn.
  uint32_t TakeSlot();
  void ReadAgents(MemSerialBlock& block);
  // Reads one run list's identifiers and puts their agents in the list, in
  // the stored order.
  void ReadRunList(MemSerialBlock& block, RunList& list);

  std::map<ZVString, int32_t, string_less_ci> mNames;
  RunList mFirst;
  RunList mSecond;
  std::map<int32_t, GplAgent*> mAgents;
  RunList* mPending;
  RunList* mDone;
  std::vector<GplQuietWindow> mWindows;  // by slot (GplAgent::mSlot)
  std::vector<uint32_t> mFreeSlots;      // slots of agents gone
  std::vector<GplAgent*> mDeleted;    // owned, waiting for the purge
  std::vector<GplAgent*> mDragAgents;  // owned: every live agent of identifier -6
};
