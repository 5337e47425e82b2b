#pragma once
// A home folder with one resource library of string tables, opened through
// the resource manager, for the name generators' tests. TearDown drops the
// generator manager and the network data before the library closes.

#include <map>
#include <string>
#include <vector>

#include "gsnetworkdata.h"
#include "namegeneratorimp.h"
#include "strtbl_writer.h"
#include "tempfolder_fixture.h"
#include "zvfourcc.h"
#include "zvlib.h"
#include "zvlibmanager.h"

inline std::string NameText(const ZVString& s) { return std::string(s.data(), s.length()); }

class NameTablesTest : public TempHomeTest {
 protected:
  void OpenTables(const std::map<uint32_t, std::vector<std::string>>& tables) {
    ZVLibBuilder b;
    for (const auto& t : tables) b.AddEntry(ZVMakeID("STRT"), t.first, "names", ZVTestStrTblBytes(t.second));
    ASSERT_EQ(b.WriteFile("names.vrk"), 0);
    ZVLibManager_InitCommonProcessing();
    ASSERT_NE(ZVLibManager::Instance()->AddLibrary("names.vrk"), nullptr);
  }
  void TearDown() override {
    NameGeneratorManager::DeleteInstance();
    GSNetworkData::DeleteInstance();
    ZVLibManager::SetInstance(nullptr);
    TempHomeTest::TearDown();
  }
};
