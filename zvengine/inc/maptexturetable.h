#pragma once
// The terrain texture table every map begins with: the terrain texture image
// and the resource identifier it is loaded by. The map owns its table; the
// image, once loaded, belongs to the resource manager. Game thread only.

#include "zvlib.h"

class ZVImage;

class MapTextureTable {
 public:
  // Copies the identifier (none: identifier 0 with an empty name); the
  // image is not loaded here.
  explicit MapTextureTable(const ZVExID* id);

  const ZVExID& GetID() const { return mID; }
  ZVImage* GetImage() const { return mImage; }

 private:
  ZVImage* mImage = nullptr;
  ZVExID mID;
};
