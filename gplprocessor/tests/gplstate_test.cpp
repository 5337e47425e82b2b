// The script state block: its layout, a saved game coming back whole (the
// scheduler included), the older versions, and blocks that do not hold
// together.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "glrandom.h"
#include "gplagent_fixture.h"
#include "gplstate_fixture.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Work probes its argument and spends 400 frames, so a budget of 1000
// serves three agents a call; Vanish is left out of a rebuild.
const char* const kMore =
    "script Work(n: integer)\n"
    "  call $Probe(n)\n"
    "  call $Burn(400)\n"
    "end\n";
const char* const kVanish =
    "script Vanish(n: integer)\n"
    "  call $Probe(n)\n"
    "end\n";

// ---- hand-made blocks, written field by field so one field can be wrong

struct StoredAttribute {
  std::string name;
  int32_t type;  // a value of the kind as new is written; none for a type outside 0 to 8
};

struct StoredAgent {
  int32_t key;  // the identifier written before the record
  int32_t id;   // the one inside it
  std::vector<StoredAttribute> attributes = {{"Gold", INTEGER}, {"Think", FUNCTION}};
  std::vector<std::string> threads = {"Think"};
  int32_t attributeCount = -2;  // -2: the number of attributes
  int32_t gold = 0;             // the value written for "Gold"
};

struct StoredGame {
  int32_t version = 3;
  int32_t catalogVersion = 2;
  int32_t seed = 4242;
  int32_t next = 10;
  std::vector<std::pair<std::string, int32_t>> names = {{"Scout", 5}};
  std::vector<StoredAgent> agents = {{5, 5}, {9, 9}};
  int32_t agentCount = -2;  // -2: the number of agents
  std::vector<int32_t> first = {5};
  std::vector<int32_t> second = {9};
  bool firstPending = true;
  std::function<void(MemSerialBlock&)> extraValue;  // written as the value of attribute "Deep"
};

Bytes Commit(MemSerialBlock& w) {
  void* memory = w.CommitToMemoryBlock();
  const int32_t size = w.GetMemoryBlockSize();
  Bytes bytes(static_cast<const uint8_t*>(memory), static_cast<const uint8_t*>(memory) + size);
  DeallocMPPtr(memory);
  return bytes;
}

void WriteAgent(MemSerialBlock& w, const StoredGame& game, const StoredAgent& a) {
  GplTypeCache& cache = *GetGplAI_Imp()->AccessGplTypeCache();
  w.Open_header(2);
  w.Open_header(0);
  int32_t count = a.attributeCount == -2 ? static_cast<int32_t>(a.attributes.size()) : a.attributeCount;
  w.Process_int(count);
  for (const StoredAttribute& attribute : a.attributes) {
    ZVString name(attribute.name.c_str());
    int32_t type = attribute.type;
    w.Process_stl_string(name);
    w.Process_int(type);
    if (attribute.name == "Deep" && game.extraValue) {
      game.extraValue(w);
    } else if (type >= 0 && type <= FUNCTION) {
      GplType* value = cache.NewGplType(static_cast<GplTypeID>(type));
      if (attribute.name == "Gold") value->asINT() = a.gold;
      value->SerUnserialize(w);
      cache.DeleteGplType(value);
    }
  }
  w.Close_header();
  int32_t threads = static_cast<int32_t>(a.threads.size());
  w.Process_int(threads);
  for (const std::string& thread : a.threads) {
    ZVString name(thread.c_str());
    w.Process_stl_string(name);
  }
  int32_t id = a.id;
  ZVString name;
  int32_t unit = 0;
  bool no = false;
  int32_t reserved = 0;
  w.Process_int(id);
  w.Process_stl_string(name);
  w.Process_int(unit);
  w.Process_bool(no);
  w.Process_long(reserved);
  w.Process_bool(no);
  w.Process_bool(no);
  w.Close_header();
}

Bytes Write(const StoredGame& game) {
  MemSerialBlock w(MemSerialBlock::SERIALIZER);
  w.Open_header(game.version);
  int32_t seed = game.seed;
  uint32_t unused = 0;
  w.Process_long(seed);
  if (game.version < 3) w.Process_ulong(unused);
  w.Open_header(game.catalogVersion);
  int32_t count = static_cast<int32_t>(game.names.size());
  w.Process_int(count);
  for (const auto& entry : game.names) {
    ZVString name(entry.first.c_str());
    int32_t id = entry.second;
    w.Process_stl_string(name);
    w.Process_int(id);
  }
  count = game.agentCount == -2 ? static_cast<int32_t>(game.agents.size()) : game.agentCount;
  w.Process_int(count);
  for (const StoredAgent& agent : game.agents) {
    int32_t key = agent.key;
    w.Process_int(key);
    WriteAgent(w, game, agent);
  }
  for (const std::vector<int32_t>* list : {&game.first, &game.second}) {
    count = static_cast<int32_t>(list->size());
    w.Process_int(count);
    for (int32_t id : *list) w.Process_int(id);
  }
  bool pending = game.firstPending;
  w.Process_bool(pending);
  w.Close_header();
  int32_t next = game.next;
  if (game.version != 1) w.Process_long(next);
  w.Close_header();
  return Commit(w);
}

class GplStateTest : public GplAgentTest {
 protected:
  void SetUp() override {
    GplAgentTest::SetUp();
    Rebuild(std::string(kMore) + kVanish);
  }

  static Bytes Save() {
    void* block = nullptr;
    int32_t size = 0;
    GetGplAI()->SaveGameState(block, size);
    EXPECT_NE(block, nullptr);
    Bytes bytes(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    DeallocMPPtr(block);
    return bytes;
  }
  // An exact-size copy, so a read past its end is caught.
  static bool Restore(const Bytes& bytes, size_t size) {
    std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return GetGplAI()->RestoreGameState(copy.data(), static_cast<int32_t>(size));
  }
  static bool Restore(const Bytes& bytes) { return Restore(bytes, bytes.size()); }

  static std::string State() { return gplstate::CatalogText(Catalog()); }
  // Nothing restored: no agent, no name, and the next identifier 1.
  static void ExpectReset() {
    EXPECT_EQ(State(), "first: (pending)\nsecond:\n");
    EXPECT_EQ(Catalog().RetrieveAgent(ZVString("Scout")), nullptr);
    EXPECT_EQ(Engine().UniqueID(), 1);
  }
  static std::vector<int32_t> Run(uint32_t from, uint32_t ticks) {
    sProbes.clear();
    for (uint32_t t = from; t < from + ticks; ++t) Catalog().DoCallbacks(t);
    return ProbedAgents();
  }
  static std::vector<int32_t> Arguments() {
    std::vector<int32_t> out;
    for (const GplProbeCall& p : sProbes) out.push_back(p.argument);
    return out;
  }
};

TEST_F(GplStateTest, AResetGameIsSixtyBytes) {
  gplstate::MakeGame(3, "Work");
  GetGplAI()->ResetGameState();
  const uint32_t seed = Engine().GetRandomSeed();
  const Bytes expected = {
      60, 0, 0, 0, 3, 0, 0, 0,                                      // header: size, version
      uint8_t(seed), uint8_t(seed >> 8), uint8_t(seed >> 16), uint8_t(seed >> 24),
      36, 0, 0, 0, 2, 0, 0, 0,                                      // catalog header
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,               // names, agents, two lists
      1, 0, 0, 0,                                                   // the first list is pending
      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,                           // catalog closed
      1, 0, 0, 0,                                                   // next identifier
      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(Save(), expected);
}

TEST_F(GplStateTest, ResetFollowsStayInactive) {
  for (bool stay : {false, true}) {
    GplAI::classState = stay ? uint32_t{GplAI::AI_STAY_INACTIVE} : 0u;
    GetGplAI()->ResetGameState();
    EXPECT_EQ(GplAI::GetState(GplAI::AI_ACTIVE), !stay) << stay;
  }
}

TEST_F(GplStateTest, ASavedGameComesBackWhole) {
  g_CurrentGplInstructionsPerFrame = 1000;
  gplstate::MakeGame(8, "Work");
  GplAgent& gone = Make("Walker", "Ghost");
  Engine().DeleteAgent(gone.GetID());  // waits for the purge: not saved, its name is
  Catalog().RetrieveAgent(3)->SetTraced(true);
  // Part of the agents served: the lists split, the second pending.
  Run(100, 2);
  ASSERT_FALSE(Catalog().FirstIsPending());
  ASSERT_GT(Catalog().PendingList().size(), 0u);
  ASSERT_GT(Catalog().DoneList().size(), 0u);

  // A started thread given another script keeps it pending until its run.
  GplFunction* other = NewFunction("Vanish");
  *Catalog().RetrieveAgent(2)->GetAttributePtr(ZVString("Think")) = *other;
  Cache().DeleteGplType(other);
  const Bytes saved = Save();
  const std::string before = State();
  ASSERT_NE(before.find("(r=$Vanish)"), std::string::npos) << before;
  const int32_t next = Engine().UniqueID();
  const std::vector<int32_t> served = Run(102, 400);
  const std::vector<int32_t> arguments = Arguments();
  ASSERT_FALSE(served.empty());

  ASSERT_TRUE(Restore(saved));
  EXPECT_EQ(State(), before);
  EXPECT_EQ(Engine().UniqueID(), next);
  EXPECT_EQ(Catalog().RetrieveAgent(ZVString("agent4")), Catalog().RetrieveAgent(5));
  EXPECT_EQ(Catalog().RetrieveAgent(ZVString("Ghost")), nullptr);
  // References find the restored agents; the first agent's is null.
  EXPECT_EQ(Catalog().RetrieveAgent(5)->GetAttributePtr(ZVString("Friend"))->asGplAgentRef().GetAgent(),
            Catalog().RetrieveAgent(4));
  EXPECT_EQ(Catalog().RetrieveAgent(1)->GetAttributePtr(ZVString("Friend"))->asGplAgentRef().GetID(), -1);
  // The scheduler carries on as if nothing happened.
  EXPECT_EQ(Run(102, 400), served);
  EXPECT_EQ(Arguments(), arguments);
  // The deleted agent's name came back too: it still holds the name.
  GplAgent* late = Catalog().CreateAgent();
  Catalog().NameAgent(late->GetID(), ZVString("Ghost"));
  EXPECT_EQ(Catalog().RetrieveAgent(ZVString("Ghost")), nullptr);
}

TEST_F(GplStateTest, AThreadWhoseScriptIsGoneComesBackNull) {
  gplstate::MakeGame(2, "Vanish");
  const Bytes saved = Save();
  Rebuild(kMore);  // the same scripts, Vanish gone
  ASSERT_TRUE(Restore(saved));
  const GplFunction& thread = *Catalog().RetrieveAgent(1)->ThreadValues().at(0);
  EXPECT_TRUE(thread.IsNull());
  EXPECT_EQ(thread.GetTimer().runMode, 2);  // the timer is kept all the same
  EXPECT_TRUE(Run(0, 400).empty());
}

TEST_F(GplStateTest, VersionsDecideTheGeneratorAndTheNextIdentifier) {
  struct Case {
    int32_t version;
    bool seeded;
    int32_t next;  // at least
  } cases[] = {{1, true, 10}, {2, false, 10}, {3, true, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    StoredGame game;
    game.version = c.version;
    game.next = 10;
    Engine().SeedRandomNumber(777);
    const uint32_t before = Engine().GetRandomSeed();
    ASSERT_TRUE(Restore(Write(game)));
    GLRandom seeded;
    seeded.Seed(4242);
    EXPECT_EQ(Engine().GetRandomSeed(), c.seeded ? seeded.mState : before);
    EXPECT_NE(Catalog().RetrieveAgent(5), nullptr);
    EXPECT_NE(Catalog().RetrieveAgent(9), nullptr);
    EXPECT_GE(Engine().UniqueID(), c.next);
  }
  // A block claiming a next identifier among the restored ones.
  StoredGame low;
  low.next = 2;
  ASSERT_TRUE(Restore(Write(low)));
  EXPECT_EQ(Engine().UniqueID(), 10);
}

TEST_F(GplStateTest, OtherVersionsRestoreNothing) {
  for (int32_t version : {0, 4}) {
    SCOPED_TRACE(version);
    gplstate::MakeGame(2, "Work");
    StoredGame game;
    game.version = version;
    EXPECT_TRUE(Restore(Write(game)));
    ExpectReset();
  }
}

TEST_F(GplStateTest, BadBlocksFailAndLeaveTheScriptsReset) {
  struct Case {
    const char* what;
    std::function<void(StoredGame&)> spoil;
    const char* logged;
  } cases[] = {
      {"run list names 99", [](StoredGame& g) { g.first.push_back(99); }, "names agent#99"},
      {"thread without attribute", [](StoredGame& g) { g.agents[0].attributes = {{"Gold", INTEGER}}; },
       "thread \"Think\" names no function attribute"},
      {"thread naming an integer", [](StoredGame& g) { g.agents[1].threads = {"Gold"}; },
       "thread \"Gold\" names no function attribute"},
      {"value type 9", [](StoredGame& g) { g.agents[1].attributes.push_back({"Odd", 9}); }, "value type 9"},
      {"count -1", [](StoredGame& g) { g.agents[0].attributeCount = -1; }, "count -1 is below 0"},
      // Read on until the bytes after the agents fail as an agent record.
      {"count 2^30", [](StoredGame& g) { g.agentCount = 1 << 30; }, "Version# mismatch"},
      {"agent in both lists", [](StoredGame& g) { g.second.push_back(5); }, "agent#5 is in the run lists twice"},
      {"agent in no list", [](StoredGame& g) { g.second.clear(); }, "agent#9 is in no run list"},
      {"record under another identifier", [](StoredGame& g) { g.agents[1].key = 8; },
       "agent#9 is stored under identifier 8"},
      {"catalog header version", [](StoredGame& g) { g.catalogVersion = 1; }, "Version# mismatch"},
      {"functions nested past the limit",
       [](StoredGame& g) {
         g.agents[0].attributes.push_back({"Deep", FUNCTION});
         g.extraValue = [](MemSerialBlock& w) {
           // Each function's one argument is the next function.
           GplTypeCache& cache = *GetGplAI_Imp()->AccessGplTypeCache();
           GplFunction* outer = &cache.NewGplType(FUNCTION)->asGplFunction();
           GplFunction* inner = outer;
           for (int32_t i = 0; i < GplList::kMaxStoredDepth; ++i) {
             GplFunction* next = &cache.NewGplType(FUNCTION)->asGplFunction();
             inner->AccessParameters().QueueArgument_fn(next);
             inner = next;
           }
           outer->SerUnserialize(w);
           cache.DeleteGplType(outer);
         };
       },
       "stored function nested deeper than 1000"},
  };
  // Each bad block once to size the value cache, then again: every value a
  // failed read took is back, so the second read leaves the stores as the
  // first did.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredGame game;
    c.spoil(game);
    const Bytes bytes = Write(game);
    std::vector<int32_t> stores[2];
    for (std::vector<int32_t>& store : stores) {
      gplstate::MakeGame(2, "Work");
      ClearLog();
      EXPECT_FALSE(Restore(bytes));
      EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
      EXPECT_NE(Log().find("script state block is damaged"), std::string::npos);
      ExpectReset();
      for (int32_t type = INTEGER; type <= FUNCTION; ++type)
        store.push_back(Cache().GetFreeStoreSize(static_cast<GplTypeID>(type)));
    }
    EXPECT_EQ(stores[0], stores[1]);
  }
  // The game unspoiled reads.
  EXPECT_TRUE(Restore(Write(StoredGame())));
}

TEST_F(GplStateTest, ASavedGameCutAnywhereFailsOrRestoresNothing) {
  gplstate::MakeGame(3, "Work");
  const Bytes saved = Save();
  ClearLog();
  for (size_t n = 0; n < saved.size(); ++n) {
    const bool read = Restore(saved, n);
    EXPECT_EQ(read, n < 8) << n;
    ExpectReset();
  }
  EXPECT_TRUE(Restore(saved));
  EXPECT_NE(Catalog().RetrieveAgent(3), nullptr);
}

TEST_F(GplStateTest, AgentsWithoutAValidIdentifierAreDropped) {
  StoredGame game;
  game.agents = {{0, 0}, {5, 5}, {7, 7}, {7, 7}, {9, 9}};
  game.agents[2].gold = 1;
  game.agents[3].gold = 2;
  game.first = {0, 5, 7};
  game.second = {9};
  ClearLog();
  ASSERT_TRUE(Restore(Write(game)));
  EXPECT_NE(Log().find("agent#0 has no valid identifier"), std::string::npos) << Log();
  EXPECT_NE(Log().find("agent#7 repeats an identifier"), std::string::npos) << Log();
  EXPECT_EQ(State().substr(State().find("first:")), "first: 5 7 (pending)\nsecond: 9\n");
  EXPECT_EQ(Catalog().RetrieveAgent(7)->GetAttributePtr(ZVString("Gold"))->asINT(), 1);
}

TEST_F(GplStateTest, AgentsRestoredWhileAUnitIsDraggedAreOrdinary) {
  // New agents are -6 while a unit is dragged; restored ones take their
  // stored identifiers, run and are deleted like any other.
  GplAI::classState |= GplAI::AI_DRAG_UNIT;
  ASSERT_TRUE(Restore(Write(StoredGame())));
  GplAI::classState &= ~uint32_t{GplAI::AI_DRAG_UNIT};
  EXPECT_EQ(State().substr(State().find("first:")), "first: 5 (pending)\nsecond: 9\n");
  EXPECT_GE(Engine().UniqueID(), 10);
  Engine().DeleteAgent(5);
  Engine().PurgeDeletedAgents();
  EXPECT_EQ(State().substr(State().find("first:")), "first: (pending)\nsecond: 9\n");
}

}  // namespace
