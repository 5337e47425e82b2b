#include "gplcatalog.h"

#include <algorithm>
#include <utility>

#include "gplagent.h"
#include "gplai.h"
#include "gpldispatcherhandle.h"
#include "gplexception.h"
#include "gplfunction_type.h"
#include "gplinterpreterutility.h"
#include "gplvalueops.h"
#include "zverror.h"

int32_t g_CurrentGplInstructionsPerFrame = 1000;

namespace {

constexpr int32_t kDragAgentID = -6;

}  // namespace

bool GplRunList::Remove(const GplAgent* agent) {
  // From the front: the vector's end.
  for (size_t i = mItems.size(); i > mBack; --i) {
    if (mItems[i - 1] != agent) continue;
    mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(i - 1));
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
  } else {
    mDone->push_front(agent);
  }
  return agent;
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
  if (mFirst.Remove(agent) || mSecond.Remove(agent)) return;
  debugfail(__LINE__, __FILE__);  // every agent of the map is in a run list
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
  const size_t total = mPending->size() + mDone->size();
  size_t runs = 0;
  while (g_accumulatedFramesOfExecution < g_CurrentGplInstructionsPerFrame && runs <= total) {
    if (mPending->empty()) std::swap(mPending, mDone);
    if (mPending->empty()) break;
    GplAgent* agent = mPending->back();
    mPending->pop_back();
    mDone->push_front(agent);
    // Most threads are not due: the time goes in fetching every agent,
    // its thread list and its timers, so they are fetched a few agents
    // ahead, each step from what the one before brought in.
    const size_t ahead = mPending->size();
    if (ahead > 6) __builtin_prefetch(mPending->FromBack(6));
    if (ahead > 4) mPending->FromBack(4)->PrefetchThreadList();
    if (ahead > 2) mPending->FromBack(2)->PrefetchTimers();
    try {
      agent->RunScripts(tick);
    } catch (const GplException&) {
      // Reported when it was raised; the other agents still get their turn.
      GplAI::LoggedOutput("\nGpl: agent#%d stopped its run after an error", agent->GetID());
    }
    PurgeDeletedAgents();
    ++runs;
  }

  if (static_cast<int64_t>(g_accumulatedFramesOfExecution) > 2 * static_cast<int64_t>(g_CurrentGplInstructionsPerFrame))
    GplAI::Output("\nActual frame count=%d, target frame count=%d, max deficit=%d, total deficit=%d, agents checked=%d",
                  g_accumulatedFramesOfExecution, g_CurrentGplInstructionsPerFrame, g_MaximumScriptTimerDeficit,
                  g_TotalScriptTimerDeficit, static_cast<int32_t>(runs));
}
