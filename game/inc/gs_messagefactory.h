#pragma once
// The game's side of the message hand-over: the factory that rebuilds a
// game command from its type (GlobalMessageCreate, declared with the
// engine's stand-in in globalmessagecreate.h), the query for commands sent
// but not yet run, and two text helpers for diagnostic dumps. The
// dispatch itself is GSMessageManager::DecodeGSMessage.
//
// Game message types: 1001 to 1013 (gs_commandmessages.h, and 1011 in
// gs_delaymessage.h); any other type gives a null message.

#include <cstddef>
#include <cstdint>

#include "messagebundle.h"

class ZVAttribList;

// Pending-order bits of GSMessageManager::GetPendingOrderFlags.
enum : uint32_t {
  GS_PENDING_RESEARCH = 1,  // an upgrade command naming a research item
  GS_PENDING_RECRUIT = 2,   // a recruit command whose recruiting building is the unit
  GS_PENDING_UPGRADE = 4,   // a plain upgrade command
  GS_PENDING_GAMBLE = 8,    // a gambling guild action, for any unit
};

// The pending bits one bundle holds for the unit.
uint32_t ProcessMessageBundleForPendingOrders(UseCountedHandle<MessageBundle>& bundle, uint32_t unitID);

// Room for the longest dump text of an identifier and its NUL.
constexpr size_t kZVIDDumpSize = 40;
// The identifier's dump text into a buffer of kZVIDDumpSize: the decimal
// value when the top byte is 0, then the four-, three- and two-character
// forms whose leading bytes are printable; nothing for all ones.
void ZVIDToStrForDump(uint32_t id, char* buffer);
// One "Attribute: %s\tValue: %d\n" line per entry, in list order, cut to
// the buffer's size (always terminated).
void DumpAttribList(const ZVAttribList& list, char* buffer, size_t size);
