// 3D object descriptions: the records, the stored form with its checks, the
// "ZV3D" translator and the start-up and shut-down of the software 3D.
#include "zv3dobjdesc.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <new>
#include <utility>

#include "blkheader.h"
#include "bstream.h"
#include "math3d.h"
#include "zv3dobj.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvidstr.h"
#include "zvimage.h"
#include "zvlibmanager.h"
#include "zvlibtranslator.h"
#include "zvmempool.h"
#include "zvoffport.h"
#include "zvshader.h"

namespace {

// Turns stored ZV3D blocks into 3D object descriptions and back, and serves them through the
// library cache. ReadAll fills a ReadState and checks every cross reference; only then does
// Unserialize move the result into the description and derive normals and light positions, so a
// failed read leaves the old contents alone. The translator runs this on load and sets
// kFlagLibrary, which decides who may delete the description. InitZv3D has to register the
// translator before GetFromLibrary can return anything. Arrays and their counts are separate
// members that each edit must change together.
const char kSource[] = "zv3dobjdesc";
const uint32_t kZV3D = ZVMakeID("ZV3D");
const uint32_t kHD3D = ZVMakeID("HD3D");
const uint32_t kVRTX = ZVMakeID("VRTX");
const uint32_t kPOLY = ZVMakeID("POLY");
const uint32_t kGLOW = ZVMakeID("GLOW");
const uint32_t kVPTL = ZVMakeID("VPTL");
constexpr int32_t kBlockHeaderSize = 8;
constexpr int32_t kTextureNameSize = kZVLibNameSize;
// Data kind of an entry that holds a description (never a memory block).
constexpr int32_t kDescKind = 2;

// Bytes between the read position and the end of the data; -1 when the
// stream cannot tell.
int64_t BytesLeft(ibstream& in) {
  const int32_t pos = in.tellg();
  const int32_t size = in.size();
  // ReadAll and the light list both treat -1 as too few bytes, so a stream that cannot tell its
  // size is refused.
  if (pos < 0 || size < 0) return -1;
  return size > pos ? size - pos : 0;
}

// The value is tested only after a good read; callers ask GetError to tell a short read from a bad
// number.
bool ReadFinite(ibstream& in, float* v) { return in.ReadFLOAT(v) == 0 && std::isfinite(*v); }

template <class T>
std::unique_ptr<T[]> NewArray(int64_t n) {
  if (n <= 0) return nullptr;
  // The trailing parentheses value-initialise the records. Null means either no records or no
  // memory, so callers test the count as well.
  return std::unique_ptr<T[]>(new (std::nothrow) T[static_cast<size_t>(n)]());
}

// What a read assembles before the description takes it over.
struct ReadState {
  char name[Zv3DObjDesc::kNameSize] = {};
  ZVExID texture;
  uint32_t flags = 0;
  int32_t vertexCount = 0;
  int32_t polygonCount = 0;
  std::unique_ptr<Zv3DVertex[]> vertices;
  std::unique_ptr<ZvPolygonDesc[]> polygons;
  std::unique_ptr<Zv3DGlow> glow;
  std::unique_ptr<Zv3DObjVertexPointLightList> lights;
};

// A counted array block: record size and count, then the records; the
// block's length must be exactly that.
const char* ReadArrayHead(ibstream& in, int32_t length, int32_t recordSize, int32_t* count) {
  int32_t size = 0, n = 0;
  if (length < 8) return "an array block is shorter than its record size and count";
  if (in.ReadLONG(&size) || in.ReadLONG(&n)) return "an array block is cut short";
  if (size != recordSize) return recordSize == Zv3DVertex::kStoredSize ? "VRTX record size is not 16"
                                                                       : "POLY record size is not 68";
  // Three vertices of 16 bytes need a length of 8 + 48 = 56. The product is 64 bits wide so that a
  // huge count cannot wrap round to a matching length.
  if (n < 0 || 8 + static_cast<int64_t>(n) * recordSize != length) return "a block's length does not match its count";
  *count = n;
  return nullptr;
}

const char* ReadVertices(ibstream& in, int32_t length, ReadState& s) {
  int32_t n = 0;
  if (const char* e = ReadArrayHead(in, length, Zv3DVertex::kStoredSize, &n)) return e;
  auto vertices = NewArray<Zv3DVertex>(n);
  if (n > 0 && !vertices) return "out of memory";
  for (int32_t i = 0; i < n; ++i) {
    Zv3DVertex& v = vertices[i];
    for (int k = 0; k < 3; ++k)
      if (!ReadFinite(in, &v.position[k])) return in.GetError() ? "a VRTX block is cut short" : "a value is not finite";
    if (in.ReadLONG(&v.attachTag)) return "a VRTX block is cut short";
  }
  // Stored only once each record has been read; a second VRTX block replaces the first.
  s.vertices = std::move(vertices);
  s.vertexCount = n;
  return nullptr;
}

const char* ReadPolygons(ibstream& in, int32_t length, ReadState& s) {
  int32_t n = 0;
  if (const char* e = ReadArrayHead(in, length, ZvPolygonDesc::kStoredSize, &n)) return e;
  auto polygons = NewArray<ZvPolygonDesc>(n);
  if (n > 0 && !polygons) return "out of memory";
  for (int32_t i = 0; i < n; ++i) {
    ZvPolygonDesc& p = polygons[i];
    // Five single fields and three arrays of four make 17 values of 4 bytes, the 68 of the record
    // size. The order must match Serialize.
    in.ReadDWORD(&p.type);
    in.ReadLONG(&p.vertexCount);
    in.ReadDWORD(&p.textureSetID);
    in.ReadLONG(&p.textureSubset);
    in.ReadDWORD(&p.colour);
    bool finite = true;
    // ReadFinite stands before the && so that each float is consumed even after a bad one; the
    // other way round the later fields would be read from the wrong place.
    for (float& u : p.u) finite = ReadFinite(in, &u) && finite;
    for (float& v : p.v) finite = ReadFinite(in, &v) && finite;
    for (int32_t& k : p.vertexIndex) in.ReadLONG(&k);
    // One test after the whole record stands for the unchecked reads above.
    if (in.GetError()) return "a POLY block is cut short";
    if (!finite) return "a value is not finite";
    // The coordinate and index arrays have four places, and the normal needs three points.
    if (p.vertexCount != 3 && p.vertexCount != 4) return "a polygon has not 3 or 4 vertices";
  }
  s.polygons = std::move(polygons);
  s.polygonCount = n;
  return nullptr;
}

const char* ReadGlow(ibstream& in, int32_t length, ReadState& s) {
  if (length != Zv3DLight::kStoredSize) return "a GLOW block is not 12 bytes";
  auto glow = std::make_unique<Zv3DGlow>();
  if (!glow->Unserialize_Ver1(in)) return "a GLOW block is cut short";
  // Unserialize_Ver1 checks only that the bytes were there, so the number is tested here.
  if (!std::isfinite(glow->intensity)) return "a value is not finite";
  s.glow = std::move(glow);
  return nullptr;
}

const char* ReadPointLights(ibstream& in, int32_t length, ReadState& s) {
  // Made even for an empty block, so a description that had a light list keeps one and writes it
  // again.
  auto list = std::make_unique<Zv3DObjVertexPointLightList>();
  // An empty list is written as an empty block.
  if (length != 0) {
    int32_t n = 0;
    if (length < 4) return "a VPTL block is cut short";
    const int32_t start = in.tellg();
    if (in.ReadLONG(&n)) return "a VPTL block is cut short";
    // A negative count is taken as none and needs just the 4 bytes of the count itself.
    const int64_t expected = 4 + (n > 0 ? static_cast<int64_t>(n) * Zv3DObjVertexPointLight::kStoredSize : 0);
    if (expected != length) return "a block's length does not match its count";
    // The count was only peeked at: Unserialize_Ver1 reads it again, so the stream goes back to
    // it.
    in.seekg(start);
    if (!list->Unserialize_Ver1(in)) return "a VPTL block is cut short";
    for (int32_t i = 0; i < list->GetCount(); ++i)
      if (!std::isfinite(list->GetLight(i)->intensity)) return "a value is not finite";
  }
  s.lights = std::move(list);
  return nullptr;
}

const char* ReadHeader(ibstream& in, ReadState& s) {
  BLKHeader h(in, 0, 0);
  if (BytesLeft(in) < kBlockHeaderSize || h.Read()) return "the first block is not HD3D";
  if (h.GetID() != kHD3D) return "the first block is not HD3D";
  int32_t version = 0;
  if (in.ReadLONG(&version)) return "the HD3D block is cut short";
  // Tested before the block size, so that data of another version is reported as that and not as a
  // wrong length.
  if (version != Zv3DObjDesc::kVersion) return "the version is not 0x00010001";
  if (h.GetDataSize() != Zv3DObjDesc::kHeaderBlockSize) return "the HD3D block is not 60 bytes";
  in.Read(s.name, Zv3DObjDesc::kNameSize);
  in.ReadDWORD(&s.texture.id);
  in.Read(s.texture.name, kTextureNameSize);
  in.ReadDWORD(&s.flags);
  if (in.GetError()) return "the HD3D block is cut short";
  // A stored name may fill the whole field; this makes sure that it ends.
  s.name[Zv3DObjDesc::kNameSize - 1] = 0;
  // Library ownership is a run-time state. Taken from the data, the bit would make Release pass a
  // private description to the manager instead of deleting it.
  s.flags &= ~Zv3DObjDesc::kFlagLibrary;
  return nullptr;
}

const char* ReadAll(ibstream& in, ReadState& s) {
  if (const char* e = ReadHeader(in, s)) return e;
  for (;;) {
    const int64_t left = BytesLeft(in);
    if (left == 0) break;  // whole blocks up to the end: done
    if (left < kBlockHeaderSize) return "a block header is cut short";
    BLKHeader h(in, 0, 0);
    if (h.Read()) return "a block runs past the end of the data";
    const int32_t length = h.GetDataSize();
    const char* e = nullptr;
    // Blocks may come in any order, and a kind that repeats replaces the earlier one. Unknown tags
    // are skipped by their length, so they do not stop a load.
    if (h.GetID() == kVRTX) {
      e = ReadVertices(in, length, s);
    } else if (h.GetID() == kPOLY) {
      e = ReadPolygons(in, length, s);
    } else if (h.GetID() == kGLOW) {
      e = ReadGlow(in, length, s);
    } else if (h.GetID() == kVPTL) {
      e = ReadPointLights(in, length, s);
    } else if (h.Skip()) {
      e = "a block runs past the end of the data";
    }
    if (e) return e;
  }
  // Waits until all blocks are in, because POLY may stand before VRTX. IsWellFormed is given the
  // final vertex count.
  for (int32_t i = 0; i < s.polygonCount; ++i)
    if (!s.polygons[i].IsWellFormed(s.vertexCount)) return "a polygon's vertex index lies outside the vertex array";
  for (int32_t i = 0; s.lights && i < s.lights->GetCount(); ++i) {
    const int32_t k = s.lights->GetLight(i)->vertexIndex;
    if (k < 0 || k >= s.vertexCount) return "a point light names a vertex that does not exist";
  }
  return nullptr;
}

// Writes an array block's head: length, record size and count.
void WriteArrayHead(obstream& out, uint32_t tag, int32_t recordSize, int32_t count) {
  // The length covers the record size and count as well as the records, just as ReadArrayHead
  // expects.
  const int64_t length = 8 + static_cast<int64_t>(recordSize) * count;
  BLKHeader(out, tag, static_cast<int32_t>(length)).Write();
  out.WriteLONG(recordSize);
  out.WriteLONG(count);
}

// The image sets' view of a description: its two counts.
bool Zv3DCounts(ZVLibHeader* library, uint32_t id, int32_t* vertices, int32_t* polygons) {
  // Takes no reference, so the pointer is used here and not kept.
  const Zv3DObjDesc* d = Zv3DObjDesc::GetFromLibrary(library, id, false);
  if (!d) return false;
  *vertices = d->GetVertexCount();
  *polygons = d->GetPolygonCount();
  return true;
}

}  // namespace

// ---- lights -------------------------------------------------------------------------------

bool Zv3DLight::Serialize(obstream& out) const {
  out.WriteLONG(kind);
  out.WriteFLOAT(intensity);
  out.WriteDWORD(colour);
  return out.GetError() == 0;
}

// Reads into a local and assigns only on success, so a short read leaves the light as it was. The
// range and the derived lights do the same.
bool Zv3DLight::Unserialize_Ver1(ibstream& in) {
  Zv3DLight r;
  in.ReadLONG(&r.kind);
  in.ReadFLOAT(&r.intensity);
  in.ReadDWORD(&r.colour);
  if (in.GetError()) return false;
  *this = r;
  return true;
}

bool Zv3DRange::Serialize(obstream& out) const {
  out.WriteLONG(low);
  out.WriteLONG(high);
  return out.GetError() == 0;
}

bool Zv3DRange::Unserialize_Ver1(ibstream& in) {
  Zv3DRange r;
  in.ReadLONG(&r.low);
  in.ReadLONG(&r.high);
  if (in.GetError()) return false;
  *this = r;
  return true;
}

bool Zv3DPointLight::Serialize(obstream& out) const {
  return Zv3DLight::Serialize(out) && range[0].Serialize(out) && range[1].Serialize(out);
}

bool Zv3DPointLight::Unserialize_Ver1(ibstream& in) {
  Zv3DPointLight r;
  // The qualified name reads just the base part; a plain call would come back to this method.
  if (!r.Zv3DLight::Unserialize_Ver1(in) || !r.range[0].Unserialize_Ver1(in) || !r.range[1].Unserialize_Ver1(in))
    return false;
  *this = r;
  return true;
}

// A record is 12 bytes of light, 16 for the two ranges and 8 for ID and vertex index: 36 in all.
// The position is not written.
bool Zv3DObjVertexPointLight::Serialize(obstream& out) const {
  if (!Zv3DPointLight::Serialize(out)) return false;
  out.WriteDWORD(lightID);
  out.WriteLONG(vertexIndex);
  return out.GetError() == 0;
}

bool Zv3DObjVertexPointLight::Unserialize_Ver1(ibstream& in) {
  Zv3DObjVertexPointLight r;
  if (!r.Zv3DPointLight::Unserialize_Ver1(in)) return false;
  in.ReadDWORD(&r.lightID);
  in.ReadLONG(&r.vertexIndex);
  if (in.GetError()) return false;
  // The position is not in the data, so the present one is carried over the assignment;
  // InitializePointLights sets it from the vertex.
  r.position = position;
  *this = r;
  return true;
}

Zv3DObjVertexPointLightList::Zv3DObjVertexPointLightList(const Zv3DObjVertexPointLightList& other) { *this = other; }

Zv3DObjVertexPointLightList& Zv3DObjVertexPointLightList::operator=(const Zv3DObjVertexPointLightList& other) {
  if (this == &other) return *this;
  // The copy is complete before the old array is let go.
  auto lights = NewArray<Zv3DObjVertexPointLight>(other.mCount);
  if (other.mCount > 0 && !lights) fatal("Zv3DObjVertexPointLightList: out of memory");
  for (int32_t i = 0; i < other.mCount; ++i) lights[i] = other.mLights[i];
  mLights = std::move(lights);
  mCount = other.mCount > 0 ? other.mCount : 0;
  return *this;
}

// Grows by one record each time. The argument may lie in this very list, since the old array lives
// until the new one is filled. Without memory the list stays unchanged.
void Zv3DObjVertexPointLightList::Add(const Zv3DObjVertexPointLight& light) {
  auto lights = NewArray<Zv3DObjVertexPointLight>(static_cast<int64_t>(mCount) + 1);
  if (!lights) return;
  for (int32_t i = 0; i < mCount; ++i) lights[i] = mLights[i];
  lights[mCount] = light;
  mLights = std::move(lights);
  ++mCount;
}

void Zv3DObjVertexPointLightList::Remove(int32_t position) {
  if (position < 0 || position >= mCount) return;
  // NewArray returns null for zero records, which below would read as out of memory, so the last
  // light is handled apart.
  if (mCount == 1) {
    mLights.reset();
    mCount = 0;
    return;
  }
  auto lights = NewArray<Zv3DObjVertexPointLight>(mCount - 1);
  if (!lights) {  // keep the old array, one record unused
    for (int32_t i = position; i + 1 < mCount; ++i) mLights[i] = mLights[i + 1];
  } else {
    for (int32_t i = 0, k = 0; i < mCount; ++i)
      if (i != position) lights[k++] = mLights[i];
    mLights = std::move(lights);
  }
  --mCount;
}

// Returns the first match. The pointer goes into the array and is void after the next Add or
// Remove; position is written only on a match.
Zv3DObjVertexPointLight* Zv3DObjVertexPointLightList::FindLightByIndex(int32_t vertexIndex, int* position) const {
  for (int32_t i = 0; i < mCount; ++i)
    if (mLights[i].vertexIndex == vertexIndex) {
      if (position) *position = i;
      return &mLights[i];
    }
  return nullptr;
}

Zv3DObjVertexPointLight* Zv3DObjVertexPointLightList::FindLightByID(uint32_t lightID, int* position) const {
  for (int32_t i = 0; i < mCount; ++i)
    if (mLights[i].lightID == lightID) {
      if (position) *position = i;
      return &mLights[i];
    }
  return nullptr;
}

bool Zv3DObjVertexPointLightList::Serialize(obstream& out) const {
  // An empty list writes nothing, not even a count. ReadPointLights accepts the resulting
  // zero-length block.
  if (mCount != 0 && mLights) {
    out.WriteLONG(mCount);
    for (int32_t i = 0; i < mCount && out.GetError() == 0; ++i) mLights[i].Serialize(out);
  }
  return out.GetError() == 0;
}

bool Zv3DObjVertexPointLightList::Unserialize_Ver1(ibstream& in) {
  // Unlike the single lights, the list is emptied first, so a failed read leaves it empty.
  mLights.reset();
  mCount = 0;
  int32_t n = 0;
  // A count of zero or less is a valid empty list; only a stream error makes this false.
  if (in.ReadLONG(&n) || n <= 0) return in.GetError() == 0;
  // A count the data cannot hold is refused before anything is allocated.
  const int64_t left = BytesLeft(in);
  if (left < 0 || static_cast<int64_t>(n) * Zv3DObjVertexPointLight::kStoredSize > left) {
    in.SetError(kBStreamErrEOF);
    return false;
  }
  auto lights = NewArray<Zv3DObjVertexPointLight>(n);
  if (!lights) {
    in.SetError(kBStreamErrOutOfMemory);
    return false;
  }
  for (int32_t i = 0; i < n && in.GetError() == 0; ++i) lights[i].Unserialize_Ver1(in);
  if (in.GetError()) return false;
  mLights = std::move(lights);
  mCount = n;
  return true;
}

// ---- polygons -----------------------------------------------------------------------------

void ZvPolygonDesc::HoldTexture(ZVOffport* surface) {
  // Holding the same surface again must not count twice. A surface with a library entry is shared
  // and counted there; one without belongs to the polygon, and ReleaseTexture releases it.
  if (surface == textureSurface) return;
  ReleaseTexture();
  textureSurface = surface;
  if (surface && surface->GetLibEntry()) surface->GetLibEntry()->AddRef(1);
}

void ZvPolygonDesc::ReleaseTexture() {
  ZVOffport* surface = textureSurface;
  // Cleared first, so a second call finds nothing to give back.
  textureSurface = nullptr;
  if (!surface) return;
  if (ZVLibDataEntry* entry = surface->GetLibEntry()) {
    // The texture stays in the cache until it is collected.
    if (entry->GetRefCount() > 0) entry->AddRef(-1);
  } else {
    surface->Release();
  }
}

// ---- life ---------------------------------------------------------------------------------

Zv3DObjDesc::Zv3DObjDesc() = default;

Zv3DObjDesc::Zv3DObjDesc(const Zv3DObjDesc& other) { CopyFrom(other); }

// A constructor cannot return failure: the caller has to ask GetReadError, which is null after a
// good read.
Zv3DObjDesc::Zv3DObjDesc(ibstream& in) { Unserialize(in); }

Zv3DObjDesc::~Zv3DObjDesc() {
  // A library description is freed by its translator, which clears the
  // flag first; anyone else deleting it would leave the entry dangling.
  if (IsZVLib()) debugfail(__LINE__, kSource);
}

void Zv3DObjDesc::CopyFrom(const Zv3DObjDesc& other) {
  std::memcpy(mName, other.mName, sizeof mName);
  mTexture = other.mTexture;
  // The copy is no library entry even when the original is one, so it can be deleted like any
  // private description.
  mFlags = other.mFlags & ~kFlagLibrary;
  mVertices = NewArray<Zv3DVertex>(other.mVertexCount);
  mPolygons = NewArray<ZvPolygonDesc>(other.mPolygonCount);
  if ((other.mVertexCount > 0 && !mVertices) || (other.mPolygonCount > 0 && !mPolygons))
    debugfail(__LINE__, kSource);
  mVertexCount = other.mVertexCount > 0 ? other.mVertexCount : 0;
  mPolygonCount = other.mPolygonCount > 0 ? other.mPolygonCount : 0;
  for (int32_t i = 0; i < mVertexCount; ++i) mVertices[i] = other.mVertices[i];
  for (int32_t i = 0; i < mPolygonCount; ++i) {
    mPolygons[i] = other.mPolygons[i];
    // The cache holds a reference of the original's; the copy makes its own.
    mPolygons[i].textureSurface = nullptr;
  }
  if (other.mGlow) mGlow = std::make_unique<Zv3DGlow>(*other.mGlow);
  if (other.mPointLights) mPointLights = std::make_unique<Zv3DObjVertexPointLightList>(*other.mPointLights);
}

// A library description is never deleted here, only reported to the manager. Once the manager is
// gone the call does nothing for it.
void Zv3DObjDesc::Release() {
  if (IsZVLib()) {
    if (ZVLibManager::IsActive()) ZVLibManager::Instance()->DisposeDataHandle(this, false);
    return;
  }
  delete this;
}

void Zv3DObjDesc::DisposeData() {
  // The surface pointers live in the polygon records, so they are given up before the array is.
  // Name, flags, glow and lights stay.
  for (int32_t i = 0; i < mPolygonCount; ++i) mPolygons[i].ReleaseTexture();
  mVertices.reset();
  mPolygons.reset();
  mVertexCount = mPolygonCount = 0;
}

void Zv3DObjDesc::Scale(float factor) {
  // Only vertex positions change: a factor of 2 takes (1, 2, 3) to (2, 4, 6).
  for (int32_t i = 0; i < mVertexCount; ++i) mVertices[i].position *= factor;
}

// With addRef the caller owes the manager one DisposeDataHandle with true. Without it the pointer
// is only borrowed.
Zv3DObjDesc* Zv3DObjDesc::GetFromLibrary(ZVLibHeader* library, uint32_t id, bool addRef) {
  if (!ZVLibManager::IsActive()) return nullptr;
  ZVLibDataEntry* entry = nullptr;
  void* data = ZVLibManager::Instance()->GetDataHandle(library, kZV3D, ZVLibKey(id), ZVLIB_BY_ID,
                                                       addRef ? kZVLibLoadAddRef : 0, &entry);
  if (!data || !entry) return nullptr;
  // Only this translator makes descriptions; what another one loaded (raw
  // bytes before start-up) is none.
  const ZVLibTranslator* t = entry->GetTranslator();
  // The data arrives as a void pointer, so kind and translator must both fit before the cast
  // below.
  if (entry->GetDataKind() != kDescKind || !t || t->GetDispatcher() != ZVLibZV3DTranslator) {
    // Gives back the reference that the lookup above has just added.
    if (addRef) entry->AddRef(-1);
    return nullptr;
  }
  return static_cast<Zv3DObjDesc*>(data);
}

// ---- stored form --------------------------------------------------------------------------

bool Zv3DObjDesc::Unserialize(ibstream& in) {
  ReadState s;
  mReadError = ReadAll(in, s);
  if (mReadError) return false;
  // Reached only after a good read. It releases the textures held by the old polygons before their
  // array is replaced.
  DisposeData();
  std::memcpy(mName, s.name, sizeof mName);
  mTexture = s.texture;
  // All flags come from the data except the library bit, which describes this object and stays as
  // it is.
  mFlags = s.flags | (mFlags & kFlagLibrary);
  mVertices = std::move(s.vertices);
  mVertexCount = s.vertexCount;
  mPolygons = std::move(s.polygons);
  mPolygonCount = s.polygonCount;
  mGlow = std::move(s.glow);
  mPointLights = std::move(s.lights);
  InitializePointLights();
  // CalcNormals adds to the vertex normals, so it relies on the fresh array that ReadVertices
  // made.
  CalcNormals();
  InitializePointLights();
  return true;
}

bool Zv3DObjDesc::Serialize(obstream& out) const {
  BLKHeader(out, kHD3D, kHeaderBlockSize).Write();
  out.WriteLONG(kVersion);
  out.Write(mName, kNameSize);
  out.WriteDWORD(mTexture.id);
  out.Write(mTexture.name, kTextureNameSize);
  // The library bit is left out, as ReadHeader would drop it anyway.
  out.WriteDWORD(mFlags & ~kFlagLibrary);
  if (out.GetError()) return false;

  // Written even without vertices, as an 8-byte block with count 0, which ReadArrayHead accepts.
  WriteArrayHead(out, kVRTX, Zv3DVertex::kStoredSize, mVertexCount);
  for (int32_t i = 0; i < mVertexCount && out.GetError() == 0; ++i) {
    const Zv3DVertex& v = mVertices[i];
    for (int k = 0; k < 3; ++k) out.WriteFLOAT(v.position[k]);
    out.WriteLONG(v.attachTag);
  }
  if (out.GetError()) return false;

  // Normals and texture surfaces are not written: the first are computed on load, the second are a
  // cache.
  WriteArrayHead(out, kPOLY, ZvPolygonDesc::kStoredSize, mPolygonCount);
  for (int32_t i = 0; i < mPolygonCount && out.GetError() == 0; ++i) {
    const ZvPolygonDesc& p = mPolygons[i];
    out.WriteDWORD(p.type);
    out.WriteLONG(p.vertexCount);
    out.WriteDWORD(p.textureSetID);
    out.WriteLONG(p.textureSubset);
    out.WriteDWORD(p.colour);
    for (float u : p.u) out.WriteFLOAT(u);
    for (float v : p.v) out.WriteFLOAT(v);
    for (int32_t k : p.vertexIndex) out.WriteLONG(k);
  }
  if (out.GetError()) return false;

  if (mGlow) {
    // The length is not known yet, so the header goes out with 0 and is rewritten after the
    // contents.
    BLKHeader h(out, kGLOW, 0);
    if (h.Write() || !mGlow->Serialize(out) || h.CalcLengthAndReWrite()) return false;
  }
  if (mPointLights) {
    BLKHeader h(out, kVPTL, 0);
    if (h.Write() || !mPointLights->Serialize(out) || h.CalcLengthAndReWrite()) return false;
  }
  return out.GetError() == 0;
}

// ---- accessors and lights -----------------------------------------------------------------

void Zv3DObjDesc::SetName(const char* name) {
  // Serialize writes the whole field, so the bytes after the name must be cleared too. Copying one
  // less than the size keeps the final zero.
  std::memset(mName, 0, sizeof mName);
  if (name) std::strncpy(mName, name, kNameSize - 1);
}

void Zv3DObjDesc::SetTextureID(uint32_t id) {
  // Replaces the whole reference, so the old texture name does not stay beside the new ID.
  mTexture = ZVExID();
  mTexture.id = id;
}

void Zv3DObjDesc::SetShaderType(int32_t type) {
  // The mask comes after the shift, so a type too large for its field is cut off and does not
  // spill into other flags.
  mFlags = (mFlags & ~kShaderTypeMask) | ((static_cast<uint32_t>(type) << kShaderTypeShift) & kShaderTypeMask);
}

void Zv3DObjDesc::SetGlow(const Zv3DGlow& glow) {
  if (mGlow)
    *mGlow = glow;
  else
    mGlow = std::make_unique<Zv3DGlow>(glow);
}

void Zv3DObjDesc::SetPointLightList(const Zv3DObjVertexPointLightList& list) {
  if (mPointLights.get() == &list) return;
  mPointLights = std::make_unique<Zv3DObjVertexPointLightList>(list);
}

// ---- derived data -------------------------------------------------------------------------

void Zv3DObjDesc::InitializePointLights() {
  // Each light keeps a copy of its vertex's position, so this has to run again once vertices have
  // moved. A light whose index is out of range keeps the position it had.
  for (int32_t i = 0; mPointLights && i < mPointLights->GetCount(); ++i) {
    Zv3DObjVertexPointLight* light = mPointLights->GetLight(i);
    if (light->vertexIndex >= 0 && light->vertexIndex < mVertexCount)
      light->position = mVertices[light->vertexIndex].position;
  }
}

void Zv3DObjDesc::CalcNormals() {
  for (int32_t i = 0; i < mPolygonCount; ++i) {
    ZvPolygonDesc& p = mPolygons[i];
    // Edits may have left an index outside the vertex array; such a polygon adds nothing.
    if (!p.IsWellFormed(mVertexCount)) continue;
    // Taken from the first three corners only, also for a quad. They go in as 2, 1, 0, and that
    // order fixes which side the normal points to.
    GMNormalFrom3Pts(&p.normal, &mVertices[p.vertexIndex[2]].position, &mVertices[p.vertexIndex[1]].position,
                     &mVertices[p.vertexIndex[0]].position);
    for (int32_t k = 0; k < p.vertexCount; ++k) {
      Zv3DVertex& v = mVertices[p.vertexIndex[k]];
      // Sums the normals of the polygons that share the vertex: (0, 0, 1) and (1, 0, 0) give (1,
      // 0, 1), which the last loop turns into about (0.71, 0, 0.71).
      v.normal += p.normal;
      if (p.IsSmooth()) v.flags |= Zv3DVertex::kFlagSmooth;
    }
  }
  // A vertex that no polygon uses has a zero sum and is left alone, since it has no length to
  // divide by.
  for (int32_t i = 0; i < mVertexCount; ++i)
    if (mVertices[i].normal.lengthSquared() > 0.0f) mVertices[i].normal.normalize();
}

// ---- editing ------------------------------------------------------------------------------

namespace {

// Inserts n zeroed records at `at` (negative or beyond: the end).
template <class T>
void InsertRecords(std::unique_ptr<T[]>& array, int32_t& count, int32_t at, int32_t n) {
  // The sum is 64 bits wide so that the test itself cannot overflow. A refused insert changes
  // nothing, and the caller can tell only by the count.
  if (n <= 0 || static_cast<int64_t>(count) + n > INT32_MAX) return;
  if (at < 0 || at > count) at = count;
  auto grown = NewArray<T>(static_cast<int64_t>(count) + n);
  if (!grown) return;
  for (int32_t i = 0; i < at; ++i) grown[i] = array[i];
  // With 4 records, at 1 and n 2, old records 1 to 3 move to 3 to 5, and 1 and 2 are the new ones.
  for (int32_t i = at; i < count; ++i) grown[i + n] = array[i];
  array = std::move(grown);
  count += n;
}

// Removes one record (negative or beyond: the last); the last record frees
// the array.
template <class T>
void DeleteRecord(std::unique_ptr<T[]>& array, int32_t& count, int32_t index) {
  if (count <= 0) return;
  if (index < 0 || index >= count) index = count - 1;
  if (count == 1) {
    array.reset();
    count = 0;
    return;
  }
  for (int32_t i = index; i + 1 < count; ++i) array[i] = array[i + 1];
  // The count drops before the smaller array is tried, so the result is right whether or not that
  // succeeds.
  --count;
  // A smaller array when one can be had; otherwise the last record idles.
  if (auto shrunk = NewArray<T>(count)) {
    for (int32_t i = 0; i < count; ++i) shrunk[i] = array[i];
    array = std::move(shrunk);
  }
}

}  // namespace

// Works on the vertex array alone: vertex indices in polygons and lights keep their old numbers.
void Zv3DObjDesc::InsertVertex(int32_t at, int32_t n) { InsertRecords(mVertices, mVertexCount, at, n); }

void Zv3DObjDesc::InsertPolygon(int32_t at, int32_t n) { InsertRecords(mPolygons, mPolygonCount, at, n); }

void Zv3DObjDesc::DeleteVertex(int32_t index) { DeleteRecord(mVertices, mVertexCount, index); }

void Zv3DObjDesc::DeletePolygon(int32_t index) {
  if (mPolygonCount <= 0) return;
  // The same choice as in DeleteRecord, made here first so that the texture released is that of
  // the record about to go.
  if (index < 0 || index >= mPolygonCount) index = mPolygonCount - 1;
  // Must come before the delete, which overwrites the record and its surface pointer.
  mPolygons[index].ReleaseTexture();
  DeleteRecord(mPolygons, mPolygonCount, index);
}

int32_t Zv3DObjDesc::SetPolygonTexture(int32_t first, int32_t last, uint32_t setID, int32_t subset) {
  // Only a bad first polygon gives 0. A bad last one means up to the end.
  if (mPolygonCount <= 0 || first < 0 || first >= mPolygonCount) return 0;
  if (last < 0 || last >= mPolygonCount) last = mPolygonCount - 1;
  for (int32_t i = first; i <= last; ++i) {
    ZvPolygonDesc& p = mPolygons[i];
    // A negative subset changes the set alone; a set ID of 0xFFFFFFFF changes the subset alone.
    if (subset < 0) {
      p.textureSetID = setID;
    } else {
      if (setID != 0xFFFFFFFFu) p.textureSetID = setID;
      p.textureSubset = subset;
    }
  }
  return 1;
}

void Zv3DObjDesc::CopyTextureInfoFrom(const Zv3DObjDesc& source, int32_t sourceFirst, int32_t sourceLast,
                                      int32_t destFirst, uint32_t flags) {
  // The last index is inclusive, and the loop also stops at the source's count, so -1 means all
  // that remain.
  if (sourceLast == -1) sourceLast = source.mPolygonCount;
  if (sourceFirst < 0 || destFirst < 0 || sourceFirst >= source.mPolygonCount) return;
  for (int64_t i = 0;; ++i) {
    // Computed in 64 bits, so a large start index cannot overflow.
    const int64_t s = sourceFirst + i, d = destFirst + i;
    if (d >= mPolygonCount || s > sourceLast || s >= source.mPolygonCount) break;
    const ZvPolygonDesc& from = source.mPolygons[s];
    ZvPolygonDesc& to = mPolygons[d];
    // Bit 0 copies set and subset, bit 1 the texture coordinates; flags of 3 does both.
    if (flags & 1) {
      to.textureSetID = from.textureSetID;
      to.textureSubset = from.textureSubset;
    }
    if (flags & 2) {
      // From a quad to a triangle three pairs are copied. The clamp keeps a bad vertex count
      // inside the four places.
      const int32_t n = std::clamp(std::min(from.vertexCount, to.vertexCount), 0, 4);
      for (int32_t k = 0; k < n; ++k) {
        to.u[k] = from.u[k];
        to.v[k] = from.v[k];
      }
    }
  }
}

// Finds the first polygon at or after start with bad indices or no area. The cross product's
// length is twice the area of the first three corners: (0,0,0), (1,0,0), (2,0,0) lie on a line,
// give 0 and count as illegal.
int32_t Zv3DObjDesc::FindIllegalPolygon(int32_t start) const {
  for (int32_t i = start < 0 ? 0 : start; i < mPolygonCount; ++i) {
    const ZvPolygonDesc& p = mPolygons[i];
    if (!p.IsWellFormed(mVertexCount)) return i;
    const gmVector3& a = mVertices[p.vertexIndex[0]].position;
    const gmVector3& b = mVertices[p.vertexIndex[1]].position;
    const gmVector3& c = mVertices[p.vertexIndex[2]].position;
    // Written so that a length that is not a number counts as illegal.
    if (!(cross(b - a, c - a).length() > 1e-7f)) return i;
  }
  return -1;
}

int32_t Zv3DObjDesc::Clean() {
  // The search resumes at i, not i + 1, because deleting moves the next polygon into that place.
  // With 2 and 3 both illegal, 2 is deleted twice.
  for (int32_t i = FindIllegalPolygon(0); i >= 0; i = FindIllegalPolygon(i)) DeletePolygon(i);
  return 1;
}

// ---- the translator -----------------------------------------------------------------------

int32_t ZVLibZV3DTranslator(ZVLibHeader* library, uint32_t type, uint32_t id, ZVLibDataEntry* entry,
                            int32_t message, int32_t param, uint32_t extra) {
  switch (message) {
    case ZVLIB_MSG_DISPOSE: {
      if (!entry || !entry->GetData()) return 0;
      if (entry->GetDataKind() == kDescKind) {
        auto* d = static_cast<Zv3DObjDesc*>(entry->GetData());
        d->IsZVLib(false);
        delete d;
        // The entry would otherwise still point at the deleted description.
        entry->ClearData();
        return 1;
      }
      break;  // bytes another translator loaded before start-up
    }
    case ZVLIB_MSG_LOAD: {
      if (!library || !entry) return 0;
      const int32_t size = entry->GetDataSize();
      const char* why = nullptr;
      Zv3DObjDesc* d = nullptr;
      // Too little data for one header is refused before any memory is taken.
      if (size < kBlockHeaderSize) {
        why = "the resource is shorter than a block header";
      } else {
        void* block = AllocMPPtr(static_cast<size_t>(size));
        if (!block) return 0;
        // From here on each way out has to free the block.
        if (library->LoadDataToPtr(entry->GetDataOffset(), size, block) != 0) {
          DeallocMPPtr(block);
          return 0;
        }
        ZVMemReadBuf buffer(block, static_cast<size_t>(size));
        std::istream is(&buffer);
        ibstream in(is);
        d = new (std::nothrow) Zv3DObjDesc(in);
        // The constructor has copied all it needs into its own arrays, so the raw bytes can go
        // whether it succeeded or not.
        DeallocMPPtr(block);
        why = !d ? "out of memory" : d->GetReadError();
      }
      if (why) {
        char idText[16];
        WriteErrLog("ZV3D %s not loaded: %s\r\n", ZVIDToStr(id, idText), why);
        // Allowed here because the library flag is not set yet; d may also be null.
        delete d;
        return 0;
      }
      entry->ClearData();
      // The kind recorded here is what GetFromLibrary and the dispose message test before they
      // cast.
      entry->SetData(d, kDescKind);
      // Set only once the entry holds the description; from now on the dispose message is the way
      // to free it.
      d->IsZVLib(true);
      return 1;
    }
    default:
      break;
  }
  // Other messages, and disposal of data of another kind, go to the base handling of the
  // translator registered for the type.
  ZVLibTranslator* t = ZVLibManager::IsActive() ? ZVLibManager::Instance()->GetTranslator(type) : nullptr;
  return t ? t->BaseDispatch(library, type, entry, message, param, extra) : 0;
}

// ---- start-up -----------------------------------------------------------------------------

int32_t InitZv3D(int32_t options) {
  gl3DGlobalOptions = options;
  // The rotation code looks its sines and cosines up in tables, so they are built before any
  // object is turned.
  BuildTrigTables();
  InitShaders(options);
  Zv3DObjManager::Instance();
  // Until this has run, GetFromLibrary returns null, as it accepts only entries loaded by this
  // translator.
  ZVLibManager::Instance()->RegisterTranslator(kZV3D, ZVLibZV3DTranslator);
  // Image sets get the vertex and polygon counts of a description through this callback.
  ZVImage_Set3DCountsProc(Zv3DCounts);
  return 1;
}

void ShutdownZv3D() {
  ShutdownShaders();
  // Deletes the object manager and leaves the pointer null, which objects destroyed later test
  // before they call Remove.
  Zv3DObjManager::SetInstance(nullptr);
}
