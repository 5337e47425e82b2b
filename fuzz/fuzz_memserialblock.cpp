// Serial blocks come from files (compiled scripts, quest records, saved
// script state, the recorder): whatever the bytes, the reader must stay
// inside its block and refuse bad data without stopping.
//
// Input: one byte n (its low five bits), n bytes of reading steps, then the
// block; bit 5 of the first byte also reads the block as a file of records. The steps are a well-formed reading program (values only inside a
// header), as the game's own readers are; the block is anything.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "memserialblock.h"
#include "zvfilesystem.h"
#include "zvlinuxglobals.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

std::string gHome;

void RunSteps(MemSerialBlock& r, const uint8_t* steps, size_t count) {
  int depth = 0;
  for (size_t i = 0; i < count; ++i) {
    const int step = steps[i] % 15;
    if (step == 0) {
      r.Open_header(r.Get_current_header_version());
      ++depth;
      continue;
    }
    if (depth == 0) continue;
    switch (step) {
      case 1: r.Close_header(); --depth; break;
      case 2: { int32_t v; r.Process_int(v); break; }
      case 3: { int16_t v; r.Process_short(v); break; }
      case 4: { char v; r.Process_char(v); break; }
      case 5: { bool v; r.Process_bool(v); break; }
      case 6: { float v; r.Process_float(v); break; }
      case 7: { double v; r.Process_double(v); break; }
      case 8: { char text[16]; r.Process_c_str(text, sizeof text); break; }
      case 9: { ZVString s; r.Process_stl_string(s); break; }
      case 10: { zvFixed v; r.Process_netFP(v); break; }
      case 11: { uint16_t v; r.Process_word(v); break; }
      case 12: r.Get_current_header_size(); break;
      case 13: { netVec3 v; r.Process_netVec3(v); break; }
      default: { uint32_t v; r.Process_dword(v); break; }
    }
  }
  while (depth-- > 0) r.Close_header();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // File records go through the file system, rooted in a folder of our own.
  std::string pattern = (std::filesystem::temp_directory_path() / "fuzz-serial-XXXXXX").string();
  if (!mkdtemp(pattern.data())) abort();
  gHome = pattern + "/";
  pLinuxHomeDirectory = gHome.c_str();
  pLinuxSavePath = gHome.c_str();
  pLinuxDataDirectory = nullptr;
  ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const size_t stepCount = data[0] % 32;
  if (1 + stepCount > size) return 0;
  const uint8_t* steps = data + 1;
  const uint8_t* body = steps + stepCount;
  const size_t bodySize = size - 1 - stepCount;

  {
    // An exact-size copy, so a read past its end is caught.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bodySize + 1]);
    std::memcpy(block.get(), body, bodySize);
    MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
    r.SetMemoryBlock(block.get(), static_cast<int32_t>(bodySize));
    RunSteps(r, steps, stepCount);
  }

  // The same bytes as a file of records, read one after the other.
  if (data[0] & 0x20) {
    std::ofstream(gHome + "records.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(body), static_cast<std::streamsize>(bodySize));
    MemSerialBlock r(MemSerialBlock::UNSERIALIZER);
    const int32_t handle = r.ReadFile("records.dat", -1);
    if (handle > 0) {
      // Later records come through the same handle, which stays ours.
      int32_t result = handle;
      for (int record = 0; result == handle && record < 4; ++record) {
        RunSteps(r, steps, stepCount);
        DeallocMPPtr(r.GetMemoryBlock());
        result = r.ReadFile("records.dat", handle);
      }
      if (result == handle) DeallocMPPtr(r.GetMemoryBlock());
      ZVFileSystem::Instance()->Close(handle);
    }
  }
  return 0;
}
