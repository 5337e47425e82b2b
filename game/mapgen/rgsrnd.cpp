#include "rgsrnd.h"

#include <deque>

namespace {
struct Hook {
  int32_t draws = 0;
  std::deque<int32_t> answers;
};
Hook& TheHook() {
  static Hook hook;
  return hook;
}
}  // namespace

int32_t RGSRandom::RandomN(int32_t n) {
  Hook& hook = TheHook();
  ++hook.draws;
  int32_t value = GLRandom::RandomN(n);
  if (!hook.answers.empty()) {
    value = hook.answers.front();
    hook.answers.pop_front();
  }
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

int32_t RGSRnd_DrawCount() { return TheHook().draws; }

void RGSRnd_ScriptAnswers(const std::vector<int32_t>& answers) {
  TheHook().answers.insert(TheHook().answers.end(), answers.begin(), answers.end());
}

void RGSRnd_ResetTestHook() {
  TheHook().draws = 0;
  TheHook().answers.clear();
}
