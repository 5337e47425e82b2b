#pragma once
// Shapes: pictures drawn by code. A ".shape" source names a size, a depth
// (8-bit with the palette or shared "SPLT" palette it uses, or 16-bit
// 5-6-5), a kind (solid, transparent or packed runs), a hot spot and the
// lines that draw it on a memory canvas with the raster primitives. The
// canvas becomes a "TILE" sprite (ZVPixSprite::Serialize) or a whole BMP
// file (ZVPict_BMP_Write).
//
//   size 8 8                 width, height: 1 to 2048
//   depth 8 palette "CUR1"   own copy of that "PALT" of the kit
//   depth 8 splt 300         names that "SPLT" of the kit
//   depth 16                 5-6-5; colours are written 0xRRGGBB
//   kind packed 0            solid | transparent KEY | packed KEY: the
//                            canvas starts as KEY, and pixels still KEY
//                            after drawing are no pixels
//   hotspot 4 4
//   fill C | rect L T R B C | frame L T R B C | line X1 Y1 X2 Y2 C
//   circle X Y R C | disc X Y R C | noise L T R B SEED LOW HIGH
//
// Rectangles exclude their right and bottom edge; lines include both ends.
// Noise gives each pixel of the rectangle (row by row) a value from LOW to
// HIGH (per channel at 16 bits) drawn from GLRandom with that seed, so the
// same source gives the same bytes. A transparent sprite marks its empty
// pixels with the blitters' transparent value (index 255, pixel 0x0101);
// drawing that value is refused, as it would vanish.

#include <cstdint>
#include <string>
#include <vector>

#include "kitform.h"

class KitCanvas;

struct KitShapeOp {
  enum Kind : int32_t { kFill, kRect, kFrame, kLine, kCircle, kDisc, kNoise };
  Kind kind = kFill;
  int32_t line = 0;
  int32_t v[4] = {};  // rectangle or end points, or centre and radius
  uint32_t colour = 0;  // noise: the low value
  uint32_t high = 0;    // noise only
  uint32_t seed = 0;    // noise only
};

struct KitShape {
  enum Palette : int32_t { kNoPalette, kOwnPalette, kSharedPalette };
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  Palette palette = kNoPalette;
  uint32_t paletteID = 0;
  int32_t paletteLine = 0;
  int32_t kind = 1;  // ZVPixSprite::kSolid
  uint32_t key = 0;  // the canvas value of empty pixels (kinds 2 and 3)
  int32_t kindLine = 0;
  int32_t hotSpotX = 0;
  int32_t hotSpotY = 0;
  std::vector<KitShapeOp> ops;
};

// Reads a ".shape" source.
bool KitParseShape(const KitSource& src, KitShape& shape, KitDiag& diag);
// Draws the shape on the canvas (of the shape's size and depth, filled
// with the key, or 0 for solid shapes).
bool KitDrawShape(const KitShape& shape, KitCanvas& canvas, const std::string& file, KitDiag& diag);
// The packed-run pixel block of a canvas in host order: per row one run
// per stretch of pixels other than `key`; an empty row is one run of
// count 0 ending at 0, marked last.
std::vector<uint8_t> KitPackRuns(const KitCanvas& canvas, uint32_t key);

extern const KitForm kKitFormShape;
