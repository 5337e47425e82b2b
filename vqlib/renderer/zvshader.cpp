// The shader set-up and the triangle front end: rejection, culling, sorting,
// the split into two flat halves, texture preparation and the choice of
// filler.

#include "zvshader.h"

#include <algorithm>
#include <new>
#include <utility>

#include "renderer/zvshader_internal.h"
#include "zvapp.h"
#include "zverror.h"
#include "zvoffport.h"
#include "zvpalette.h"

// Turns a three-vertex triangle into two halves with a level edge and hands each to a 16-bit
// filler. InitShaders must create the global shader before the render device can draw, and
// ShutdownShaders releases it. DrawTriangle drops unusable, out-of-view and back-facing triangles
// first, then sorts the vertices by y, finds the split point, checks the z-buffer and prepares the
// texture. The shader and the scratch palette are globals shared by all triangles.
ZVSoftwareShader* gpSoftwareShader = nullptr;
ZVPalette* sgShaderPalette = nullptr;
int32_t gl3DGlobalOptions = 0;

namespace {

// A too small z-buffer is a caller's mistake that repeats every frame:
// one log line is enough.
bool sZBufferLogged = false;

void LogZBufferTooSmall(const ZVShaderZBuffer* z, const ZVLRect& area) {
  if (sZBufferLogged) return;
  sZBufferLogged = true;
  if (GLErrLogLevel & GLERRLOG_WARNINGS)
    WriteErrLog("WARNING: z-buffer %dx%d does not cover the clip area %d,%d,%d,%d; z-buffered triangles skipped\n",
                z ? z->width : 0, z ? z->height : 0, area.left, area.top, area.right, area.bottom);
}

// Unlocks the texture on every way out of DrawTriangle.
class TextureLock {
 public:
  // The texture may be null for an untextured triangle: the pointer is only followed by Lock, or
  // by the destructor after a successful Lock.
  explicit TextureLock(ZVOffport* texture) : mTexture(texture) {}
  ~TextureLock() {
    if (mLocked) mTexture->Unlock();
  }
  // A copy would unlock the same texture a second time.
  TextureLock(const TextureLock&) = delete;
  TextureLock& operator=(const TextureLock&) = delete;
  bool Lock() { return mLocked = mTexture->Lock() != 0; }

 private:
  ZVOffport* mTexture;
  bool mLocked = false;
};

}  // namespace

// ---------------------------------------------------------------- z-buffer view

ZVShaderZBuffer ZVShaderZBuffer::FromOffport(const ZVOffport* offport) {
  ZVShaderZBuffer z;
  // An offport that is missing, not 32 bits deep or without pixels gives the untouched view.
  if (!offport || offport->GetDepth() != 32 || !offport->GetBasePtr()) return z;
  z.entries = reinterpret_cast<int32_t*>(offport->GetBasePtr());
  z.width = offport->GetWidth();
  z.height = offport->GetHeight();
  // The pitch counts 32-bit entries, not bytes: 2560 bytes per row give 640.
  z.pitch = offport->GetRowbytes() / 4;
  return z;
}

bool ZVShaderZBuffer::Covers(const ZVLRect& r) const {
  // An empty area touches no entry, so even a view without entries covers it.
  if (ZVRect_IsEmpty(r)) return true;
  // Right and bottom are exclusive: a right edge of 640 still fits a width of 640.
  return entries && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && pitch >= width;
}

// ---------------------------------------------------------------- set-up

int32_t InitShaders(int32_t options) {
  // A repeated call replaces the shader, so pointers kept from before it become invalid. The
  // palette below survives such a call.
  delete gpSoftwareShader;
  // Only bit 1 counts here: options 2 and 3 select the accurate shaders, 0 and 1 the plain ones.
  const bool accurate = (options & 2) != 0;
  if (glUsePixFormat == 2)
    gpSoftwareShader = accurate ? static_cast<ZVSoftwareShader*>(new ZVSoftwareShader_555_AccurateColor)
                                : new ZVSoftwareShader_555;
  else
    gpSoftwareShader = accurate ? static_cast<ZVSoftwareShader*>(new ZVSoftwareShader_565_AccurateColor)
                                : new ZVSoftwareShader_565;
  if (!sgShaderPalette) sgShaderPalette = new ZVPalette(256);
  return 1;
}

void ShutdownShaders() {
  delete sgShaderPalette;
  // Clearing both pointers makes a second shutdown harmless and lets InitShaders start afresh.
  sgShaderPalette = nullptr;
  delete gpSoftwareShader;
  gpSoftwareShader = nullptr;
}

void ShaderAdjustPalette(ZVPalette** palette) {
  // Without option bit 0 the caller's pointer stays as it is. With it, the pointer is redirected
  // to the shared palette, which the next call fills again, so the result must be used before
  // then.
  if (!(gl3DGlobalOptions & 1) || !palette || !*palette) return;
  if (!sgShaderPalette) sgShaderPalette = new ZVPalette(256);
  sgShaderPalette->Copy(*palette);
  *palette = sgShaderPalette;
}

// ---------------------------------------------------------------- tests

int32_t TrivialRejection(const ShaderTriangle* t, const ZVLRect* clip) {
  const float left = static_cast<float>(clip->left), right = static_cast<float>(clip->right);
  const float top = static_cast<float>(clip->top), bottom = static_cast<float>(clip->bottom);
  const ShaderVertex& a = *t->vertex[0];
  const ShaderVertex& b = *t->vertex[1];
  const ShaderVertex& c = *t->vertex[2];
  // All three vertices must lie strictly beyond the same edge. A triangle that touches an edge, or
  // passes outside a corner, is kept and left to the later clipping.
  if (a.x < left && b.x < left && c.x < left) return 1;
  if (a.x > right && b.x > right && c.x > right) return 1;
  if (a.y < top && b.y < top && c.y < top) return 1;
  if (a.y > bottom && b.y > bottom && c.y > bottom) return 1;
  return 0;
}

int32_t BackfaceRejection(const ShaderTriangle* t) {
  const ShaderVertex& p = *t->vertex[0];
  const ShaderVertex& q = *t->vertex[1];
  const ShaderVertex& r = *t->vertex[2];
  const float ax = q.x - p.x, ay = q.y - p.y;
  const float bx = r.x - p.x, by = r.y - p.y;
  // The sign of the cross product gives the winding. For (0,0), (10,0), (0,10) it is 10*10 - 0*0 =
  // 100 and the triangle is kept; with the last two swapped it is -100 and is rejected. Zero, a
  // triangle without area, is rejected too.
  return ax * by - ay * bx <= 0.0f ? 1 : 0;
}

void SortTriangleByY(ShaderTriangle* t) {
  ShaderVertex** v = t->vertex;
  // Three compare-and-swap steps order the pointers in the caller's triangle; the vertices
  // themselves do not move. Heights 30, 10, 20 become 10, 30, 20 and then 10, 20, 30.
  if (v[0]->y > v[1]->y) std::swap(v[0], v[1]);
  if (v[0]->y > v[2]->y) std::swap(v[0], v[2]);
  if (v[1]->y > v[2]->y) std::swap(v[1], v[2]);
}

// ---------------------------------------------------------------- triangles

void ZVSoftwareShader::DrawTriangle(ShaderTriangle* tri, const ZVLRect* clip, ZVOffport* dest,
                                    const ZVShaderZBuffer* zbuffer) {
  if (!tri || !clip || !dest || !tri->vertex[0] || !tri->vertex[1] || !tri->vertex[2]) return;
  const uint32_t flags = tri->flags;
  // Values that no 16.16 step can hold would make the conversions below
  // undefined: such a triangle is dropped whole.
  for (const ShaderVertex* p : tri->vertex)
    if (!ShaderVertexUsable(*p, flags, 0.0f, 0.0f)) return;
  // The back-face test must come before the sort, because reordering the vertices can reverse the
  // winding it measures.
  if (TrivialRejection(tri, clip) || BackfaceRejection(tri)) return;

  SortTriangleByY(tri);
  const ShaderVertex& top = *tri->vertex[0];
  const ShaderVertex& mid = *tri->vertex[1];
  const ShaderVertex& bottom = *tri->vertex[2];
  // A triangle without height has nothing to fill and would divide by zero below.
  if (top.y == bottom.y) return;

  // The long edge's point level with the middle vertex.
  ShaderVertex split{};
  // With heights 10, 20 and 50, t is 10/40 = 0.25, so a long edge running from x 0 to x 40 is
  // split at x 10. The other values are interpolated by the same t.
  const float t = (mid.y - top.y) / (bottom.y - top.y);
  split.y = mid.y;
  split.x = top.x + (bottom.x - top.x) * t;
  if (flags & kShaderZBuffered) split.z = top.z + (bottom.z - top.z) * t;
  if (flags & kShaderTextured) {
    split.u = top.u + (bottom.u - top.u) * t;
    split.v = top.v + (bottom.v - top.v) * t;
  }
  split.shade = (flags & kShaderGouraud) ? top.shade + (bottom.shade - top.shade) * t : top.shade;

  // The area drawn: the clip cut to the destination, so no clip rectangle
  // can send a row past the destination's pixels.
  ZVLRect area = *clip;
  area.left = std::max(area.left, 0);
  area.top = std::max(area.top, 0);
  area.right = std::min(area.right, dest->GetWidth());
  area.bottom = std::min(area.bottom, dest->GetHeight());
  // The test uses the cut area, so the z-buffer need not cover parts of the clip that lie outside
  // the destination. If it falls short, the whole triangle is skipped.
  if ((flags & kShaderZBuffered) && (!zbuffer || !zbuffer->Covers(area))) {
    LogZBufferTooSmall(zbuffer, area);
    return;
  }

  ShaderFlatTriangle half;
  half.flags = flags;
  half.colour = tri->colour;
  bool texture8 = false;
  TextureLock lock(tri->texture);
  if (flags & kShaderTextured) {
    ZVOffport* texture = tri->texture;
    if (!texture || !lock.Lock()) return;
    half.texturePixels = texture->GetSurfacePtr();
    half.textureWidth = texture->GetWidth();
    half.textureHeight = texture->GetHeight();
    half.textureRowBytes = texture->GetRowbytes();
    // An 8-bit texture keeps its indexes and gets a 16-bit colour table for the fillers; the other
    // textures are brought to the destination's pixel format.
    if (texture->GetDepth() == 8 && dest->GetDepth() == 16) {
      ZVPalette* palette = texture->GetPalette();
      if (!palette) return;
      // This may swap in the shared palette, so it has to precede Collapse and GetColorArray,
      // which must both work on the same palette.
      ShaderAdjustPalette(&palette);
      palette->Collapse(dest->GetPixFormat() == 2 ? 1 : 2);
      half.palette16 = palette->GetColorArray();
      half.textureDepth = 8;
      texture8 = true;
    } else {
      texture->ConvertPixFormat(dest->GetPixFormat());
      half.textureDepth = 16;
    }
    // The first vertex check used scales of 0, as the texture size was not yet known. It is
    // repeated with the last column and row, 255 for a texture 256 wide. An early return here
    // still unlocks the texture.
    const float uScale = static_cast<float>(half.textureWidth - 1);
    const float vScale = static_cast<float>(half.textureHeight - 1);
    for (const ShaderVertex* p : tri->vertex)
      if (!ShaderVertexUsable(*p, flags, uScale, vScale)) return;
  }

  // Left and right middle points: mid is the left one when mid.x <= split.x.
  const ShaderVertex* left = &mid;
  const ShaderVertex* right = &split;
  if (mid.x > split.x) std::swap(left, right);

  if (dest->GetDepth() != 16) return;
  ShaderFlatTriangle halves[2] = {half, half};
  // If the middle vertex is level with the top one, t is 0 and the split point equals the top, so
  // this half has no height; it is still passed to the filler. The same holds for the second half
  // when middle and bottom are level.
  halves[0].p0 = halves[0].p1 = &top;  // flat-bottomed
  halves[0].p2 = left;
  halves[0].p3 = right;
  halves[1].p0 = left;  // flat-topped
  halves[1].p1 = right;
  halves[1].p2 = halves[1].p3 = &bottom;

  for (const ShaderFlatTriangle& h : halves) {
    // The whole flags value is compared, not single bits, so an extra bit leads to the default
    // case and nothing is drawn.
    switch (flags) {
      case 0:
        DrawFCFlatTriangle16(&h, &area, dest);
        break;
      case 3:
        if (texture8)
          DrawGTFlatTriangle816(&h, &area, dest);
        else
          DrawGTFlatTriangle16(&h, &area, dest);
        break;
      case 4:
        DrawFCFlatZBufTriangle816(&h, &area, dest, zbuffer);
        break;
      case 5:
        DrawGCFlatZBufTriangle816(&h, &area, dest, zbuffer);
        break;
      case 6:
        if (texture8)
          DrawFTFlatZBufTriangle816(&h, &area, dest, zbuffer);
        else
          DrawFTFlatZBufTriangle16(&h, &area, dest, zbuffer);
        break;
      case 7:
        if (texture8)
          DrawGTFlatZBufTriangle816(&h, &area, dest, zbuffer);
        else
          DrawGTFlatZBufTriangle16(&h, &area, dest, zbuffer);
        break;
      default:  // 1, 2 and anything above 7
        return;
    }
  }
}
