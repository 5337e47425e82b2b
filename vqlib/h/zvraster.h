#pragma once
// The raster primitives: filled rectangles, frames, lines and circles, and
// brightness and blend effects over rectangles and lines. All but the two
// ...Offport forms draw into the active offport (zvoffport.h, Activate or
// ZVOffportManager::Push) through its drawing state, clipped once per span
// against the draw clip (dclip.h) and the active offport's size; every
// shape is built from clipped rectangle fills. Without an active offport
// (or one without pixels) nothing is drawn.
//
// Rectangles are left, top, right, bottom, right and bottom exclusive. A
// colour is a pixel value, or RGB when bit 31 is set (converted for the
// target by RGBToPixel). Effect kinds of DEffectRect and DEffectLine:
//   0  fill with the value (low byte at 8 bits, low 16 bits at 16 bits)
//   1  16-bit: darken with large darkness table `value` (0-7)
//   2  16-bit: lighten with large lightness table `value` (0-7)
//   3  16-bit: blend `colour` (a 16-bit pixel) in at percentage level
//      value + 1, so (value + 1) × 10 percent of the result comes from the
//      pixel; the current percentage level stays there afterwards
// Other kinds, and offports of other depths, change nothing.
//
// Drawing thread only: the current point and the percentage level are
// process-wide.

#include <cstdint>

class ZVOffport;

// _dpoint = the address of pixel (x, y) of the active offport; _dx, _dy.
void BSetPoint(int32_t x, int32_t y);
void DRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
// Four one-pixel edges: top, right, bottom, left.
void DFrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
void DEffectRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t value, uint32_t colour,
                 int32_t kind);
// On the given offport, clipped by its clip rectangle; it need not be
// active.
void DRectOffport(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour, ZVOffport* offport);
void DFrameRectOffport(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                       ZVOffport* offport);
// A line including both end points (Bresenham, the x-major form for equal
// steps), drawn as merged spans, each pixel once. Coordinates are 16-bit
// values.
void DLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// The pixels of DLine, each span through DEffectRect.
void DEffectLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t value, uint32_t colour, int32_t kind);
// Midpoint circle outline around (X0, Y0); note the order: row first.
// Centre and radius are 16-bit values (as in DFCircle).
void DCircle(int32_t Y0, int32_t X0, int32_t radius, uint32_t colour);
// Filled circle, same argument order; centre and radius are 16-bit values.
void DFCircle(int32_t Y0, int32_t X0, int32_t radius, uint32_t colour);
