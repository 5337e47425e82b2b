#pragma once
// GplString: a script text (type 3), 8-bit or UTF-16 like every ZVString.
//
// Texts compare without regard to letter case (only a to z change), by
// character code after upper-casing; a text that ends first is the smaller.
// Zap changes nothing: a string given back to the cache keeps its text and
// still holds it when issued again.
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gpltype.h"

class GplString : public GplType {
 public:
  GplString() : GplType(STRING) {}
  explicit GplString(const char* text) : GplType(STRING), mText(text) {}
  explicit GplString(const ZVString& text) : GplType(STRING), mText(text) {}
  GplString(const GplString& other) = default;
  GplString& operator=(const GplString& other) { return operator=(static_cast<const GplType&>(other)); }

  int32_t length() const { return mText.length(); }
  // The 8-bit characters; for a text held as UTF-16 the marked buffer that
  // the system's formatting reads as that text ("%s").
  const char* c_str() const;
  operator const char*() const { return c_str(); }

  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;                  // "string"
  ZVString FormattedValue() const override { return mText; }  // no quotes
  void Zap() override {}
  bool operator==(const GplType& other) const override;  // asSTRINGVAL, any case
  GplString& operator=(const GplType& other) override;   // asSTRINGVAL
  void InitFromString(const ZVString& text) override { mText = text; }
  void SerUnserialize(MemSerialBlock& block) override;  // Process_stl_string

  ZVString& asSTRING() override { return mText; }
  GplString& asGplString() override { return *this; }
  ZVString asSTRINGVAL() const override { return mText; }

  // The comparison of two script texts: below 0, 0 or above 0.
  static int CompareText(const ZVString& a, const ZVString& b);

 private:
  ZVString mText;
};
