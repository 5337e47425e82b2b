// The portable sound manager: the buffer list, categories, limits and
// priorities, listener views, deallocation and the statistics report.
#include "zvsndmanager.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <limits>

#include "zverror.h"
#include "zvidstr.h"
#include "zvlibmanager.h"

// Keeps a list of bare pointers to sound buffers and applies group operations by walking it: stop,
// pause, free, count, change volume, report. Per-category tables hold volumes, limits and listener
// views, and ValidCategory guards the index into them. Before a sound starts, CheckPlayLimit
// counts what is playing and, when a limit is reached, has StopLowerPriority give up one buffer.
// Teardown runs in a fixed order: buffers are stopped and deallocated first, then the WAVE cache
// is emptied. The constructor does not set this global; the WAVE loader allocates through it and
// gets no buffer while it is null.
ZVSndManager* gpZVSndManager = nullptr;

namespace {

const uint32_t kWAVE = ZVMakeID("WAVE");
constexpr int32_t kMaxVolume = 10000;

int32_t ClampVolume(int32_t v) { return std::clamp<int32_t>(v, 0, kMaxVolume); }

// Converting a float beyond the int range is undefined; a zero radius or
// range width makes such values.
int32_t Truncate(double value) {
  // NaN compares false with everything, so it would slip past both range checks below; 0/0 from an
  // empty range arrives here and becomes 0.
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

}  // namespace

int32_t ZVSndManager::TruncateToInt(double value) { return Truncate(value); }

// ---- Listener view ---------------------------------------------------------------

bool ZVSndView::Get2DVolume(const gmVector3* position, ZVSnd2DVolume* out, float* outSquaredDistance,
                            float modifier) const {
  ZVSnd2DVolume v;
  // With no active listener or no position the sound is not spatial: full volume, centred, and
  // false tells the caller so. *outSquaredDistance is not written on this path.
  if (!(flags & kActive) || !position) {
    v.volume = kMaxVolume;
    v.pan = 0;
    if (out) *out = v;
    return false;
  }
  float dx = (*position)[0] - pos[0];
  float dy = (*position)[1] - pos[1];
  float dz = (*position)[2] - pos[2];
  float s = dx * dx + dy * dy + dz * dz;
  // The true squared distance is reported, before the modifier scales anything.
  if (outSquaredDistance) *outSquaredDistance = s;
  if (modifier == 10000.0f) {
    // Direction only: full volume, the pan from the unit vector.
    s = 0.0f;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length > 0.0f) {
      dx /= length;
      dy /= length;
      dz /= length;
    }
  } else if (modifier != 0.0f && modifier != 1.0f) {
    s /= modifier;
    dx /= modifier;
    dy /= modifier;
    dz /= modifier;
  }
  // Volume falls with the squared distance. With radius 10 and radiusSquared 100, a sound 5 to the
  // side on x has s = 25 and r = 0.25, giving volume 7500 and pan 500. A zero radiusSquared makes
  // r infinite, hence silent, or NaN at the listener itself; NaN fails the test below and Truncate
  // turns the volume into 0.
  const float r = s / radiusSquared;
  if (r > 1.0f) {
    v.volume = 0;
    v.pan = 0;
  } else {
    v.pan = dx == 0.0f ? 0 : Truncate(dx / radius * 1000.0f);
    v.volume = Truncate((1.0f - r) * 10000.0f);
  }
  if (out) *out = v;
  return true;
}

// ---- Construction -----------------------------------------------------------------

ZVSndManager::ZVSndManager() {
  for (uint32_t c = 0; c < kCategoryCount; ++c) {
    mVolume[c] = kMaxVolume;
    mAudibleLimit[c] = 0;
    // CheckPlayLimit treats the limit as reached at equality, so with 16 playing in a category the
    // next one needs a victim.
    mPlayLimit[c] = 16;
  }
  // From here on, library requests for WAVE data are dispatched to ZVLibWAVETranslator, which
  // loads and disposes of the buffers.
  ZVLibManager::Instance()->RegisterTranslator(kWAVE, ZVLibWAVETranslator);
}

ZVSndManager::~ZVSndManager() {
  // Must run while the list is still intact, since it finds the buffers to stop by walking it.
  DeallocAll();
  if (!mBuffers.empty() && (GLErrLogLevel & GLERRLOG_WARNINGS)) WriteErrLog("WARNING:Objects still in sound list.\r\n");
  // Their users still hold them; they must not reach back into a manager
  // that is gone.
  for (ZVSndBuffer* b : mBuffers) b->mParent = nullptr;
  mBuffers.clear();
  // Another manager may have been made current in the meantime; its pointer is left alone.
  if (gpZVSndManager == this) gpZVSndManager = nullptr;
}

bool ZVSndManager::SetState(int32_t state) {
  if (!IsInited()) return false;
  if (state == kStateAudible)
    mState |= kStateAudible;
  else
    mState &= ~kStateAudible;
  return true;
}

// ---- The list ---------------------------------------------------------------------

void ZVSndManager::Attach(ZVSndBuffer* buffer) {
  // Null and repeated attaches are ignored. A second entry would make the walks count and stop the
  // buffer twice, and RemoveFromList erases just one.
  if (!buffer || std::find(mBuffers.begin(), mBuffers.end(), buffer) != mBuffers.end()) return;
  buffer->mParent = this;
  mBuffers.push_back(buffer);
}

void ZVSndManager::Remove(ZVSndBuffer* buffer) {
  // RemoveFromList alone leaves mParent set; this method also cuts the link, but only if the
  // buffer still belongs to this manager.
  RemoveFromList(buffer);
  if (buffer && buffer->mParent == this) buffer->mParent = nullptr;
}

void ZVSndManager::RemoveFromList(ZVSndBuffer* buffer) {
  auto it = std::find(mBuffers.begin(), mBuffers.end(), buffer);
  if (it != mBuffers.end()) mBuffers.erase(it);
}

int32_t ZVSndManager::EnumerateSounds(EnumerateProc proc, int32_t a, int32_t b) {
  // The first non-zero answer from the procedure ends the walk and is returned; 0 means the walk
  // reached the end or there was no procedure.
  if (!proc) return 0;
  // By index: a procedure may change the list.
  for (size_t i = 0; i < mBuffers.size(); ++i)
    if (int32_t answer = proc(mBuffers[i], a, b)) return answer;
  return 0;
}

// ---- Stopping, pausing, freeing -----------------------------------------------------
// Walks go by index and re-read the size: a stopped procedure may deallocate.

void ZVSndManager::StopAll() {
  for (size_t i = 0; i < mBuffers.size(); ++i) mBuffers[i]->Stop();
}

void ZVSndManager::StopAll(uint32_t category, bool exclude, bool clearStoppedProc) {
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    // With exclude false this skips other categories; with exclude true it skips the named one and
    // stops the rest.
    if ((b->GetCategory() == category) == exclude) continue;
    // Cleared before Stop, so that stopping cannot run the procedure.
    if (clearStoppedProc) b->SetStoppedCallback(nullptr);
    b->Stop();
  }
}

int32_t ZVSndManager::Pause(bool pause, uint32_t userID) {
  int32_t count = 0;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    // User ID 0 matches every buffer. The count is of buffers asked to change, including those
    // already in the requested state.
    if (userID != 0 && b->GetUserID() != userID) continue;
    b->Pause(pause);
    ++count;
  }
  return count;
}

int32_t ZVSndManager::Pause(uint32_t category, bool exclude, bool pause, uint32_t userID) {
  int32_t count = 0;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    // Same category test as in StopAll: exclude inverts the choice. The user ID then narrows it
    // further.
    if ((b->GetCategory() == category) == exclude) continue;
    if (userID != 0 && b->GetUserID() != userID) continue;
    b->Pause(pause);
    ++count;
  }
  return count;
}

namespace {
int32_t CountLoaded(const ZVLibTranslator* t) {
  int32_t n = 0;
  for (ZVLibDataEntry* e = t->GetLRUHead(); e; e = e->LRUNext()) ++n;
  return n;
}
}  // namespace

void ZVSndManager::DeallocAll() {
  WriteErrLog("Stopping all sounds and deallocating them\r\n");
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    // Buffers already dealt with are passed over. The walk restarts after each deallocation, so
    // without this test one that stays in the list would be handled again forever.
    if (!b->IsValid() || b->TestFlags(kZVSndDeallocated)) continue;
    b->Stop();
    // Set before DeallocBuffer, because a buffer released by the cache is destroyed only when free
    // was requested.
    b->SetFlags(kZVSndFreeRequested);
    b->DeallocBuffer();
    // The loop's ++i wraps this to 0. Unsigned wraparound is well defined.
    i = static_cast<size_t>(-1);  // from the head again: deallocation removes buffers
  }

  // At shutdown the library manager may already be gone, and then there is no cache to empty.
  if (!ZVLibManager::IsActive()) return;
  WriteErrLog("Emptying the WAVE cache.\r\n");
  ZVLibManager* libs = ZVLibManager::Instance();
  ZVLibTranslator* t = libs->GetTranslator(kWAVE);
  // The preferred method is replaced only for this sweep and restored at the end, because LoadWAVE
  // makes room by the preferred method on later loads.
  const int32_t method = t->GetPreferedCacheLimitMethod();
  t->SetPreferedCacheLimitMethod(ZVLibTranslator::DISPOSE_NONE);
  // Counted by entries, not bytes: streamed sounds are loaded without
  // counting towards the total. A pass that frees nothing ends the loop (the
  // rest is still referenced).
  for (int32_t loaded = CountLoaded(t); loaded > 0;) {
    libs->DisposeUnused(kWAVE, ZVLibTranslator::DISPOSE_NONE);
    const int32_t left = CountLoaded(t);
    if (left == loaded) break;
    loaded = left;
  }
  if (t->GetLRUHead()) WriteErrLog("WARNING: ZVSndManager::DeallocAll left data still in cache.\r\n");
  t->SetPreferedCacheLimitMethod(method);
}

void ZVSndManager::DeallocOld(uint32_t time, uint32_t flags) {
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    // Only stamps strictly below time count as old: with time 500, a buffer stamped 500 stays. Bit
    // 0 of flags spares buffers that are playing.
    if (b->GetTimeStamp() >= time) continue;
    if ((flags & 1) && b->IsPlaying()) continue;
    if (!b->IsValid() || b->TestFlags(kZVSndDeallocated)) continue;
    b->Stop();
    b->DeallocBuffer();
    i = static_cast<size_t>(-1);
  }
}

void ZVSndManager::DeallocFreeStopped() {
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    // Picks up buffers whose release was requested while they were still in use. A paused one is
    // not finished and waits.
    if (!b->TestFlags(kZVSndFreeRequested) || b->IsPlaying() || b->IsPaused()) continue;
    b->_EnterStoppedState();
    // _EnterStoppedState may run a stopped procedure that changes the list.
    if (i >= mBuffers.size() || mBuffers[i] != b) {
      i = static_cast<size_t>(-1);
      continue;
    }
    // A deallocated master can remain in the list; skipping it keeps the restart below from
    // looping on it.
    if (b->GetMaster() == b && b->TestFlags(kZVSndDeallocated)) continue;
    b->DeallocBuffer();
    i = static_cast<size_t>(-1);
  }
}

// ---- Counting, limits, priority -------------------------------------------------------

int32_t ZVSndManager::PlayCount(uint32_t userID) {
  int32_t n = 0;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    if ((userID == 0 || b->GetUserID() == userID) && b->IsPlaying()) ++n;
  }
  return n;
}

int32_t ZVSndManager::CategoryPlayCount(uint32_t category, int32_t* outTotal) {
  // Music is answered by MusicPlaying() alone and leaves *outTotal unwritten, so callers must
  // initialise it, as CheckPlayLimit does.
  if (category == kMusicCategory) return MusicPlaying() ? 1 : 0;
  int32_t n = 0, total = 0;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    if (!b->IsPlaying()) continue;
    ++total;
    if (b->GetCategory() == category) ++n;
  }
  if (outTotal) *outTotal = total;
  return n;
}

bool ZVSndManager::CheckPlayLimit(ZVSndBuffer* buffer) {
  return buffer ? CheckPlayLimit(buffer->GetPriority(), buffer->GetCategory()) : false;
}

bool ZVSndManager::CheckPlayLimit(int32_t priority, uint32_t category) {
  int32_t total = 0;
  const int32_t n = CategoryPlayCount(category, &total);
  // A category beyond the table has no limit of its own.
  const bool categoryFull = ValidCategory(category) && n >= mPlayLimit[category];
  // True means the new sound may start, possibly because another was just stopped; false means no
  // playing buffer could be given up.
  if (categoryFull || total > mTotalPlayLimit) return StopLowerPriority(priority, category);
  return true;
}

bool ZVSndManager::StopLowerPriority(int32_t priority, uint32_t category) {
  ZVSndBuffer* best = nullptr;
  int32_t bestVolume = kMaxVolume;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    // A buffer of equal priority may be given up; only a higher one is protected.
    if (!b->IsPlaying() || b->GetPriority() > priority) continue;
    int32_t volume = kMaxVolume;
    b->GetVolume(&volume);
    if (!best || b->GetPriority() < best->GetPriority()) {
      best = b;
      // The lowest priority wins; on a tie, a buffer of the requested category that is no louder
      // replaces the choice. For a request of priority 2 in category 5, take A (priority 2,
      // category 5, volume 4000), B (1, 7, 9000) and C (1, 5, 6000): B displaces A, then C
      // displaces B and is stopped.
      bestVolume = volume;
    } else if (b->GetPriority() == best->GetPriority() && b->GetCategory() == category && volume <= bestVolume) {
      best = b;
      bestVolume = volume;
    }
  }
  if (!best) return false;
  best->Stop();
  return true;
}

void ZVSndManager::SetPlayLimit(uint32_t category, int32_t limit) {
  if (ValidCategory(category)) mPlayLimit[category] = limit;
}

int32_t ZVSndManager::GetPlayLimit(uint32_t category) const {
  // 0 for a category beyond the table means there is no entry; CheckPlayLimit applies no category
  // limit to it.
  return ValidCategory(category) ? mPlayLimit[category] : 0;
}

// ---- Volume ---------------------------------------------------------------------------

bool ZVSndManager::SetVolume(uint32_t category, int32_t volume) {
  if (!ValidCategory(category)) return false;
  const int32_t now = ClampVolume(volume);
  const int32_t old = mVolume[category];
  mVolume[category] = now;
  if (now == old) return true;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    int32_t v = 0;
    // Buffers are shifted by the change, which keeps their differences: when the category goes
    // from 10000 to 6000, a buffer at 8000 is set to 4000.
    if (b->GetCategory() == category && b->GetVolume(&v)) b->SetVolume(v + now - old);
  }
  return true;
}

bool ZVSndManager::GetVolume(uint32_t category, int32_t* volume) {
  if (!ValidCategory(category)) return false;
  if (volume) *volume = mVolume[category];
  return true;
}

void ZVSndManager::SetAudibleVolumeLimit(uint32_t category, int32_t volume) {
  if (!ValidCategory(category)) debugfail(__LINE__, "zvsndmanager");
  mAudibleLimit[category] = ClampVolume(volume);
}

void ZVSndManager::SetAudibleVolumeLimit(int32_t volume) {
  for (uint32_t c = 0; c < kCategoryCount; ++c) mAudibleLimit[c] = ClampVolume(volume);
}

int32_t ZVSndManager::AudibleVolumeLimit(uint32_t category) const {
  return ValidCategory(category) ? mAudibleLimit[category] : 0;
}

void ZVSndManager::PlayInaudible(bool on) {
  if (on)
    mOptions |= kOptionPlayInaudible;
  else
    mOptions &= ~kOptionPlayInaudible;
}

void ZVSndManager::AutoUpdateSoundViews(bool on) {
  if (on)
    mOptions |= kOptionAutoUpdateViews;
  else
    mOptions &= ~kOptionAutoUpdateViews;
}

int32_t ZVSndManager::LinearRangeToVolume(int32_t value, int32_t low, int32_t high) {
  // Widened to 64 bits because high - low can overflow 32. Value 5 in 0..20 gives 2500. Values
  // outside the range are not clamped: 30 gives 15000. An empty range yields 0 or a saturated
  // value through Truncate.
  const float width = static_cast<float>(static_cast<int64_t>(high) - low);
  return Truncate(static_cast<float>(static_cast<int64_t>(value) - low) / width * 10000.0f);
}

int32_t ZVSndManager::VolumeToLinearRange(int32_t volume, int32_t low, int32_t high) {
  const float width = static_cast<float>(static_cast<int64_t>(high) - low);
  // The offset is truncated before low is added, so for a rising range the result rounds towards
  // low: volume 2550 in 100..120 is 5.1, hence 105. The sum is made in double and cannot overflow.
  return Truncate(static_cast<double>(Truncate(static_cast<float>(volume) * (width * 0.0001f))) + low);
}

float ZVSndManager::VolumeToLinearMultiplier(int32_t volume) {
  // The curve is exponential, with both ends handled apart: 5000 gives about 0.316 and 1 about
  // 0.1, while 0 is true silence, which the power would never reach.
  if (volume > 9999) return 1.0f;
  if (volume == 0) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume * 0.0001 - 1.0));
}

// ---- Listeners ------------------------------------------------------------------------

ZVSndView* ZVSndManager::Viewer(uint32_t category) { return ValidCategory(category) ? &mViews[category] : nullptr; }

void ZVSndManager::SetViewerPosition(uint32_t category, const gmVector3* position) {
  if (!ValidCategory(category)) return;
  mViews[category].SetPos(position);
  // Without the automatic option, moving the listener leaves playing sounds as they were until
  // UpdateSpatialSounds is called.
  if (AutoUpdateSoundViews()) UpdateSpatialSounds(category);
}

bool ZVSndManager::GetViewerPosition(uint32_t category, gmVector3* out) {
  if (!ValidCategory(category) || !(mViews[category].flags & ZVSndView::kActive)) return false;
  if (out) *out = mViews[category].pos;
  return true;
}

void ZVSndManager::UpdateSpatialSounds(uint32_t category) {
  for (size_t i = 0; i < mBuffers.size(); ++i)
    if (mBuffers[i]->GetCategory() == category) mBuffers[i]->UpdateSpatialPosition(false);
}

// ---- Report ---------------------------------------------------------------------------

void ZVSndManager::DumpStats(const char* text) {
  // A non-null text suppresses this heading and the totals at the end; the lines for each buffer
  // are written either way.
  if (!text) WriteErrLog("ZVSndManager:\r\n");
  int32_t paused = 0, playing = 0;
  for (size_t i = 0; i < mBuffers.size(); ++i) {
    ZVSndBuffer* b = mBuffers[i];
    char id[16];
    ZVIDToStr(b->GetZVLibID(), id);
    // Paused is tested first, so a buffer that reports both states is counted once, as paused.
    if (b->IsPaused()) {
      WriteErrLog("   Paused:%s\r\n", id);
      ++paused;
    } else if (b->IsPlaying()) {
      WriteErrLog("  Playing:%s\r\n", id);
      ++playing;
    } else {
      WriteErrLog("  Stopped:%s\r\n", id);
    }
    if (b->TestFlags(kZVSndFreeRequested)) WriteErrLog(" Detached:true\r\n");
    if (b->TestFlags(kZVSndDeallocated)) WriteErrLog("Dealloced:true\r\n");
    if (b->GetMaster() == b)
      WriteErrLog("Is Master:true\r\n");
    else
      WriteErrLog("   Master:0x%016" PRIxPTR "\r\n", reinterpret_cast<uintptr_t>(b->GetMaster()));
    if (b->IsValid()) WriteErrLog(" Is Valid:true\r\n");
    if (b->GetLibEntry()) WriteErrLog(" Is ZVLib:true\r\n");
    WriteErrLog("     Addr:0x%016" PRIxPTR "\r\n", reinterpret_cast<uintptr_t>(b));
    int32_t value = 0;
    if (b->GetFrequency(&value)) WriteErrLog("Frequency:%d\r\n", static_cast<int>(value));
    if (b->GetVolume(&value)) WriteErrLog("Volume:%d\r\n", static_cast<int>(value));
  }
  if (!text) {
    WriteErrLog("        Count: %d\r\n", static_cast<int>(mBuffers.size()));
    WriteErrLog("       Paused: %d\r\n", static_cast<int>(paused));
    WriteErrLog("      Playing: %d\r\n", static_cast<int>(playing));
  }
}

// ---- The silent manager ------------------------------------------------------------------

ZVNULLSndManager::ZVNULLSndManager(int32_t, const tWAVEFORMATEX*) {}

bool ZVNULLSndManager::InitDriver(int32_t, const tWAVEFORMATEX*) {
  // A repeated call keeps the present state, including an audible bit set through SetState.
  if (mState == 0) mState = kStateInited;
  return mState != 0;
}

int32_t ZVNULLSndManager::LinearRangeToVolume(int32_t value, int32_t low, int32_t high) {
  const float width = static_cast<float>(static_cast<int64_t>(high) - low);
  // Here the range maps onto the upper half, 5000 to 10000: value 5 in 0..20 gives 1250 + 5000 =
  // 6250.
  const int32_t half = Truncate(static_cast<float>(static_cast<int64_t>(value) - low) / width * 5000.0f);
  return Truncate(static_cast<double>(half) + 5000);
}

int32_t ZVNULLSndManager::VolumeToLinearRange(int32_t volume, int32_t low, int32_t high) {
  // Inverse of the mapping above: 5000 and below is the bottom of the range. Volume 6275 in
  // 100..120 gives 1275 * 0.004 = 5.1, hence 105.
  if (volume <= 5000) return low;
  const float width = static_cast<float>(static_cast<int64_t>(high) - low);
  const int32_t part = Truncate(static_cast<float>(volume - 5000) * (width * 0.0002f));
  return Truncate(static_cast<double>(part) + low);
}
