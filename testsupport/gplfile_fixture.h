#pragma once
// Tests of the script runtime that read compiled script files: a fresh
// home folder for the file system, the error log switched on and captured,
// the engine's state word reset, and the three stores a load fills.
// Compiled files are written by the project's script assembler.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gplai.h"
#include "gplasm.h"
#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gplsymbols.h"
#include "gpltapestorecontainer.h"
#include "tempfolder_fixture.h"
#include "zverror.h"
#include "zvstring.h"

class GplFileTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    GplAI::classState = GplAI::AI_ACTIVE;
    sLog.clear();
    GLErrLogLevel = 0;
    GLErrLog_On();
    GLErrLog_SetOptions(GLERRLOG_EXTERNAL);
    SetExternalErrLog(&GplFileTest::Capture);
    ResetStores();
  }
  void TearDown() override {
    GLErrLogLevel = 0;
    SetExternalErrLog(nullptr);
    GplAI::classState = GplAI::AI_ACTIVE;
    TempHomeTest::TearDown();
  }

  void ResetStores() {
    tapes = std::make_unique<GplTapeStoreContainer>();
    symbols = std::make_unique<GplSymbols>();
    data = std::make_unique<GplDataInitializationTable>();
  }

  // The compiled file of a source that must assemble.
  static std::vector<uint8_t> Assemble(const std::string& source, const std::string& file = "test.gpla") {
    GplAsmError error;
    std::vector<uint8_t> record = GplAssemble(source, file, &error);
    EXPECT_FALSE(record.empty()) << error.Format();
    return record;
  }

  // Writes a compiled file into the home folder.
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) const { WriteBytes(name, bytes); }

  // Reads a file of the home folder into the stores.
  bool Load(const std::string& name) {
    return GplUnserializeGplBytecode(ZVString(name.c_str()), *tapes, *symbols, *data);
  }

  // Everything the error log received since SetUp.
  static std::string Log() {
    std::string all;
    for (const std::string& s : sLog) all += s;
    return all;
  }
  static void ClearLog() { sLog.clear(); }

  static void Capture(const char* text) { sLog.push_back(text); }
  static inline std::vector<std::string> sLog;

 public:
  // The stores a load fills (public for checks written as lambdas).
  std::unique_ptr<GplTapeStoreContainer> tapes;
  std::unique_ptr<GplSymbols> symbols;
  std::unique_ptr<GplDataInitializationTable> data;
};

// Text of a ZVString as 8-bit UTF-8, for comparisons.
inline std::string Utf8(const ZVString& s) {
  ZVString copy(s);
  copy.toUTF8();
  return copy.isWide() ? std::string() : std::string(copy.data(), static_cast<size_t>(copy.length()));
}
