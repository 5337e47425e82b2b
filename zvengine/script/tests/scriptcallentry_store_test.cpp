// Script call entries stored and read back: the general form of the
// description records (from a stream and from memory) and the order form.

#include "scriptcallentry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "bstream.h"

namespace {

// Built value by value because the expected bytes contain zeros, which would cut short a string
// made from a plain literal.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

template <class Write>
std::string Stored(Write write) {
  std::ostringstream os;
  obstream out(os);
  EXPECT_EQ(write(out), 0);
  return os.str();
}

template <class ReadFn>
int32_t ReadBack(const std::string& bytes, ReadFn read) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  return read(in);
}

// The layout is 4 bytes of flags, 4 bytes of procedure ID, low byte first, then the name with its
// 0 byte. 0x1001 becomes 01 10 00 00, and "Walk" gives 4 + 4 + 5 = 13 bytes; no name gives 9.
TEST(ScriptCallEntryStore, GeneralFormKeepsFlagsProcAndName) {
  struct Case {
    const char* name;  // null: none
    std::string bytes;
  } cases[] = {
      {"Walk", Bytes({3, 0, 0, 0, 0x01, 0x10, 0, 0, 'W', 'a', 'l', 'k', 0})},
      {nullptr, Bytes({3, 0, 0, 0, 0x01, 0x10, 0, 0, 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "no name");
    ScriptCallEntry entry(0x1001, 77, c.name);
    entry.flags = 3;
    const std::string bytes = Stored([&](obstream& out) { return entry.Serialize(out); });
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(entry.GetSerializeSize(), static_cast<int32_t>(bytes.size()));

    // Starts with other values in its fields, so one that the read leaves alone shows up; even the
    // script ID 6 must become 0.
    ScriptCallEntry back(5, 6, "Old");
    back.flags = 9;
    EXPECT_EQ(ReadBack(bytes, [&](ibstream& in) { return back.Unserialize(in); }), 0);
    EXPECT_EQ(back.flags, 3u);
    EXPECT_EQ(back.cProcID, 0x1001u);
    EXPECT_EQ(back.scriptID, 0u);  // not stored
    if (c.name)
      EXPECT_STREQ(back.GetGPLProc(), c.name);
    else
      EXPECT_EQ(back.GetGPLProc(), nullptr);
  }
  // Five bytes hold the flags but only one of the procedure ID's four, so the read ends in the
  // middle of a field.
  ScriptCallEntry cut;
  EXPECT_EQ(ReadBack(Bytes({3, 0, 0, 0, 1}), [&](ibstream& in) { return cut.Unserialize(in); }), kBStreamErrEOF);
}

TEST(ScriptCallEntryStore, FromMemoryTheCursorMovesPastTheName) {
  // Two records in a row: 12 bytes for "Run", then 9 with an empty name. The second read starts
  // where the first left the cursor and ends at byte 21.
  std::string bytes = Bytes({2, 0, 0, 0, 7, 0, 0, 0, 'R', 'u', 'n', 0, 1, 0, 0, 0, 8, 0, 0, 0, 0});
  const char* cursor = bytes.data();
  const char* end = bytes.data() + bytes.size();
  ScriptCallEntry entry;
  EXPECT_EQ(entry.Memory_Unserialize(&cursor, end), 0);
  EXPECT_EQ(cursor, bytes.data() + 12);  // name length + 9
  EXPECT_STREQ(entry.GetGPLProc(), "Run");
  EXPECT_EQ(entry.flags, 2u);
  EXPECT_EQ(entry.cProcID, 7u);
  EXPECT_EQ(entry.Memory_Unserialize(&cursor, end), 0);
  EXPECT_EQ(cursor, end);
  EXPECT_STREQ(entry.GetGPLProc(), "");  // an empty name, as stored
  EXPECT_EQ(entry.cProcID, 8u);

  // A name whose 0 byte lies beyond the buffer: nothing read past it.
  for (size_t size : {size_t{4}, size_t{8}, size_t{11}}) {
    SCOPED_TRACE(size);
    // The sizes cut after the flags, after the ID and after the letters of "Run". The block has
    // exactly that size, so a memory checker can catch a read past its end.
    std::unique_ptr<char[]> exact(new char[size]);
    std::memcpy(exact.get(), bytes.data(), size);
    cursor = exact.get();
    entry = ScriptCallEntry(1, 2, "Kept");
    // On failure the cursor stays put, but the entry does not keep its old values: "Kept" and ID 1
    // are gone.
    EXPECT_NE(entry.Memory_Unserialize(&cursor, exact.get() + size), 0);
    EXPECT_EQ(cursor, exact.get());
    EXPECT_EQ(entry.GetGPLProc(), nullptr);
    EXPECT_EQ(entry.cProcID, 0u);
  }
}

// The size is fixed: 4 bytes of procedure ID, 4 of script ID, 16 that are zero here and a 32-byte
// name field, 8 + 16 + 32 = 56. The flags are not stored, so the 3 set below reads back as 0.
TEST(ScriptCallEntryStore, OrderFormIsFiftySixBytes) {
  ScriptCallEntry entry(0x1003, 0x42, "Done");
  entry.flags = 1;
  const std::string bytes = Stored([&](obstream& out) { return entry.Serialize_Order_Ver1(out); });
  ASSERT_EQ(bytes.size(), 56u);
  EXPECT_EQ(bytes.substr(0, 8), Bytes({3, 0x10, 0, 0, 0x42, 0, 0, 0}));
  EXPECT_EQ(bytes.substr(8, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes.substr(24), std::string("Done") + std::string(28, '\0'));

  // Longer than the name field, which keeps 31 characters and a 0 byte, so 9 of the 40 are
  // dropped.
  const std::string forty(40, 'x');
  ScriptCallEntry longName(9, 10, forty.c_str());
  longName.flags = 3;
  const std::string stored = Stored([&](obstream& out) { return longName.Serialize_Order_Ver1(out); });
  ScriptCallEntry back;
  EXPECT_EQ(ReadBack(stored, [&](ibstream& in) { return back.Unserialize_Order_Ver1(in); }), 0);
  EXPECT_EQ(back.GetGPLProc(), forty.substr(0, 31));
  EXPECT_EQ(back.cProcID, 9u);
  EXPECT_EQ(back.scriptID, 10u);
  EXPECT_EQ(back.flags, 0u);

  // A field without a 0 byte still gives 31 characters.
  std::string full = stored;
  std::memset(&full[24], 'y', 32);
  EXPECT_EQ(ReadBack(full, [&](ibstream& in) { return back.Unserialize_Order_Ver1(in); }), 0);
  EXPECT_EQ(back.GetGPLProc(), std::string(31, 'y'));

  EXPECT_EQ(ReadBack(stored.substr(0, 55), [&](ibstream& in) { return back.Unserialize_Order_Ver1(in); }),
            kBStreamErrEOF);
}

}  // namespace
