#pragma once
// GE_MusicManager: the engine's background music. It keeps a numbered list
// of tracks (entry 1 is element 0), plays a track by number, holds one
// queued request for the next Poll, stops the music, sets the music volume
// and decides what follows the end of a track: without a stop-callback
// script the track starts again; with one, that script runs with the track
// number and may queue the next track.
//
// A track entry of digits only ("0012") names a CD track by its value; any
// other entry names a file that the platform plays from its music folder
// (linux_play_music). An entry that would leave that folder (a ".." part or
// a leading "/" or "\") is logged and not played.
//
// Track list file: 8-bit text, one entry a line. Spaces, commas, tabs and
// line ends before an entry are skipped; the entry runs to the end of its
// line, trailing blanks included; double quotes are dropped and a
// backslash is an ordinary character. Reading stops at the end of the file
// or at an entry that comes out empty (a line of quotes only). Entries are
// appended: a second read adds them again.
//
// Ownership: one manager, made on first use of Instance(); SetInstance
// installs another (deleting the old one) and DeleteInstance drops it.
// Neither stops the music. Threads: the game thread only. The end of a
// music file reaches the manager on that thread too, as the platform
// delivers it from ZVLinuxSnd_DeliverFinished, so the replay and the script
// run never meet the game's own use of the manager or the script engine.

#include <cstdint>

#include "rw/tvordvec.h"
#include "zvstring.h"

class ibstream;
class ZVSndBuffer;

class GE_MusicManager {
 public:
  // The CD's polling procedure: (message, value, unused) -> answer.
  using CDAudioStoppedProc = int32_t (*)(int32_t message, uint32_t value, uint32_t unused);
  using DigitalAudioStoppedProc = int32_t (*)(ZVSndBuffer* buffer);

  // ReadTrackList(const ZVString&) when the file does not open.
  static constexpr int32_t kErrFileNotOpen = 110;

  // ---- the singleton
  static GE_MusicManager* Instance();
  // Deletes the current manager (if any) and installs this one (null: none).
  static void SetInstance(GE_MusicManager* manager);
  static void DeleteInstance();

  // Gives the CD's polling procedure and the digital-audio procedure their
  // defaults (CDAudio_CallbackProc, DigitalAudio_StoppedCallback).
  GE_MusicManager();
  // Does not stop the music.
  virtual ~GE_MusicManager();
  GE_MusicManager(const GE_MusicManager&) = delete;
  GE_MusicManager& operator=(const GE_MusicManager&) = delete;

  // ---- playing
  // Plays the track: a CD track of a digit entry when a medium is present
  // (DeferredPlay with deferred), a file entry when the sound device is up
  // and the track is not the current one. Track -1 starts the current track
  // again; with no current track it does nothing. A request nothing took
  // falls back to the CD's own track of that number when the default-to-CD
  // flag is set and a medium is present. Afterwards the track is the
  // current track, whether anything played or not.
  virtual void Play(int32_t track, bool deferred);
  // Replaces any queued request; Poll plays it.
  virtual void Queue(int32_t track, bool deferred);
  // The current track; -1 when none.
  virtual int32_t GetCurrentlyRequestedTrack();
  // Stops the CD, the music file and the sounds of the music category (with
  // clearStoppedProcs, their stopped procedures do not run); the current
  // track becomes -1. A queued request stays.
  virtual void Stop(bool clearStoppedProcs);
  // The list's length; for an empty list with the default-to-CD flag set,
  // the CD's track count when it can tell; otherwise 0.
  virtual int32_t TrackCount();
  // Plays the queued request, if any, then polls the CD. Once per frame.
  virtual void Poll();
  // Percent onto the mixer's 0..128, limited.
  virtual void SetVolume(int32_t percent);
  // The mixer's music volume as percent 0..100; false (nothing written)
  // without an out pointer.
  virtual bool GetVolume(int32_t* percent);

  // ---- the track list
  virtual void SetTrackList(const RWTValOrderedVector<ZVString>& list);
  virtual void AppendTrackList(const RWTValOrderedVector<ZVString>& list);
  virtual RWTValOrderedVector<ZVString>& GetTrackList();
  // Appends the entries of the stream; answers its error code after the
  // read (the end-of-file code after a complete one).
  virtual int32_t ReadTrackList(ibstream& in);
  // Opens the file (platform form of the name); kErrFileNotOpen, with the
  // list left alone, when it does not open.
  virtual int32_t ReadTrackList(const ZVString& name);

  // ---- scripts
  // The script run when a track ends; empty: none (the track repeats).
  virtual void SetGPLMusicStoppedCallback(const ZVString& name);
  virtual const ZVString& GetGPLMusicStoppedCallback();
  // The scripts' last requested track, kept in saved games.
  virtual int32_t GetGPLLastPlayTrack();
  virtual void SetGPLLastPlayTrack(int32_t track);

  // ---- CD and end-of-track procedures
  virtual void DefaultToCDAudio(bool on);
  // Gives the CD its polling procedure; null gives CDAudio_CallbackProc.
  virtual void SetCDAudioStoppedCallback(CDAudioStoppedProc proc);
  // Stores the procedure; null stores DigitalAudio_StoppedCallback. Nothing
  // calls it: the end of a file arrives through the platform's music
  // finished procedure.
  virtual void SetDigitalAudioStoppedCallback(DigitalAudioStoppedProc proc);

  // Message 1 (a CD track ended): runs the stop-callback script with the
  // value and answers 1. Other messages: 0.
  static int32_t CDAudio_CallbackProc(int32_t message, uint32_t value, uint32_t unused);
  // Runs the stop-callback script with the current track; answers 1.
  static int32_t DigitalAudio_StoppedCallback(ZVSndBuffer* buffer);

 private:
  // Step 1 of Play: true when the request was handled.
  bool PlayEntry(int32_t track, bool deferred);
  // Runs the stop-callback script with the argument, when one is named and
  // script bytecode is loaded; false otherwise.
  bool RunStoppedScript(int32_t argument) const;

  int32_t mCurrentTrack = -1;
  RWTValOrderedVector<ZVString> mTrackList;
  int32_t mLastPlayTrack = -1;  // unset before the scripts' first request
  int32_t mQueuedTrack = -1;
  bool mQueuedDeferred = false;
  ZVString mStoppedCallback;
  bool mDefaultToCD = true;
};
