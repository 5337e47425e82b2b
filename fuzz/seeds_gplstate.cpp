// Writes seeds for fuzz_gplstate: saved games written by SaveGameState over
// the scripts of gplstate_fuzz_common.h: none, an empty catalog, a few
// agents with values of every kind (nested lists, references to live, gone
// and no agents, threads repeating, one-shot, suspended and due, names of a
// deleted agent) spread over both run lists, a crowd, the state tests'
// game, and the small game in the older versions 1 and 2 of the block.
#include <cstdio>
#include <fstream>
#include <string>

#include "gamesynctick.h"
#include "gplcatalog.h"
#include "gplcoord.h"
#include "gplfunction_type.h"
#include "gplstate_fixture.h"
#include "gpllist.h"
#include "gplstate_fuzz_common.h"
#include "gpltypecache.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

constexpr uint32_t kTick = 1000;

GplTypeCache& Cache() { return *GetGplAI_Imp()->AccessGplTypeCache(); }

GplAgent& Make(const char* name) { return *GetGplAI_Imp()->MakeAgent(ZVString("Soldier"), ZVString(name)); }

GplFunction& Thread(GplAgent& agent, const char* name, uint32_t interval, uint32_t lastRun, int32_t mode) {
  GplFunction& f = agent.GetAttributePtr(ZVString(name))->asGplFunction();
  GplTimer& timer = f.AccessTimer();
  timer.interval = interval;
  timer.lastRunTick = lastRun;
  timer.runMode = mode;
  return f;
}

GplType* Int(int32_t v) {
  GplType* value = Cache().NewGplType(INTEGER);
  value->asINT() = v;
  return value;
}

GplType* Text(const char* text) {
  GplType* value = Cache().NewGplType(STRING);
  value->asSTRING() = ZVString(text);
  return value;
}

GplType* Ref(int32_t id) {
  GplType* value = Cache().NewGplType(AGENTREF);
  value->asGplAgentRef() = GplAgentRef(id);
  return value;
}

void Write(const std::string& folder, const char* name, const void* block, int32_t size) {
  std::ofstream(folder + "/" + name, std::ios::binary)
      .write(static_cast<const char*>(block), static_cast<std::streamsize>(size));
}

void SaveSeed(const std::string& folder, const char* name) {
  void* block = nullptr;
  int32_t size = 0;
  GetGplAI_Imp()->SaveGameState(block, size);
  Write(folder, name, block, size);
  DeallocMPPtr(block);
}

// The older block versions around the same catalog record: version 1 holds
// a seed and an unused word and no next identifier, version 2 two unused
// words and the next identifier.
void SaveOldSeed(const std::string& folder, const char* name, int32_t version) {
  GplAI::Implementation& engine = *GetGplAI_Imp();
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(version);
  int32_t seed = 12345;
  uint32_t unused = 0;
  writer.Process_long(seed);
  writer.Process_ulong(unused);
  engine.AccessAgentCatalog()->SerUnserialize(writer);
  if (version >= 2) {
    int32_t next = 100;
    writer.Process_long(next);
  }
  writer.Close_header();
  void* block = writer.CommitToMemoryBlock();
  Write(folder, name, block, writer.GetMemoryBlockSize());
  DeallocMPPtr(block);
}

// Five agents: alpha's threads are due at the tick, so one scheduler call
// on a budget of one frame serves it alone and leaves the rest pending;
// echo is deleted, its name kept.
void MakeSmallGame() {
  GplAI::Implementation& engine = *GetGplAI_Imp();
  GplAgent& alpha = Make("alpha");
  GplAgent& bravo = Make("bravo");
  GplAgent& charlie = Make("charlie");
  GplAgent& delta = Make("delta");
  GplAgent& echo = Make("echo");

  alpha.GetAttributePtr(ZVString("Gold"))->asINT() = 40;
  GplList& items = alpha.GetAttributePtr(ZVString("Items"))->asGplList();
  GplType* inner = Cache().NewGplType(LIST);
  inner->asLIST().append(Int(3));
  inner->asLIST().append(Text("three"));
  GplType* spot = Cache().NewGplType(COORD);
  spot->asCOORD().x = -5;
  spot->asCOORD().y = 7;
  inner->asLIST().append(spot);
  items.asLIST().append(inner);
  items.asLIST().append(Ref(bravo.GetID()));
  alpha.GetAttributePtr(ZVString("Target"))->asGplAgentRef() = GplAgentRef(bravo.GetID());
  Thread(alpha, "Think", 5, kTick - 10, 2);
  GplFunction& patrol = Thread(alpha, "Patrol", 10, kTick - 20, 2);
  GplList* walk = &Cache().NewGplType(LIST)->asGplList();
  walk->asLIST().append(Int(4));
  walk->asLIST().append(Int(-9));
  patrol.AccessParameters().QueueArgument_l(walk);
  GplFunction& visit = Thread(alpha, "Visit", 0, 0, 1);
  visit.AccessParameters().QueueArgument_a(&bravo);
  alpha.AttachAttribute(ZVString("Extra"), Text("free"));

  Thread(bravo, "Think", 30, kTick - 4, 2 | GplTimer::kSuspended).AccessTimer().remaining = 7;
  bravo.GameObjectID(77);
  bravo.SetReserved(-3);
  bravo.SetTraced(true);

  Thread(charlie, "Leave", 0, 0, 1);
  charlie.GetAttributePtr(ZVString("Spot"))->asCOORD().x = 1000;
  charlie.GetAttributePtr(ZVString("Alive"))->asBOOL() = false;

  delta.GetAttributePtr(ZVString("Target"))->asGplAgentRef() = GplAgentRef(echo.GetID());
  Thread(delta, "Visit", 3, kTick - 3, 2).AccessParameters().QueueArgument_a(&echo);
  delta.SetSuspended(true);
  delta.GetAttributePtr(ZVString("Label"))->asSTRING() = ZVString("d\xc3\xa9lta");

  engine.DeleteAgent(echo.GetID());
  engine.PurgeDeletedAgents();

  // Serve alpha alone, so both run lists hold agents.
  const int32_t budget = g_CurrentGplInstructionsPerFrame;
  g_CurrentGplInstructionsPerFrame = 1;
  gGameSyncTick = kTick;
  engine.AccessAgentCatalog()->DoCallbacks(kTick);
  g_CurrentGplInstructionsPerFrame = budget;
}

void MakeCrowd() {
  for (int32_t i = 0; i < 40; ++i) {
    const std::string name = i % 3 == 0 ? "" : "unit" + std::to_string(i);
    GplAgent& agent = Make(name.c_str());
    Thread(agent, "Think", static_cast<uint32_t>(i % 7), kTick - static_cast<uint32_t>(i % 5), 2);
    if (i % 4 == 0) Thread(agent, "Leave", 0, 0, 1);
    if (i > 0) agent.GetAttributePtr(ZVString("Target"))->asGplAgentRef() = GplAgentRef(agent.GetID() - 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  gplfuzz::Initialize();
  GplAI::Implementation& engine = *GetGplAI_Imp();
  if (!gplstatefuzz::Prepare(engine)) return 1;

  engine.ResetGameState();
  SaveSeed(folder, "empty.bin");

  MakeSmallGame();
  const GplAgentCatalog& catalog = *engine.AccessAgentCatalog();
  if (catalog.PendingList().empty() || catalog.DoneList().empty()) {
    std::fprintf(stderr, "%s: the small game does not fill both run lists\n", argv[0]);
    return 1;
  }
  SaveSeed(folder, "small.bin");
  SaveOldSeed(folder, "small_v1.bin", 1);
  SaveOldSeed(folder, "small_v2.bin", 2);

  engine.ResetGameState();
  MakeCrowd();
  SaveSeed(folder, "crowd.bin");

  // The state tests' game: every kind of value on agents without a data
  // set, their threads running Think.
  engine.ResetGameState();
  gplstate::MakeGame(12, "Think");
  SaveSeed(folder, "fixture.bin");

  engine.ResetGameState();
  DeleteGplAI_Imp();
  return 0;
}
