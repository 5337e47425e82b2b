#pragma once
// The movie player of the setup menus and the version text.
//
// One movie at a time, opened from "movies/<id>.mpg" through the file
// system and handed to the decoder (gs_moviedecoder.h) with the screen
// surface. A boxed movie plays 260 x 260 inside a menu: the decoder draws it
// onto the screen under video_mutex and reports each frame to the frame
// procedure, which copies that area into the play surface so the
// interface's own redraws keep the picture. A full-window movie draws onto
// the screen alone. When the mixer is open and the platform sound started,
// the movie's sound replaces the music through the mixer's music hook.
//
// Ownership: the player owns the movie and its file handle from
// GS_InitMovie until GS_Movie_Close (or the next GS_InitMovie), which stops
// the decoder, gives the music back and frees both.
//
// Threads: everything here is called on the game thread; the frame
// procedure runs on the decoder's thread and touches the two surfaces only
// with video_mutex held. While a boxed movie is open, the interface pass
// holds the same mutex while it draws into the play surface
// (GS_MovieDrawLock), so a frame copy never meets half a redraw.

#include <cstdint>

#include "zvstring.h"

class ZVPict;

// Opens and starts the movie; the two unnamed arguments are not read. The
// answer is 0 whatever happens: a missing or unreadable file is skipped
// without a word.
int32_t GS_InitMovie(uint32_t movieID, int32_t, bool, int32_t x, int32_t y, bool boxed);
// 1: the menus poll only after a nonzero GS_InitMovie, which never comes.
int32_t GS_PollMovie(ZVPict* picture);
// Stops and frees the current movie, if any, and unhooks its sound.
void GS_Movie_Close(ZVPict* picture);
void GS_Movie_Pause();
void GS_Movie_Resume();
// True while a boxed movie is open.
bool GS_MovieIsBoxed();

// Holds video_mutex for its lifetime while a boxed movie is open (and the
// mutex exists); otherwise nothing. For the interface pass's drawing.
class GS_MovieDrawLock {
 public:
  GS_MovieDrawLock();
  ~GS_MovieDrawLock();
  GS_MovieDrawLock(const GS_MovieDrawLock&) = delete;
  GS_MovieDrawLock& operator=(const GS_MovieDrawLock&) = delete;

 private:
  bool mHeld;
};

// The version text: strLinuxVersionString.
ZVString VersionString();

// The cinematic library ("cinedata3.dat" when gCinematicVrkNumber is set,
// else "cinedata2.dat"), from the local data folder, else the CD's. True
// when it is open. Nothing in the game calls these.
bool GS_Movie_OpenCinematicVRK();
void GS_Movie_CloseCinematicVRK();

// Operations of the other editions' intro movies and stills: they do
// nothing here, and nothing calls them.
void GS_PlayMovie(uint32_t movieID);
void GS_ShowStill(uint32_t stillID);
void GS_RestoreDisplayMode();
void GS_DisplayIntroMovies();

// Set when a display-mode switch went to 640 x 480 full screen.
extern int32_t gbLinuxRestoreMode;
