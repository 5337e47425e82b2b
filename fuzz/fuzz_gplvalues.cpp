// Script values come from saved games (their stored forms, and call
// arguments of threads) and from the initial data texts of compiled script
// files (InitFromString). Whatever
// the bytes, reading must stay inside the block, refuse bad data without
// stopping, allocate nothing by a stored count, and leave values that
// format and store again.
//
// Input: one byte choosing what to read, then the data.
//   0 to 8: a serial block holding one header of version 0 around a value
//           of that type identifier's kind;
//   9:      the same around a list;
//   10:     a text given to InitFromString of every kind (the next byte
//           decides whether it is first decoded from UTF-8);
//   11:     the same header around call parameters (an argument vector).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "genattribute.h"
#include "gplai_imp.h"
#include "gplexception.h"
#include "gplparameters.h"
#include "gpltype.h"
#include "gpltypecache.h"
#include "memserialblock.h"
#include "zvmempool.h"
#include "zvstring.h"

namespace {

constexpr int kModes = 12;

GplTypeCache& Cache() { return *GetGplAI_Imp()->AccessGplTypeCache(); }

// Writes the value back and reads the result again: the writer must give a
// block the reader accepts whole.
void StoreAgain(GplType& value) {
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(0);
  value.SerUnserialize(writer);
  writer.Close_header();
  void* block = writer.CommitToMemoryBlock();
  if (block == nullptr) __builtin_trap();
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block, writer.GetMemoryBlockSize());
  GplType* again = Cache().NewGplType(value.isA());
  reader.Open_header(0);
  again->SerUnserialize(reader);
  reader.Close_header();
  if (reader.GetError() != 0) __builtin_trap();
  again->FormattedValue();
  Cache().DeleteGplType(again);
  DeallocMPPtr(block);
}

void ReadValue(GplTypeID type, const uint8_t* data, size_t size) {
  // An exact-size copy, so a read past its end is caught.
  std::unique_ptr<uint8_t[]> block(new uint8_t[size + 1]);
  if (size) std::memcpy(block.get(), data, size);
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block.get(), static_cast<int32_t>(size));
  GplType* value = Cache().NewGplType(type);
  reader.Open_header(0);
  value->SerUnserialize(reader);
  // A refused list takes nothing.
  if (type == LIST && reader.GetError() != 0 && !value->asLIST().isEmpty()) __builtin_trap();
  reader.Close_header();
  if (reader.GetError() == 0) {
    value->FormattedType();
    value->FormattedValue();
    StoreAgain(*value);
  }
  Cache().DeleteGplType(value);
}

void ReadParameters(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[size + 1]);
  if (size) std::memcpy(block.get(), data, size);
  MemSerialBlock reader(MemSerialBlock::UNSERIALIZER);
  reader.SetMemoryBlock(block.get(), static_cast<int32_t>(size));
  GplParameters parameters;
  parameters.QueueArgument_i(0);
  reader.Open_header(0);
  parameters.SerUnserialize(reader);
  reader.Close_header();
  // Whatever was read, a call made from them has its return cell, and the
  // cells are the values' own slots.
  GTMArgumentVector& values = parameters.AccessArgumentValues();
  GTMArgumentReference& cells = parameters.AccessArgumentCells();
  if (values.isEmpty() || cells.entries() != values.entries()) __builtin_trap();
  for (size_t i = 0; i < values.entries(); ++i) {
    if (cells[i] != &values.std()[i]) __builtin_trap();
  }
  if (reader.GetError() != 0) return;
  parameters.FormatArguments();
  // Written again, it reads back to the same text.
  MemSerialBlock writer(MemSerialBlock::SERIALIZER);
  writer.Open_header(0);
  parameters.SerUnserialize(writer);
  writer.Close_header();
  void* stored = writer.CommitToMemoryBlock();
  if (stored == nullptr) __builtin_trap();
  MemSerialBlock again(MemSerialBlock::UNSERIALIZER);
  again.SetMemoryBlock(stored, writer.GetMemoryBlockSize());
  GplParameters copy;
  again.Open_header(0);
  copy.SerUnserialize(again);
  again.Close_header();
  if (again.GetError() != 0) __builtin_trap();
  if (copy.AccessArgumentValues().entries() != values.entries()) __builtin_trap();
  DeallocMPPtr(stored);
}

void InitFromText(const uint8_t* data, size_t size) {
  if (size == 0) return;
  ZVString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  if (data[0] & 1) text.fromUTF8();
  for (int t = INTEGER; t <= FUNCTION; ++t) {
    GplType* value = Cache().NewGplType(static_cast<GplTypeID>(t));
    try {
      value->InitFromString(text);
    } catch (const GplException&) {
      // Refused texts raise script errors; the value stays usable.
    }
    value->FormattedValue();
    Cache().DeleteGplType(value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Refused headers show their message through the application object,
  // which prints to standard output; libFuzzer reports on standard error.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
  // Names for integer texts to find.
  GenAttribute::FindOrInsert(ZVString("ATTRIB_TaxRate"), 'T', 'a', 'x', 'R');
  GenAttribute::FindOrInsert(ZVString("Gold"), 'G', 0, 0, 1);
  // Small growth steps, so the stores grow often.
  Cache().SetAllocationSize(3);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const int mode = data[0] % kModes;
  if (mode <= FUNCTION) {
    ReadValue(static_cast<GplTypeID>(mode), data + 1, size - 1);
  } else if (mode == 9) {
    ReadValue(LIST, data + 1, size - 1);
  } else if (mode == 10) {
    InitFromText(data + 1, size - 1);
  } else {
    ReadParameters(data + 1, size - 1);
  }
  return 0;
}
