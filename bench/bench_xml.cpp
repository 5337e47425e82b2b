// Parsing a 5 MiB document made by our own writer: the game's reader beside
// libxml2's, on the same bytes.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvxml.h"
#include "zvxmlparser.h"

namespace {

const std::string& Document() {
  static const std::string text = [] {
    ZvXml::ElementTag root(ZVString("DataGroups"));
    char buffer[64];
    // About 1.3 KiB of text per group: 3900 groups make 5 MiB.
    for (int group = 0; group < 3900; ++group) {
      std::snprintf(buffer, sizeof buffer, "group%d", group);
      auto* g = new ZvXml::ElementTag(ZVString("Group"));
      g->SetAttribute(ZVString("name"), ZVString(buffer));
      g->SetAttribute(ZVString("kind"), ZVString("unit & building"));
      for (int entry = 0; entry < 12; ++entry) {
        auto* e = new ZvXml::ElementTag(ZVString("Entry"));
        std::snprintf(buffer, sizeof buffer, "value %d of <%d> for the data", entry, group);
        e->SetValue(ZVString(buffer));
        e->SetAttribute(ZVString("id"), ZVString(buffer + 6));
        g->Add(e);
      }
      root.Add(g);
    }
    std::ostringstream out;
    {
      obstream stream(out);
      SerializeXMLTree(&root, stream, 0);
    }
    return out.str();
  }();
  return text;
}

void BM_ZvXmlParser(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    ZvXml::Parser parser;
    std::unique_ptr<ZvXml::Element> tree(parser.Parse(text.data(), text.size()));
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
  state.counters["MiB"] = static_cast<double>(text.size()) / (1 << 20);
}

void BM_LibXml2(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.xml", nullptr, 0);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_ZvXmlParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibXml2)->Unit(benchmark::kMillisecond);
