#pragma once
// GplCoord: a script coordinate pair (type 7). It has no arithmetic: it is
// assigned and compared only.
//
// A value of the cache (GplTypeCache); the game's logic thread only.

#include <cstdint>

#include "gpltype.h"

// The pair a coordinate value holds (asCOORD).
struct GplCoordPair {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const GplCoordPair&) const = default;
};

class GplCoord : public GplType {
 public:
  GplCoord() : GplType(COORD) {}
  GplCoord(int32_t x, int32_t y) : GplType(COORD), mPair{x, y} {}
  GplCoord(const GplCoord& other) = default;
  GplCoord& operator=(const GplCoord& other) { return operator=(static_cast<const GplType&>(other)); }

  void BinaryOp(GTM_Frame& frame, OperationKind op) override;
  ZVString FormattedType() const override;   // "coord"
  ZVString FormattedValue() const override;  // "x, y"
  void Zap() override { mPair = GplCoordPair(); }
  bool operator==(const GplType& other) const override;  // asCOORD
  GplCoord& operator=(const GplType& other) override;    // asCOORD
  // The first two tokens (blanks, commas, tabs and line ends separate them)
  // read as decimal numbers; a missing one gives 0: "12, 34" and "12 34"
  // give (12, 34).
  void InitFromString(const ZVString& text) override;
  // x, then y, through Process_long.
  void SerUnserialize(MemSerialBlock& block) override;

  GplCoordPair& asCOORD() override { return mPair; }
  GplCoord& asGplCoord() override { return *this; }

 private:
  GplCoordPair mPair;
};
