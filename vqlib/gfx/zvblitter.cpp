// The blitter set-up, the format-pair index and the blit tables.
#include "zvblitter.h"

#include <new>

#include "dclip.h"
#include "zvapp.h"
#include "zvblittables.h"
#include "zvcolor.h"
#include "zvmempool.h"
#include "zvpalette.h"
#include "zvpixformat.h"

// Maps a pair of pixel formats to a row of the blit tables, whose columns hold the routines for
// different effects, and manages the state those routines share. The tables are constant and need
// no set-up. ZVBlitter_Init builds the colour, percentage, brightness and scaling tables, and
// ZVBlitter_Shutdown releases what this code owns so that Init can run again. The scratch buffer
// and scratch palette are created on first request and shared by all callers.
uint32_t* glScratch = nullptr;
ZVPalette* gpScratchPalette = nullptr;

namespace {

bool sInitialized = false;
// 0 means no colour tables have been built yet. Shutdown leaves this value alone, so a later Init
// with the same model does not rebuild them.
int32_t sColorModel = 0;

// ---- the tables, built at compile time from the filled entries

constexpr ZVBlitEntry Rows(ZVRowBlitProc p) {
  // Each of these helpers sets the member whose signature matches its routine. A caller must
  // therefore know from the row and column which member to call through.
  ZVBlitEntry e;
  e.rows = p;
  return e;
}
constexpr ZVBlitEntry Rows816(ZVRowBlit816Proc p) {
  ZVBlitEntry e;
  e.rows816 = p;
  return e;
}
constexpr ZVBlitEntry Runs(ZVPRBlitProc p) {
  ZVBlitEntry e;
  e.runs = p;
  return e;
}
constexpr ZVBlitEntry Runs816(ZVPRBlit816Proc p) {
  ZVBlitEntry e;
  e.runs816 = p;
  return e;
}
constexpr ZVBlitEntry Runs816T(ZVPRBlit816TProc p) {
  ZVBlitEntry e;
  e.runs816T = p;
  return e;
}

constexpr ZVBlitTable MakeSolid() {
  ZVBlitTable t{};
  // These rows pair a format with itself, so bytes are copied unchanged; rows 1 to 3 expand 8-bit
  // indexes through a colour table.
  for (int r : {0, 4, 8, 12, 13, 14}) t[r][0] = Rows(BVCopy);
  for (int r : {1, 2, 3}) t[r][0] = Rows816(BCopy816);
  return t;
}

constexpr ZVBlitTable MakeTransparent() {
  ZVBlitTable t{};
  // The column order differs from the numbers in the routine names: column 2 holds BT1Copy8 and
  // column 6 holds BT3Copy8.
  t[0][0] = Rows(BTCopy8);
  t[0][1] = Rows(BT2Copy8);
  t[0][2] = Rows(BT1Copy8);
  t[0][3] = Rows(BT4Copy8);
  t[0][4] = Rows(BT5Copy8);
  t[0][5] = Rows(BT6Copy8);
  t[0][6] = Rows(BT3Copy8);
  for (int r : {1, 2, 3}) {
    t[r][0] = Rows816(BTCopy816);
    t[r][1] = Rows816(BT2Copy816);
  }
  // A 16-bit source into another 16-bit format copies its values as they
  // are: only the solid and packed tables leave those rows empty.
  for (int r = 4; r <= 12; ++r) t[r][0] = Rows(BTCopy16);
  return t;
}

constexpr ZVBlitTable MakePRLE() {
  ZVBlitTable t{};
  t[0][0] = Runs(BPRCopy8);
  for (int r : {1, 2, 3}) {
    t[r][0] = Runs816(BPRCopy816);
    t[r][1] = Runs816(BPR2Copy816);
    t[r][3] = Runs816(BPR4Copy816);
    t[r][7] = Runs816(BPR7Copy816);
  }
  // Columns 5 and 8 need a routine for the exact channel layout, so 1-5-5-5 and 5-6-5 have
  // separate ones and row 3 (4-4-4-4) stays empty. Column 8 also uses a different signature.
  t[1][5] = Runs816(BPR6Copy816a);
  t[1][8] = Runs816T(BPR8Copy816a);
  t[2][5] = Runs816(BPR6Copy816b);
  t[2][8] = Runs816T(BPR8Copy816b);
  for (int r : {4, 8, 12}) t[r][0] = Runs(BPRCopy16);
  return t;
}

constexpr ZVBlitTable MakePRLEHalf() {
  // Has fewer entries than the full-size table: column 3 and the 16-bit source rows are empty, so
  // a routine found there may have no half-size counterpart here.
  ZVBlitTable t{};
  t[0][0] = Runs(BPRCopy8);
  for (int r : {1, 2, 3}) {
    t[r][0] = Runs816(BPR1Copy816_Scale_Div2);
    t[r][1] = Runs816(BPR2Copy816_Scale_Div2);
    t[r][7] = Runs816(BPR7Copy816_Scale_Div2);
  }
  t[1][5] = Runs816(BPR6Copy816a_Scale_Div2);
  t[1][8] = Runs816T(BPR8Copy816a_Scale_Div2);
  t[2][5] = Runs816(BPR6Copy816b_Scale_Div2);
  t[2][8] = Runs816T(BPR8Copy816b_Scale_Div2);
  return t;
}

// Source × 8 + destination.
constexpr int32_t kN = kZVNoBlitter;
// Source 2 into destination 3 reads element 19 and gives row 5. The 24-bit and 32-bit formats pair
// only with themselves.
constexpr int32_t kBlitIndex[64] = {
    kN, kN, kN, kN, kN, kN, kN, kN,  // 0 none
    kN, 0,  1,  2,  kN, kN, kN, 3,   // 1 8-bit
    kN, kN, 4,  5,  kN, kN, kN, 6,   // 2 1-5-5-5
    kN, kN, 7,  8,  kN, kN, kN, 9,   // 3 5-6-5
    kN, kN, kN, kN, 13, kN, kN, kN,  // 4 24-bit
    kN, kN, kN, kN, kN, 14, kN, kN,  // 5 32-bit
    kN, kN, kN, kN, kN, kN, kN, kN,  // 6 no pixels
    kN, kN, 10, 11, kN, kN, kN, 12,  // 7 4-4-4-4
};
// Stops the build if an edit to the grid shifts these two positions.
static_assert(kBlitIndex[1 * 8 + 3] == 2 && kBlitIndex[7 * 8 + 7] == 12);

}  // namespace

const ZVBlitTable zvBlitTblSolid_Scale1 = MakeSolid();
const ZVBlitTable zvBlitTblTransparent_Scale1 = MakeTransparent();
const ZVBlitTable zvBlitTblPRLE_Scale1 = MakePRLE();
const ZVBlitTable zvBlitTblPRLE_Scale2 = MakePRLEHalf();
// Slots 3 and 4 are null, so a table pointer needs a check before use.
const ZVBlitTable* const zvBlitTables[6] = {&zvBlitTblSolid_Scale1, &zvBlitTblTransparent_Scale1,
                                            &zvBlitTblPRLE_Scale1,  nullptr,
                                            nullptr,                &zvBlitTblPRLE_Scale2};

// ---- scratch ------------------------------------------------------------------------

uint32_t* ZVBlitter_GetScratch() {
  // One buffer serves all callers, so its contents last only until the next user writes to it. A
  // failed allocation returns null and is tried again on the next call.
  if (!glScratch) glScratch = static_cast<uint32_t*>(AllocMPPtr(sizeof(uint32_t) * kZVScratchWords));
  return glScratch;
}

void ZVBlitter_FreeScratch() {
  DeallocMPPtr(glScratch);
  glScratch = nullptr;
}

ZVPalette* ZVBlitter_GetScratchPalette() {
  if (!gpScratchPalette) gpScratchPalette = new (std::nothrow) ZVPalette(ZVPalette::kMaxColors);
  return gpScratchPalette;
}

// ---- set-up -------------------------------------------------------------------------

void ZVBlitter_SetColorModel(int32_t model) {
  // Model 0 matches the initial state and returns here without building anything, which is why
  // Init turns values below 1 into 1.
  if (model == sColorModel) return;
  switch (model) {
    case 2:
      InitPixel16BrightnessAdjustmentTable_HSL();
      break;
    case 3:
      InitPixel16BrightnessAdjustmentTable_HSB();
      break;
    default:
      InitPixel16BrightnessAdjustmentTable_HSV();
      // Stored as 1 so that ZVBlitter_GetColorModel reports the model actually built, whatever
      // unknown number was asked for.
      model = 1;
      break;
  }
  sColorModel = model;
}

int32_t ZVBlitter_GetColorModel() { return sColorModel; }

void ZVBlitter_Init(unsigned long, int32_t colourModel) {
  if (sInitialized) return;
  ZVBlitter_SetColorModel(colourModel > 0 ? colourModel : 1);
  InitTransparencyPercentages();
  // The darkness tables keep 50 to 92 percent in steps of 6, and the small ones 50 to 86 in steps
  // of 12. The lightness tables add 3 to 16 brightness units, and the small ones 9 to 21.
  Init16BitLargeDarknessTable(50, 6);
  Init16BitSmallDarknessTable(50, 12);
  Init16BitLargeLightnessTable(10, 6);
  Init16BitSmallLightnessTable(30, 12);
  // A local copy is enough, because the table constructors read the format and keep no pointer to
  // it.
  const ZVPixFormat display = gpUsePixFmt ? *gpUsePixFmt : ZVPixFormat(glUsePixFormat);
  delete gpPixel16SplitLookupTable;
  delete gpPixel16SeparateLookupTable;
  // 31 gives 32 levels; level 15 scales by about 0.97 and level 16 by about 1.03, so none leaves
  // the colour exactly unchanged.
  gpPixel16SplitLookupTable = new (std::nothrow) ZVPixel16SplitLookupTable(31, &display, 1.0f, 1.0f, 1.0f);
  gpPixel16SeparateLookupTable = new (std::nothrow) ZVPixel16SeparateLookupTable(31, &display, 1.0f, 1.0f, 1.0f);
  ZVBlitter_GetScratch();
  DClip_Init();
  ZVBlitter_GetScratchPalette();
  sInitialized = true;
}

void ZVBlitter_Shutdown() {
  ZVBlitTables_Free();
  delete gpPixel16SplitLookupTable;
  gpPixel16SplitLookupTable = nullptr;
  delete gpPixel16SeparateLookupTable;
  gpPixel16SeparateLookupTable = nullptr;
  ZVBlitter_FreeScratch();
  delete gpScratchPalette;
  gpScratchPalette = nullptr;
  DClip_Shutdown();
  sInitialized = false;
}

bool ZVBlitter_IsInitialized() { return sInitialized; }

// Unknown formats and unsupported pairs give the same answer, kZVNoBlitter, which must be tested
// before the result is used as a row.
int32_t ZVBlitter_GetBlitIndex(int32_t sourceFormat, int32_t destinationFormat) {
  if (sourceFormat < 0 || sourceFormat > 7 || destinationFormat < 0 || destinationFormat > 7) return kZVNoBlitter;
  return kBlitIndex[sourceFormat * 8 + destinationFormat];
}

int32_t DepthFromBytesPer(int32_t bytes) {
  // Two bytes give 16 even for a format with 15 colour bits. Sizes outside 1 to 4, including 0,
  // fall back to the display depth.
  if (bytes >= 1 && bytes <= 4) return bytes * 8;
  return glUsePixDepth;
}
