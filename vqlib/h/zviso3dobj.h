#pragma once
// ZvIso3DObj: the 3D object instance the isometric view draws. Per frame
// its owner calls Dirty, sets angles, location and up vector, then
// ProcessForDrawing (rotation into the world, polygon normals, flat shading
// from one directional light, the pseudo-orthographic projection of the
// view), then GetBoundingRect or Draw, which hands every visible polygon as
// one triangle (a quadrilateral as two: 0 1 2 and 0 2 3) to the software
// shader, z-buffered, Gouraud-shaded for smooth polygons and flat-shaded
// otherwise, textured from the object's texture image or in the polygon's
// colour. PtInObj finds the polygon under a view-plane point.
//
// Shading: a flat polygon's level is d = n · L (n its world normal, L the
// light's scaled vector), 255 for d ≥ 1, d × 256 truncated, 0 for d ≤ 0 or
// a degenerate polygon; it is drawn with level / 255 + ambient, at most 2.
// A smooth polygon's vertex k gets max(0, r̂ · S) + ambient, at most 2,
// where r̂ is the direction from the object's origin to the rotated vertex
// (a vertex at the origin has none: the ambient alone) and S the light's
// vector times its contrast.
//
// Ownership: all buffers belong to the object; they grow to the largest
// frame asked for and are freed with the object. The view, its surface and
// z-buffer are the caller's; Draw needs the surface locked and a 32-bit
// z-buffer covering the view's clip rectangle (without one nothing draws).
// A parent whose rotated vertex an attached child reads is processed first.
// Drawing thread only.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "gm/gmMat4.h"
#include "gm/gmVec2.h"
#include "gm/gmVec3.h"
#include "zv3dobj.h"
#include "zv3dview.h"
#include "zvshader.h"
#include "zvrect.h"

// The drawing state of one polygon.
struct Obj3dPoly {
  static constexpr uint32_t kColourUnset = 0x20000000;  // pixel value not yet made

  ZvPolygonDesc* polygon = nullptr;  // the description's polygon
  gmVector3 worldNormal;             // from the rotated vertices
  gmVector3 viewNormal;              // from the projected vertices
  uint32_t colour = kColourUnset;    // pixel value of the flat colour
  uint8_t shade = 0;                 // flat shading level 0-255
  uint8_t visible = 0;               // drawn only when non-zero
};

class ZvIso3DObj : public Zv3DObj {
 public:
  // Empty buffers, then SetDataBuffers.
  ZvIso3DObj(int32_t maxVertices, int32_t maxPolygons);
  ~ZvIso3DObj() override;

  // Grows the vertex buffers (rotated, projected, transformed vertices and
  // vertex normals) and the polygon buffers to the request when they are
  // smaller; contents are not kept. False when memory cannot be had (the
  // buffers concerned are then empty, capacity 0).
  bool SetDataBuffers(int32_t vertices, int32_t polygons);
  int32_t GetVertexCapacity() const { return mVertexCapacity; }
  int32_t GetPolygonCapacity() const { return mPolygonCapacity; }

  // As Zv3DObj::SetFrame, with buffers for the frame, every polygon
  // visible with its colour not yet made, and the radius. False for null
  // or when the buffers cannot grow (the object then draws nothing).
  bool SetFrame(Zv3DObjDesc* desc, ZVImage* image, float scale) override;

  // Once per Dirty: RotateToWorld, CalculateNormals, CalculateShading with
  // the light's scaled vector (without one the view's), ProjectToView,
  // CalculateViewNormals.
  void ProcessForDrawing(const GLLight* light, const Obj3dView* view);
  // Processing takes up to eight vertices or polygons at a time (four with
  // SSE2, eight where the processor has AVX), with the bits of the one by
  // one form. A limit of 4 or 1 makes it take the narrower forms (tests
  // compare them); answers the previous limit. GetLanes answers the widest
  // form now taken (1, 4 or 8).
  static int32_t SetLaneLimit(int32_t lanes);
  static int32_t GetLanes();
  void RotateToWorld();
  void CalculateNormals();
  void CalculateShading(const gmVector3* lightVector);
  void ProjectToView(const Obj3dView* view);
  void CalculateViewNormals();

  // Every visible polygon (light null: the view's) into view->surface.
  void Draw(const GLLight* light, const Obj3dView* view);
  void Poly_Draw_GT(Obj3dPoly* poly, const GLLight* light, const Obj3dView* view);
  void Poly_Draw_FT(Obj3dPoly* poly, const GLLight* light, const Obj3dView* view);

  // Over the projected vertices (view-plane coordinates): left and top the
  // minimum x and y truncated, right and bottom the maximum truncated + 1.
  // All zero without vertices.
  void GetBoundingRect(ZVLRect* rect) const;
  // Whether the point lies in the triangle of the polygon's first three
  // projected vertices (a quadrilateral's fourth is not tested).
  bool PtInPoly(const Obj3dPoly* poly, const gmVector2* point) const;
  // Among the polygons holding the point, the one whose largest projected
  // depth (of its first three vertices) is greatest; a later one wins only
  // with a strictly greater depth. -1 when none. The view is not used.
  int32_t PtInObj(const Obj3dView* view, const gmVector2* point) const;

  // The description's vertices, the normals of smooth vertices and the
  // polygon normals through the matrix into the transformed buffers.
  void TransformToView(const gmMatrix4* matrix);
  // Rewrites the description's texture coordinates (shared by every
  // instance) for a cylindrical mapping about z: v = z / (2 radius) + 0.5,
  // u = 0.5 - atan2(x, y) / 2π (0 for x = y = 0; v = 0.5 for radius 0).
  void WrapCylindricalAroundZ();
  // A text report of the object, its vertices and polygons.
  void DumpInfo(FILE* file) const;

  // ---- buffers (indices are not checked beyond the capacity)
  Obj3dPoly* GetInstancePolygonList() const { return mPolys.get(); }
  Obj3dPoly* GetInstancePolygon(int32_t i) const { return &mPolys[i]; }
  gmVector3* GetRotatedVertexList() const { return mRotated.get(); }
  gmVector3* GetRotatedVertex(int32_t i) const { return &mRotated[i]; }
  gmVector3* GetProjectedVertexList() const { return mProjected.get(); }
  gmVector3* GetProjectedVertex(int32_t i) const { return &mProjected[i]; }
  gmVector3* GetTransformedVertexList() const { return mTransformed.get(); }
  gmVector3* GetTransformedVertex(int32_t i) const { return &mTransformed[i]; }
  gmVector3* GetTransformedPolyNormalList() const { return mTransformedPolyNormals.get(); }
  gmVector3* GetTransformedPolyNormal(int32_t i) const { return &mTransformedPolyNormals[i]; }
  gmVector3* GetTransformedVertexNormalList() const { return mTransformedVertexNormals.get(); }
  gmVector3* GetTransformedVertexNormal(int32_t i) const { return &mTransformedVertexNormals[i]; }

 private:
  // The frame fits the buffers (false after a failed growth).
  bool Ready() const;
  void DrawPolygon(Obj3dPoly* poly, const GLLight* light, const Obj3dView* view, const ZVShaderZBuffer& z,
                   bool gouraud);
  // Rotation (with rotate) and projection (with a view) of every vertex.
  void VertexPass(bool rotate, const Obj3dView* view);
  void PolygonNormals(bool world, bool view, const gmVector3* light);

  int32_t mPolygonCapacity = 0;
  int32_t mVertexCapacity = 0;
  std::unique_ptr<Obj3dPoly[]> mPolys;
  // Rotated and projected vertices have one point of padding past the
  // capacity: the wide passes read and write 16 bytes per point.
  std::unique_ptr<gmVector3[]> mRotated;
  std::unique_ptr<gmVector3[]> mProjected;  // view-plane x, y and depth
  std::unique_ptr<gmVector3[]> mTransformed;
  std::unique_ptr<gmVector3[]> mTransformedPolyNormals;
  std::unique_ptr<gmVector3[]> mTransformedVertexNormals;
  std::unique_ptr<uint32_t[]> mPolygonValues;  // allocated with the polygon buffers; not used
  // Per polygon where its first three vertices start in the rotated and
  // projected buffers, in floats (-1 when it names missing vertices), made
  // by SetFrame.
  std::unique_ptr<int64_t[]> mCorners;
};
