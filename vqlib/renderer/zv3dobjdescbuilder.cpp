// The "ZV3D" resource builder of tests, seeds, benchmarks and the data kit.
#include "zv3dobjdescbuilder.h"

#include <sstream>

#include "bstream.h"

// Builds an object description step by step and writes it out in its stored form. Vertex answers
// the new vertex's index, which the caller passes on to Polygon, Triangle, Quad or AttachPoint.
// Smooth, Colour, TextureSet and UV change the polygon that CurrentPolygon gives, so a polygon has
// to be added first; without one they do nothing. Write leaves the description unchanged, so
// building can go on afterwards.
Zv3DObjDescBuilder::Zv3DObjDescBuilder(const char* name) {
  mDesc.SetName(name);
  mDesc.SetTextureID(0xFFFFFFFFu);
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::Texture(uint32_t imageID) {
  mDesc.SetTextureID(imageID);
  return *this;
}

int32_t Zv3DObjDescBuilder::Vertex(float x, float y, float z) {
  // Position -1 appends, so the new vertex is the last one and its index is the count less one.
  mDesc.InsertVertex(-1, 1);
  const int32_t index = mDesc.GetVertexCount() - 1;
  if (Zv3DVertex* v = mDesc.GetVertex(index)) v->position = gmVector3(x, y, z);
  return index;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::AttachPoint(int32_t vertex, int32_t id) {
  // Only the low eight bits of the id are kept beside the flag: 0x105 is stored as 5. An index
  // without a vertex is ignored.
  if (Zv3DVertex* v = mDesc.GetVertex(vertex))
    v->attachTag = static_cast<int32_t>(Zv3DVertex::kAttachPoint | (static_cast<uint32_t>(id) & 0xFF));
  return *this;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::Polygon(int32_t count, const int32_t* indices) {
  mDesc.InsertPolygon(-1, 1);
  if (ZvPolygonDesc* p = CurrentPolygon()) {
    p->vertexCount = count;
    for (int32_t i = 0; i < count; ++i) p->vertexIndex[i] = indices[i];
  }
  return *this;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::Triangle(int32_t a, int32_t b, int32_t c) {
  const int32_t k[] = {a, b, c};
  return Polygon(3, k);
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::Quad(int32_t a, int32_t b, int32_t c, int32_t d) {
  const int32_t k[] = {a, b, c, d};
  return Polygon(4, k);
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::Smooth(bool on) {
  if (ZvPolygonDesc* p = CurrentPolygon())
    p->type = on ? p->type | ZvPolygonDesc::kTypeSmooth : p->type & ~ZvPolygonDesc::kTypeSmooth;
  return *this;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::Colour(uint32_t rgb) {
  if (ZvPolygonDesc* p = CurrentPolygon()) p->colour = rgb;
  return *this;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::TextureSet(uint32_t setID, int32_t subset) {
  if (ZvPolygonDesc* p = CurrentPolygon()) {
    p->textureSetID = setID;
    p->textureSubset = subset;
  }
  return *this;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::UV(int32_t corner, float u, float v) {
  ZvPolygonDesc* p = CurrentPolygon();
  if (p && corner >= 0 && corner < 4) {
    p->u[corner] = u;
    p->v[corner] = v;
  }
  return *this;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::Glow(const Zv3DGlow& glow) {
  mDesc.SetGlow(glow);
  return *this;
}

Zv3DObjDescBuilder& Zv3DObjDescBuilder::PointLight(const Zv3DObjVertexPointLight& light) {
  // The list is made along with the first light, so a description that never gets one stays
  // without a list.
  if (!mDesc.GetPointLightList()) mDesc.SetPointLightList(Zv3DObjVertexPointLightList());
  mDesc.GetPointLightList()->Add(light);
  return *this;
}

int32_t Zv3DObjDescBuilder::Write(obstream& out) const {
  mDesc.Serialize(out);
  return out.GetError();
}

std::string Zv3DObjDescBuilder::ToBytes() const {
  std::ostringstream bytes;
  obstream out(bytes);
  Write(out);
  return bytes.str();
}
