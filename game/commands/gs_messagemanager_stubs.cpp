// Placeholder bodies of the manager's members that other files of this
// folder implement; each owner deletes its entries here as it lands them.
#include "gs_messagemanager.h"

// ---- decoders of the command kinds still to come
void GSMessageManager::DecodeCheatCodeMessage(UseCountedHandle<Message>) {}
void GSMessageManager::DecodeGuildActionMessage(UseCountedHandle<Message>) {}
