#include "interfacefactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogview.h"
#include "gs_seamlog.h"
#include "namegeneratorimp.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"

namespace {

class InterfaceFactoryTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    ZVLibManager_InitCommonProcessing();
    GS_ClearSeamCallLog();
  }
  void TearDown() override {
    GS_ClearSeamCallLog();
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
};

// Each form passes its tables and seed on; tables the libraries lack are
// one empty syllable each.
TEST_F(InterfaceFactoryTest, MakesGeneratorsWithTheGivenTablesAndSeed) {
  InterfaceFactory* factory = InterfaceFactory::Instance();
  EXPECT_EQ(InterfaceFactory::Instance(), factory);
  const uint32_t t = ZVMakeID("NM01");
  std::vector<std::unique_ptr<NameGeneratorIMP>> made;
  made.emplace_back(factory->MakeNameGenerator(t, 11));
  made.emplace_back(factory->MakeNameGenerator(t, t, 12));
  made.emplace_back(factory->MakeNameGenerator(t, t, t, 13));
  made.emplace_back(factory->MakeNameGenerator(t, t, t, t, 14));
  for (int32_t i = 0; i < 4; ++i) {
    ASSERT_NE(made[i], nullptr);
    EXPECT_EQ(made[i]->GetTableCount(), i + 1);
    EXPECT_EQ(made[i]->GetSeed(), 11 + i);
    EXPECT_EQ(made[i]->GetNameCount(), 1);
  }
  EXPECT_EQ(GS_SeamCallLog(), (std::vector<std::string>{"MakeNameGenerator 1", "MakeNameGenerator 2",
                                                        "MakeNameGenerator 3", "MakeNameGenerator 4"}));
}

// Rows decide without a test maker: the main frame has one; an identifier
// without a row is refused, and making it anyway is a fatal check.
TEST_F(InterfaceFactoryTest, MakesTheControllersOfItsRows) {
  InterfaceFactory* factory = InterfaceFactory::Instance();
  EXPECT_TRUE(factory->HasDialogController(ZVMakeID("KQMK")));
  EXPECT_FALSE(factory->HasDialogController(ZVMakeID("KQzz")));
  std::unique_ptr<DialogController> frame(factory->MakeDialogController(ZVMakeID("KQMK"), nullptr, nullptr, 0));
  EXPECT_NE(dynamic_cast<MainFrameController*>(frame.get()), nullptr);
  EXPECT_DEATH(factory->MakeDialogController(ZVMakeID("KQzz"), nullptr, nullptr, 0), "debug_chk");

  factory->SetDialogControllerMaker(
      [](uint32_t, DialogView* view, GenUnit* unit, uint32_t) { return new DialogController(view, unit); });
  EXPECT_TRUE(factory->HasDialogController(ZVMakeID("KQzz")));
  factory->SetDialogControllerMaker(nullptr);
  EXPECT_FALSE(factory->HasDialogController(ZVMakeID("KQzz")));
}

}  // namespace
