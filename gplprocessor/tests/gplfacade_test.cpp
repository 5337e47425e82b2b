// The script engine facade: loading compiled files, clearing and building
// the runtime code, unique identifiers and the engine's random numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gplai.h"
#include "gplai_imp.h"
#include "gplmachine_fixture.h"
#include "gpltypecache.h"

namespace {

class GplFacadeTest : public GplMachineTest {
 protected:
  void TearDown() override {
    GplAI::DeleteInstance();
    GplMachineTest::TearDown();
  }
};

void Builtin(GTMArgumentReference&, GplTapeMachine*, GplTapeStore*) {}

const char* const kSource =
    "script add(a: integer, b: integer) : integer\n"
    "  s = opPlus a, b\n"
    "  opReturnValue s\n"
    "end\n";

TEST_F(GplFacadeTest, LoadRecordsTheLowerCaseBareName) {
  // The file system finds "Kit/Mixed.GPL" as kit/mixed.gpl in the home.
  std::filesystem::create_directories(Path("kit"));
  Put("kit/mixed.gpl", Assemble(kSource));
  GplAI& ai = *GetGplAI();
  GplAI::classState |= GplAI::AI_DEBUG_OUTPUT;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(ai.LoadBytecode(ZVString("Kit/Mixed.GPL")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loaded gpl file Kit/Mixed.GPL.");
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_BYTECODE_LOADED));
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_LOADING));
  EXPECT_NE(Engine().AccessGTSContainer()->FindTape(ZVString("add")), nullptr);
  for (const char* name : {"mixed.gpl", "Mixed.GPL", "Kit/Mixed.GPL", "kit/mixed.gpl", "mixed"})
    EXPECT_EQ(ai.GplBytecodeIsLoaded(ZVString(name)), std::string(name) == "mixed.gpl") << name;

  // A failed load clears the bit and records nothing.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ai.LoadBytecode(ZVString("Kit/Absent.gpl")));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_BYTECODE_LOADED));
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_LOADING));
  EXPECT_FALSE(ai.GplBytecodeIsLoaded(ZVString("absent.gpl")));
}

TEST_F(GplFacadeTest, ClearAndBuild) {
  Put("a.gpl", Assemble(kSource));
  GplAI& ai = *GetGplAI();
  Functions().RegisterFunction(ZVString("Native"), Builtin, INTEGER, nullptr, nullptr);
  ASSERT_TRUE(ai.LoadBytecode(ZVString("a.gpl")));

  // Clearing keeps the loaded bit but forgets the names and the built-ins.
  ai.ClearBytecodes();
  EXPECT_TRUE(GplAI::GetState(GplAI::AI_BYTECODE_LOADED));
  EXPECT_FALSE(ai.GplBytecodeIsLoaded(ZVString("a.gpl")));
  EXPECT_FALSE(Functions().IsValidScriptName(ZVString("Native")));
  EXPECT_EQ(Engine().AccessGTSContainer()->size(), 0);
  Functions().RegisterFunction(ZVString("Native"), Builtin, INTEGER, nullptr, nullptr);
  EXPECT_TRUE(Functions().IsValidScriptName(ZVString("Native")));

  // Building frees the stored tapes and symbols and leaves every store
  // growing by 100.
  ASSERT_TRUE(ai.LoadBytecode(ZVString("a.gpl")));
  ai.CreateRuntimeGplCode();
  EXPECT_FALSE(GplAI::GetState(GplAI::AI_LOADING));
  EXPECT_EQ(Engine().AccessGTSContainer(), nullptr);
  EXPECT_EQ(Engine().AccessSymbolTable(), nullptr);
  ASSERT_NE(Machines().FindMachine(ZVString("add")), nullptr);
  EXPECT_TRUE(Functions().IsValidScriptName(ZVString("add")));
  for (int type = INTEGER; type <= FUNCTION; ++type)
    EXPECT_EQ(Cache().GetAllocationSize(static_cast<GplTypeID>(type)), 100) << type;

  // Loading again needs a clear first; the refusal is logged.
  ClearLog();
  EXPECT_FALSE(ai.LoadBytecode(ZVString("a.gpl")));
  EXPECT_NE(Log().find("clear them first"), std::string::npos) << Log();
  ai.ClearBytecodes();
  EXPECT_TRUE(ai.LoadBytecode(ZVString("a.gpl")));
}

TEST_F(GplFacadeTest, UniqueIDsAndRandomNumbers) {
  GplAI& ai = *GetGplAI();
  EXPECT_EQ(ai.UniqueID(), 1);
  EXPECT_EQ(ai.UniqueID(), 2);
  EXPECT_EQ(ai.UniqueID(), 3);

  GplAI::Implementation& engine = Engine();
  engine.SeedRandomNumber(12345);
  for (const int32_t bound : {1, 0}) {
    const uint32_t before = engine.GetRandomSeed();
    EXPECT_EQ(engine.RandomNumber(bound), 0) << bound;
    EXPECT_NE(engine.GetRandomSeed(), before) << bound;
  }
  for (int i = 0; i < 100; ++i) {
    const int32_t n = engine.RandomNumber(6);
    ASSERT_TRUE(n >= 0 && n < 6) << n;
  }

  ai.SetGplsPerExecutionFrame(250);
  EXPECT_EQ(ai.GetGplsPerExecutionFrame(), 250);
}

}  // namespace
