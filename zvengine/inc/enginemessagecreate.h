#pragma once
// EngineMessageCreate: the engine's message factory, which the bundle
// reader asks before the game's (GlobalMessageCreate).

#include <cstdint>

#include "message.h"

// An empty message of an engine type (1 to 13 but 10), else a null handle.
UseCountedHandle<Message> EngineMessageCreate(int32_t type);
