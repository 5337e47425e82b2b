#pragma once
// IFF "FORM" pictures of form type "ILBM" (bit-planes) and "PBM " (one byte
// per pixel), picture types 2 and 3, read through a scan callback
// (zvpict.h); their colour maps alone; and the writer of compressed "PBM "
// files with the screen snapshot built on it.
//
// IFF values are big-endian. Chunks: an identifier, a 32-bit size, the data
// and a pad byte after an odd size. Read: "BMHD", "CMAP", "BODY"; "CRNG"
// and every other chunk skipped. Rows hold at most 1024 pixels; an ILBM of
// up to 8 planes gives one pixel per byte. Rows over that, byte-run packets
// that pass the end of a row, and a "BODY" before "BMHD" give no picture;
// a picture without "CMAP" gets an all-black palette.

#include <cstdint>

#include "zvpict.h"

class ZVOffport;
class ZVPalette;
class ZVString;

constexpr int32_t kLBMMaxRowBytes = 1024;

void* ReadLBM(const void* name, int32_t flags, ZVPictScanProc scanProc, void** palette);
// A 256-colour palette from the "CMAP" chunk, or null.
ZVPalette* ReadLBMPalette(const void* name, int32_t flags);
// Writes the offport's first width bytes of each row as a compressed "PBM "
// file in the home folder; errors go to ErrorMsg. True when written.
bool SaveOffportToLBM(const ZVString& name, ZVOffport* offport);
// Saves the active offport as the first free "snap00" ... "snap99" with the
// extension "LBM" (snap99 is overwritten when all exist).
void ScreenSnapShot();
