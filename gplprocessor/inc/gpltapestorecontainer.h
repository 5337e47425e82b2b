#pragma once
// GplTapeStoreContainer: the stored tapes of every compiled script file
// read so far, by tape name. Names compare without case; the first tape read
// under a name wins, within one file and across files (later ones are read
// whole and dropped without a message).
//
// Tape section of a compiled script file:
//   header(0) { int T; T times { text name; tape } }
// where header(v) is int size (every byte of the section, marks included),
// int version v, the content, and the 8 closing bytes 00 00 00 00 FF FF FF
// FF. A tape is int F and F frames (gpltapestore.h). Written in name order.
//
// Ownership: the container owns its tapes and deletes them with itself.
// The script engine keeps one until the tape machines are built from it.
// One thread (the game's logic thread).

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "gpltapestore.h"
#include "zvstring.h"

class MemSerialBlock;

class GplTapeStoreContainer {
 public:
  using TapeMap = std::map<ZVString, GplTapeStore*, string_less_ci>;
  // A tape section's entries in the order they are written.
  using Entries = std::vector<std::pair<ZVString, GplTapeStore*>>;

  GplTapeStoreContainer() = default;
  virtual ~GplTapeStoreContainer();
  GplTapeStoreContainer(const GplTapeStoreContainer&) = delete;
  GplTapeStoreContainer& operator=(const GplTapeStoreContainer&) = delete;

  // ---- the stored form
  // Reading adds the section's tapes (first name wins) and refuses tapes
  // without frames; writing writes every tape in name order.
  void SerUnserialize(MemSerialBlock& block);
  // Writes a tape section of the given entries as they stand, repeated
  // names included (the container's own writing goes through it).
  static void WriteSection(MemSerialBlock& block, const Entries& entries);

  // ---- changes
  // Takes over the tapes of another container whose names are not here
  // yet; the others stay in it (and go with it). The loader reads each file
  // into a fresh container and merges it only when the whole file was good.
  void Merge(GplTapeStoreContainer& other);
  // Adds a tape under the name unless the name is present; true when
  // added (the container then owns it; otherwise the caller keeps it).
  bool Insert(const ZVString& name, GplTapeStore* tape);

  // ---- queries by position in name order
  // Each of the two keeps its own remembered position, so a caller walking
  // the positions 0, 1, 2 ... advances one tape per call. A position at or
  // past the end, below 0, or a tape with too few frames gives an empty
  // text.
  ZVString GetSourceFileName(int32_t index);  // frame 0's operator text
  ZVString GetScriptName(int32_t index);      // frame 1's operator text

  // ---- queries by name (without case)
  // The next three require a name that is present (a fatal check
  // otherwise): the callers take names from this container.
  ZVString GetSourceFileName(const ZVString& name);
  int32_t GetScriptFirstLine(const ZVString& name);  // frame 0's line
  int32_t GetScriptLastLine(const ZVString& name);   // the last frame's line
  // "<<end of file>>" always: the system keeps no script source.
  ZVString GetScriptLineText(const ZVString& name, int32_t line);
  bool ScriptTimestampIsOutdated(const ZVString& name);  // always false
  // The position in name order, or -1.
  int32_t GetScriptIndex(const ZVString& name);
  // The tape, or null.
  GplTapeStore* FindTape(const ZVString& name);

  // Stored for the debugger; nothing reads them.
  void SetPathFindName(const ZVString& name) { mPathFindName = name; }
  void SetPathReplaceName(const ZVString& name) { mPathReplaceName = name; }

  int32_t size() const { return static_cast<int32_t>(mTapes.size()); }
  TapeMap::iterator begin() { return mTapes.begin(); }
  TapeMap::iterator end() { return mTapes.end(); }

 private:
  // A remembered position of a lookup by position.
  struct Position {
    int32_t index = 0;
    TapeMap::iterator tape;
    bool valid = false;  // false: index 0 at the first tape
  };
  GplTapeStore* TapeAt(Position& position, int32_t index);
  GplTapeStore& Require(const ZVString& name);
  // Adding tapes shifts positions, so both lookups start over.
  void ForgetPositions();

  TapeMap mTapes;
  ZVString mPathFindName;
  ZVString mPathReplaceName;
  Position mSourcePosition;
  Position mNamePosition;
};
