// Subtitle tables: any "STRT" resource set up as a movie's subtitles, then
// asked for the subtitle of a run of frames.
#include "picture_fuzz_common.h"
#include "zvmovie.h"

namespace {

class Movie : public ZVMovie {
 public:
  Movie() : ZVMovie(1) { mWidth = 320, mHeight = 200, mState = kStopped; }
  int32_t GetCurrentFrame() override { return frame; }
  bool GetMovieSize(int32_t* w, int32_t* h) override {
    *w = 320, *h = 200;
    return true;
  }
  bool ChangeState(int32_t s) override {
    mState = s;
    return true;
  }
  bool Play() override { return true; }
  bool Rewind() override { return true; }
  bool Idle() override { return true; }
  int32_t frame = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  picfuzz::SetUpOnce();
  ZVLibManager_InitCommonProcessing();
  ZVLibBuilder b;
  b.AddEntry(ZVMakeID("STRT"), 7, "subs", data, size);
  if (b.WriteFile("subs.vrk") != 0) return 0;
  if (!ZVLibManager::Instance()->AddLibrary("subs.vrk")) __builtin_trap();
  {
    Movie m;
    m.SetupSubTitles(7);
    for (int32_t f = -2; f < 200; f += 3) {
      m.frame = f;
      m.UpdateSubTitle();
      if (ZVMovieSubTitle* e = m.FindSubTitle(f))
        if (e->firstFrame > f || e->lastFrame < f || !e->inUse) __builtin_trap();
    }
    m.SetupSubTitles(7);  // again: the first table is given back
  }
  ZVLibManager::SetInstance(nullptr);
  return 0;
}
