// The game-state checksum: what it covers, the per-frame check of a replay
// against its recording ("recorder.chk" beside "recorder.rcd") and the dump
// of the state that is written when the two part.
//
// Dump block (a serial block, header version 1), written by
// BuildCSFailureData and read by DumpCSFailureData in the same order:
//   vertex columns, vertex rows, one visibility word per vertex (player bits)
//   player count; per player: index, faction, type, attribute count, pairs
//   building count; per building: identifier, type, owner, position
//   vehicle count; per vehicle: type, identifier, owner, position,
//     attribute count, pairs
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "game_level.h"
#include "gamedesc.h"
#include "ge_player.h"
#include "ge_unit.h"
#include "gs_messagefactory.h"
#include "gs_messagemanager.h"
#include "map_support.h"
#include "memserialblock.h"
#include "messageboxes.h"
#include "zvcrc32.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvmempool.h"

namespace {

constexpr int32_t kDumpVersion = 1;
constexpr int32_t kReportVersion = 1;
// Cleared when a recording's or a replay's checks begin; the replay's
// dump goes to the first.
constexpr int32_t kRecordLogs[] = {20, 21, 22};
constexpr int32_t kReplayLogs[] = {30, 31, 32};
constexpr int32_t kReplayDumpLog = 30;
// A handle that could not be had: not tried again until the next restart.
constexpr int32_t kChecksumFileFailed = -1;
// Only a vertex's player bits are game state; bits 30 and 31 are the
// views' bookkeeping and differ with what each machine has drawn.
constexpr uint32_t kPlayerBits = 0xFFu;

const ZVString& ChecksumFileName() {
  static const ZVString name("recorder.chk");
  return name;
}

// The player is told before the program ends.
void ExitOnChecksumFailure(int32_t) {
  KQGenMessageCSFailure();
  std::exit(-1);
}

GSChecksumStopProc gChecksumStopProc = ExitOnChecksumFailure;

// Words gathered most significant byte first (as ZVCRC32::AddDWORD feeds
// them) and fed in one piece: one CRC call per part instead of one per word.
class SumWords {
 public:
  void Put(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    bytes.insert(bytes.end(), b, b + 4);
  }
  void Put(int32_t v) { Put(static_cast<uint32_t>(v)); }
  void Put(const netVec3& v) {
    Put(v.x.v);
    Put(v.y.v);
    Put(v.z.v);
  }
  void Put(const ZVAttribList& list) {
    Put(list.Count());
    for (auto it = list.Begin(); it != list.End(); ++it) {
      Put(it->first);
      Put(it->second);
    }
  }
  uint32_t FeedTo(ZVCRC32& crc) {
    if (!bytes.empty()) crc.Add(static_cast<int32_t>(bytes.size()), bytes.data());
    bytes.clear();
    return crc.GetCRC();
  }

 private:
  std::vector<uint8_t> bytes;
};

// The units of a list, in its order; empty without the list.
std::vector<GenUnit*> ListUnits(GE_Level* level, uint32_t id) {
  std::vector<GenUnit*> units;
  GEUnitList* list = level->UnitList(id);
  if (list == nullptr) return units;
  std::unique_ptr<RWTValOrderedVector<GenUnit*>> all(list->GetUnitListVector());
  for (size_t i = 0; i < all->entries(); ++i) units.push_back((*all)[i]);
  return units;
}

// Particle systems (description subtype 5) run on each machine's own
// clock; their orders are not lock-step state.
bool IsParticleSystem(GenUnit* unit) {
  const GameDescData* desc = unit->GetDescPtr();
  return desc != nullptr && desc->GetSubType() == 5;
}

void IDText(uint32_t id, char (&text)[kZVIDDumpSize]) { ZVIDToStrForDump(id, text); }

// The attribute list of the block, one line per pair.
void DumpAttributes(MemSerialBlock& block, int32_t log, int32_t limit) {
  int32_t count = 0;
  block.Process_long(count);
  if (count < 0 || count > limit) block.SetError(MemSerialBlock::kErrorFormat);
  for (int32_t i = 0; i < count && block.GetError() == 0; ++i) {
    uint32_t id = 0;
    int32_t value = 0;
    block.Process_ulong(id);
    block.Process_long(value);
    char text[kZVIDDumpSize];
    IDText(id, text);
    WriteErrLog(log, "\r\n    Attribute: %s\tValue: %d", text, static_cast<int>(value));
  }
}

}  // namespace

GSChecksumStopProc GS_SetChecksumStopProc(GSChecksumStopProc proc) {
  const GSChecksumStopProc previous = gChecksumStopProc;
  gChecksumStopProc = proc ? proc : ExitOnChecksumFailure;
  return previous;
}

void GSMessageManager::CloseChecksumFile() {
  if (checksumFile > 0) ZVFileSystem::Instance()->Close(checksumFile);
  checksumFile = 0;
}

void GSMessageManager::CalculateSum(ZVCRC32& crc) {
  if (level == nullptr) return;
  SumWords words;

  if (Map* map = level->GetMap()) {
    words.Put(map->VertexColumnCount());
    words.Put(map->VertexRowCount());
    for (int32_t y = 0; y < map->VertexRowCount(); ++y)
      for (int32_t x = 0; x < map->VertexColumnCount(); ++x) {
        const MapVertexData* v = map->Vertex(x, y);
        words.Put(v->height.v);
        words.Put(v->visibility & kPlayerBits);
      }
  }
  WriteErrLog("\r\nmap: 0x%08x", words.FeedTo(crc));

  for (int32_t p = 0; p < GE_Level::kMaxPlayers; ++p) {
    GE_Player* player = level->GetPlayer(p);
    if (player == nullptr) continue;
    words.Put(p);
    words.Put(player->GetFaction());
    words.Put(player->GetType());
    words.Put(player->Attributes());
    WriteErrLog("\r\nplayer %d local data: 0x%08x", static_cast<int>(p), words.FeedTo(crc));
  }

  const std::vector<GenUnit*> units = ListUnits(level, GE_Level::kAllUnitsListID);
  int32_t counted = 0;
  for (GenUnit* unit : units) {
    if (unit->IsLocalOnly()) continue;
    ++counted;
    words.Put(unit->GetID());
    words.Put(unit->GetDescID());
    words.Put(unit->GetType());
    words.Put(unit->GetPlayer());
    words.Put(unit->GetParentID());
    words.Put(unit->GetPos());
    words.Put(unit->IsRemoved() ? 1 : 0);
    words.Put(unit->Attributes());
  }
  WriteErrLog("\r\nchecksumming %d buildings/units (0x%08x)", static_cast<int>(counted), words.FeedTo(crc));

  const std::vector<GenUnit*> vehicles = ListUnits(level, GS_LIST_VEHICLES);
  words.Put(static_cast<int32_t>(vehicles.size()));
  for (GenUnit* vehicle : vehicles) words.Put(vehicle->GetID());
  WriteErrLog("\r\n%d vehicles: 0x%08x", static_cast<int>(vehicles.size()), words.FeedTo(crc));

  int32_t stacks = 0;
  for (GenUnit* unit : units) {
    if (unit->IsLocalOnly() || IsParticleSystem(unit)) continue;
    ++stacks;
    unit->ChecksumOrderStacks(&crc);
  }
  WriteErrLog("\r\n%d order stacks: 0x%08x", static_cast<int>(stacks), crc.GetCRC());
}

void GSMessageManager::DoRecorderChecksum() {
  ZVCRC32 crc;
  CalculateSum(crc);
  const uint32_t sum = crc.GetCRC();
  WriteErrLog("\r\nFrame %d: checksums processed", static_cast<int>(frameNum));
  if (checksumFile == kChecksumFileFailed) return;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  uint8_t word[4];

  if (mode == 2) {
    if (checksumFile == 0) {
      for (int32_t log : kReplayLogs) ClearErrLog(log);
      checksumFile = fs->Open(ChecksumFileName(), 0);
      if (checksumFile <= 0) {
        WriteErrLog("\r\nMessageManager: no %s; the replay is not checked", ChecksumFileName().data());
        checksumFile = kChecksumFileFailed;
        return;
      }
    }
    if (fs->Read(checksumFile, word, 4) != 4) {
      // A recording ends where its game ended, which need not be the
      // replay's last frame: the checks end, the replay plays on.
      WriteErrLog("\r\nMessageManager: %s ends before frame %d; no further checks", ChecksumFileName().data(),
                  static_cast<int>(frameNum));
      CloseChecksumFile();
      checksumFile = kChecksumFileFailed;
      return;
    }
    const uint32_t recorded = ZVGetLE32(word);
    if (recorded == sum) return;
    WriteErrLog("\r\nFrame %d: checksum 0x%08x differs from the recorded 0x%08x", static_cast<int>(frameNum), sum,
                recorded);
    int32_t size = 0;
    if (void* data = BuildCSFailureData(size)) {
      DumpCSFailureData(data, size, kReplayDumpLog);
      DeallocMPPtr(data);
    }
    gChecksumStopProc(frameNum);
    return;
  }

  if (checksumFile == 0) {
    for (int32_t log : kRecordLogs) ClearErrLog(log);
    checksumFile = fs->Create(ChecksumFileName(), 0);
    if (checksumFile <= 0) {
      WriteErrLog("\r\nMessageManager: cannot write %s; frames are not checksummed", ChecksumFileName().data());
      checksumFile = kChecksumFileFailed;
      return;
    }
  }
  // Little-endian, as every file of the game.
  ZVPutLE32(word, sum);
  if (fs->Write(checksumFile, word, 4) != 4) {
    WriteErrLog("\r\nMessageManager: cannot write %s; frames are not checksummed", ChecksumFileName().data());
    CloseChecksumFile();
    checksumFile = kChecksumFileFailed;
  }
}

void* GSMessageManager::BuildCSFailureData(int32_t& size) {
  size = 0;
  if (level == nullptr) return nullptr;
  MemSerialBlock block(MemSerialBlock::SERIALIZER);
  block.Open_header(kDumpVersion);

  int32_t columns = 0, rows = 0;
  Map* map = level->GetMap();
  if (map != nullptr) {
    columns = map->VertexColumnCount();
    rows = map->VertexRowCount();
  }
  block.Process_long(columns);
  block.Process_long(rows);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < columns; ++x) {
      uint32_t visibility = map->Vertex(x, y)->visibility & kPlayerBits;
      block.Process_ulong(visibility);
    }

  auto attributes = [&block](const ZVAttribList& list) {
    int32_t count = list.Count();
    block.Process_long(count);
    for (auto it = list.Begin(); it != list.End(); ++it) {
      uint32_t id = it->first;
      int32_t value = it->second;
      block.Process_ulong(id);
      block.Process_long(value);
    }
  };
  int32_t players = level->GetNumberOfPlayers(GE_Level::kAllPlayerTypes);
  block.Process_long(players);
  for (int32_t p = 0; p < GE_Level::kMaxPlayers; ++p) {
    GE_Player* player = level->GetPlayer(p);
    if (player == nullptr) continue;
    int32_t index = p;
    uint32_t faction = player->GetFaction();
    int32_t type = player->GetType();
    block.Process_long(index);
    block.Process_ulong(faction);
    block.Process_long(type);
    attributes(player->Attributes());
  }

  auto identity = [&block](GenUnit* unit) {
    uint32_t id = unit->GetID();
    uint32_t type = unit->GetDescID();
    int32_t owner = unit->GetPlayer();
    netVec3 pos = unit->GetPos();
    block.Process_ulong(id);
    block.Process_ulong(type);
    block.Process_long(owner);
    block.Process_netVec3(pos);
  };
  for (uint32_t list : {GS_LIST_BUILDINGS, GS_LIST_VEHICLES}) {
    std::vector<GenUnit*> units = ListUnits(level, list);
    std::erase_if(units, [](GenUnit* u) { return u->IsLocalOnly(); });
    int32_t count = static_cast<int32_t>(units.size());
    block.Process_long(count);
    for (GenUnit* unit : units) {
      identity(unit);
      if (list == GS_LIST_VEHICLES) attributes(unit->Attributes());
    }
  }
  block.Close_header();
  size = block.GetMemoryBlockSize();
  return block.CommitToMemoryBlock();
}

void GSMessageManager::DumpCSFailureData(void* data, int32_t size, int32_t logNum) {
  WriteErrLog(logNum, "\r\nBlock size=%d", static_cast<int>(size));
  if (data == nullptr || size <= 0) return;
  MemSerialBlock block(MemSerialBlock::UNSERIALIZER);
  block.SetMemoryBlock(data, size);
  // No count may promise more records than the block's bytes could hold
  // (each record takes at least four bytes).
  const int32_t limit = size / 4;
  auto count = [&block, limit](int32_t& n) {
    block.Process_long(n);
    if (n < 0 || n > limit) block.SetError(MemSerialBlock::kErrorFormat);
  };
  block.Open_header(kDumpVersion);

  int32_t columns = 0, rows = 0;
  count(columns);
  count(rows);
  if (block.GetError() == 0 && rows > 0 && columns > limit / rows) block.SetError(MemSerialBlock::kErrorFormat);
  WriteErrLog(logNum, "\r\nVisibility, %d x %d vertices:", static_cast<int>(columns), static_cast<int>(rows));
  for (int32_t y = 0; y < rows && block.GetError() == 0; ++y) {
    // A few words a line: a log text holds at most 1023 characters.
    constexpr int32_t kPerLine = 32;
    for (int32_t x0 = 0; x0 < columns && block.GetError() == 0; x0 += kPerLine) {
      char line[kPerLine * 9 + 8];
      size_t used = 0;
      for (int32_t x = x0; x < columns && x < x0 + kPerLine; ++x) {
        uint32_t visibility = 0;
        block.Process_ulong(visibility);
        used += static_cast<size_t>(std::snprintf(line + used, sizeof line - used, " %02x", visibility & kPlayerBits));
      }
      WriteErrLog(logNum, "\r\n%4d:%s", static_cast<int>(y), line);
    }
  }

  int32_t players = 0;
  count(players);
  WriteErrLog(logNum, "\r\nPlayers: %d", static_cast<int>(players));
  for (int32_t i = 0; i < players && block.GetError() == 0; ++i) {
    int32_t index = 0, type = 0;
    uint32_t faction = 0;
    block.Process_long(index);
    block.Process_ulong(faction);
    block.Process_long(type);
    char text[kZVIDDumpSize];
    IDText(faction, text);
    WriteErrLog(logNum, "\r\nPlayer %d: faction %s type %d", static_cast<int>(index), text, static_cast<int>(type));
    DumpAttributes(block, logNum, limit);
  }

  for (const char* what : {"Buildings", "Vehicles"}) {
    const bool vehicles = what[0] == 'V';
    int32_t units = 0;
    count(units);
    if (block.GetError() != 0) break;
    WriteErrLog(logNum, "\r\n%s: %d", what, static_cast<int>(units));
    for (int32_t i = 0; i < units && block.GetError() == 0; ++i) {
      uint32_t id = 0, type = 0;
      int32_t owner = 0;
      netVec3 pos{};
      block.Process_ulong(id);
      block.Process_ulong(type);
      block.Process_long(owner);
      block.Process_netVec3(pos);
      char text[kZVIDDumpSize];
      IDText(type, text);
      WriteErrLog(logNum, "\r\n  %s %u type %s owner %d at (%d, %d, %d)", vehicles ? "vehicle" : "building", id, text,
                  static_cast<int>(owner), static_cast<int>(pos.x.v), static_cast<int>(pos.y.v),
                  static_cast<int>(pos.z.v));
      if (vehicles) DumpAttributes(block, logNum, limit);
    }
  }
  block.Close_header();
  if (block.GetError() != 0) WriteErrLog(logNum, "\r\nThe dump block is damaged; the dump ends here");
}

void GSMessageManager::WaitForSums() {}

bool GSMessageManager::GetPlayerChecksum(uint32_t player, uint32_t& sum) const {
  const auto it = playerChecksums.find(player);
  if (it == playerChecksums.end()) return false;
  sum = it->second;
  return true;
}

void GSMessageManager::GetCSFailureMessage(uint32_t value, int32_t& result) {
  result = -1;
  for (const auto& [player, sum] : playerChecksums) {
    if (sum == value) continue;
    result = static_cast<int32_t>(player);
    return;
  }
}

void GSMessageManager::DoChecksumNetworkProcessing(const void* data, int32_t size) {
  if (data == nullptr || size <= 0) return;
  // The reader never writes: the block is only read.
  MemSerialBlock block(MemSerialBlock::UNSERIALIZER);
  block.SetMemoryBlock(const_cast<void*>(data), size);
  uint32_t player = 0, sum = 0;
  block.Open_header(kReportVersion);
  block.Process_ulong(player);
  block.Process_ulong(sum);
  block.Close_header();
  if (block.GetError() != 0) {
    WriteErrLog("\r\nMessageManager: a checksum report of %d bytes cannot be read; dropped", static_cast<int>(size));
    return;
  }
  // Only a player of this game has a place to keep a checksum.
  if (std::find(playerList.begin(), playerList.end(), player) == playerList.end()) {
    WriteErrLog("\r\nMessageManager: a checksum report for player %u, who is not in the game; dropped", player);
    return;
  }
  playerChecksums[player] = sum;
}
