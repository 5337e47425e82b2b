#include "scriptcallentry.h"

#include <cstring>

#include "ge_unit.h"
#include "gpldispatcherhandle.h"

namespace {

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
