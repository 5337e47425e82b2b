#pragma once
// String-table resources ("STRT") for fixtures: the binary form of a table
// holding the given strings (with or without identifiers), written by the
// table's own writer.

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bstream.h"
#include "zvstrtbl.h"

inline std::string ZVTestStrTblBytes(const std::vector<std::string>& strings) {
  ZVStringStrTbl table;
  for (const std::string& s : strings) {
    ZVString z(s.c_str());
    table.Append(&z);
  }
  std::ostringstream os;
  {
    obstream out(os);
    table.Serialize(out);
  }
  return os.str();
}

// A table whose strings carry identifiers (found with FindID).
inline std::string ZVTestLabelledStrTblBytes(const std::vector<std::pair<uint32_t, std::string>>& labelled) {
  ZVStringStrTbl table;
  table.HasIDs(true);
  for (const auto& [id, s] : labelled) {
    ZVString z(s.c_str());
    table.Append(&z, id);
  }
  std::ostringstream os;
  {
    obstream out(os);
    table.Serialize(out);
  }
  return os.str();
}
