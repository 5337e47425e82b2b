#pragma once
// Tests of script values: everything GplFileTest gives (temporary home,
// captured error log, reset state word), plus a fresh script engine
// implementation (so a fresh value cache), an empty attribute dictionary and
// the interpreter's line at 0 for every test. Helpers take values of each
// kind from the cache and run operators through tape frames as the
// interpreter does.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "genattribute.h"
#include "gplagentref.h"
#include "gplai_imp.h"
#include "gplboolean.h"
#include "gplcoord.h"
#include "gplexception.h"
#include "gplexpressiontypedecoder.h"
#include "gplfile_fixture.h"
#include "gplfloat.h"
#include "gplfunction_type.h"
#include "gplinteger.h"
#include "gplinterpreterutility.h"
#include "gpllist.h"
#include "gplstring.h"
#include "gpltapemachine.h"
#include "gpltypecache.h"

class GplValueTest : public GplFileTest {
 protected:
  void SetUp() override {
    GplFileTest::SetUp();
    DeleteGplAI_Imp();
    GenAttribute::DeleteInstance();
    GplInterpreterUtility::classLineNumber = 0;
  }
  void TearDown() override {
    DeleteGplAI_Imp();
    GenAttribute::DeleteInstance();
    GplInterpreterUtility::classLineNumber = 0;
    GplFileTest::TearDown();
  }

 public:
  static GplTypeCache& Cache() { return *GetGplAI_Imp()->AccessGplTypeCache(); }

  // Fresh values of the cache; the caller gives them back (or a frame or a
  // list that owns them does).
  static GplType* Int(int32_t value) {
    GplType* v = Cache().NewGplType(INTEGER);
    v->asINT() = value;
    return v;
  }
  // A float from its 22.10 word.
  static GplType* FloatRaw(int32_t raw) {
    GplType* v = Cache().NewGplType(FLOAT);
    v->asFLOAT() = zvFixedLP::FromRaw(raw);
    return v;
  }
  // A float of a number that 22.10 holds exactly.
  static GplType* Float(double value) { return FloatRaw(static_cast<int32_t>(value * 1024)); }
  static GplType* Str(const char* text) {
    GplType* v = Cache().NewGplType(STRING);
    v->asSTRING() = text;
    return v;
  }
  static GplType* Bool(bool value) {
    GplType* v = Cache().NewGplType(BOOLEAN);
    v->asBOOL() = value;
    return v;
  }
  static GplType* Coord(int32_t x, int32_t y) {
    GplType* v = Cache().NewGplType(COORD);
    v->asCOORD() = GplCoordPair{x, y};
    return v;
  }
  // A list that takes the given values as its elements.
  static GplType* List(std::initializer_list<GplType*> elements) {
    GplType* v = Cache().NewGplType(LIST);
    for (GplType* e : elements) v->asLIST().append(e);
    return v;
  }

  // A tape frame that owns its operand values and gives them back when it
  // goes. Without an explicit result value the result row gets one of the
  // kind the typing table gives, as the interpreter does before a frame's
  // first run.
  struct Frame {
    Frame(OperationKind kind, GplType* left, GplType* right) : frame(new GTM_Frame) {
      frame->SetOperationKind(kind);
      frame->SetCellToValue(ROW_LEFT, left);
      if (right) frame->SetCellToValue(ROW_RIGHT, right);
      const ExpressionType type = ExpressionTypeDecoder::GetResultType(
          kind, left->isType(), right ? right->isType() : EXPR_NONE);
      if (type != EXPR_NONE) frame->SetCellToValue(ROW_RESULT, Cache().NewGplType(type));
    }
    Frame(OperationKind kind, GplType* left, GplType* right, GplType* result) : frame(new GTM_Frame) {
      frame->SetOperationKind(kind);
      frame->SetCellToValue(ROW_LEFT, left);
      if (right) frame->SetCellToValue(ROW_RIGHT, right);
      if (result) frame->SetCellToValue(ROW_RESULT, result);
    }
    // What the interpreter does: the left value's BinaryOp.
    void Run() { Left()->BinaryOp(*frame, frame->GetOperationKind()); }
    GplType* Left() const { return frame->GetCellValue(ROW_LEFT); }
    GplType* Right() const { return frame->GetCellValue(ROW_RIGHT); }
    GplType* Result() const { return frame->GetCellValue(ROW_RESULT); }

    std::unique_ptr<GTM_Frame> frame;
  };
};

// The text of a value (FormattedValue), "(none)" for no value.
inline std::string Text(const GplType* value) {
  return value ? Utf8(value->FormattedValue()) : std::string("(none)");
}
