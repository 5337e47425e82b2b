// Colour conversions, nearest-colour search, the inverse colour map and the
// colour-word helpers.
#include "zvcolor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zvblitter.h"
#include "zvmempool.h"
#include "zvpalette.h"

namespace {

int32_t Sq(int32_t v) { return v * v; }

// (int) of a double, truncated; values out of range saturate and NaN gives
// 0, where a plain conversion would be undefined.
int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

template <class T>
void Put(T* out, T v) {
  if (out) *out = v;
}

}  // namespace

uint32_t RGBToPixel(int32_t format, uint32_t x) {
  switch (format) {
    case 2: return (x >> 9 & 0x7C00) | (x >> 6 & 0x03E0) | (x >> 3 & 0x1F);
    case 3: return (x >> 8 & 0xF800) | (x >> 5 & 0x07E0) | (x >> 3 & 0x1F);
    case 24:
    case 32: return x & 0xFFFFFF;
    default: return 0;
  }
}

// ---- palette search ----------------------------------------------------------------

uint8_t FindColorMatch(uint8_t red, uint8_t green, uint8_t blue, const ZVPalette* palette) {
  if (!palette) return 0;
  int32_t best = 0x7FFFFFFF;
  int32_t result = 0;
  for (int32_t i = 0; i < palette->GetCount(); ++i) {
    const uint8_t* e = palette->GetEntry(i);
    if (e[3] & ZVPalette::kRemapExclude) continue;
    const int32_t d = 3 * Sq(e[0] - red) + 4 * Sq(e[1] - green) + 2 * Sq(e[2] - blue);
    if (d < best) {
      best = d;
      result = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(result);
}

uint8_t FindTransparentColor(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2, int16_t percent,
                             const ZVPalette* palette) {
  auto blend = [percent](int32_t a, int32_t b) { return static_cast<uint8_t>(a + (b - a) * percent / 100); };
  return FindColorMatch(blend(r1, r2), blend(g1, g2), blend(b1, b2), palette);
}

int32_t RGBDistance(uint32_t c1, uint32_t c2) {
  const int32_t dr = static_cast<int32_t>((c1 >> 16) & 0xFF) - static_cast<int32_t>((c2 >> 16) & 0xFF);
  const int32_t dg = static_cast<int32_t>((c1 >> 8) & 0xFF) - static_cast<int32_t>((c2 >> 8) & 0xFF);
  const int32_t db = static_cast<int32_t>(c1 & 0xFF) - static_cast<int32_t>(c2 & 0xFF);
  return 3 * Sq(dr) + 4 * Sq(dg) + 2 * Sq(db);
}

namespace {

// One palette colour against every cell. A cell keeps distance << 8 | index
// of its best colour so far (below 2^26, so signed is safe): the smaller
// word is the nearer colour and, between equals, the lower index, so one
// minimum per cell does the whole comparison and the loop vectorises.
// Cells per channel is a constant for the usual 4 bits.
template <int32_t kCells>
void InvMapColour(int32_t i, int32_t cells, const int32_t* dr, const int32_t* dg, const int32_t* db, int32_t* best) {
  const int32_t n = kCells ? kCells : cells;
  for (int32_t x = 0; x < n; ++x) {
    for (int32_t y = 0; y < n; ++y, best += n) {
      const int32_t rg = (dr[x] + dg[y]) << 8 | i;
      for (int32_t z = 0; z < n; ++z) best[z] = std::min(best[z], rg + (db[z] << 8));
    }
  }
}

}  // namespace

void _MakeInvCMap(int32_t count, const ZVPalette* palette, int32_t bits, uint32_t* distances, uint8_t* map) {
  if (!palette || !distances || !map || bits < 1 || bits > 8) return;
  count = std::min(count, static_cast<int32_t>(ZVPalette::kMaxColors));
  if (count <= 0) return;
  const int32_t cells = 1 << bits;  // per channel
  const int32_t k = 8 - bits;
  const int32_t half = (1 << k) / 2;
  // Squared distances of one channel value to every cell centre of that
  // channel; the sums are exact (at most 3 · 255², so 18 bits), so the map
  // matches a plain search.
  const int32_t total = cells * cells * cells;
  // The word for "no colour yet" loses to any distance.
  int32_t* best = reinterpret_cast<int32_t*>(distances);
  std::fill(best, best + total, std::numeric_limits<int32_t>::max());
  int32_t dr[256], dg[256], db[256];
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t c = palette->IndexToRGB(i);
    const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    for (int32_t x = 0; x < cells; ++x) {
      const int32_t centre = (x << k) + half;
      dr[x] = Sq(r - centre);
      dg[x] = Sq(g - centre);
      db[x] = Sq(b - centre);
    }
    if (cells == 16) {
      InvMapColour<16>(i, cells, dr, dg, db, best);
    } else {
      InvMapColour<0>(i, cells, dr, dg, db, best);
    }
  }
  for (int32_t c = 0; c < total; ++c) map[c] = static_cast<uint8_t>(best[c]);
}

void MakeInvCMap(const ZVPalette* palette, uint8_t* map) {
  uint32_t* scratch = ZVBlitter_GetScratch();
  if (scratch) _MakeInvCMap(254, palette, 4, scratch, map);
}

// ---- colour spaces -----------------------------------------------------------------

void RGBToHSL(double red, double green, double blue, double* hue, double* saturation, double* lightness) {
  const double max = std::max({red, green, blue});
  const double min = std::min({red, green, blue});
  const double l = (max + min) * 0.5;
  Put(lightness, l);
  if (max == min) {
    Put(saturation, 0.0);
    Put(hue, 0.0);
    return;
  }
  const double d = max - min;
  Put(saturation, l <= 0.5 ? d / (max + min) : d / (2.0 - (max + min)));
  double h;
  if (red == max) {
    h = (green - blue) / d;
  } else if (green == max) {
    h = 2.0 + (blue - red) / d;
  } else {
    h = 4.0 + (red - green) / d;
  }
  h *= 60.0;
  if (h < 0.0) h += 360.0;
  Put(hue, h);
}

void HSLToRGB(double hue, double saturation, double lightness, double* red, double* green, double* blue) {
  const double v = lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
  if (v == 0.0) {
    Put(red, lightness);
    Put(green, lightness);
    Put(blue, lightness);
    return;
  }
  const double m = 2.0 * lightness - v;
  double h = hue * (1.0 / 60.0);
  if (h == 6.0) h = 0.0;  // a full turn is red again
  // Outside [0, 360] (or NaN) no sextant applies; checked before the
  // conversion to int, which would be undefined for huge values.
  if (!(h >= 0.0 && h < 6.0)) return;
  const int sextant = static_cast<int>(h);
  const double f = h - sextant;
  const double vsf = v * ((v - m) / v) * f;
  const double mid1 = v - vsf;
  const double mid2 = m + vsf;
  double r, g, b;
  switch (sextant) {
    case 0: r = v, g = mid2, b = m; break;
    case 1: r = mid1, g = v, b = m; break;
    case 2: r = m, g = v, b = mid2; break;
    case 3: r = m, g = mid1, b = v; break;
    case 4: r = mid2, g = m, b = v; break;
    default: r = v, g = m, b = mid1; break;
  }
  Put(red, r);
  Put(green, g);
  Put(blue, b);
}

void RGBToHSB(int32_t red, int32_t green, int32_t blue, float* hue, float* saturation, float* brightness) {
  const int32_t max = std::max({red, green, blue});
  const int32_t min = std::min({red, green, blue});
  Put(brightness, static_cast<float>(max) * (1.0f / 255.0f));
  const float s = max != 0 ? static_cast<float>(max - min) / static_cast<float>(max) : 0.0f;
  Put(saturation, s);
  if (s == 0.0f) {
    Put(hue, 0.0f);
    return;
  }
  const float d = static_cast<float>(max - min);
  const float rc = static_cast<float>(max - red) / d;
  const float gc = static_cast<float>(max - green) / d;
  const float bc = static_cast<float>(max - blue) / d;
  float h;
  if (red == max) {
    h = bc - gc;
  } else if (green == max) {
    h = 2.0f + rc - bc;
  } else {
    h = 4.0f + gc - rc;
  }
  h *= 1.0f / 6.0f;
  if (h < 0.0f) h += 1.0f;
  Put(hue, h);
}

uint32_t HSBToRGB(float hue, float saturation, float brightness, int32_t* red, int32_t* green, int32_t* blue) {
  int32_t r = 0, g = 0, b = 0;
  if (saturation == 0.0f) {
    r = g = b = Trunc(brightness * 255.0f);
  } else {
    float h = hue * 6.0f;
    if (h == 6.0f) h = 0.0f;
    // The sextant is h truncated; outside (-1, 6) there is none (and the
    // conversion would be undefined for huge values).
    if (h > -1.0f && h < 6.0f) {
      const float fl = std::trunc(h);
      const float f = h - fl;
      const float p = brightness * (1.0f - saturation);
      const float q = brightness * (1.0f - saturation * f);
      const float t = brightness * (1.0f - saturation * (1.0f - f));
      float fr, fg, fb;
      switch (static_cast<int>(h)) {
        case 0: fr = brightness, fg = t, fb = p; break;
        case 1: fr = q, fg = brightness, fb = p; break;
        case 2: fr = p, fg = brightness, fb = t; break;
        case 3: fr = p, fg = q, fb = brightness; break;
        case 4: fr = t, fg = p, fb = brightness; break;
        default: fr = brightness, fg = p, fb = q; break;
      }
      r = Trunc(fr * 255.0f);
      g = Trunc(fg * 255.0f);
      b = Trunc(fb * 255.0f);
    }
  }
  Put(red, r);
  Put(green, g);
  Put(blue, b);
  return 0x80000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// ---- colour words ------------------------------------------------------------------

uint32_t GLColorToValue(uint32_t colour, const ZVPalette* palette) {
  if (!(colour & 0x80000000u) || !palette) return colour;
  return FindColorMatch(static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                        static_cast<uint8_t>(colour), palette);
}

uint32_t GLColorToRGB(uint32_t colour, const ZVPalette* palette) {
  if ((colour & 0x80000000u) || !palette) return colour;
  const uint8_t* e = palette->GetEntry(static_cast<int32_t>(colour & 0xFF));
  return 0x80000000u | static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
}

uint32_t GLColorMix(uint32_t colour1, uint32_t colour2, int32_t total, int32_t step) {
  // Wide arithmetic: any step and total give a defined percentage.
  const int64_t percent = total != 0 ? static_cast<int64_t>(step) * 100 / total : 0;
  uint32_t result = 0x80000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int64_t a = (colour1 >> shift) & 0xFF;
    const int64_t b = (colour2 >> shift) & 0xFF;
    const int64_t c = std::clamp<int64_t>(a + (b - a) * percent / 100, 0, 255);
    result |= static_cast<uint32_t>(c) << shift;
  }
  return result;
}

uint32_t* AllocGLColorList(int32_t n) {
  if (n < 0) return nullptr;
  uint32_t* list = static_cast<uint32_t*>(AllocMPPtr(sizeof(uint32_t) * (static_cast<size_t>(n) + 1)));
  if (list) list[0] = static_cast<uint32_t>(n);
  return list;
}
