// The portable part of a sound buffer: fields, procedures, the cache states
// and the deallocation that returns shared data to its owner.
#include "zvsndbuffer.h"

#include "zvsndmanager.h"
#include "zvwave.h"

ZVSndBuffer::ZVSndBuffer(int32_t size, uint32_t, const tWAVEFORMATEX* format, void*) : mSize(size) {
  if (format) {
    mBitsPerSample = format->wBitsPerSample;
    mChannels = format->nChannels;
    mStartingFrequency = static_cast<int32_t>(format->nSamplesPerSec);
  }
}

ZVSndBuffer::ZVSndBuffer(const ZVSndBuffer& source)
    : ZVLibLink(),
      mSize(source.mSize),
      // Not started yet: no stopped procedure is owed for the source's start.
      mFlags(source.mFlags & ~(kZVSndFreeRequested | kZVSndDeallocated | kZVSndStoppedPending)),
      mTimeStamp(source.mTimeStamp),
      mFrequency(source.mFrequency),
      mVolume(source.mVolume),
      mBitsPerSample(source.mBitsPerSample),
      mChannels(source.mChannels),
      mStartingFrequency(source.mStartingFrequency),
      mMaster(source.mMaster),
      mParent(source.mParent),
      mPauseCount(source.mPauseCount),
      mLoop(source.mLoop),
      mUserData(source.mUserData),
      mUserID(source.mUserID),
      mCategory(source.mCategory),
      mStreamInfo(source.mStreamInfo ? source.mStreamInfo->Copy() : nullptr),
      mDistanceModifier(source.mDistanceModifier),
      mResourceID(source.mResourceID),
      mPriority(source.mPriority),
      mStoppedProc(source.mStoppedProc),
      mFreeProc(source.mFreeProc) {}

ZVSndBuffer::~ZVSndBuffer() {
  if (mParent) mParent->Remove(this);
  delete mStreamInfo;
}

void ZVSndBuffer::SetStreamInfo(ZVSndStreamInfo* info) {
  if (info == mStreamInfo) return;
  delete mStreamInfo;
  mStreamInfo = info;
}

void ZVSndBuffer::StoppedCallbackPending(bool pending) {
  if (pending)
    mFlags |= kZVSndStoppedPending;
  else
    mFlags &= ~kZVSndStoppedPending;
}

void ZVSndBuffer::DeallocBuffer() {
  if (TestFlags(kZVSndDeallocated) && mMaster == this) return;
  DoFreeCallback();
  SetFlags(kZVSndDeallocated);
  ZVSndBuffer* master = mMaster;
  Stop();
  if (master != this) {
    // A duplicate: its own copy goes, and with a free request the object;
    // nothing of it may be touched after ReleaseDetached.
    DeallocBufferLow();
    mMaster = nullptr;
    ReleaseDetached();
  }
  if (!master) return;
  if (ZVLibDataEntry* entry = master->GetLibEntry()) {
    entry->Release();  // the resource cache decides what becomes of the master
  } else {
    master->DeallocBufferLow();
    master->ReleaseDetached();
  }
}

void ZVSndBuffer::ReleaseDetached() {
  if (!TestFlags(kZVSndFreeRequested)) return;
  if (IsValid()) {
    DeallocBuffer();  // comes back here once the data is gone
    return;
  }
  delete this;
}

void ZVSndBuffer::SetSpatialPosition(const gmVector3* position) {
  if (!position) {
    ClearFlags(kZVSndSpatial);
    return;
  }
  SetFlags(kZVSndSpatial);
  mPosition = *position;
  UpdateSpatialPosition(false);
}

bool ZVSndBuffer::GetSpatialPosition(gmVector3* out) {
  if (!TestFlags(kZVSndSpatial)) return false;
  if (out) *out = mPosition;
  return true;
}

bool ZVSndBuffer::UpdateSpatialPosition(bool) { return true; }

bool ZVSndBuffer::SetStoppedCallback(ZVSndBufferProc proc) {
  mStoppedProc = proc;
  return true;
}

bool ZVSndBuffer::DoStoppedCallback() {
  if (!mStoppedProc || !TestFlags(kZVSndStoppedPending)) return false;
  ClearFlags(kZVSndStoppedPending);
  return mStoppedProc(this) != 0;
}

bool ZVSndBuffer::SetFreeCallback(ZVSndBufferProc proc) {
  mFreeProc = proc;
  return true;
}

bool ZVSndBuffer::DoFreeCallback() { return mFreeProc ? mFreeProc(this) != 0 : false; }

bool ZVSndBuffer::_PutInCachedState() {
  SetFlags(kZVSndCached);
  if (mParent) mParent->RemoveFromList(this);
  return true;
}

bool ZVSndBuffer::_ReviveBuffer() {
  ClearFlags(kZVSndFreeRequested | kZVSndDeallocated);
  mPauseCount = kZVSndPauseFresh;
  mLoop = 0;
  if (mParent) mParent->Attach(this);
  ClearFlags(kZVSndCached);
  return true;
}
