/*
 * Owns stored tapes by name, and loads, saves and merges them. Insert decides whether a tape is
 * taken; on refusal the caller still owns it. Tapes are found by name or by index in map order,
 * and two remembered positions make counting upward through the indexes cheap. These positions
 * hold iterators, so code that changes the map must drop them.
 */
#include "gpltapestorecontainer.h"

#include <iterator>

#include "gplreaderror.h"
#include "memserialblock.h"
#include "zverror.h"

namespace {

constexpr int32_t kTapeSectionVersion = 0;

// The operator text of frame i, empty when the tape is shorter.
ZVString FrameText(const GplTapeStore* tape, int32_t i) {
  if (!tape || tape->size() <= i) return ZVString();
  return tape->at(static_cast<size_t>(i)).GetOpCell().GetStr();
}

}  // namespace

GplTapeStoreContainer::~GplTapeStoreContainer() {
  for (auto& entry : mTapes) delete entry.second;
}

void GplTapeStoreContainer::SerUnserialize(MemSerialBlock& block) {
  if (!GplReading(block)) {
    Entries entries(mTapes.begin(), mTapes.end());
    WriteSection(block, entries);
    return;
  }
  block.Open_header(kTapeSectionVersion);
  int32_t count = 0;
  GplProcessCount(block, count, "tape");
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    ZVString name;
    block.Process_stl_string(name);
    GplTapeStore* tape = new GplTapeStore;
    tape->SerUnserialize(block);
    // GetSourceFileName and GetScriptFirstLine read frame 0 of a tape, so an empty one is refused
    // on loading.
    if (block.GetError() == 0 && tape->size() == 0) {
      ZVString text(name);
      // toUTF8 converts the text in place, so it works on a copy and leaves the key alone.
      text.toUTF8();
      GplRefuseData(block, "tape \"%s\" has no frames", text._trueDataPtr());
    }
    // Covers a read error and a repeated name; in the second case the tape loaded first stays.
    if (block.GetError() != 0 || !Insert(name, tape)) delete tape;
  }
  block.Close_header();
}

void GplTapeStoreContainer::WriteSection(MemSerialBlock& block, const Entries& entries) {
  block.Open_header(kTapeSectionVersion);
  int32_t count = static_cast<int32_t>(entries.size());
  block.Process_int(count);
  for (const auto& entry : entries) {
    ZVString name(entry.first);
    block.Process_stl_string(name);
    entry.second->SerUnserialize(block);
  }
  block.Close_header();
}

void GplTapeStoreContainer::Merge(GplTapeStoreContainer& other) {
  for (auto it = other.mTapes.begin(); it != other.mTapes.end();) {
    // A tape that moves must leave the other map, or both destructors would delete it. One whose
    // name is taken stays behind and remains the other container's to delete.
    if (Insert(it->first, it->second))
      it = other.mTapes.erase(it);
    else
      ++it;
  }
  // The remembered positions may point at entries that were just erased.
  other.ForgetPositions();
}

bool GplTapeStoreContainer::Insert(const ZVString& name, GplTapeStore* tape) {
  if (!tape || !mTapes.emplace(name, tape).second) return false;
  // A new name can shift the index of the tapes sorted after it.
  ForgetPositions();
  return true;
}

void GplTapeStoreContainer::ForgetPositions() {
  mSourcePosition.valid = false;
  mNamePosition.valid = false;
}

GplTapeStore* GplTapeStoreContainer::TapeAt(Position& position, int32_t index) {
  if (!position.valid) {
    position.index = 0;
    position.tape = mTapes.begin();
    position.valid = true;
  }
  if (index < 0) return nullptr;
  // Asking for index 5 after index 4 takes one step; another jump, even to 4 again, walks from the
  // beginning. Once at the end, counting further stays there and gives null.
  if (index == position.index + 1 && position.tape != mTapes.end()) {
    ++position.tape;
  } else if (index != position.index + 1) {
    position.tape = mTapes.begin();
    for (int32_t i = 0; i < index && position.tape != mTapes.end(); ++i) ++position.tape;
  }
  position.index = index;
  return position.tape == mTapes.end() ? nullptr : position.tape->second;
}

ZVString GplTapeStoreContainer::GetSourceFileName(int32_t index) {
  // File names and script names have separate positions, so a caller can ask for both at each
  // index without restarting the walk.
  return FrameText(TapeAt(mSourcePosition, index), 0);
}

ZVString GplTapeStoreContainer::GetScriptName(int32_t index) { return FrameText(TapeAt(mNamePosition, index), 1); }

GplTapeStore& GplTapeStoreContainer::Require(const ZVString& name) {
  GplTapeStore* tape = FindTape(name);
  ZV_CHECK(tape != nullptr);
  return *tape;
}

ZVString GplTapeStoreContainer::GetSourceFileName(const ZVString& name) { return Require(name).GetSourceFileName(); }

int32_t GplTapeStoreContainer::GetScriptFirstLine(const ZVString& name) {
  return Require(name).at(0).GetOpCell().GetLine();
}

int32_t GplTapeStoreContainer::GetScriptLastLine(const ZVString& name) {
  return Require(name).back().GetOpCell().GetLine();
}

ZVString GplTapeStoreContainer::GetScriptLineText(const ZVString&, int32_t) { return ZVString("<<end of file>>"); }

bool GplTapeStoreContainer::ScriptTimestampIsOutdated(const ZVString&) { return false; }

// Counts in map order, as TapeAt does, so the index of a script may change when tapes are added.
// An unknown name gives -1.
int32_t GplTapeStoreContainer::GetScriptIndex(const ZVString& name) {
  const auto it = mTapes.find(name);
  if (it == mTapes.end()) return -1;
  return static_cast<int32_t>(std::distance(mTapes.begin(), it));
}

GplTapeStore* GplTapeStoreContainer::FindTape(const ZVString& name) {
  const auto it = mTapes.find(name);
  return it == mTapes.end() ? nullptr : it->second;
}
