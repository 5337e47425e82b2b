// The installer keeps one process-wide log, and several fixtures start a
// fresh one without closing it. Every test of this program starts without
// a log, as it would in a process of its own: a log left over would be
// taken for the one a test expects to be missing, and a forked installer
// run would report it as leaked when it starts its own.
#include <gtest/gtest.h>

#include "install_log.h"

namespace {

class NoLogLeftBehind : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { log_free(log_current()); }
};

[[maybe_unused]] const bool kRegistered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new NoLogLeftBehind);
  return true;
}();

}  // namespace
