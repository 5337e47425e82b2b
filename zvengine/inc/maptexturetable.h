#pragma once
// The terrain texture table every map begins with: the terrain texture image
// and the resource identifier it is loaded by. The map owns its table; the
// image, once loaded, belongs to the resource manager. Game thread only.
//
// Numbering inside the image: set byte s names image set 5000 + s, its high
// nibble texture type A and its low nibble type B (pure type t: s = 17 t; a
// mix of u < v: s = 16 u + v). Subset p of a set is the part (tile shape),
// frame v the variation, layer k the cell of a texture spanning several
// cells. A frame's variation type is the x offset of its first layer.

#include <cstdint>
#include <vector>

#include "zvimageframe.h"
#include "zvlib.h"

class ZVImage;
class ZVOffport;
struct MapCellTexture;

class MapTextureTable {
 public:
  static constexpr uint32_t kFirstSet = 5000;
  static constexpr int32_t kTypeCount = 16;
  static constexpr int32_t kPartCount = 18;

  // Copies the identifier (none: identifier 0 with an empty name); the
  // image is not loaded here.
  explicit MapTextureTable(const ZVExID* id = nullptr);
  ~MapTextureTable();
  MapTextureTable(const MapTextureTable&) = delete;
  MapTextureTable& operator=(const MapTextureTable&) = delete;

  const ZVExID& GetID() const { return mID; }
  ZVImage* GetImage() const { return mImage; }
  // Gives the image back to the resource manager and forgets it.
  void Release();
  void SetID(const ZVExID* id);
  // Release, SetID when an identifier is given, then loads the image by the
  // identifier's resource number; true when loaded.
  bool Load(const ZVExID* id);

  bool IsTextureSetIDAvailable(uint32_t setNumber) const;
  int32_t GetTextureTypeCount() const;
  bool IsTextureTypeAvailable(int32_t type) const;
  int32_t GetVariationCount(int32_t setByte, int32_t part) const;
  int32_t GetVariationType(int32_t setByte, int32_t part, int32_t variation) const;
  int32_t GetVariationTypeCount(int32_t setByte, int32_t part, int32_t type) const;
  int32_t GetVariationTypeIndexed(int32_t setByte, int32_t part, int32_t type, int32_t n) const;
  uint32_t GetVariationTypeAvailableBitMask(int32_t setByte, int32_t part) const;
  void GetVariationDim(int32_t setByte, int32_t part, int32_t variation, int32_t* width, int32_t* height) const;
  bool HaveMix(int32_t a, int32_t b) const;
  static int32_t GetAType(int32_t setByte) { return (setByte >> 4) & 15; }
  static int32_t GetBType(int32_t setByte) { return setByte & 15; }

  // The frame identifier of the cell's tile, -1 when missing.
  int32_t GetTextureID(ZVImageFrameID* out, const MapCellTexture* cell) const;
  // The cell's tile as a texture surface; none without an image, for a
  // missing frame or a frame that is not a tile.
  ZVOffport* GetTexture(const MapCellTexture* cell) const;
  // The tile of that resource number from the image's library.
  ZVOffport* GetTexture(ZVImageFrameID id) const;
  void GetTextureLowHighID(ZVImageFrameID* low, ZVImageFrameID* high) const;
  static void DisposeTexture(ZVOffport* texture);

  // The A coverage mask (corner bits 8 top-left, 4 top-right, 2
  // bottom-right, 1 bottom-left) of a part, and the first part whose
  // coverage of side 0 (A) or 1 (B) is mask; -1 when none.
  static uint32_t PartMask(int32_t part);
  static int32_t PartForMask(uint32_t mask, int32_t side);
  // Stored form: part 0 holds the pure set of A, part 17 becomes part 0 of
  // the pure set of B.
  static void Normalize(int32_t* setByte, int32_t* part);

 private:
  ZVImage* mImage = nullptr;
  ZVExID mID;

  // What painting and the views ask of a subset again and again: its
  // frames, their variation types and sizes. Learnt from the image on first
  // use and forgotten with it.
  struct Size {
    int32_t width, height;  // -1 until asked for
  };
  struct Subset {
    bool known = false;
    uint32_t available = 0;
    std::vector<int32_t> types;  // per frame
    std::vector<Size> sizes;     // per frame
  };
  // The subset's facts; none without an image or outside set bytes 0 to
  // 255 and parts 0 to 17.
  Subset* Facts(int32_t setByte, int32_t part) const;
  int32_t RawVariationType(int32_t setByte, int32_t part, int32_t variation) const;

  mutable std::vector<Subset> mFacts;  // 256 x 18 once asked
  mutable int8_t mMix[kTypeCount][kTypeCount];  // -1 not asked yet
};
