#pragma once
// The input of fuzz_mapgen: the length of the quest file as a little-endian
// 32-bit count, the quest file ("*.q"), then the rest as a constant file
// ("*.rgs"). A length beyond the bytes left gives the whole rest to the
// quest file and nothing to the constant file. Shared by the target and
// its seed writer.

#include <cstddef>
#include <cstdint>
#include <string>

struct MapgenFuzzInput {
  std::string quest;
  std::string constants;
};

inline MapgenFuzzInput SplitMapgenFuzzInput(const uint8_t* data, size_t size) {
  MapgenFuzzInput parts;
  if (size < 4) return parts;
  const uint32_t stated = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                          static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  const size_t rest = size - 4;
  const size_t questLength = stated < rest ? stated : rest;
  const char* bytes = reinterpret_cast<const char*>(data + 4);
  parts.quest.assign(bytes, questLength);
  parts.constants.assign(bytes + questLength, rest - questLength);
  return parts;
}

inline std::string JoinMapgenFuzzInput(const std::string& quest, const std::string& constants) {
  std::string joined;
  const auto length = static_cast<uint32_t>(quest.size());
  for (int shift = 0; shift < 32; shift += 8) joined.push_back(static_cast<char>((length >> shift) & 0xFF));
  return joined + quest + constants;
}
