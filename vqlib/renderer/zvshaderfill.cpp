// The nine fillers of the four shader classes, all from one template: the
// shading tables, the fill (colour, 8-bit or 16-bit texels), Gouraud or
// flat shading and the z test are compile-time choices, so each filler's
// pixel loop carries only its own work.
//
// Edges and quantities step as unsigned 16.16 words: they wrap instead of
// overflowing, so no vertex data can make the stepping undefined; the
// indexes that reach memory (columns, rows, levels, x range) are clamped or
// masked on their own.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "renderer/zvshader_internal.h"
#include "zvblittables.h"
#include "zvoffport.h"
#include "zvshader.h"

namespace {

// ---- shading tables

// The split byte tables with their join (ZVPixel16SplitLookupTable::Shade),
// the table pointers kept for the triangle.
struct SplitShade {
  const uint32_t* low = nullptr;
  const uint32_t* high = nullptr;
  const uint16_t* join = nullptr;

  bool Load() {
    const ZVPixel16SplitLookupTable* t = gpPixel16SplitLookupTable;
    if (!t || !t->low || !t->high || !t->join || t->levels < 31) return false;
    low = t->low;
    high = t->high;
    join = t->join;
    return true;
  }
  uint16_t operator()(uint32_t x, int32_t level) const {
    return ZVPixel16SplitLookupTable::Shade(low, high, join, x, level);
  }
};

// blue | red | green, each channel scaled on its own. x is a 16-bit value,
// so x >> kRedShift (10 or 11) stays below 64.
template <int kRedShift, uint32_t kGreenMask>
struct SeparateShade {
  const uint16_t* red = nullptr;
  const uint16_t* green = nullptr;
  const uint16_t* blue = nullptr;

  bool Load() {
    const ZVPixel16SeparateLookupTable* t = gpPixel16SeparateLookupTable;
    if (!t || !t->red || !t->green || !t->blue || t->levels < 31) return false;
    red = t->red;
    green = t->green;
    blue = t->blue;
    return true;
  }
  uint16_t operator()(uint32_t x, int32_t level) const {
    const size_t row = static_cast<size_t>(level) * 64;
    return static_cast<uint16_t>(blue[row + (x & 0x1F)] | red[row + (x >> kRedShift)] |
                                 green[row + ((x >> 5) & kGreenMask)]);
  }
};

using Shade555Accurate = SeparateShade<10, 0x1F>;
using Shade565Accurate = SeparateShade<11, 0x3F>;

enum class Fill { kColour, kTexture8, kTexture16 };

// One interpolated quantity: its value on the left edge and its steps per
// row and per pixel, all 16.16.
struct Quantity {
  uint32_t left = 0;
  uint32_t perRow = 0;
  uint32_t perPixel = 0;
};

// q at the top vertex a and the bottom c of the left edge, at the start e0
// and end e1 of the span edge; scale and offset turn it into filler units.
Quantity MakeQuantity(float qa, float qc, float q0, float q1, float inv, float width, float dy, float scale,
                      float offset) {
  const float perPixel = (q1 - q0) / width;
  const float perRow = (qc - qa) * inv;
  Quantity q;
  q.perPixel = static_cast<uint32_t>(ShaderToFixed(perPixel * scale));
  q.perRow = static_cast<uint32_t>(ShaderToFixed(perRow * scale));
  q.left = static_cast<uint32_t>(ShaderToFixed((qa + dy * perRow) * scale + offset));
  return q;
}

// The value at the row's first pixel: left value + FixedMul (prestep, step).
// The prestep stays below 2^32 and the step below 2^31 in magnitude, so the
// 64-bit product cannot overflow.
inline uint32_t AtSpanStart(const Quantity& q, int64_t prestep) {
  return q.left + static_cast<uint32_t>((prestep * static_cast<int32_t>(q.perPixel)) >> 16);
}

template <class Shade, bool kGouraud, Fill kFill, bool kZ>
void FillHalf(const ShaderFlatTriangle* t, const ZVLRect* clipIn, ZVOffport* dest, const ZVShaderZBuffer* zb) {
  constexpr bool kTextured = kFill != Fill::kColour;
  if (!t || !clipIn || !dest || !t->p0 || !t->p1 || !t->p2 || !t->p3) return;
  uint8_t* const base = dest->GetBasePtr();
  if (!base || dest->GetDepth() != 16) return;
  // The prestep bound of AtSpanStart needs coordinates below 2^15.
  if (dest->GetWidth() > 32767 || dest->GetHeight() > 32767) return;

  ZVLRect clip = *clipIn;
  clip.left = std::max(clip.left, 0);
  clip.top = std::max(clip.top, 0);
  clip.right = std::min(clip.right, dest->GetWidth());
  clip.bottom = std::min(clip.bottom, dest->GetHeight());
  if (ZVRect_IsEmpty(clip)) return;
  if constexpr (kZ) {
    if (!zb || !zb->Covers(clip)) return;
  }
  Shade shade;
  if (!shade.Load()) return;

  float uScale = 0.0f, vScale = 0.0f;
  int32_t lastColumn = 0, rowMask = 0, texRowBytes = 0;
  const uint8_t* texels = nullptr;
  const uint16_t* palette = nullptr;
  if constexpr (kTextured) {
    constexpr int32_t kTexelBytes = kFill == Fill::kTexture8 ? 1 : 2;
    texels = t->texturePixels;
    if (!texels || t->textureWidth <= 0 || t->textureHeight <= 0 ||
        static_cast<int64_t>(t->textureWidth) * kTexelBytes > t->textureRowBytes)
      return;
    if constexpr (kFill == Fill::kTexture8) {
      palette = t->palette16;
      if (!palette) return;
    }
    lastColumn = t->textureWidth - 1;
    rowMask = t->textureHeight - 1;
    texRowBytes = t->textureRowBytes;
    uScale = static_cast<float>(lastColumn);
    vScale = static_cast<float>(rowMask);
  }
  constexpr uint32_t kUses = (kTextured ? kShaderTextured : 0u) | (kZ ? kShaderZBuffered : 0u);
  for (const ShaderVertex* p : {t->p0, t->p1, t->p2, t->p3})
    if (!ShaderVertexUsable(*p, kUses, uScale, vScale)) return;

  const ShaderVertex& a = *t->p0;
  const ShaderVertex& b = *t->p1;
  const ShaderVertex& c = *t->p2;
  const ShaderVertex& d = *t->p3;
  const float height = c.y - a.y;
  if (height == 0.0f) return;
  const float inv = 1.0f / height;
  const float dxL = (c.x - a.x) * inv;
  const float dxR = (d.x - b.x) * inv;

  const int32_t yStart = std::max(static_cast<int32_t>(std::ceil(a.y)), clip.top);
  const int32_t yEnd = std::min(static_cast<int32_t>(std::floor(c.y)), clip.bottom - 1);
  if (yEnd < yStart) return;
  const float dy = static_cast<float>(yStart) - a.y;

  // Span gradients come from the half's flat edge of non-zero length.
  const ShaderVertex* e0 = &a;
  const ShaderVertex* e1 = &b;
  if (a.x == b.x) {
    e0 = &c;
    e1 = &d;
  }
  const float width = e1->x - e0->x;
  if (width == 0.0f) return;

  Quantity z, s, u, v;
  if constexpr (kZ) z = MakeQuantity(a.z, c.z, e0->z, e1->z, inv, width, dy, 1.0f, 0.0f);
  if constexpr (kGouraud) s = MakeQuantity(a.shade, c.shade, e0->shade, e1->shade, inv, width, dy, 1.0f, 0.0f);
  if constexpr (kTextured) {
    u = MakeQuantity(a.u, c.u, e0->u, e1->u, inv, width, dy, uScale, 0.5f);
    v = MakeQuantity(a.v, c.v, e0->v, e1->v, inv, width, dy, vScale, 0.5f);
  }
  const int32_t flatLevel = ShaderLevel(static_cast<uint32_t>(ShaderToFixed(a.shade)));
  const uint32_t colour = t->colour & 0xFFFF;  // the tables take 16-bit values
  const uint16_t flatColour = shade(colour, flatLevel);

  uint32_t xl = static_cast<uint32_t>(ShaderToFixed(a.x + dy * dxL));
  uint32_t xr = static_cast<uint32_t>(ShaderToFixed(b.x + dy * dxR));
  const uint32_t stepL = static_cast<uint32_t>(ShaderToFixed(dxL));
  const uint32_t stepR = static_cast<uint32_t>(ShaderToFixed(dxR));
  const int32_t rowBytes = dest->GetRowbytes();
  uint8_t* row = base + static_cast<ptrdiff_t>(yStart) * rowBytes;
  int32_t* zrow = nullptr;
  if constexpr (kZ) zrow = zb->entries + static_cast<ptrdiff_t>(yStart) * zb->pitch;

  for (int32_t y = yStart; y <= yEnd; ++y) {
    const int32_t lx = static_cast<int32_t>(xl);
    const int32_t xs = std::max(static_cast<int32_t>((static_cast<int64_t>(lx) + 0xFFFF) >> 16), clip.left);
    const int32_t xe = std::min(static_cast<int32_t>(xr) >> 16, clip.right - 1);
    if (xs <= xe) {
      const int32_t n = xe - xs + 1;
      uint16_t* out = reinterpret_cast<uint16_t*>(row) + xs;
      if constexpr (!kZ && !kTextured && !kGouraud) {
        std::fill_n(out, n, flatColour);
      } else {
        const int64_t prestep = static_cast<int64_t>(xs) * 65536 - lx;
        uint32_t zq = 0, sq = 0, uq = 0, vq = 0;
        if constexpr (kZ) zq = AtSpanStart(z, prestep);
        if constexpr (kGouraud) sq = AtSpanStart(s, prestep);
        if constexpr (kTextured) {
          uq = AtSpanStart(u, prestep);
          vq = AtSpanStart(v, prestep);
        }
        int32_t* zp = nullptr;
        if constexpr (kZ) zp = zrow + xs;
        // Quantities are affine along the span, so its two ends tell whether
        // any pixel needs its column or level clamped; most spans need
        // neither and take the loop without the clamps.
        auto inRange = [n](uint32_t q, uint32_t step, int64_t low, int64_t high) {
          const int64_t first = static_cast<int32_t>(q);
          const int64_t last = first + static_cast<int64_t>(n - 1) * static_cast<int32_t>(step);
          return first >= low && first <= high && last >= low && last <= high;
        };
        bool exact = true;
        if constexpr (kTextured)
          exact = inRange(uq, u.perPixel, 0, (static_cast<int64_t>(lastColumn) << 16) | 0xFFFF);
        if constexpr (kGouraud) exact = exact && inRange(sq, s.perPixel, 1, 0x20000);
        auto pixels = [&](auto clamped) {
          for (int32_t i = 0; i < n;
               ++i, zq += z.perPixel, sq += s.perPixel, uq += u.perPixel, vq += v.perPixel) {
            if constexpr (kZ) {
              const int32_t depth = static_cast<int32_t>(zq);
              if (depth >= zp[i]) continue;
              zp[i] = depth;
            }
            uint32_t texel = colour;
            if constexpr (kTextured) {
              int32_t column = static_cast<int32_t>(uq) >> 16;
              if constexpr (clamped()) column = std::clamp(column, 0, lastColumn);
              const int32_t texRow = (static_cast<int32_t>(vq) >> 16) & rowMask;
              const uint8_t* at = texels + static_cast<ptrdiff_t>(texRow) * texRowBytes;
              if constexpr (kFill == Fill::kTexture8) {
                texel = palette[at[column]];
              } else {
                uint16_t w;
                std::memcpy(&w, at + 2 * column, 2);
                texel = w;
              }
            }
            if constexpr (kGouraud) {
              const int32_t level =
                  clamped() ? ShaderLevel(sq) : static_cast<int32_t>(static_cast<int32_t>(sq - 1u) >> 12);
              out[i] = shade(texel, level);
            } else if constexpr (kTextured) {
              out[i] = shade(texel, flatLevel);
            } else {
              out[i] = flatColour;
            }
          }
        };
        if (exact)
          pixels(std::false_type{});
        else
          pixels(std::true_type{});
      }
    }
    xl += stepL;
    xr += stepR;
    z.left += z.perRow;
    s.left += s.perRow;
    u.left += u.perRow;
    v.left += v.perRow;
    row += rowBytes;
    if constexpr (kZ) zrow += zb->pitch;
  }
}

}  // namespace

// Each class's nine fillers: slot by slot, the template with its choices.
#define ZV_DEFINE_FILLERS(Class, Shade)                                                                      \
  void Class::DrawGTFlatTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) {    \
    FillHalf<Shade, true, Fill::kTexture8, false>(t, clip, dest, nullptr);                                   \
  }                                                                                                          \
  void Class::DrawGTFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) {     \
    FillHalf<Shade, true, Fill::kTexture16, false>(t, clip, dest, nullptr);                                  \
  }                                                                                                          \
  void Class::DrawFTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,  \
                                        const ZVShaderZBuffer* z) {                                          \
    FillHalf<Shade, false, Fill::kTexture8, true>(t, clip, dest, z);                                         \
  }                                                                                                          \
  void Class::DrawFTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,   \
                                       const ZVShaderZBuffer* z) {                                           \
    FillHalf<Shade, false, Fill::kTexture16, true>(t, clip, dest, z);                                        \
  }                                                                                                          \
  void Class::DrawFCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,  \
                                        const ZVShaderZBuffer* z) {                                          \
    FillHalf<Shade, false, Fill::kColour, true>(t, clip, dest, z);                                           \
  }                                                                                                          \
  void Class::DrawGCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,  \
                                        const ZVShaderZBuffer* z) {                                          \
    FillHalf<Shade, true, Fill::kColour, true>(t, clip, dest, z);                                            \
  }                                                                                                          \
  void Class::DrawGTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,  \
                                        const ZVShaderZBuffer* z) {                                          \
    FillHalf<Shade, true, Fill::kTexture8, true>(t, clip, dest, z);                                          \
  }                                                                                                          \
  void Class::DrawGTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,   \
                                       const ZVShaderZBuffer* z) {                                           \
    FillHalf<Shade, true, Fill::kTexture16, true>(t, clip, dest, z);                                         \
  }                                                                                                          \
  void Class::DrawFCFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) {     \
    FillHalf<Shade, false, Fill::kColour, false>(t, clip, dest, nullptr);                                    \
  }

ZV_DEFINE_FILLERS(ZVSoftwareShader_555, SplitShade)
ZV_DEFINE_FILLERS(ZVSoftwareShader_565, SplitShade)
ZV_DEFINE_FILLERS(ZVSoftwareShader_555_AccurateColor, Shade555Accurate)
ZV_DEFINE_FILLERS(ZVSoftwareShader_565_AccurateColor, Shade565Accurate)
