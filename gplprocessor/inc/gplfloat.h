#pragma once
// GplFloat: a script float (type 2): a signed 22.10 fixed-point number, so
// -2097152.0 to 2097151.9990234375 in steps of 1/1024. The language has no
// floating point of its own: products and quotients are those of zvFixedLP
// (cut toward minus infinity and toward zero, wrapping at 32 bits).
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include "gpltype.h"

class GplFloat : public GplType {
 public:
  GplFloat() : GplType(FLOAT) {}
  explicit GplFloat(zvFixedLP value) : GplType(FLOAT), mValue(value) {}
  GplFloat(const GplFloat& other) = default;
  GplFloat& operator=(const GplFloat& other) { return operator=(static_cast<const GplType&>(other)); }

  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;   // "float"
  ZVString FormattedValue() const override;  // printf "%f" of the value
  void Zap() override { mValue = zvFixedLP::FromRaw(0); }
  // Exactly equal to asFLOATVAL of the other value (3.0 == 3 is true).
  bool operator==(const GplType& other) const override;
  GplFloat& operator=(const GplType& other) override;  // asFLOATVAL
  // The zvFixedLP text form; empty text: no change.
  void InitFromString(const ZVString& text) override;
  // The raw 32-bit word through Process_int.
  void SerUnserialize(MemSerialBlock& block) override;

  zvFixedLP& asFLOAT() override { return mValue; }
  GplFloat& asGplFloat() override { return *this; }
  int32_t asINTVAL() const override { return mValue.v >> 10; }  // floor
  zvFixedLP asFLOATVAL() const override { return mValue; }

 private:
  zvFixedLP mValue = zvFixedLP::FromRaw(0);
};
