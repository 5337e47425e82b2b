#pragma once
// A level draw list that only records what it is told, in order: each call
// as its name, the unit (null for Remove/Clear/Validate), the part index
// (-1 where the call has none) and the part (Remove only).

#include <cstdint>
#include <string>
#include <vector>

#include "objdrawlist.h"

struct DrawListCall {
  std::string function;
  GenUnit* unit = nullptr;
  int32_t part = -1;
  UnitIMGPartEntry* entry = nullptr;
  bool operator==(const DrawListCall&) const = default;
};

class RecordingDrawList : public ObjDrawList {
 public:
  void Clear() override { calls.push_back({"Clear"}); }
  void Remove(UnitIMGPartEntry* part) override { calls.push_back({"Remove", nullptr, -1, part}); }
  void Add(GenUnit* unit) override { calls.push_back({"Add", unit}); }
  void AddPart(GenUnit* unit, int32_t part) override { calls.push_back({"AddPart", unit, part}); }
  void UpdatePart(GenUnit* unit, int32_t part) override { calls.push_back({"UpdatePart", unit, part}); }
  void Update(GenUnit* unit) override { calls.push_back({"Update", unit}); }
  void Validate() override { calls.push_back({"Validate"}); }

  std::vector<DrawListCall> calls;
};
