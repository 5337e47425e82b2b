// The "IMAG" writer's easy interface.
#include "zvimagebuilder.h"

#include <sstream>

#include "bstream.h"

// Builds an image through chained calls: Set, Subset and Frame each return the builder, and the
// later ones act on the set and subset selected before. That selection is kept as a set ID and a
// subset index and looked up on each use, so no pointer into the image is held. Subset falls back
// to set 0 and Frame to a new subset when nothing is selected.
ZVImageBuilder& ZVImageBuilder::Set(uint32_t setID) {
  mImage.AddSet(setID);
  mSetID = setID;
  mHasSet = true;
  ZVImageSet* set = CurrentSet();
  mSubset = set && set->GetSubSetCount() > 0 ? set->GetSubSetCount() - 1 : -1;
  return *this;
}

ZVImageBuilder& ZVImageBuilder::Subset(int16_t hotSpotX, int16_t hotSpotY) {
  if (!mHasSet) Set(0);
  ZVImageSet* set = CurrentSet();
  if (set && set->AddFrameList()) {
    mSubset = set->GetSubSetCount() - 1;
    set->GetFrameList(mSubset)->SetHotSpot(hotSpotX, hotSpotY);
  }
  return *this;
}

ZVImageBuilder& ZVImageBuilder::Frame(std::initializer_list<ZVImageFrame> subFrames) {
  return Frame(std::vector<ZVImageFrame>(subFrames));
}

ZVImageBuilder& ZVImageBuilder::Frame(const std::vector<ZVImageFrame>& subFrames) {
  if (!CurrentSubset()) Subset();
  ZVImageFrameList* list = CurrentSubset();
  if (!list || !list->InsertFrame(-1)) return *this;
  const int32_t frame = list->GetFrameCount() - 1;
  // New rows go at the bottom: empty in every column, the new one too.
  while (list->GetSubFrameCount() < static_cast<int32_t>(subFrames.size()) &&
         list->GetSubFrameCount() < ZVImageFrameList::kMaxCount) {
    // The grids are grown directly because the list's own InsertSubFrame reuses an empty cell
    // before it adds a row, and the new column has only empty ones. With 4 frames and 2 rows, a
    // third subframe takes each grid from 8 to 12 cells.
    const int32_t F = list->GetFrameCount(), R = list->GetSubFrameCount();
    bool ok = true;
    for (int32_t i = 0; i < list->GetFrameArrayCount(); ++i)
      ok = list->GetFrameArray(i)->InsertSubFrame(frame, R, F, R) && ok;
    if (!ok) break;
    ++list->mSubFrameCount;
  }
  // GetFrame gives null for rows that could not be made, so surplus subframes are dropped.
  for (int32_t r = 0; r < static_cast<int32_t>(subFrames.size()); ++r)
    if (ZVImageFrame* slot = list->GetFrame(frame, r)) *slot = subFrames[static_cast<size_t>(r)];
  return *this;
}

ZVImageSet* ZVImageBuilder::CurrentSet() const { return mHasSet ? mImage.FindSet(mSetID) : nullptr; }

ZVImageFrameList* ZVImageBuilder::CurrentSubset() const {
  ZVImageSet* set = CurrentSet();
  return set ? set->GetFrameList(mSubset) : nullptr;
}

int32_t ZVImageBuilder::Write(obstream& out) {
  mImage.Serialize(out);
  return out.GetError();
}

std::string ZVImageBuilder::ToBytes() {
  std::ostringstream bytes;
  obstream out(bytes);
  Write(out);
  return bytes.str();
}
