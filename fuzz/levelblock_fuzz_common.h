#pragma once
// Shared by the fuzz targets of level blocks and their seed writers: one
// block of a level written through a one-entry writer table, bytes read as
// a block stream into a level, and the bare units such a level holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

#include "bareunit.h"
#include "bstream.h"
#include "ge_iotranslator.h"
#include "ge_level.h"

inline void SaveLevelBlock(const std::string& path, uint32_t tag, GEBlockWriter block, GEPartWriter engine,
                           GE_Level& level) {
  GEIOTranslatorList writers;
  writers.AddSerializer(tag, block, engine, nullptr, -1);
  std::ostringstream bytes;
  obstream out(bytes);
  GameSerializeInfo info(&writers, &out);
  info.SerializeBlock(tag, &level);
  std::ofstream(path, std::ios::binary) << bytes.str();
}

inline void ReadLevelBlocks(const uint8_t* data, size_t size, GEIOTranslatorList* readers, GE_Level* level) {
  ZVMemReadBuf buffer(data, size);
  std::istream stream(&buffer);
  ibstream in(stream);
  GameUnserializeInfo info(readers, &in);
  info.target = level;
  info.Unserialize();
}

// Units 1 to count, bare, attached under their global identifiers: a target
// and its seed writer must build the same level.
inline std::vector<GenUnit*> AttachBareUnits(GE_Level& level, uint32_t count) {
  std::vector<GenUnit*> units;
  for (uint32_t id = 1; id <= count; ++id) {
    units.push_back(new BareUnit(&level, 1));
    if (!level.AttachUnit(units.back(), GE_Level::GLOBAL_ID, id)) std::abort();
  }
  return units;
}
