// The game's start-up reading of its quest folder beside reading the same
// files with fread.
//
// A quest folder of 50 quest files "*.q" (templates of the template's own
// writer, each with four layout and two distribution patterns), 50 quest
// text files "*.qdd" (three entries each) and 3 constant files "*.rgs".
// Each iteration of ours fills a fresh quest list from the folder
// (FillQuestList, then FillQuestText) and the constant sets
// (RGSConstantSupport::FillList), as the game shell does once; making the
// list is not timed. The peer opens every one of the 103 files with fopen
// and reads it whole with fread, parsing nothing. Goal: start-up costs at
// most five times the bare reads (ratio 0.2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "benchhome.h"
#include "bstream.h"
#include "questdata.h"
#include "ratio.h"
#include "rgscnstn.h"
#include "rgsdistnode.h"
#include "rgslayoutnode.h"
#include "rgsmissiontemplate.h"
#include "zvfourcc.h"
#include "zvlibmanager.h"

namespace {

constexpr int kQuests = 50, kTexts = 50, kConstants = 3;

uint32_t QuestID(int n) { return ZVMakeID('Q', static_cast<char>('A' + n / 26), static_cast<char>('A' + n % 26), 'X'); }

void Put(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
  if (!file) std::abort();
}

RGSMissionTemplate Quest(int n) {
  RGSMissionTemplate quest;
  quest.SetName(ZVString("A generated quest"));
  quest.SetQuestID(QuestID(n));
  quest.SetSeed(n);
  for (int p = 0; p < 4; ++p) {
    RGSLayoutPattern layout;
    layout.SetID(ZVMakeID('L', 'A', 'Y', static_cast<char>('0' + p)));
    layout.SetName("layout");
    for (int i = 0; i < 6; ++i) layout.AddNode(RGSLayoutNode("node", ZVMakeID("UNIT"), 1, 0));
    quest.GetForcePatterns().AddPattern(layout);
  }
  for (int p = 0; p < 2; ++p) {
    RGSDistributionPattern regions;
    regions.SetID(ZVMakeID('R', 'E', 'G', static_cast<char>('0' + p)));
    regions.SetName("Regions");
    for (int i = 0; i < 6; ++i) regions.AddNode(RGSDistNode(ZVMakeID("GRAS"), 10, 0, 5, false));
    quest.AddRegionPattern(regions.GetID(), regions);
  }
  return quest;
}

std::string QuestText(int n) {
  std::string text;
  for (int e = 0; e < 3; ++e) {
    // The id is the name's first four characters.
    char name[16];
    std::snprintf(name, sizeof(name), "Q%c%02dTEXT", 'A' + e, n);
    text += std::string("Quest\r\n[") + name + "]\r\nShort\r\n[A short description of the quest]\r\n" +
            "Long\r\n[A long description\r\nover \\\"three\\\" lines\\n\r\nof text]\r\n";
  }
  return text;
}

struct Folder {
  Folder() {
    const std::string dir = home.Path() + "quests/";
    std::filesystem::create_directories(dir);
    for (int n = 0; n < kQuests; ++n) {
      std::ostringstream os;
      os << Quest(n);
      Put(dir + "quest" + std::to_string(n) + ".q", os.str());
      files.push_back(dir + "quest" + std::to_string(n) + ".q");
    }
    for (int n = 0; n < kTexts; ++n) {
      Put(dir + "text" + std::to_string(n) + ".qdd", QuestText(n));
      files.push_back(dir + "text" + std::to_string(n) + ".qdd");
    }
    for (int n = 0; n < kConstants; ++n) {
      RGSConstantSupport set;
      set.SetRelease(ZVMakeID('R', 'e', 'l', static_cast<char>(n)));
      std::ostringstream os;
      {
        obstream out(os);
        if (set.Write(out) != 0) std::abort();
      }
      Put(dir + "set" + std::to_string(n) + ".rgs", os.str());
      files.push_back(dir + "set" + std::to_string(n) + ".rgs");
    }
  }
  ~Folder() { ZVLibManager::SetInstance(nullptr); }

  BenchHome home{"bench_questload"};
  std::vector<std::string> files;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

// One start-up; the files it took in.
int StartUp(QuestData& quests) {
  RGSConstantSupport::_constantsList.clear();
  const ZVString folder("quests");
  return quests.FillQuestList(folder) + quests.FillQuestText(folder) + RGSConstantSupport::FillList(folder);
}

// Both sides must take in every file before either is timed.
bool Ready(benchmark::State& state) {
  static const bool ready = [] {
    TheFolder();
    QuestData quests;
    const bool ok = StartUp(quests) == kQuests + kTexts + kConstants &&
                    static_cast<int>(quests.GetTemplates().size()) == kQuests &&
                    quests.GetTexts().size() > static_cast<size_t>(3 * kTexts) &&
                    static_cast<int>(RGSConstantSupport::_constantsList.entries()) == kConstants;
    RGSConstantSupport::_constantsList.clear();
    return ok;
  }();
  if (!ready) state.SkipWithError("the start-up did not read the whole folder");
  return ready;
}

void BM_QuestStartUp(benchmark::State& state) {
  if (!Ready(state)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto quests = std::make_unique<QuestData>();
    state.ResumeTiming();
    benchmark::DoNotOptimize(StartUp(*quests));
    state.PauseTiming();
    quests.reset();
    RGSConstantSupport::_constantsList.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * (kQuests + kTexts + kConstants));
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(kQuests + kTexts + kConstants), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QuestStartUp)->Unit(benchmark::kMillisecond);

void BM_Peer_Fread(benchmark::State& state) {
  if (!Ready(state)) return;
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& path : TheFolder().files) {
      std::FILE* file = std::fopen(path.c_str(), "rb");
      if (!file) std::abort();
      size_t got;
      while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) total += got;
      std::fclose(file);
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * (kQuests + kTexts + kConstants));
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(kQuests + kTexts + kConstants), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Peer_Fread)->Unit(benchmark::kMillisecond);

const BenchRatio kRatio("quest folder start-up", "BM_QuestStartUp", "BM_Peer_Fread", 0.2);

}  // namespace
