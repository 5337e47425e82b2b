#pragma once
// Two small value types that text boxes (gltextbox.h) and dialog items use
// to lay out and colour text:
//   ZVTabStopList           where a tab moves the pen: explicit positions
//                           first, then a regular interval, then the
//                           process-wide default interval;
//   ZVTextStreamAttribList  the style runs of a text, sorted by character
//                           position: each run (ZVTextStreamAttrib) gives
//                           the foreground, background and font identifier
//                           from its position up to the next run.
// Colours are colour words: bit 31 set is RGB 0x80RRGGBB, otherwise a
// palette index in the low 8 bits.
//
// Ownership: a tab-stop list owns its stops, a run list its runs (copies
// are deep). The default interval is process-wide. Game thread only.

#include <cstdint>
#include <memory>
#include <vector>

class obstream;

class ZVTabStopList {
 public:
  // The default interval the global default starts with.
  static constexpr int32_t kDefaultInterval = 8;

  // Interval 8, no explicit stops.
  ZVTabStopList() = default;
  explicit ZVTabStopList(long interval) : mInterval(static_cast<int32_t>(interval)) {}
  ZVTabStopList(const ZVTabStopList& other) = default;
  ZVTabStopList& operator=(const ZVTabStopList& other) = default;

  // The first explicit stop greater than x; without one, with an interval
  // i > 0 the next multiple of i after x, with i < 0 x itself, with i = 0
  // the global default's next stop. A stop equal to x is not next.
  int32_t NextTabStop(int32_t x) const;
  // Adds a position unless present; stops stay unique and ascending.
  void Add(int32_t position);
  void Remove(int32_t position);
  int32_t GetCount() const { return static_cast<int32_t>(mStops.size()); }
  // Stop index (ascending), or 0 outside 0 to count - 1.
  int32_t Get(int32_t index) const;

  // > 0: stops at its multiples; 0: the global default applies; < 0: no
  // regular stops.
  int32_t GetInterval() const { return mInterval; }
  void SetInterval(int32_t interval) { mInterval = interval; }

  // With the global default d: (x / d + 1) × d (integer division); with
  // d = 0 x itself.
  static int32_t GetNextGlobalTabStop(int32_t x);
  static void SetGlobalTabStop(int32_t interval) { _sgDefaultTabStop = interval; }
  static int32_t GetGlobalTabStop() { return _sgDefaultTabStop; }

  // The dialog text form: "\tTABSTOP <interval>\r\n", then one
  // "\tTABSTOP <stop>\r\n" line per explicit stop, which the dialog text
  // reader gives back to SetTabStop in order (the first line sets the
  // interval, the others add stops). Stops at the first stream error;
  // answers the stream's error code.
  int32_t SerializeToText(obstream& out) const;

 private:
  int32_t mInterval = kDefaultInterval;
  std::vector<int32_t> mStops;

  static int32_t _sgDefaultTabStop;
};

struct ZVTextAttrib {
  uint32_t foreColor = 0;
  uint32_t backColor = 255;  // palette index 255: no background
  uint32_t fontID = 0;
  int32_t reserved = 0;  // kept at 0
};

// A run: its attributes apply from pos up to the next run's position.
struct ZVTextStreamAttrib : ZVTextAttrib {
  int32_t pos = 0;
};

class ZVTextStreamAttribList {
 public:
  ZVTextStreamAttribList() = default;
  ZVTextStreamAttribList(const ZVTextStreamAttribList& other) { *this = other; }
  // Drops the own runs, then copies each run of the other list.
  ZVTextStreamAttribList& operator=(const ZVTextStreamAttribList& other);

  int32_t GetCount() const { return static_cast<int32_t>(mRuns.size()); }
  // Run index, or null outside 0 to count - 1.
  ZVTextStreamAttrib* Get(int32_t index) const;
  void Clear() { mRuns.clear(); }

  // "Iterators" are run indices; the count is the end.
  // The last run whose position is not above pos; index 0 (the first
  // run, or the end of an empty list) when every run starts after pos.
  int32_t FindPosIterator(int32_t pos) const;
  // Text inserted at p: every run starting after p moves up by n.
  void PushPos(int32_t p, int32_t n);
  // Text [p, p + n) removed: runs inside it move to p, runs after it move
  // down by n, and where runs then share a position only the last of them
  // stays (it is the one that applies to the text that remains).
  void PopPos(int32_t p, int32_t n);
  // That colour in every run.
  void SetFontForeColor(uint32_t colour);
  void SetFontBackColor(uint32_t colour);
  // After the run at `from` got new colours: let it reach `to`, moving or
  // deleting the runs between (the text box's steps; see the source).
  void ResetRange(int32_t from, int32_t to);
  // A copy of run before index `at` (appended at or past the end); `at`
  // becomes the new run's index. The caller keeps the list sorted.
  void InsertAt(int32_t& at, const ZVTextStreamAttrib& run);
  void Append(const ZVTextStreamAttrib& run);
  void Remove(int32_t index);
  // Does nothing (runs are never merged).
  void Collapse() {}

 private:
  std::vector<std::unique_ptr<ZVTextStreamAttrib>> mRuns;
};
