#pragma once
// GplType: a script value. Every operand, variable, call argument, return
// value, agent attribute and list element of a script is an object of one of
// nine kinds derived from it, chosen by its type identifier:
//
//   0 GplNull       (here; one shared object, GplTypeCache::gpGplNull)
//   1 GplInteger    2 GplFloat    6 GplBoolean    7 GplCoord   (scalars)
//   3 GplString     4 GplList                                   (composites)
//   5 GplAgentRef   8 GplFunction                               (agents, threads)
//
// Values are not made with new and delete while scripts run: they are taken
// from the value cache (GplTypeCache::NewGplType) and given back to it
// (DeleteGplType), which resets them with Zap. The identifier of a value
// never changes while it cycles between its store and one owner.
//
// BinaryOp applies an operator of a tape frame with this value as the left
// operand: it reads the right operand through the frame's right cell and
// writes the result through the frame's result cell, or into itself for the
// assignment kinds. Errors are GplException objects thrown by value; every
// error is raised before anything is written.
//
// A kind answers only its own conversions; the base ones throw
// "bad conversion to ..." (line -1). Compare two values through GplType
// references (a.operator==(b) or two GplType&): the left value decides how
// the pair compares, and 3 == 3.0 differs from 3.0 == 3.
//
// The game's logic thread only; the name registry is process-wide.

#include <cstdint>
#include <map>

#include "gploperationkind.h"
#include "gpltype_utils.h"
#include "rw/tvordvec.h"
#include "zvfixedlp.h"
#include "zvstring.h"

class GTM_Frame;
class MemSerialBlock;
class GplType;
class GplInteger;
class GplFloat;
class GplString;
class GplList;
class GplAgentRef;
class GplBoolean;
class GplCoord;
class GplFunction;
struct GplCoordPair;

// The elements of a list value, in order; the list owns them.
using GplValueList = RWTValDlist<GplType*>;

class GplType {
 public:
  // Orders the registry's names with letter case significant.
  struct NameLess {
    bool operator()(const ZVString& a, const ZVString& b) const { return a.compareTo(b) < 0; }
  };

  explicit constexpr GplType(GplTypeID type) : mType(type) {}
  // The issue number is the copy's own (0), not the original's.
  GplType(const GplType& other) : mType(other.mType) {}
  virtual ~GplType() = default;

  // ---- the operations of every kind, in this order
  virtual void BinaryOp(GTM_Frame& frame, OperationKind op) = 0;
  virtual ZVString FormattedType() const;   // "type??"
  virtual ZVString FormattedValue() const;  // "value??"
  // Resets the value for reuse; the cache calls it when a value is given back.
  virtual void Zap() = 0;
  // The base bodies answer false and change nothing.
  virtual bool operator==(const GplType& other) const = 0;
  virtual GplType& operator=(const GplType& other) = 0;
  // Initial data of agents (data set texts); the base does nothing.
  virtual void InitFromString(const ZVString& text);
  // Writes or reads the value by the block's direction; the base nothing.
  // No type identifier is stored: whoever stores values of varying kinds
  // writes it before each.
  virtual void SerUnserialize(MemSerialBlock& block);

  // ---- conversions; the base throws "bad conversion to ..." at line -1
  virtual int32_t& asINT();
  virtual bool& asBOOL();
  virtual ZVString& asSTRING();
  virtual GplValueList& asLIST();
  virtual zvFixedLP& asFLOAT();
  virtual GplCoordPair& asCOORD();
  virtual GplInteger& asGplInteger();
  virtual GplBoolean& asGplBoolean();
  virtual GplString& asGplString();
  virtual GplList& asGplList();
  virtual GplFloat& asGplFloat();
  virtual GplFunction& asGplFunction();
  virtual GplCoord& asGplCoord();
  virtual GplAgentRef& asGplAgentRef();
  virtual int32_t asINTVAL() const;       // integer; float by its floor
  virtual bool asBOOLVAL() const;         // boolean
  virtual ZVString asSTRINGVAL() const;   // string
  virtual zvFixedLP asFLOATVAL() const;   // float; integer shifted into 22.10

  // ---- identity
  GplTypeID isA() const { return mType; }
  void isA(GplTypeID type) { mType = type; }
  // The expression type code: 0 to 8 for the kinds, 12 for UNKNOWTYPE,
  // 11 for any other identifier.
  ExpressionType isType() const;
  // The number the value cache gave the value when it last handed it out
  // (0 for a value made otherwise). A value given back and handed out again
  // gets a new one, so a holder of its address can tell it from the value
  // it knew (a loop over a list, GTM_ForeachPosition). Wraps after 2^32
  // issues.
  uint32_t IssueNumber() const { return mIssue; }
  void SetIssueNumber(uint32_t number) { mIssue = number; }

  // ---- the registry of type names (case significant)
  // Adds a name; a name already present keeps its first identifier.
  static void RegisterGplType(const GplString& name, GplTypeID type);
  // The identifier registered under the name, 0 for an unknown name. The
  // first call enters the kinds' names ("INTEGER", "class GplInteger", ...).
  static GplTypeID GetGplTypeID(const GplString& name);
  static std::map<ZVString, GplTypeID, NameLess> theTranslator;

 private:
  GplTypeID mType;
  uint32_t mIssue = 0;
};

// The null value: identifier 0, no fields. Only the shared object is used.
class GplNull : public GplType {
 public:
  constexpr GplNull() : GplType(NULLTYPE) {}

  void BinaryOp(GTM_Frame& frame, OperationKind op) override;  // nothing
  ZVString FormattedType() const override;                      // "null"
  ZVString FormattedValue() const override;                     // "()"
  void Zap() override;                                          // nothing
  // True exactly when the other value is null.
  bool operator==(const GplType& other) const override;
  // Null from null does nothing; anything else throws
  // "Assignment to NULL attempted.".
  GplNull& operator=(const GplType& other) override;
};
