// Script errors: what they carry, how they are reported, and the base
// conversions and null assignments that raise them.
#include "gplexception.h"

#include <gtest/gtest.h>

#include "gplvalue_fixture.h"

namespace {

using GplExceptionTest = GplValueTest;

// Raises script errors in each way the class offers and reads back their message, line and source.
// Building a GplException also logs it, unless the silent flag is set, and cuts its text to 1023
// characters. Conversions that a value does not support and assignments to null raise the same
// class, so those tests catch it and compare message and line.
TEST_F(GplExceptionTest, Constructors) {
  // Errors built without a line take this one, as the two cases with 12 show; a line passed in is
  // kept, even -1.
  GplInterpreterUtility::SetCurrentLineNumber(12);
  // A message given as a ZVString is taken as it stands, so the % in "plain 100%" is not read as a
  // format.
  const struct {
    GplException error;
    const char* message;
    int32_t line;
    const char* source;
  } cases[] = {
      {GplException("bad %s %d", "thing", 3), "bad thing 3", 12, ""},
      {GplException(-1, ZVString("Knight.gpl"), "at %d", 5), "at 5", -1, "Knight.gpl"},
      {GplException(ZVString("plain 100%")), "plain 100%", 12, ""},
      {GplException(40, ZVString("a"), ZVString("located")), "located", 40, "a"},
  };
  for (const auto& c : cases) {
    GplException copy(c.error);
    EXPECT_EQ(Utf8(copy.GetMessage()), c.message);
    EXPECT_EQ(copy.GetLine(), c.line);
    EXPECT_EQ(Utf8(copy.GetSource()), c.source);
  }
  EXPECT_EQ(Text(&static_cast<const GplType&>(GplException("x").Message())), "x.");
}

TEST_F(GplExceptionTest, EveryErrorIsLoggedUnlessSilent) {
  // No throw is needed for the log line: building the temporary is enough.
  GplException("one");
  GplException(-1, ZVString(), "two");
  const GplException three(7, ZVString(), ZVString("three"));
  GplException copy(three);  // copies are not reported again
  EXPECT_EQ(Log(), "GplError: one, line#0\nGplError: two, line#-1\nGplError: three, line#7\n");

  ClearLog();
  GplAI::classState |= GplAI::AI_SILENT_ERRORS;
  GplException("quiet");
  GplException(ZVString("quiet"));
  EXPECT_EQ(Log(), "");
}

TEST_F(GplExceptionTest, LongMessagesAreCut) {
  const std::string text(5000, 'm');
  EXPECT_EQ(Utf8(GplException("%s", text.c_str()).GetMessage()), std::string(1023, 'm'));
  EXPECT_EQ(Utf8(GplException(ZVString(text.c_str())).GetMessage()), std::string(1023, 'm'));
}

TEST_F(GplExceptionTest, BaseConversionsAndNull) {
  GplType* s = Str("text");
  // Text supports none of these conversions, so each call ends in the base version, which throws.
  // The conversions to a reference have an & in their message and the VAL ones do not.
  const struct {
    void (*convert)(GplType&);
    const char* message;
  } cases[] = {
      {[](GplType& v) { v.asINT(); }, "bad conversion to int&"},
      {[](GplType& v) { v.asBOOL(); }, "bad conversion to bool&"},
      {[](GplType& v) { v.asLIST(); }, "bad conversion to list&"},
      {[](GplType& v) { v.asFLOAT(); }, "bad conversion to float&"},
      {[](GplType& v) { v.asCOORD(); }, "bad conversion to coord&"},
      {[](GplType& v) { v.asGplInteger(); }, "bad conversion to gplinteger&"},
      {[](GplType& v) { v.asGplAgentRef(); }, "bad conversion to gplagent&"},
      {[](GplType& v) { v.asGplFunction(); }, "bad conversion to gplfunction&"},
      {[](GplType& v) { v.asINTVAL(); }, "bad conversion to int"},
      {[](GplType& v) { v.asBOOLVAL(); }, "bad conversion to bool"},
      {[](GplType& v) { v.asFLOATVAL(); }, "bad conversion to float"},
  };
  // A line other than -1 tells the two kinds of error apart: the conversions still report -1,
  // while the assignment to null reports this 5.
  GplInterpreterUtility::classLineNumber = 5;
  for (const auto& c : cases) {
    try {
      c.convert(*s);
      // Reached only if nothing was thrown; without it such a case would pass unnoticed.
      ADD_FAILURE() << c.message;
    } catch (const GplException& e) {
      EXPECT_EQ(Utf8(e.GetMessage()), c.message);
      EXPECT_EQ(e.GetLine(), -1);  // conversions report no line
    }
  }
  try {
    Int(1)->asSTRING();
    ADD_FAILURE();
  } catch (const GplException& e) {
    EXPECT_EQ(Utf8(e.GetMessage()), "bad conversion to string&");
  }

  // Null takes only null.
  GplType& null = *GplTypeCache::gpGplNull;
  null = *GplTypeCache::gpGplNull;  // null takes null
  try {
    // The name is a reference to the shared null object, so this calls its assignment operator and
    // does not make the name refer to the integer.
    null = *Int(3);
    ADD_FAILURE();
  } catch (const GplException& e) {
    EXPECT_EQ(Utf8(e.GetMessage()), "Assignment to NULL attempted.");
    EXPECT_EQ(e.GetLine(), 5);
  }
  EXPECT_TRUE(null.operator==(null));
  // Null is equal to itself but not to the integer 0.
  EXPECT_FALSE(null.operator==(*Int(0)));
  EXPECT_EQ(null.isA(), NULLTYPE);
}

}  // namespace
