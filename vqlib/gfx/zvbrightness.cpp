// The 16-bit brightness tables of the three colour models, the intensity
// table and colour ramps.
#include <algorithm>
#include <cmath>

#include "zvapp.h"
#include "zvcolor.h"
#include "zvmempool.h"

uint16_t gRGB_HSVTable16[65536];
uint16_t gHSV_RGBTable16[65536];
uint16_t* gRGB_IntenseTable = nullptr;

namespace {

uint32_t sTablesVersion = 0;

// Channels in [0, 1]: value and saturation 0-255, hue in 1/255 turns. A
// reddish colour with more blue than green has a negative hue (down to
// -42); the code packing wraps it to the top of the hue range.
void RGBToHSV(double red, double green, double blue, int32_t* hue, int32_t* saturation, int32_t* value) {
  const double max = std::max({red, green, blue});
  const double min = std::min({red, green, blue});
  *value = static_cast<int32_t>(max * 255.0);
  *saturation = max == 0.0 ? 0 : static_cast<int32_t>((max - min) / max * 255.0);
  if (*saturation == 0) {
    *hue = 0;
    return;
  }
  const double d = max - min;
  double h;
  if (red == max) {
    h = (green - blue) / d;
  } else if (green == max) {
    h = 2.0 + (blue - red) / d;
  } else {
    h = 4.0 + (red - green) / d;
  }
  *hue = static_cast<int32_t>(h / 6.0 * 255.0);
}

// Hue in turns [0, 1], saturation and value in [0, 1]; channels 0-255.
void HSVToRGB(double hue, double saturation, double value, int32_t* red, int32_t* green, int32_t* blue) {
  if (saturation == 0.0) {
    *red = *green = *blue = static_cast<int32_t>(value * 255.0);
    return;
  }
  if (hue == 1.0) hue = 0.0;
  const double i = std::floor(hue * 6.0);
  const double f = hue * 6.0 - i;
  const double p = value * (1.0 - saturation);
  const double q = value * (1.0 - saturation * f);
  const double t = value * (1.0 - saturation * (1.0 - f));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(i)) {
    case 0: r = value, g = t, b = p; break;
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    case 5: r = value, g = p, b = q; break;
    default: break;
  }
  *red = static_cast<int32_t>(r * 255.0);
  *green = static_cast<int32_t>(g * 255.0);
  *blue = static_cast<int32_t>(b * 255.0);
}

// The colour code from 8-bit hue, saturation and brightness: the hue is
// taken modulo 256 (two's complement), so a negative hue wraps to the top.
uint16_t Code(int32_t h, int32_t s, int32_t b) {
  const uint32_t hu = static_cast<uint8_t>(h);
  const uint32_t su = static_cast<uint32_t>(s) & 0xFF;
  const uint32_t bu = static_cast<uint32_t>(b) & 0xFF;
  return static_cast<uint16_t>(((hu << 8) & 0xF800) | ((su << 3) & 0xFFC0) | (bu >> 2));
}

// A pixel of the table format from 8-bit channels.
uint16_t Pack(bool is555, int32_t r, int32_t g, int32_t b) {
  const uint32_t R = static_cast<uint32_t>(r) & 0xFF, G = static_cast<uint32_t>(g) & 0xFF,
                 B = static_cast<uint32_t>(b) & 0xFF;
  if (is555) return static_cast<uint16_t>(((R << 7) & 0xFC00) | ((G << 2) & 0xFFE0) | (B >> 3));
  return static_cast<uint16_t>(((R << 8) & 0xF800) | ((G << 3) & 0xFFE0) | (B >> 3));
}

// Runs the two loops of one model. forward (r5, g, b5) gives the code of a
// pixel from its channels (green 5 or 6 bits); reverse (i, j, k) the 8-bit
// channels of code i << 11 | j << 6 | k.
template <class Forward, class Reverse>
void BuildTables(Forward forward, Reverse reverse) {
  if (glUsePixDepth != 16) return;
  const bool is555 = glUsePixFormat == 2;
  const int32_t greens = is555 ? 32 : 64;
  for (int32_t r = 0; r < 32; ++r) {
    for (int32_t g = 0; g < greens; ++g) {
      for (int32_t b = 0; b < 32; ++b) {
        const uint16_t code = forward(r, g, b, is555);
        const uint32_t p = is555 ? (r << 10 | g << 5 | b) : (r << 11 | g << 5 | b);
        gRGB_HSVTable16[p] = code;
        // The alpha bit of a 1-5-5-5 pixel does not change its colour: a
        // pixel with bit 15 set must not darken into the colour of code 0.
        if (is555) gRGB_HSVTable16[p | 0x8000] = code;
      }
    }
  }
  for (int32_t i = 0; i < 32; ++i) {
    for (int32_t j = 0; j < 32; ++j) {
      for (int32_t k = 0; k < 64; ++k) {
        int32_t R, G, B;
        reverse(i, j, k, &R, &G, &B);
        gHSV_RGBTable16[i << 11 | j << 6 | k] = Pack(is555, R, G, B);
      }
    }
  }
  ++sTablesVersion;
}

int32_t Trunc(double v) {
  if (!(v > -2147483648.0 && v < 2147483647.0)) return 0;
  return static_cast<int32_t>(v);
}

}  // namespace

uint32_t ZVBrightnessTablesVersion() { return sTablesVersion; }

void InitPixel16BrightnessAdjustmentTable_HSV() {
  BuildTables(
      [](int32_t r, int32_t g, int32_t b, bool is555) {
        const double gs = is555 ? (g << 3) / 256.0 : (g << 2) / 256.0;
        int32_t h, s, v;
        RGBToHSV((r << 3) / 256.0, gs, (b << 3) / 256.0, &h, &s, &v);
        return Code(h, s, v);
      },
      [](int32_t i, int32_t j, int32_t k, int32_t* R, int32_t* G, int32_t* B) {
        HSVToRGB((i << 3) / 256.0, (j << 3) / 256.0, (k << 2) / 256.0, R, G, B);
      });
}

void InitPixel16BrightnessAdjustmentTable_HSL() {
  BuildTables(
      [](int32_t r, int32_t g, int32_t b, bool is555) {
        const double gs = is555 ? g * 0.03225806451612903 : g * 0.015873015873015872;
        double h, s, l;
        RGBToHSL(r * 0.03225806451612903, gs, b * 0.03225806451612903, &h, &s, &l);
        return Code(Trunc(h * 0.7083333333333334), Trunc(s * 255.0), Trunc(l * 255.0));
      },
      [](int32_t i, int32_t j, int32_t k, int32_t* R, int32_t* G, int32_t* B) {
        double r = 0, g = 0, b = 0;
        HSLToRGB(i * 11.612903225806452, j * 0.03225806451612903, k * 0.015873015873015872, &r, &g, &b);
        *R = Trunc(r * 255.0);
        *G = Trunc(g * 255.0);
        *B = Trunc(b * 255.0);
      });
}

void InitPixel16BrightnessAdjustmentTable_HSB() {
  BuildTables(
      [](int32_t r, int32_t g, int32_t b, bool is555) {
        const int32_t g8 = is555 ? static_cast<int32_t>(g * 8.225806f) : static_cast<int32_t>(g * 4.047619f);
        float h, s, v;
        RGBToHSB(static_cast<int32_t>(r * 8.225806f), g8, static_cast<int32_t>(b * 8.225806f), &h, &s, &v);
        return Code(static_cast<int32_t>(h * 255.0f), static_cast<int32_t>(s * 255.0f),
                    static_cast<int32_t>(v * 255.0f));
      },
      [](int32_t i, int32_t j, int32_t k, int32_t* R, int32_t* G, int32_t* B) {
        HSBToRGB(i * 0.032258064f, j * 0.032258064f, k * 0.015873017f, R, G, B);
      });
}

uint16_t* InitPixel16IntensityTable() {
  if (glUsePixDepth != 16) return gRGB_IntenseTable;
  if (!gRGB_IntenseTable) gRGB_IntenseTable = static_cast<uint16_t*>(AllocMPPtr(0x400000));
  if (!gRGB_IntenseTable) return nullptr;
  const bool is555 = glUsePixFormat == 2;
  const uint32_t pixels = is555 ? 0x8000 : 0x10000;
  for (int32_t level = 0; level < 32; ++level) {
    uint16_t* row = gRGB_IntenseTable + level * 65536;
    const int32_t delta = level - 16;
    for (uint32_t p = 0; p < pixels; ++p) {
      const uint16_t t = gRGB_HSVTable16[p];
      const int32_t b = std::clamp((t & 0x3F) + delta, 0, 63);
      row[p] = gHSV_RGBTable16[(t & 0xFFC0) | b];
      if (is555) row[p | 0x8000] = row[p];  // the alpha bit changes no colour
    }
  }
  return gRGB_IntenseTable;
}

void ColorRamp_Fill(uint16_t* ramp, const uint16_t* colours) {
  if (!ramp || !colours || (glUsePixFormat != 2 && glUsePixFormat != 3)) return;
  const bool is555 = glUsePixFormat == 2;
  const uint32_t redMask = is555 ? 0x7C00 : 0xF800;
  const int32_t redShift = is555 ? 10 : 11;
  const uint32_t greenMask = is555 ? 0x03E0 : 0x07E0;
  const int32_t greenBits = is555 ? 5 : 6;
  for (int32_t i = 0; i < 256; ++i) {
    const uint32_t p = colours[i];
    const int32_t r8 = static_cast<int32_t>((p & redMask) >> redShift << 3);
    const int32_t g8 = static_cast<int32_t>((p & greenMask) >> 5 << (8 - greenBits));
    const int32_t b8 = static_cast<int32_t>((p & 0x1F) << 3);
    double h, s, l;
    RGBToHSL(r8 / 255.0, g8 / 255.0, b8 / 255.0, &h, &s, &l);
    ramp[i * 32] = 0;
    for (int32_t j = 1; j < 32; ++j) {
      const double lj = std::min(1.0, l * 0.03125 * j * 2);
      double r = 0, g = 0, b = 0;
      HSLToRGB(h, s, lj, &r, &g, &b);
      const uint32_t R = static_cast<uint32_t>(std::clamp(Trunc(r * 255.0), 0, 255));
      const uint32_t G = static_cast<uint32_t>(std::clamp(Trunc(g * 255.0), 0, 255));
      const uint32_t B = static_cast<uint32_t>(std::clamp(Trunc(b * 255.0), 0, 255));
      ramp[i * 32 + j] = static_cast<uint16_t>((R >> 3) << redShift | (G >> (8 - greenBits)) << 5 | B >> 3);
    }
  }
}
