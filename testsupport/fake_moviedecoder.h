#pragma once
// FakeMovieDecoder: a stand-in for SMPEG behind the movie decoder seam
// (gs_moviedecoder.h). It decodes nothing: it hands out one movie object,
// fills the information record as the test says and records every call,
// so tests see how the player set the movie up and tore it down. Its
// sound feed fills the stream with kFeedByte and counts the calls.
//
//   FakeMovieDecoder decoder;
//   GS_MovieDecoder_Install(&decoder);   // before a movie opens
//   ...
//   GS_MovieDecoder_Install(nullptr);    // after it is closed
//
// A test may call the display callback (Display) from a thread of its own
// as the decoder's video thread would. Header only.

#include <SDL.h>
#include <smpeg.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "gs_moviedecoder.h"

class FakeMovieDecoder : public GS_MovieDecoder {
 public:
  static constexpr Uint8 kFeedByte = 0x5A;

  // ---- what the next movie is (set before it opens)
  bool opens = true;        // NewDescr makes a movie
  bool hasAudio = true;     // the information record's first field
  bool reportsError = false;  // Error names a fault

  // ---- the seam
  SMPEG* NewDescr(int file, SMPEG_Info* info, int sdlAudio) override {
    Note("new");
    lastFile = file;
    lastSdlAudio = sdlAudio;
    if (!opens) return nullptr;
    if (info) info->has_audio = hasAudio ? 1 : 0;
    ++made;
    mAlive = true;
    return Movie();
  }
  const char* Error(SMPEG*) override { return reportsError ? "fake decoder error" : nullptr; }
  void Delete(SMPEG* movie) override {
    Note("delete");
    if (movie == Movie()) mAlive = false;
    ++deleted;
  }
  void SetDisplay(SMPEG*, SDL_Surface* surface, SDL_mutex* lock, SMPEG_DisplayCallback callback) override {
    Note("setdisplay");
    displaySurface = surface;
    displayLock = lock;
    displayCallback = callback;
  }
  void Scale(SMPEG*, int s) override { scale = s; }
  void ScaleXY(SMPEG*, int w, int h) override {
    scaleWidth = w;
    scaleHeight = h;
  }
  void Move(SMPEG*, int x, int y) override {
    moveX = x;
    moveY = y;
  }
  void EnableAudio(SMPEG*, int enable) override { audioEnabled.push_back(enable); }
  int WantedSpec(SMPEG*, SDL_AudioSpec* wanted) override {
    wanted->freq = 44100;
    wanted->format = AUDIO_S16LSB;
    wanted->channels = 1;
    return 1;
  }
  void ActualSpec(SMPEG*, SDL_AudioSpec* spec) override {
    actualSpec = *spec;
    ++actualSpecs;
  }
  void Play(SMPEG*) override { Note("play"); }
  void Pause(SMPEG*) override { Note("pause"); }
  void Stop(SMPEG*) override { Note("stop"); }
  AudioFeedProc AudioFeed() override { return &Feed; }

  // ---- test controls
  SMPEG* Movie() { return reinterpret_cast<SMPEG*>(&mToken); }
  bool Alive() const { return mAlive; }
  // One frame reported as the decoder's thread would; false without a
  // callback.
  bool Display(int x, int y, unsigned w, unsigned h) {
    if (!displayCallback) return false;
    displayCallback(displaySurface, x, y, w, h);
    return true;
  }
  std::string Calls() const {
    std::string all;
    for (const std::string& c : mCalls) all += (all.empty() ? "" : " ") + c;
    return all;
  }

  int lastFile = -1;
  int lastSdlAudio = -1;
  int made = 0;
  int deleted = 0;
  SDL_Surface* displaySurface = nullptr;
  SDL_mutex* displayLock = nullptr;
  SMPEG_DisplayCallback displayCallback = nullptr;
  int scale = 0, scaleWidth = 0, scaleHeight = 0;
  int moveX = 0, moveY = 0;
  std::vector<int> audioEnabled;
  SDL_AudioSpec actualSpec{};
  int actualSpecs = 0;
  // Feed calls, and the movie the last one read from.
  static inline std::atomic<int> feeds{0};
  static inline std::atomic<void*> fedFrom{nullptr};

 private:
  static void Feed(void* movie, Uint8* stream, int length) {
    ++feeds;
    fedFrom = movie;
    if (stream && length > 0) std::memset(stream, kFeedByte, static_cast<size_t>(length));
  }
  void Note(const char* call) { mCalls.emplace_back(call); }

  char mToken = 0;
  bool mAlive = false;
  std::vector<std::string> mCalls;
};
