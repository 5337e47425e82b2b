#pragma once
// Format lists: which entries of a string table the game fills as formats,
// and with what. One line per such entry, "<index>: <kind> ...", a kind
// being `int` or `text`, the two argument kinds of the game's checked
// formatter (gs_stringformat.h); `#` starts a comment. The index is the
// entry's position in the table, from 0.
//
// A table is checked against its list with the game's own formatter: a
// listed entry must take exactly the listed arguments, an unlisted one must
// hold no '%' at all (it is shown as it stands, so even "%%" would show
// twice). A table without a list is checked against an empty one.

#include <cstdint>
#include <string>
#include <vector>

#include "kitform.h"
#include "zvstring.h"

// One entry of a table as the string-table reader gives it, with the line
// of the source it came from.
struct KitTableEntry {
  int32_t line = 0;
  ZVString text;
};

// The ending of a table's format list beside its source: "text/gmtx.str"
// is checked against "text/gmtx.fmt".
extern const char* const kKitFormatListEnding;

// False with the diagnostic at the list's line (a malformed line, an index
// twice or beyond the table) or at the entry's source line (conversions
// that differ, a '%' in an unlisted entry).
bool KitCheckFormats(const std::string& listPath, const std::string& listText, const std::string& tablePath,
                     const std::vector<KitTableEntry>& entries, KitDiag& diag);
