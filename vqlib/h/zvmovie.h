#pragma once
// The movie framework: ZVMovie, the abstract movie with its play state,
// size, target offport and subtitles, and ZVMovieManager, the singleton
// with a registry of up to five movie kinds (open procedure, shutdown
// procedure, file extension) that opens movies by kind or by extension and
// owns the dirty-rectangle list movie drawing updates.
//
// No movie kind is registered by this system: every Open answers none until
// a kind is registered. The registry is file-static and cleared when a
// manager is made.
//
// Subtitles come from a string table: string 0 is the header "placement
// (0 below the picture, 1 above), unused, band height, font" (the font a
// decimal ID or up to four characters, first character lowest); then per
// subtitle k string 2k + 1 holds "first frame, last frame, four placement
// values" and string 2k + 2 its text.
//
// A movie belongs to whoever opened it and ends with Close. The manager
// lives from the first Instance until Shutdown. Game thread only.

#include <cstdint>

class URectList;
class ZVFont;
class ZVMovie;
class ZVOffport;
class ZVStrTbl;

// One subtitle (32 bytes, from the memory pool); a table ends with an entry
// whose flag is 0.
struct ZVMovieSubTitle {
  int32_t inUse;
  int32_t values[4];  // placement values for the movie kind
  int32_t firstFrame;
  int32_t lastFrame;
  int32_t textIndex;  // of the text in the string table
};
static_assert(sizeof(ZVMovieSubTitle) == 32);

struct ZVMovieSubTitleDisplay {
  ZVFont* font = nullptr;
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // the subtitle band
  ZVMovieSubTitle* table = nullptr;
  ZVMovieSubTitle* current = nullptr;
  ZVStrTbl* strings = nullptr;
};

class ZVMovie {
 public:
  enum STATE : int32_t { kUninitialized = 0, kStopped = 1, kPaused = 2, kPlaying = 3 };

  explicit ZVMovie(int32_t type) : mType(type) {}
  // Gives back the subtitles.
  virtual ~ZVMovie();
  ZVMovie(const ZVMovie&) = delete;
  ZVMovie& operator=(const ZVMovie&) = delete;

  virtual bool CanPlay() const { return mState == kStopped || mState == kPaused; }
  virtual bool CanStop() const { return mState == kPaused || mState == kPlaying; }
  virtual bool CanPause() const { return mState == kStopped || mState == kPlaying; }
  virtual int32_t GetState() const { return mState; }
  virtual uint32_t GetFlags() const { return mFlags; }
  virtual void SetFlags(uint32_t bits) { mFlags |= bits; }
  virtual void ClearFlags(uint32_t bits) { mFlags &= ~bits; }
  virtual bool IsInitialized() const { return mState != kUninitialized; }
  virtual bool IsPlaying() const { return mState == kPlaying; }
  virtual bool IsPaused() const { return mState == kPaused; }
  virtual bool Show(bool) { return true; }
  virtual int32_t GetCurrentFrame() { return 0; }
  virtual bool DrawFrame() { return false; }
  // The movie kind draws.
  virtual bool DrawCurrentSubTitle() { return true; }
  // True when the subtitle of the current frame changed (redraw it).
  virtual bool UpdateSubTitle();
  // Loads the string table of that ID from any library and builds the table.
  virtual void SetupSubTitles(uint32_t stringTableID);
  virtual void DisposeSubTitles();
  // Destroys the movie.
  virtual bool Close();
  virtual bool AbortStop() { return Stop(); }
  virtual bool Stop();
  virtual bool Pause(bool on);

  // ---- what every movie kind provides
  virtual bool GetMovieSize(int32_t* width, int32_t* height) = 0;
  virtual bool ChangeState(int32_t state) = 0;
  // Kind-specific operations the framework never calls.
  virtual bool Play() = 0;
  virtual bool Rewind() = 0;
  virtual bool Idle() = 0;

  int32_t GetType() const { return mType; }
  int32_t GetHeight() const { return mHeight; }
  int32_t GetWidth() const { return mWidth; }
  int32_t GetLoopCount() const { return mLoopCount; }
  ZVOffport* GetOffport() const { return mOffport; }
  void SetOffport(ZVOffport* o) { mOffport = o; }
  // The first subtitle whose frames include frame, or none.
  ZVMovieSubTitle* FindSubTitle(int32_t frame) const;
  void BuildSubTitleTable();
  const ZVMovieSubTitleDisplay& GetSubTitleDisplay() const { return mSubTitles; }

 protected:
  int32_t mType;
  int32_t mState = kUninitialized;
  int32_t mReserved = 0;
  int32_t mHeight = 0;
  int32_t mWidth = 0;
  uint32_t mFlags = 0;
  int32_t mLoopCount = 0;
  ZVOffport* mOffport = nullptr;
  ZVMovieSubTitleDisplay mSubTitles;
};

using ZVMovieOpenProc = ZVMovie* (*)(const char* name, int32_t openMode, int32_t kind, int32_t argument);
using ZVMovieShutdownProc = bool (*)();

class ZVMovieManager {
 public:
  static constexpr int32_t kKinds = 5;

  static ZVMovieManager* Instance();
  // Deletes the current manager and installs the given one (none allowed).
  static void SetInstance(ZVMovieManager* manager);
  static void Shutdown() { SetInstance(nullptr); }

  // Clears the registry.
  ZVMovieManager();
  // Calls the shutdown procedure of every registered kind; destroys an own
  // list.
  virtual ~ZVMovieManager();
  ZVMovieManager(const ZVMovieManager&) = delete;
  ZVMovieManager& operator=(const ZVMovieManager&) = delete;

  // Kind 0 picks the kind by the name's extension (kinds 1 to 4, ignoring
  // case). None for an unknown extension or kind, or a kind without an
  // open procedure.
  virtual ZVMovie* Open(const char* name, int32_t openMode, int32_t kind, int32_t argument);
  // False for an index above 4. The extension keeps at most 3 characters.
  virtual bool RegisterMovieType(int32_t index, ZVMovieOpenProc open, ZVMovieShutdownProc shutdown,
                                 const char* extension);
  // A list given is used, not owned; none makes an own list over the
  // primary offport (640 × 480 without one).
  virtual void SetUpdateRectList(URectList* list);
  virtual URectList* GetUpdateRectList() { return mList; }

 private:
  int32_t mOwnsList = 0;
  URectList* mList = nullptr;
};
