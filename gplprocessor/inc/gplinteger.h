#pragma once
// GplInteger: a signed 32-bit script integer (type 1).
//
// The language's integer arithmetic with + - * / is carried out in the
// 22.10 fixed-point form of script floats, so those results wrap at 22 bits
// (2097151 + 1 is -2097152) and / rounds toward minus infinity; the
// assignment kinds, %, ++, -- and negation use full 32-bit integers, all
// wrapping in two's complement. Ordering and != compare the 22-bit forms,
// == between two integers all 32 bits, and an integer is never == to a
// float. Division and remainder by zero raise "Divide by zero error.".
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gpltype.h"

class GplInteger : public GplType {
 public:
  GplInteger() : GplType(INTEGER) {}
  explicit GplInteger(int32_t value) : GplType(INTEGER), mValue(value) {}
  GplInteger(const GplInteger& other) = default;
  GplInteger& operator=(const GplInteger& other) { return operator=(static_cast<const GplType&>(other)); }

  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;   // "integer"
  ZVString FormattedValue() const override;  // decimal
  void Zap() override { mValue = 0; }
  // asINTVAL of the other value (a float compares by its floor).
  bool operator==(const GplType& other) const override;
  GplInteger& operator=(const GplType& other) override;  // asINTVAL
  // Leading decimal digits (saturating at 2147483647); a text that does
  // not begin with a digit names an attribute of the attribute dictionary,
  // whose identifier becomes the value (unknown names raise "Error
  // initializing attribute to value \"...\""). Empty text: no change.
  void InitFromString(const ZVString& text) override;
  void SerUnserialize(MemSerialBlock& block) override;  // Process_int

  int32_t& asINT() override { return mValue; }
  GplInteger& asGplInteger() override { return *this; }
  int32_t asINTVAL() const override { return mValue; }
  zvFixedLP asFLOATVAL() const override;  // the value shifted into 22.10

 private:
  int32_t mValue = 0;
};
