#pragma once
// The recorder file's header record, for tests, fuzz seeds and benchmarks,
// as the game side writes it when recording starts: a serial-block file
// record (little-endian length, then the block) holding a version-1 header
// with the autosave name text and the frame the recording starts at. And
// the game side's half of a replay's start: the file opened and read past
// that record.

#include <cstdint>

#include "memserialblock.h"
#include "zvfilesystem.h"
#include "zvmempool.h"
#include "zvstring.h"

constexpr int32_t kRecorderHeaderVersion = 1;

// Replaces the file with its header record; true when it was written.
inline bool WriteRecorderHeader(const ZVString& name, int32_t frame) {
  char text[16] = "autosave";
  MemSerialBlock block(MemSerialBlock::SERIALIZER);
  block.Open_header(kRecorderHeaderVersion);
  block.Process_c_str(text, static_cast<int32_t>(sizeof text));
  block.Process_long(frame);
  block.Close_header();
  return block.WriteFile(name, MSB_FILE_REPLACE);
}

// Opens the recording and reads its header record: the handle, positioned
// at the first bundle record, and the header's frame; -1 (nothing open)
// when the file or its header cannot be read.
inline int32_t OpenRecording(const ZVString& name, int32_t* frame) {
  MemSerialBlock block(MemSerialBlock::UNSERIALIZER);
  const int32_t handle = block.ReadFile(name, -1);
  if (handle <= 0) return -1;
  char text[16];
  block.Open_header(kRecorderHeaderVersion);
  block.Process_c_str(text, static_cast<int32_t>(sizeof text));
  block.Process_long(*frame);
  block.Close_header();
  if (void* bytes = block.GetMemoryBlock()) DeallocMPPtr(bytes);
  if (block.GetError() != 0) {
    ZVFileSystem::Instance()->Close(handle);
    return -1;
  }
  return handle;
}
