// Entry of every test program. Before any test runs, the process gets a home
// folder inside the build tree and the dummy SDL drivers, so no test can
// reach the real home folder or a display, however the program is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

// WKP_TEST_SHARDS=N and WKP_TEST_SHARD=I run every N-th case from the I-th
// on. Unlike GoogleTest's own sharding variables they are taken out of the
// environment first, so a test that runs its own program again (a fresh
// process, a death test, a child with a filter) runs what it asks for.
void KeepThisShardOnly() {
  const char* shards = getenv("WKP_TEST_SHARDS");
  const char* shard = getenv("WKP_TEST_SHARD");
  if (!shards || !shard) return;
  const long count = strtol(shards, nullptr, 10);
  const long index = strtol(shard, nullptr, 10);
  unsetenv("WKP_TEST_SHARDS");
  unsetenv("WKP_TEST_SHARD");
  if (count < 1 || index < 0 || index >= count) return;
  // A filter given to the program wins: it is a person's choice.
  if (GTEST_FLAG_GET(filter) != "*") return;
  // Cases are dealt out in the program's own order, the way a whole run
  // meets them; disabled ones too, so they are reported as not run.
  testing::UnitTest& all = *testing::UnitTest::GetInstance();
  std::string filter;
  long n = 0;
  for (int s = 0; s < all.total_test_suite_count(); ++s) {
    const testing::TestSuite& suite = *all.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const testing::TestInfo& info = *suite.GetTestInfo(t);
      if (n++ % count != index) continue;
      filter += filter.empty() ? "" : ":";
      filter += std::string(suite.name()) + "." + info.name();
    }
  }
  // A shard with no case runs none (an empty filter would run them all).
  GTEST_FLAG_SET(filter, filter.empty() ? "-*" : filter);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("HOME", WKP_TEST_HOME, 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  mkdir(WKP_TEST_HOME, 0700);
  testing::InitGoogleTest(&argc, argv);
  KeepThisShardOnly();
  return RUN_ALL_TESTS();
}
