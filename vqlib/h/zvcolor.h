#pragma once
// Colour arithmetic: RGB colours to pixel values, nearest-colour search in a
// palette and the inverse colour map that speeds it up, conversions between
// RGB and the HSL, HSV and HSB colour spaces, the 16-bit brightness tables
// the blitters darken and lighten pixels with, and the colour-word helpers.
//
// Colour word: bit 31 set means RGB 0x80RRGGBB; bit 31 clear a palette index
// in the low 8 bits. Functions that take a bare RGB colour use only its low
// 24 bits. Conversions truncate (they keep the top bits of each channel).
// Nearest-colour searches weigh red, green and blue 3, 4 and 2.
//
// Plain functions; the only state is the global tables below, built once
// and read by the drawing thread.

#include <cstdint>

class ZVPalette;

// ---- colour to pixel
// format 2 (1-5-5-5), 3 (5-6-5), or the bit depths 24 and 32 (the colour's
// low 24 bits); any other value answers 0.
uint32_t RGBToPixel(int32_t format, uint32_t colour);

// ---- palette search (entries read as red, green, blue, flags; flag bit 0
// excludes an entry)
// The nearest entry below the palette's count, the lowest index among
// equals; an exact match ends the search; 0 when none qualifies.
uint8_t FindColorMatch(uint8_t red, uint8_t green, uint8_t blue, const ZVPalette* palette);
// FindColorMatch of first + (second - first) * percent / 100 per channel.
uint8_t FindTransparentColor(uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2, int16_t percent,
                             const ZVPalette* palette);
// 3·Δr² + 4·Δg² + 2·Δb² of two RGB colours.
int32_t RGBDistance(uint32_t colour1, uint32_t colour2);
// Fills the inverse colour map (2^(3·bits) cells, cell index r << 2·bits |
// g << bits | b) with the lowest-indexed entry among the palette's first
// `count` colours nearest (unweighted) to each cell's centre. `distances`
// is work space of as many 32-bit words. bits outside 1 to 8 does nothing.
void _MakeInvCMap(int32_t count, const ZVPalette* palette, int32_t bits, uint32_t* distances, uint8_t* map);
// The 4096-cell map over the first 254 colours with the blitters' scratch
// buffer as work space (nothing happens when that cannot be had).
void MakeInvCMap(const ZVPalette* palette, uint8_t* map);

// ---- colour spaces (null out-pointers are skipped)
// Channels in [0, 1]; hue in degrees [0, 360), saturation and lightness [0, 1].
void RGBToHSL(double red, double green, double blue, double* hue, double* saturation, double* lightness);
// A hue of 360 converts as 0; outside [0, 360] the outputs are left unchanged.
void HSLToRGB(double hue, double saturation, double lightness, double* red, double* green, double* blue);
// Channels 0-255; hue in turns [0, 1), saturation and brightness in [0, 1].
void RGBToHSB(int32_t red, int32_t green, int32_t blue, float* hue, float* saturation, float* brightness);
// Channels 0-255; also answers 0x80000000 | red << 16 | green << 8 | blue.
uint32_t HSBToRGB(float hue, float saturation, float brightness, int32_t* red, int32_t* green, int32_t* blue);

// ---- brightness tables (16-bit displays)
// gRGB_HSVTable16 maps a pixel of the display format to a colour code: hue
// in bits 11-15, saturation 6-10, brightness 0-5 (0-63); gHSV_RGBTable16
// maps a code back to a pixel (1-5-5-5 with bit 15 clear, or 5-6-5). A
// pixel is darkened or lightened as
//   t = gRGB_HSVTable16[p]; p' = gHSV_RGBTable16[(t & 0xFFC0) | newBrightness].
// For 1-5-5-5 a pixel with bit 15 set has the code of the same pixel
// without it.
extern uint16_t gRGB_HSVTable16[65536];
extern uint16_t gHSV_RGBTable16[65536];
// Changes each time the functions below rebuild the two tables, the only
// writers: results derived from the tables are kept while it stays.
uint32_t ZVBrightnessTablesVersion();
// Fill both tables for the display (glUsePixFormat 2: 1-5-5-5, else 5-6-5);
// nothing unless glUsePixDepth is 16.
void InitPixel16BrightnessAdjustmentTable_HSV();
void InitPixel16BrightnessAdjustmentTable_HSL();
void InitPixel16BrightnessAdjustmentTable_HSB();

// 32 levels of 65536 pixels (4 MB from the memory pool): entry L·65536 + p
// is p with its brightness moved by L - 16. Nothing in the game reads it.
extern uint16_t* gRGB_IntenseTable;
// Builds it from the brightness tables; the table, or null when the pool
// refuses; on a display that is not 16-bit it does nothing.
uint16_t* InitPixel16IntensityTable();

// ramp[i·32 + j] is colours[i] with its HSL lightness scaled by j / 16
// (level 0 black, 16 unchanged); nothing unless glUsePixFormat is 2 or 3.
void ColorRamp_Fill(uint16_t* ramp, const uint16_t* colours);

// ---- colour words
// An RGB word with a palette: its nearest entry; otherwise the word.
uint32_t GLColorToValue(uint32_t colour, const ZVPalette* palette);
// An index word with a palette: the entry as RGB (bit 31 set); otherwise
// the word.
uint32_t GLColorToRGB(uint32_t colour, const ZVPalette* palette);
// step / total of the way from colour1 to colour2, per channel, truncated
// and clamped to 0..255, bit 31 set. A total of 0 answers colour1.
uint32_t GLColorMix(uint32_t colour1, uint32_t colour2, int32_t total, int32_t step);
// A pool block of n + 1 words whose first word is n; null when refused.
uint32_t* AllocGLColorList(int32_t n);
