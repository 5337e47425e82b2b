// Entry of every test program. Before any test runs, the process gets a home
// folder inside the build tree and the dummy SDL drivers, so no test can
// reach the real home folder or a display, however the program is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

int main(int argc, char** argv) {
  setenv("HOME", WKP_TEST_HOME, 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  mkdir(WKP_TEST_HOME, 0700);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
