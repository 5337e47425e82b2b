#pragma once
// The blitters: the innermost drawing routines. Each copies or blends an
// already clipped block of rows from a source into a destination, with no
// clipping, locking or dispatch of its own (the sprite dispatch and the
// offport code clip once and pick a routine by format pair and effect).
//
// Packed-run (PRLE) sprite data, in memory in host byte order:
//   row offset table   4 bytes × height: offset from the data's start to the
//                      row's first run header (unsigned 32-bit)
//   runs               end (16 bits: the column past the run's last pixel),
//                      count (16 bits: bit 15 marks the row's last run, bits
//                      0-14 the pixel count), then count pixels (8-bit
//                      indexes or 16-bit values); the next header follows the
//                      last pixel without alignment.
// Runs of a row rise in column and do not overlap; every row has at least
// one run, and a run other than the last has at least one pixel. Columns no
// run covers are transparent. The routines trust this structure: data from
// a file must have been checked by its loader.
//
// Shadow pixels: 8-bit indexes 247-254 (and 255 in packed runs) may darken
// or lighten what lies beneath instead of drawing a colour. A packed run
// whose first drawn pixel is above 246 is a shadow run, all its drawn pixels
// shadow pixels: index i selects table (i + 1) & 7 of the large darkness
// tables (effect 1) or of the small effect tables (effect 7). Effects 5 and
// 8 leave shadow runs out; effect 0 draws them as colours. Transparent
// values: index 255 in 8-bit transparent rows, 0x0101 in 16-bit ones.
//
// Colour arrays are palettes collapsed to the destination's 16-bit format
// (ZVPalette::GetColorArray), 256 values indexed by the pixel's index.
//
// Argument conventions:
//   rows: (source, rows, width, source skip, [colours,] destination, row
//     bytes); width and skip count bytes, except in the 8-to-16-bit routines
//     where they count pixels. After a row the source moves on by width +
//     skip, the destination by its row bytes from the row's start.
//   packed runs: (data, first row, first column, rows, width, [colours,]
//     [translucency table,] destination, row bytes); first row and column
//     are the sprite coordinates of the top-left visible pixel, rows and
//     width the visible size, and the destination points where that pixel
//     lands. The half-size members (_Scale_Div2) draw destination pixel
//     (X, Y) from sprite pixel (2·(first column + X), 2·(first row + Y)).
// Zero or negative rows or widths draw nothing. Tables the effects read
// (brightness, darkness, percentage) must be built; a routine finding one
// missing leaves those pixels alone. Drawing thread only.

#include <cstdint>

struct ZVTransparencyIndexTable;

using ZVRowBlitProc = void (*)(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst,
                               int32_t dstRowBytes);
using ZVRowBlit816Proc = void (*)(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip,
                                  const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
using ZVPRBlitProc = void (*)(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                              uint8_t* dst, int32_t dstRowBytes);
using ZVPRBlit816Proc = void (*)(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                                 int32_t width, const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
using ZVPRBlit816TProc = void (*)(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows,
                                  int32_t width, const uint16_t* colours, const ZVTransparencyIndexTable* table,
                                  uint8_t* dst, int32_t dstRowBytes);

// ---- rows
// Byte copy (same format).
void BVCopy(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
// 8-bit to 16-bit: colours[index].
void BCopy816(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, const uint16_t* colours,
              uint8_t* dst, int32_t dstRowBytes);
// 8-bit to 8-bit: every index but 255.
void BTCopy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
// 8-bit to 16-bit: colours[index] for every index but 255.
void BTCopy816(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, const uint16_t* colours,
               uint8_t* dst, int32_t dstRowBytes);
// As BTCopy816, but 247-254 darken the destination (large darkness table
// (index + 1) & 7).
void BT2Copy816(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, const uint16_t* colours,
                uint8_t* dst, int32_t dstRowBytes);
// 16-bit to 16-bit: every value but 0x0101 (width and skip in bytes).
void BTCopy16(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
// 8-bit effects 2, 1, 6, 3, 4, 5: nothing is settled for them, they draw
// nothing.
void BT1Copy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
void BT2Copy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
void BT3Copy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
void BT4Copy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
void BT5Copy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);
void BT6Copy8(const uint8_t* src, int32_t rows, int32_t width, int32_t srcSkip, uint8_t* dst, int32_t dstRowBytes);

// ---- packed runs
// 8-bit to 8-bit and effect 3: nothing is settled for them, they draw
// nothing.
void BPRCopy8(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width, uint8_t* dst,
              int32_t dstRowBytes);
void BPR4Copy816(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                 const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
// 16-bit to the same 16-bit format: the values.
void BPRCopy16(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width, uint8_t* dst,
               int32_t dstRowBytes);
// colours[index], shadow runs included.
void BPRCopy816(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
// Shadow runs darken the destination (large darkness table (index + 1) & 7).
void BPR2Copy816(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                 const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
// Translucent blend with the current percentage level pt16PercentTable into
// 1-5-5-5 (a) or 5-6-5 (b); shadow runs are left out.
void BPR6Copy816a(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                  const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
void BPR6Copy816b(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                  const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
// Shadow runs darken (247-250) or lighten (251-254) with the small effect
// table (index + 1) & 7.
void BPR7Copy816(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                 const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
// As BPR6, with each index's own level from the palette's translucency table.
void BPR8Copy816a(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                  const uint16_t* colours, const ZVTransparencyIndexTable* table, uint8_t* dst,
                  int32_t dstRowBytes);
void BPR8Copy816b(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                  const uint16_t* colours, const ZVTransparencyIndexTable* table, uint8_t* dst,
                  int32_t dstRowBytes);
// Half size, otherwise as their full-size counterparts; the shadow test
// reads a run's first drawn pixel.
void BPR1Copy816_Scale_Div2(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                            const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
void BPR2Copy816_Scale_Div2(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                            const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
void BPR6Copy816a_Scale_Div2(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                             const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
void BPR6Copy816b_Scale_Div2(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                             const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
void BPR7Copy816_Scale_Div2(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                            const uint16_t* colours, uint8_t* dst, int32_t dstRowBytes);
void BPR8Copy816a_Scale_Div2(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                             const uint16_t* colours, const ZVTransparencyIndexTable* table, uint8_t* dst,
                             int32_t dstRowBytes);
void BPR8Copy816b_Scale_Div2(const uint8_t* data, int32_t firstRow, int32_t firstCol, int32_t rows, int32_t width,
                             const uint16_t* colours, const ZVTransparencyIndexTable* table, uint8_t* dst,
                             int32_t dstRowBytes);

// The forms of the hottest routines (packed runs 8 to 16 bits: plain,
// shadow, translucent at one level and half size; fills), lowest to
// highest. Every form draws the same pixels as the portable one.
enum class ZVBlitSIMD : int32_t { kPortable = 0, kSSE2 = 1, kAVX2 = 2, kAVX512 = 3 };
// Sets the highest form the routines may run and answers the previous
// setting. A form the processor lacks is not run: the best form below it
// that the processor has runs instead (ZVBlitters_SIMDInUse). The setting
// starts at kAVX512, so the processor's best form runs; tests and
// benchmarks lower it to run the others.
ZVBlitSIMD ZVBlitters_SetSIMD(ZVBlitSIMD level);
// true: the processor's best form (kAVX512), false: the portable form;
// answers whether the previous setting allowed a processor-specific form.
bool ZVBlitters_SetSIMD(bool on);
// The form that runs now: the setting, capped by the processor.
ZVBlitSIMD ZVBlitters_SIMDInUse();
// The best form this processor has.
ZVBlitSIMD ZVBlitters_BestSIMD();

// ---- other routines
// Fills rows with a 32-bit pattern as whole words; a row's last 1-3 bytes
// take the pattern's low-order bytes (2: its low 16 bits; 1: its low 8
// bits; 3: its low 16 bits, then its low 8 bits).
void BVFill(int32_t rows, int32_t width, uint32_t pattern, uint8_t* dst, int32_t dstRowBytes);
// Within [left, right) × [top, bottom) (bytes across, rows down), every
// position whose partner (x + dx, y + dy) also lies inside receives the
// partner's byte, read before it is overwritten; the band without a partner
// keeps its content.
void ScrollOffport(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dx, int32_t dy, uint8_t* base,
                   int32_t rowBytes);
// Reverses the order of a row's bytes: an 8-bit row read right to left.
void ByteMirror(uint8_t* row, int32_t bytes);
// Darkens (B1) or lightens (B2) every 16-bit pixel with large darkness or
// lightness table `level` (0-7; other levels change nothing). Width in
// pixels.
void B1Effect16(int32_t rows, int32_t width, int32_t level, uint8_t* dst, int32_t dstRowBytes);
void B2Effect16(int32_t rows, int32_t width, int32_t level, uint8_t* dst, int32_t dstRowBytes);
// Blends a constant colour (a 1-5-5-5 or 5-6-5 value) into every pixel with
// the current percentage level, the pixel taking the level's share.
void B3Effect16a(int32_t rows, int32_t width, uint32_t colour, uint8_t* dst, int32_t dstRowBytes);
void B3Effect16b(int32_t rows, int32_t width, uint32_t colour, uint8_t* dst, int32_t dstRowBytes);
