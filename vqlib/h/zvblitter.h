#pragma once
// The blitter set-up and the blit tables: which routine draws a source of
// one pixel format into a destination of another, by how the source is
// stored (solid rows, rows with a transparent value, packed runs at full or
// half size) and by the draw effect (plain copy, shadow, translucency,
// per-colour translucency). ZVPixSprite::Draw and ZVOffport::BlitLow pick
// their routine here; the routines themselves are in zvblitters.h.
//
// The set-up owns process-wide state: the lookup tables of zvblittables.h,
// the brightness tables of the current colour model (zvcolor.h), the
// scratch block glScratch, the scratch palette gpScratchPalette and the draw
// clip stack (dclip.h). ZVBlitter_Init builds them once, after the display
// format is known; ZVBlitter_Shutdown frees them. Drawing thread only.

#include <array>
#include <cstdint>

#include "zvblitters.h"

class ZVPalette;

// ---- scratch block
// At least kZVScratchWords 32-bit words, or null before it is made.
constexpr int32_t kZVScratchWords = 4096;
extern uint32_t* glScratch;

// glScratch, made from the memory pool when missing (null when refused),
// so the palette can build its inverse map before the set-up has run.
uint32_t* ZVBlitter_GetScratch();
// Returns glScratch to the pool (the set-up's shut-down).
void ZVBlitter_FreeScratch();

// ---- scratch palette
// 256 colours that blits convert a palette in when they must not change the
// palette itself. Owned by the set-up; null before ZVBlitter_Init.
extern ZVPalette* gpScratchPalette;
// gpScratchPalette, made when missing (null when memory is refused), so a
// draw before the set-up still has one.
ZVPalette* ZVBlitter_GetScratchPalette();

// ---- set-up
// Once per process (later calls do nothing until ZVBlitter_Shutdown): the
// colour model (colourModel above 0, else 1), the percentage, darkness and
// lightness tables, the two 16-bit channel tables for the display format
// (gpUsePixFmt, else glUsePixFormat) with 31 levels, glScratch, the draw
// clip stack and the scratch palette. The first argument is not used. A
// table that cannot be allocated stays missing (its blits draw nothing).
void ZVBlitter_Init(unsigned long unused, int32_t colourModel);
// Frees all of the above and clears the initialised flag (the colour model
// stays recorded).
void ZVBlitter_Shutdown();
bool ZVBlitter_IsInitialized();
// 2 builds the brightness tables for HSL, 3 for HSB, any other value for
// HSV (recorded as 1); asking for the model in force does nothing.
void ZVBlitter_SetColorModel(int32_t model);
// The model in force: 1 HSV, 2 HSL, 3 HSB, 0 before the first call.
int32_t ZVBlitter_GetColorModel();

// ---- format pairs
// The row of the blit tables for a source and destination format code, or
// kZVNoBlitter. Rows 1 to 3 are the palette rows: an 8-bit source drawn
// into 1-5-5-5, 5-6-5 or 4-4-4-4 through a 16-bit colour array.
//   source \ dest  1   2   3   4   5   7
//   1 (8-bit)      0   1   2   -   -   3
//   2 (1-5-5-5)    -   4   5   -   -   6
//   3 (5-6-5)      -   7   8   -   -   9
//   4 (24-bit)     -   -   -  13   -   -
//   5 (32-bit)     -   -   -   -  14   -
//   7 (4-4-4-4)    -  10  11   -   -  12
// Codes outside 0-7 (the movie pictures' format -1 among them) have none.
constexpr int32_t kZVNoBlitter = 1000;
int32_t ZVBlitter_GetBlitIndex(int32_t sourceFormat, int32_t destinationFormat);
inline bool ZVBlitter_IsPaletteRow(int32_t index) { return index >= 1 && index <= 3; }

// 8, 16, 24 or 32 for 1-4 bytes per pixel, otherwise the display's depth.
int32_t DepthFromBytesPer(int32_t bytes);

// ---- blit tables
constexpr int32_t kZVBlitRows = 15;
constexpr int32_t kZVBlitEffects = 9;  // draw-effect kinds 0 to 8

// One entry: the routine for one format pair and effect, in the form its
// table and row call it; an entry with no routine draws nothing.
//   solid and transparent tables: rows (same format, widths in bytes) or
//     rows816 (palette rows, widths in pixels);
//   packed-run tables: runs, runs816 or, for effect 8, runs816T.
struct ZVBlitEntry {
  ZVRowBlitProc rows = nullptr;
  ZVRowBlit816Proc rows816 = nullptr;
  ZVPRBlitProc runs = nullptr;
  ZVPRBlit816Proc runs816 = nullptr;
  ZVPRBlit816TProc runs816T = nullptr;
  bool Empty() const { return !rows && !rows816 && !runs && !runs816 && !runs816T; }
};
using ZVBlitTable = std::array<std::array<ZVBlitEntry, kZVBlitEffects>, kZVBlitRows>;

// Effect columns: 0 plain copy; 1 shadow (shadow pixels darken by one of
// eight levels); 5 uniform translucency at the current percentage level; 7
// shadow and highlight; 8 translucency per palette colour. Columns 2, 3, 4
// and 6 hold only routines that draw nothing.
extern const ZVBlitTable zvBlitTblSolid_Scale1;        // sprite kind 1, offport copies
extern const ZVBlitTable zvBlitTblTransparent_Scale1;  // sprite kind 2, transparent copies
extern const ZVBlitTable zvBlitTblPRLE_Scale1;         // packed runs, full size
extern const ZVBlitTable zvBlitTblPRLE_Scale2;         // packed runs, half size
// Entry (kind - 1) + 3 × scale belongs to sprite kind 1-3 at scale level
// 0 or 1: solid, transparent, packed, none, none, packed half size. Solid
// and transparent sprites use the full-size tables at both scales.
extern const ZVBlitTable* const zvBlitTables[6];
