// Triangles as 3D objects and terrain hand them to the shaders: any vertex
// values (NaN, infinities, huge or tiny), any flags and colour, textures of
// any size up to 64 × 64 in 8 or 16 bits, z-buffers smaller or larger than
// the 64 × 48 destination and clip rectangles reaching past it. Nothing may
// touch memory outside the destination, the z-buffer or the texture (the
// sanitizers watch), and no pixel outside the clip may change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "shader_fuzz_input.h"
#include "zvapp.h"
#include "zvblitter.h"
#include "zvoffport.h"
#include "zvpalette.h"
#include "zvshader.h"

namespace {

constexpr int32_t kW = 64, kH = 48;
constexpr uint16_t kGuard = 0x5A5A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kShaderFuzzHeader) return 0;
  const int32_t format = (data[0] & 1) ? 3 : 2;
  if (glUsePixFormat != format || !ZVBlitter_IsInitialized()) {
    ZVBlitter_Shutdown();
    glUsePixFormat = format, glUsePixDepth = 16;
    ZVBlitter_Init(0, 0);
  }
  gl3DGlobalOptions = data[1] & 3;
  InitShaders(gl3DGlobalOptions);

  const int32_t tw = 1 + data[2] % 64, th = 1 + data[3] % 64;
  ZVOffport texture(tw, th, (data[4] & 1) ? format : 1);
  for (int32_t i = 0; i < texture.GetRowbytes() * th; ++i) texture.GetBasePtr()[i] = static_cast<uint8_t>(i * 7);
  if (texture.GetDepth() == 8) {
    auto* p = new ZVPalette(256);
    texture.AttachPalette(p);
  }
  ZVOffport zoff(data[5] * 3 % 100, data[6] * 3 % 80, 5);
  const ZVShaderZBuffer z = ZVShaderZBuffer::FromOffport(&zoff);
  if (z.entries)
    for (int32_t i = 0; i < z.pitch * z.height; ++i) z.entries[i] = 0x7FFFFFFF;
  const ZVLRect clip{static_cast<int8_t>(data[7]) * 4, static_cast<int8_t>(data[8]) * 4,
                     static_cast<int8_t>(data[9]) * 4, static_cast<int8_t>(data[10]) * 4};

  ZVOffport dest(kW, kH, format);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) std::memcpy(dest.GetSurfacePtr(x, y), &kGuard, 2);
  dest.Lock();
  for (size_t at = kShaderFuzzHeader; at + kShaderFuzzRecord <= size; at += kShaderFuzzRecord) {
    ShaderVertex v[3];
    for (int k = 0; k < 3; ++k) v[k] = ShaderFuzzVertex(data + at + 8 + 28 * k);
    ShaderTriangle t;
    t.flags = ZVGetLE32(data + at);
    t.colour = ZVGetLE32(data + at + 4);
    t.vertex[0] = &v[0], t.vertex[1] = &v[1], t.vertex[2] = &v[2];
    t.texture = &texture;
    gpSoftwareShader->DrawTriangle(&t, &clip, &dest, z.entries ? &z : nullptr);
  }
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const bool inClip = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      uint16_t p;
      std::memcpy(&p, dest.GetSurfacePtr(x, y), 2);
      if (!inClip && p != kGuard) std::abort();
    }
  if (texture.GetLockCount() != 0) std::abort();
  return 0;
}
