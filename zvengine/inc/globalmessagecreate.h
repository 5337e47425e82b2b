#pragma once
// GlobalMessageCreate: the game's message factory, which the bundle reader
// asks for every type the engine does not build itself. The engine's own
// definition is a stand-in: it makes a StandInGameMessage for type 1001
// and nothing for any other type. The game's factory replaces it under the
// same name in every program linked with the game's message manager, so no
// caller changes.

#include <cstdint>
#include <vector>

#include "message.h"

// An empty game message for the type, or a null handle.
UseCountedHandle<Message> GlobalMessageCreate(int32_t type);

// Type 1001 meanwhile: a game command whose payload is kept as opaque
// bytes. Serialize lends a block over the bytes held (not owning them,
// valid while the message lives), so a frame's bundle costs no allocation
// per message; DeleteSerialBlock has nothing to free.
class StandInGameMessage : public Message {
 public:
  static constexpr int32_t kTypeID = 1001;

  StandInGameMessage() = default;
  explicit StandInGameMessage(std::vector<uint8_t> payload) : mPayload(std::move(payload)) {}

  MessageSerialBlock* Serialize() override;
  void DeleteSerialBlock(MessageSerialBlock* block) override;
  int32_t Unserialize(MessageSerialBlock* block) override;
  int32_t GetMessageTypeID() override { return kTypeID; }

  const std::vector<uint8_t>& Payload() const { return mPayload; }

 private:
  std::vector<uint8_t> mPayload;
  MessageSerialBlock mBlock;
};
