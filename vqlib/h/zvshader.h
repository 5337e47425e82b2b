#pragma once
// The software triangle shaders: screen-space triangles filled into a
// 16-bit offport, flat or Gouraud shaded, in one colour or texture-mapped
// from an 8-bit (palettised) or 16-bit texture, with or without a 32-bit
// z-buffer. Every 3D object and every textured terrain cell goes through
// ZVSoftwareShader::DrawTriangle, which rejects, culls and sorts the
// triangle, splits it at its middle vertex into a flat-bottomed and a
// flat-topped half and hands each half to one of nine fillers.
//
// Filling rules: rows ceil(top y) to floor(bottom y) and, in each row,
// pixels ceil(left x) to floor(right x) are drawn, all clipped to the clip
// rectangle (itself cut to the destination); a row exactly at the middle
// vertex belongs to both halves. Edges and quantities step in 16.16 fixed
// point (affine texturing, no perspective). Texels are picked by rounding:
// u is scaled by (width - 1) and clamped to the texture's columns, v by
// (height - 1) and wrapped with the mask (height - 1), rows addressed by
// the texture's row bytes. Brightness: the 16.16 shade gives level
// (shade - 1) >> 12 clamped to 0..31 (1.0 gives 15, 2.0 gives 31), and
// the class's tables from the blitter set-up (zvblittables.h) scale the
// pixel's channels by level / 15.5.
//
// A triangle any of whose used values is not finite or lies outside the
// 16.16 range draws nothing; so does a z-buffered triangle whose z-buffer
// does not cover the clip area (logged once), and any triangle on a
// destination that is not 16-bit.
//
// Ownership: InitShaders makes gpSoftwareShader and the scratch palette
// sgShaderPalette; ShutdownShaders deletes both. The caller owns triangles,
// vertices, textures, destinations and z-buffers. Drawing thread only.

#include <cstdint>

#include "zvrect.h"

class ZVOffport;
class ZVPalette;

// A screen-space vertex: seven floats in this order.
struct ShaderVertex {
  float x, y;   // pixels relative to the destination
  float z;      // depth: smaller is nearer
  float spare;  // not read by the shaders
  float u, v;   // texture coordinates, 0 to 1 across the texture
  float shade;  // brightness: 1.0 normal, up to 2.0 brighter, towards 0 darker
};
static_assert(sizeof(ShaderVertex) == 28);

// ShaderTriangle flags.
enum : uint32_t { kShaderGouraud = 1, kShaderTextured = 2, kShaderZBuffered = 4 };

struct ShaderTriangle {
  uint32_t flags = 0;
  // DrawTriangle sorts these by y, in place.
  ShaderVertex* vertex[3] = {nullptr, nullptr, nullptr};
  ZVOffport* texture = nullptr;  // read when kShaderTextured is set
  uint32_t colour = 0;           // a 16-bit pixel of the destination format otherwise
};

// One half as the fillers take it: the left edge runs p0 to p2, the right
// edge p1 to p3; p0 and p1 share a y, and so do p2 and p3.
struct ShaderFlatTriangle {
  uint32_t flags = 0;
  const ShaderVertex* p0 = nullptr;
  const ShaderVertex* p1 = nullptr;
  const ShaderVertex* p2 = nullptr;
  const ShaderVertex* p3 = nullptr;
  const uint8_t* texturePixels = nullptr;  // the locked texture surface
  int32_t textureDepth = 0;                // 8 or 16
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  int32_t textureRowBytes = 0;
  const uint16_t* palette16 = nullptr;  // 256 pixels for 8-bit textures
  uint32_t colour = 0;
};

// The z-buffer as the fillers take it: signed 32-bit depths, row y at
// entries + y * pitch; 0x7FFFFFFF is far.
struct ZVShaderZBuffer {
  int32_t* entries = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;  // entries from one row to the next

  // The pixels of a 32-bit offport (a z-buffer from AllocateZBuffer);
  // empty for null, another depth or an offport without pixels.
  static ZVShaderZBuffer FromOffport(const ZVOffport* offport);
  // True when every pixel of r has an entry (an empty r needs none).
  bool Covers(const ZVLRect& r) const;
};

// The shader base: no data; the fillers are per class, and DrawTriangle is
// shared. Deleted through this base, so its destructor is virtual.
class ZVSoftwareShader {
 public:
  virtual ~ZVSoftwareShader() = default;

  // Draws the triangle into the locked 16-bit destination, clipped to clip
  // (cut to the destination's bounds). zbuffer is read only for
  // kShaderZBuffered triangles. Flags 0, 3, 4, 5, 6 and 7 draw; 1, 2 and
  // anything above 7 draw nothing. A textured triangle's texture is locked
  // once it passes the rejection tests and unlocked at the end.
  void DrawTriangle(ShaderTriangle* triangle, const ZVLRect* clip, ZVOffport* destination,
                    const ZVShaderZBuffer* zbuffer);

  // The nine fillers, each one half; GT/GC/FT/FC: Gouraud or flat shading,
  // texture or colour; ZBuf: z-tested and stored; 816 an 8-bit texture (the
  // colour fillers carry their family's suffix), 16 a 16-bit one.
  virtual void DrawGTFlatTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) = 0;
  virtual void DrawGTFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) = 0;
  virtual void DrawFTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,
                                         const ZVShaderZBuffer* z) = 0;
  virtual void DrawFTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,
                                        const ZVShaderZBuffer* z) = 0;
  virtual void DrawFCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,
                                         const ZVShaderZBuffer* z) = 0;
  virtual void DrawGCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,
                                         const ZVShaderZBuffer* z) = 0;
  virtual void DrawGTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,
                                         const ZVShaderZBuffer* z) = 0;
  virtual void DrawGTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,
                                        const ZVShaderZBuffer* z) = 0;
  virtual void DrawFCFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) = 0;
};

// The nine filler overrides of a concrete shader (one definition per
// class in the renderer).
#define ZV_SOFTWARE_SHADER_FILLERS                                                                           \
  void DrawGTFlatTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) override;   \
  void DrawGTFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) override;    \
  void DrawFTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,         \
                                 const ZVShaderZBuffer* z) override;                                         \
  void DrawFTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,          \
                                const ZVShaderZBuffer* z) override;                                          \
  void DrawFCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,         \
                                 const ZVShaderZBuffer* z) override;                                         \
  void DrawGCFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,         \
                                 const ZVShaderZBuffer* z) override;                                         \
  void DrawGTFlatZBufTriangle816(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,         \
                                 const ZVShaderZBuffer* z) override;                                         \
  void DrawGTFlatZBufTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest,          \
                                const ZVShaderZBuffer* z) override;                                          \
  void DrawFCFlatTriangle16(const ShaderFlatTriangle* t, const ZVLRect* clip, ZVOffport* dest) override;

// Shading through gpPixel16SplitLookupTable (its Shade: the byte tables
// and the join of the straddling channel). The 555 and 565
// classes behave alike; their tables are built for the display format.
class ZVSoftwareShader_555 : public ZVSoftwareShader {
 public:
  ZV_SOFTWARE_SHADER_FILLERS
};
class ZVSoftwareShader_565 : public ZVSoftwareShader {
 public:
  ZV_SOFTWARE_SHADER_FILLERS
};
// Shading through gpPixel16SeparateLookupTable, channel by channel:
// blue[L][x & 0x1F] | red[L][red of x] | green[L][green of x].
// Red = x >> 10, green = (x >> 5) & 0x1F.
class ZVSoftwareShader_555_AccurateColor : public ZVSoftwareShader {
 public:
  ZV_SOFTWARE_SHADER_FILLERS
};
// Red = x >> 11, green = (x >> 5) & 0x3F.
class ZVSoftwareShader_565_AccurateColor : public ZVSoftwareShader {
 public:
  ZV_SOFTWARE_SHADER_FILLERS
};

// ---- process-wide state
extern ZVSoftwareShader* gpSoftwareShader;  // the shader in use, or null
extern ZVPalette* sgShaderPalette;          // 256-colour scratch of ShaderAdjustPalette
// The 3D options: bit 0 draws 8-bit textures through the scratch palette,
// bit 1 selects the accurate-colour shaders. Set by the 3D start-up.
extern int32_t gl3DGlobalOptions;

// Makes the shader: accurate colour with option bit 1 (value 2), the 555
// class when glUsePixFormat is 2, else the 565 class; makes sgShaderPalette
// when missing. A shader made before is deleted. Answers 1.
int32_t InitShaders(int32_t options);
// Deletes the scratch palette and the shader and clears both.
void ShutdownShaders();
// With bit 0 of gl3DGlobalOptions: copies *palette into sgShaderPalette
// and points *palette at it, so collapsing leaves the texture's own palette
// alone. Otherwise nothing.
void ShaderAdjustPalette(ZVPalette** palette);

// 1 when all three x are below clip left, or all above right, or all y
// above top, or all below bottom (a vertex on right or bottom keeps it).
int32_t TrivialRejection(const ShaderTriangle* triangle, const ZVLRect* clip);
// 1 when the caller's winding faces away or the triangle has no area
// (cross product of the edges from vertex 0, in screen x and y, ≤ 0).
int32_t BackfaceRejection(const ShaderTriangle* triangle);
// Orders the vertex pointers by y: compare-and-swap (0, 1), (0, 2), (1, 2),
// swapping only on a strictly greater first y.
void SortTriangleByY(ShaderTriangle* triangle);
