#pragma once
// String-table resources ("STRT") for fixtures: the binary form of a table
// holding the given strings, written by the table's own writer.

#include <sstream>
#include <string>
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
