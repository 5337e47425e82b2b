#pragma once
// ZVImageBuilder: the easy way to make an "IMAG" resource (used by tests,
// seeds, benchmarks and data tools). Name a set, add subsets to it and
// frame columns to the subset, then take the bytes, which ZVImage::Serialize
// writes (version 4, or 5 when any subset has attachments). Put them in a
// library with ZVLibBuilder beside the "TILE" sprites the frames name.
//
//   ZVImageBuilder b;
//   b.Set(0x10);                          // parent set 0x10, now current
//   b.Subset(8, 20);                      // subset 0, hot spot (8, 20)
//   b.Frame({ZVImageBuilder::Sprite(1),   // frame 0: sub-frames 0 and 1
//            ZVImageBuilder::Sprite(2, 4, -3)});
//   b.Frame({ZVImageBuilder::Sprite(3)});  // frame 1: sub-frame 1 empty
//   b.Set(0x01000010).Subset().Frame({ZVImageBuilder::Sprite(9)});  // child 1
//   ZVLibBuilder lib;
//   lib.AddEntry(ZVMakeID("IMAG"), 100, "unit", b.ToBytes());
//
// Anything the few calls do not cover (rectangles, polygons, animations,
// attachments, 3D links, flags, effector IDs, more grids) is set on the
// current set and subset, or on the whole image, through CurrentSet,
// CurrentSubset and Image before the bytes are taken. The builder owns its
// image; nothing here touches the resource manager.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "zvimage.h"

class obstream;

class ZVImageBuilder {
 public:
  // ---- frame cells
  // A "TILE" sprite frame (layer 0 or 1, optionally flipped).
  static ZVImageFrame Sprite(uint32_t tileID, int16_t x = 0, int16_t y = 0, int32_t layer = 0, bool flip = false) {
    return ZVImageFrame(ZVMakeImageFrameID(tileID, kZVImageFrameSprite, layer, flip), x, y);
  }
  // A "ZV3D" object frame.
  static ZVImageFrame Object3D(uint32_t objectID, int16_t x = 0, int16_t y = 0) {
    return ZVImageFrame(ZVMakeImageFrameID(objectID, kZVImageFrame3D), x, y);
  }
  // A user part, drawn by the client.
  static ZVImageFrame UserPart(uint32_t partID, int16_t x = 0, int16_t y = 0) {
    return ZVImageFrame(ZVMakeImageFrameID(partID, kZVImageFrameUser), x, y);
  }
  // An empty slot (ID 0x40000000).
  static ZVImageFrame Empty() { return ZVImageFrame(); }

  // ---- building (each makes what it adds the current one)
  // The set with exactly this ID, added at the end when missing.
  ZVImageBuilder& Set(uint32_t setID);
  // A new subset at the end of the current set (a set 0 is made first
  // when none is current).
  ZVImageBuilder& Subset(int16_t hotSpotX = 0, int16_t hotSpotY = 0);
  // A new frame column at the end of the current subset (one is made first
  // when none is current) holding these sub-frames from row 0 down. The
  // subset grows rows as needed; cells no column fills stay empty.
  ZVImageBuilder& Frame(std::initializer_list<ZVImageFrame> subFrames);
  ZVImageBuilder& Frame(const std::vector<ZVImageFrame>& subFrames);

  // ---- finer settings
  ZVImageSet* CurrentSet() const;
  ZVImageFrameList* CurrentSubset() const;
  ZVImage& Image() { return mImage; }

  // ---- output
  // The stream's error code (0 when all went well).
  int32_t Write(obstream& out);
  std::string ToBytes();

 private:
  ZVImage mImage;
  uint32_t mSetID = 0;
  bool mHasSet = false;
  int32_t mSubset = -1;
};
