/*
 * Turns the strings of up to four tables into packed codes, one for each combination, shuffles
 * them by a seed and hands them out in turn, so no code repeats within a list. When a list is used
 * up, the same random source supplies the seed of the next. The seed fixes the order, so a save
 * needs only seed and position. The manager keeps seventeen such generators by key, and decoded
 * text sits in one shared buffer until the next decode.
 */
#include "namegeneratorimp.h"

#include <utility>

#include "blkheader.h"
#include "bstream.h"
#include "ge_iotranslator.h"
#include "glrandom.h"
#include "gsnetworkdata.h"
#include "interfacefactory.h"
#include "packedchar.h"
#include "zverror.h"
#include "zvfourcc.h"
#include "zvstrtbl.h"

namespace {

// One table's string count fits one byte of the code.
constexpr int32_t kMaxTableStrings = 255;
// The bound of the seed a used-up list draws for its successor.
constexpr int32_t kReseedBound = 268435455;

// Shared by every generator, as the callers expect: they copy it.
ZVString& DecodeBuffer() {
  static ZVString text;
  return text;
}

}  // namespace

// ---- NameGeneratorIMP --------------------------------------------------------

NameGeneratorIMP::NameGeneratorIMP(uint32_t table0, int32_t seed) {
  const uint32_t ids[] = {table0};
  Construct(ids, 1, seed);
}

NameGeneratorIMP::NameGeneratorIMP(uint32_t table0, uint32_t table1, int32_t seed) {
  const uint32_t ids[] = {table0, table1};
  Construct(ids, 2, seed);
}

NameGeneratorIMP::NameGeneratorIMP(uint32_t table0, uint32_t table1, uint32_t table2, int32_t seed) {
  const uint32_t ids[] = {table0, table1, table2};
  Construct(ids, 3, seed);
}

NameGeneratorIMP::NameGeneratorIMP(uint32_t table0, uint32_t table1, uint32_t table2, uint32_t table3,
                                   int32_t seed) {
  const uint32_t ids[] = {table0, table1, table2, table3};
  Construct(ids, 4, seed);
}

NameGeneratorIMP::~NameGeneratorIMP() {
  for (ZVStrTbl* t : tables)
    if (t != nullptr) UnloadZVStrTbl(t);
}

// The tables and the random source must exist before InitNameGenerator, which counts strings and
// seeds the source. Slots from count on are not touched here, yet GenerateAllNames and the
// destructor visit all four, so they must already be null.
void NameGeneratorIMP::Construct(const uint32_t* ids, int32_t count, int32_t newSeed) {
  for (int32_t i = 0; i < count; ++i) tables[i] = LoadZVStrTbl(nullptr, ids[i]);
  tableCount = count;
  random = std::make_unique<GLRandom>();
  InitNameGenerator(newSeed);
}

// The shuffle takes one draw per name from the newly seeded source, so the same string counts and
// seed give the same order and leave the source in the same state. That state matters as well,
// because GetName draws the next list's seed from it.
void NameGeneratorIMP::InitNameGenerator(int32_t newSeed) {
  seed = newSeed;
  nameCount = 0;
  random->Seed(static_cast<uint32_t>(newSeed));
  GenerateAllNames();
  ShuffleNames();
  nextName = 0;
}

// The first table's index runs fastest: tables of 3 and 2 strings give (0,0), (1,0), (2,0), (0,1),
// (1,1), (2,1). The shuffle starts from this order, so another loop nesting would change the name
// a saved position stands for.
void NameGeneratorIMP::GenerateAllNames() {
  names.clear();
  int32_t counts[4];
  for (int i = 0; i < 4; ++i) {
    const int32_t n = tables[i] != nullptr ? tables[i]->GetCount() : 0;
    // An absent or empty table counts as one string, so the product is never zero and GetName has
    // at least one code to return.
    counts[i] = n < 1 ? 1 : n;
    if (counts[i] > kMaxTableStrings) {
      WriteErrLog("Name table %d has %d strings; only the first %d are used\r\n", i, counts[i], kMaxTableStrings);
      counts[i] = kMaxTableStrings;
    }
  }
  // Bounded so data cannot ask for gigabytes of codes; the last tables
  // give way first (two full tables always fit).
  for (int i = 3; i >= 0; --i) {
    // Four full tables make 255 * 255 * 255 * 255 = 4228250625 names, more than 32 bits signed can
    // hold, hence the 64-bit product. Each round takes it anew with the tables already cut to one.
    const int64_t product = int64_t{counts[0]} * counts[1] * counts[2] * counts[3];
    if (product <= kMaxNames) break;
    WriteErrLog("Name tables would make %lld names; table %d counts as one string\r\n",
                static_cast<long long>(product), i);
    counts[i] = 1;
  }
  names.reserve(static_cast<size_t>(counts[0] * counts[1] * counts[2] * counts[3]));
  for (int32_t c3 = 0; c3 < counts[3]; ++c3)
    for (int32_t c2 = 0; c2 < counts[2]; ++c2)
      for (int32_t c1 = 0; c1 < counts[1]; ++c1)
        for (int32_t c0 = 0; c0 < counts[0]; ++c0) {
          names.push_back(PackedChar(static_cast<uint8_t>(c0), static_cast<uint8_t>(c1), static_cast<uint8_t>(c2),
                                     static_cast<uint8_t>(c3))
                              .GetLong());
          ++nameCount;
        }
}

void NameGeneratorIMP::ShuffleNames() {
  // The draw sequence decides the order, and saved games rely on it.
  for (int32_t i = 0; i < nameCount; ++i) std::swap(names[i], names[random->RandomN(nameCount)]);
}

int32_t NameGeneratorIMP::GetName() {
  // The index is valid here because a list is replaced as soon as its last code is taken: with six
  // names the sixth call reads index 5, steps to 6 and rebuilds. The code is copied first, since
  // the rebuild overwrites names.
  const int32_t code = names[nextName];
  ++nextName;
  if (nextName >= nameCount) InitNameGenerator(random->RandomN(kReseedBound));
  return code;
}

// Joins the strings picked by the code's bytes, table 0 first. A skipped table still uses up its
// byte, so later tables keep their positions.
const ZVString& NameGeneratorIMP::DecodeName(int32_t code) {
  ZVString& text = DecodeBuffer();
  text.clear();
  const PackedChar chars(code);
  for (int32_t i = 0; i < tableCount; ++i) {
    if (tables[i] == nullptr || tables[i]->GetCount() < 1) continue;
    // A stored code may name strings the table lacks: they add nothing.
    const ZVString* syllable = GetZVStrPtr(tables[i], static_cast<uint32_t>(-1), chars.GetChar(i));
    if (syllable != nullptr) text.append(*syllable);
  }
  return text;
}

// The list itself is not stored: Unserialize rebuilds it, which gives the same codes only while
// the tables' string counts are unchanged.
int32_t NameGeneratorIMP::Serialize(obstream& out) {
  out.WriteLONG(seed);
  out.WriteLONG(nextName);
  return out.GetError();
}

int32_t NameGeneratorIMP::Unserialize(ibstream& in) {
  int32_t storedSeed = seed, storedNext = nextName;
  in.ReadLONG(&storedSeed);
  in.ReadLONG(&storedNext);
  // Must come before the range check and the assignment below, as it sets nameCount and puts
  // nextName back to 0. With six names, a stored position of 9 then becomes 5 and one of -2
  // becomes 0.
  InitNameGenerator(storedSeed);
  if (storedNext < 0 || storedNext >= nameCount) {
    WriteErrLog("Name generator position %d is outside its %d names\r\n", storedNext, nameCount);
    storedNext = storedNext < 0 ? 0 : nameCount - 1;
  }
  nextName = storedNext;
  return in.GetError();
}

// ---- NameGenerator -----------------------------------------------------------

NameGenerator::NameGenerator(uint32_t table0, int32_t newSeed)
    : mImp(InterfaceFactory::Instance()->MakeNameGenerator(table0, newSeed)) {}
NameGenerator::NameGenerator(uint32_t table0, uint32_t table1, int32_t newSeed)
    : mImp(InterfaceFactory::Instance()->MakeNameGenerator(table0, table1, newSeed)) {}
NameGenerator::NameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, int32_t newSeed)
    : mImp(InterfaceFactory::Instance()->MakeNameGenerator(table0, table1, table2, newSeed)) {}
NameGenerator::NameGenerator(uint32_t table0, uint32_t table1, uint32_t table2, uint32_t table3, int32_t newSeed)
    : mImp(InterfaceFactory::Instance()->MakeNameGenerator(table0, table1, table2, table3, newSeed)) {}

NameGenerator::~NameGenerator() { delete mImp; }

int32_t NameGenerator::GetName() { return mImp->GetName(); }
const ZVString& NameGenerator::DecodeName(int32_t code) { return mImp->DecodeName(code); }
int32_t NameGenerator::Serialize(obstream& out) { return mImp->Serialize(out); }
int32_t NameGenerator::Unserialize(ibstream& in) { return mImp->Unserialize(in); }
void NameGenerator::InitNameGenerator(int32_t newSeed) { mImp->InitNameGenerator(newSeed); }

// ---- NameGeneratorManager ----------------------------------------------------

namespace {

std::unique_ptr<NameGeneratorManager>& ManagerSlot() {
  static std::unique_ptr<NameGeneratorManager> manager;
  return manager;
}

uint32_t NumberedID(char a, char b, int n) {
  return ZVMakeID(a, b, static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10));
}

}  // namespace

// The first call builds the manager and reads the network game seed, so that seed must be set by
// then. After DeleteInstance the next call starts all lists again from the seed of that moment.
NameGeneratorManager* NameGeneratorManager::Instance() {
  std::unique_ptr<NameGeneratorManager>& slot = ManagerSlot();
  if (!slot) slot.reset(new NameGeneratorManager);
  return slot.get();
}

void NameGeneratorManager::DeleteInstance() { ManagerSlot().reset(); }

NameGeneratorManager::NameGeneratorManager() {
  const int32_t gameSeed = static_cast<int32_t>(GSNetworkData::Instance()->GetRandomSeed());
  // "NM01".."NM16" take the hero tables four by four, "NM17" the buildings'.
  for (int k = 1; k <= 17; ++k) {
    uint32_t t[4];
    // Generator 2 starts at (2 - 1) * 4 + 0 + 1 = 5 and so takes HN05 to HN08; generator 16 ends
    // at HN64.
    for (int i = 0; i < 4; ++i) t[i] = k < 17 ? NumberedID('H', 'N', (k - 1) * 4 + i + 1) : NumberedID('B', 'N', i + 1);
    mGenerators[NumberedID('N', 'M', k)] = std::make_unique<NameGenerator>(t[0], t[1], t[2], t[3], gameSeed);
  }
}

NameGeneratorManager::~NameGeneratorManager() = default;

NameGenerator* NameGeneratorManager::Find(uint32_t key) const {
  auto it = mGenerators.find(key);
  return it == mGenerators.end() ? nullptr : it->second.get();
}

int32_t NameGeneratorManager::GetName(uint32_t key) {
  NameGenerator* g = Find(key);
  return g == nullptr ? 0 : g->GetName();
}

const ZVString& NameGeneratorManager::DecodeName(int32_t code, uint32_t key) {
  NameGenerator* g = Find(key);
  if (g != nullptr) return g->DecodeName(code);
  DecodeBuffer().clear();
  return DecodeBuffer();
}

void NameGeneratorManager::InitNameGenerators(int32_t newSeed) {
  for (auto& entry : mGenerators)
    if (entry.second) entry.second->InitNameGenerator(newSeed);
}

// Neither keys nor a count are written, so the reading manager must hold the same generators and
// walk them in the same order.
int32_t NameGeneratorManager::Serialize(BLKHeaderEx* header) {
  obstream& out = *header->Out();
  for (auto& entry : mGenerators)
    if (entry.second) entry.second->Serialize(out);
  return out.GetError();
}

int32_t NameGeneratorManager::Unserialize(BLKHeaderEx* header) {
  ibstream& in = *header->In();
  for (auto& entry : mGenerators)
    if (entry.second) entry.second->Unserialize(in);
  return in.GetError();
}

// A null flag writes nothing and counts as success. Otherwise the header goes out before the
// contents and is written again once their length is known.
int32_t NameGeneratorManager_Serialize(GameSerializeInfo* info, void* flag) {
  if (flag == nullptr) return 0;
  const uint32_t tag = info->entry != nullptr ? info->entry->tag : 0;
  BLKHeaderEx header(*info->out, tag, 0, 1, 0);
  const int32_t error = header.Write();
  if (error != 0) return error;
  NameGeneratorManager::Instance()->Serialize(&header);
  return header.CalcLengthAndReWrite();
}

int32_t NameGeneratorManager_Unserialize(GameUnserializeInfo* info) {
  info->header.In(info->in);
  return NameGeneratorManager::Instance()->Unserialize(&info->header);
}
