// The recorder and the replay: the bundle records after the game side's
// header record, written one bundle at a time and read back all at once.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "messagemanager.h"
#include "zvendian.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvmempool.h"
#include "zvstring.h"

int32_t gNoRecorder = 1;

namespace {

// Open for reading and writing, keeping what the file holds.
constexpr int32_t kOpenReadWrite = 1;

void ExitAtReplayEnd() { std::exit(0); }

ReplayEndProc gReplayEndProc = ExitAtReplayEnd;

void EndRecording(const char* why, int32_t frame) {
  WriteErrLog("Recorder: %s (bundle for frame %d); recording ended\r\n", why, static_cast<int>(frame));
  gNoRecorder = 1;
}

// Reads until count bytes or the end of the file; the bytes read, or -1.
int32_t ReadFully(ZVFileSystem* fs, int32_t handle, uint8_t* buffer, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    const int32_t n = fs->Read(handle, buffer + done, count - done);
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

// The bundle of one record to its queue: the recorder's own player in a
// multi-recorder replay, the local player otherwise (nothing is recorded
// again: the manager replays). False when the record is no bundle.
bool QueueRecordedBundle(MessageManager& manager, MessageSerialBlock& block, int32_t* frame) {
  std::unique_ptr<MessageBundle> bundle(new MessageBundle);
  if (bundle->Unserialize(&block) != 0) return false;
  *frame = bundle->GetFrameNum();
  if (manager.GetReadMulitRecorders()) {
    manager.SendMultiRecorderBundle(UseCountedHandle<MessageBundle>(bundle.release()));
  } else {
    bundle->SetPlayerID(manager.GetLocalID());
    manager.SendBundle(UseCountedHandle<MessageBundle>(bundle.release()));
  }
  return true;
}

}  // namespace

ReplayEndProc SetReplayEndProc(ReplayEndProc proc) {
  const ReplayEndProc previous = gReplayEndProc;
  gReplayEndProc = proc ? proc : ExitAtReplayEnd;
  return previous;
}

void EndReplay() { gReplayEndProc(); }

void MessageBundle::RecordBundle(const ZVString& fileName) {
  if (gNoRecorder) return;
  if (gpMessageManagerInstance && gpMessageManagerInstance->GetMode() == 2) return;
  MessageSerialBlock* block = Serialize();
  if (!block) {
    EndRecording("bundle could not be serialized", mFrameNum);
    return;
  }
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Open(fileName, kOpenReadWrite);
  if (handle < 0) {
    DeleteSerialBlock(block);
    EndRecording("recorder file could not be opened", mFrameNum);
    return;
  }
  uint8_t length[4];
  ZVPutBE32(length, static_cast<uint32_t>(block->length));
  // A short write is logged by the file system.
  fs->Seek(handle, 0, kZVSeekEnd);
  fs->Write(handle, length, 4);
  fs->Write(handle, block->data, block->length);
  fs->Close(handle);
  DeleteSerialBlock(block);
}

void MessageManager::InitMessageManager() {
  std::fill(std::begin(multiRecorderFileHandles), std::end(multiRecorderFileHandles), 0);
  std::fill(std::begin(multiRecorderReadFlags), std::end(multiRecorderReadFlags), 0);
}

void MessageManager::CleanUpMessageManager() {
  for (int32_t& handle : multiRecorderFileHandles) {
    if (handle == 0 || handle == -1) continue;
    ZVFileSystem::Instance()->Close(handle);
    handle = 0;
  }
}

void MessageManager::GetRecorderName(char* buffer, int32_t slot) {
  if (slot < 0 || slot >= kRecorderSlots) {
    buffer[0] = '\0';
    return;
  }
  std::snprintf(buffer, kRecorderNameSize, "recorder%d.rcd", static_cast<int>(slot + 1));
}

void MessageManager::ReadRecordings() {
  if (!readMultiRecorders) {
    ReadRecording(singleRecorderFileHandle);
    return;
  }
  for (int32_t slot = 0; slot < kRecorderSlots; ++slot)
    if (multiRecorderReadFlags[slot]) ReadRecording(multiRecorderFileHandles[slot]);
}

void MessageManager::ReadRecording(int32_t handle) {
  // 0 is "no file" here, and would be standard input.
  if (handle <= 0) {
    WriteErrLog("Recorder: no recorder file to read\r\n");
    return;
  }
  ZVFileSystem* fs = ZVFileSystem::Instance();
  int32_t lastFrame = 0;
  for (int32_t record = 0;; ++record) {
    uint8_t word[4];
    const int32_t got = ReadFully(fs, handle, word, 4);
    if (got == 0) break;
    if (got != 4) {
      WriteErrLog("Recorder: record %d cut short in its length; reading ended\r\n", static_cast<int>(record));
      break;
    }
    // Checked against the rest of the file before anything is allocated.
    const uint32_t length = ZVGetBE32(word);
    const int32_t position = fs->Seek(handle, 0, kZVSeekCurrent);
    const int32_t size = fs->Size(handle);
    if (position < 0 || size < position) {
      WriteErrLog("Recorder: the recorder file cannot be measured; reading ended\r\n");
      break;
    }
    if (length < static_cast<uint32_t>(MessageBundle::kHeaderSize) ||
        length > static_cast<uint32_t>(size - position)) {
      WriteErrLog("Recorder: record %d of length %u with %d bytes left; reading ended\r\n", static_cast<int>(record),
                  length, static_cast<int>(size - position));
      break;
    }
    uint8_t* buffer = static_cast<uint8_t*>(AllocMPPtr(length));
    if (!buffer) {
      WriteErrLog("Recorder: no memory for record %d of length %u; reading ended\r\n", static_cast<int>(record), length);
      break;
    }
    MessageSerialBlock block(buffer, static_cast<int32_t>(length), MessageBundle::kTypeID, 1);
    if (ReadFully(fs, handle, buffer, block.length) != block.length) {
      WriteErrLog("Recorder: record %d cut short; reading ended\r\n", static_cast<int>(record));
      break;
    }
    int32_t frame = 0;
    if (!QueueRecordedBundle(*this, block, &frame)) {
      WriteErrLog("Recorder: record %d is no bundle; reading ended\r\n", static_cast<int>(record));
      break;
    }
    // The highest frame: a frameless bundle (frame 0) may come last.
    lastFrame = std::max(lastFrame, frame);
  }
  lastReplayFrame = lastFrame;
}

void MessageManager::SendMultiRecorderBundle(UseCountedHandle<MessageBundle> bundle) {
  BundleQueue* queue = FindQueue(bundle->GetPlayerID());
  if (!queue) {
    WriteErrLog("Recorder: bundle of player %u, who has no queue, dropped\r\n",
                static_cast<unsigned>(bundle->GetPlayerID()));
    return;
  }
  queue->pushBack(bundle);
}
