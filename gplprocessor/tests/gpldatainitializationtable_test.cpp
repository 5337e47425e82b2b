// Data sets and prototypes.
#include "gpldatainitializationtable.h"

#include <gtest/gtest.h>

#include "gplfile_fixture.h"

namespace {

// Checks that data sets and prototypes are found without regard to case, and that a second add
// under an equal name returns 0 and keeps the first entry: Health stays 40 after the attempt to
// store 50.
TEST(GplDataInitializationTableTest, AddAndFind) {
  GplDataInitializationTable table;
  EXPECT_EQ(table.AddDataSet("Peasant"), 1);
  EXPECT_EQ(table.AddDataSet("PEASANT"), 0);
  GplDataSet* set = table.AccessDataSet("peasant");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->AddPair("Health", "40"), 1);
  EXPECT_EQ(set->AddPair("health", "50"), 0);
  EXPECT_EQ(Utf8(set->Find("HEALTH")), "40");
  EXPECT_TRUE(set->KeyExists("hEaLtH"));
  EXPECT_EQ(Utf8(set->Find("Gold")), "");
  EXPECT_EQ(table.AccessDataSet("Knight"), nullptr);

  EXPECT_EQ(table.AddPrototype("Worker"), 1);
  EXPECT_EQ(table.AddPrototype("worker"), 0);
  GplPrototypeData* prototype = table.AccessPrototype("WORKER");
  ASSERT_NE(prototype, nullptr);
  EXPECT_TRUE(prototype->GetPrototypeName().isEmpty());
  EXPECT_EQ(prototype->AddPair("Gold", INTEGER, ""), 1);
  EXPECT_EQ(prototype->AddPair("GOLD", STRING, "x"), 0);
  EXPECT_EQ(prototype->Find("gold").first, INTEGER);
  // A missing key answers NULLTYPE with empty text. Gold was added with empty text too, so the
  // type is what tells the two apart.
  const GplPrototypeData::Entry absent = prototype->Find("Name");
  EXPECT_EQ(absent.first, NULLTYPE);
  EXPECT_TRUE(absent.second.isEmpty());
  EXPECT_EQ(table.AccessPrototype("Knight"), nullptr);
}

}  // namespace
