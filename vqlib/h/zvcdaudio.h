#pragma once
// The CD audio service. On this platform no device stands behind it: no
// medium is ever present and no track plays, so the music manager always
// takes its digital-music path. One process-wide instance, created on first
// use; main thread only.

#include <cstdint>

class ZVCDAudio {
 public:
  // Polling procedure: (message, a, b) -> answer. Message 1: track ended.
  using PollingProc = int32_t (*)(int32_t message, uint32_t a, uint32_t b);

  static ZVCDAudio* Instance();
  // Destroys the current instance (if any) and installs the given one (or none).
  static void SetInstance(ZVCDAudio* cd);
  // true switches the service on; false destroys the instance and switches off.
  static void Enable(bool on);
  static int32_t IsEnabled() { return enabled; }

  ZVCDAudio() = default;
  virtual ~ZVCDAudio();

  virtual int32_t Busy() { return 0; }
  virtual void Play(int32_t) {}
  virtual void DeferredPlay(int32_t) {}
  virtual int32_t PlayingTrack() { return 0; }
  virtual void Stop() {}
  virtual int32_t OpenDriver() { return 1; }
  virtual void CloseDriver() {}
  virtual void ReportError(uint32_t) {}
  // The out values are left untouched: there is no medium.
  virtual int32_t TrackCount(uint32_t*) { return 0; }
  virtual int32_t MediaPresent() { return 0; }
  virtual int32_t GetMediaLength(uint32_t*) { return 0; }
  virtual void Poll() {}
  virtual void SetPollInterval(uint32_t ms) { mPollInterval = ms; }
  virtual uint32_t GetPollInterval() { return mPollInterval; }
  virtual void SetRestartInterval(uint32_t ms) { mRestartInterval = ms; }
  virtual uint32_t GetRestartInterval() { return mRestartInterval; }
  virtual void SetVolume(int32_t) {}
  virtual int32_t GetVolume(int32_t*) { return 0; }
  virtual void SetPollingCallbackMessage(int32_t message) { mPendingMessage = message; }
  virtual void SetPollingCallback(PollingProc proc) { mPollingProc = proc; }
  // Removes the procedure when 'proc' is null or the installed one.
  virtual void ClearPollingCallback(PollingProc proc);
  // Writes the installed procedure; answers whether one is installed.
  virtual int32_t GetPollingCallback(PollingProc* out);
  virtual int32_t _DoPollingCallback(int32_t message, uint32_t a, uint32_t b);
  // Delivers the pending message (only message 1 calls the procedure).
  virtual int32_t _DoPollingCallback();

 private:
  uint32_t mPollInterval = 2000;
  uint32_t mRestartInterval = 2000;
  int32_t mPendingMessage = 0;
  PollingProc mPollingProc = nullptr;

  static ZVCDAudio* sgCDAudio;
  static int32_t enabled;
};
