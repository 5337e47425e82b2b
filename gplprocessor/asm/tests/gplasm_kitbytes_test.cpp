// What compiled before compiles to the same bytes: the kit's script sources
// of kitscripts/, joined in the order of the two kits' script lines as kitc
// joins them, give the files the assembler wrote for them before the
// language grew (their CRC-32 and size, taken from those files).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gplasm.h"
#include "zvcrc32.h"

namespace {

std::string Joined(const std::vector<const char*>& sources) {
  std::string text;
  for (const char* source : sources) {
    std::ifstream in(std::string(GPLASM_KIT_SCRIPTS) + "/" + source, std::ios::binary);
    EXPECT_TRUE(in.good()) << source;
    std::string part((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // kitc ends every source with a line end before the next.
    if (!part.empty() && part.back() != '\n') part += '\n';
    text += part;
  }
  return text;
}

TEST(GplAsmKitBytesTest, TheKitsScriptsCompileToTheBytesTheyHad) {
  const struct {
    const char* kit;
    const char* ending;  // the second source: how the quest ends
    int32_t size;
    uint32_t crc;
  } kits[] = {
      {"kit.txt", "victory.gpla", 43921, 0xe5f14dc1u},
      {"kit-defeat.txt", "defeat.gpla", 43775, 0x63f014adu},
  };
  for (const auto& k : kits) {
    SCOPED_TRACE(k.kit);
    const std::string text = Joined({"kit.gpla", k.ending, "ktown.gpla", "wild.gpla", "flags.gpla", "guilds.gpla",
                                     "spells.gpla", "fight.gpla", "heroes.gpla", "henchmen.gpla", "lairs.gpla"});
    GplAsmError error;
    const std::vector<uint8_t> record = GplAssemble(text, "scripts/kit.gpla", &error);
    ASSERT_FALSE(record.empty()) << error.Format();
    EXPECT_EQ(static_cast<int32_t>(record.size()), k.size);
    EXPECT_EQ(CalculateBufferCRC(record.data(), static_cast<int32_t>(record.size())), k.crc);
  }
}

}  // namespace
