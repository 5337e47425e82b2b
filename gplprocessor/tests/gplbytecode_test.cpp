// Reading compiled script files into the three stores.
#include "gplbytecode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gplfile_fixture.h"
#include "memserialblock.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A raw frame with empty cells.
std::string RawFrame(const std::string& op, const std::string& text, int line = 1, const std::string& cell = "12") {
  // The cell's first number is its operand type. Type 12 is accepted, and the bad-file test passes
  // 13 to get a frame that is refused.
  const std::string c = "[" + cell + " 0 0 \"\" 0]";
  return "  frame " + op + " 0 " + std::to_string(line) + " \"" + text + "\" () " + c + " " + c + " " + c + "\n";
}

void PutLE32(Bytes& b, size_t at, uint32_t v) {
  // Writes the least significant byte first, whatever the byte order of the machine. The caller
  // must make sure that four bytes exist from that position on.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetLE32(const Bytes& b, size_t at) {
  // The top byte is widened to unsigned before the shift, because a value of 128 or more shifted
  // by 24 does not fit a signed int. The lower three bytes cannot reach that far.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

using GplBytecodeTest = GplFileTest;

TEST_F(GplBytecodeTest, EmptySourceGivesTheSmallestFile) {
  const Bytes expected = {
      88, 0, 0, 0,                                                                // length
      88, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,                                        // root header
      0, 0, 0, 0,                                                                 // compile-error flag
      20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,    // tapes
      28, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // symbols
      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,                                         //
      20, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,    // data sets
      0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,                                         // root closing
  };
  const Bytes empty = Assemble("; nothing but a comment\n");
  // A byte-for-byte comparison, so any change of the format shows here first. The length word
  // leaves itself out: the file has 92 bytes and the word says 88.
  EXPECT_EQ(empty, expected);
  Put("empty.gpl", empty);
  EXPECT_TRUE(Load("empty.gpl"));
  EXPECT_EQ(tapes->size(), 0);
  EXPECT_EQ(symbols->begin(SymbolEntry::CATEGORY_0), symbols->end(SymbolEntry::CATEGORY_0));
  EXPECT_EQ(data->begin(), data->end());
  EXPECT_EQ(Log(), "");

  // A set compile-error flag warns and loads as usual.
  Bytes flagged = Assemble("script Main()\nend\n");
  // Byte 12 is the low byte of the compile-error flag: 4 bytes of length and 8 of root header come
  // before it.
  flagged[12] = 1;
  Put("flagged.gpl", flagged);
  EXPECT_TRUE(Load("flagged.gpl"));
  EXPECT_NE(tapes->FindTape("Main"), nullptr);
  EXPECT_EQ(Log(), "Warning: the Gpl Bytecode \"flagged.gpl\" has compilation errors;\n");

  // A missing file changes nothing and says nothing.
  ClearLog();
  EXPECT_FALSE(Load("missing.gpl"));
  EXPECT_EQ(Log(), "");
}

TEST_F(GplBytecodeTest, Encodings) {
  // "\xCE\xA9" is U+03A9, above 255.
  const Bytes file = Assemble("tape T\n" + RawFrame("opNop", "marker", -1) + RawFrame("opNop", "\xCE\xA9") +
                              RawFrame("opNop", "plain") + "end\n" + "symbol S 0 1 decls 3 params 1\n");
  // The line -1 is stored as the short FF FF, after the text and before the
  // argument count 0 and the op 24.
  const Bytes marker = {'m', 'a', 'r', 'k', 'e', 'r', 0, 0xFF, 0xFF, 0, 24};
  // The position of the frame in the file is left open; only the sequence of its bytes matters.
  EXPECT_NE(std::search(file.begin(), file.end(), marker.begin(), marker.end()), file.end());

  Put("enc.gpl", file);
  ASSERT_TRUE(Load("enc.gpl"));
  GplTapeStore* tape = tapes->FindTape("T");
  ASSERT_NE(tape, nullptr);
  // The stored short FF FF must be read back as signed, giving -1 and not 65535.
  EXPECT_EQ(tape->at(0).GetOpCell().GetLine(), -1);
  const ZVString wide = tape->at(1).GetOpCell().GetStr();
  // Width is decided for each text separately: the character above 255 makes this one wide, while
  // the plain text in the next frame of the same tape stays narrow.
  EXPECT_TRUE(wide.isWide());
  EXPECT_EQ(wide.charAt(0), 0x03A9);
  EXPECT_FALSE(tape->at(2).GetOpCell().GetStr().isWide());

  ASSERT_TRUE(symbols->SymbolExists("S"));
  SymbolEntry& entry = symbols->AccessSymbol("S");
  // The source line gives category 0 and type 1, then one declaration of type 3 and one parameter
  // of type 1, which come back as integer, string and integer.
  EXPECT_EQ(entry.GetType(), EXPR_INTEGER);
  ASSERT_EQ(entry.NumberOfDeclarations(), 1);
  ASSERT_EQ(entry.NumberOfParameters(), 1);
  EXPECT_EQ(entry.AccessDeclaration(0).GetExprType(), EXPR_STRING);
  EXPECT_EQ(entry.AccessParameter(0).GetExprType(), EXPR_INTEGER);
  EXPECT_TRUE(entry.AccessDeclaration(0).GetName().isEmpty());  // names are not stored
  EXPECT_FALSE(entry.DeclarationExists("x"));
  // The entry has one parameter, so index 1 is just past the end and has to throw.
  EXPECT_THROW(entry.AccessParameter(1), std::out_of_range);

  // That entry is 72 bytes.
  MemSerialBlock w(MemSerialBlock::SERIALIZER);
  w.Open_header(1);
  entry.SerUnserialize(w);
  // The size is read while the header is still open and includes the 8 bytes of the header itself.
  EXPECT_EQ(w.Get_current_header_size(), 8 + 72);
  w.Close_header();
}

// Each case loads its files in order into the same stores and then looks at which of two clashing
// names was kept.
TEST_F(GplBytecodeTest, FirstNameWins) {
  struct Case {
    const char* what;
    std::vector<std::string> files;
    // The fixture is passed in because the checks are lambdas without captures and so cannot reach
    // its stores by themselves.
    std::function<void(GplBytecodeTest&)> check;
  };
  const Case cases[] = {
      {"tapes differing in case in one file",
       {"tape Beta\n" + RawFrame("opNop", "first") + "end\ntape beta\n" + RawFrame("opNop", "second") +
        "end\nsymbol After 0 1\ndataset D : P\n  k = \"v\"\nend\n"},
       [](GplBytecodeTest& t) {
         EXPECT_EQ(t.tapes->size(), 1);
         // The source file name is the text of the tape's first frame, so it tells which of the
         // two tapes was kept.
         EXPECT_EQ(Utf8(t.tapes->GetSourceFileName(ZVString("BETA"))), "first");
         EXPECT_TRUE(t.symbols->SymbolExists("After"));  // later sections still read
         EXPECT_NE(t.data->AccessDataSet("d"), nullptr);
       }},
      {"a tape in two files",
       {"tape Gamma\n" + RawFrame("opNop", "one") + "end\n", "tape GAMMA\n" + RawFrame("opNop", "two") + "end\n"},
       [](GplBytecodeTest& t) { EXPECT_EQ(Utf8(t.tapes->GetSourceFileName(ZVString("gamma"))), "one"); }},
      {"repeated keys in a data set",
       {"data Peasant : Peasant\n  Health = \"40\"\n  health = \"50\"\nend\n"},
       [](GplBytecodeTest& t) {
         GplDataSet* set = t.data->AccessDataSet("PEASANT");
         ASSERT_NE(set, nullptr);
         // The first value of a repeated key stays, and look-up ignores case for keys as well as
         // for set names.
         EXPECT_EQ(Utf8(set->Find("HEALTH")), "40");
         EXPECT_EQ(Utf8(set->GetPrototypeName()), "Peasant");
         // A key that is not there gives an empty text, not an error.
         EXPECT_EQ(Utf8(set->Find("Gold")), "");
       }},
      {"a data set in two files",
       {"dataset Knight : K\n  Gold = \"1\"\nend\n", "dataset knight : K2\n  Gold = \"2\"\nend\n"},
       [](GplBytecodeTest& t) {
         EXPECT_EQ(Utf8(t.data->AccessDataSet("Knight")->Find("gold")), "1");
         // The later set is dropped whole: neither its value nor its prototype name is merged into
         // the first one.
         EXPECT_EQ(Utf8(t.data->AccessDataSet("Knight")->GetPrototypeName()), "K");
       }},
      {"symbol names keep their case",
       {"symbol Patrol 0 1\nsymbol patrol 0 3\n"},
       [](GplBytecodeTest& t) {
         // Unlike tapes and data sets, symbols are told apart by case, so both entries exist with
         // their own types.
         EXPECT_EQ(t.symbols->AccessSymbol("Patrol").GetType(), EXPR_INTEGER);
         EXPECT_EQ(t.symbols->AccessSymbol("patrol").GetType(), EXPR_STRING);
         EXPECT_FALSE(t.symbols->SymbolExists("PATROL"));
       }},
      {"a name in categories 1 and 0",
       {"symbol N 1 3\nsymbol N 0 1\nsymbol Only2 2 6\n", "symbol N 0 7\n"},
       [](GplBytecodeTest& t) {
         // Category 0 is preferred although the entry of category 1 came first. Within category 0
         // the first one wins, so type 1 stays and the second file's type 7 is dropped.
         EXPECT_EQ(t.symbols->AccessSymbol("N").GetType(), EXPR_INTEGER);
         EXPECT_EQ(t.symbols->AccessSymbol("N").GetCategory(), SymbolEntry::CATEGORY_0);
         // A name missing from category 0 is still found in another category.
         EXPECT_EQ(t.symbols->AccessSymbol("Only2").GetType(), EXPR_BOOLEAN);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Names left over from the case before would win over the new ones.
    ResetStores();
    for (size_t i = 0; i < c.files.size(); ++i) {
      const std::string name = "f" + std::to_string(i) + ".gpl";
      Put(name, Assemble(c.files[i]));
      // A file whose names are dropped as repeats still counts as loaded.
      EXPECT_TRUE(Load(name));
    }
    c.check(*this);
  }
  EXPECT_EQ(Log(), "");  // dropped names are not reported
}

// Each bad file must be refused with a message and leave all three stores empty, even when the
// damage comes after entries that could be read.
TEST_F(GplBytecodeTest, BadFilesChangeNothing) {
  const std::string goodSource =
      "script Main() : integer\n  opReturnValue 1\nend\ndataset Guard : Soldier\n  Gold = \"5\"\nend\n";
  const Bytes good = Assemble(goodSource);
  // Changes one word in a copy, so the good file stays intact for the other cases and for the load
  // at the end of each round.
  auto patched = [&](size_t at, uint32_t v) {
    Bytes b = good;
    PutLE32(b, at, v);
    return b;
  };
  // The bad tape follows the good script in the source. A loader that stored tapes while still
  // reading could leave "Main" behind.
  auto withTape = [&](const std::string& tape) { return Assemble(goodSource + tape); };
  // The data set count stands right before the first set's name.
  const Bytes guard = {'G', 'u', 'a', 'r', 'd', 0};
  // The position is searched for because it depends on the sizes of the tape and symbol sections
  // before it.
  const size_t setCount = static_cast<size_t>(std::search(good.begin(), good.end(), guard.begin(), guard.end()) -
                                              good.begin()) - 4;
  struct Case {
    const char* what;
    Bytes file;
    // Only a part of the expected message; the log may hold more around it.
    const char* logged;
  };
  // The patched offsets follow the layout of the smallest file: length word at 0, root version at
  // 8, size of the tape section at 16, tape count at 24. The correct length word is the file size
  // less 4, so size less 3 claims one byte too many.
  const Case cases[] = {
      {"root version 1", patched(8, 1), "Version# mismatch in Open_header()\nVersion: -1 Stored: 1"},
      {"tape section size one too large", patched(16, GetLE32(good, 16) + 1), "Header size mismatch"},
      {"length word beyond the file", patched(0, static_cast<uint32_t>(good.size() - 3)), "does not fit"},
      {"a 2-byte file", Bytes{1, 2}, "damaged"},
      {"tape count 2^31 - 1", patched(24, 0x7FFFFFFF), "damaged"},  // the rest is read as tapes
      {"a data set count below 0", patched(setCount, 0xFFFFFFFF), "data set count -1 is below 0"},
      {"operand type 13", withTape("tape X\n" + RawFrame("opNop", "", 1, "13") + "end\n"), "operand type 13"},
      {"op 43", withTape("tape X\n" + RawFrame("43", "") + "end\n"), "op 43"},
      {"a tape of 0 frames", withTape("tape X\nend\n"), "tape \"X\" has no frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStores();
    ClearLog();
    Put("bad.gpl", c.file);
    EXPECT_FALSE(Load("bad.gpl"));
    EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    // Nothing may remain of the good script and data set that the larger bad files contain.
    EXPECT_EQ(tapes->size(), 0);
    EXPECT_FALSE(symbols->SymbolExists("Main"));
    EXPECT_EQ(data->begin(), data->end());
    // The next good file loads.
    Put("good.gpl", good);
    // Loaded into the same stores without a reset, so it also shows that the failed load left
    // nothing behind that blocks the next one.
    EXPECT_TRUE(Load("good.gpl"));
    EXPECT_NE(tapes->FindTape("main"), nullptr);
    EXPECT_NE(data->AccessDataSet("guard"), nullptr);
  }
}

}  // namespace
