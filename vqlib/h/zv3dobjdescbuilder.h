#pragma once
// Zv3DObjDescBuilder: the easy way to make a "ZV3D" 3D object resource
// (used by tests, fuzz seeds, benchmarks and the data kit). Add vertices,
// then polygons over them; each polygon added becomes the current one, and
// the settings after it apply to it. The bytes are what
// Zv3DObjDesc::Serialize writes; put them in a library with ZVLibBuilder
// beside the "IMAG" texture image and its "TILE" sprites.
//
//   Zv3DObjDescBuilder b("crate");
//   b.Texture(300);                                // "IMAG" 300 textures it
//   const int32_t a = b.Vertex(0, 0, 0), c = b.Vertex(1, 0, 0);
//   const int32_t d = b.Vertex(1, 1, 0), e = b.Vertex(0, 1, 0);
//   b.Quad(a, c, d, e).Smooth().Colour(20);        // untextured, Gouraud
//   b.Triangle(a, c, d).TextureSet(0x10, 2)         // set 0x10, subset 2
//       .UV(0, 0, 0).UV(1, 1, 0).UV(2, 1, 1);
//   b.AttachPoint(d, 3);                            // attachment ID 3
//   ZVLibBuilder lib;
//   lib.AddEntry(ZVMakeID("ZV3D"), 7, "crate", b.ToBytes());
//
// Polygons start flat, untextured (set 0, subset 0), colour 0 and all
// texture coordinates 0; the description starts with no texture image
// (ID 0xFFFFFFFF), flags 0, no glow and no point lights. Anything else (a
// name, flags, the shader type, lights) is set on Desc() before the bytes
// are taken. Normals are computed when the bytes are read. The builder owns
// its description; nothing here touches the resource manager.

#include <cstdint>
#include <string>

#include "zv3dobjdesc.h"

class obstream;

class Zv3DObjDescBuilder {
 public:
  explicit Zv3DObjDescBuilder(const char* name = "");

  // The "IMAG" image whose sets and subsets texture the polygons.
  Zv3DObjDescBuilder& Texture(uint32_t imageID);

  // ---- vertices (each answers its index)
  int32_t Vertex(float x, float y, float z);
  // Tags the vertex as attachment point `id` (0-255).
  Zv3DObjDescBuilder& AttachPoint(int32_t vertex, int32_t id);

  // ---- polygons over vertex indices, wound as the shaders see them
  Zv3DObjDescBuilder& Triangle(int32_t a, int32_t b, int32_t c);
  Zv3DObjDescBuilder& Quad(int32_t a, int32_t b, int32_t c, int32_t d);
  // Settings of the current polygon.
  Zv3DObjDescBuilder& Smooth(bool on = true);
  Zv3DObjDescBuilder& Colour(uint32_t rgb);  // 0x00RRGGBB; 20 stands for 0x06B300
  Zv3DObjDescBuilder& TextureSet(uint32_t setID, int32_t subset);
  Zv3DObjDescBuilder& UV(int32_t corner, float u, float v);

  // ---- lights
  Zv3DObjDescBuilder& Glow(const Zv3DGlow& glow);
  // Adds a point light (its vertex index names a vertex).
  Zv3DObjDescBuilder& PointLight(const Zv3DObjVertexPointLight& light);

  Zv3DObjDesc& Desc() { return mDesc; }
  ZvPolygonDesc* CurrentPolygon() const { return mDesc.GetPolygon(mDesc.GetPolygonCount() - 1); }

  // ---- output
  // The stream's error code (0 when all went well).
  int32_t Write(obstream& out) const;
  std::string ToBytes() const;

 private:
  Zv3DObjDescBuilder& Polygon(int32_t count, const int32_t* indices);

  Zv3DObjDesc mDesc;
};
