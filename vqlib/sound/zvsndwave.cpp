// "WAVE" resources as sound buffers: the translator that loads, caches and
// frees them, and the manager's requests that share one loaded sound.
#include <cstdint>
#include <limits>

#include "breadstream.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvlibmanager.h"
#include "zvmempool.h"
#include "zvsndmanager.h"
#include "zvwave.h"

namespace {

const uint32_t kWAVE = ZVMakeID("WAVE");
// The data kind an entry records for an object its translator made.
constexpr int32_t kDataKindObject = 2;
// Buffer flags of a streamed load (bit 1 asks for a loading procedure,
// which this platform answers with a warning).
constexpr uint32_t kStreamedBufferFlags = 3;

ZVSndBuffer* EntryBuffer(const ZVLibDataEntry* entry) {
  if (!entry || entry->GetDataKind() != kDataKindObject) return nullptr;
  return static_cast<ZVSndBuffer*>(entry->GetData());
}

// 1.2 seconds of sound; an absurd rate from a file stays within 32 bits.
int32_t StreamedSize(const tWAVEFORMATEX* format) {
  const uint64_t bytes = static_cast<uint64_t>(format->nAvgBytesPerSec) * 120 / 100;
  return bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                            : static_cast<int32_t>(bytes);
}

// A buffer holding the first 1.2 seconds, reading on from the stream it
// takes. closeHandle: the handle under the stream was opened for this sound.
ZVSndBuffer* MakeStreamed(ZVSndManager* manager, BReadStream* stream, const tWAVEFORMATEX* format, int32_t offset,
                          int32_t size, bool closeHandle) {
  ZVSndBuffer* b =
      manager ? manager->AllocBuffer(StreamedSize(format), kStreamedBufferFlags, format, nullptr) : nullptr;
  if (!b) {
    stream->Close(closeHandle);
    return nullptr;
  }
  ZVSndBRStreamInfo* info = new ZVSndBRStreamInfo(stream, offset, size, closeHandle);
  b->SetStreamInfo(info);
  b->FillBuffer(0, b->GetSize(), info, format);
  return b;
}

int32_t DisposeWAVE(ZVLibTranslator* t, uint32_t type, ZVLibDataEntry* entry, int32_t method) {
  ZVSndBuffer* b = EntryBuffer(entry);
  if (!b) return 1;
  const int keep = t->KeepDataInCache(entry, method, true);
  // Making room may have swept this very entry already.
  if (EntryBuffer(entry) != b) return 1;
  if (keep == 1 || keep == 2) {
    b->_PutInCachedState();
    return 0;
  }
  if (!b->GetStreamInfo()) {
    const uint32_t size = entry->GetDataSize() > 0 ? static_cast<uint32_t>(entry->GetDataSize()) : 0;
    t->SubtractFromTotalLoaded(size < t->GetTotalLoaded() ? size : t->GetTotalLoaded());
  }
  b->DeallocBufferLow();
  b->_ForceMasterLink(nullptr);
  b->SetLibEntry(nullptr);
  entry->ClearData();
  b->ReleaseDetached();  // destroys it when free was requested
  ZVLibTranslator::CallNotifyProc(type, ZVLIB_NOTIFY_DISPOSED);
  return 1;
}

int32_t LoadWAVE(ZVLibHeader* library, ZVLibTranslator* t, uint32_t type, ZVLibDataEntry* entry, int32_t message) {
  if (!library || !entry) return 0;
  const bool streamed = message == ZVLIB_MSG_LOAD_ALTERNATE;
  // A streamed sound reads on while it plays: it gets a handle of its own,
  // closed when its buffer goes.
  int32_t handle = streamed ? library->CreateFilePointer(false) : library->OpenFile();
  if (handle < 0) return 0;
  ZVFileSystem* fs = ZVFileSystem::Instance();
  auto notLoaded = [&] {
    if (streamed) fs->Close(handle);
    ZVLibTranslator::CallNotifyProc(type, ZVLIB_NOTIFY_LOADED);
    return 0;
  };
  if (fs->Seek(handle, entry->GetDataOffset(), 0) != entry->GetDataOffset()) return notLoaded();
  BReadStreamSource source{kBRSFileHandle, &handle, entry->GetDataSize()};
  tWAVEFORMATEX* format = nullptr;
  int32_t dataOffset = 0, dataSize = 0;
  BReadStream* stream = OpenWAVEFile(&source, kBRSDescriptor, &format, &dataOffset, &dataSize);
  if (!stream) return notLoaded();

  ZVSndManager* manager = gpZVSndManager;
  ZVSndBuffer* b = nullptr;
  if (streamed) {
    b = MakeStreamed(manager, stream, format, dataOffset, dataSize, true);
  } else {
    t->CheckDataCache(type, entry->GetDataSize(), ZVLibTranslator::DISPOSE_PREFERRED, true);
    b = manager ? manager->AllocBuffer(dataSize, 0, format, nullptr) : nullptr;
    if (b) {
      ZVSndBRStreamInfo info(stream, dataOffset, dataSize);  // closes the stream when done
      if (b->FillBuffer(0, dataSize, &info, format) != dataSize) {
        // Nobody holds the buffer yet: it goes entirely.
        b->DeallocBufferLow();
        b->Free();
        b->ReleaseDetached();
        b = nullptr;
      }
    } else {
      stream->Close(false);
    }
    if (b) t->AddToTotalLoaded(entry->GetDataSize() > 0 ? static_cast<uint32_t>(entry->GetDataSize()) : 0);
  }

  entry->ClearData();
  if (b) {
    b->SetLibEntry(entry);
    b->SetZVLibID(entry->ID());
    entry->SetData(b, kDataKindObject);
  }
  DeallocMPPtr(format);
  ZVLibTranslator::CallNotifyProc(type, ZVLIB_NOTIFY_LOADED);
  return b ? 1 : 0;
}

}  // namespace

int32_t ZVSndManager::ZVLibWAVETranslator(ZVLibHeader* library, uint32_t type, uint32_t, ZVLibDataEntry* entry,
                                          int32_t message, int32_t param, uint32_t extra) {
  ZVLibTranslator* t = ZVLibManager::Instance()->GetTranslator(type);
  switch (message) {
    case ZVLIB_MSG_DISPOSE:
      return DisposeWAVE(t, type, entry, static_cast<int32_t>(extra));
    case ZVLIB_MSG_LOAD:
    case ZVLIB_MSG_LOAD_ALTERNATE:
      return LoadWAVE(library, t, type, entry, message);
    default:
      return t->BaseDispatch(library, type, entry, message, param, extra);
  }
}

ZVSndBuffer* ZVSndManager::GetZvLibWAVE(ZVLibHeader* library, uint32_t resID) {
  if (!IsAudible()) return nullptr;
  ZVLibDataEntry* entry = nullptr;
  ZVLibManager::Instance()->GetDataHandle(library, kWAVE, resID, ZVLIB_BY_ID, kZVLibLoadAddRef, &entry);
  ZVSndBuffer* master = EntryBuffer(entry);
  if (!master) {
    if (entry && entry->GetData()) entry->Release();  // data of another kind: not a sound
    return nullptr;
  }
  if (entry->GetRefCount() > 1) {
    // In use elsewhere: a private copy, whose deallocation gives back the
    // reference just taken.
    ZVSndBuffer* dup = DuplicateBuffer(master);
    if (!dup) {
      entry->Release();  // kept, it would pin the sound for good
      return nullptr;
    }
    if (dup->GetMaster() == dup) debugfail(__LINE__, "zvsndwave");
    dup->SetLibEntry(nullptr);
    return dup;
  }
  master->_ReviveBuffer();
  return master;
}

ZVSndBuffer* ZVSndManager::GetZvLibWAVEStreamed(ZVLibHeader* library, uint32_t resID) {
  if (IsMuted()) return nullptr;
  ZVLibDataEntry* entry = nullptr;
  ZVLibManager::Instance()->GetDataHandle(library, kWAVE, resID, ZVLIB_BY_ID, kZVLibLoadAddRef | kZVLibLoadAlternate,
                                          &entry);
  ZVSndBuffer* b = EntryBuffer(entry);
  if (!b) {
    if (entry && entry->GetData()) entry->Release();
    return nullptr;
  }
  // A streamed sound reads on from one position: it cannot be shared.
  if (entry->GetRefCount() != 1) debugfail(__LINE__, "zvsndwave");
  b->_ReviveBuffer();
  return b;
}

ZVSndBuffer* ZVSndManager::GetStreamed(const char* fileName, uint32_t) {
  tWAVEFORMATEX* format = nullptr;
  int32_t dataOffset = 0, dataSize = 0;
  BReadStream* stream = OpenWAVEFile(fileName, kBRSFileName, &format, &dataOffset, &dataSize);
  if (!stream) return nullptr;
  ZVSndBuffer* b = MakeStreamed(this, stream, format, dataOffset, dataSize, false);
  DeallocMPPtr(format);
  return b;
}
