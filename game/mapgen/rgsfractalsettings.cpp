/*
 * Keeps a Hurst exponent H with the scale 2^(-H/2) that belongs to it, beside a maximum offset, an
 * identifier and a name. The scale comes from a table of decimal texts, one per hundredth of H,
 * parsed into fixed point at each lookup. The constructors and SetHurstExponent derive it through
 * ScaleForExponent, so the two values change together, while the stream reader takes both as
 * stored.
 */
#include "rgsfractalsettings.h"

#include "bstream.h"
#include "zvfourcc.h"

namespace {

// 2^(-i/200) to six decimals for i = 0 .. 101, as the released data were
// made: entries 66, 74, 75, 83 and 101 stand one unit higher in the last
// place than rounding gives, and the maps depend on them, so they stay.
// Plain constant text, so no start-up order can find it unbuilt.
constexpr const char* kScaleTexts[RGSFractalSettings::kScaleTextCount] = {
    "1.000000", "0.996540", "0.993092", "0.989657", "0.986233", "0.982821",
    "0.979420", "0.976032", "0.972655", "0.969290", "0.965936", "0.962594",
    "0.959264", "0.955945", "0.952638", "0.949342", "0.946058", "0.942785",
    "0.939523", "0.936272", "0.933033", "0.929805", "0.926588", "0.923382",
    "0.920188", "0.917004", "0.913831", "0.910670", "0.907519", "0.904379",
    "0.901250", "0.898132", "0.895025", "0.891929", "0.888843", "0.885768",
    "0.882703", "0.879649", "0.876606", "0.873573", "0.870551", "0.867539",
    "0.864537", "0.861546", "0.858565", "0.855595", "0.852635", "0.849685",
    "0.846745", "0.843816", "0.840896", "0.837987", "0.835088", "0.832199",
    "0.829320", "0.826450", "0.823591", "0.820742", "0.817902", "0.815072",
    "0.812252", "0.809442", "0.806642", "0.803851", "0.801070", "0.798298",
    "0.795537", "0.792784", "0.790041", "0.787308", "0.784584", "0.781870",
    "0.779165", "0.776469", "0.773783", "0.771106", "0.768438", "0.765779",
    "0.763130", "0.760489", "0.757858", "0.755236", "0.752623", "0.750020",
    "0.747425", "0.744839", "0.742262", "0.739694", "0.737135", "0.734584",
    "0.732043", "0.729510", "0.726986", "0.724471", "0.721965", "0.719467",
    "0.716978", "0.714497", "0.712025", "0.709562", "0.707107", "0.704661",
};
static_assert(sizeof(kScaleTexts) / sizeof(kScaleTexts[0]) == RGSFractalSettings::kScaleTextCount);

zvFixed FromText(const char* text) {
  zvFixed value;
  value = ZVString(text);
  return value;
}

// 1.0 in 16.16 fixed point, so 0x8000 is 0.5.
constexpr int32_t kOne = 0x10000;

}  // namespace

const char* RGSFractalSettings::ScaleText(int32_t index) {
  if (index < 0 || index >= kScaleTextCount) return nullptr;
  return kScaleTexts[index];
}

// An exponent of 0.5 gives index 50 and 0.840896; 1.0 gives index 100 and 0.707107. Entry 101 is
// therefore reached through ScaleText alone.
zvFixed RGSFractalSettings::ScaleForExponent(zvFixed exponent) {
  // Outside [0, 1.0] the index would run past the table.
  const int32_t clamped = exponent.v < 0 ? 0 : (exponent.v > kOne ? kOne : exponent.v);
  // The exponent in hundredths, cut toward minus infinity (0x4A3D, just
  // below 0.29, gives 28).
  const int32_t index = Fixed2Int(FixedMul(clamped, 100 * kOne));
  return FromText(kScaleTexts[index]);
}

// Members initialize in the order the class declares them, so mHurstExponent must stay declared
// ahead of mHurstScale, which is computed from it here.
RGSFractalSettings::RGSFractalSettings()
    : mHurstExponent(FromText("0.5")),
      mHurstScale(ScaleForExponent(mHurstExponent)),
      mMaxOffset(FromText("10.0")),
      mID(ZVMakeID("NONE")),
      mName("none") {}

RGSFractalSettings::RGSFractalSettings(zvFixed hurstExponent, zvFixed maxOffset, uint32_t id, const ZVString& name)
    : mHurstExponent(), mHurstScale(), mMaxOffset(maxOffset), mID(id), mName(name) {
  SetHurstExponent(hurstExponent);
}

RGSFractalSettings::~RGSFractalSettings() = default;

void RGSFractalSettings::SetHurstExponent(zvFixed exponent) {
  // Clamped before it is stored, so the kept exponent is the one the scale belongs to: 0x18000
  // (1.5) becomes 0x10000, with scale 0.707107.
  mHurstExponent.v = exponent.v < 0 ? 0 : (exponent.v > kOne ? kOne : exponent.v);
  mHurstScale = ScaleForExponent(mHurstExponent);
}

bool RGSFractalSettings::SetName(const ZVString& name) {
  mName = name;
  return true;
}

obstream& operator<<(obstream& out, const RGSFractalSettings& settings) {
  out.WriteZVID(settings.mID);
  settings.mName.serialize(out);
  out.WriteNetFP(settings.mHurstExponent);
  out.WriteNetFP(settings.mHurstScale);
  out.WriteNetFP(settings.mMaxOffset);
  return out;
}

// Must keep the field order of operator<<, as the record carries no tags or version. The scale is
// read back, not looked up again.
ibstream& operator>>(ibstream& in, RGSFractalSettings& settings) {
  in.ReadZVID(&settings.mID);
  settings.mName.unserialize(in);
  in.ReadNetFP(&settings.mHurstExponent);
  in.ReadNetFP(&settings.mHurstScale);
  in.ReadNetFP(&settings.mMaxOffset);
  return in;
}
