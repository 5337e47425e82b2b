#pragma once
// Zv3DObj: one placed instance of a 3D object. It shows the description
// (zv3dobjdesc.h) of its current animation frame with a texture image, at a
// location, turned by three angles (256ths of a turn, through cosLook and
// sinLook) or tilted onto an up vector, optionally hung at a vertex of a
// parent object. The isometric object (zviso3dobj.h) adds the drawing.
//
// Rotation rules:
// - Angles: the object's own; with a parent, own + attach + the parent's
//   own angle per axis (unless the axis's flag kFlagNoParentX/Y/Z is set).
//   GetTotalXRot and its kin answer that sum modulo 256 (the own angle
//   alone without a parent).
// - With a parent and an attach vertex inside the parent's vertices the
//   matrix is MakeFullRotationMatrix of the angles; otherwise, when x and y
//   are both 0, the tilt from the up vector (GetXYRotationFromNormal) times
//   the turn about z; otherwise MakeFullRotationMatrix.
//
// Textures: the polygons of the description name sets and subsets of the
// object's texture image ("IMAG"); polygons whose subset has more than one
// frame animate, and the 3D object manager keeps their delays per object.
//
// Ownership: an object is made by its owner and given back with Release.
// It holds one reference on a description LoadFrame got from the library
// and gives it back when the frame changes or the object goes; a
// description given to SetFrame stays the caller's until the object goes,
// when the description's Release runs. It owns its texture image unless
// kFlagTextureNotOwned is set. Frame changes give back the textures the old
// description's polygons hold. The parent is not owned and must outlive
// the child. Game thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "gm/gmMat3.h"
#include "gm/gmVec3.h"
#include "zv3dobjdesc.h"

class ZVImage;
class ZVLibHeader;

class Zv3DObj {
 public:
  enum : uint32_t {
    kFlagProcessed = 1,         // processed for drawing since the last Dirty
    kFlagTextureNotOwned = 2,   // the texture image is not released with the object
    kFlagNoParentX = 4,         // the parent's X angle is not added
    kFlagNoParentY = 8,
    kFlagNoParentZ = 16,
  };
  static constexpr uint32_t kNoFrame = 0xFFFFFFFFu;

  // ---- life
  Zv3DObj();
  // Leaves the 3D object manager, gives back the textures, the texture
  // image and the description.
  virtual ~Zv3DObj();
  Zv3DObj(const Zv3DObj&) = delete;
  Zv3DObj& operator=(const Zv3DObj&) = delete;
  // Deletes the object.
  virtual void Release();
  // The next ProcessForDrawing recomputes the object.
  virtual void Dirty() { ClearFlags(kFlagProcessed); }

  // ---- frames
  // Shows the description (false and no change for null): takes its
  // counts, the given image or else the image its texture ID names, its
  // shader type as render type, and rebuilds the animated texture list.
  // The float is not used.
  virtual bool SetFrame(Zv3DObjDesc* desc, ZVImage* image, float scale);
  // The "ZV3D" description frameID from the library (none: every library)
  // through SetFrame. False when it is the current frame already or none
  // loads (the current frame stays).
  virtual bool LoadFrame(ZVLibHeader* library, uint32_t frameID, float scale);
  // Answers the description and forgets it (and its counts); the caller
  // takes over what the object held.
  Zv3DObjDesc* DetachDescription();

  // ---- textures
  // Releases the polygon textures, then the image (unless not owned).
  virtual void DisposeTextureIMAG();
  // Another image than the current one disposes of that first; the object
  // takes bit 1 of flags (not owned). True when image is not null.
  virtual bool SetTextureIMAG(ZVImage* image, uint32_t flags);
  // ZVImage::Load, then SetTextureIMAG; false for ID 0xFFFFFFFF or when
  // none loads (the object is then without texture).
  virtual bool LoadTextureIMAG(ZVLibHeader* library, uint32_t imageID, uint32_t flags);
  ZVImage* GetTextureIMAG() const { return mTextureImage; }
  virtual void ReleasePolygonTextures();

  // ---- geometry
  // The largest distance of a vertex from the origin (0 without vertices).
  virtual void ComputeRadius();
  virtual void SetAttachVertexID(int32_t index) { mAttachVertexID = index; }
  int32_t GetAttachVertexID() const { return mAttachVertexID; }
  // The first vertex tagged as attachment point with this ID, else -1.
  virtual int32_t GetAttachmentVertexIndex(int32_t attachmentID);
  // The parent's vertex at the attach vertex ID, or null.
  virtual Zv3DVertex* GetAttachmentVertex();
  virtual void SetRotationMatrixFromAngles();
  int32_t GetTotalXRot() const;
  int32_t GetTotalYRot() const;
  int32_t GetTotalZRot() const;

  // Hooks of an accelerated render device: nothing here.
  virtual void UpdateDeviceModelInstance() {}
  virtual void InvalidateDeviceModelInstance() {}
  virtual void* GetDeviceModelInstance() { return nullptr; }

  // Keeps the animated polygon textures of the current frame in the 3D
  // object manager (an entry only while some subset has several frames).
  void UpdateAnimatedTextureList();

  // A process-wide counter: 0 for the first object.
  static int32_t GetUniqueId();

  // ---- plain accessors
  int32_t GetID() const { return mUniqueID; }
  bool TestFlags(uint32_t mask) const { return (mFlags & mask) != 0; }
  void SetFlags(uint32_t mask) { mFlags |= mask; }
  void ClearFlags(uint32_t mask) { mFlags &= ~mask; }
  uint32_t GetFlags() const { return mFlags; }
  int32_t GetRenderType() const { return mRenderType; }
  void SetRenderType(int32_t type) { mRenderType = type; }
  uint32_t GetFrameID() const { return mFrameID; }
  Zv3DObjDesc* Get3DDesc() const { return mDesc; }
  int32_t GetPolygonCount() const { return mPolygonCount; }
  int32_t GetVertexCount() const { return mVertexCount; }
  Zv3DVertex* GetVertexList() const { return mVertexList; }
  Zv3DVertex* GetVertex(int32_t i) const { return mVertexList && i >= 0 && i < mVertexCount ? &mVertexList[i] : nullptr; }
  ZvPolygonDesc* GetPolygonList() const { return mDesc ? mDesc->GetPolygonList() : nullptr; }
  ZvPolygonDesc* GetPolygon(int32_t i) const { return mDesc ? mDesc->GetPolygon(i) : nullptr; }
  const gmVector3& GetLocation() const { return mLocation; }
  void SetLocation(const gmVector3& v) { mLocation = v; }
  gmVector3& GetUpVector() { return mUpVector; }
  int32_t GetXRot() const { return mXRot; }
  void SetXRot(int32_t a) { mXRot = a; }
  int32_t GetYRot() const { return mYRot; }
  void SetYRot(int32_t a) { mYRot = a; }
  int32_t GetZRot() const { return mZRot; }
  void SetZRot(int32_t a) { mZRot = a; }
  int32_t GetAttachXRot() const { return mAttachXRot; }
  void SetAttachXRot(int32_t a) { mAttachXRot = a; }
  int32_t GetAttachYRot() const { return mAttachYRot; }
  void SetAttachYRot(int32_t a) { mAttachYRot = a; }
  int32_t GetAttachZRot() const { return mAttachZRot; }
  void SetAttachZRot(int32_t a) { mAttachZRot = a; }
  Zv3DObj* GetParent() const { return mParent; }
  void SetParent(Zv3DObj* parent) { mParent = parent; }
  const gmMatrix3& GetRotationMatrix() const { return mRotation; }
  void SetRotationMatrix(const gmMatrix3* m) { mRotation = *m; }
  float GetRadius() const { return mRadius; }

 protected:
  // Whether the attach vertex ID names a vertex of the parent.
  bool AttachVertexInParent() const;
  // The summed angles of the rotation rules (not reduced).
  void GetAngles(int32_t* x, int32_t* y, int32_t* z) const;

  int32_t mUniqueID;
  int32_t mPolygonCount = 0;
  int32_t mVertexCount = 0;
  uint32_t mFlags = 0;
  int32_t mRenderType = 0;
  ZVImage* mTextureImage = nullptr;
  uint32_t mFrameID = kNoFrame;
  Zv3DObjDesc* mDesc = nullptr;
  Zv3DVertex* mVertexList = nullptr;
  gmVector3 mLocation;
  int32_t mXRot = 0, mYRot = 0, mZRot = 0;
  gmVector3 mUpVector;
  gmMatrix3 mRotation;
  Zv3DObj* mParent = nullptr;
  int32_t mAttachVertexID = 0;
  int32_t mAttachXRot = 0, mAttachYRot = 0, mAttachZRot = 0;
  float mRadius = 0.0f;

 private:
  // Gives back the reference LoadFrame took on the current description.
  void DropDescriptionReference();

  bool mHoldsDescRef = false;  // LoadFrame's reference on mDesc
};

// ---- animated polygon textures

// One polygon whose texture animates: its index, kind (always 2), the time
// of its last step and its delay (milliseconds).
struct Zv3DAnimPolyTextureEntry {
  Zv3DAnimPolyTextureEntry() = default;
  Zv3DAnimPolyTextureEntry(int32_t polygon, int32_t kind, uint32_t delay)
      : polygon(polygon), kind(kind), delay(delay) {}

  int32_t polygon = 0;
  int32_t kind = 0;
  uint32_t lastTime = 0;
  uint32_t delay = 0;
};
using Zv3DAnimPolyTextureList = std::vector<Zv3DAnimPolyTextureEntry>;

// Appends to list the entry of old with the same polygon, kind and delay
// (its last step time survives), else a new one.
void Zv3DAnimPolyTextureList_Append(const Zv3DAnimPolyTextureList& old, Zv3DAnimPolyTextureList& list,
                                    int32_t polygon, int32_t kind, uint32_t delay);

struct ltZv3DObjPtr {
  bool operator()(const Zv3DObj* a, const Zv3DObj* b) const { return std::less<const Zv3DObj*>()(a, b); }
};

// The 3D object manager: per object, its animated polygon textures. Made
// by InitZv3D (or the first Instance) and deleted by ShutdownZv3D. It does
// not own the objects; an object leaves it when destroyed. Game thread
// only.
class Zv3DObjManager {
 public:
  static Zv3DObjManager* Instance();
  // Deletes the current manager and installs the given one (null allowed).
  static void SetInstance(Zv3DObjManager* manager);

  Zv3DObjManager() = default;
  virtual ~Zv3DObjManager() = default;
  Zv3DObjManager(const Zv3DObjManager&) = delete;
  Zv3DObjManager& operator=(const Zv3DObjManager&) = delete;

  // gZV3DObjTimerNow = ZVMilliTick; then, per object in key order and per
  // entry in order, an entry whose delay has passed (unsigned) asks its
  // polygon's texture surface to show its next frame and is restamped.
  void AnimateTextures();

  Zv3DAnimPolyTextureList* Find(const Zv3DObj* object);
  Zv3DAnimPolyTextureList& FindOrCreate(Zv3DObj* object);
  void Remove(const Zv3DObj* object);
  size_t GetObjectCount() const { return mMap.size(); }

 private:
  std::map<Zv3DObj*, Zv3DAnimPolyTextureList, ltZv3DObjPtr> mMap;
};

extern Zv3DObjManager* gpZv3DManager;
// The millisecond time of the last AnimateTextures.
extern uint32_t gZV3DObjTimerNow;
