/*
 * Implements an agent: named values looked up without regard to case, some of them functions that
 * run as its threads. Attached functions are also kept in two parallel lists, one of pointers and
 * one of names, in the order they run. RunScripts gives each thread its turn, QuietTicks reports
 * how long none needs one, and Wake tells the catalog when that answer may have changed. The
 * values go back to the shared cache when the agent is zapped or destroyed.
 */
#include "gplagent.h"

#include <algorithm>
#include <cstdint>

#include "gplcatalog.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "gplfunction_type.h"
#include "gplhost.h"
#include "gplinterpreterutility.h"
#include "gplreaderror.h"
#include "gplvalueops.h"
#include "memserialblock.h"

// While AI_DRAG_UNIT is set the agent gets the fixed ID -6 and draws no unique ID.
GplAgent::GplAgent() : mID(GplAI::GetState(GplAI::AI_DRAG_UNIT) ? -6 : GetGplAI_Imp()->UniqueID()) {}

namespace {

void GiveBack(const std::map<ZVString, GplType*, string_less_ci>& attributes, const std::vector<GplFunction*>& threads) {
  // A value the cache hands out again must not tell the agent of changes.
  for (GplFunction* thread : threads) thread->SetOwner(nullptr);
  GplTypeCache& cache = GplValueCache();
  for (const auto& attribute : attributes) cache.DeleteGplType(attribute.second);
}

}  // namespace

GplAgent::~GplAgent() { GiveBack(mAttributes, mThreads); }

void GplAgent::Zap() {
  // The lists are emptied before the values go back, so nothing is left
  // pointing at a value the cache may hand out again.
  std::map<ZVString, GplType*, string_less_ci> attributes;
  std::vector<GplFunction*> threads;
  attributes.swap(mAttributes);
  threads.swap(mThreads);
  mThreadNames.clear();
  GiveBack(attributes, threads);
  mDeleted = 0;
  mSuspended = 0;
  mTrace = 0;
  mGameObjectID = 0;
  Wake();  // no longer suspended
}

void GplAgent::SetSuspended(bool suspended) {
  mSuspended = suspended ? 1 : 0;
  Wake();
}

// Does nothing for an agent that has no catalog.
void GplAgent::Wake() {
  if (mCatalog != nullptr) mCatalog->Wake(mSlot);
}

// The smallest wait among the threads: waits of 12 and 5 give 5. A suspended agent, or one without
// threads, gives UINT32_MAX.
uint32_t GplAgent::QuietTicks(uint32_t tick) const {
  if (mSuspended) return UINT32_MAX;
  uint32_t quiet = UINT32_MAX;
  for (const GplFunction* thread : mThreads) quiet = std::min(quiet, thread->QuietTicks(tick));
  return quiet;
}

// On false, for a null value or a name already taken, the agent has not taken the value. On true
// it holds the value and later gives it back to the cache.
bool GplAgent::AttachAttribute(const ZVString& name, GplType* value) {
  if (value == nullptr || mAttributes.count(name) != 0) return false;
  mAttributes.emplace(name, value);
  if (value->isA() == FUNCTION) {
    GplFunction& thread = value->asGplFunction();
    thread.SetOwner(this);
    // Pointer and name are added together, so the same index means the same thread in both lists.
    mThreads.push_back(&thread);
    mThreadNames.push_back(name);
    Wake();
  }
  return true;
}

// Throws for an unknown name, so ThreadValue can use the result without a null check.
GplType* GplAgent::GetAttributePtr(const ZVString& name) const {
  const auto it = mAttributes.find(name);
  if (it == mAttributes.end())
    throw GplException(-1, ZVString(), "Agent#%d has no attribute \"%s\"", mID, GplUtf8(name).c_str());
  return it->second;
}

bool GplAgent::HasAttribute(const ZVString& name) const { return mAttributes.count(name) != 0; }

void GplAgent::OutputAttributes() const {
  for (const auto& attribute : mAttributes) {
    GplAI::Output("    ");
    GplAI::Output("%s: %s {%s} ", GplUtf8(attribute.first).c_str(), GplUtf8(attribute.second->FormattedType()).c_str(),
                  GplUtf8(attribute.second->FormattedValue()).c_str());
    GplAI::Output("\n");
  }
}

// Remembers the unit once found. A search that fails is repeated at the next call.
GenUnit* GplAgent::GetUnitPtr() {
  if (mUnit == nullptr && mGameObjectID > 0)
    mUnit = GplHost::Instance()->FindUnitID(static_cast<uint32_t>(mGameObjectID));
  return mUnit;
}

// Asks the host afresh each time and gives 0 when there is no object ID, unit or description.
uint32_t GplAgent::GetGameObjectTypeID() const {
  if (mGameObjectID <= 0) return 0;
  const GplHost& host = *GplHost::Instance();
  const GenUnit* unit = host.FindUnitID(static_cast<uint32_t>(mGameObjectID));
  GplUnitDescription description;
  if (unit == nullptr || !host.GetUnitDescription(unit, description)) return 0;
  return description.identifier;
}

GplFunction& GplAgent::ThreadValue(const ZVString& name) const { return GetAttributePtr(name)->asGplFunction(); }

void GplAgent::Run(const ZVString& name) { ThreadValue(name).RunScript(); }

void GplAgent::RunScripts(uint32_t tick) {
  if (mSuspended) return;
  // Cleared however the pass ends.
  struct Calling {
    Calling(GplAgent* agent, bool traced) {
      GplInterpreterUtility::SetCallingAgent(agent);
      if (traced) GplAI::classState |= GplAI::AI_TRACING_AGENT;
    }
    ~Calling() {
      // The tracing bit is class-wide state, so it must not stay set for the next agent, even if a
      // script throws.
      GplAI::classState &= ~GplAI::AI_TRACING_AGENT;
      GplInterpreterUtility::SetCallingAgent(nullptr);
    }
  } calling(this, mTrace != 0);
  // By index: a thread's script may attach attributes to this agent, which
  // grows the list under the loop.
  for (size_t i = 0; i < mThreads.size(); ++i) mThreads[i]->RunScriptIfTimerReady(tick);
}

// Stops one thread and keeps what is left of its interval. With interval 100, last run at 1000 and
// tick 1030, 30 have passed and 70 remain; an overdue thread gets a negative rest.
void GplAgent::Suspend(const ZVString& name, int32_t tick) {
  GplTimer& timer = ThreadValue(name).AccessTimer();
  timer.runMode |= GplTimer::kSuspended;
  const uint32_t since = static_cast<uint32_t>(tick) - timer.lastRunTick;  // wraps
  timer.remaining = static_cast<int32_t>(timer.interval - since);
}

void GplAgent::Resume(const ZVString& name, int32_t, int32_t tick) {
  GplTimer& timer = ThreadValue(name).AccessTimer();
  timer.runMode &= ~GplTimer::kSuspended;
  // Moves the last run so that the same rest remains. With 70 left of 100, resuming at 5000 gives
  // 4970, and the interval is full at 5070.
  timer.lastRunTick = static_cast<uint32_t>(tick) + static_cast<uint32_t>(timer.remaining) - timer.interval;
  timer.remaining = 0;
}

// Writes or reads an agent by one path, so the order of the calls is the format itself. Reading
// clears nothing first: attributes the agent already holds stay.
void GplAgent::SerUnserialize(MemSerialBlock& block) {
  const bool reading = GplReading(block);
  block.Open_header(2);

  block.Open_header(0);
  int32_t count = static_cast<int32_t>(mAttributes.size());
  GplProcessStateCount(block, count, "attribute");
  if (!reading) {
    for (const auto& attribute : mAttributes) {
      ZVString name = attribute.first;
      int32_t type = attribute.second->isA();
      block.Process_stl_string(name);
      block.Process_int(type);
      attribute.second->SerUnserialize(block);
    }
  } else {
    // Nothing is reserved by the count: a count the block cannot hold ends
    // at the block's end.
    GplTypeCache& cache = GplValueCache();
    for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
      ZVString name;
      int32_t type = 0;
      block.Process_stl_string(name);
      block.Process_int(type);
      if (block.GetError() != 0) break;
      // The number comes from the block, so its range is checked before it is cast to a type.
      GplType* value = type >= NULLTYPE && type <= FUNCTION ? cache.NewGplType(static_cast<GplTypeID>(type)) : nullptr;
      if (value == nullptr) {
        GplRefuseState(block, "attribute \"%s\" has the value type %d (0 to 8)", GplUtf8(name).c_str(), type);
        break;
      }
      value->SerUnserialize(block);
      // Threads are attached from their own list below.
      if (!mAttributes.emplace(name, value).second) cache.DeleteGplType(value);
    }
  }
  // A break out of the loop also comes here, so the headers stay paired.
  block.Close_header();

  int32_t threads = static_cast<int32_t>(mThreadNames.size());
  GplProcessStateCount(block, threads, "thread");
  if (!reading) {
    for (ZVString& name : mThreadNames) block.Process_stl_string(name);
  } else {
    for (int32_t i = 0; i < threads && block.GetError() == 0; ++i) {
      ZVString name;
      block.Process_stl_string(name);
      if (block.GetError() != 0) break;
      const auto it = mAttributes.find(name);
      // Threads are stored by name alone, which is why the attributes have to be read before them.
      if (it == mAttributes.end() || it->second->isA() != FUNCTION) {
        GplRefuseState(block, "thread \"%s\" names no function attribute of its agent", GplUtf8(name).c_str());
        break;
      }
      GplFunction& thread = it->second->asGplFunction();
      thread.SetOwner(this);
      mThreads.push_back(&thread);
      mThreadNames.push_back(name);
    }
  }

  bool deleted = mDeleted != 0;
  bool suspended = mSuspended != 0;
  bool traced = mTrace != 0;
  block.Process_int(mID);
  block.Process_stl_string(mName);
  block.Process_int(mGameObjectID);
  block.Process_bool(deleted);
  block.Process_long(mReserved);
  block.Process_bool(suspended);
  block.Process_bool(traced);
  block.Close_header();
  if (!reading) return;
  mDeleted = deleted ? 1 : 0;
  mSuspended = suspended ? 1 : 0;
  mTrace = traced ? 1 : 0;
  // The unit is not stored; GetUnitPtr finds it again from the object ID just read.
  mUnit = nullptr;
}
