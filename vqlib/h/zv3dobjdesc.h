#pragma once
// Zv3DObjDesc: the shared geometry of one 3D object (vertices, triangles and
// quadrilaterals, a texture image reference, a glow light and point lights
// bound to vertices), stored as "ZV3D" resources. Image sets name them as
// kind-2 frames; 3D object instances (zv3dobj.h) load one per animation
// frame and draw it (zviso3dobj.h).
//
// Stored form (little-endian), a block stream of 8-byte chunk headers (tag,
// length of the data behind the header; blkheader.h):
//   "HD3D", length 60: version 0x00010001; name (32 bytes, NUL-terminated),
//     texture image ID (u32), texture name (16 bytes), flags (u32, bit 8
//     clear). Always the first block.
//   then, in any order:
//   "VRTX": record size 16, count, count × (x, y, z floats, attachment tag)
//   "POLY": record size 68, count, count × (type, vertex count, texture set
//     ID, texture subset, colour, u[4], v[4] floats, vertex indices[4])
//   "GLOW": kind, intensity (float), colour (12 bytes)
//   "VPTL": count, count × (kind, intensity, colour, range 1 low, high,
//     range 2 low, high, light ID, vertex index) (36 bytes each); a list
//     without lights is an empty block
// The writer puts "HD3D", "VRTX", "POLY", then "GLOW" and "VPTL" only when
// the description has them. Zv3DObjDescBuilder (zv3dobjdescbuilder.h) is the
// easy way to make one.
//
// Reading checks everything before it keeps anything: the first block is
// "HD3D" of length 60 with the version above; each block's record size and
// length agree with its count and lie within the data; a polygon has 3 or 4
// vertices whose indices lie in the vertex array (checked after all blocks,
// as "POLY" may come before "VRTX"); point lights name existing vertices;
// every float is finite. A block with another tag is skipped by its length.
// The end of the data after whole blocks ends the read successfully. A
// failed read leaves the description as it was and says why
// (GetReadError); the "ZV3D" translator then loads nothing and logs it.
//
// Normals are computed at load: a polygon's is the unit normal of its third,
// second and first vertices ((v1 - v2) × (v0 - v2)); a vertex's the
// normalised sum of the normals of its polygons. A degenerate polygon (three
// collinear vertices) has a normal that is not finite; Clean removes such
// polygons where a tool needs it.
//
// Ownership: a description from the library (flag kFlagLibrary) belongs to
// its "ZV3D" entry and is given back with Release (deleting it directly is a
// fatal stop); one made by code belongs to its maker, and Release deletes
// it. A description owns its arrays, glow and point light list. A polygon's
// texture surface is a run-time cache (zviso3dobj.h fills it) that holds one
// reference on the texture's "TILE" entry while cached. The editing
// operations reallocate the arrays: no instance may draw a description
// while it is edited. Game thread only.

#include <cstdint>
#include <cstdio>
#include <memory>

#include "gm/gmVec3.h"
#include "zvlib.h"

class ibstream;
class obstream;
class ZVOffport;

// ---- lights (loaded, stored, copied and written; none takes part in drawing)

struct Zv3DLight {
  static constexpr int32_t kStoredSize = 12;
  int32_t kind = 1;
  float intensity = 1.0f;
  uint32_t colour = 0x80FFFFFF;

  Zv3DLight() = default;
  explicit Zv3DLight(ibstream& in) { Unserialize_Ver1(in); }
  // Both answer true when the stream reports no error; a failed read leaves
  // the record as it was.
  bool Serialize(obstream& out) const;
  bool Unserialize_Ver1(ibstream& in);
};

struct Zv3DGlow : Zv3DLight {
  Zv3DGlow() = default;
  explicit Zv3DGlow(ibstream& in) { Unserialize_Ver1(in); }
};

struct Zv3DRange {
  static constexpr int32_t kStoredSize = 8;
  int32_t low = 0;
  int32_t high = 0;

  Zv3DRange() = default;
  Zv3DRange(int32_t low, int32_t high) : low(low), high(high) {}
  explicit Zv3DRange(ibstream& in) { Unserialize_Ver1(in); }
  bool Serialize(obstream& out) const;
  bool Unserialize_Ver1(ibstream& in);
};

struct Zv3DPointLight : Zv3DLight {
  static constexpr int32_t kStoredSize = Zv3DLight::kStoredSize + 2 * Zv3DRange::kStoredSize;
  Zv3DRange range[2];

  Zv3DPointLight() = default;
  explicit Zv3DPointLight(ibstream& in) { Unserialize_Ver1(in); }
  bool Serialize(obstream& out) const;
  bool Unserialize_Ver1(ibstream& in);
};

struct Zv3DObjVertexPointLight : Zv3DPointLight {
  static constexpr int32_t kStoredSize = Zv3DPointLight::kStoredSize + 8;
  uint32_t lightID = 0;
  int32_t vertexIndex = 0;
  gmVector3 position;  // copied from the vertex after loading; not stored

  Zv3DObjVertexPointLight() = default;
  explicit Zv3DObjVertexPointLight(ibstream& in) { Unserialize_Ver1(in); }
  bool Serialize(obstream& out) const;
  bool Unserialize_Ver1(ibstream& in);
};

class Zv3DObjVertexPointLightList {
 public:
  Zv3DObjVertexPointLightList() = default;
  Zv3DObjVertexPointLightList(const Zv3DObjVertexPointLightList& other);
  Zv3DObjVertexPointLightList& operator=(const Zv3DObjVertexPointLightList& other);
  explicit Zv3DObjVertexPointLightList(ibstream& in) { Unserialize_Ver1(in); }

  int32_t GetCount() const { return mCount; }
  Zv3DObjVertexPointLight* GetLight(int32_t i) const { return i >= 0 && i < mCount ? &mLights[i] : nullptr; }
  // Appends a copy.
  void Add(const Zv3DObjVertexPointLight& light);
  // Removes the light at that position (nothing outside); the last one
  // leaves an empty list.
  void Remove(int32_t position);
  // The first light of that vertex index (or ID), its position to *position
  // when given; null (position untouched) when none.
  Zv3DObjVertexPointLight* FindLightByIndex(int32_t vertexIndex, int* position) const;
  Zv3DObjVertexPointLight* FindLightByID(uint32_t lightID, int* position) const;

  // The count, then the records; nothing at all for an empty list.
  bool Serialize(obstream& out) const;
  // The count, then the records. A failed count or one of 0 or less gives
  // an empty list; a count the stream cannot hold fails without allocating.
  bool Unserialize_Ver1(ibstream& in);

 private:
  int32_t mCount = 0;
  std::unique_ptr<Zv3DObjVertexPointLight[]> mLights;
};

// ---- geometry records

struct Zv3DVertex {
  static constexpr int32_t kStoredSize = 16;
  static constexpr uint32_t kAttachPoint = 0x80000000u;  // attachment tag: an attachment point
  static constexpr uint32_t kFlagSmooth = 1;               // flags: in a smooth polygon

  gmVector3 position;     // object space
  int32_t attachTag = 0;  // bit 31: attachment point; bits 0-7: its ID
  gmVector3 normal;       // computed at load
  uint32_t flags = 0;     // computed at load
};

struct ZvPolygonDesc {
  static constexpr int32_t kStoredSize = 68;
  static constexpr uint32_t kTypeSmooth = 1;
  // Colour 20 stands for this RGB colour.
  static constexpr uint32_t kColour20 = 0x06B300;

  uint32_t type = 0;         // bit 0: smooth (Gouraud-shaded)
  int32_t vertexCount = 0;   // 3 or 4
  uint32_t textureSetID = 0;  // set of the object's texture image
  int32_t textureSubset = 0;
  uint32_t colour = 0;  // 0x00RRGGBB when untextured
  float u[4] = {};
  float v[4] = {};
  int32_t vertexIndex[4] = {};  // the first vertexCount are used
  gmVector3 normal;             // computed at load
  ZVOffport* textureSurface = nullptr;  // run-time cache

  bool IsSmooth() const { return (type & kTypeSmooth) != 0; }
  // The RGB colour the polygon is drawn in without texture.
  uint32_t GetRGB() const { return colour == 20 ? kColour20 : colour & 0xFFFFFF; }
  // True when the vertex count is 3 or 4 and the used indices lie in
  // 0 .. vertices - 1.
  bool IsWellFormed(int32_t vertices) const {
    if (vertexCount != 3 && vertexCount != 4) return false;
    for (int32_t i = 0; i < vertexCount; ++i)
      if (vertexIndex[i] < 0 || vertexIndex[i] >= vertices) return false;
    return true;
  }
  // Caches a texture surface (any cached one is released first); one from
  // a library entry gets a reference on that entry while it is cached, so
  // the cache cannot collect it under the polygon.
  void HoldTexture(ZVOffport* surface);
  // A surface of no library entry is released (its Release); one of an
  // entry gives back the reference HoldTexture took and stays in the cache.
  // Either way the polygon forgets it.
  void ReleaseTexture();
};

// ---- the description

class Zv3DObjDesc {
 public:
  static constexpr uint32_t kFlagLibrary = 0x100;  // owned by the resource library; never stored
  static constexpr uint32_t kShaderTypeShift = 4;
  static constexpr uint32_t kShaderTypeMask = 0xF0;
  static constexpr int32_t kVersion = 0x00010001;
  static constexpr int32_t kNameSize = 32;
  static constexpr int32_t kHeaderBlockSize = 60;  // version and the 56-byte header record

  // ---- creation and life
  Zv3DObjDesc();
  // A deep copy without the library flag and without cached textures;
  // running out of memory is a fatal stop.
  Zv3DObjDesc(const Zv3DObjDesc& other);
  Zv3DObjDesc& operator=(const Zv3DObjDesc&) = delete;
  // Empty, then Unserialize.
  explicit Zv3DObjDesc(ibstream& in);
  // Frees the arrays, glow and point lights; a library description is a
  // fatal stop (give it back with Release).
  virtual ~Zv3DObjDesc();
  // A library description goes back to its entry (disposed when nobody
  // holds a reference); any other deletes itself.
  virtual void Release();
  // Frees the vertex and polygon arrays (counts 0).
  virtual void DisposeData();
  // Multiplies every vertex position (normals stay).
  virtual void Scale(float factor);
  // Hooks of an accelerated render device: nothing here.
  virtual void UpdateDeviceModel() {}
  virtual void InvalidateDeviceModel() {}
  virtual void* GetDeviceModel() { return nullptr; }

  // The description of a "ZV3D" entry (from that library; none: the first
  // added that has it), with one reference added when addRef; null when
  // none loads as a description.
  static Zv3DObjDesc* GetFromLibrary(ZVLibHeader* library, uint32_t id, bool addRef);

  // ---- stored form
  // True when the whole resource read and checked; the description is then
  // replaced by it (bit 8 of the flags clear). Otherwise it is unchanged
  // and GetReadError says why.
  bool Unserialize(ibstream& in);
  // True when the stream reports no error; stops at the first failure.
  bool Serialize(obstream& out) const;
  // Why the last Unserialize failed (a fixed text), or null.
  const char* GetReadError() const { return mReadError; }

  // ---- accessors
  const char* GetNamePtr() const { return mName; }
  // At most 31 characters.
  void SetName(const char* name);
  Zv3DVertex* GetVertexList() const { return mVertices.get(); }
  Zv3DVertex* GetVertex(int32_t i) const { return i >= 0 && i < mVertexCount ? &mVertices[i] : nullptr; }
  int32_t GetVertexCount() const { return mVertexCount; }
  ZvPolygonDesc* GetPolygonList() const { return mPolygons.get(); }
  ZvPolygonDesc* GetPolygon(int32_t i) const { return i >= 0 && i < mPolygonCount ? &mPolygons[i] : nullptr; }
  int32_t GetPolygonCount() const { return mPolygonCount; }
  uint32_t GetTextureID() const { return mTexture.id; }
  void GetTextureID(ZVExID* out) const { *out = mTexture; }
  // Sets the ID and empties the name.
  void SetTextureID(uint32_t id);
  void SetTextureID(const ZVExID& id) { mTexture = id; }
  uint32_t GetFlags() const { return mFlags; }
  void SetFlags(uint32_t flags) { mFlags = flags; }
  Zv3DGlow* GetGlow() const { return mGlow.get(); }
  Zv3DObjVertexPointLightList* GetPointLightList() const { return mPointLights.get(); }
  bool IsZVLib() const { return (mFlags & kFlagLibrary) != 0; }
  void IsZVLib(bool on) { mFlags = on ? mFlags | kFlagLibrary : mFlags & ~kFlagLibrary; }
  // The shader type lives in flag bits 4-7; instances take it as their
  // render type. Nothing draws by it.
  void SetShaderType(int32_t type);
  int32_t GetShaderType() const { return static_cast<int32_t>((mFlags & kShaderTypeMask) >> kShaderTypeShift); }

  // ---- lights
  void SetGlow(const Zv3DGlow& glow);
  void RemoveGlow() { mGlow.reset(); }
  // The list becomes a copy of the given one.
  void SetPointLightList(const Zv3DObjVertexPointLightList& list);
  void RemovePointLightList() { mPointLights.reset(); }

  // ---- derived data
  // Each point light naming an existing vertex takes that vertex's
  // position.
  void InitializePointLights();
  // Polygon normals, added to the normals of their vertices (which are not
  // cleared first), then vertex normals normalised; smooth polygons flag
  // their vertices. Polygons that are not well formed are passed over.
  void CalcNormals();

  // ---- editing (tools; no caller in the game)
  // n zeroed records at `at` (-1 or beyond the count: the end); nothing for
  // n of 0 or less or when memory cannot be had.
  void InsertVertex(int32_t at, int32_t n);
  void InsertPolygon(int32_t at, int32_t n);
  // Removes one record (-1 or beyond the count: the last). Vertex indices
  // of the polygons are not renumbered.
  void DeleteVertex(int32_t index);
  void DeletePolygon(int32_t index);
  // For polygons first to last (-1 or beyond: the last): a set ID other
  // than -1 and a subset of 0 or more set both; a set ID of -1 only the
  // subset; a negative subset only the set ID. 0 when there is no polygon
  // or first lies outside, else 1.
  int32_t SetPolygonTexture(int32_t first, int32_t last, uint32_t setID, int32_t subset);
  // Copies from source's polygons sourceFirst..sourceLast (-1: to the end)
  // onto this one's from destFirst, while both have polygons: flag bit 0
  // the set ID and subset, bit 1 the u and v of the vertices both have.
  void CopyTextureInfoFrom(const Zv3DObjDesc& source, int32_t sourceFirst, int32_t sourceLast, int32_t destFirst,
                           uint32_t flags);
  // The first polygon from start on that is not well formed or whose first
  // three vertices span no triangle (cross product length not above 1e-7);
  // -1 when none.
  int32_t FindIllegalPolygon(int32_t start) const;
  // Deletes such polygons until none is left; answers 1.
  int32_t Clean();

 private:
  void CopyFrom(const Zv3DObjDesc& other);

  std::unique_ptr<Zv3DObjVertexPointLightList> mPointLights;
  std::unique_ptr<Zv3DGlow> mGlow;
  char mName[kNameSize] = {};
  ZVExID mTexture;
  uint32_t mFlags = 0;
  int32_t mVertexCount = 0;
  int32_t mPolygonCount = 0;
  std::unique_ptr<Zv3DVertex[]> mVertices;
  std::unique_ptr<ZvPolygonDesc[]> mPolygons;
  const char* mReadError = nullptr;
};

// The "ZV3D" translator (registered by InitZv3D). Message 3 reads the entry
// into a description and stores it (a resource that fails its checks is
// logged and not loaded: 0); message 2 deletes the description of an entry
// at once; others go to the type's base handling.
int32_t ZVLibZV3DTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                            int32_t message, int32_t param, uint32_t extra);

// Start-up of the software 3D: keeps the options in gl3DGlobalOptions
// (bit 0 shader scratch palette, bit 1 accurate colour; the game passes 0),
// builds the trigonometric tables, makes the shaders and the 3D object
// manager, registers the "ZV3D" translator and gives image sets the vertex
// and polygon counts of their 3D frames. Needs the blitter tables
// (ZVBlitter_Init) for drawing. Answers 1.
int32_t InitZv3D(int32_t options);
// Deletes the shaders and the 3D object manager; the translator stays.
void ShutdownZv3D();
