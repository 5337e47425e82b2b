#pragma once
// Script state fixtures for the state tests, the state fuzzer's seeds and
// the state benchmark: agents carrying attributes of every kind (threads
// with started timers and arguments among them), made in the current
// engine's catalog, and a text of the whole catalog to compare a restored
// game with the one saved. No test framework: plain runtime calls.
//
// Thread scripts are bound by name through the engine's function set, so
// load and build a source that defines kGplStateScript (kGplStateSource
// does) first; without it the threads are null.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gplagent.h"
#include "gplagentref.h"
#include "gplai_imp.h"
#include "gplcatalog.h"
#include "gplcoord.h"
#include "gplfunction_type.h"
#include "gpltype.h"
#include "gpltypecache.h"
#include "zvstring.h"

namespace gplstate {

// The script the threads run, in the assembler's text.
inline const char* const kGplStateScript = "StateTick";
inline const char* const kGplStateSource =
    "script StateTick(n: integer)\n"
    "  m = opPlus n, 1\n"
    "end\n";

inline GplTypeCache& Cache() { return *GetGplAI_Imp()->AccessGplTypeCache(); }

inline GplType* Value(GplTypeID type) { return Cache().NewGplType(type); }

// Attaches to the agent, varied by k: integers "Gold" and "Hits", float
// "Speed", strings "Label" and "Order", boolean "Ready", coordinate "Spot",
// list "Bag" (integers, a string and a nested list), reference "Friend" (to
// agent friendId, -1 for the null reference) and thread "Think", bound to
// the script, repeating with interval, last run tick and an integer
// argument; every third agent's thread is suspended with ticks left.
inline void AttachAll(GplAgent& agent, int32_t k, int32_t friendId, const char* script = kGplStateScript) {
  auto attach = [&agent](const char* name, GplType* value) {
    if (!agent.AttachAttribute(ZVString(name), value)) Cache().DeleteGplType(value);
  };
  char text[64];
  GplType* v = Value(INTEGER);
  v->asINT() = 1000 + k;
  attach("Gold", v);
  v = Value(INTEGER);
  v->asINT() = -k;
  attach("Hits", v);
  v = Value(FLOAT);
  v->asFLOAT() = zvFixedLP::FromRaw(k * 1024 + 512);
  attach("Speed", v);
  std::snprintf(text, sizeof text, "unit %" PRId32, k);
  v = Value(STRING);
  v->asSTRING() = text;
  attach("Label", v);
  v = Value(STRING);
  v->asSTRING() = "hold the bridge";
  attach("Order", v);
  v = Value(BOOLEAN);
  v->asBOOL() = (k % 2) == 0;
  attach("Ready", v);
  v = Value(COORD);
  v->asCOORD() = GplCoordPair{k * 32, -k * 16};
  attach("Spot", v);
  GplType* bag = Value(LIST);
  for (int32_t i = 0; i < 3; ++i) {
    GplType* element = Value(INTEGER);
    element->asINT() = k + i;
    bag->asLIST().append(element);
  }
  GplType* word = Value(STRING);
  word->asSTRING() = "arrows";
  bag->asLIST().append(word);
  GplType* inner = Value(LIST);
  GplType* deep = Value(COORD);
  deep->asCOORD() = GplCoordPair{k, k};
  inner->asLIST().append(deep);
  bag->asLIST().append(inner);
  attach("Bag", bag);
  v = Value(AGENTREF);
  *v = GplAgentRef(friendId);
  attach("Friend", v);

  GplFunction& think = Value(FUNCTION)->asGplFunction();
  think.InitFromString(ZVString(script));
  think.AccessParameters().QueueArgument_i(k);
  GplTimer& timer = think.AccessTimer();
  timer.interval = 50u * static_cast<uint32_t>(1 + k % 4);
  timer.lastRunTick = static_cast<uint32_t>(k % 7);
  timer.runMode = 2;
  if (k % 3 == 2) {
    timer.runMode |= GplTimer::kSuspended;
    timer.remaining = 25;
  }
  attach("Think", &think);
}

// Makes count agents in the engine's catalog, each with AttachAll (its
// friend the agent made before it); every fourth one named "agent<k>".
inline void MakeGame(int32_t count, const char* script = kGplStateScript) {
  GplAgentCatalog& catalog = *GetGplAI_Imp()->AccessAgentCatalog();
  int32_t previous = -1;
  for (int32_t k = 0; k < count; ++k) {
    GplAgent& agent = *catalog.CreateAgent();
    AttachAll(agent, k, previous, script);
    agent.GameObjectID(k % 5 == 0 ? 0 : 4000 + k);
    agent.SetReserved(k * 3);
    if (k % 4 == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "agent%" PRId32, k);
      catalog.NameAgent(agent.GetID(), ZVString(name));
    }
    previous = agent.GetID();
  }
}

inline std::string Text8(const ZVString& text) {
  ZVString copy(text);
  copy.toUTF8();
  return copy._trueDataPtr();
}

// The attributes AttachAll gives.
inline const char* const kAttributeNames[] = {"Gold", "Hits", "Speed", "Label", "Order",
                                              "Ready", "Spot", "Bag", "Friend", "Think"};

// One agent as text: identifier, name, game object, marks, reserved, the
// threads in order with script, timer and arguments, then the attributes
// of kAttributeNames it has, with kind and value (a reference by its
// identifier: its text would ask the engine for the unit).
inline std::string AgentText(const GplAgent& agent) {
  char line[256];
  std::snprintf(line, sizeof line,
                "agent#%" PRId32 " name=%s unit=%" PRId32 " del=%d susp=%d trace=%d res=%" PRId32 "\n",
                agent.GetID(), Text8(agent.Name()).c_str(), agent.GameObjectID(), agent.IsDeleted(),
                agent.IsSuspended(), agent.IsTraced(), agent.GetReserved());
  std::string text = line;
  for (size_t i = 0; i < agent.ThreadValues().size(); ++i) {
    GplFunction& thread = *agent.ThreadValues()[i];
    const GplTimer& t = thread.GetTimer();
    std::snprintf(line, sizeof line,
                  "  thread %s: %s null=%d running=%d interval=%" PRIu32 " last=%" PRIu32 " mode=%" PRId32
                  " left=%" PRId32 " args=%s\n",
                  Text8(agent.ThreadNames()[i]).c_str(), Text8(thread.GetScriptName()).c_str(), thread.IsNull(),
                  thread.IsRunning(), t.interval, t.lastRunTick, t.runMode, t.remaining,
                  Text8(thread.AccessParameters().FormatArguments()).c_str());
    text += line;
  }
  for (const char* name : kAttributeNames) {
    if (!agent.HasAttribute(ZVString(name))) continue;
    GplType& value = *agent.GetAttributePtr(ZVString(name));
    text += "  ";
    text += name;
    text += ": " + Text8(value.FormattedType()) + " ";
    if (value.isA() == AGENTREF) {
      text += std::to_string(value.asGplAgentRef().GetID());
    } else {
      text += Text8(value.FormattedValue());
    }
    text += "\n";
  }
  return text;
}

// The catalog as text: every agent of the first run list, then of the
// second, front to back, then the two lists' identifiers, the pending one
// marked.
inline std::string CatalogText(const GplAgentCatalog& catalog) {
  std::string text;
  std::string first = "first:";
  std::string second = "second:";
  for (auto it = catalog.first_begin(); it != catalog.first_end(); ++it) {
    text += AgentText(**it);
    first += " " + std::to_string((*it)->GetID());
  }
  for (auto it = catalog.second_begin(); it != catalog.second_end(); ++it) {
    text += AgentText(**it);
    second += " " + std::to_string((*it)->GetID());
  }
  return text + first + (catalog.FirstIsPending() ? " (pending)\n" : "\n") + second +
         (catalog.FirstIsPending() ? "\n" : " (pending)\n");
}

}  // namespace gplstate
