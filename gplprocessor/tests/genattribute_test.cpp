// The attribute dictionary.
#include "genattribute.h"

#include <gtest/gtest.h>

#include "gplvalue_fixture.h"

namespace {

using GenAttributeTest = GplValueTest;

// The steps build on one another: the dictionary is shared static state, so the order and the
// counts checked further down depend on the entries registered above them.
TEST_F(GenAttributeTest, RegistrationAndLookUp) {
  EXPECT_EQ(GenAttribute::Find(ZVString("anything")), nullptr);
  EXPECT_EQ(GenAttribute::Find(GenAttribute::MakeZVID('T', 'a', 'x', 'R')), nullptr);

  GenAttribute* tax = GenAttribute::FindOrInsert(ZVString("ATTRIB_TaxRate"), 'T', 'a', 'x', 'R');
  ASSERT_NE(tax, nullptr);
  // The first character is the lowest byte: 'T', 'a', 'x', 'R' give 0x52786154.
  EXPECT_EQ(tax->GetZVID(), uint32_t{'T'} | uint32_t{'a'} << 8 | uint32_t{'x'} << 16 | uint32_t{'R'} << 24);
  EXPECT_EQ(GenAttribute::Find(ZVString("attrib_taxrate")), tax);
  EXPECT_EQ(GenAttribute::Find(tax->GetZVID()), tax);

  // One identifier registered twice keeps its first name.
  EXPECT_EQ(GenAttribute::FindOrInsert(ZVString("ATTRIB_Other"), 'T', 'a', 'x', 'R'), tax);
  EXPECT_EQ(Utf8(tax->GetName()), "ATTRIB_TaxRate");
  // The refused name does not become a second name for the entry.
  EXPECT_EQ(GenAttribute::Find(ZVString("ATTRIB_Other")), nullptr);

  // An empty name registers nothing, but finds an existing entry.
  EXPECT_EQ(GenAttribute::FindOrInsert(ZVString(), 'N', 'o', 'n', 'e'), nullptr);
  EXPECT_EQ(GenAttribute::FindOrInsert(ZVString(), 'T', 'a', 'x', 'R'), tax);

  // Two identifiers of one name: the smaller one as an unsigned number,
  // whichever came first (the fourth character is the most significant).
  GenAttribute* high = GenAttribute::FindOrInsert(ZVString("Twice"), 'A', 0, 0, 0xF0);
  // The identifiers are 0x10FFFFFF here and 0xF0000041 for the one above. Compared as signed
  // numbers the other would be negative and win the name.
  GenAttribute* low = GenAttribute::FindOrInsert(ZVString("twice"), 0xFF, 0xFF, 0xFF, 0x10);
  EXPECT_EQ(GenAttribute::Find(ZVString("TWICE")), low);
  ASSERT_NE(high, nullptr);

  std::vector<uint32_t> order;
  for (auto it = GenAttribute::Begin(); it != GenAttribute::End(); ++it) order.push_back((*it)->GetZVID());
  // Iteration goes by ascending unsigned identifier, not by registration: 0x10FFFFFF, 0x52786154,
  // 0xF0000041.
  EXPECT_EQ(order, (std::vector<uint32_t>{low->GetZVID(), tax->GetZVID(), high->GetZVID()}));

  // The earlier entry pointers are not used after this; the next registration has to start a
  // dictionary holding just itself.
  GenAttribute::DeleteInstance();
  EXPECT_EQ(GenAttribute::Find(ZVString("attrib_taxrate")), nullptr);
  GenAttribute* fresh = GenAttribute::FindOrInsert(ZVString("New"), 'N', 'e', 'w', ' ');
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(std::distance(GenAttribute::Begin(), GenAttribute::End()), 1);
}

TEST_F(GenAttributeTest, Entries) {
  const struct {
    int32_t c0, c1, c2, c3;
    const char* text;
  } cases[] = {
      {'A', 'E', 0, 3, "AE"},
      {'G', 'o', 'l', 'd', "Gold"},
      {0, 'x', 'y', 'z', ""},
      {'a', 'b', 'c', 0, "abc"},
  };
  // The text ends at the first zero character, so the 3 behind the zero in the first case is lost
  // and a leading zero gives an empty text.
  for (const auto& c : cases) EXPECT_EQ(Utf8(GenAttribute(c.c0, c.c1, c.c2, c.c3).GetZVIDString()), c.text);

  GenAttribute entry(uint32_t{7}, ZVString("seven"));
  // Setting the identifier alone keeps the name; the five-argument form below replaces both.
  entry.SetZVID(uint32_t{8});
  EXPECT_EQ(entry.GetZVID(), 8u);
  EXPECT_EQ(Utf8(entry.GetName()), "seven");
  entry.SetZVID('a', 'b', 'c', 'd', ZVString("abcd"));
  EXPECT_EQ(Utf8(entry.GetZVIDString()), "abcd");
  GenAttribute copy(entry);
  EXPECT_EQ(copy.GetZVID(), entry.GetZVID());
  EXPECT_EQ(Utf8(copy.GetName()), "abcd");
}

}  // namespace
