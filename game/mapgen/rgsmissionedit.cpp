// The mission template's editing operations, its log, its library and path
// forms and the label exports of a free-style template's texts.

#include <sstream>
#include <string>

#include "bstream.h"
#include "rgsmissiontemplate.h"
#include "rgsstoredfiles.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvidstr.h"
#include "zvlib.h"
#include "zvlibmanager.h"

namespace {

// Library resource types: the template, then its region pattern, region,
// unit pattern and force pattern sets.
constexpr uint32_t kTypeMission = ZVMakeID("RgMT");
constexpr uint32_t kTypeRegionPatterns = ZVMakeID("RgDR");
constexpr uint32_t kTypeRegions = ZVMakeID("RgRN");
constexpr uint32_t kTypeUnitPatterns = ZVMakeID("RgLU");
constexpr uint32_t kTypeForcePatterns = ZVMakeID("RgLF");

// Moves the lair under `from` to `to`; an absent key is skipped.
void MoveLair(RGSMissionTemplate::LairMap& lairs, uint32_t from, uint32_t to) {
  auto found = lairs.find(from);
  if (found == lairs.end()) return;
  lairs[to] = found->second;
  lairs.erase(from);
}

// ---- label exports

ZVString& LabelFolder() {
  static ZVString folder;
  return folder;
}

// The exports write 8-bit text: a UTF-16 unit beyond 8 bits becomes '?'.
std::string EightBit(const ZVString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.length()));
  for (int32_t i = 0; i < text.length(); ++i) {
    const ZVChar c = text.charAt(i);
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

// A double quote would end the text of a "LABEL=" line.
std::string QuotesToX(std::string text) {
  for (char& c : text)
    if (c == '"') c = 'x';
  return text;
}

std::string IdText(uint32_t id) {
  char buffer[16];
  return ZVIDToStr(id, buffer);
}

// The force label: the id's text without apostrophes, right-aligned in
// four places and cut to four ("%4.4s").
std::string ForceLabel(uint32_t id) {
  std::string text;
  for (char c : IdText(id))
    if (c != '\'') text += c;
  if (text.size() > 4) text.resize(4);
  return std::string(4 - text.size(), ' ') + text;
}

// A description on one line: a line end at its close is dropped (at most
// two characters, so a CR LF goes whole), inner CR LF pairs become "\n".
std::string OneLine(std::string text) {
  for (int pass = 0; pass < 2; ++pass)
    if (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The file an export writes: the first release's name, or the "qx_" name
// of any other release, in the label folder (the home folder when none is
// set). A file that cannot be opened gets nothing.
void WriteLabelFile(uint32_t release, const char* name, const std::string& lines) {
  std::string file = release == RGSMissionTemplate::kFirstRelease ? name : std::string("qx_") + name;
  const ZVString& folder = LabelFolder();
  if (folder.isEmpty()) {
    obstream out{ZVString(file.c_str())};
    if (out.is_open()) out.Write(lines.data(), static_cast<int32_t>(lines.size()));
    return;
  }
  std::string path = EightBit(folder);
  if (path.back() != '/' && path.back() != '\\') path += '/';
  RGSWriteNativeFile(ZVString((path + file).c_str()), lines);
}

}  // namespace

// ---------------------------------------------------------------- editing

int32_t RGSMissionTemplate::GetNextPalace(int32_t start) {
  RGSLayoutPattern& forces = GetForcePattern();
  for (int32_t i = start < 0 ? 0 : start + 1; i < forces.GetSize(); ++i)
    if (GetUnitPattern(forces.GetNode(i).GetType()).GetPatternType() == 1) return i;
  return forces.GetSize();
}

void RGSMissionTemplate::RemoveUnitPattern(uint32_t type) {
  RGSLayoutPattern& forces = GetForcePattern();
  for (int32_t i = 0; i < forces.GetSize(); ++i) {
    if (forces.GetNode(i).GetType() != type) continue;
    RemoveForceFromPlayers(i);
    RemoveForceFromLairs(i);
    return;
  }
}

void RGSMissionTemplate::RemoveForceFromPlayers(int32_t force) {
  for (int32_t p = 0; p < kPlayerCount; ++p) mPlayers[p].DeleteForce(force);
}

void RGSMissionTemplate::RemoveForceFromLairs(int32_t force) {
  RGSLayoutPattern& forces = GetForcePattern();
  if (force < 0 || force >= forces.GetSize()) return;
  const int32_t removed = GetUnitPattern(forces.GetNode(force).GetType()).GetSize();
  for (int32_t j = 0; j < removed; ++j) mLairs.erase(RGSLairKey(force, j));
  // Each later force moves as many lairs as its own unit pattern has
  // entries; counting by the removed force's pattern would leave the
  // lairs of a larger pattern under their old keys.
  for (int32_t i = force + 1; i < forces.GetSize(); ++i) {
    const int32_t entries = GetUnitPattern(forces.GetNode(i).GetType()).GetSize();
    for (int32_t j = 0; j < entries; ++j) MoveLair(mLairs, RGSLairKey(i, j), RGSLairKey(i - 1, j));
  }
}

void RGSMissionTemplate::RemoveUnit(uint32_t type, int32_t unit) {
  RGSLayoutPattern& forces = GetForcePattern();
  for (int32_t i = 0; i < forces.GetSize(); ++i) {
    if (forces.GetNode(i).GetType() != type) continue;
    const int32_t entries = GetUnitPattern(type).GetSize();
    // A unit outside the pattern has no lair of this force to remove.
    if (unit < 0 || unit >= entries) return;
    mLairs.erase(RGSLairKey(i, unit));
    for (int32_t k = unit + 1; k < entries; ++k) MoveLair(mLairs, RGSLairKey(i, k), RGSLairKey(i, k - 1));
    return;
  }
}

RWTValOrderedVector<ZVString> RGSMissionTemplate::GetDepUnits(uint32_t type) {
  return RGSNodeUsers(mForcePatterns, type, "Force Pattern: %s Node # %d");
}

RWTValOrderedVector<ZVString> RGSMissionTemplate::GetDepRegions(uint32_t region) {
  return RGSNodeUsers(mRegionPatterns, region, "Region Pattern: %s Node # %d");
}

void RGSMissionTemplate::LogIt() {
  char id[16];
  char force[16];
  char region[16];
  WriteErrLog("\nMission  id: %s  name: %s", ZVIDToStr(mQuestID, id), mName._trueDataPtr());
  WriteErrLog("\n   forcePatternID: %s regionPatternID: %s", ZVIDToStr(mForcePatternID, force),
              ZVIDToStr(mRegionPatternID, region));
  WriteErrLog("\nforces:  ");
  mForcePatterns.LogIt();
  WriteErrLog("\nUnits:  ");
  mUnitPatterns.LogIt();
  WriteErrLog("\nRegion Patterns:  ");
  mRegionPatterns.LogIt();
  WriteErrLog("\nRegions:  ");
  mRegions.LogIt();
  WriteErrLog("\n\n");
}

// ---------------------------------------------------------------- library form

int32_t RGSMissionTemplate::Serialize(ZVLibOutputHelper& helper) const {
  obstream& out = helper.out;
  out << *this;
  return out.GetError() == 0 ? 1 : 0;
}

int32_t RGSMissionTemplate::Serialize(obstream& out, uint32_t id) const {
  ZVLibHeader library;
  library.AddData(kTypeMission, 1);
  library.AddData(kTypeRegionPatterns, mRegionPatterns.GetSize());
  library.AddData(kTypeRegions, mRegions.GetSize());
  library.AddData(kTypeUnitPatterns, mUnitPatterns.GetSize());
  library.AddData(kTypeForcePatterns, mForcePatterns.GetSize());
  if (!library.Serialize(out)) return 0;
  ZVLibOutputHelper helper(out, library);
  ZVLibDataEntry* entry = library.GetIndexedDataEntry(kTypeMission, 0);
  if (entry == nullptr) return 0;
  // The template's entry closes before the sets write theirs: the running
  // offset moves only when an entry closes, so entries opened inside it
  // would point at the template's bytes. (A free-style template's label
  // exports run inside the quest-file writer.)
  entry->PreWriteDataBlock(helper, id, nullptr);
  Serialize(helper);
  entry->PostWriteDataBlock(helper);
  mRegionPatterns.Serialize(kTypeRegionPatterns, helper);
  mRegions.Serialize(kTypeRegions, helper);
  mUnitPatterns.Serialize(kTypeUnitPatterns, helper);
  mForcePatterns.Serialize(kTypeForcePatterns, helper);
  // Again, now with every entry's offset and size.
  out.seekp(0);
  library.Serialize(out);
  return out.GetError() == 0 ? 1 : 0;
}

int32_t RGSMissionTemplate::Unserialize(uint32_t id, ZVLibHeader* library) {
  // A template that cannot be read whole answers 0, as a missing one does;
  // the reader leaves the template as it was.
  return RGSReadLibraryEntry(library, kTypeMission, id, [&](ibstream& in) { in >> *this; }) == 1 ? 1 : 0;
}

int32_t RGSMissionTemplate::UnserializeFromVRK(const char* path) {
  return RGSReadLibraryFile(path, [&](ZVLibHeader* library) { return Unserialize(0, library); });
}

// ---------------------------------------------------------------- path form

int32_t RGSMissionTemplate::Serialize(const char* path) const {
  if (path == nullptr) return 0;
  std::ostringstream bytes;
  bytes << *this;
  // The name as it stands, no folder look-up: the data kit names the file.
  return RGSWriteNativeFile(ZVString(path), bytes.str());
}

int32_t RGSMissionTemplate::Unserialize(const char* path) {
  if (path == nullptr) return 0;
  ibstream in{ZVString(path)};
  if (!in.is_open()) return 0;
  in >> *this;
  // The reader leaves the template as it was on bad data; say so.
  return in.GetError() == 0 ? 1 : 0;
}

// ---------------------------------------------------------------- label exports

void RGSMissionTemplate::SetLabelFolder(const ZVString& folder) { LabelFolder() = folder; }

const ZVString& RGSMissionTemplate::GetLabelFolder() { return LabelFolder(); }

void RGSMissionTemplate::SerializeForceNames() const {
  std::string lines;
  for (int32_t i = 0; i < mForcePatterns.GetSize(); ++i) {
    RGSLayoutPattern pattern;
    mForcePatterns.GetPatternByIndexConst(i, pattern);
    lines += "LABEL=" + ForceLabel(pattern.GetID()) + "," + QuotesToX(EightBit(pattern.GetName())) + "\r\n";
  }
  WriteLabelFile(mRelease, "ForceNm.txt", lines);
}

void RGSMissionTemplate::SerializeForceDescs() const {
  std::string lines;
  for (int32_t i = 0; i < mForcePatterns.GetSize(); ++i) {
    RGSLayoutPattern pattern;
    mForcePatterns.GetPatternByIndexConst(i, pattern);
    lines += "LABEL=" + ForceLabel(pattern.GetID()) + "," + OneLine(QuotesToX(EightBit(pattern.GetDesc()))) + "\r\n";
  }
  WriteLabelFile(mRelease, "ForceDe.txt", lines);
}

void RGSMissionTemplate::SerializeRegionPatternNames() const {
  std::string lines;
  for (int32_t i = 0; i < mRegionPatterns.GetSize(); ++i) {
    RGSDistributionPattern pattern;
    mRegionPatterns.GetPatternByIndexConst(i, pattern);
    lines += "LABEL=" + IdText(pattern.GetID()) + "," + EightBit(pattern.GetName()) + "\r\n";
  }
  WriteLabelFile(mRelease, "LandNm.txt", lines);
}
