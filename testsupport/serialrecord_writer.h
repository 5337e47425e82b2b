#pragma once
// A serial-block file record (as MemSerialBlock::WriteFile stores one)
// built by hand from 32-bit words, for files of versions the program no
// longer writes: the record's byte count, the header (its size and the
// version), the words, the closing mark; each word little-endian.

#include <cstdint>
#include <string>
#include <vector>

inline std::string SerialRecordFile(int32_t version, const std::vector<uint32_t>& words) {
  std::vector<uint32_t> all{static_cast<uint32_t>(4 * (words.size() + 4)), static_cast<uint32_t>(version)};
  all.insert(all.end(), words.begin(), words.end());
  all.push_back(0);
  all.push_back(0xFFFFFFFFu);
  std::string bytes;
  auto put = [&bytes](uint32_t w) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
  };
  put(static_cast<uint32_t>(4 * all.size()));
  for (uint32_t w : all) put(w);
  return bytes;
}
