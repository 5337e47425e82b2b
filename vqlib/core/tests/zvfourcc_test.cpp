/*
 * Checks that a four-character identifier holds its first character in the lowest byte, that a
 * shorter one is padded with spaces, and that debugfail ends the process with a message naming
 * line and file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "zverror.h"
#include "zvfourcc.h"

TEST(FourCC, StoredLittleEndianReadsInCharacterOrder) {
  uint32_t id = ZVMakeID("TILE");
  unsigned char bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(id >> (8 * i));
  EXPECT_EQ(std::memcmp(bytes, "TILE", 4), 0);
  EXPECT_EQ(ZVMakeID("PC"), ZVMakeID('P', 'C', ' ', ' '));
}

TEST(FatalDeathTest, DebugfailNamesLineAndFile) {
  EXPECT_DEATH(debugfail(12, "somefile"), "debug_chk, line 12, file somefile");
}
