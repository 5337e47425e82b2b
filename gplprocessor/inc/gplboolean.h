#pragma once
// GplBoolean: a script truth value (type 6). || and && look at the right
// operand only when the left one does not decide.
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gpltype.h"

class GplBoolean : public GplType {
 public:
  GplBoolean() : GplType(BOOLEAN) {}
  explicit GplBoolean(int value) : GplType(BOOLEAN), mValue(value != 0) {}
  GplBoolean(const GplBoolean& other) = default;
  GplBoolean& operator=(const GplBoolean& other) { return operator=(static_cast<const GplType&>(other)); }

  explicit operator int() const { return mValue ? 1 : 0; }
  explicit operator bool() const { return mValue; }

  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;   // "boolean"
  ZVString FormattedValue() const override;  // "true" or "false"
  void Zap() override { mValue = false; }
  bool operator==(const GplType& other) const override;  // asBOOLVAL
  GplBoolean& operator=(const GplType& other) override;  // asBOOLVAL
  // "false" and "true" in any case, "0", "1", and the empty text (false);
  // anything else raises "Error initializing boolean value to ...".
  void InitFromString(const ZVString& text) override;
  void SerUnserialize(MemSerialBlock& block) override;  // Process_bool

  bool& asBOOL() override { return mValue; }
  GplBoolean& asGplBoolean() override { return *this; }
  bool asBOOLVAL() const override { return mValue; }

 private:
  bool mValue = false;
};
