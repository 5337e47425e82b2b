// Building prerequisite sources: what kitc writes is read back by the
// game's table reader into the lists the source gave, and a slip that the
// reader would skip or read as never met is refused at its line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kitdriver.h"
#include "zvfourcc.h"
#include "zviddependencytable.h"

namespace {

const uint32_t kDATA = ZVMakeID("DATA");
const uint32_t kBDEP = ZVMakeID("BDEP");

// A kit that describes these unit types.
KitResourceSet KitWith(const std::vector<const char*>& types) {
  KitResourceSet kit;
  for (const char* t : types) {
    KitResource r;
    r.type = ZVMakeID("DUNT");
    r.id = ZVMakeID(t[0], t[1], t[2], t[3]);
    kit.Add(r);
  }
  return kit;
}

bool CompileDeps(const std::string& text, const KitLookup& kit, std::vector<KitResource>& out, KitDiag& diag) {
  KitSource src;
  src.path = "deps/b.deps";
  src.text = text;
  src.type = kDATA;
  src.id = kBDEP;
  src.lookup = &kit;
  return KitCompileResources(src, out, diag);
}

TEST(KitDepsTest, WrittenTableReadsBackAsTheSourceGaveIt) {
  const KitResourceSet kit = KitWith({"ABf1", "ABK1", "ABw1", "ABx1", "ABc1"});
  std::vector<KitResource> out;
  KitDiag diag;
  ASSERT_TRUE(CompileDeps("# comment\r\n"
                          "ABK1 : ABf1\n"
                          "\n"
                          "ABx1\t:  ABf1 ABK1 && ABw1 || # a farm and a lookout, or a well\r"
                          "ABc1 : ABf1 ABw1 NOT &&\n",
                          kit, out, diag))
      << diag.Text();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].type, kDATA);
  EXPECT_EQ(out[0].id, kBDEP);

  std::string bytes = out[0].bytes;
  ZVIDDependencyTable table;
  ASSERT_EQ(table.UnSerialize_Buffer(bytes.data(), static_cast<int32_t>(bytes.size()), true), 0u);
  const auto id = [](const char* t) { return ZVMakeID(t[0], t[1], t[2], t[3]); };
  const struct {
    const char* key;
    std::vector<const char*> tokens;
  } want[] = {
      {"ABK1", {"ABf1"}},
      {"ABx1", {"ABf1", "ABK1", "&&  ", "ABw1", "||  "}},
      {"ABc1", {"ABf1", "ABw1", "NOT ", "&&  "}},
  };
  EXPECT_EQ(table.GetTable().entries(), 3u);
  for (const auto& w : want) {
    SCOPED_TRACE(w.key);
    ZVIDDependencyList list;
    ASSERT_TRUE(table.GetDependencies(id(w.key), list));
    ASSERT_EQ(list.entries(), w.tokens.size());
    for (size_t i = 0; i < list.entries(); ++i) EXPECT_EQ(list[i], id(w.tokens[i])) << i;
  }
}

TEST(KitDepsTest, RefusesAtTheLine) {
  const KitResourceSet kit = KitWith({"ABf1", "ABK1", "AVp1"});
  const struct {
    const char* text;
    int32_t line;
    const char* says;
  } cases[] = {
      {"# only a comment\n", 0, "no building type"},
      {"ABK1 ABf1\n", 1, "a colon"},
      {"ABK1 :ABf1\n", 1, "a colon"},
      {"ABK1 \":\" ABf1\n", 1, "a colon"},
      {"\nABK1 :\n", 2, "no prerequisite"},
      {"ABK1 : ABf1\nABK1 : ABf1 NOT\n", 2, "twice"},
      // The table would pad these with blanks, to types no kit has.
      {"ABK1 : ABf\n", 1, "four-character"},
      {"ABK1 : \"AB 1\"\n", 1, "four-character"},
      {"ABK1 : ABf11\n", 1, "four-character"},
      {"ABK1 : & ABf1\n", 1, "four-character"},
      // The census counts buildings only: a unit would never be met.
      {"ABK1 : AVp1\n", 1, "no building type"},
      {"AVp1 : ABf1\n", 1, "no building type"},
      // Not in the kit.
      {"ABK1 : ABq1\n", 1, "ABq1\" has no unit description"},
      {"ABq1 : ABf1\n", 1, "ABq1\" has no unit description"},
      // Expressions that do not leave one value.
      {"ABK1 : ABf1 ABK1\n", 1, "leave 2 values"},
      {"ABK1 : ABf1 &&\n", 1, "too few values"},
      {"ABK1 : NOT\n", 1, "too few values"},
      {"ABK1 : ABf1 || ABK1\n", 1, "too few values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<KitResource> out;
    KitDiag diag;
    EXPECT_FALSE(CompileDeps(c.text, kit, out, diag));
    EXPECT_EQ(diag.file, "deps/b.deps");
    EXPECT_EQ(diag.line, c.line);
    EXPECT_NE(diag.what.find(c.says), std::string::npos) << diag.what;
  }
}

}  // namespace
