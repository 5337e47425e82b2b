#include "zvxmlparser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "zvfilesystem.h"
#include "zvlinuxglobals.h"

namespace {

using ZvXml::Element;
using ZvXml::ElementTag;

std::string Narrow(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));
  return out;
}

std::string Nested(int levels) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += "<a>";
  for (int i = 0; i < levels; ++i) text += "</a>";
  return text;
}

TEST(XmlReader, SyntaxErrorsReportTheirLine) {
  const struct {
    std::string text;
    int32_t line;
  } cases[] = {
      {"<a>&#X41;</a>", 1},
      {"<a>\n</A>", 2},
      {"<a>\n\nx ]]> y</a>", 3},
      {"<a>]]></a>", 1},
      {"<?xml version=\"1.0\" standalone=\"yes\"?>\n<a/>", 1},
      {"\n<?xml version=\"1.0\"?>\n<a/>", 2},
      {"", 1},
      {"\n<!-- only a comment -->\n", 3},
      {"\n" + Nested(ZvXml::Parser::kMaxDepth + 1), 2},
      {"<a>&#0;</a>", 1},
      {"<a>&#70000;</a>", 1},
      {"<a>&#99999999999999999999;</a>", 1},
      {"<a>&bogus;</a>", 1},
      {"<a x=\"1\"y=\"2\"/>", 1},
      {"<a x=\"<\"/>", 1},
      {"<a>\n<!-- a -- b -->\n</a>", 2},
      {"<a><![CDATA[x\x01]]></a>", 1},
      {"<a>\r\n\r\n<b>", 3},
      {"<?xml encoding=\"x\"?><a/>", 1},
  };
  for (const auto& c : cases) {
    ElementTag parent(ZVString("Root"));
    EXPECT_EQ(ParseXmlBuffer(c.text.c_str(), &parent), c.line) << c.text;
    EXPECT_EQ(parent.GetChildren(), nullptr);
  }
}

// Runs of text and attribute values are read one way when short and
// another when long: every length across both, with a line end (LF, CR LF)
// at every place in it, must give the same value and count lines and
// columns alike. An end tag that does not match stops the reader right
// after the run, so the error's place shows the count.
TEST(XmlReader, RunsOfEveryLengthCountLinesAndColumns) {
  for (int length = 1; length <= 40; ++length) {
    const std::string plain(static_cast<size_t>(length), 'x');
    int32_t firstColumn = 0;
    for (const char* end : {"", "\n", "\r\n"}) {
      for (int at = 0; at <= (*end ? length : 0); ++at) {
        std::string run = plain;
        run.insert(static_cast<size_t>(at), end);
        const int32_t line = *end ? 2 : 1;
        for (const bool attribute : {false, true}) {
          const std::string open = attribute ? "<a v='" + run + "'>" : "<a>" + run;
          const std::string good = open + "</a>";
          ElementTag parent(ZVString("Root"));
          ASSERT_EQ(ParseXmlBuffer(good.c_str(), &parent), 0) << good;
          Element* a = parent.GetChild("a", 0);
          std::string value = attribute ? Narrow(a->GetAttribute("v")->GetValue()) : Narrow(a->GetValue());
          std::string expected = run;
          while (!expected.empty() && (expected[0] == '\r' || expected[0] == '\n')) expected.erase(0, 1);
          while (!expected.empty() && (expected.back() == '\r' || expected.back() == '\n')) expected.pop_back();
          EXPECT_EQ(value, expected) << good;

          const std::string bad = open + "</b>";
          ZvXml::Parser parser;
          try {
            std::unique_ptr<Element> tree(parser.Parse(bad.data(), bad.size()));
            ADD_FAILURE() << bad;
          } catch (const ZvXml::Exception& e) {
            EXPECT_EQ(e.line, line) << bad;
            // The column grows by one with each character after the last
            // line end; a run without one also counts the start tag's.
            const int32_t after = length - (*end ? at : 0);
            if (!*end && !attribute) firstColumn = e.column - after;
            if (!attribute) {
              EXPECT_EQ(e.column, firstColumn + after - (*end ? 6 : 0)) << bad;
            }
          }
        }
      }
    }
  }
}

TEST(XmlReader, AcceptedTexts) {
  const unsigned short smiley[] = {'x', 0x263A, 0};
  const struct {
    const char* text;
    ZVString value;
  } cases[] = {
      {"<a> x </a>", ZVString("x")},
      {"<a>x<b/>y</a>", ZVString("xy")},
      {"<a>&lt;&amp;&gt;</a>", ZVString("<&>")},
      {"<a>&#65;&#x42;</a>", ZVString("AB")},
      {"<a>&apos;&quot;</a>", ZVString("'\"")},
      {"<a><![CDATA[ <x> ]]></a>", ZVString(" <x> ")},
      {"<a> p &amp; q </a>", ZVString("p&q")},
      {"<a>x&#9786;</a>", ZVString(smiley)},  // kept whole, not its low byte
      {"<?XML version='1.0' encoding='ISO-8859-1'?><a>v</a>", ZVString("v")},
      {"<a>in</a>\n<!-- after -->\nstray text <b>", ZVString("in")},
      {"<a/>", ZVString("")},
      {"<a></a >", ZVString("")},
  };
  for (const auto& c : cases) {
    ElementTag parent(ZVString("Root"));
    ASSERT_EQ(ParseXmlBuffer(c.text, &parent), 0) << c.text;
    Element* a = parent.GetChild("a", 0);
    ASSERT_FALSE(a->IsNull()) << c.text;
    EXPECT_TRUE(a->GetValue().Text() == c.value) << c.text << " -> '" << Narrow(a->GetValue()) << "'";
  }
}

TEST(XmlReader, AttributesCommentsAndDepth) {
  ElementTag parent(ZVString("Root"));
  ASSERT_EQ(ParseXmlBuffer("<a k=' a &amp; b ' K = \"&apos;&quot;\">"
                           "<!-- c\r\n --><b/></a>",
                           &parent),
            0);
  Element* a = parent.GetChild("a", 0);
  ASSERT_NE(a->GetAttributes(), nullptr);
  EXPECT_EQ(a->GetAttributes()->entries(), 2u);  // repeated names are kept
  EXPECT_EQ(Narrow(a->GetAttribute("k")->GetValue()), "a&b");
  EXPECT_EQ(Narrow((*a->GetAttributes())[1]->GetValue()), "'\"");
  ASSERT_NE(a->GetChildren(), nullptr);
  Element* comment = (*a->GetChildren())[0];
  EXPECT_EQ(Narrow(comment->GetName()), "!");
  EXPECT_EQ(Narrow(comment->GetValue()), " c\r\n ");

  ElementTag deep(ZVString("Root"));
  EXPECT_EQ(ParseXmlBuffer(Nested(ZvXml::Parser::kMaxDepth).c_str(), &deep), 0);

  ZvXml::ElementComment leaf(ZVString("x"));
  EXPECT_EQ(ParseXmlBuffer("<a/>", &leaf), 1);  // a parent that refuses children
}

// A parsed document's nodes, names and text share memory that lives as
// long as any node of it: a child taken out outlives its tree, text moved
// out or grown is the string's own, and heap nodes mix freely with parsed
// ones (the sanitizer build checks every access).
TEST(XmlReader, ParsedNodesKeepTheirDocumentAlive) {
  const char text[] = "<r><item k='v1'>one</item><item k='v2'>two &amp; more</item><x/></r>";
  ZvXml::Parser parser;
  std::unique_ptr<Element> tree(parser.Parse(text, sizeof text - 1));
  Element* first = tree->GetChild("item", 0);
  Element* second = tree->GetChild("item", 1);
  EXPECT_EQ(&first->GetName(), &second->GetName());  // one name, kept once
  EXPECT_EQ(&first->GetAttribute("k")->GetName(), &second->GetAttribute("k")->GetName());

  std::unique_ptr<Element> taken(tree->RemoveChild("item", 1));
  ZVString moved(std::move(first->GetValue().Text()));
  first->AddValue(ZVString(" grown past the room the reader gave"));
  tree->Add(new ElementTag(ZVString("heap")));
  std::unique_ptr<Element> parsedAgain(parser.Parse(text, sizeof text - 1));
  tree.reset();

  EXPECT_EQ(Narrow(moved), "one");
  EXPECT_EQ(Narrow(taken->GetName()), "item");
  EXPECT_EQ(Narrow(taken->GetValue()), "two&more");
  EXPECT_EQ(Narrow(taken->GetAttribute("K")->GetValue()), "v2");
  taken->AddValue(ZVString("!"));
  EXPECT_EQ(Narrow(taken->GetValue()), "two&more!");
  ElementTag owner(ZVString("owner"));
  owner.Add(taken.release());  // a parsed node in a tree made in code
  owner.Add(parsedAgain.release());
}

TEST(XmlReader, TrimXmlText) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {{" \t a b \r\n", "a b"}, {" \r\n ", ""}, {"x", "x"}, {"", ""}};
  for (const auto& c : cases) {
    ZVString s(c.text);
    TrimXmlText(s);
    EXPECT_EQ(Narrow(s), c.trimmed);
  }
}

class XmlFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("WKP_TEST_TMP");
    std::string templ = std::string(base ? base : "/tmp") + "/xmlfileXXXXXX";
    std::string mk = "mkdir -p '" + std::string(base ? base : "/tmp") + "'";
    ASSERT_EQ(std::system(mk.c_str()), 0);
    dir_ = templ;
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    home_ = dir_ + "/";
    pLinuxHomeDirectory = home_.c_str();
    pLinuxSavePath = home_.c_str();
    pLinuxDataDirectory = nullptr;
    ZVLinuxFileSystem::SetInstance(new ZVLinuxFileSystem);
  }
  void Write(const char* name, const std::string& text) { std::ofstream(home_ + name, std::ios::binary) << text; }

  std::string dir_, home_;
};

TEST_F(XmlFile, CodesOfTheFileReader) {
  ElementTag parent(ZVString("Root"));
  EXPECT_EQ(ParseXmlFile(ZVString("missing.xml"), &parent), 2);
  Write("bad.xml", "<a>\n<b>\n</c>\n</a>");
  EXPECT_EQ(ParseXmlFile(ZVString("bad.xml"), &parent), 30);
  EXPECT_EQ(parent.GetChildren(), nullptr);
  Write("good.xml", "<a><b>v</b></a>");
  EXPECT_EQ(ParseXmlFile(ZVString("good.xml"), &parent), 0);
  EXPECT_EQ(Narrow(parent.GetChild("a", 0)->GetChild("b", 0)->GetValue()), "v");
}

}  // namespace
