// Writes seeds for fuzz_imag with the image writer (ZVImageBuilder over
// ZVImage::Serialize): an empty image; a unit of a parent with 8 subsets and
// a child with 16, two sub-frames, sprites 0 to 3; one with rectangles,
// polygons, animations, a 3D link and 3D frames; one with attachments
// (version 5); and, written field by field with the stream writer, the same
// small subset in the older versions 2 and 3.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvimagebuilder.h"

namespace {

using B = ZVImageBuilder;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Unit() {
  B b;
  b.Set(0x10);
  for (int16_t i = 0; i < 8; ++i) b.Subset(i, static_cast<int16_t>(-i)).Frame({B::Sprite(0, 1, 2), B::Sprite(1)});
  b.Set(0x01000010);
  for (int16_t i = 0; i < 16; ++i) b.Subset(static_cast<int16_t>(2 * i), i).Frame({B::Sprite(2, 0, 0, 1, true)});
  b.Frame({B::Sprite(3), B::Empty(), B::Sprite(1, -3, 3)});
  return b.ToBytes();
}

std::string Shapes() {
  B b;
  b.Set(5).Subset(3, 3).Frame({B::Object3D(8), B::Sprite(2), B::UserPart(4)});
  ZVImageSet* set = b.CurrentSet();
  set->SetAnimation(2, 1, 80, 0, 0);
  set->Set3DLink(1, 64, 128, 0);
  set->SetFlags(1 | (3u << ZVImageSet::kFamilyShift));
  ZVImageFrameList* list = b.CurrentSubset();
  *list->GetRect(0) = ZVLRect{-4, -4, 4, 4};
  *list->GetRect(2) = ZVLRect{0, 1, 2, 3};
  for (ZVImagePoint p : {ZVImagePoint{0, 0}, ZVImagePoint{10, 0}, ZVImagePoint{5, 9}}) list->GetPointArray(0)->Append(p);
  list->GetPointArray(1)->Append({1, 1});
  list->SetAnimation(4, 0, 30, 1, 2);
  return b.ToBytes();
}

std::string Attached() {
  B b;
  b.Set(7).Subset().Frame({B::Sprite(1)});
  for (uint32_t i = 0; i < 3; ++i) {
    ZVImageAttachment a;
    a.SetFlags(ZVImageAttachment::kFlagImage | (i ? ZVImageAttachment::kFlagFixedFacing : 0));
    a.userID = i, a.imageID = 1, a.setID = 7, a.facing = static_cast<int32_t>(i), a.x = -2, a.y = 2;
    b.CurrentSubset()->GetAttachments().Append(a);
  }
  b.Subset().Frame({B::Sprite(0), B::Sprite(2)});
  return b.ToBytes();
}

// One set 0x10 of one subset (hot spot (1, 2), one cell: sprite 2) in
// version 2 or 3.
std::string Old(int32_t version) {
  std::ostringstream text;
  obstream out(text);
  for (int32_t v : {version, 0, 0, 0, 0, 1, 0x10, 32, 1, 0, 0, 0, 0}) out.WriteLONG(v);
  for (int32_t i = 0; i < 11; ++i) out.WriteLONG(0);
  out.WriteLONG(68);
  if (version == 2) {
    for (int16_t v : {0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0}) out.WriteSHORT(v);
    for (int16_t v : {1, 2, 1, 1}) out.WriteSHORT(v);
  } else {
    for (int16_t v : {1, 2, 1, 1}) out.WriteSHORT(v);
    out.WriteLONG(1);
    out.WriteLONG(0);
    for (int16_t v : {0, 0, 4, 4}) out.WriteSHORT(v);
  }
  out.WriteSHORT(0);
  out.WriteSHORT(0);
  out.WriteDWORD(2);
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 1;
  }
  const std::string folder = argv[1];
  Write(folder + "/empty", B().ToBytes());
  Write(folder + "/unit", Unit());
  Write(folder + "/shapes", Shapes());
  Write(folder + "/attached", Attached());
  Write(folder + "/v2", Old(2));
  Write(folder + "/v3", Old(3));
  return 0;
}
