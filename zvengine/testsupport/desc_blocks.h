#pragma once
// Description resource blocks written by hand, byte by byte, for tests that
// need a record the description writers would never make.

#include <cstdint>
#include <sstream>
#include <string>

#include "blkheader.h"
#include "bstream.h"
#include "gamedesc.h"
#include "zvendian.h"
#include "zvfourcc.h"

// The unit list's tag.
inline constexpr uint32_t kDUNT = ZVMakeID("DUNT");

// Little-endian 32-bit words.
inline std::string DescWords(std::initializer_list<uint32_t> words) {
  std::string s;
  for (uint32_t w : words) {
    uint8_t b[4];
    ZVPutLE32(b, w);
    s.append(reinterpret_cast<char*>(b), 4);
  }
  return s;
}

// A block by hand: its header (the length of the data unless given) and
// the data as it is.
inline std::string DescBlock(uint32_t tag, int32_t version, int32_t count, const std::string& data,
                             int32_t length = -1) {
  std::ostringstream os;
  obstream out(os);
  BLKHeaderEx(out, tag, length < 0 ? static_cast<int32_t>(data.size()) : length, version, count).Write();
  out.Write(data.data(), static_cast<int32_t>(data.size()));
  return os.str();
}

// A record's resource block by hand, without names: the engine part's
// "PRIM" as given, its length field as the writers set it.
inline std::string DescRecord(uint32_t tag, uint32_t id, int32_t subType, int32_t version, const std::string& prim,
                              int32_t primLength) {
  const std::string head =
      DescBlock(ZVMakeID("HEAD"), 0, 0, DescWords({id, static_cast<uint32_t>(subType)}) + std::string(2, '\0'));
  return DescBlock(tag, 0, 1,
                   DescBlock(ZVMakeID("DATA"), 0, 2, head + DescBlock(ZVMakeID("PRIM"), version, 0, prim, primLength)));
}


// Reads a stream of resource blocks into the list.
inline int32_t DescReadInto(GameDescList* list, const std::string& bytes) {
  ZVMemReadBuf buffer(bytes.data(), bytes.size());
  std::istream is(&buffer);
  ibstream in(is);
  GameUnserializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &in);
  info.target = list;
  return info.Unserialize();
}

// The record's resource block as the writer gives it under the tag, and
// the writer's result.
inline std::string DescStoredBlock(uint32_t tag, GameDescData* record, int32_t* result) {
  std::ostringstream os;
  obstream out(os);
  GameSerializeInfo info(&GameDescManager::Instance()->GetTranslatorList(), &out);
  *result = info.SerializeBlock(tag, record);
  return os.str();
}
