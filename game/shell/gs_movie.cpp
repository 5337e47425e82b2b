#include "gs_movie.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "ge_datapaths.h"
#include "ge_playdata.h"
#include "gs_moviedecoder.h"
#include "gs_prefs.h"
#include "urectlist.h"
#include "zvdialogmanager.h"
#include "zverror.h"
#include "zvfilesystem.h"
#include "zvidstr.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvlinuxglobals.h"
#include "zvlinuxoffport.h"
#include "zvlinuxsnd.h"
#include "zvmixer.h"

int32_t gbLinuxRestoreMode = 0;

namespace {

constexpr int32_t kBoxSize = 260;
// A full-window movie is drawn at this size whatever the window's.
constexpr int kWindowWidth = 800, kWindowHeight = 600;
// The decoder's sound is resampled to the rate the sound manager opens at.
constexpr int kMovieAudioRate = 22050;

struct Movie {
  SMPEG* movie = nullptr;
  GS_MovieDecoder* decoder = nullptr;  // the one that made it frees it
  int32_t file = -1;
  bool hooked = false;  // its sound feeds the mixer's music hook
};
Movie sMovie;
// Read by the frame procedure on the decoder's thread.
std::atomic<int> sBoxed{0};

ZVLibHeader* sCinematics = nullptr;

SDL_Surface* PlaySurface() {
  auto* play = dynamic_cast<ZVLinuxOffport*>(gPlayOffport);
  return play != nullptr ? play->GetSurface() : nullptr;
}

bool SameLayout(const SDL_Surface* a, const SDL_Surface* b) {
  const SDL_PixelFormat* fa = a->format;
  const SDL_PixelFormat* fb = b->format;
  return fa->BytesPerPixel == fb->BytesPerPixel && fa->Rmask == fb->Rmask && fa->Gmask == fb->Gmask &&
         fa->Bmask == fb->Bmask && fa->BytesPerPixel > 1;
}

// The area (on the screen) copied to the same place of the play surface,
// cut to it; the caller holds video_mutex. Rows of the same layout are copied
// as they are (the play surface takes the screen's format), others through
// SDL's conversion.
void CopyToPlay(SDL_Surface* screen, SDL_Surface* play, int32_t x, int32_t y, int32_t w, int32_t h) {
  const int64_t left = x, top = y;
  const int64_t right = std::min<int64_t>(int64_t{x} + w, play->w);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + h, play->h);
  if (right <= left || bottom <= top) return;
  if (SameLayout(screen, play) && screen->pixels != nullptr && play->pixels != nullptr) {
    const size_t bpp = screen->format->BytesPerPixel;
    const size_t bytes = static_cast<size_t>(right - left) * bpp;
    for (int64_t row = top; row < bottom; ++row) {
      const auto* from = static_cast<const Uint8*>(screen->pixels) + row * screen->pitch + left * bpp;
      auto* to = static_cast<Uint8*>(play->pixels) + row * play->pitch + left * bpp;
      std::memcpy(to, from, bytes);
    }
  } else {
    SDL_Rect r{static_cast<Sint16>(left), static_cast<Sint16>(top), static_cast<Uint16>(right - left),
               static_cast<Uint16>(bottom - top)};
    SDL_Rect to = r;
    SDL_BlitSurface(screen, &r, play, &to);
  }
  ZVLinuxOffport_Update(play, static_cast<int32_t>(left), static_cast<int32_t>(top),
                        static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top));
}

// The decoder's report of a drawn frame (its thread): the screen shows it,
// and the play surface keeps it for the interface's redraws.
void FrameProc(SDL_Surface* screen, int x, int y, unsigned int w, unsigned int h) {
  if (sBoxed.load() == 0 || video_mutex == nullptr || screen == nullptr) return;
  // Cut to the screen: the decoder's area is not trusted to lie on it.
  const int64_t left = std::max(x, 0), top = std::max(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + w, screen->w);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + h, screen->h);
  if (right <= left || bottom <= top) return;
  const auto l = static_cast<int32_t>(left), t = static_cast<int32_t>(top);
  const auto cw = static_cast<int32_t>(right - left), ch = static_cast<int32_t>(bottom - top);
  {
    ZVVideoLock lock;
    ZVLinuxOffport_Update(screen, l, t, cw, ch);
  }
  ZVVideoLock lock;
  if (SDL_Surface* play = PlaySurface()) CopyToPlay(screen, play, l, t, cw, ch);
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

int32_t GS_InitMovie(uint32_t movieID, int32_t, bool, int32_t x, int32_t y, bool boxed) {
  // Only one movie plays: an earlier one would keep drawing and hold the music.
  GS_Movie_Close(nullptr);

  char id[16];
  char name[32];
  std::snprintf(name, sizeof(name), "movies/%s.mpg", ZVIDToStr(movieID, id));
  ZVFileSystem* files = ZVFileSystem::Instance();
  const int32_t file = files->Open(ZVString(name), 0);
  if (file < 0) return 0;

  GS_MovieDecoder* decoder = GS_MovieDecoder_Get();
  SMPEG_Info info;
  std::memset(&info, 0, sizeof(info));
  SMPEG* movie = decoder->NewDescr(file, &info, 0);
  if (movie == nullptr || decoder->Error(movie) != nullptr) {
    if (movie != nullptr) decoder->Delete(movie);
    files->Close(file);
    return 0;
  }
  sMovie = Movie{movie, decoder, file, false};

  SDL_Surface* screen = SDL_GetVideoSurface();
  if (boxed) {
    if (screen != nullptr) decoder->SetDisplay(movie, screen, video_mutex, FrameProc);
    if (URectList* dirty = ZVDialogManager::Instance()->GetUpdateRectList()) {
      const ZVLRect box{x, y, Clamp32(int64_t{x} + kBoxSize), Clamp32(int64_t{y} + kBoxSize)};
      dirty->Add(&box, gDrawPage);
    }
    decoder->Scale(movie, 1);
    decoder->ScaleXY(movie, kBoxSize, kBoxSize);
    decoder->Move(movie, x, y);
    sBoxed = 1;
  } else {
    if (screen != nullptr) decoder->SetDisplay(movie, screen, nullptr, nullptr);
    sBoxed = 0;
    if (gbLinuxFullscreen == 0) {
      if (screen != nullptr) {
        {
          ZVVideoLock lock;
          SDL_FillRect(screen, nullptr, 0);
        }
        ZVLinuxOffport_Update(screen, 0, 0, screen->w, screen->h);
      }
      decoder->ScaleXY(movie, kWindowWidth, kWindowHeight);
    }
  }

  decoder->EnableAudio(movie, 0);
  ZVMixer* mixer = ZVMixer_Get();
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (info.has_audio != 0 && mixer->QuerySpec(&rate, &format, &channels) != 0) {
    SDL_AudioSpec spec;
    std::memset(&spec, 0, sizeof(spec));
    decoder->WantedSpec(movie, &spec);
    spec.freq = kMovieAudioRate;
    spec.format = format;
    spec.channels = static_cast<Uint8>(channels);
    decoder->ActualSpec(movie, &spec);
    if (gbLinuxSoundInitialized != 0) {
      decoder->EnableAudio(movie, 1);
      mixer->HookMusic(decoder->AudioFeed(), movie);
      sMovie.hooked = true;
    }
  }
  decoder->Play(movie);
  return 0;
}

int32_t GS_PollMovie(ZVPict*) { return 1; }

void GS_Movie_Close(ZVPict*) {
  if (sMovie.movie == nullptr) return;
  const Movie m = sMovie;
  sMovie = Movie{};
  // The frame procedure stops copying first: the decoder's thread may still
  // deliver a frame while it is told to stop.
  sBoxed = 0;
  m.decoder->Stop(m.movie);
  // Once the hook is gone the audio thread no longer reads the movie.
  if (m.hooked) ZVMixer_Get()->HookMusic(nullptr, nullptr);
  m.decoder->Delete(m.movie);
  ZVFileSystem::Instance()->Close(m.file);
}

void GS_Movie_Pause() {
  if (sMovie.movie != nullptr) sMovie.decoder->Pause(sMovie.movie);
}

void GS_Movie_Resume() {
  if (sMovie.movie != nullptr) sMovie.decoder->Play(sMovie.movie);
}

bool GS_MovieIsBoxed() { return sMovie.movie != nullptr && sBoxed.load() != 0; }

GS_MovieDrawLock::GS_MovieDrawLock() : mHeld(GS_MovieIsBoxed() && video_mutex != nullptr) {
  if (mHeld) SDL_mutexP(video_mutex);
}

GS_MovieDrawLock::~GS_MovieDrawLock() {
  if (mHeld) SDL_mutexV(video_mutex);
}

ZVString VersionString() { return ZVString(strLinuxVersionString); }

bool GS_Movie_OpenCinematicVRK() {
  if (sCinematics != nullptr) return true;
  const ZVString name(gCinematicVrkNumber != 0 ? "cinedata3.dat" : "cinedata2.dat");
  ZVString local;
  MakeLocalDataPath(name, &local);
  ZVLibManager* libraries = ZVLibManager::Instance();
  sCinematics = libraries->AddLibrary(local);
  if (sCinematics != nullptr) return true;
  ZVString shown(local);
  shown.toUTF8();
  WriteErrLog("Failed to find cinematics: couldn't load data file %s\r\n", shown.data());
  if (GS_SetupCDPath() != 0) {
    ZVString cd;
    MakeCDDataPath(name, &cd);
    sCinematics = libraries->AddLibrary(cd);
  } else {
    WriteErrLog("Failed to find CD\r\n");
  }
  if (sCinematics == nullptr) WriteErrLog("Failed to find cinematics: couldn't load data file %s\r\n", shown.data());
  return sCinematics != nullptr;
}

void GS_Movie_CloseCinematicVRK() {
  if (sCinematics == nullptr) return;
  ZVLibManager::Instance()->RemoveLibrary(sCinematics);
  sCinematics = nullptr;
}

void GS_PlayMovie(uint32_t) {}
void GS_ShowStill(uint32_t) {}
void GS_RestoreDisplayMode() {}
void GS_DisplayIntroMovies() {}
