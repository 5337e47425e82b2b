/*
 * Creates empty game messages by type number and passes arrived ones to their decoders through a
 * table indexed by that number. It also tells which orders of the local player are still waiting,
 * by reading the serialized fields of the messages in the queued bundles and in the current
 * frame's bundle. The dump helpers turn identifiers and attribute lists into bounded text. The
 * last two methods work out which player the bundle being executed belongs to, and decoders use
 * them to refuse commands given in another player's name.
 */
#include "gs_messagefactory.h"

#include <cstdarg>
#include <cstdio>

#include "gamecontroller.h"
#include "globalmessagecreate.h"
#include "gs_commandmessages.h"
#include "gs_delaymessage.h"
#include "gs_messagemanager.h"
#include "gsnetworkdata.h"
#include "zvattriblist.h"
#include "zvendian.h"
#include "zverror.h"

// GlobalMessageCreate lives in this file, beside DecodeGSMessage: every
// program with the game's manager links this object through its virtual
// table, so the game's factory always wins over the engine's weak stand-in.

namespace {

constexpr int32_t kFirstGameType = 1001;
constexpr int32_t kLastGameType = 1013;

using Decoder = void (GSMessageManager::*)(UseCountedHandle<Message>);

// One row per type: the name written to the log and the member function that DecodeGSMessage
// calls.
struct GameType {
  const char* logName;
  Decoder decoder;
};

// Types 1001 to 1013 in order.
const GameType kGameTypes[] = {
    {"CREATE_BUILDING_MESSAGE", &GSMessageManager::DecodeCreateBuildingMessage},
    {"DESTROY_BUILDING_MESSAGE", &GSMessageManager::DecodeDestroyBuildingMessage},
    {"CREATE_VEHICLE_MESSAGE", &GSMessageManager::DecodeCreateVehicleMessage},
    {"DESTROY_VEHICLE_MESSAGE", &GSMessageManager::DecodeDestroyVehicleMessage},
    {"UPGRADE_BUILDING_MESSAGE", &GSMessageManager::DecodeUpgradeBuildingMessage},
    {"CREATE_REWARD_FLAG_MESSAGE", &GSMessageManager::DecodeCreateRewardFlagMessage},
    {"DESTROY_REWARD_FLAG_MESSAGE", &GSMessageManager::DecodeDestroyRewardFlagMessage},
    {"CHEAT_CODE_MESSAGE", &GSMessageManager::DecodeCheatCodeMessage},
    {"PLAYER_SPELL_MESSAGE", &GSMessageManager::DecodePlayerSpellMessage},
    {"GUILD_ACTION_MESSAGE", &GSMessageManager::DecodeGuildActionMessage},
    {"EXECUTION_ADJUSTMENT_MESSAGE", &GSMessageManager::DecodeExecutionAdjustmentMessage},
    {"SET_UNIT_NAME_MESSAGE", &GSMessageManager::DecodeSetUnitNameMessage},
    {"DESTROY_EVENT_FLAG_MESSAGE", &GSMessageManager::DecodeDestroyEventFlagMessage},
};
// 1013 - 1001 + 1 asks for 13 rows, so a type added without its row stops the build. The order of
// the rows is not checked here.
static_assert(sizeof kGameTypes / sizeof kGameTypes[0] == kLastGameType - kFirstGameType + 1);

// Payload offsets of the fields the pending query reads: the unit and the
// argument of an upgrade, the recruiting building of a recruit, the action
// code of a guild action.
constexpr int32_t kUpgradeType = 1005;
// These are byte offsets into the serialized form and must change together with the layout the
// message classes write.
constexpr int32_t kUpgradeUnitAt = 0;
constexpr int32_t kUpgradeItemAt = 4;
constexpr int32_t kRecruitType = 1003;
constexpr int32_t kRecruitBuildingAt = 24;
constexpr int32_t kGuildActionType = 1010;
constexpr int32_t kGuildActionCodeAt = 0;
// Must equal kGamble in gs_guild_message.cpp, which carries the action out.
constexpr uint32_t kGambleAction = 11;

// The pending query reads the fields from the payload, the form every
// command kind shares, so it needs no class of its own per kind. False
// when the message gives no form or a shorter one.
bool ReadPayloadWords(Message& message, int32_t at0, uint32_t* v0, int32_t at1 = -1, uint32_t* v1 = nullptr) {
  // The block has to go back through DeleteSerialBlock on both outcomes, so the words are copied
  // out before it is released.
  MessageSerialBlock* block = message.Serialize();
  if (!block) return false;
  // The payload must reach the end of the furthest word: offsets 0 and 4 need 8 bytes, and offset
  // 24 alone, with at1 left at -1, needs 28.
  const int32_t need = (at1 > at0 ? at1 : at0) + 4;
  const bool ok = block->data && block->length >= need;
  if (ok) {
    *v0 = ZVGetBE32(block->data + at0);
    if (v1) *v1 = ZVGetBE32(block->data + at1);
  }
  message.DeleteSerialBlock(block);
  return ok;
}

// Appends to the text of used characters in a buffer of size, cutting what
// does not fit; used stays the text's length.
__attribute__((format(printf, 4, 5))) void AppendText(char* buffer, size_t size, size_t& used, const char* format,
                                                      ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer + used, size - used, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text would have had, so a cut text must not advance
  // used by n. With size 16, used 10 and n 9, only 5 characters fit and used becomes 15, the
  // terminator's place. Since used stays below size, size - used never wraps.
  if (n > 0) used += static_cast<size_t>(n) < size - used ? static_cast<size_t>(n) : size - 1 - used;
}

}  // namespace

// The message comes from its default constructor, its fields still to be filled. An unknown type
// yields a handle around null, which the caller has to test. A new type needs a case here as well
// as a row in kGameTypes.
UseCountedHandle<Message> GlobalMessageCreate(int32_t type) {
  Message* message = nullptr;
  switch (type) {
    case CreateBuildingMessage::kTypeID: message = new CreateBuildingMessage; break;
    case DestroyBuildingMessage::kTypeID: message = new DestroyBuildingMessage; break;
    case CreateVehicleMessage::kTypeID: message = new CreateVehicleMessage; break;
    case DestroyVehicleMessage::kTypeID: message = new DestroyVehicleMessage; break;
    case UpgradeBuildingMessage::kTypeID: message = new UpgradeBuildingMessage; break;
    case CreateRewardFlagMessage::kTypeID: message = new CreateRewardFlagMessage; break;
    case DestroyRewardFlagMessage::kTypeID: message = new DestroyRewardFlagMessage; break;
    case CheatCodeMessage::kTypeID: message = new CheatCodeMessage; break;
    case PlayerSpellMessage::kTypeID: message = new PlayerSpellMessage; break;
    case GuildActionMessage::kTypeID: message = new GuildActionMessage; break;
    case ExecutionAdjustmentMessage::kTypeID: message = new ExecutionAdjustmentMessage; break;
    case SetUnitNameMessage::kTypeID: message = new SetUnitNameMessage; break;
    case DestroyEventFlagMessage::kTypeID: message = new DestroyEventFlagMessage; break;
    default: break;
  }
  return UseCountedHandle<Message>(message);
}

void GSMessageManager::DecodeGSMessage(UseCountedHandle<Message> message) {
  const int32_t type = message->GetMessageTypeID();
  // Checked before the type is used as an index: 1001 selects row 0 and 1013 row 12.
  if (type < kFirstGameType || type > kLastGameType) debugfail(__LINE__, "gs_messagemanager");
  const GameType& entry = kGameTypes[type - kFirstGameType];
  if (type == ExecutionAdjustmentMessage::kTypeID)
    WriteErrLog("Frame %d : Decoding %s\r\n", static_cast<int>(frameNum), entry.logName);
  else
    WriteErrLog("Frame %d: Decoding %s\r\n", static_cast<int>(frameNum), entry.logName);
  (this->*entry.decoder)(message);
}

// Combines the flags of every bundle of the local player that is still held, so a panel can see an
// order before its frame executes it. Other players' queues are not consulted.
uint32_t GSMessageManager::GetPendingOrderFlags(uint32_t unitID) {
  // Returns before the lookup, so asking ahead of the first frame does not require a queue to
  // exist.
  if (frameNum <= 0) return 0;
  auto it = playerQueues.find(localID);
  if (it == playerQueues.end()) debugfail(__LINE__, "gs_messagemanager");
  uint32_t flags = 0;
  if (BundleQueue* queue = it->second) {
    for (size_t i = 0; i < queue->entries(); ++i) flags |= ProcessMessageBundleForPendingOrders((*queue)[i], unitID);
  }
  if (!frameBundle.IsNull()) flags |= ProcessMessageBundleForPendingOrders(frameBundle, unitID);
  return flags;
}

uint32_t ProcessMessageBundleForPendingOrders(UseCountedHandle<MessageBundle>& bundle, uint32_t unitID) {
  uint32_t flags = 0;
  for (int32_t i = 0; i < bundle->GetMessageCount(); ++i) {
    const UseCountedHandle<Message>& message = bundle->GetIndexed(i);
    if (message.IsNull()) continue;
    uint32_t a = 0, b = 0;
    switch (message->GetMessageTypeID()) {
      case kRecruitType:
        if (ReadPayloadWords(*message, kRecruitBuildingAt, &a) && a == unitID) flags |= GS_PENDING_RECRUIT;
        break;
      case kUpgradeType:
        // The item word tells the two uses of this message apart: 0 is an upgrade of the unit
        // itself, anything else is research.
        if (ReadPayloadWords(*message, kUpgradeUnitAt, &a, kUpgradeItemAt, &b) && a == unitID)
          flags |= b != 0 ? GS_PENDING_RESEARCH : GS_PENDING_UPGRADE;
        break;
      case kGuildActionType:
        // Only the action code is compared, not the unit: one waiting gamble sets the flag
        // whichever unit is asked about.
        if (ReadPayloadWords(*message, kGuildActionCodeAt, &a) && a == kGambleAction) flags |= GS_PENDING_GAMBLE;
        break;
      default: break;
    }
  }
  return flags;
}

// The buffer must hold kZVIDDumpSize bytes. The forms that fit are appended one after another, not
// chosen between: 0x00434241 gives 4407873, then 'ABC0' and 'AB670'. The identifier 0xFFFFFFFF
// gives an empty text.
void ZVIDToStrForDump(uint32_t id, char* buffer) {
  buffer[0] = 0;
  if (id == 0xFFFFFFFFu) return;
  // The lowest byte is the first character, whatever the machine's byte order.
  const int c[4] = {static_cast<int>(id & 0xFF), static_cast<int>((id >> 8) & 0xFF), static_cast<int>((id >> 16) & 0xFF),
                    static_cast<int>(id >> 24)};
  size_t used = 0;
  if (c[3] == 0) AppendText(buffer, kZVIDDumpSize, used, "%d", static_cast<int>(id));
  int printable = 0;
  while (printable < 4 && c[printable] >= 32) ++printable;
  if (printable == 4) AppendText(buffer, kZVIDDumpSize, used, "'%c%c%c%c'  ", c[0], c[1], c[2], c[3]);
  if (printable >= 3) AppendText(buffer, kZVIDDumpSize, used, "'%c%c%c%d'  ", c[0], c[1], c[2], c[3]);
  if (printable >= 2) AppendText(buffer, kZVIDDumpSize, used, "'%c%c%d%d'  ", c[0], c[1], c[2], c[3]);
}

void DumpAttribList(const ZVAttribList& list, char* buffer, size_t size) {
  if (size == 0) return;
  buffer[0] = 0;
  size_t used = 0;
  char id[kZVIDDumpSize];
  // Stops once only the terminator's place is left, so the last line may be cut but the text stays
  // terminated.
  for (auto it = list.Begin(); it != list.End() && used + 1 < size; ++it) {
    ZVIDToStrForDump(it->first, id);
    AppendText(buffer, size, used, "Attribute: %s\tValue: %d\n", id, static_cast<int>(it->second));
  }
}

// SentByPlayer and ActingPlayerOwns both take a negative answer as a sender who is nobody.
int32_t GSMessageManager::GetActingGamePlayer() {
  if (!networkGame) return GameController::Instance()->GetLocalPlayerNum();
  // GetPlayerNum answers slot 0 for an identifier it does not hold: a
  // bundle from outside the map would act as player 0.
  return GSNetworkData::Instance()->FindPlayerNum(actingPlayerID);
}

// The sign test comes first so that an unknown sender, -1, does not match a message naming player
// -1. On false the refusal is already logged and the caller just drops the message.
bool GSMessageManager::SentByPlayer(int32_t player, const char* what) {
  const int32_t acting = GetActingGamePlayer();
  if (acting >= 0 && player == acting) return true;
  WriteErrLog("%s for player %d sent by player %d refused\r\n", what, static_cast<int>(player),
              static_cast<int>(acting));
  return false;
}
