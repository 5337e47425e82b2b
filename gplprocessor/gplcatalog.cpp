#include "gplcatalog.h"

#include <algorithm>
#include <utility>

#include "gplagent.h"
#include "gplai.h"
#include "gpldispatcherhandle.h"
#include "gplexception.h"
#include "gplfunction_type.h"
#include "gplinterpreterutility.h"
#include "gplreaderror.h"
#include "gplvalueops.h"
#include "memserialblock.h"
#include "zverror.h"

int32_t g_CurrentGplInstructionsPerFrame = 1000;

namespace {

constexpr int32_t kDragAgentID = -6;

}  // namespace

void GplRunList::MoveBackTo(size_t count, GplRunList& other) {
  // The back one goes to the other's front first, so the run keeps its
  // order at the other's vector end.
  const auto first = static_cast<std::ptrdiff_t>(mBack);
  const auto last = first + static_cast<std::ptrdiff_t>(count);
  other.mItems.insert(other.mItems.end(), mItems.begin() + first, mItems.begin() + last);
  other.mSlots.insert(other.mSlots.end(), mSlots.begin() + first, mSlots.begin() + last);
  mBack += count;
  if (empty()) clear();
}

bool GplRunList::Remove(const GplAgent* agent) {
  // From the front: the vector's end.
  for (size_t i = mItems.size(); i > mBack; --i) {
    if (mItems[i - 1] != agent) continue;
    const auto at = static_cast<std::ptrdiff_t>(i - 1);
    mItems.erase(mItems.begin() + at);
    mSlots.erase(mSlots.begin() + at);
    if (empty()) clear();
    return true;
  }
  return false;
}

GplAgentCatalog::GplAgentCatalog() : mPending(&mFirst), mDone(&mSecond) {}

GplAgentCatalog::~GplAgentCatalog() {
  for (auto& entry : mAgents)
    if (entry.first != kDragAgentID) delete entry.second;
  // The map's agent of identifier -6 is one of these.
  for (GplAgent* agent : mDragAgents) delete agent;
  for (GplAgent* agent : mDeleted) delete agent;
}

GplAgent* GplAgentCatalog::CreateAgent() {
  auto* agent = new GplAgent;
  const int32_t id = agent->GetID();
  mAgents.emplace(id, agent);  // an identifier already there keeps its agent
  if (id == kDragAgentID) {
    mDragAgents.push_back(agent);
    return agent;
  }
  const uint32_t slot = TakeSlot();
  agent->mCatalog = this;
  agent->mSlot = slot;
  mDone->push_front(agent, slot);
  return agent;
}

uint32_t GplAgentCatalog::TakeSlot() {
  if (mFreeSlots.empty()) {
    mWindows.emplace_back();
    return static_cast<uint32_t>(mWindows.size() - 1);
  }
  const uint32_t slot = mFreeSlots.back();
  mFreeSlots.pop_back();
  mWindows[slot] = GplQuietWindow();
  return slot;
}

void GplAgentCatalog::NameAgent(int32_t id, const ZVString& name) {
  GplAgent* agent = RetrieveAgent(id);
  if (agent == nullptr) {
    GplAI::LoggedOutput("\nGpl: agent#%d does not exist to be named %s", id, GplUtf8(name).c_str());
    return;
  }
  agent->Name(name);
  mNames.emplace(name, id);  // a name already there keeps its identifier
}

GplAgent* GplAgentCatalog::RetrieveAgent(int32_t id) const {
  const auto it = mAgents.find(id);
  return it == mAgents.end() ? nullptr : it->second;
}

GplAgent* GplAgentCatalog::RetrieveAgent(const ZVString& name) const {
  const auto it = mNames.find(name);
  return it == mNames.end() ? nullptr : RetrieveAgent(it->second);
}

void GplAgentCatalog::DeleteAgent(int32_t id) {
  GplDispatcherHandle unitDelete(ZVString("UnitDelete"));
  GplAgent* agent = RetrieveAgent(id);
  if (agent == nullptr) {
    GplAI::Output("Error trying to delete agent#%d: the agent does not exist", id);
    return;
  }
  unitDelete.ClearArguments();
  unitDelete.QueueArgument_i(id);
  unitDelete.Run();
  // "UnitDelete" may have deleted the agent itself; it must not be listed
  // for destruction twice.
  if (RetrieveAgent(id) != agent) return;

  agent->SetDeleted(true);
  mDeleted.push_back(agent);
  mAgents.erase(id);
  if (id == kDragAgentID) {
    // Destroyed by the purge now, not with the catalog.
    mDragAgents.erase(std::find(mDragAgents.begin(), mDragAgents.end(), agent));
  }
  findAndRemove(agent);
}

void GplAgentCatalog::DiscardAgent(GplAgent* agent) {
  const int32_t id = agent->GetID();
  const auto it = mAgents.find(id);
  if (it != mAgents.end() && it->second == agent) mAgents.erase(it);
  if (id == kDragAgentID) {
    mDragAgents.erase(std::find(mDragAgents.begin(), mDragAgents.end(), agent));
  } else {
    findAndRemove(agent);
  }
  delete agent;
}

void GplAgentCatalog::findAndRemove(GplAgent* agent) {
  if (agent->GetID() == kDragAgentID) return;
  if (!mFirst.Remove(agent) && !mSecond.Remove(agent)) {
    debugfail(__LINE__, __FILE__);  // every agent of the map is in a run list
    return;
  }
  // Its threads, still running or not, no longer reach the slot.
  mFreeSlots.push_back(agent->mSlot);
  agent->mCatalog = nullptr;
}

void GplAgentCatalog::Purge() {
  // An agent deleted from its own thread waits until its threads are done.
  GplAgent* running = GplInterpreterUtility::GetCallingAgent();
  GplAgent* kept = nullptr;
  while (!mDeleted.empty()) {
    GplAgent* agent = mDeleted.back();
    mDeleted.pop_back();
    if (agent == running) {
      kept = agent;
    } else {
      delete agent;
    }
  }
  if (kept) mDeleted.push_back(kept);
}

void GplAgentCatalog::DoCallbacks(uint32_t tick) {
  if (!GplAI::GetState(GplAI::AI_ACTIVE)) return;
  g_accumulatedFramesOfExecution = 0;
  g_MaximumScriptTimerDeficit = 0;
  g_TotalScriptTimerDeficit = 0;
  PurgeDeletedAgents();

  // One turn for every agent, and a second for the first one served.
  const size_t turns = mPending->size() + mDone->size() + 1;
  size_t runs = 0;
  while (g_accumulatedFramesOfExecution < g_CurrentGplInstructionsPerFrame && runs < turns) {
    if (mPending->empty()) std::swap(mPending, mDone);
    if (mPending->empty()) break;
    // Agents sure to run nothing at this tick take their turns in one move.
    const size_t quiet = mPending->QuietAtBack(mWindows.data(), tick, turns - runs);
    if (quiet != 0) {
      mPending->MoveBackTo(quiet, *mDone);
      runs += quiet;
      continue;
    }
    GplAgent* agent = mPending->back();
    const uint32_t slot = mPending->BackSlot();
    mPending->pop_back();
    mDone->push_front(agent, slot);
    try {
      agent->RunScripts(tick);
    } catch (const GplException&) {
      // Reported when it was raised; the other agents still get their turn.
      GplAI::LoggedOutput("\nGpl: agent#%d stopped its run after an error", agent->GetID());
    }
    // Quiet until its threads are due, or a change wakes it; an agent
    // deleted in its run has left its slot.
    if (agent->mCatalog == this) mWindows[agent->mSlot] = {tick, agent->QuietTicks(tick)};
    PurgeDeletedAgents();
    ++runs;
  }

  if (static_cast<int64_t>(g_accumulatedFramesOfExecution) > 2 * static_cast<int64_t>(g_CurrentGplInstructionsPerFrame))
    GplAI::Output("\nActual frame count=%d, target frame count=%d, max deficit=%d, total deficit=%d, agents checked=%d",
                  g_accumulatedFramesOfExecution, g_CurrentGplInstructionsPerFrame, g_MaximumScriptTimerDeficit,
                  g_TotalScriptTimerDeficit, static_cast<int32_t>(runs));
}

void GplAgentCatalog::SerUnserialize(MemSerialBlock& block) {
  if (GplReading(block)) {
    ZV_CHECK(mAgents.empty() && mNames.empty() && mDeleted.empty());  // reading fills a new catalog
    block.Open_header(2);
    int32_t count = 0;
    GplProcessStateCount(block, count, "name");
    for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
      ZVString name;
      int32_t id = 0;
      block.Process_stl_string(name);
      block.Process_int(id);
      if (block.GetError() == 0) mNames.emplace(name, id);  // a name that repeats keeps its first identifier
    }
    ReadAgents(block);
    ReadRunList(block, mFirst);
    ReadRunList(block, mSecond);
    for (const auto& entry : mAgents) {
      if (block.GetError() != 0) break;
      if (entry.second->mCatalog != this) GplRefuseState(block, "agent#%d is in no run list", entry.first);
    }
    bool firstPending = true;
    block.Process_bool(firstPending);
    mPending = firstPending ? &mFirst : &mSecond;
    mDone = firstPending ? &mSecond : &mFirst;
    block.Close_header();
    return;
  }

  block.Open_header(2);
  int32_t count = static_cast<int32_t>(mNames.size());
  block.Process_int(count);
  for (const auto& entry : mNames) {
    ZVString name = entry.first;
    int32_t id = entry.second;
    block.Process_stl_string(name);
    block.Process_int(id);
  }
  count = static_cast<int32_t>(mAgents.size());
  block.Process_int(count);
  for (const auto& entry : mAgents) {
    int32_t id = entry.first;
    block.Process_int(id);
    entry.second->SerUnserialize(block);
  }
  for (const RunList* list : {&mFirst, &mSecond}) {
    count = static_cast<int32_t>(list->size());
    block.Process_int(count);
    for (const GplAgent* agent : *list) {
      int32_t id = agent->GetID();
      block.Process_int(id);
    }
  }
  bool firstPending = mPending == &mFirst;
  block.Process_bool(firstPending);
  block.Close_header();
}

void GplAgentCatalog::ReadAgents(MemSerialBlock& block) {
  int32_t count = 0;
  GplProcessStateCount(block, count, "agent");
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    int32_t id = 0;
    block.Process_int(id);
    if (block.GetError() != 0) break;
    auto* agent = new GplAgent;
    agent->SerUnserialize(block);
    if (block.GetError() == 0 && agent->GetID() != id)
      GplRefuseState(block, "agent#%d is stored under identifier %d", agent->GetID(), id);
    if (block.GetError() != 0) {
      delete agent;
      break;
    }
    if (id <= 0 || mAgents.count(id) != 0) {
      // Such an agent cannot be named by a script or a run list: not kept.
      GplAI::ModalOutput("Gpl state: agent#%d %s; it is not restored\n", id,
                         id <= 0 ? "has no valid identifier" : "repeats an identifier");
      delete agent;
      continue;
    }
    mAgents.emplace(id, agent);
  }
}

void GplAgentCatalog::ReadRunList(MemSerialBlock& block, RunList& list) {
  int32_t count = 0;
  GplProcessStateCount(block, count, "run list");
  // The list grows at its front: the agents go in once the whole list is
  // read, the last one first.
  std::vector<GplAgent*> agents;
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    int32_t id = 0;
    block.Process_int(id);
    if (block.GetError() != 0 || id <= 0) continue;
    GplAgent* agent = RetrieveAgent(id);
    if (agent == nullptr) {
      GplRefuseState(block, "a run list names agent#%d, which the block does not hold", id);
    } else if (agent->mCatalog == this) {
      // Twice in the lists, it would outlive its deletion in one of them.
      GplRefuseState(block, "agent#%d is in the run lists twice", id);
    } else {
      agent->mCatalog = this;  // placed
      agent->mSlot = TakeSlot();
      agents.push_back(agent);
    }
  }
  for (auto it = agents.rbegin(); it != agents.rend(); ++it) list.push_front(*it, (*it)->mSlot);
}
