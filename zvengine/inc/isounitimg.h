#pragma once
// The unit image of the isometric world: it owns the part array, measures
// each part frame by frame in view coordinates (the camera's projection of
// a map position (x, y, z) is (x × sx, y × sy − z × sz), truncated), gives
// a part whose set has 3D-object frames its own 3D object, keeps the
// part's entry in the level's draw list and places parts relative to the
// part they follow (their offset from the unit). It also measures and
// draws user parts: frames that show a number as text (font "SM09").
//
// Ownership: the image owns the part array; a part owns its 3D object; the
// draw-list entry belongs to the level's draw list. Game thread only.

#include <cstdint>
#include <memory>

#include "unitimg.h"
#include "zvrect.h"

class GameView;
class IsoObjYEntry;
class ZvIso3DObj;
struct ZVImageFrame;

class IsoUnitIMGPartEntry : public UnitIMGPartEntry {
 public:
  IsoUnitIMGPartEntry() = default;
  // Releases the 3D object, leaves the level's draw list, then releases
  // the image.
  ~IsoUnitIMGPartEntry() override;

  ZVImageFrameList* GetIMAGFrameList() override;
  // A particle's position; (0, 0, 0) without a parent part; otherwise the
  // link offset to the parent in map units plus the parent's own offset.
  netVec3 GetPosOffset() const override;
  bool GetDrawEffect(GEDrawEffect* effect) override;
  // The base Clear, then rectangle, 3D object and draw-list entry zero
  // (the 3D object is not released here).
  void Clear() override;
  // Releases the 3D object, leaves the level's draw list, marks invalid.
  void DeallocData() override;
  void SetIMAG(ZVImage* image, uint32_t set) override;
  // Keeps a 3D part's object on the part's frame; false without one.
  bool Refresh() override;
  Zv3DObj* GetCached3DData() override;
  void TransformRelativeVectorToWorld(const gmVector3& v, gmVector3* out) override;

  const ZVLRect& GetEnclosingRect() const { return mEnclosingRect; }
  ZvIso3DObj* Get3DObj() const { return mp3DObj; }
  void Set3DObj(ZvIso3DObj* object) { mp3DObj = object; }
  bool Is3D() const { return mp3DObj != nullptr; }
  IsoObjYEntry* GetYSort() const { return mpYSort; }
  void SetYSort(IsoObjYEntry* entry) { mpYSort = entry; }

  // Moves every field of `from` into this part (the array grows); `from`
  // is left holding no image, 3D object or draw-list entry.
  void _TakeOver(IsoUnitIMGPartEntry& from);
  // Takes the part's entry out of its unit's level's draw list, if listed.
  void LeaveDrawList();

  // ---- data, in this order
  ZVLRect mEnclosingRect;                // view coordinates, as last measured
  ZvIso3DObj* mp3DObj = nullptr;         // owned
  IsoObjYEntry* mpYSort = nullptr;       // the level's draw list's
};

class IsoUnitIMG : public UnitIMG {
 public:
  explicit IsoUnitIMG(GenUnit* unit) : UnitIMG(unit) {}
  // Destroys the part array.
  ~IsoUnitIMG() override;

  bool HasParts() override;
  UnitIMGPartEntry* PartEntry(uint32_t partID, int32_t n) override;
  // Fatal for an index not below the part count.
  UnitIMGPartEntry* PartEntryIndexed(int32_t index) override;
  bool AllocPartList(int32_t count) override;
  void Update() override;
  void RecalcPartData(UnitIMGPartEntry* part) override;
  // InvalidateUnitPart on every view of the run-time data, once the image
  // loads.
  void InvalidatePart(UnitIMGPartEntry* part) override;
  void _DeallocPartList() override;
  // ---- slots 40 and 41
  // A user part's rectangle, centred on (0, 0); false without the
  // unit's animate order for the part.
  virtual bool IMGPart_GetUserBoundingRect(int32_t part, ZVImageSet* set, ZVImageFrame* frame, ZVLRect* rect);
  virtual bool IMGPart_DrawUserPart(GameView* view, int32_t part, ZVImageSet* set, ZVImageFrame* frame, int32_t x,
                                    int32_t y, int32_t dx, int32_t dy);

  // With recalc: measures every part from the unit's projected position
  // (which becomes the unit's view position); without: the stored
  // rectangles of the visible parts around the stored view position. The
  // union to rect (when given); true when it is not empty.
  bool CalculateEnclosingRect(ZVLRect* rect, bool recalc);
  // Measures part `index` from origin (x, y) into its enclosing rectangle
  // (and rect when given); true when not empty. False, nothing changed,
  // for a hidden or invalid part.
  bool CalculatePartEnclosingRect(int32_t index, ZVLRect* rect, int32_t x, int32_t y);

  IsoUnitIMGPartEntry* GetParts() const { return mpParts.get(); }

 protected:
  std::unique_ptr<IsoUnitIMGPartEntry[]> mpParts;  // mPartCapacity parts
};
