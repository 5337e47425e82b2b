// The game's XML reader beside libxml2 on the same bytes, one row per
// document shape. All documents come from our own writer. libxml2 gets the
// options that make it build the tree our reader builds (no whitespace text
// nodes, compact text) and one parser context reused from parse to parse,
// as our reader reuses its parser. Before anything is timed, both trees
// are walked and their element, attribute and text counts must agree.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "ratio.h"
#include "zvxml.h"
#include "zvxmlparser.h"

namespace {

using ZvXml::ElementTag;

std::string Write(ElementTag& root) {
  std::ostringstream out;
  {
    obstream stream(out);
    SerializeXMLTree(&root, stream, 0);
  }
  return out.str();
}

// The game-data document: groups of entries with a name, a kind and text
// holding references, about 1.3 KiB per group.
std::string GameData(int groups) {
  ElementTag root(ZVString("DataGroups"));
  char buffer[64];
  for (int group = 0; group < groups; ++group) {
    std::snprintf(buffer, sizeof buffer, "group%d", group);
    auto* g = new ElementTag(ZVString("Group"));
    g->SetAttribute(ZVString("name"), ZVString(buffer));
    g->SetAttribute(ZVString("kind"), ZVString("unit & building"));
    for (int entry = 0; entry < 12; ++entry) {
      auto* e = new ElementTag(ZVString("Entry"));
      std::snprintf(buffer, sizeof buffer, "value %d of <%d> for the data", entry, group);
      e->SetValue(ZVString(buffer));
      e->SetAttribute(ZVString("id"), ZVString(buffer + 6));
      g->Add(e);
    }
    root.Add(g);
  }
  return Write(root);
}

// Elements carrying twenty short attributes each and no text.
std::string AttributeHeavy() {
  ElementTag root(ZVString("Units"));
  char name[16], value[32];
  for (int unit = 0; unit < 10000; ++unit) {
    auto* u = new ElementTag(ZVString("Unit"));
    for (int a = 0; a < 20; ++a) {
      std::snprintf(name, sizeof name, "attr%d", a);
      std::snprintf(value, sizeof value, "%d", unit * 31 + a);
      u->SetAttribute(ZVString(name), ZVString(value));
    }
    root.Add(u);
  }
  return Write(root);
}

// Element and attribute names of thousands of characters.
std::string LongNames() {
  ElementTag root(ZVString("Root"));
  std::string element(3000, 'e'), attribute(2000, 'a');
  for (int i = 0; i < 300; ++i) {
    element[0] = static_cast<char>('A' + i % 26);
    attribute[0] = static_cast<char>('A' + i % 26);
    auto* e = new ElementTag(ZVString(element.c_str()));
    e->SetAttribute(ZVString(attribute.c_str()), ZVString("v"));
    e->SetValue(ZVString("text"));
    root.Add(e);
  }
  return Write(root);
}

// Many tiny elements: 400,000 of a one-letter name, a one-letter attribute
// and a number each, where the cost of each node shows.
std::string TinyElements() {
  ElementTag root(ZVString("r"));
  char digits[16];
  for (int i = 0; i < 400000; ++i) {
    auto* e = new ElementTag(ZVString("e"));
    std::snprintf(digits, sizeof digits, "%d", i % 97);
    e->SetAttribute(ZVString("k"), ZVString(digits));
    std::snprintf(digits, sizeof digits, "%d", i % 1000);
    e->SetValue(ZVString(digits));
    root.Add(e);
  }
  return Write(root);
}

// Mostly empty tiny elements: 400,000 of a one-letter name with neither
// attributes nor text (written <e></e>), every tenth holding one empty child,
// as lists of flags and markers come out of the writer.
std::string TinyEmptyElements() {
  ElementTag root(ZVString("r"));
  for (int i = 0; i < 400000; ++i) {
    auto* e = new ElementTag(ZVString("e"));
    if (i % 10 == 0) e->Add(new ElementTag(ZVString("f")));
    root.Add(e);
  }
  return Write(root);
}

// Chains of elements nested close to the reader's depth limit.
std::string DeepNesting() {
  ElementTag root(ZVString("Deep"));
  const int depth = ZvXml::Parser::kMaxDepth - 6;
  for (int chain = 0; chain < 200; ++chain) {
    auto* top = new ElementTag(ZVString("n"));
    ElementTag* at = top;
    for (int level = 2; level < depth; ++level) {
      auto* next = new ElementTag(ZVString("n"));
      at->Add(next);
      at = next;
    }
    at->SetValue(ZVString("leaf"));
    root.Add(top);
  }
  return Write(root);
}

const std::map<std::string, std::function<std::string()>>& Shapes() {
  static const std::map<std::string, std::function<std::string()>> shapes = {
      {"GameData50K", [] { return GameData(39); }},
      {"GameData5M", [] { return GameData(3900); }},
      {"AttributeHeavy", AttributeHeavy},
      {"LongNames", LongNames},
      {"TinyElements", TinyElements},
      {"TinyEmptyElements", TinyEmptyElements},
      {"DeepNesting", DeepNesting},
  };
  return shapes;
}

const std::string& Document(const std::string& shape) {
  static std::map<std::string, std::string> made;
  auto it = made.find(shape);
  if (it == made.end()) it = made.emplace(shape, Shapes().at(shape)()).first;
  return it->second;
}

struct Counts {
  long elements = 0, attributes = 0, texts = 0;
  bool operator==(const Counts& o) const {
    return elements == o.elements && attributes == o.attributes && texts == o.texts;
  }
};

void Count(ZvXml::Element* e, Counts& c) {
  ++c.elements;
  if (ZvXml::AttributeList* a = e->GetAttributes()) c.attributes += static_cast<long>(a->entries());
  if (!e->GetValue().Text().isEmpty()) ++c.texts;
  if (ZvXml::ElementList* children = e->GetChildren())
    for (ZvXml::Element* child : *children) Count(child, c);
}

void Count(xmlNodePtr n, Counts& c) {
  for (; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE) {
      ++c.elements;
      for (xmlAttrPtr a = n->properties; a; a = a->next) ++c.attributes;
      // Adjacent text and CDATA make one value in our tree.
      bool inText = false;
      for (xmlNodePtr k = n->children; k; k = k->next) {
        const bool text = k->type == XML_TEXT_NODE || k->type == XML_CDATA_SECTION_NODE;
        if (text && !inText) ++c.texts;
        inText = text;
      }
      Count(n->children, c);
    }
  }
}

constexpr int kLibXmlOptions = XML_PARSE_NOBLANKS | XML_PARSE_COMPACT | XML_PARSE_NONET;

// Parses once with each reader and compares the trees' counts.
bool TreesAgree(const std::string& text) {
  ZvXml::Parser parser;
  std::unique_ptr<ZvXml::Element> ours(parser.Parse(text.data(), text.size()));
  Counts a, b;
  Count(ours.get(), a);
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "bench.xml", nullptr,
                                    kLibXmlOptions);
  if (doc) Count(xmlDocGetRootElement(doc), b);
  xmlFreeDoc(doc);
  xmlFreeParserCtxt(ctxt);
  if (!(a == b) || a.elements == 0)
    std::fprintf(stderr, "counts differ: ours %ld/%ld/%ld, libxml2 %ld/%ld/%ld\n", a.elements, a.attributes,
                 a.texts, b.elements, b.attributes, b.texts);
  return a == b && a.elements > 0;
}

void BM_ZvXmlParser(benchmark::State& state, const std::string& shape) {
  const std::string& text = Document(shape);
  if (!TreesAgree(text)) {
    state.SkipWithError("the trees differ");
    return;
  }
  ZvXml::Parser parser;
  for (auto _ : state) {
    std::unique_ptr<ZvXml::Element> tree(parser.Parse(text.data(), text.size()));
    benchmark::DoNotOptimize(tree.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_LibXml2(benchmark::State& state, const std::string& shape) {
  const std::string& text = Document(shape);
  if (!TreesAgree(text)) {
    state.SkipWithError("the trees differ");
    return;
  }
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  for (auto _ : state) {
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), "bench.xml", nullptr,
                                      kLibXmlOptions);
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  xmlFreeParserCtxt(ctxt);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

struct Register {
  Register() {
    // Both readers free a whole tree per parse and build the next at once.
    // A heap that hands its memory back to the system after each tree makes
    // the next parse fault every page in again, and how much it keeps then
    // depends on which benchmark ran before; kept memory makes the runs
    // independent of their order.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    for (const auto& [shape, make] : Shapes()) {
      const std::string s = shape;
      benchmark::RegisterBenchmark(("BM_ZvXmlParser/" + s).c_str(),
                                   [s](benchmark::State& st) { BM_ZvXmlParser(st, s); })
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("BM_LibXml2/" + s).c_str(), [s](benchmark::State& st) { BM_LibXml2(st, s); })
          ->Unit(benchmark::kMicrosecond);
    }
  }
} registered;

const BenchRatio kRows[] = {
    {"XML game data 50 KB vs libxml2", "BM_ZvXmlParser/GameData50K", "BM_LibXml2/GameData50K", 1.5},
    {"XML game data 5 MB vs libxml2", "BM_ZvXmlParser/GameData5M", "BM_LibXml2/GameData5M", 1.5},
    {"XML attribute-heavy vs libxml2", "BM_ZvXmlParser/AttributeHeavy", "BM_LibXml2/AttributeHeavy", 1.5},
    {"XML long names vs libxml2", "BM_ZvXmlParser/LongNames", "BM_LibXml2/LongNames", 1.5},
    {"XML many tiny elements vs libxml2", "BM_ZvXmlParser/TinyElements", "BM_LibXml2/TinyElements", 1.5},
    {"XML tiny empty elements vs libxml2", "BM_ZvXmlParser/TinyEmptyElements", "BM_LibXml2/TinyEmptyElements",
     1.5},
    {"XML deep nesting vs libxml2", "BM_ZvXmlParser/DeepNesting", "BM_LibXml2/DeepNesting", 1.5},
};

}  // namespace
