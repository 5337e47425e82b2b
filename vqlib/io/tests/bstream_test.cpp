// Binary streams: byte layout, sticky errors, text helpers, the sub-stream
// window and files through the file system.

#include "bstream.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tempfolder_fixture.h"
#include "zvfourcc.h"
#include "zvmempool.h"
#include "zvtoken.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs a writer over a memory stream and answers the bytes it wrote.
template <typename Fn>
Bytes Written(Fn write) {
  std::ostringstream os;
  obstream out(os);
  write(out);
  // Checked inside the helper, so each table entry that uses it also proves that its write left no
  // error.
  EXPECT_EQ(out.GetError(), 0);
  return Of(os.str());
}

TEST(BStream, TypedWritesAreLittleEndian) {
  struct Case {
    const char* what;
    Bytes got;
    Bytes want;
  };
  // Numbers go out low byte first: -2 as a LONG is 0xFFFFFFFE and becomes FE FF FF FF. A BOOL
  // takes one byte. A null text writes nothing through WriteStr, but still writes its terminator
  // through WriteStrAndNULL.
  const Case cases[] = {
      {"ZVID", Written([](obstream& o) { o.WriteZVID(ZVMakeID("TILE")); }), Of("TILE")},
      {"FLOAT", Written([](obstream& o) { o.WriteFLOAT(1.0f); }), {0x00, 0x00, 0x80, 0x3F}},
      {"LONG", Written([](obstream& o) { o.WriteLONG(-2); }), {0xFE, 0xFF, 0xFF, 0xFF}},
      {"SHORT", Written([](obstream& o) { o.WriteSHORT(-2); }), {0xFE, 0xFF}},
      {"DWORD", Written([](obstream& o) { o.WriteDWORD(0x01020304); }), {0x04, 0x03, 0x02, 0x01}},
      {"WORD", Written([](obstream& o) { o.WriteWORD(0xABCD); }), {0xCD, 0xAB}},
      {"NetFP", Written([](obstream& o) { o.WriteNetFP(zvFixed::FromRaw(0x18000)); }), {0x00, 0x80, 0x01, 0x00}},
      {"BOOL", Written([](obstream& o) { o.WriteBOOL(true); }), {0x01}},
      {"StrAndNULL null", Written([](obstream& o) { o.WriteStrAndNULL(nullptr); }), {0x00}},
      {"StrAndNULL", Written([](obstream& o) { o.WriteStrAndNULL("ab"); }), {'a', 'b', 0}},
      {"Str empty", Written([](obstream& o) { o.WriteStr(""); o.WriteStr(nullptr); }), {}},
      {"value text", Written([](obstream& o) { o.WriteValueStr(-42); o.WriteCOMMASPACE(); }), Of("-42, ")},
      {"separators", Written([](obstream& o) { o.WriteTAB(); o.WriteSPACE(); o.WriteRETURN(); }), Of("\t \r\n")},
      {"ZVID text", Written([](obstream& o) { o.WriteZVIDStr(ZVMakeID("1abc")); }), Of("'1abc'")},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(BStream, QuotedTextEscapesSoItReadsBack) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Tabs, line ends, quotes and backslashes become two-character escapes. An empty text still
  // gives its pair of quotes, so the value does not vanish from the output.
  const Case cases[] = {
      {"a\tb", "\"a\\tb\""},
      {"line\r\n", "\"line\\r\\n\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\dir", "\"C:\\\\dir\""},
      {"", "\"\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written([&](obstream& o) { o.WriteQuotedStr(c.text); }), Of(c.want)) << c.text;
}

TEST(BStream, QuotedTextReadsBackThroughTheTokenizer) {
  // The texts ending in a backslash or a quote are the hard ones: without escaping, the last
  // character would swallow the closing quote or end the text early.
  for (const char* text : {"say \"hi\"", "C:\\dir\\", "tab\there", "\\\""}) {
    Bytes b = Written([&](obstream& o) { o.WriteQuotedStr(text); });
    std::string stored(b.begin(), b.end());
    ZVToken token(stored.c_str(), static_cast<int32_t>(stored.size()));
    token.Read();
    EXPECT_TRUE(token.GetStr() == text) << stored;
  }
}

TEST(BStream, TypedReadsAndBoolean) {
  // The explicit length is needed because the data contains zero bytes. The 11 bytes are 4 for the
  // id, 4 for the float, 2 for the short and 1 for the boolean.
  std::istringstream is(std::string("TILE\x00\x00\x80\x3F\xFE\xFF\x02", 11));
  ibstream in(is);
  uint32_t id = 0;
  float f = 0;
  int16_t s = 0;
  bool b = false;
  EXPECT_EQ(in.ReadZVID(&id), 0);
  EXPECT_EQ(in.ReadFLOAT(&f), 0);
  EXPECT_EQ(in.ReadSHORT(&s), 0);
  // The stored byte is 2, not 1: any nonzero value has to read as true.
  EXPECT_EQ(in.ReadBOOL(&b), 0);
  EXPECT_EQ(id, ZVMakeID("TILE"));
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(s, -2);
  EXPECT_TRUE(b);
}

TEST(BStream, ErrorSticksAndLeavesDestinationsAlone) {
  std::istringstream is(std::string("\x01\x02", 2));
  ibstream in(is);
  int32_t l = 77;
  // Two bytes cannot fill a LONG. The short read sets the error and the destination keeps its old
  // value instead of receiving half a number.
  EXPECT_EQ(in.ReadLONG(&l), kBStreamErrEOF);
  EXPECT_EQ(l, 77);
  // Distinct nonzero start values, so a reader that cleared or filled its destination after the
  // error would be noticed.
  uint8_t byte = 5;
  uint16_t w = 6;
  float f = 7;
  bool b = true;
  EXPECT_EQ(in.ReadBYTE(&byte), kBStreamErrEOF);
  EXPECT_EQ(in.ReadWORD(&w), kBStreamErrEOF);
  EXPECT_EQ(in.ReadFLOAT(&f), kBStreamErrEOF);
  EXPECT_EQ(in.ReadBOOL(&b), kBStreamErrEOF);
  EXPECT_EQ(in.ReadLONG(&l), kBStreamErrEOF);
  EXPECT_EQ(byte, 5);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(f, 7.0f);
  EXPECT_TRUE(b);
  EXPECT_EQ(l, 77);
  // Seeking does not clear it.
  in.seekg(0);
  EXPECT_EQ(in.ReadBYTE(&byte), kBStreamErrEOF);
}

TEST(BStream, StoredErrorReportedWhileNoConditionBit) {
  std::istringstream is("abc");
  ibstream in(is);
  // An error can be set by hand while the stream itself is still good. Data is available here, yet
  // the read is refused and reports the stored code.
  in.SetError(14);
  uint8_t b = 0;
  EXPECT_EQ(in.ReadBYTE(&b), 14);
  EXPECT_EQ(b, 0);
}

TEST(BStream, ReadGLTStr) {
  std::istringstream is(std::string("hi\0\0rest", 8));
  ibstream in(is);
  // The text comes back in pool memory with its NUL, and the caller frees it.
  char* s = in.ReadGLTStr();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "hi");
  DeallocMPPtr(s);
  s = in.ReadGLTStr();
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s, "");
  DeallocMPPtr(s);
  // Both terminators were consumed: 3 bytes for the first text and 1 for the empty one, so the
  // next read starts at "rest".
  EXPECT_EQ(in.tellg(), 4);
  EXPECT_EQ(in.ReadGLTStr(), nullptr);  // no terminator before the end
  EXPECT_EQ(in.GetError(), kBStreamErrEOF);
}

TEST(BStream, SubStreamWindow) {
  std::string data(40, 'x');
  std::istringstream is(data);
  ibstream in(is);
  // The window covers the bytes from 10 up to but not including 30. Inside it, size, seeks and
  // positions count from 10.
  in.SetSubStream(10, 30, false);
  EXPECT_EQ(in.size(), 20);
  in.seekg(0);
  // Asking the buffer directly gives the true position in the data, to compare with the window's
  // own count: 0 in the window is 10, and 4 before its end is 26 or 16.
  EXPECT_EQ(static_cast<int>(is.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in)), 10);
  EXPECT_EQ(in.tellg(), 0);
  in.seekg(-4, std::ios_base::end);
  EXPECT_EQ(static_cast<int>(is.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in)), 26);
  EXPECT_EQ(in.tellg(), 16);
  in.seekg(2, std::ios_base::cur);
  EXPECT_EQ(in.tellg(), 18);
  in.StopSubStream();
  // Ending the window does not move the stream. Position 18 in the window is simply reported as 28
  // again.
  EXPECT_EQ(in.tellg(), 28);
  EXPECT_EQ(in.size(), 40);
  // A relative window counts from the read position.
  in.SetSubStream(2, 4, true);
  in.seekg(0);
  // The window began at 28 + 2 = 30, and its position 0 shows as 30 once it is gone.
  in.StopSubStream();
  EXPECT_EQ(in.tellg(), 30);
}

TEST(BStream, CheckWideLeader) {
  struct Case {
    std::string data;
    ZVCHAR_TYPE want;
    int32_t posAfter;
  };
  // Only the full pair FF FE counts as a leader and is consumed. After a lone FF the position goes
  // back to 0, so the byte can still be read as text.
  const Case cases[] = {
      {std::string("\xFF\xFE\x41\x00", 4), ZVCHAR_16BIT, 2},
      {std::string("\xFF\x41", 2), ZVCHAR_8BIT, 0},
      {std::string("AB", 2), ZVCHAR_8BIT, 0},
  };
  for (const Case& c : cases) {
    std::istringstream is(c.data);
    ibstream in(is);
    // Started on the 16-bit value so that the 8-bit cases prove the answer is really written.
    ZVCHAR_TYPE t = ZVCHAR_16BIT;
    EXPECT_EQ(in.CheckWideLeader(&t), 0);
    EXPECT_EQ(t, c.want);
    EXPECT_EQ(in.tellg(), c.posAfter);
  }
}

TEST(BStream, MemoryBufferStaysInsideItsBlock) {
  const uint8_t block[4] = {1, 2, 3, 4};
  ZVMemReadBuf buf(block, sizeof(block));
  std::istream is(&buf);
  ibstream in(is);
  EXPECT_EQ(in.size(), 4);
  in.seekg(3);
  uint8_t b = 0;
  EXPECT_EQ(in.ReadBYTE(&b), 0);
  EXPECT_EQ(b, 4);
  // Position 3 is the last valid byte. A seek to 10 is not clamped: it fails and leaves an error
  // in the stream.
  in.seekg(10);
  EXPECT_EQ(in.GetError(), kBStreamErrRead);
}

class BStreamFile : public TempHomeTest {};

TEST_F(BStreamFile, WritesAndReadsAFile) {
  {
    obstream out("blocks.bin");
    ASSERT_TRUE(out.is_open());
    out.WriteLONG(-2);
    out.WriteStrAndNULL("text");
    // 4 bytes for the LONG and 5 for "text" with its NUL. The two seeks then overwrite only the
    // first byte, FE with 7F, and append a WORD behind the rest.
    EXPECT_EQ(out.tellp(), 9);
    out.seekp(0);
    out.WriteBYTE(0x7F);
    out.seekp(0, std::ios_base::end);
    out.WriteWORD(0x0102);
    EXPECT_EQ(out.GetError(), 0);
  }
  EXPECT_EQ(ReadBytes("blocks.bin"), (Bytes{0x7F, 0xFF, 0xFF, 0xFF, 't', 'e', 'x', 't', 0, 0x02, 0x01}));

  ibstream in("blocks.bin");
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(in.size(), 11);
  int32_t l = 0;
  EXPECT_EQ(in.ReadLONG(&l), 0);
  // The patched bytes 7F FF FF FF read low byte first give 0xFFFFFF7F, which is -129.
  EXPECT_EQ(l, -129);
  EXPECT_EQ(in.peek(), 't');
  // Skipping ends behind the first zero byte, well before 100 characters, and leaves the stream on
  // the final WORD.
  in.ignore(100, 0);
  uint16_t w = 0;
  EXPECT_EQ(in.ReadWORD(&w), 0);
  EXPECT_EQ(w, 0x0102);
  EXPECT_EQ(in.ReadWORD(&w), kBStreamErrEOF);
}

TEST_F(BStreamFile, MissingFileLeavesStreamClosed) {
  ibstream in("missing.bin");
  EXPECT_FALSE(in.is_open());
  uint8_t b = 9;
  // A stream whose file did not open can still be asked to read: it answers an error and leaves
  // the destination alone.
  EXPECT_NE(in.ReadBYTE(&b), 0);
  EXPECT_EQ(b, 9);
}

}  // namespace
