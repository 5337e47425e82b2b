#pragma once
// Error codes the game's own save records answer beside the stream's. A
// record of a version its reader does not know is read no further than its
// version word, so a record that holds it stops instead of reading on
// misaligned.

#include <cstdint>

constexpr int32_t kGSRecordUnknownVersion = 1;
// A stored value outside what the record allows (it is left unapplied).
constexpr int32_t kGSRecordBadValue = 2;
