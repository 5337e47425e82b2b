#pragma once
// Block streams: level files, saved games and description resources are
// sequences of tagged, versioned blocks (BLKHeaderEx: tag, length, version,
// sub-block count, 16 bytes little-endian), back to back until the end of
// the data, each possibly holding sub-blocks. Inside an object's block the
// sub-block "PRIM" carries the engine's part and "SECD" the game's part.
//
// - GEIOTranslatorList maps a tag to the functions that read (reader
//   entries) and write (writer entries) that kind of block. The engine
//   registers its entries first; the game then fills in the game-part
//   functions of the same tags, giving the others as GEIOKeep.
// - GameUnserializeInfo walks a stream block by block and hands each block
//   to its reader; a block or sub-block nobody reads is skipped by its
//   length.
// - GameSerializeInfo writes one block per object through the writers.
//
// Results: 0 success, 0x26 "Past EOF" (a header cut short at the end of
// the data: the normal end of a stream), the stream codes (0x2000000A,
// 29, 30, 14), and what the readers and writers add.
//
// The list owns copies of what is registered (the arrays stay with their
// owners); the contexts are plain values made for one read or write and
// own nothing. Game logic thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "blkheader.h"

class GameUnserializeInfo;
class GameSerializeInfo;
class GameDescData;

// Reads the block whose header the context has just read.
using GEBlockReader = int32_t (*)(GameUnserializeInfo* info);
// Reads one "PRIM" or "SECD" sub-block from its header's input stream,
// choosing the layout by the header's version. The caller of
// UnserializeSubBlocks chooses the arguments: (object, null, 0),
// (object, extra, 0) or (pointer, null, tag).
using GEPartReader = int32_t (*)(BLKHeaderEx* header, void* object, void* extra, uint32_t tag);
// Writes one block for the object.
using GEBlockWriter = int32_t (*)(GameSerializeInfo* info, void* object);
// Adds one sub-block to the enclosing block: raises its sub-block count,
// writes its own header ("PRIM" or "SECD") and data on the enclosing
// header's output stream.
using GEPartWriter = int32_t (*)(BLKHeaderEx* enclosing, void* object);

// "Keep" in a function field of a registered array: an existing entry
// keeps its function; a new entry gets none. All bits set, pointer-sized.
template <class Fn>
inline Fn GEIOKeep() {
  return reinterpret_cast<Fn>(~uintptr_t{0});
}
template <class Fn>
inline bool GEIOIsKeep(Fn fn) {
  return reinterpret_cast<uintptr_t>(fn) == ~uintptr_t{0};
}

struct GameUnserializeTypeEntry {
  uint32_t tag;  // 0 ends an array
  GEBlockReader blockProc;
  GEPartReader engineProc;  // "PRIM"
  GEPartReader gameProc;    // "SECD"
};

struct GameSerializeTypeEntry {
  uint32_t tag;  // 0 ends an array
  GEBlockWriter blockProc;
  GEPartWriter engineProc;  // "PRIM"
  GEPartWriter gameProc;    // "SECD"
};

class GEIOTranslatorList {
 public:
  GEIOTranslatorList() = default;
  GEIOTranslatorList(const GEIOTranslatorList&) = delete;
  GEIOTranslatorList& operator=(const GEIOTranslatorList&) = delete;

  // ---- registration; true when at least one entry was added or updated.
  // A tag already known takes the fields that are not GEIOKeep; a new one
  // goes to the end of the reader list with its GEIOKeep fields null.
  bool AddUnserializer(const GameUnserializeTypeEntry* entries);
  bool AddUnserializer(uint32_t tag, GEBlockReader blockProc, GEPartReader engineProc, GEPartReader gameProc);
  // As above for writer entries. New entries are appended when position
  // is -1, otherwise inserted from position on, in array order (the order
  // of this list is the order a stream writer emits blocks). A position
  // beyond the end is a caller's error: logged, nothing registered.
  bool AddSerializer(const GameSerializeTypeEntry* entries, int32_t position);
  bool AddSerializer(uint32_t tag, GEBlockWriter blockProc, GEPartWriter engineProc, GEPartWriter gameProc,
                     int32_t position);

  // ---- queries; null when there is none.
  GameUnserializeTypeEntry* FindUnserializerByID(uint32_t tag) const;
  GameSerializeTypeEntry* FindSerializerByID(uint32_t tag) const;
  GameSerializeTypeEntry* FindSerializerByIndex(int32_t index) const;
  int32_t GetSerializerCount() const { return static_cast<int32_t>(mWriters.size()); }

 private:
  std::vector<std::unique_ptr<GameUnserializeTypeEntry>> mReaders;
  std::vector<std::unique_ptr<GameSerializeTypeEntry>> mWriters;
};

class GameUnserializeInfo {
 public:
  explicit GameUnserializeInfo(GEIOTranslatorList* list);
  GameUnserializeInfo(GEIOTranslatorList* list, ibstream* in);

  GameUnserializeTypeEntry* GetUnserializer(uint32_t tag) const { return list->FindUnserializerByID(tag); }
  // Reads the next header into `header`; the current entry becomes the
  // reader entry of its tag (null without one, or when the read failed).
  int32_t ReadIOHeader();
  // "PRIM": the current entry's engine-part reader, "SECD": its game-part
  // reader; null for any other tag or without a current entry.
  GEPartReader GetUnserializerProc(uint32_t tag) const;

  // Reads `count` sub-blocks of the current block, handing "PRIM" and
  // "SECD" to the current entry's part readers with the given arguments
  // and skipping the others. A part reader that reads nothing (a version
  // it refuses) has its sub-block skipped; one that read something leaves
  // the stream where it stopped. The first error, or 0.
  int32_t UnserializeSubBlocks(int32_t count, void* object);
  int32_t UnserializeSubBlocks(int32_t count, void* object, void* extra);
  int32_t UnserializeSubBlocks(int32_t count, void* pointer, uint32_t tag);

  // Processes the block whose header was just read: its reader, or a skip
  // by its length.
  int32_t UnserializeCachedBlock();
  // Reads one header and processes its block; 0x26 when the header is cut
  // short at the end of the data.
  int32_t UnserializeBlock();
  // Reads blocks until the stream ends: 0, or the first error.
  int32_t Unserialize();

  // ---- the context, as the readers see it
  GEIOTranslatorList* list;
  ibstream* in;
  BLKHeaderEx header;                      // the current block's
  GameUnserializeTypeEntry* entry = nullptr;  // the current block's reader entry
  void* target = nullptr;                  // what the stream is read into
  GameDescData* lastDesc = nullptr;        // set by the description reader

 private:
  int32_t SubBlocks(int32_t count, void* object, void* extra, uint32_t tag);
};

class GameSerializeInfo {
 public:
  GameSerializeInfo(GEIOTranslatorList* list, obstream* out);

  GameSerializeTypeEntry* GetSerializer(uint32_t tag) const { return list->FindSerializerByID(tag); }
  // The tag of the writer entry at index, 0 past the end.
  uint32_t GetSerializerID(int32_t index) const;
  // 0: the current entry's engine-part writer, 1: its game-part writer;
  // null otherwise.
  GEPartWriter GetSerializerProc(int32_t which) const;

  // Runs the current entry's part writers into a block whose header was
  // written already, then rewrites that header with the measured length
  // and the count the writers raised.
  int32_t SerializeSubBlocks(BLKHeaderEx* header, void* object);
  // The same into a new block with this tag (length, version, count 0).
  int32_t SerializeSubBlocks(uint32_t tag, void* object);
  // One block for the object through the writer entry of the tag;
  // nothing (and 0) for a null object, an unknown tag or an entry
  // without block writer.
  int32_t SerializeBlock(uint32_t tag, void* object);

  GEIOTranslatorList* list;
  obstream* out;
  GameSerializeTypeEntry* entry = nullptr;  // the one SerializeBlock last used
};

// The result of a header read that met the end of the data between blocks.
constexpr int32_t kGEIOPastEOF = 0x26;
