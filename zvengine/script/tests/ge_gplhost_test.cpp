// The engine's script host: what it hands the script runtime beyond units.
#include "ge_gplhost.h"

#include <gtest/gtest.h>

#include "ge_datapaths.h"
#include "gplinterpreterutility.h"
#include "zvxml.h"

namespace {

// Clearing the profile times must reach the tree through the installed host and drop only
// "ProfilingData", leaving its sibling "Units" in place.
TEST(GE_GplHostTest, TheProfilerClearsTheGameDataTree) {
  GE_GplHost_Install();
  ZvXml::ElementTag* root = GetXMLGameDataTreeRoot();
  EXPECT_EQ(GplHost::Instance()->GetGameDataTreeRoot(), root);
  root->Add(new ZvXml::ElementTag(ZVString("ProfilingData")));
  root->Add(new ZvXml::ElementTag(ZVString("Units")));
  GplInterpreterUtility::ClearProfileTimes();
  EXPECT_TRUE(root->GetChild("ProfilingData", 0)->IsNull());
  EXPECT_FALSE(root->GetChild("Units", 0)->IsNull());
  // The host instance and the tree outlive the test body, so both are taken down here.
  GplHost::SetInstance(nullptr);
  DeleteXMLGameDataTreeRoot();
}

}  // namespace
