// Raster primitives: every shape is a set of clipped rectangle fills.
#include "zvraster.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dclip.h"
#include "zvblittables.h"
#include "zvblitters.h"
#include "zvoffport.h"

namespace {

// Fills rows × pixels at dst with one pixel value of the given depth. The
// 32-bit pattern of BVFill fits 8, 16 and 32 bits; 24-bit pixels are laid
// down three bytes each (the pattern would not line up with them).
void FillPixels(uint8_t* dst, int32_t rows, int32_t pixels, int32_t depth, uint32_t value, int32_t rowBytes) {
  switch (depth) {
    case 8:
      // The multiplication repeats the byte in all four positions: 0x1F becomes 0x1F1F1F1F. BVFill
      // takes its width in bytes, hence the factors 2 and 4 in the deeper cases.
      BVFill(rows, pixels, (value & 0xFF) * 0x01010101u, dst, rowBytes);
      break;
    case 16:
      BVFill(rows, pixels * 2, (value & 0xFFFF) * 0x00010001u, dst, rowBytes);
      break;
    case 24: {
      // Holds four 24-bit pixels, low byte first. A row of ten pixels takes two copies of 12 bytes
      // and a last one of 6.
      uint8_t four[12];
      for (int i = 0; i < 4; ++i) {
        four[3 * i] = static_cast<uint8_t>(value);
        four[3 * i + 1] = static_cast<uint8_t>(value >> 8);
        four[3 * i + 2] = static_cast<uint8_t>(value >> 16);
      }
      for (int32_t y = 0; y < rows; ++y, dst += rowBytes) {
        uint8_t* d = dst;
        int32_t n = pixels;
        for (; n >= 4; n -= 4, d += 12) std::memcpy(d, four, 12);
        std::memcpy(d, four, static_cast<size_t>(n) * 3);
      }
      break;
    }
    case 32:
      BVFill(rows, pixels * 4, value, dst, rowBytes);
      break;
    default:
      break;
  }
}

// The area clipped to the draw clip and the active offport; false when
// nothing is left or nothing is active.
bool ClipActive(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
  // The arguments are narrowed in place, so callers go on with the clipped rectangle. Right and
  // bottom are exclusive.
  if (!gpActiveOffport || !_dbase) return false;
  left = std::max({left, _dcleft, 0});
  top = std::max({top, _dctop, 0});
  right = std::min({right, _dcright, gOffportWidth});
  bottom = std::min({bottom, _dcbottom, gOffportHeight});
  return left < right && top < bottom;
}

// Calls span(left, top, right, bottom) for the merged spans of a line.
template <class Span>
void LineSpans(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Span span) {
  // Coordinates are cut to 16 bits, so 70000 becomes 4464. This also keeps the error terms below
  // well within 32 bits.
  x1 = static_cast<int16_t>(x1), y1 = static_cast<int16_t>(y1);
  x2 = static_cast<int16_t>(x2), y2 = static_cast<int16_t>(y2);
  if (x1 == x2) {
    span(x1, std::min(y1, y2), x1 + 1, std::max(y1, y2) + 1);
    return;
  }
  if (y1 == y2) {
    span(std::min(x1, x2), y1, std::max(x1, x2) + 1, y1 + 1);
    return;
  }
  const int32_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  if (dx >= dy) {
    // Walking from left to right in every case makes a line cover the same pixels whichever end is
    // given first.
    if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
    const int32_t step = y2 > y1 ? 1 : -1;
    // A span is emitted only when y changes. From (0,0) to (4,2) err starts at 0, and the spans
    // cover column 0 in row 0, columns 1 to 2 in row 1 and columns 3 to 4 in row 2.
    int32_t err = 2 * dy - dx, y = y1, from = x1;
    for (int32_t x = x1 + 1; x <= x2; ++x) {
      if (err >= 0) {
        span(from, y, x, y + 1);
        y += step;
        from = x;
        err += 2 * (dy - dx);
      } else {
        err += 2 * dy;
      }
    }
    // The loop emits a span only at a step, so the last stretch, end point included, is still due
    // here.
    span(from, y, x2 + 1, y + 1);
  } else {
    // Steep lines use the same method with the axes exchanged, giving vertical spans one pixel
    // wide.
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int32_t step = x2 > x1 ? 1 : -1;
    int32_t err = 2 * dx - dy, x = x1, from = y1;
    for (int32_t y = y1 + 1; y <= y2; ++y) {
      if (err >= 0) {
        span(x, from, x + 1, y);
        x += step;
        from = y;
        err += 2 * (dx - dy);
      } else {
        err += 2 * dx;
      }
    }
    span(x, from, x + 1, y2 + 1);
  }
}

void Pixel(int32_t x, int32_t y, uint32_t colour) { DRect(x, y, x + 1, y + 1, colour); }

}  // namespace

// Does no range check: the address is usable only for a point on the surface, which DRect ensures
// by clipping first. Without a base it is null.
void BSetPoint(int32_t x, int32_t y) {
  _dpoint = _dbase ? _dbase + static_cast<int64_t>(y) * _dincr + static_cast<int64_t>(x) * _dbytesper : nullptr;
  _dx = x;
  _dy = y;
}

void DRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  if (!ClipActive(left, top, right, bottom)) return;
  // A set top bit marks a colour to be converted for the surface; any other value is written as a
  // ready pixel.
  if (colour & 0x80000000u) colour = RGBToPixel(gpActiveOffport, colour);
  BSetPoint(left, top);
  FillPixels(_dpoint, bottom - top, right - left, _dbytesper * 8, colour, _dincr);
}

void DFrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) {
  // Each edge is clipped by itself, so a partly hidden frame gets no false edge along the clip
  // border. Corners are painted twice with the same colour.
  DRect(left, top, right, top + 1, colour);
  DRect(right - 1, top, right, bottom, colour);
  DRect(left, bottom - 1, right, bottom, colour);
  DRect(left, top, left + 1, bottom, colour);
}

void DEffectRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value, uint32_t colour,
                 int32_t kind) {
  if (!ClipActive(left, top, right, bottom)) return;
  BSetPoint(left, top);
  const int32_t rows = bottom - top, width = right - left;
  if (_dbytesper == 1) {
    // For kind 0 the value is written as a ready pixel, without the conversion DRect does. Other
    // kinds do nothing on an 8-bit surface.
    if (kind == 0) FillPixels(_dpoint, rows, width, 8, value, _dincr);
    return;
  }
  if (_dbytesper != 2) return;
  switch (kind) {
    case 0:
      FillPixels(_dpoint, rows, width, 16, value, _dincr);
      break;
    case 1:
      B1Effect16(rows, width, static_cast<int32_t>(value), _dpoint, _dincr);
      break;
    case 2:
      B2Effect16(rows, width, static_cast<int32_t>(value), _dpoint, _dincr);
      break;
    case 3:
      // Values 0 to 10 select tables 1 to 11, and anything larger also gives 11. The table is a
      // global, so it has to be set before the blitter is called.
      pt16PercentTable = ZVPercentTable16(static_cast<int32_t>(std::min<uint32_t>(value, 10) + 1));
      if (gpActiveOffport->GetPixFormat() == 2) {
        B3Effect16a(rows, width, colour, _dpoint, _dincr);
      } else {
        B3Effect16b(rows, width, colour, _dpoint, _dincr);
      }
      break;
    default:
      break;
  }
}

void DRectOffport(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour, ZVOffport* o) {
  if (!o || !o->GetBasePtr()) return;
  ZVLRect r{left, top, right, bottom};
  // Clips to the target's own rectangle and leaves the draw globals alone, so it also works on an
  // offport that is not active.
  const ZVLRect clip = o->GetClipRect();
  if (!ZVRect_Clip(&r, &clip)) return;
  if (colour & 0x80000000u) colour = RGBToPixel(o, colour);
  FillPixels(o->GetSurfacePtr(r.left, r.top), r.bottom - r.top, r.right - r.left, o->GetDepth(), colour,
             o->GetRowbytes());
}

void DFrameRectOffport(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour, ZVOffport* o) {
  DRectOffport(left, top, right, top + 1, colour, o);
  DRectOffport(right - 1, top, right, bottom, colour, o);
  DRectOffport(left, bottom - 1, right, bottom, colour, o);
  DRectOffport(left, top, left + 1, bottom, colour, o);
}

void DLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  LineSpans(x1, y1, x2, y2, [colour](int32_t l, int32_t t, int32_t r, int32_t b) { DRect(l, t, r, b, colour); });
}

void DEffectLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, uint32_t colour, int32_t kind) {
  // The spans of a line never overlap, so the effect reaches each pixel once.
  LineSpans(x1, y1, x2, y2, [=](int32_t l, int32_t t, int32_t r, int32_t b) {
    DEffectRect(l, t, r, b, value, colour, kind);
  });
}

// Takes the centre's Y before its X.
void DCircle(int32_t Y0, int32_t X0, int32_t radius, uint32_t colour) {
  Y0 = static_cast<int16_t>(Y0), X0 = static_cast<int16_t>(X0), radius = static_cast<int16_t>(radius);
  auto eight = [&](int32_t x, int32_t y) {
    Pixel(X0 + y, Y0 + x, colour);
    Pixel(X0 - y, Y0 + x, colour);
    Pixel(X0 + y, Y0 - x, colour);
    Pixel(X0 - y, Y0 - x, colour);
    Pixel(X0 + x, Y0 + y, colour);
    Pixel(X0 - x, Y0 + y, colour);
    Pixel(X0 + x, Y0 - y, colour);
    Pixel(X0 - x, Y0 - y, colour);
  };
  // Walks one eighth of the circle and mirrors each point. For radius 3 the points are (0,3),
  // (1,3) and (2,2), with d going -3, 3, 5. Radius 0 gives a single pixel and a negative radius
  // draws nothing.
  int32_t x = 0, y = radius, d = 3 - 2 * radius;
  while (x < y) {
    eight(x, y);
    if (d < 0) {
      d += 4 * x + 6;
    } else {
      d += 4 * (x - y) + 10;
      --y;
    }
    ++x;
  }
  if (x == y) eight(x, y);
}

void DFCircle(int32_t Y0, int32_t X0, int32_t radius, uint32_t colour) {
  Y0 = static_cast<int16_t>(Y0), X0 = static_cast<int16_t>(X0), radius = static_cast<int16_t>(radius);
  // A row reaches half pixels to either side of the centre column, so it is 2 * half + 1 wide.
  auto row = [&](int32_t y, int32_t half) { DRect(X0 - half, y, X0 + half + 1, y + 1, colour); };
  int32_t i = radius, j = 0, f = 3 - 2 * radius;
  while (j < i) {
    row(Y0 + j, i);
    row(Y0 - j, i);
    if (f < 0) {
      f += 4 * j + 6;
    } else {
      // The outer rows are drawn only when i is about to shrink, by which time j is the widest
      // half-width for them. With radius 3, rows 3 above and below the centre are drawn once, with
      // half-width 1.
      row(Y0 + i, j);
      row(Y0 - i, j);
      f += 4 * (j - i) + 10;
      --i;
    }
    ++j;
  }
  // Where the two counters meet, this pair of rows has not been drawn yet; for radius 3 it is the
  // rows 2 above and below the centre.
  if (j == i) {
    row(Y0 + j, j);
    row(Y0 - j, j);
  }
}
