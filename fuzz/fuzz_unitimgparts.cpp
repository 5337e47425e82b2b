// Unit image parts come with level and saved-game files. Any bytes, read
// as stored parts of either version into a unit's image and restored, must
// leave no valid part without an image and every chain of parents ending;
// the unit is then measured, picked at a few view points, its attachments
// followed and its set rebuilt without a fault, and the parts write a
// record that reads back the same.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "unitimgparts_fuzz_common.h"

namespace {

using namespace unitimgparts_fuzz;

bool ReadParts(UnitIMG* image, const uint8_t* data, size_t size) {
  const int32_t version = Version(data[0]);
  ZVMemReadBuf buffer(data + 1, size - 1);
  std::istream stream(&buffer);
  ibstream in(stream);
  if (!image->ResizePartList(PartCount(data[0]))) __builtin_trap();
  for (int32_t i = 0; i < image->GetPartCount(); ++i) {
    UnitIMGPartEntry* p = image->PartEntryIndexed(i);
    if (!(version == 2 ? p->Unserialize_Ver2(in) : p->Unserialize_Ver1(in))) return false;
  }
  return true;
}

void CheckParts(UnitIMG* image) {
  for (int32_t i = 0; i < image->GetPartCount(); ++i) {
    UnitIMGPartEntry* p = image->PartEntryIndexed(i);
    if (!p->IsValid()) continue;
    if (!p->GetIMAG()) __builtin_trap();
    int32_t parent = -1;
    if (p->GetParentPart() && (!image->GetPartIndex(p->GetParentPart(), &parent) || parent >= i)) __builtin_trap();
  }
}

// Everything a tick may ask of a restored unit.
void Exercise(FuzzUnit* unit) {
  UnitIMG* image = unit->GetIMG();
  for (int32_t i = 0; i < image->GetPartCount(); ++i) {
    UnitIMGPartEntry* p = image->PartEntryIndexed(i);
    if (!p->IsValid()) continue;
    p->GetPosOffset();
    p->GetMaxFrame();
    p->GetIMAGFrameID();
    unit->GetAnimationRate(i, 0);
  }
  unit->RecalcRects(true);
  ZVLRect rect;
  unit->GetIsoIMG()->CalculateEnclosingRect(&rect, true);
  // The pick test at the view position, the rectangle's corners (right
  // and bottom just outside) and its middle.
  int32_t vx = 0, vy = 0;
  unit->GetViewPos(&vx, &vy);
  Unit_PtInVisiblePixel(unit, vx, vy);
  Unit_PtInVisiblePixel(unit, rect.left, rect.top);
  Unit_PtInVisiblePixel(unit, rect.right, rect.bottom);
  Unit_PtInVisiblePixel(unit, static_cast<int32_t>((static_cast<int64_t>(rect.left) + rect.right) / 2),
                        static_cast<int32_t>((static_cast<int64_t>(rect.top) + rect.bottom) / 2));
  image->UpdateAttachments();
  image->SetFacingDir(0, 9);
  image->DisplayDirToFacingDir();
  CheckParts(image);
}

void CheckReadsBack(World& world, UnitIMG* image) {
  const std::string bytes = StoredParts(image);
  std::unique_ptr<FuzzUnit> copy(world.NewUnit());
  UnitIMG* again = copy->GetIMG();
  if (!ReadParts(again, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) __builtin_trap();
  for (int32_t i = 0; i < image->GetPartCount(); ++i) {
    UnitIMGPartEntry* a = image->PartEntryIndexed(i);
    UnitIMGPartEntry* b = again->PartEntryIndexed(i);
    int32_t parent = -1;
    const int32_t stored = a->GetParentPart() && image->GetPartIndex(a->GetParentPart(), &parent) ? parent + 1 : 0;
    if (a->GetSet() != b->GetSet() || a->GetFlags() != b->GetFlags() || a->GetFacingDir() != b->GetFacingDir() ||
        a->GetFrame() != b->GetFrame() || b->mStoredParent != stored)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  World& world = TheWorld();
  std::unique_ptr<FuzzUnit> unit(world.NewUnit());
  UnitIMG* image = unit->GetIMG();
  if (!ReadParts(image, data, size)) return 0;
  if (!image->_RestoreCalculatedData()) __builtin_trap();  // the image exists
  CheckParts(image);
  CheckReadsBack(world, image);
  Exercise(unit.get());
  image->SetDisplaySet(0xFFFFFFFFu, 1);
  CheckParts(image);
  return 0;
}
