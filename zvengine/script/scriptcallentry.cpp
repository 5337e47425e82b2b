/*
 * Keeps a script's name with two identifiers and flag bits, runs that script through a dispatcher
 * handle, and stores the entry as bytes. CheckGPLCall reads the flags to choose which arguments go
 * along, then hands over to the matching DoGPLCall form. The stream form carries flags, cProcID
 * and the name but no scriptID; the fixed-size order record carries both identifiers and the name
 * but no flags. Each reader clears the entry first, so whatever its form leaves out ends as 0.
 */
#include "scriptcallentry.h"

#include <cstring>

#include "bstream.h"
#include "ge_unit.h"
#include "gpldispatcherhandle.h"
#include "zvendian.h"
#include "zvmempool.h"

namespace {

// A null name stays null, while an empty one becomes an allocated string holding just the 0 byte.
// Each entry owns its own copy, so the caller's buffer may go away afterwards.
std::unique_ptr<char[]> CopyName(const char* name) {
  if (name == nullptr) return nullptr;
  const size_t length = std::strlen(name);
  auto copy = std::make_unique<char[]>(length + 1);
  std::memcpy(copy.get(), name, length + 1);
  return copy;
}

bool HasAgent(const GenUnit* unit) { return unit != nullptr && unit->GetAgentID() != 0; }

}  // namespace

ScriptCallEntry::ScriptCallEntry(uint32_t procID, uint32_t agentID, const char* name)
    : cProcID(procID), scriptID(agentID), mpName(CopyName(name)) {}

ScriptCallEntry::ScriptCallEntry(const ScriptCallEntry& other)
    : flags(other.flags), cProcID(other.cProcID), scriptID(other.scriptID), mpName(CopyName(other.GetGPLProc())) {}

ScriptCallEntry& ScriptCallEntry::operator=(const ScriptCallEntry& other) {
  if (this == &other) return *this;
  flags = other.flags;
  cProcID = other.cProcID;
  scriptID = other.scriptID;
  mpName = CopyName(other.GetGPLProc());
  return *this;
}

void ScriptCallEntry::Clear() {
  mpName.reset();
  flags = 0;
  cProcID = 0;
  scriptID = 0;
}

void ScriptCallEntry::SetGPLProc(const char* name) {
  // Copied first: the name may be this entry's own.
  std::unique_ptr<char[]> copy = CopyName(name);
  mpName = std::move(copy);
}

// The result tells whether a script was started, 1 or 0, not what the script returned. Arguments
// are queued in the order the script receives them, and before Run.
int32_t ScriptCallEntry::DoGPLCall(GenUnit* unit) {
  if (!HasGPLProc()) return 0;
  GplDispatcherHandle handle{ZVString(mpName.get())};
  handle.QueueArgument_u(unit);
  handle.Run();
  return 1;
}

int32_t ScriptCallEntry::DoGPLCall(ZVPoint point) {
  if (!HasGPLProc()) return 0;
  GplDispatcherHandle handle{ZVString(mpName.get())};
  handle.QueueArgument_c(point.x, point.y);
  handle.Run();
  return 1;
}

int32_t ScriptCallEntry::DoGPLCall(GenUnit* unit, GenUnit* other) {
  if (!HasGPLProc()) return 0;
  GplDispatcherHandle handle{ZVString(mpName.get())};
  handle.QueueArgument_u(unit);
  handle.QueueArgument_u(other);
  handle.Run();
  return 1;
}

int32_t ScriptCallEntry::DoGPLCall(GenUnit* unit, ZVPoint point) {
  if (!HasGPLProc()) return 0;
  GplDispatcherHandle handle{ZVString(mpName.get())};
  handle.QueueArgument_u(unit);
  handle.QueueArgument_c(point.x, point.y);
  handle.Run();
  return 1;
}

// With kLeaveOutActor the first unit is neither passed nor checked for an agent; otherwise it must
// have one. kPassPoint wins over the second unit, which is then ignored. When a needed unit is
// null or has agent 0, nothing runs and the result is 0.
int32_t ScriptCallEntry::CheckGPLCall(GenUnit* unit, GenUnit* other, ZVPoint point) {
  if (flags & kLeaveOutActor) {
    if (flags & kPassPoint) return DoGPLCall(point);
    if (HasAgent(other)) return DoGPLCall(other);
    return 0;
  }
  if (!HasAgent(unit)) return 0;
  if (flags & kPassPoint) return DoGPLCall(unit, point);
  if (HasAgent(other)) return DoGPLCall(unit, other);
  return 0;
}

// ---------------------------------------------------------------- stored forms

namespace {

// The name takes bytes 24 to 55 of the record. Bytes 8 to 23 are written as zeros and ignored on
// reading.
constexpr int32_t kOrderNameAt = 24;
constexpr int32_t kOrderNameField = 32;

}  // namespace

int32_t ScriptCallEntry::Serialize(obstream& out) const {
  out.WriteDWORD(flags);
  out.WriteDWORD(cProcID);
  out.WriteStrAndNULL(mpName.get());
  return out.GetError();
}

int32_t ScriptCallEntry::Unserialize(ibstream& in) {
  Clear();
  in.ReadDWORD(&flags);
  in.ReadDWORD(&cProcID);
  if (int32_t e = in.GetError()) return e;
  char* name = in.ReadGLTStr();
  if (!name) return in.GetError() ? in.GetError() : kBStreamErrOutOfMemory;
  if (name[0] != '\0') SetGPLProc(name);
  DeallocMPPtr(name);
  return 0;
}

int32_t ScriptCallEntry::Memory_Unserialize(const char** cursor, const char* end) {
  Clear();
  const char* p = *cursor;
  // Nine bytes is the smallest entry: two 32-bit values and the 0 byte of an empty name.
  if (end - p < 9) return kBStreamErrEOF;
  // The search stops at end, so an unterminated name is refused before the cursor moves. For the
  // name "Rec" the cursor advances 12 bytes.
  const char* nul = static_cast<const char*>(std::memchr(p + 8, 0, static_cast<size_t>(end - (p + 8))));
  if (!nul) return kBStreamErrEOF;
  flags = ZVGetLE32(reinterpret_cast<const uint8_t*>(p));
  cProcID = ZVGetLE32(reinterpret_cast<const uint8_t*>(p + 4));
  SetGPLProc(p + 8);
  *cursor = nul + 1;
  return 0;
}

int32_t ScriptCallEntry::GetSerializeSize() const {
  return static_cast<int32_t>((mpName ? std::strlen(mpName.get()) : 0) + 9);
}

int32_t ScriptCallEntry::Serialize_Order_Ver1(obstream& out) const {
  uint8_t record[kOrderVer1Size] = {};
  ZVPutLE32(record, cProcID);
  ZVPutLE32(record + 4, scriptID);
  // Copies at most 31 characters; the zeroed record supplies the final 0 byte, and longer names
  // are cut.
  if (mpName) std::strncpy(reinterpret_cast<char*>(record + kOrderNameAt), mpName.get(), kOrderNameField - 1);
  out.Write(record, kOrderVer1Size);
  return out.GetError();
}

int32_t ScriptCallEntry::Unserialize_Order_Ver1(ibstream& in) {
  Clear();
  uint8_t record[kOrderVer1Size];
  if (int32_t e = in.Read(record, kOrderVer1Size)) return e;
  cProcID = ZVGetLE32(record);
  scriptID = ZVGetLE32(record + 4);
  // The field need not hold a 0 byte: never more than 31 characters.
  char name[kOrderNameField];
  std::memcpy(name, record + kOrderNameAt, kOrderNameField - 1);
  name[kOrderNameField - 1] = '\0';
  SetGPLProc(name);
  return 0;
}
