#pragma once
// One entry of a layout pattern: a unit type or unit-pattern identifier
// with its weight (the RGSNode fields), a name, and the location codes at
// which the force and unit charts may place it (the mission template reads
// the first code of a lair node for off-map lairs). A value: patterns hold
// copies. Game logic thread only.
//
// Stored form (no header; little-endian, one form for every version): type
// (identifier), distribution (LONG), name (ZVString form), location count N
// (LONG), then N bytes, one code each, in list order. The reader empties
// the location list before the count; a count that the bytes left cannot
// hold is refused before anything is allocated.

#include <cstdint>

#include "rgsnode.h"
#include "rw/tvordvec.h"
#include "zvstring.h"

class ibstream;
class obstream;

class RGSLayoutNode : public RGSNode {
 public:
  // Fewest bytes one stored node takes: type, weight, an empty name's NUL
  // and the location count.
  static constexpr int32_t kMinStoredSize = 13;

  RGSLayoutNode();  // "NONE", weight 0, name "none", one location 0
  RGSLayoutNode(const ZVString& name, uint32_t type, int32_t distribution, unsigned char location);
  RGSLayoutNode(const RGSLayoutNode&) = default;
  RGSLayoutNode& operator=(const RGSLayoutNode&) = default;
  ~RGSLayoutNode() override;

  const ZVString& GetName() const { return mName; }
  void SetName(const ZVString& name) { mName = name; }

  // ---- locations
  // 0 for an index at or past the end; a negative index is a programming
  // fault (std::out_of_range).
  unsigned char GetLocation(int32_t index) const;
  void AddLocation(unsigned char code) { mLocations.append(code); }
  bool IsLocation(unsigned char code) const { return mLocations.contains(code); }
  void ClearLocations() { mLocations.clear(); }
  int32_t GetNumberOfLocations() const { return static_cast<int32_t>(mLocations.entries()); }

  // True when the unit description list (gpUnitTypeList) holds a record
  // for the type; false also while there is no list.
  bool Validate() const;

  // The node line, then "type: Layout Name : <name>".
  void LogIt() override;

  bool operator==(const RGSLayoutNode& other) const;

  friend obstream& operator<<(obstream& out, const RGSLayoutNode& node);
  friend ibstream& operator>>(ibstream& in, RGSLayoutNode& node);

 private:
  ZVString mName;
  RWTValOrderedVector<unsigned char> mLocations;
};

// The stored form; errors are the stream's (GetError).
obstream& operator<<(obstream& out, const RGSLayoutNode& node);
ibstream& operator>>(ibstream& in, RGSLayoutNode& node);
