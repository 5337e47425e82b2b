#pragma once
// GS_MovieDecoder: the seam between the movie player (gs_movie.h) and the
// MPEG decoder library, SMPEG. One method per SMPEG function the player
// calls, with the same arguments and answers; the default forwards to
// SMPEG. The project has no MPEG writer, so tests install a stand-in that
// decodes nothing and reports what it was asked
// (testsupport/fake_moviedecoder.h); real playback is looked at by hand.
//
// The installed object is used from the game thread; the feed procedure
// (AudioFeed) runs on the mixer's audio thread and the display callback on
// the decoder's own thread. Installing is done while no movie is open.

#include <SDL.h>
#include <smpeg.h>

class GS_MovieDecoder {
 public:
  // What the mixer's music hook calls: SMPEG_playAudioSDL's shape.
  using AudioFeedProc = void (*)(void* movie, Uint8* stream, int length);

  virtual ~GS_MovieDecoder() = default;

  virtual SMPEG* NewDescr(int file, SMPEG_Info* info, int sdlAudio);
  // The decoder's error text, or null when the movie is usable.
  virtual const char* Error(SMPEG* movie);
  virtual void Delete(SMPEG* movie);
  virtual void SetDisplay(SMPEG* movie, SDL_Surface* surface, SDL_mutex* surfaceLock,
                          SMPEG_DisplayCallback callback);
  virtual void Scale(SMPEG* movie, int scale);
  virtual void ScaleXY(SMPEG* movie, int width, int height);
  virtual void Move(SMPEG* movie, int x, int y);
  virtual void EnableAudio(SMPEG* movie, int enable);
  virtual int WantedSpec(SMPEG* movie, SDL_AudioSpec* wanted);
  virtual void ActualSpec(SMPEG* movie, SDL_AudioSpec* spec);
  virtual void Play(SMPEG* movie);
  virtual void Pause(SMPEG* movie);
  virtual void Stop(SMPEG* movie);
  // The procedure that fills the mixer's music stream from a movie.
  virtual AudioFeedProc AudioFeed();
};

// The installed decoder (SMPEG unless a test installed another).
GS_MovieDecoder* GS_MovieDecoder_Get();
// Installs a decoder the caller keeps alive; null goes back to SMPEG.
void GS_MovieDecoder_Install(GS_MovieDecoder* decoder);
