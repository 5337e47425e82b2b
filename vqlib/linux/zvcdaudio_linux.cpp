// The CD audio service without a device.
#include "zvcdaudio.h"

#include "zverror.h"

// Keeps one CD audio object, created on first use and owned here, and passes its events to a
// polling callback. A pending message is delivered at most once, with the playing track.
ZVCDAudio* ZVCDAudio::sgCDAudio = nullptr;
int32_t ZVCDAudio::enabled = 0;

ZVCDAudio* ZVCDAudio::Instance() {
  if (!sgCDAudio) sgCDAudio = new ZVCDAudio();
  return sgCDAudio;
}

void ZVCDAudio::SetInstance(ZVCDAudio* cd) {
  if (sgCDAudio == cd) return;
  delete sgCDAudio;
  sgCDAudio = cd;
}

void ZVCDAudio::Enable(bool on) {
  if (on) {
    enabled = 1;
    return;
  }
  // Deletes the object, yet a later Instance call creates a new one even while disabled.
  SetInstance(nullptr);
  enabled = 0;
}

ZVCDAudio::~ZVCDAudio() { mPollingProc = nullptr; }

void ZVCDAudio::ClearPollingCallback(PollingProc proc) {
  // Null clears whatever is set; another procedure's callback is left alone.
  if (!proc || proc == mPollingProc) mPollingProc = nullptr;
}

int32_t ZVCDAudio::GetPollingCallback(PollingProc* out) {
  if (!out) debugfail(__LINE__, "zvcdaudio");
  *out = mPollingProc;
  return mPollingProc ? 1 : 0;
}

int32_t ZVCDAudio::_DoPollingCallback(int32_t message, uint32_t a, uint32_t b) {
  return mPollingProc ? mPollingProc(message, a, b) : 0;
}

int32_t ZVCDAudio::_DoPollingCallback() {
  const int32_t message = mPendingMessage;
  // Cleared before the callback runs, so a message it posts is kept.
  mPendingMessage = 0;
  if (message != 1) return 0;
  return _DoPollingCallback(1, static_cast<uint32_t>(PlayingTrack()), 0);
}
