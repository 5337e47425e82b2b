#pragma once
// Syllable names for heroes, henchmen and buildings.
//
// - A generator builds every combination of one string from each of up to
//   four syllable tables ("STRT" resources of the game data), shuffles the
//   codes with its own seeded stream and hands them out one by one as
//   PackedChar codes; DecodeName turns a code back into text. Its state is
//   therefore two numbers, the seed and the position (the stored record:
//   LONG seed, LONG nextName).
// - Data bounds: a table counts at most 255 strings (one byte of the code)
//   and the four counts together at most 2^22 codes, so game data cannot
//   ask for gigabytes; the highest-numbered tables give way first. Both
//   cuts are logged. A missing or empty table is one empty syllable.
// - The manager is a process-wide singleton with the game's seventeen
//   generators under their name-table keys ("NM01".."NM17"), built on the
//   first Instance call from the network data's game seed and kept until
//   the process ends (name sequences run on from game to game). A key that
//   is none of them gives code 0 and an empty name.
// - Generators hold references on their tables; they must go before the
//   resource manager closes its libraries. Game logic thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "zvstring.h"

class BLKHeaderEx;
class GameSerializeInfo;
class GameUnserializeInfo;
class ZVStrTbl;
class ibstream;
class obstream;
struct GLRandom;

class NameGeneratorIMP {
 public:
  // One to four table identifiers, then the seed.
  NameGeneratorIMP(uint32_t table0, int32_t seed);
  NameGeneratorIMP(uint32_t table0, uint32_t table1, int32_t seed);
  NameGeneratorIMP(uint32_t table0, uint32_t table1, uint32_t table2, int32_t seed);
  NameGeneratorIMP(uint32_t table0, uint32_t table1, uint32_t table2, uint32_t table3, int32_t seed);
  virtual ~NameGeneratorIMP();
  NameGeneratorIMP(const NameGeneratorIMP&) = delete;
  NameGeneratorIMP& operator=(const NameGeneratorIMP&) = delete;

  // A new list from the seed: every code, shuffled, from the start.
  void InitNameGenerator(int32_t seed);
  // The next code; the call that hands out the last one starts a new list
  // from a seed drawn from the generator's own stream.
  int32_t GetName();
  // The syllables of the code joined without separators, in one buffer
  // shared by every generator and valid until the next DecodeName.
  const ZVString& DecodeName(int32_t code);

  // The stream's error code.
  int32_t Serialize(obstream& out);
  // Rebuilds the stored seed's list; a stored position outside the list is
  // clamped into it.
  int32_t Unserialize(ibstream& in);

  int32_t GetSeed() const { return seed; }
  int32_t GetNextName() const { return nextName; }
  int32_t GetNameCount() const { return nameCount; }
  int32_t GetTableCount() const { return tableCount; }

  // Most codes one generator makes.
  static constexpr int32_t kMaxNames = 1 << 22;

 private:
  void Construct(const uint32_t* ids, int32_t count, int32_t seed);
  void GenerateAllNames();
  void ShuffleNames();

  ZVStrTbl* tables[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<int32_t> names;
  int32_t seed = 0;
  int32_t nextName = 0;
  int32_t tableCount = 0;
  int32_t nameCount = 0;
  std::unique_ptr<GLRandom> random;
};

// The handle the rest of the game holds; the implementation comes from the
// interface factory and belongs to the handle.
class NameGenerator {
 public:
  NameGenerator(uint32_t table0, int32_t seed);
  NameGenerator(uint32_t table0, uint32_t table1, int32_t seed);
  NameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, int32_t seed);
  NameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, uint32_t table3, int32_t seed);
  virtual ~NameGenerator();
  NameGenerator(const NameGenerator&) = delete;
  NameGenerator& operator=(const NameGenerator&) = delete;

  int32_t GetName();
  const ZVString& DecodeName(int32_t code);
  int32_t Serialize(obstream& out);
  int32_t Unserialize(ibstream& in);
  void InitNameGenerator(int32_t seed);

  NameGeneratorIMP* GetIMP() const { return mImp; }

 private:
  NameGeneratorIMP* mImp;
};

class NameGeneratorManager {
 public:
  static NameGeneratorManager* Instance();
  // Drops the manager so the next Instance builds it again (tests, and
  // before the libraries close).
  static void DeleteInstance();
  virtual ~NameGeneratorManager();

  // Code 0 for an unknown key.
  int32_t GetName(uint32_t key);
  // The empty name for an unknown key.
  const ZVString& DecodeName(int32_t code, uint32_t key);
  // Restarts every generator, in key order.
  void InitNameGenerators(int32_t seed);
  // None for an unknown key.
  NameGenerator* Find(uint32_t key) const;

  // The generator records in key order (the unsigned value of the key),
  // with no count and no keys: the reader walks its own generators.
  int32_t Serialize(BLKHeaderEx* header);
  int32_t Unserialize(BLKHeaderEx* header);

 private:
  NameGeneratorManager();
  std::map<uint32_t, std::unique_ptr<NameGenerator>> mGenerators;
};

// The manager's block: nothing (and 0) for a null flag, otherwise a
// version 1 block with the context's tag around the manager's record.
int32_t NameGeneratorManager_Serialize(GameSerializeInfo* info, void* flag);
// Reads the record of the block whose header the context has just read.
int32_t NameGeneratorManager_Unserialize(GameUnserializeInfo* info);
