#include "gs_messagemanager.h"

int32_t gExecutionWindow = 10;
int32_t gTimePerFrame = 50;
int32_t gBundleFactor = 2;
int32_t gFramesPerChecksum = 200;
int32_t gReportIfFrameLongerThan = 200;
int32_t gTossPlayerAfter = 60000;
int32_t gFramesPerExecutionAdjustment = 500;
int32_t gMaxPendingSends = 5;
int32_t gDoChecksums = 0;
int32_t gAutosaveConfig = 0;
int32_t gFramesPerAutosave = 0;
int32_t gTotalTime = 0;
int32_t gTimeWaiting = 0;
int32_t gHighestWait = 0;
int32_t gHighestWaitFrame = 0;
int32_t gChecksumTime = 0;
int32_t gAutosaveTime = 0;

namespace {
GSMessageManager* sInstance = nullptr;
}

GSMessageManager* GSMessageManager::Instance() {
  if (!sInstance) sInstance = new GSMessageManager;
  return sInstance;
}

void GSMessageManager::DeleteInstance() {
  delete sInstance;
  sInstance = nullptr;
}

MessageManager* GS_MessageManagerInstanceCallbackProc() { return GSMessageManager::Instance(); }

GSMessageManager::GSMessageManager() : framesPerExecutionAdjustment(gFramesPerExecutionAdjustment) {}
GSMessageManager::~GSMessageManager() = default;
void GSMessageManager::InitMessageManager() { MessageManager::InitMessageManager(); }
void GSMessageManager::CleanUpMessageManager() { MessageManager::CleanUpMessageManager(); }
void GSMessageManager::BeginFrame(int32_t frame) { MessageManager::BeginFrame(frame); }
void GSMessageManager::EndFrame(bool, uint32_t) {}
int32_t GSMessageManager::CalcFloatingAverage(uint32_t) { return 0; }
void GSMessageManager::SetMinimumFrameTime(uint32_t) {}
uint32_t GSMessageManager::GetMinimumFrameTime() { return 0; }
void GSMessageManager::DumpPerformanceStats() {}
int32_t GSMessageManager::WaitForIncomingBundles() { return 1; }
void GSMessageManager::SerializeBundle(UseCountedHandle<MessageBundle>, void*&, int&) {}
void GSMessageManager::UnSerializeBundle(void*) {}
UseCountedHandle<MessageBundle> GSMessageManager::RebuildBundle(const void*, uint32_t) { return {}; }
void GSMessageManager::SerializeBundleBundle(BundleQueue&, void*&, int&) {}
int32_t GSMessageManager::UnSerializeBundleBundle(uint32_t, const void*, uint32_t) { return 0; }
void GSMessageManager::PackageAndBroadcastBundle(UseCountedHandle<MessageBundle>) {}
void GSMessageManager::AdjustExtraWait(int32_t) {}
void GSMessageManager::ClearRecorder() {}
void GSMessageManager::DoRecorderChecksum() {}
void GSMessageManager::CalculateSum(ZVCRC32&) {}
void GSMessageManager::DumpCSFailureData(void*, int32_t, int32_t) {}
void GSMessageManager::WaitForSums() {}
void GSMessageManager::GetCSFailureMessage(uint32_t, int32_t&) {}
void GSMessageManager::DoChecksumNetworkProcessing(void*) {}
