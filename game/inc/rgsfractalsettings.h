#pragma once
// The parameters of the fractal height chart: a Hurst exponent, the
// per-step scale of the random offsets that follows from it, and the
// largest offset. A value kept in the constant sets' keyed set. Game logic
// thread only.
//
// The scale is never computed: the exponent, cut down to hundredths, picks
// one of 102 fixed decimal texts (2^(-i/200) to six places, five of them one
// unit higher in the last place), converted with Str2Fixed. The released
// data and maps depend on exactly those words.
//
// Stored form (no header; little-endian): ID (identifier), name (ZVString
// form), exponent, scale, maximum offset (16.16 words). The reader takes
// the scale as stored, even when it does not match the exponent.

#include <cstdint>

#include "zvfixedlp.h"
#include "zvstring.h"

class ibstream;
class obstream;

class RGSFractalSettings {
 public:
  static constexpr int32_t kScaleTextCount = 102;
  // The table's text for index i in [0, kScaleTextCount); null outside.
  static const char* ScaleText(int32_t index);
  // Str2Fixed of the text the exponent picks (the exponent clamped to
  // [0, 1.0] first, so the index stays inside the table).
  static zvFixed ScaleForExponent(zvFixed exponent);

  RGSFractalSettings();  // exponent 0.5, its scale, offset 10.0, "NONE", "none"
  // Clamps the exponent as SetHurstExponent does.
  RGSFractalSettings(zvFixed hurstExponent, zvFixed maxOffset, uint32_t id, const ZVString& name);
  RGSFractalSettings(const RGSFractalSettings&) = default;
  RGSFractalSettings& operator=(const RGSFractalSettings&) = default;
  virtual ~RGSFractalSettings();

  zvFixed GetHurstExponent() const { return mHurstExponent; }
  // Clamps to [0, 1.0], stores it and sets the scale from it.
  void SetHurstExponent(zvFixed exponent);
  zvFixed GetHurstScale() const { return mHurstScale; }
  zvFixed GetMaxOffset() const { return mMaxOffset; }
  void SetMaxOffset(zvFixed offset) { mMaxOffset = offset; }
  uint32_t GetID() const { return mID; }
  void SetID(uint32_t id) { mID = id; }
  const ZVString& GetName() const { return mName; }
  bool SetName(const ZVString& name);

  virtual void LogIt() {}  // writes nothing

  friend obstream& operator<<(obstream& out, const RGSFractalSettings& settings);
  friend ibstream& operator>>(ibstream& in, RGSFractalSettings& settings);

 private:
  zvFixed mHurstExponent;
  zvFixed mHurstScale;
  zvFixed mMaxOffset;
  uint32_t mID;
  ZVString mName;
};

// The stored form; errors are the stream's (GetError).
obstream& operator<<(obstream& out, const RGSFractalSettings& settings);
ibstream& operator>>(ibstream& in, RGSFractalSettings& settings);
