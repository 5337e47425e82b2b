// Writes seeds for fuzz_questtext: quest text files in 8-bit and in UTF-16
// after FF FE, with labels, escapes, joined lines and a leading bracket.
#include <cstdio>
#include <fstream>
#include <string>

namespace {

void WriteQuestTextSeed(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

std::string QuestTextSeedWide(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const std::string plain =
      "Quest one\r\n[ZUDORURI_ZORIZOR]\r\n[The short text]\r\n[The long\r\ntext \"quoted\"]\r\n"
      "Quest two\r\n[DQ01 Downloadable]\r\n[a\\tb\\101\\\\ \\#]\r\n[one \\\r\ntwo\\n\\q]\r\n"
      "Dropped\r\n[NONE of these]\r\n[x]\r\n[y]\r\n";
  WriteQuestTextSeed(folder + "plain.qdd", plain);
  WriteQuestTextSeed(folder + "wide.qdd", QuestTextSeedWide(plain));
  WriteQuestTextSeed(folder + "leading.qdd", "[FRG0][Goal][Text]\n[FRG1]\n[a]\n[b]");
  WriteQuestTextSeed(folder + "odd.qdd", QuestTextSeedWide("x [ODD1] [s] [l]") + "x");
  return 0;
}
