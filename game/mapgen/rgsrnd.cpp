#include "rgsrnd.h"

#include <cstddef>

namespace {
// Constant-initialised, so a draw pays no guard and no call for the hook:
// the generator draws once per cell and selection.
struct Hook {
  int32_t draws = 0;
  size_t next = 0;  // the first answer not yet given
  std::vector<int32_t> answers;
};
constinit Hook theHook;
}  // namespace

int32_t RGSRandom::RandomN(int32_t n) {
  ++theHook.draws;
  int32_t value = GLRandom::RandomN(n);
  if (theHook.next < theHook.answers.size()) value = theHook.answers[theHook.next++];
  return value;
}

RGSRandom& RGSRnd() {
  static RGSRandom stream = [] {
    RGSRandom s;
    s.Seed(0);
    return s;
  }();
  return stream;
}

int32_t RGSRnd_DrawCount() { return theHook.draws; }

void RGSRnd_ScriptAnswers(const std::vector<int32_t>& answers) {
  theHook.answers.erase(theHook.answers.begin(), theHook.answers.begin() + static_cast<std::ptrdiff_t>(theHook.next));
  theHook.next = 0;
  theHook.answers.insert(theHook.answers.end(), answers.begin(), answers.end());
}

void RGSRnd_ResetTestHook() {
  theHook.draws = 0;
  theHook.next = 0;
  theHook.answers.clear();
}
