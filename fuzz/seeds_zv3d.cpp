// Writes seeds for fuzz_zv3d with the description builder: the smooth unit
// quadrilateral, the same with "POLY" before "VRTX", one with glow, point
// lights, an attachment point and a textured triangle, one textured from
// the target's image (set 0x10, a still and an animated subset) with an
// empty point light list, and a shape with a degenerate polygon.
#include <cstdio>
#include <fstream>
#include <string>

#include "zv3dobjdescbuilder.h"

namespace {

Zv3DObjDescBuilder Quad() {
  Zv3DObjDescBuilder b("quad");
  b.Vertex(0, 0, 0), b.Vertex(1, 0, 0), b.Vertex(1, 1, 0), b.Vertex(0, 1, 0);
  b.Quad(0, 1, 2, 3).Smooth();
  return b;
}

// The written blocks "HD3D", "VRTX", "POLY" as "HD3D", "POLY", "VRTX".
std::string PolyFirst(const std::string& bytes) {
  auto length = [&](size_t at) {
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 4 + i])) << (8 * i);
    return 8 + static_cast<size_t>(n);
  };
  const size_t head = length(0);
  const size_t v = length(head);
  const size_t p = length(head + v);
  return bytes.substr(0, head) + bytes.substr(head + v, p) + bytes.substr(head, v);
}

std::string Rich() {
  Zv3DObjDescBuilder b("rich");
  for (int32_t i = 0; i < 5; ++i) b.Vertex(static_cast<float>(i * 10), static_cast<float>(i * i), 1.0f - i);
  b.AttachPoint(4, 9);
  b.Triangle(0, 1, 2).TextureSet(0x10, 1).UV(0, 0.25f, 0).UV(1, 1, 0.5f).UV(2, 0, 1);
  b.Quad(1, 2, 3, 4).Smooth().Colour(20);
  b.Desc().SetShaderType(3);
  Zv3DGlow glow;
  glow.kind = 2, glow.intensity = 0.5f;
  b.Glow(glow);
  Zv3DObjVertexPointLight light;
  light.lightID = 77, light.vertexIndex = 3, light.range[1] = Zv3DRange(3, 4);
  b.PointLight(light);
  return b.ToBytes();
}

std::string Textured() {
  Zv3DObjDescBuilder b("crate");
  b.Texture(300);
  const float c[8][3] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {0, 0, 20}, {20, 0, 20}, {20, 20, 20}, {0, 20, 20}};
  for (const auto& p : c) b.Vertex(p[0] - 10, p[1] - 10, p[2]);
  const int32_t faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
  for (int32_t f = 0; f < 6; ++f) {
    b.Quad(faces[f][0], faces[f][1], faces[f][2], faces[f][3]).TextureSet(0x10, f & 1).Smooth(f > 2);
    b.UV(1, 1, 0).UV(2, 1, 1).UV(3, 0, 1);
  }
  b.Desc().SetPointLightList(Zv3DObjVertexPointLightList());
  return b.ToBytes();
}

std::string Degenerate() {
  Zv3DObjDescBuilder b("line");
  b.Vertex(0, 0, 0), b.Vertex(1, 1, 1), b.Vertex(2, 2, 2), b.Vertex(0, 5, 0);
  b.Triangle(0, 1, 2).Colour(0xFF00FF);
  b.Triangle(0, 1, 3).Colour(0x00FF00).Smooth();
  return b.ToBytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string quad = Quad().ToBytes();
  const std::string seeds[] = {quad, PolyFirst(quad), Rich(), Textured(), Degenerate()};
  int n = 0;
  for (const std::string& s : seeds)
    std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(n++), std::ios::binary) << s;
  return 0;
}
