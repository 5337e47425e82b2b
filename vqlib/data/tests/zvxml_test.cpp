/*
 * Builds element trees in code and checks how they are written, searched, extended and visited.
 * The writer turns a tree into indented text; the round trip feeds that text to the parser and
 * compares both trees node by node, so escaping and trimming have to agree on both sides. Lookups
 * that fail give a null element instead of a null pointer. Whether the call operator may create
 * missing children depends on a lock mode shared by the whole process, which the tests must put
 * back.
 */
#include "zvxml.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvxmlparser.h"

namespace {

using ZvXml::Element;
using ZvXml::ElementTag;

std::string Written(Element* e, int32_t depth = 0) {
  std::ostringstream text;
  {
    obstream out(text);
    EXPECT_EQ(SerializeXMLTree(e, out, depth), 0);
  }
  return text.str();
}

// Drops the high byte of each character, so it serves for ASCII checks and messages; the wide text
// is compared as ZVString.
std::string Narrow(const ZVString& s) {
  std::string out;
  for (int32_t i = 0; i < s.length(); ++i) out += static_cast<char>(s.charAt(i));
  return out;
}

// Same names, combined values, attributes and children, in order.
void ExpectSameTree(Element* a, Element* b) {
  // A failed ASSERT leaves only this call of the helper. That is enough to keep the loops below
  // from indexing past the end of a shorter list.
  ASSERT_EQ(Narrow(a->GetName()), Narrow(b->GetName()));
  // The cast picks the combined value. The written form has one run of text, so a text "abc" with
  // the number 5 can only come back as the text "abc5".
  EXPECT_TRUE(static_cast<const ZVString&>(a->GetValue()) == static_cast<const ZVString&>(b->GetValue()))
      << Narrow(a->GetName()) << ": '" << Narrow(a->GetValue()) << "' vs '" << Narrow(b->GetValue()) << "'";
  ZvXml::AttributeList* aa = a->GetAttributes();
  ZvXml::AttributeList* ba = b->GetAttributes();
  // A missing list counts as an empty one, since an element without attributes or children may
  // have no list at all.
  ASSERT_EQ(aa ? aa->entries() : 0, ba ? ba->entries() : 0);
  for (size_t i = 0; aa && i < aa->entries(); ++i) {
    EXPECT_TRUE((*aa)[i]->GetName() == (*ba)[i]->GetName());
    EXPECT_TRUE((*aa)[i]->GetValue() == (*ba)[i]->GetValue()) << Narrow((*aa)[i]->GetValue());
  }
  ZvXml::ElementList* ac = a->GetChildren();
  ZvXml::ElementList* bc = b->GetChildren();
  ASSERT_EQ(ac ? ac->entries() : 0, bc ? bc->entries() : 0);
  for (size_t i = 0; ac && i < ac->entries(); ++i) ExpectSameTree((*ac)[i], (*bc)[i]);
}

TEST(XmlWriter, LayoutOfLeafAndParent) {
  ElementTag item(ZVString("item"));
  item.SetAttribute(ZVString("kind"), ZVString("big"));
  item.SetValue(ZVString("x"));
  // Depth 1 gives one leading tab, and an element without children stays on one line so that its
  // value gains no blanks.
  EXPECT_EQ(Written(&item, 1), "\t<item kind=\"big\">x</item>\r\n");

  ElementTag group(ZVString("group"));
  group.SetValue(ZVString("g"));
  group.Add(new ElementTag(ZVString("child")));
  // With a child, the value follows the start tag, each child gets a line one tab deeper, and the
  // end tag returns to the parent's depth.
  EXPECT_EQ(Written(&group, 1), "\t<group>g\r\n\t\t<child></child>\r\n\t</group>\r\n");

  // A comment never holds "--" nor ends in "-", so the reader takes it.
  ZvXml::ElementComment comment(ZVString("a--b-"));
  EXPECT_EQ(Written(&comment), "<!--a- -b- -->\r\n");
}

TEST(XmlWriter, RoundTripKeepsEveryText) {
  ElementTag root(ZVString("DataGroups"));
  root.SetAttribute(ZVString("q"), ZVString("say \"hi\" & 'bye' <now>"));
  // The reader trims blanks at both ends of a value, so the writer has to store these in a form
  // that survives trimming.
  root.SetAttribute(ZVString("pad"), ZVString("  both ends\t"));
  root.SetValue(ZVString("a < b > c & d"));
  auto* entry = new ElementTag(ZVString("Entry"));
  entry->SetValue(ZVString("  leading and trailing  "));
  entry->AddValue(int32_t{42});
  root.Add(entry);
  auto* around = new ElementTag(ZVString("Around"));
  around->SetValue(ZVString("x & y"));  // blanks next to a reference
  root.Add(around);
  auto* wide = new ElementTag(ZVString("Wide"));
  const unsigned short units[] = {'A', 0x263A, 0xE9, 0};
  wide->SetValue(ZVString(units));
  wide->SetAttribute(ZVString("w"), ZVString(units));
  root.Add(wide);
  auto* blank = new ElementTag(ZVString("Blank"));
  // Nothing but blanks and a line end: plain trimming would leave an empty value.
  blank->SetValue(ZVString(" \r\n "));
  root.Add(blank);
  auto* nested = new ElementTag(ZVString("Nested"));
  nested->Add(new ZvXml::ElementComment(ZVString(" note ")));
  nested->Add(new ElementTag(ZVString("Leaf")));
  root.Add(nested);

  const std::string text = Written(&root);
  EXPECT_EQ(text.find("<?xml"), std::string::npos);
  EXPECT_NE(text.find("\r\n\t<Entry>"), std::string::npos);

  ElementTag parent(ZVString("Root"));
  // The parser adds the document's root as a child of the element it is given, so DataGroups is
  // looked up beneath it.
  ASSERT_EQ(ParseXmlBuffer(text.c_str(), &parent), 0) << text;
  Element* back = parent.GetChild("DataGroups", 0);
  ASSERT_FALSE(back->IsNull());
  ExpectSameTree(&root, back);
  // Attribute names match whatever their case, so "Q" finds "q"; child names, as the lookups below
  // show, do not.
  EXPECT_EQ(Narrow(back->GetAttribute("Q")->GetValue()), "say \"hi\" & 'bye' <now>");
  EXPECT_EQ(back->GetChild("Wide", 0)->GetValue().Text().charAt(1), 0x263A);
}

TEST(XmlTree, CombinedValue) {
  const struct {
    const char* text;
    int32_t number;
    const char* combined;
  } cases[] = {{"abc", 5, "abc5"}, {"abc", 0, "abc"}, {"", -3, "-3"}};
  // The number is appended to the text, but 0 adds nothing, so a zero cannot be told from no
  // number.
  for (const auto& c : cases) {
    ZvXml::Value v;
    v.Set(ZVString(c.text));
    v.Set(c.number);
    EXPECT_EQ(Narrow(v), c.combined);
  }
}

TEST(XmlTree, LookupsAndCreation) {
  ElementTag top(ZVString("top"));
  for (const char* v : {"0", "1", "2"}) {
    auto* e = new ElementTag(ZVString("e"));
    e->SetValue(ZVString(v));
    top.Add(e);
  }
  EXPECT_EQ(Narrow(top.GetChild("e", 2)->GetValue()), "2");
  // A negative index is taken as the first match, while one past the last gives the null element.
  EXPECT_EQ(Narrow(top.GetChild("e", -5)->GetValue()), "0");
  EXPECT_TRUE(top.GetChild("e", 3)->IsNull());
  EXPECT_TRUE(top.GetChild("E", 0)->IsNull());

  // The removed child belongs to the caller, hence the unique_ptr. Later matches move down by one,
  // so the old index 2 is now 1.
  std::unique_ptr<Element> middle(top.RemoveChild("e", 1));
  EXPECT_EQ(Narrow(middle->GetValue()), "1");
  EXPECT_EQ(Narrow(top.GetChild("e", 1)->GetValue()), "2");

  top.SetAttribute(ZVString("Size"), ZVString("1"));
  top.SetAttribute(ZVString("size"), ZVString("2"));  // replaces, whatever the case
  ASSERT_NE(top.GetAttributes(), nullptr);
  EXPECT_EQ(top.GetAttributes()->entries(), 1u);
  EXPECT_EQ(Narrow(top.GetAttribute("SIZE")->GetValue()), "2");
  EXPECT_TRUE(top.GetAttribute("none")->IsNull());

  ASSERT_NE(ZvXml::GetLockMode(), 0);  // locked from start-up
  // While locked, the call operator only looks up; the second check shows that asking did not
  // create "a".
  EXPECT_TRUE(top("a")->IsNull());
  EXPECT_TRUE(top.GetChild("a", 0)->IsNull());

  ZvXml::SetLockMode(0);
  // Unlocked, the first call creates "a" and the second creates "b" inside it, so a whole path can
  // be made in one expression.
  Element* b = top("a")->operator()("b");
  EXPECT_FALSE(b->IsNull());
  // Once the child exists the operator finds it again and does not add another.
  EXPECT_EQ(top("a"), top.GetChild("a", 0));
  EXPECT_EQ(top("a")->GetChild("b", 0), b);
  EXPECT_TRUE(top("c", 1)->IsNull());  // creates one "c", still no second
  EXPECT_FALSE(top.GetChild("c", 0)->IsNull());
  ZvXml::ElementComment leaf(ZVString("x"));
  // A comment takes no children, so even unlocked there is nothing to create.
  EXPECT_TRUE(leaf("kid")->IsNull());
  ZvXml::SetLockMode(1);

  Element* null = Element::null;
  // The null element answers each call with an empty result, so lookups can be chained without a
  // check at every step.
  EXPECT_TRUE(null->IsNull());
  EXPECT_EQ(null->GetName().length(), 0);
  EXPECT_EQ(null->GetChildren(), nullptr);
  EXPECT_EQ(null->GetAttributes(), nullptr);
  ElementTag orphan(ZVString("o"));
  // The refusal matters for ownership: orphan lives on the stack and must not be taken over by a
  // tree.
  EXPECT_FALSE(null->Add(&orphan));
}

TEST(XmlTree, VisitorAndDiagnostics) {
  ElementTag top(ZVString("a"));
  top.Add(new ElementTag(ZVString("b")));
  top.Add(new ElementTag(ZVString("c")));
  struct Names : ZvXml::ZvXmlElementVisitor {
    std::string seen;
    void Visit(Element* e) override { seen += Narrow(e->GetName()); }
  } names;
  top.AcceptVisitor(&names);
  // The parent is visited before its children, and those in the order they were added.
  EXPECT_EQ(names.seen, "abc");
  // This form is for reading by people and is not XML: the value stands right after the name, and
  // each level is indented by three blanks.
  EXPECT_EQ(Narrow(top.FormattedValue(0)), "<a=\"\">\n   <b=\"\"/>\n   <c=\"\"/>\n</a>");
}

}  // namespace
