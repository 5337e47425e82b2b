// Integer, float, boolean and coordinate values: the language's arithmetic
// through tape frames, texts, initialisation from text and stored forms.
#include <gtest/gtest.h>

#include "gplvalue_fixture.h"
#include "memserialblock.h"
#include "zvmempool.h"

namespace {

using GplScalarTest = GplValueTest;

// An operand: a kind and a number (NULLTYPE: no operand).
struct V {
  // Selects how Make turns the number into a value; NULLTYPE stands for an operand that is absent.
  GplTypeID type;
  double number;
};
constexpr V kNone{NULLTYPE, 0};
// A double holds every 32-bit integer exactly, so Make gets INT32_MIN and INT32_MAX back
// unchanged.
V I(int32_t n) { return {INTEGER, static_cast<double>(n)}; }
V F(double n) { return {FLOAT, n}; }

GplType* Make(V v) {
  if (v.type == INTEGER) return GplValueTest::Int(static_cast<int32_t>(v.number));
  if (v.type == FLOAT) return GplValueTest::Float(v.number);
  // A null pointer tells the frame that there is no operand, as for the right side of the unary
  // kinds.
  return nullptr;
}

constexpr int32_t kLine = 77;  // the interpreter's line during these tests

// Each row is run in a frame of its own, then both the left value and the result are compared as
// text, whether or not an error was raised.
TEST_F(GplScalarTest, Arithmetic) {
  // Lets the rows tell two kinds of error apart: those that carry the interpreter's line (77) and
  // those that carry -1.
  GplInterpreterUtility::classLineNumber = kLine;
  const char* const kDivideByZero = "Divide by zero error.";
  // Worked rows: 7 / -2 is -3.5 and gives -4, but -1 / 10000 lies within 1/1024 below 0 and gives
  // 0. 2000 * 2000 is 4000000, which wraps by 4194304 to -194304. The assignment kinds differ: -7
  // /= 2 cuts toward zero to -3, and a float on the right is floored first, so 10 *= 2.5 is 10 * 2
  // = 20 and 5 /= 0.5 divides by 0.
  const struct {
    OperationKind op;
    V left, right;
    // Changes only for the assignment kinds and for ++ and --; the other kinds must leave the left
    // operand alone.
    const char* left_after;  // the left value afterwards
    const char* result;      // the result value afterwards ("(none)": no result row)
    const char* error = nullptr;  // or the error raised, with L and the result unchanged
    int32_t line = 0;             // the error's line
  } cases[] = {
      // Integer division rounds toward minus infinity, except within 1/1024
      // below an integer.
      {opDivide, I(7), I(2), "7", "3"},
      {opDivide, I(-7), I(2), "-7", "-4"},
      {opDivide, I(7), I(-2), "7", "-4"},
      {opDivide, I(-7), I(-2), "-7", "3"},
      {opDivide, I(1), I(3), "1", "0"},
      {opDivide, I(-1), I(3), "-1", "-1"},
      {opDivide, I(-5), I(3), "-5", "-2"},
      {opDivide, I(-1), I(10000), "-1", "0"},
      {opDivide, I(-20001), I(10000), "-20001", "-2"},
      {opDivide, F(7), F(2), "7.000000", "3.500000"},
      {opDivide, F(1), F(3), "1.000000", "0.333008"},
      {opDivide, I(7), F(2), "7", "3.500000"},
      // + - * / between integers wrap at 22 bits, the quotient included.
      {opPlus, I(2097151), I(1), "2097151", "-2097152"},
      {opStar, I(1000), I(3000), "1000", "-1194304"},
      {opStar, I(2000), I(2000), "2000", "-194304"},
      {opDivide, I(-2097152), I(-1), "-2097152", "-2097152"},
      {opMinus, I(7), F(2.5), "7", "4.500000"},
      // The assignment kinds work on full 32-bit integers.
      {opPlusEqual, I(3000000), I(1), "3000001", "(none)"},
      {opTimesEqual, I(10), F(2.5), "20", "(none)"},
      {opPlusEqual, I(10), F(-0.5), "9", "(none)"},
      {opMinusEqual, I(INT32_MIN), I(1), "2147483647", "(none)"},
      {opAssignEqual, I(0), F(-0.5), "-1", "(none)"},
      {opAssignEqual, I(0), F(2.75), "2", "(none)"},
      {opDivideEqual, I(-7), I(2), "-3", "(none)"},
      {opDivideEqual, I(INT32_MIN), I(-1), "-2147483648", "(none)"},
      {opDivideEqual, I(7), F(-1.5), "-3", "(none)"},  // floor(-1.5) is -2
      {opModEqual, I(-7), I(3), "-1", "(none)"},
      {opModEqual, I(INT32_MIN), I(-1), "0", "(none)"},
      {opMod, I(7), I(-3), "7", "1"},
      {opMod, I(INT32_MIN), I(-1), "-2147483648", "0"},
      {opNegate, I(INT32_MIN), kNone, "-2147483648", "-2147483648"},
      {opInc, I(INT32_MAX), kNone, "-2147483648", "0"},
      // ++ and -- change the operand and leave the result value as it was.
      {opInc, F(1.25), kNone, "2.250000", "0"},
      {opDec, F(1.25), kNone, "0.250000", "0"},
      {opNegate, F(1.5), kNone, "1.500000", "-1.500000"},
      // == between integers compares all 32 bits and never equals a float;
      // != and the ordering compare 22-bit forms.
      {opEqual, I(3), F(3), "3", "false"},
      {opNotEqual, I(3), F(3), "3", "false"},
      {opEqual, F(3), I(3), "3.000000", "true"},
      {opEqual, I(4194304), I(0), "4194304", "false"},
      {opNotEqual, I(4194304), I(0), "4194304", "false"},
      {opLessThan, I(2097152), I(1), "2097152", "true"},
      {opGreaterThanOrEqualTo, F(2.5), I(2), "2.500000", "true"},
      // Errors.
      {opDivide, I(1), I(0), "1", "0", kDivideByZero, -1},
      {opDivide, F(1.5), F(0), "1.500000", "0.000000", kDivideByZero, -1},
      {opDivide, I(1), I(4194304), "1", "0", kDivideByZero, -1},  // 4194304 is 0 in 22.10
      {opDivideEqual, I(5), I(0), "5", "(none)", kDivideByZero, -1},
      {opDivideEqual, I(5), F(0.5), "5", "(none)", kDivideByZero, -1},
      {opDivideEqual, F(5), F(0), "5.000000", "(none)", kDivideByZero, -1},
      {opMod, I(5), I(0), "5", "0", kDivideByZero, -1},
      {opModEqual, I(5), I(0), "5", "(none)", kDivideByZero, -1},
      {opMod, I(5), F(2), "5", "(none)", "bad conversion to int&", -1},
      {opModEqual, I(5), F(2), "5", "(none)", "bad conversion to int&", -1},
      {opMod, F(5), F(2), "5.000000", "(none)", "Unsupported operation attempted on FLOAT type", kLine},
      {opOr, I(1), I(1), "1", "(none)", "Unsupported operation attempted on INTEGER type", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << FormatOperationKind(c.op, 1) << " " << c.left.number << " "
                                    << c.right.number);
    // New operands are made for each row, because a run may change the left one.
    GplValueTest::Frame f(c.op, Make(c.left), Make(c.right));
    if (c.error) {
      try {
        f.Run();
        // Reached only when the run raised nothing, which would otherwise pass unseen because the
        // checks sit in the handler.
        ADD_FAILURE() << "no error";
      } catch (const GplException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), c.error);
        EXPECT_EQ(e.GetLine(), c.line);
      }
    } else {
      f.Run();
    }
    // Checked after an error too: a failed division must not have written to its left operand.
    EXPECT_EQ(Text(f.Left()), c.left_after);
    EXPECT_EQ(Text(f.Result()), c.result);
  }
}

TEST_F(GplScalarTest, FloatsAre22Point10) {
  GplValueTest::Frame third(opDivide, Float(1), Float(3));
  third.Run();
  // 1024 / 3 is 341.33 and the fraction is dropped, so the value is 341/1024, shown as 0.333008.
  EXPECT_EQ(third.Result()->asFLOAT().v, 341);
  // Conversion to an integer rounds down and not toward zero: -0.5 becomes -1, while 2.75 becomes
  // 2.
  EXPECT_EQ(Float(-0.5)->asINTVAL(), -1);
  EXPECT_EQ(Float(2.75)->asINTVAL(), 2);
  // The raw form of a whole number is the number times 1024, here -3072.
  EXPECT_EQ(Int(-3)->asFLOATVAL().v, -3 * 1024);
}

TEST_F(GplScalarTest, BooleansAndCoordinates) {
  // || and && consult the right operand only when the left does not decide.
  const struct {
    OperationKind op;
    bool left;
    const char* result;
    const char* error;
  } logic[] = {
      {opOr, true, "true", nullptr},
      {opOr, false, "false", "bad conversion to bool&"},
      {opAnd, false, "false", nullptr},
      {opAnd, true, "false", "bad conversion to bool&"},
  };
  // A string cannot become a boolean, so an error is the sign that the right operand was looked
  // at: true || "text" passes, false || "text" raises.
  for (const auto& c : logic) {
    SCOPED_TRACE(testing::Message() << c.op << " " << c.left);
    // The typing table has no row for a string on the right; compiled code
    // gives such a frame its boolean result itself.
    GplValueTest::Frame f(c.op, Bool(c.left), Str("text"), Bool(false));
    if (c.error) {
      EXPECT_THROW(f.Run(), GplException);
    } else {
      f.Run();
    }
    // The result starts as false. After an error it must still be false, and for false && "text"
    // only the absence of an error shows that the right side was skipped.
    EXPECT_EQ(Text(f.Result()), c.result);
  }

  GplValueTest::Frame equal(opEqual, Coord(3, -4), Coord(3, -4));
  equal.Run();
  EXPECT_EQ(Text(equal.Result()), "true");
  // Starts at 0, 0 so that both halves of the pair must change to match.
  GplValueTest::Frame assign(opAssignEqual, Coord(0, 0), Coord(3, -4));
  assign.Run();
  EXPECT_EQ(Text(assign.Left()), "3, -4");
  // Coordinates can be compared and assigned but not added. A result coordinate is supplied, and
  // the run must still raise an error.
  GplValueTest::Frame plus(opPlus, Coord(1, 1), Coord(1, 1), Coord(0, 0));
  EXPECT_THROW(plus.Run(), GplException);
  GplValueTest::Frame notEqual(opNotEqual, Bool(true), Bool(false));
  notEqual.Run();
  EXPECT_EQ(Text(notEqual.Result()), "true");
}

TEST_F(GplScalarTest, Texts) {
  // Floats print with six decimals. The lowest raw value, -2147483648, divided by 1024 gives
  // -2097152, the bottom of the float range.
  const struct {
    GplType* value;
    const char* type;
    const char* text;
  } cases[] = {
      {Float(1.5), "float", "1.500000"},   {Float(-0.5), "float", "-0.500000"},
      {Int(-42), "integer", "-42"},        {Coord(3, -4), "coord", "3, -4"},
      {Bool(true), "boolean", "true"},     {Bool(false), "boolean", "false"},
      {FloatRaw(INT32_MIN), "float", "-2097152.000000"},
      {GplTypeCache::gpGplNull, "null", "()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(c.value->FormattedType()), c.type);
    EXPECT_EQ(Text(c.value), c.text);
  }
}

TEST_F(GplScalarTest, InitFromString) {
  GplInterpreterUtility::classLineNumber = kLine;
  // Registers the name before the table is run, so that the row "attrib_taxrate" can find it; the
  // different case there shows that the lookup ignores case.
  GenAttribute::FindOrInsert(ZVString("ATTRIB_TaxRate"), 'T', 'a', 'x', 'R');
  const int32_t taxRate = static_cast<int32_t>(GenAttribute::MakeZVID('T', 'a', 'x', 'R'));
  // Kept in a named string because the table stores only a pointer to its characters, which must
  // stay valid through the loop.
  const std::string taxRateText = std::to_string(taxRate);

  // Numbers are read as far as they go: "12abc" gives 12, and "99999999999" stops at the largest
  // integer, 2147483647. A missing second coordinate counts as 0, so "7" gives 7, 0. An integer
  // text that starts with neither a digit nor a known attribute name is an error, "-5" included.
  const struct {
    GplTypeID type;
    const char* text;
    const char* value;  // afterwards
    const char* error = nullptr;
  } cases[] = {
      {BOOLEAN, "TRUE", "true"},
      {BOOLEAN, "False", "false"},
      {BOOLEAN, "", "false"},
      {BOOLEAN, "0", "false"},
      {BOOLEAN, "1", "true"},
      {BOOLEAN, "yes", "true", "Error initializing boolean value to yes"},
      {INTEGER, "12abc", "12"},
      {INTEGER, "99999999999", "2147483647"},
      {INTEGER, "", "1"},  // no change
      {INTEGER, "attrib_taxrate", taxRateText.c_str()},
      {INTEGER, "-5", "1", "Error initializing attribute to value \"-5\""},
      {INTEGER, "Gold", "1", "Error initializing attribute to value \"Gold\""},
      {FLOAT, "1.5", "1.500000"},
      {FLOAT, "-2.25", "-2.250000"},
      {FLOAT, "", "1.000000"},  // no change
      {COORD, "12, 34", "12, 34"},
      {COORD, "12 34", "12, 34"},
      {COORD, "7", "7, 0"},
      {COORD, "", "0, 0"},
      {COORD, "-3,99999999999", "-3, 2147483647"},
      {LIST, "red, green blue", "{ red, green, blue }"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " \"" << c.text << "\"");
    GplType* v = Cache().NewGplType(c.type);
    // A start that every case changes or keeps visibly.
    if (c.type == BOOLEAN) v->asBOOL() = true;
    // The start of 1 makes the rows marked "no change" visible: empty text leaves 1, and so do the
    // failing texts "-5" and "Gold".
    if (c.type == INTEGER) v->asINT() = 1;
    // Raw 1024 is 1.0, which is what the empty float text must leave behind.
    if (c.type == FLOAT) v->asFLOAT() = zvFixedLP::FromRaw(1024);
    // Starts away from zero, so the "0, 0" expected for empty text proves that the pair was
    // overwritten. Coordinates differ here from integers and floats, which empty text leaves
    // alone.
    if (c.type == COORD) v->asCOORD() = GplCoordPair{5, 5};
    if (c.error) {
      try {
        v->InitFromString(ZVString(c.text));
        ADD_FAILURE() << "no error";
      } catch (const GplException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), c.error);
        // These errors carry the line set at the top of the test, unlike most of the arithmetic
        // errors.
        EXPECT_EQ(e.GetLine(), kLine);
      }
    } else {
      v->InitFromString(ZVString(c.text));
    }
    // Compared after a failure as well, since the value must hold a known content even when the
    // text was refused.
    EXPECT_EQ(Text(v), c.value);
    if (c.type == LIST) {
      // The list's text would look the same for other element kinds, so each element's kind is
      // checked apart: split words stay strings.
      for (GplType* e : v->asLIST()) EXPECT_EQ(e->isA(), STRING);
    }
    Cache().DeleteGplType(v);
  }
}

TEST_F(GplScalarTest, StoredForms) {
  // Each kind written and read back; a boolean true is 01 00 00 00 (the
  // serial block's 4-byte truth value).
  GplType* values[] = {Int(-123456), FloatRaw(-341), Bool(true), Coord(-7, 2147483647)};
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(0);
  for (GplType* v : values) v->SerUnserialize(writer);
  writer.Close_header();
  void* block = writer.CommitToMemoryBlock();
  const int32_t size = writer.GetMemoryBlockSize();
  // 8 bytes of header, 4 each for the integer, the float and the boolean, 8 for the coordinate and
  // 8 written when the header is closed: 36 in all.
  ASSERT_EQ(size, 8 + 4 + 4 + 4 + 8 + 8);
  const auto* bytes = static_cast<const uint8_t*>(block);
  // The header takes bytes 0 to 7, the integer 8 to 11 and the float 12 to 15, so the boolean
  // starts at 16.
  EXPECT_EQ(std::vector<uint8_t>(bytes + 16, bytes + 20), (std::vector<uint8_t>{1, 0, 0, 0}));

  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block, size);
  reader.Open_header(0);
  for (GplType* v : values) {
    // The bytes carry no kind of their own, as the size above shows. The reader must therefore
    // make each value with the right kind and in the order written, or every later value would be
    // read from the wrong place.
    GplType* copy = Cache().NewGplType(v->isA());
    copy->SerUnserialize(reader);
    EXPECT_EQ(Text(copy), Text(v));
  }
  reader.Close_header();
  EXPECT_EQ(reader.GetError(), 0);
  // Freed only after the last read, because the reader was pointed at this block.
  DeallocMPPtr(block);
}

}  // namespace
