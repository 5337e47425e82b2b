// The overhead view's terrain: the MIP texture, the cell blocks and the
// landscape buffer.
//
// Terrain is drawn without the render device: BuildMIPTexture averages every
// terrain texture once into an n x n block of one column (block g for the
// texture g above the lowest), and DrawMap copies one block per cell. The
// landscape buffer keeps the result; its dirty list holds the areas to
// draw again, which RefreshLandscapeBuffer does during the view's Update.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "ge_level.h"
#include "landscapebuffer.h"
#include "map_support.h"
#include "maptexturetable.h"
#include "overheadgameview.h"
#include "zverror.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"

namespace {

constexpr ZVImageFrameID kNoTexture = 0xFFFFFFFFu;
constexpr uint32_t kResMask = 0xFFFFFFu;
// Terrain identifiers spanning more blocks than this are not one texture
// set but identifiers far apart; a column for them would be sized by
// resource numbers rather than by textures.
constexpr int64_t kMaxMIPBlocks = 4096;

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The 16.16 quotient of a whole number p by the 16.16 word d > 0, truncated
// toward zero as FixedDiv gives it, without its 32-bit wrap.
int64_t FixedQuotient(int64_t p, int32_t d) {
  p = std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return p * (int64_t{1} << 32) / d;
}
// The integer part of a 16.16 value (rounded down), and the value rounded up.
int64_t Floor16(int64_t raw) { return raw >> 16; }
int64_t Ceil16(int64_t raw) { return (raw + 0xFFFF) >> 16; }

// Block indices of the texture bytes met during one DrawMap. The image
// lookup behind a cell's texture identifier costs far more than the block
// copy, and a map uses a few hundred distinct texture bytes at most: each
// is looked up once (open addressing; past three quarters full, the rest
// are looked up every time).
class BlockCache {
 public:
  BlockCache(const MapTextureTable& table, ZVImageFrameID base, int32_t blocks)
      : mTable(table), mBase(base & kResMask), mBlocks(blocks) {}

  // The cell's block, or -1 when it has no texture among the built blocks.
  int32_t Block(const MapCellTexture& texture) {
    uint32_t key;
    std::memcpy(&key, &texture, sizeof key);
    for (uint32_t i = (key * 2654435761u) >> (32 - kBits);; i = (i + 1) & (kSlots - 1)) {
      Slot& s = mSlots[i];
      if (s.used && s.key == key) [[likely]]
        return s.block;
      if (!s.used) {
        const int32_t block = Lookup(texture);
        if (mUsed < kSlots / 4 * 3) {
          s = {key, block, true};
          ++mUsed;
        }
        return block;
      }
    }
  }

 private:
  static constexpr int kBits = 9;
  static constexpr uint32_t kSlots = 1u << kBits;
  struct Slot {
    uint32_t key;
    int32_t block;
    bool used;
  };

  int32_t Lookup(const MapCellTexture& texture) const {
    ZVImageFrameID id = kNoTexture;
    mTable.GetTextureID(&id, &texture);
    // An empty slot or a frame of another kind names no tile.
    if (id == kNoTexture || ZVImageFrameIsEmpty(id) || ZVImageFrameKind(id) != kZVImageFrameSprite) return -1;
    const int64_t index = int64_t{id & kResMask} - mBase;
    return index >= 0 && index < mBlocks ? static_cast<int32_t>(index) : -1;
  }

  const MapTextureTable& mTable;
  int64_t mBase;
  int32_t mBlocks;
  uint32_t mUsed = 0;
  std::array<Slot, kSlots> mSlots{};
};

// One row of cells of DrawMap into the port. N and BPP, when not 0, are the
// block size and the bytes per pixel known at compile time: the common
// sizes then copy whole block rows in single moves.
struct CellWalk {
  Map* map;
  BlockCache* blocks;
  uint32_t mask;
  int32_t q;  // 16.16
  int32_t n;
  int32_t bpp;
  ZVLRect clip;
  uint8_t* port;
  int64_t portRow;
  const uint8_t* mip;  // null: no block can be copied
  int64_t mipRow;

  // Cell row r lands at port row py; cell firstCol at port column ox + the
  // integer part of xraw (16.16), each next one q further.
  template <int N, int BPP>
  void Row(int32_t r, int64_t py, int64_t firstCol, int64_t lastCol, int64_t ox, int64_t xraw) const {
    const int32_t n = N ? N : this->n;
    const int32_t bpp = BPP ? BPP : this->bpp;
    const int64_t left = clip.left, right = clip.right;
    const int64_t y0 = std::max<int64_t>(py, clip.top), y1 = std::min<int64_t>(py + n, clip.bottom);
    const bool allRows = y0 == py && y1 == py + n;
    const int64_t step = q;
    const uint32_t mask = this->mask;
    const bool seeAll = (mask & 0x80000000u) != 0;
    const uint8_t* const mip = this->mip;
    const int64_t mipRow = this->mipRow, portRow = this->portRow;
    const MapCellData* cell = map->Cell(static_cast<int32_t>(firstCol), r);
    const MapVertexData* corner = map->Vertex(static_cast<int32_t>(firstCol), r);
    uint8_t* const line = port + y0 * portRow;
    int64_t prevX = std::numeric_limits<int64_t>::min();
    for (int64_t col = firstCol; col <= lastCol; ++col, ++cell, ++corner, xraw += step) {
      const int64_t px = ox + Floor16(xraw);
      if (n <= 2 && px == prevX) continue;
      prevX = px;
      if (px + n <= left || px >= right) continue;
      const uint8_t* from = nullptr;  // null: unexplored, zeros
      if (seeAll || (mask & corner->visibility) != 0) {
        const int32_t block = mip ? blocks->Block(cell->texture) : -1;
        if (block < 0) continue;  // no texture: the port stays as it is
        from = mip + (int64_t{block} * n + (y0 - py)) * mipRow;
      }
      if (N && BPP && allRows && px >= left && px + N <= right) {
        // The whole block: rows of a size known here.
        uint8_t* to = line + px * BPP;
        for (int32_t j = 0; j < N; ++j, to += portRow) {
          if (from) {
            std::memcpy(to, from, static_cast<size_t>(N * BPP));
            from += mipRow;
          } else {
            std::memset(to, 0, static_cast<size_t>(N * BPP));
          }
        }
        continue;
      }
      const int64_t x0 = std::max(px, left), x1 = std::min(px + n, right);
      const size_t bytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(bpp);
      if (from) from += (x0 - px) * bpp;
      uint8_t* to = line + x0 * bpp;
      for (int64_t y = y0; y < y1; ++y, to += portRow) {
        if (from) {
          std::memcpy(to, from, bytes);
          from += mipRow;
        } else {
          std::memset(to, 0, bytes);  // unexplored terrain
        }
      }
    }
  }
};

// The channels of one pixel of a port format: 16-bit 1-5-5-5 (format 2)
// and 5-6-5 (format 3) by their fields, three and four bytes a pixel by
// their first three bytes. Other formats have no known channels.
struct PixelChannels {
  int32_t format;
  int32_t bpp;

  bool Known() const { return (bpp == 2 && (format == 2 || format == 3)) || bpp == 3 || bpp == 4; }
  void Add(const uint8_t* p, int64_t sum[3]) const {
    if (bpp == 2) {
      const uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
      sum[0] += format == 3 ? v >> 11 : (v >> 10) & 0x1F;
      sum[1] += format == 3 ? (v >> 5) & 0x3F : (v >> 5) & 0x1F;
      sum[2] += v & 0x1F;
      return;
    }
    for (int c = 0; c < 3; ++c) sum[c] += p[c];
  }
  // The mean of `count` pixels written at p; the bytes past the channels
  // (a 1-5-5-5 pixel's top bit, a fourth byte) are those of `like`.
  void Store(uint8_t* p, const int64_t sum[3], int64_t count, const uint8_t* like) const {
    uint32_t mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<uint32_t>((sum[c] + count / 2) / count);
    if (bpp == 2) {
      const uint32_t keep = (static_cast<uint32_t>(like[0]) | static_cast<uint32_t>(like[1]) << 8) & 0x8000u;
      const uint32_t v = format == 3 ? mean[0] << 11 | mean[1] << 5 | mean[2]
                                     : keep | mean[0] << 10 | mean[1] << 5 | mean[2];
      p[0] = static_cast<uint8_t>(v & 0xFF);
      p[1] = static_cast<uint8_t>(v >> 8);
      return;
    }
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(mean[c]);
    if (bpp == 4) p[3] = like[3];
  }
};

// Fills the n x n block whose top row is `row` from the texture: each block
// pixel is the mean colour of the texture's part under it (the texture cut
// into n columns and n rows as evenly as whole pixels allow; a texture
// smaller than n gives some pixels to several block pixels). A point
// sample of the patterned textures would give every cell one random
// pixel's colour, and the map would show noise instead of its ground. In a
// format whose channels are not known, the top-left pixel of each part is
// taken.
void SampleTexture(ZVOffport* texture, ZVOffport* mip, int32_t row, int32_t n) {
  const int32_t bpp = mip->BytesPerPixel();
  const int64_t tw = texture->GetWidth(), th = texture->GetHeight();
  if (!texture->GetBasePtr() || tw <= 0 || th <= 0 || texture->BytesPerPixel() != bpp) return;
  const PixelChannels channels{mip->GetPixFormat(), bpp};
  const auto from = [n](int64_t size, int32_t k) { return k * size / n; };
  const auto to = [n](int64_t size, int32_t k, int64_t start) { return std::max((k + 1) * size / n, start + 1); };
  for (int32_t j = 0; j < n; ++j) {
    const int64_t y0 = from(th, j), y1 = to(th, j, y0);
    uint8_t* out = mip->GetSurfacePtr(0, row + j);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t x0 = from(tw, i), x1 = to(tw, i, x0);
      uint8_t* pixel = out + static_cast<size_t>(i) * bpp;
      const uint8_t* first = texture->GetSurfacePtr(static_cast<int32_t>(x0), static_cast<int32_t>(y0));
      if (!channels.Known()) {
        std::memcpy(pixel, first, static_cast<size_t>(bpp));
        continue;
      }
      int64_t sum[3] = {0, 0, 0};
      for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* p = texture->GetSurfacePtr(static_cast<int32_t>(x0), static_cast<int32_t>(y));
        for (int64_t x = x0; x < x1; ++x, p += bpp) channels.Add(p, sum);
      }
      channels.Store(pixel, sum, (x1 - x0) * (y1 - y0), first);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- MIP texture

bool OverheadGameView::BuildMIPTexture() {
  const int32_t n = mBlockSize;
  if (mpMIPTexture) {
    if (mpMIPTexture->GetWidth() == n) return true;
    // The cell size changed since: blocks of the old size cannot serve.
    mpMIPTexture->Release();
    mpMIPTexture = nullptr;
  } else if (mTextureBase != kNoTexture) {
    return false;  // refused before; the identifiers have not moved since
  }
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map || n < 1) return false;
  const MapTextureTable& table = map->TextureTable();
  ZVImageFrameID low = kNoTexture, high = 0x40000000u;
  table.GetTextureLowHighID(&low, &high);
  // No image or no tile yet: asked again on the next draw.
  if (low == kNoTexture) return false;
  mTextureBase = low;
  const int64_t count = (int64_t{high & kResMask} - int64_t{low & kResMask} + 1) & kResMask;
  if (count < 1 || count > kMaxMIPBlocks) {
    WriteErrLog("OverheadGameView::BuildMIPTexture, terrain textures %06X to %06X span %lld blocks, no MIP texture\r\n",
                static_cast<unsigned>(low & kResMask), static_cast<unsigned>(high & kResMask),
                static_cast<long long>(count));
    return false;
  }
  const int64_t height = count * n;
  ZVOffport* mip = height <= std::numeric_limits<int32_t>::max()
                       ? ZVOffportManager::Instance()->AllocateOffport(n, static_cast<int32_t>(height),
                                                                        ZVOffportManager::GetPixFormatFromDepth(0),
                                                                        ZVOffportManager::TYPE_DEFAULT)
                       : nullptr;
  if (!mip || !mip->GetBasePtr()) {
    if (mip) mip->Release();
    WriteErrLog("OverheadGameView::BuildMIPTexture, no memory for %lld blocks of %d pixels\r\n",
                static_cast<long long>(count), static_cast<int>(n));
    return false;
  }
  mip->Lock();
  // Blocks of textures that cannot be sampled stay black.
  std::memset(mip->GetBasePtr(), 0, static_cast<size_t>(mip->GetRowbytes()) * static_cast<size_t>(height));
  for (int32_t g = 0; g < count; ++g) {
    ZVOffport* texture = table.GetTexture(static_cast<ZVImageFrameID>((low & kResMask) + static_cast<uint32_t>(g)));
    if (!texture) continue;
    texture->Lock();
    SampleTexture(texture, mip, g * n, n);
    texture->Unlock();
    MapTextureTable::DisposeTexture(texture);
  }
  mip->Unlock();
  mpMIPTexture = mip;
  return true;
}

// ---------------------------------------------------------------- cells

bool OverheadGameView::GetMapCellEnclosingRect(int32_t x, int32_t y, ZVLRect* out) {
  if (!out) return true;
  if (mK.v <= 0) {
    *out = {0, 0, 0, 0};
    return true;
  }
  const int64_t left = Floor16(FixedQuotient(int64_t{x} * 32, mK.v));
  const int64_t top = Floor16(FixedQuotient(int64_t{y} * 32, mK.v));
  *out = {Clamp32(left), Clamp32(top), Clamp32(left + mBlockSize), Clamp32(top + mBlockSize)};
  return true;
}

void OverheadGameView::DrawMap(ZVOffport* port, const ZVLRect* origin, const ZVLRect* area) {
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map || !port || !origin || !area || !port->GetBasePtr() || mCellSize.v <= 0 || mBlockSize < 1) return;
  BuildMIPTexture();

  // Blocks go straight into the port's memory: never outside the area or
  // the port, whatever the origin and the view position.
  ZVLRect clip = *area;
  const ZVLRect bounds{0, 0, port->GetWidth(), port->GetHeight()};
  if (!ZVRect_Clip(&clip, &bounds)) return;

  const int32_t q = mCellSize.v;
  const int32_t n = mBlockSize;
  const int64_t ox = origin->left, oy = origin->top;
  const int64_t vx = mViewX, vy = mViewY;
  const int64_t firstCol = std::max<int64_t>(Floor16(FixedQuotient(clip.left - ox + vx, q)), 0);
  const int64_t lastCol = std::min<int64_t>(Ceil16(FixedQuotient(clip.right - ox + vx, q)), map->CellXCount() - 1);
  const int64_t firstRow = std::max<int64_t>(Floor16(FixedQuotient(clip.top - oy + vy, q)), 0);
  const int64_t lastRow = std::min<int64_t>(Ceil16(FixedQuotient(clip.bottom - oy + vy, q)), map->CellYCount() - 1);
  if (firstCol > lastCol || firstRow > lastRow) return;

  ZVOffport* mip = mpMIPTexture;
  const int32_t bpp = port->BytesPerPixel();
  // Blocks are copied byte for byte, so only from a column of the port's
  // pixel size.
  const bool copyable = mip && mip->GetBasePtr() && mip->BytesPerPixel() == bpp && mip->GetWidth() == n;
  BlockCache blocks(map->TextureTable(), mTextureBase, copyable ? mip->GetHeight() / n : 0);
  const CellWalk walk{map,  &blocks, mPlayerLandscapeShow, q, n, bpp, clip, port->GetBasePtr(), port->GetRowbytes(),
                      copyable ? mip->GetBasePtr() : nullptr, copyable ? mip->GetRowbytes() : 0};

  if (mip) mip->Lock();
  port->Lock();
  int64_t prevY = std::numeric_limits<int64_t>::min();
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    const int64_t py = oy + Floor16(int64_t{q} * row - (vy << 16));
    // Up to two pixels a cell, cells sharing a port row (or column) are
    // drawn once, the first winning; larger blocks overlap and a later
    // cell wins.
    if (n <= 2 && py == prevY) continue;
    prevY = py;
    if (std::max<int64_t>(py, clip.top) >= std::min<int64_t>(py + n, clip.bottom)) continue;
    const int32_t r = static_cast<int32_t>(row);
    const int64_t xraw = int64_t{q} * firstCol - (vx << 16);
    if (bpp == 2 && n == 1) {
      walk.Row<1, 2>(r, py, firstCol, lastCol, ox, xraw);
    } else if (bpp == 2 && n == 2) {
      walk.Row<2, 2>(r, py, firstCol, lastCol, ox, xraw);
    } else if (bpp == 2 && n == 3) {
      walk.Row<3, 2>(r, py, firstCol, lastCol, ox, xraw);
    } else {
      walk.Row<0, 0>(r, py, firstCol, lastCol, ox, xraw);
    }
  }
  port->Unlock();
  if (mip) mip->Unlock();
}

void OverheadGameView::DrawLandscapeInRect(ZVOffport* port, const ZVLRect* rect, URectList* list) {
  if (list) {
    PushDClip();
    for (int32_t i = 0; i < list->GetCount(gDrawPage); ++i) {
      list->SetDClipRect(i, gDrawPage);
      const ZVLRect clip = GLDClipRect;
      DrawLandscapeInRect(port, &clip, nullptr);
    }
    PopDClip();
    return;
  }
  if (!port) return;
  const ZVLRect area = rect ? *rect : mViewRect;
  if (mpLandscapeBuffer) {
    const ZVLRect whole{0, 0, ViewWidth(), ViewHeight()};
    mpLandscapeBuffer->Blit(port, &whole, &mViewRect, nullptr, &area, 0);
  } else {
    DrawMap(port, &mViewRect, &area);
  }
}

// ---------------------------------------------------------------- landscape buffer

bool OverheadGameView::AllocateLandscapeBuffer() {
  if ((mOptions & kKeepLandscapeBuffer) != 0 && !mpLandscapeBuffer) {
    mpLandscapeBuffer = LandscapeBuffer_Allocate(ViewWidth(), ViewHeight(), &mpLandscapeDirty);
    if (mpLandscapeBuffer) {
      // Where no cell lands (past the map, cells without texture) the
      // buffer shows black rather than old memory.
      mpLandscapeBuffer->FillRect(0, 0, ViewWidth(), ViewHeight(), 0);
      mLandscapeInvalid = 1;
    }
  }
  return mpLandscapeBuffer != nullptr;
}

void OverheadGameView::ReleaseLandscapeBuffer() {
  mLandscapeInvalid = 1;
  LandscapeBuffer_Release(&mpLandscapeBuffer, &mpLandscapeDirty);
}

void OverheadGameView::FillLandscapeBuffer(const ZVLRect* r) {
  if (!mpLandscapeBuffer || !r) return;
  const ZVLRect origin{0, 0, ViewWidth(), ViewHeight()};
  DrawMap(mpLandscapeBuffer, &origin, r);
}

void OverheadGameView::FillLandscapeBuffer() {
  if (mpLevel && mpLandscapeBuffer) {
    const ZVLRect whole{0, 0, ViewWidth(), ViewHeight()};
    FillLandscapeBuffer(&whole);
  }
  mLandscapeInvalid = 0;
}

void OverheadGameView::InvalidateLandscapeBuffer() { mLandscapeInvalid = 1; }

void OverheadGameView::InvalidateLandscapeBuffer(GE_Level* level) {
  if (level && level == mpLevel) InvalidateLandscapeBuffer();
}

void OverheadGameView::InvalidateLandscapeBuffer(Map* map) {
  if (mpLevel && mpLevel->GetMap() == map) InvalidateLandscapeBuffer();
}

void OverheadGameView::InvalidateLandscapeViewRect(const ZVLRect* rect, int32_t page) {
  LandscapeBuffer_AddDirty(mpLandscapeDirty, rect, VisibleArea(), mViewX, mViewY, page);
  InvalidateViewRect(rect, page);
}

void OverheadGameView::RefreshLandscapeBuffer() {
  if (!mpLandscapeBuffer) return;
  LandscapeBuffer_Refresh(
      mLandscapeInvalid != 0, mpLandscapeDirty, [this] { FillLandscapeBuffer(); },
      [this](const ZVLRect* r) { FillLandscapeBuffer(r); });
}

void OverheadGameView::InvalidateChangedLandscape() {
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map) return;
  // By index: invalidating reaches overridable code that might queue more.
  const std::vector<uint32_t>& changed = map->VisibilityChanged();
  for (size_t i = 0; i < changed.size(); ++i) {
    // A vertex is the top-left corner of the cell whose fog it decides.
    ZVLRect r;
    GetMapCellEnclosingRect(static_cast<int32_t>(changed[i] >> 16), static_cast<int32_t>(changed[i] & 0xFFFFu), &r);
    InvalidateLandscapeViewRect(&r, gDrawPage);
  }
}
