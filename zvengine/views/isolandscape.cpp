// The isometric view's terrain: the landscape buffer and its dirty
// rectangles, the terrain renderer, enclosing rectangles, the Z buffer.
//
// The buffer holds the rendered terrain of the visible area in buffer
// coordinates (view coordinates - view position); its dirty list collects
// the areas to render again, which RefreshLandscapeBuffer does during the
// view's Update, before the view's own dirty rectangles are blitted.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "dclip.h"
#include "ge_level.h"
#include "isogameview.h"
#include "isomap.h"
#include "landscapebuffer.h"
#include "map_support.h"
#include "urectlist.h"
#include "zv3dview.h"
#include "zvapp.h"
#include "zvoffport.h"
#include "zvoffportmanager.h"
#include "zvraster.h"
#include "zvrenderdevice.h"
#include "zvshader.h"

namespace {

constexpr float kOneOver255 = 0.003921569f;
// Turns a 16.16 height into a float: 0x18000 becomes 1.5.
constexpr float kOneOver65536 = 1.0f / 65536.0f;
// Intensity of an unseen corner: dark, yet not the shaders' zero.
constexpr float kUnseenIntensity = 0.001f;
// The fourth vertex value; the software shader does not read it.
constexpr float kVertexSpare = 0.4f;

// Sums of a view position and a rectangle edge are made in 64 bits and pinned here, so 2147483000
// + 1000 gives 2147483647 and does not wrap to a negative edge.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// One past the largest value, without running past the integer range.
int32_t OnePast(int32_t v) { return v == std::numeric_limits<int32_t>::max() ? v : v + 1; }

// The projection of vertex (x, y) at its height, in float.
struct Projected {
  float x, y;
};
// The height is subtracted from y, so raised ground moves up in the view. The result is still in
// view coordinates; callers take off the view position themselves. Nothing is checked here: x and
// y must be valid vertex indices, which run up to and including the cell counts.
Projected Project(const Map* map, const IsoProjection& p, int32_t x, int32_t y) {
  const float z = static_cast<float>(map->Vertex(x, y)->height.v) * kOneOver65536;
  return {static_cast<float>(x) * p.sx, static_cast<float>(y) * p.sy - z * p.sz};
}

// A bounding rectangle growing vertex by vertex (right and bottom hold the
// largest values until Result).
struct Bounds {
  int32_t left, top, right, bottom;
  // Each edge grows on its own, so the order of vertices does not matter. The start values do:
  // they must be a real vertex or the inverted integer limits, since zeros would pull the origin
  // into the rectangle.
  void Widen(int32_t x, int32_t y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  // Makes right and bottom exclusive: vertices from x 10 to x 41 give left 10 and right 42.
  ZVLRect Result() const { return {left, top, OnePast(right), OnePast(bottom)}; }
};

}  // namespace

// ---------------------------------------------------------------- landscape buffer

bool IsoGameView::AllocateLandscapeBuffer() {
  // Without the option nothing is allocated, and the result only tells whether a buffer is already
  // there.
  if ((mOptions & kKeepLandscapeBuffer) == 0) return mpLandscapeBuffer != nullptr;
  const int32_t w = ViewWidth();
  const int32_t h = ViewHeight();
  // A buffer of the right size is kept with its contents and its dirty list.
  if (mpLandscapeBuffer && mpLandscapeBuffer->GetWidth() == w && mpLandscapeBuffer->GetHeight() == h) return true;
  if (gpRenderDevice && gpRenderDevice->GetBaseDeviceType() != 0) {
    // A device with surfaces of its own renders into the shared secondary.
    mpLandscapeBuffer = gpSecondaryOffport;
    // The shared surface does not hold this view's terrain yet, so the next refresh has to render
    // all of it.
    mLandscapeInvalid = 1;
    return mpLandscapeBuffer != nullptr;
  }
  // The old buffer has the wrong size. Releasing it also sets mLandscapeInvalid, which makes the
  // next refresh fill the new buffer completely.
  ReleaseLandscapeBuffer();
  mpLandscapeBuffer = LandscapeBuffer_Allocate(w, h, &mpLandscapeDirty);
  return mpLandscapeBuffer != nullptr;
}

// Buffer and dirty list are released as a pair. The flag is set as well, so that a buffer
// allocated later is not taken for one that already holds terrain.
void IsoGameView::ReleaseLandscapeBuffer() {
  mLandscapeInvalid = 1;
  LandscapeBuffer_Release(&mpLandscapeBuffer, &mpLandscapeDirty);
}

// Returns false only when buffering is turned on while a buffer exists; in that case nothing
// changes.
bool IsoGameView::LandscapeBuffering(int32_t on) {
  if (on) {
    if (mpLandscapeBuffer) return false;
    // The buffer is kept only while option bit 0 is on; turning buffering
    // on sets it, or the allocation would do nothing.
    mOptions |= kKeepLandscapeBuffer;
    AllocateLandscapeBuffer();
    FillLandscapeBuffer();
    return true;
  }
  // The option goes first, so a later AllocateLandscapeBuffer does not bring the buffer back.
  mOptions &= ~kKeepLandscapeBuffer;
  ReleaseLandscapeBuffer();
  return true;
}

// Only marks the buffer. The rendering waits for RefreshLandscapeBuffer, so several calls before
// an update cost one fill.
void IsoGameView::InvalidateLandscapeBuffer() { mLandscapeInvalid = 1; }

void IsoGameView::InvalidateLandscapeBuffer(GE_Level* level) {
  if (level && level == mpLevel) InvalidateLandscapeBuffer();
}

void IsoGameView::InvalidateLandscapeBuffer(Map* map) {
  if (mpLevel && mpLevel->GetMap() == map) InvalidateLandscapeBuffer();
}

// The rectangle is in view coordinates and goes into two lists: the buffer's, so the terrain is
// rendered again, and the view's, so the result is blitted. With the first alone the new terrain
// would stay in the buffer; with the second alone the old terrain would be blitted again.
void IsoGameView::InvalidateLandscapeViewRect(const ZVLRect* rect, int32_t page) {
  LandscapeBuffer_AddDirty(mpLandscapeDirty, rect, VisibleArea(), mViewX, mViewY, page);
  InvalidateViewRect(rect, page);
}

bool IsoGameView::FillLandscapeBuffer() {
  bool filled = false;
  if (mpLevel && mpLandscapeBuffer) {
    const ZVLRect whole{0, 0, ViewWidth(), ViewHeight()};
    filled = FillLandscapeBuffer(&whole);
  }
  // Cleared whether or not anything was rendered; another full fill needs a new invalidation.
  mLandscapeInvalid = 0;
  return filled;
}

// Renders the terrain inside r, given in buffer coordinates: the device is pointed at the buffer,
// the cells under r are found, DrawMap draws them, and the old target comes back. A view without a
// map draws nothing and still returns true.
bool IsoGameView::FillLandscapeBuffer(const ZVLRect* r) {
  // Nothing to render into, or nothing to render with.
  if (!mpLandscapeBuffer || !r || !gpRenderDevice) return false;
  // Only a buffer of the view's own needs the device redirected; with the shared secondary the
  // target is left as it is.
  const bool ownTarget = mpLandscapeBuffer != gpSecondaryOffport;
  ZVOffport* saved = nullptr;
  if (ownTarget) {
    saved = gpRenderDevice->GetTargetOffport();
    if (!gpRenderDevice->SetTargetOffport(mpLandscapeBuffer)) return false;
  }
  const ZVLRect clip = *r;
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (map) {
    // Inclusive cell indices: 64 cells across give 0 to 63. A map that is not an IsoMap keeps this
    // full range, and clipping alone limits what appears.
    ZVLRect cells{0, 0, map->CellXCount() - 1, map->CellYCount() - 1};
    if (const auto* iso = dynamic_cast<const IsoMap*>(map)) {
      // Adding the view position leads from buffer to view coordinates: left 10 at mViewX 500
      // becomes 510.
      const ZVLRect view{Clamp32(int64_t{clip.left} + mViewX), Clamp32(int64_t{clip.top} + mViewY),
                         Clamp32(int64_t{clip.right} + mViewX), Clamp32(int64_t{clip.bottom} + mViewY)};
      // Both steps work on the same cells rectangle, the second on what the first left there, so
      // their order matters.
      iso->ApproximateBoundsRect(&cells, &view, &mProjection);
      iso->FixBoundsRect(&cells, &view, &mProjection);
    }
    PushDClip();
    if (SetDClip(&clip)) {
      // The origin is the view position, not the corner of the clip. DrawMap subtracts it from
      // each vertex, so a partial fill puts terrain at the same buffer pixels as a full one.
      const ZVLRect origin{mViewX, mViewY, Clamp32(int64_t{mViewX} + clip.right - clip.left),
                           Clamp32(int64_t{mViewY} + clip.bottom - clip.top)};
      gpRenderDevice->BeginPrimitives();
      DrawMap(&cells, &origin, &clip);
      gpRenderDevice->EndPrimitives();
    }
    // Outside the if, because the push above has to be undone even when SetDClip reports false.
    PopDClip();
  }
  if (ownTarget) gpRenderDevice->SetTargetOffport(saved);
  return true;
}

void IsoGameView::RefreshLandscapeBuffer() {
  if (!mpLandscapeBuffer) return;
  // Both ways of filling are handed over with the flag and the list. The full fill clears
  // mLandscapeInvalid itself.
  LandscapeBuffer_Refresh(
      mLandscapeInvalid != 0, mpLandscapeDirty, [this] { FillLandscapeBuffer(); },
      [this](const ZVLRect* r) { FillLandscapeBuffer(r); });
}

void IsoGameView::InvalidateChangedLandscape() {
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map) return;
  // By index: invalidating reaches overridable code that might queue more.
  const std::vector<uint32_t>& changed = map->VisibilityChanged();
  for (size_t i = 0; i < changed.size(); ++i) {
    const uint32_t entry = changed[i];
    ZVLRect r;
    // An entry packs x into the upper and y into the lower 16 bits: 0x00050007 is (5, 7). Vertex
    // (5, 7) is a corner of the cells 4 to 5 by 6 to 7, and the neighbour rectangle spans just
    // these.
    GetMapCellEnclosingNeighborRect(static_cast<int32_t>(entry >> 16), static_cast<int32_t>(entry & 0xFFFFu), &r);
    InvalidateLandscapeViewRect(&r, gDrawPage);
  }
}

// ---------------------------------------------------------------- enclosing rectangles

bool IsoGameView::GetMapCellEnclosingRect(int32_t x, int32_t y, ZVLRect* out) {
  const Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  // On failure *out keeps its old contents.
  if (!map || x < 0 || y < 0 || x >= map->CellXCount() || y >= map->CellYCount()) return false;
  const Projected first = Project(map, mProjection, x, y);
  Bounds b{IsoTruncate(first.x), IsoTruncate(first.y), IsoTruncate(first.x), IsoTruncate(first.y)};
  // The remaining three corners. Each is projected at its own height, so a slope can make the
  // rectangle taller than a flat cell.
  for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
    const Projected p = Project(map, mProjection, x + dx, y + dy);
    b.Widen(IsoTruncate(p.x), IsoTruncate(p.y));
  }
  *out = b.Result();
  return true;
}

bool IsoGameView::GetMapCellEnclosingNeighborRect(int32_t x, int32_t y, ZVLRect* out) {
  // Starting from the integer limits keeps views of any size right.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  Bounds b{kMax, kMax, kMin, kMin};
  const Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (map) {
    // Vertex columns x - 1 to x + 1, kept within the map: x 5 gives 4 to 6, x 0 gives 0 to 1. The
    // upper limit is the cell count itself, as there is one more vertex than cells. 64 bits keep x
    // - 1 and x + 1 from overflowing.
    const int64_t x0 = std::max<int64_t>(int64_t{x} - 1, 0), x1 = std::min<int64_t>(int64_t{x} + 1, map->CellXCount());
    const int64_t y0 = std::max<int64_t>(int64_t{y} - 1, 0), y1 = std::min<int64_t>(int64_t{y} + 1, map->CellYCount());
    for (int64_t j = y0; j <= y1; ++j) {
      for (int64_t i = x0; i <= x1; ++i) {
        const Projected p = Project(map, mProjection, static_cast<int32_t>(i), static_cast<int32_t>(j));
        b.Widen(IsoTruncate(p.x), IsoTruncate(p.y));
      }
    }
  }
  *out = b.Result();
  return true;
}

// The area is given in vertices, right and bottom included. *out is written only when at least one
// vertex was taken, which is also what the result says.
bool IsoGameView::GetMapAreaEnclosingRect(ZVLRect* vertices, ZVLRect* out) {
  const Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map || !vertices) return false;
  const int32_t w = map->CellXCount(), h = map->CellYCount();
  bool taken = false;
  Bounds b{};
  // A negative top ends the loop at once, as a negative left does in the inner one: such an area
  // yields false and is not cut to the map. Row h is allowed because it is the lower edge of the
  // last cells.
  for (int32_t row = vertices->top; row >= 0 && row <= vertices->bottom && row <= h; ++row) {
    for (int32_t col = vertices->left; col >= 0 && col <= vertices->right && col <= w; ++col) {
      const Projected p = Project(map, mProjection, col, row);
      const int32_t px = IsoTruncate(p.x), py = IsoTruncate(p.y);
      if (!taken) {
        b = {px, py, px, py};
        taken = true;
      } else {
        b.Widen(px, py);
      }
    }
  }
  if (taken) *out = b.Result();
  return taken;
}

// ---------------------------------------------------------------- drawing

void IsoGameView::DrawMap(ZVLRect* cells, const ZVLRect* origin, const ZVLRect* clip) {
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map || !cells || !origin || !clip || !gpRenderDevice) return;
  // The limits are written back into the caller's rectangle.
  cells->right = std::min(cells->right, map->CellXCount() - 1);
  cells->bottom = std::min(cells->bottom, map->CellYCount() - 1);
  gpRenderDevice->SetClipRect(clip);
  gpRenderDevice->SetViewport(&mpViewport);

  const float ox = static_cast<float>(origin->left), oy = static_cast<float>(origin->top);
  const float ambient = mpLevel->GetLight().ambient;
  const uint32_t mask = mPlayerLandscapeShow;
  // Bit 31 of the mask shows all terrain, whatever the vertices' visibility.
  const bool seeAll = (mask & 0x80000000u) != 0;
  const MapTextureTable& table = map->TextureTable();

  // Corners c0 (x, y), c1 (x + 1, y), c2 (x + 1, y + 1), c3 (x, y + 1).
  constexpr int32_t kCornerDX[4] = {0, 1, 1, 0};
  constexpr int32_t kCornerDY[4] = {0, 0, 1, 1};
  // One set of corners serves all cells. Both triangles point into it, and each pass of the loop
  // rewrites position and shade; the texture coordinates stay as set here.
  ShaderVertex c[4];
  const float kU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  const float kV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int32_t k = 0; k < 4; ++k) c[k] = {0.0f, 0.0f, 0.0f, kVertexSpare, kU[k], kV[k], 0.0f};
  ShaderTriangle a, b;

  // Left and top are clamped too, so no cell outside the map is read.
  for (int32_t y = std::max(cells->top, 0); y <= cells->bottom; ++y) {
    for (int32_t x = std::max(cells->left, 0); x <= cells->right; ++x) {
      const MapCellData* cell = map->Cell(x, y);
      // Zero in the low byte means the cell has no light of its own and takes the level's ambient
      // light; 51 gives a base of 0.2.
      const uint32_t own = cell->baseLight & 0xFFu;
      const float base = own ? static_cast<float>(own) * kOneOver255 : ambient;
      uint32_t unseen = 0;
      for (int32_t k = 0; k < 4; ++k) {
        const int32_t vx = x + kCornerDX[k], vy = y + kCornerDY[k];
        const MapVertexData* v = map->Vertex(vx, vy);
        const float z = static_cast<float>(v->height.v) * kOneOver65536;
        c[k].x = static_cast<float>(vx) * mProjection.sx - ox;
        c[k].y = static_cast<float>(vy) * mProjection.sy - z * mProjection.sz - oy;
        if (seeAll || (mask & v->visibility) != 0) {
          c[k].shade = static_cast<float>(v->light) * kOneOver255 + base;
        } else {
          c[k].shade = kUnseenIntensity;
          // Bit k stands for corner k, so unseen corners 0 and 2 give 5. The triangle masks below
          // use the same bits.
          unseen |= 1u << k;
        }
      }

      ZVOffport* texture = table.GetTexture(&cell->texture);
      for (ShaderTriangle* t : {&a, &b}) {
        // Without a texture the flags stay 0 and the triangle is drawn in colour 0.
        t->flags = texture ? (kShaderGouraud | kShaderTextured) : 0;
        t->texture = texture;
        t->colour = 0;
      }
      // The diagonal alternates like a chessboard, as the map's triangles do.
      uint32_t aCorners, bCorners;
      // The masks name each triangle's corners: 7 is 0, 1, 2 and 13 is 0, 2, 3; with the other
      // diagonal, 11 is 0, 1, 3 and 14 is 1, 2, 3.
      if (((x + y) & 1) == 0) {
        a.vertex[0] = &c[0], a.vertex[1] = &c[1], a.vertex[2] = &c[2];
        b.vertex[0] = &c[0], b.vertex[1] = &c[2], b.vertex[2] = &c[3];
        aCorners = 7, bCorners = 13;
      } else {
        a.vertex[0] = &c[0], a.vertex[1] = &c[1], a.vertex[2] = &c[3];
        b.vertex[0] = &c[1], b.vertex[1] = &c[2], b.vertex[2] = &c[3];
        aCorners = 11, bCorners = 14;
      }
      // Unexplored terrain is black.
      for (auto [t, corners] : {std::pair{&a, aCorners}, std::pair{&b, bCorners}}) {
        // All three corners must be unseen. With unseen 7 on an even cell, a (7) turns black,
        // while b (13) shares only 5 and keeps its texture, darkening toward its unseen corners.
        if ((unseen & corners) == corners) {
          t->flags = 0;
          t->texture = nullptr;
          t->colour = 0;
        }
      }
      gpRenderDevice->RenderTriangle(&a);
      gpRenderDevice->RenderTriangle(&b);
    }
  }
}

// Paints black over cells whose upper left vertex the mask does not see. Heights are ignored, and
// the last parameter is not used.
void IsoGameView::DrawCanopy(ZVOffport* port, ZVLRect* cells, const ZVLRect* origin, const ZVLRect*) {
  Map* map = mpLevel ? mpLevel->GetMap() : nullptr;
  if (!map || !port || !cells || !origin) return;
  cells->right = std::min(cells->right, map->CellXCount() - 1);
  cells->bottom = std::min(cells->bottom, map->CellYCount() - 1);
  ZVOffportManager::Push(port);
  const uint32_t black = RGBToPixel(port, 0);
  const uint32_t mask = mPlayerLandscapeShow;
  if ((mask & 0x80000000u) == 0) {
    for (int32_t y = std::max(cells->top, 0); y <= cells->bottom; ++y) {
      // The next row computes its top with the same expression as this row's bottom, so rounding
      // leaves neither gap nor overlap between rows.
      const int32_t top = IsoTruncate(static_cast<float>(y) * mProjection.sy - static_cast<float>(origin->top));
      const int32_t bottom =
          IsoTruncate(static_cast<float>(y + 1) * mProjection.sy - static_cast<float>(origin->top));
      for (int32_t x = std::max(cells->left, 0); x <= cells->right; ++x) {
        if ((map->Vertex(x, y)->visibility & mask) != 0) continue;
        // The flat outline of the cell.
        const int64_t left = int64_t{x} * 32 - origin->left;
        // With origin left 10, cell 3 covers 86 to 118.
        DRect(Clamp32(left), top, Clamp32(left + 32), bottom, black);
      }
    }
  }
  ZVOffportManager::Pop();
}

ZVOffport* IsoGameView::GetZBuffer() {
  const int32_t w = ViewWidth();
  const int32_t h = ViewHeight();
  // The buffer is made on first use and replaced only when the view's size has changed, so callers
  // should ask again and not keep the pointer across a resize.
  if (mpZBuffer && mpZBuffer->GetWidth() == w && mpZBuffer->GetHeight() == h) return mpZBuffer;
  DisposeZBuffer(mpZBuffer);
  mpZBuffer = AllocateZBuffer(w, h, 32);
  return mpZBuffer;
}
