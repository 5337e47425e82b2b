#pragma once
// The quest list: quest templates, texts, records and identifiers.
// Game logic thread only.

#include <cstdint>

class ZVString;

class QuestData {
 public:
  // The quest a quest file's short name stands for: "VAMP" for the one old
  // quest's name "ZUDORURI_ZORIZOR" (same length and characters, in the
  // name's own character width), otherwise ZVString::toZVID of the name.
  static uint32_t ConvertFromShortName(const ZVString& name);
};
