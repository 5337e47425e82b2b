/*
 * Gathers the local player's messages into bundles and runs every player's bundles frame by frame.
 * BeginFrame makes the bundles, the Send functions fill them, SendBundles queues, records and
 * perhaps broadcasts them, and ProcessBundles runs a bundle when its frame number equals the
 * current frame. Since a frame bundle is numbered executionDelay frames ahead, a message takes
 * effect only after that delay.
 */
#include "messagemanager.h"

#include <algorithm>

#include "ge_globaldata.h"
#include "gplai.h"
#include "gplai_imp.h"
#include "zvclock.h"
#include "zverror.h"

MessageManager* gpMessageManagerInstance = nullptr;

void InitMessageManagerInstance(MessageManager* manager) {
  ZV_CHECK(manager);
  gpMessageManagerInstance = manager;
}

namespace {
uint32_t MessageClockNow() { return GE_RuntimeData::CreateInstance()->ServerClock().GetTime(); }
}  // namespace

// ---- sending

void MessageManager::SendMessage(Message* message) {
  WriteErrLog("SendMessage frame %d\r\n", static_cast<int>(frameNum));
  message->SetSendTime(MessageClockNow());
  // The handle takes over the message, so callers pass a fresh object from new and must not delete
  // it.
  BundleMessage(UseCountedHandle<Message>(message));
}

void MessageManager::SendOBMessage(Message* message) {
  message->SetSendTime(MessageClockNow());
  BundleOBMessage(UseCountedHandle<Message>(message));
}

void MessageManager::SendFramelessMessage(Message* message) {
  message->SetSendTime(MessageClockNow());
  framelessBundle->PushMessage(UseCountedHandle<Message>(message));
}

void MessageManager::BundleMessage(UseCountedHandle<Message> message) {
  // With no open frame bundle the message waits in heldMessages. The next BeginFrame that makes a
  // bundle moves the waiting messages in, oldest first.
  if (frameBundle.IsNull() || frameBundleSent)
    heldMessages.pushBack(message);
  else
    frameBundle->PushMessage(message);
}

void MessageManager::BundleOBMessage(UseCountedHandle<Message> message) { obBundle->PushMessage(message); }

// ---- the frame

void MessageManager::BeginFrame(int32_t frame) {
  frameNum = frame;
  // A lastReplayFrame of 0 turns this off. The last frame itself still plays: with 100, the end
  // comes at frame 101.
  if (lastReplayFrame > 0 && frame > lastReplayFrame) {
    ErrorMsg("Last frame of replay reached.  Game will now end.");
    EndReplay();
  }
  if (GplAI::GetState(GplAI::AI_PSEUDORANDOM)) {
    // Scripts draw the same numbers on every machine from here.
    GplAI::Implementation* ai = GetGplAI_Imp();
    // The seed depends on the frame number alone, and the number of draws is fixed, so machines in
    // the same frame reach the same generator state.
    ai->SeedRandomNumber(frame + 1);
    for (int i = 0; i < 3; ++i) ai->RandomNumber(100);
  }
  // While paused or held, the old frame bundle stays in place, and frameBundleSent tells whether
  // it has already gone out.
  if (gamePaused == 0 && bundleHold >= 0) {
    // Numbered for the frame in which it will run: begun in frame 10 with a delay of 2, it runs in
    // frame 12.
    frameBundle = UseCountedHandle<MessageBundle>(new MessageBundle(localID, frame + executionDelay, 0));
    frameBundleSent = false;
    while (!heldMessages.isEmpty()) frameBundle->PushMessage(heldMessages.popFront());
  }
  // These two are renewed in every frame, paused or not.
  obBundle = UseCountedHandle<MessageBundle>(new MessageBundle(localID, frame, 1));
  framelessBundle = UseCountedHandle<MessageBundle>(new MessageBundle(localID, 0, 0));
}

void MessageManager::SendBundles() {
  // While recorded frames are replayed, the local player's own bundles are not sent.
  if (mode == 2 && frameNum <= lastReplayFrame) return;
  SendBundle(obBundle);
  // A frame bundle kept from an earlier frame (begun while paused or held)
  // has gone out already: once queued and broadcast is all it may be.
  if (gamePaused == 0 && bundleHold >= 0 && !frameBundleSent) SendBundle(frameBundle);
  if (framelessBundle->GetMessageCount() > 0) SendBundle(framelessBundle);
}

// Null means that the player has no queue.
BundleQueue* MessageManager::FindQueue(uint32_t player) {
  auto it = playerQueues.find(player);
  return it == playerQueues.end() ? nullptr : it->second;
}

void MessageManager::SendBundle(UseCountedHandle<MessageBundle> bundle) {
  ZV_CHECK(bundle->GetPlayerID() == localID);
  if (bundle->GetOB() == 0) {
    BundleQueue* queue = FindQueue(localID);
    ZV_CHECK(queue);
    queue->pushBack(bundle);
    bundle->RecordBundle(recorderName);
    // A frameless bundle also has OB 0 and passes through here, so the pointers are compared to
    // mark only the frame bundle as sent.
    if (bundle.get() == frameBundle.get()) frameBundleSent = true;
  } else if (bundle->GetMessageCount() > 0) {
    ZV_CHECK(obQueue);
    obQueue->pushBack(bundle);
    bundle->RecordBundle(recorderName);
  }
  // An empty bundle with OB set is not queued above, yet it still reaches this broadcast.
  if (networkGame && handleTraffic) PackageAndBroadcastBundle(bundle);
}

int32_t MessageManager::CollectBundles() {
  if (gamePaused) {
    // Packets are handled during a pause too, without waiting for any player's bundle.
    GetAndProcessAllPackets();
  } else if (WaitForIncomingBundles() == 0) {
    // The wait brought no complete frame, so nothing runs, and 0 tells the caller so.
    return 0;
  }
  if (gamePaused == 0) ProcessBundles();
  return 1;
}

void MessageManager::CollectAndSendBundles() {
  if (gamePaused)
    GetAndProcessAllPackets();
  else
    WaitForIncomingBundles();
  if (!(mode == 2 && frameNum <= lastReplayFrame)) {
    // The order differs from the separate calls: sending comes between waiting for the others'
    // bundles and running this frame's.
    SendBundle(obBundle);
    // As in SendBundles: a kept frame bundle went out in its own frame.
    if (!gamePaused && !frameBundleSent) SendBundle(frameBundle);
  }
  if (!gamePaused) ProcessBundles();
}

int32_t MessageManager::BundleReceived(uint32_t player, int32_t frame) {
  BundleQueue* queue = FindQueue(player);
  ZV_CHECK(queue);
  while (!queue->isEmpty() && queue->first()->GetFrameNum() < frame) queue->popFront();
  // With bundles for frames 4, 5 and 7 queued, asking for frame 5 drops 4 and returns 1. Asking
  // for 6 then drops 5, logs the mismatch with 7 and returns 0, leaving 7 queued.
  if (queue->isEmpty()) return 0;
  const int32_t head = queue->first()->GetFrameNum();
  if (head == frame) return 1;
  WriteErrLog("Frame Numer Mismatch: Bundle for %d in frame %d\r\n", static_cast<int>(head), static_cast<int>(frame));
  return 0;
}

void MessageManager::ProcessBundles() {
  if (processStall > 0) return;
  // Players are served in the order of playerList, with at most one bundle each per call.
  for (uint32_t player : playerList) {
    BundleQueue* queue = FindQueue(player);
    ZV_CHECK(queue);
    // Only outside data (a recording) can leave a bundle for an earlier
    // frame here, past the waiting step: too late to run, it is dropped.
    while (!queue->isEmpty() && queue->first()->GetFrameNum() < frameNum) {
      WriteErrLog("MessageManager: bundle for frame %d dropped in frame %d\r\n",
                  static_cast<int>(queue->first()->GetFrameNum()), static_cast<int>(frameNum));
      queue->popFront();
    }
    if (queue->isEmpty()) continue;
    const int32_t head = queue->first()->GetFrameNum();
    // With a starting frame of 0 and a delay of 2, frames 0 and 1 pass in silence; from frame 2
    // on, an early bundle is logged.
    if (head > frameNum) {
      // In the first frames of play no bundle was ever made for them. Later,
      // only outside data (a recording) puts one here; it waits for its frame.
      if (frameNum >= startingFrameNum + executionDelay)
        WriteErrLog("Error - trying to process bundle for frame %d in frame %d", static_cast<int>(head),
                    static_cast<int>(frameNum));
      continue;
    }
    UseCountedHandle<MessageBundle> bundle = queue->popFront();
    ZV_CHECK(bundle->GetFrameNum() == frameNum);
    ExecuteBundle(*bundle);
  }
}

void MessageManager::ProcessOBBundles() {
  if (!obQueue) return;
  // Testing the queue anew each round also runs bundles that are added while others execute.
  while (!obQueue->isEmpty()) {
    UseCountedHandle<MessageBundle> bundle = obQueue->popFront();
    ExecuteBundle(*bundle);
  }
}

void MessageManager::ExecuteBundle(MessageBundle& bundle) {
  // Set before any message runs, so decoders can tell whose bundle is being executed.
  actingPlayerID = bundle.GetPlayerID();
  UseCountedHandle<Message> message;
  while (bundle.PopMessage(&message)) {
    if (message.IsNull()) continue;
    // As unsigned, a negative type becomes a huge number and goes to the game's decoder; 0 to 999
    // stay with the engine.
    if (static_cast<uint32_t>(message->GetMessageTypeID()) <= 999)
      DecodeEngineMessage(message);
    else
      DecodeGSMessage(message);
    // The message's last handle goes with its execution.
    message = UseCountedHandle<Message>();
  }
}

void MessageManager::DecodeEngineMessage(UseCountedHandle<Message> message) {
  const int32_t type = message->GetMessageTypeID();
  switch (type) {
    case 1: DecodeHaltMessage(message); break;
    case 2: DecodeMoveMessage(message); break;
    case 3: DecodeActionMessage(message); break;
    case 4: DecodeEnterBuildingMessage(message); break;
    case 5: DecodeExitBuildingMessage(message); break;
    case 6: DecodeAllocUnitMessage(message); break;
    case 7: DecodeDeallocUnitMessage(message); break;
    case 8: DecodeAlterAttributeMessage(message); break;
    case 9: DecodePauseGameMessage(message); break;
    case 11: DecodePlayerResourceMessage(message); break;
    case 12: DecodeAlterAttributeDeltaMessage(message); break;
    case 13: DecodeAlterPlayerDictionaryMessage(message); break;
    // Type 10 and the unused numbers up to 999 end here; they are logged and the rest of the
    // bundle still runs.
    default:
      WriteErrLog("MessageManager: no decoder for message type %d; dropped\r\n", static_cast<int>(type));
      break;
  }
}

// ---- players and diagnostics

int32_t MessageManager::IsPlayerDropped(uint32_t player) {
  return std::find(droppedPlayers.begin(), droppedPlayers.end(), player) != droppedPlayers.end() ? 1 : 0;
}

void MessageManager::InitLastHeardList() {
  // One reading serves all players, so they start with equal times.
  const int32_t now = static_cast<int32_t>(ZVMilliTick());
  for (uint32_t player : playerList) lastHeardList[player] = now;
}

void MessageManager::LogQueue(BundleQueue& queue) {
  // Popping empties only this copy of the queue; the real one keeps its bundles.
  BundleQueue copy = queue;
  WriteErrLog("\n\rQueue: numBundles=%d", static_cast<int>(copy.entries()));
  WriteErrLog("\n\rIndividual bundles follow:");
  while (!copy.isEmpty()) copy.popFront()->LogBundle();
}
