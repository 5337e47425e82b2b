// The build step of the kit tree, run for real. It rebuilds the tree the
// other kit tests read, so it runs alone (see kitc/CMakeLists.txt).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// Runs the build of the kit tree and tells whether kitc ran.
bool BuildRanKitc() {
  const std::string command =
      std::string("\"") + KITC_CMAKE + "\" --build \"" + KITC_BUILD_DIR + "\" --target datakit 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return false;
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, p)) output += buffer;
  pclose(p);
  return output.find("Compiling the data kit") != std::string::npos;
}

TEST(KitBuildStep, RerunsKitcWhenASourceChanges) {
  BuildRanKitc();  // settles whatever else was out of date
  EXPECT_FALSE(BuildRanKitc());
  const std::filesystem::path palette = std::string(KITC_SOURCES) + "/palettes/dialog.pal";
  std::filesystem::last_write_time(palette, std::filesystem::file_time_type::clock::now());
  EXPECT_TRUE(BuildRanKitc());
  EXPECT_FALSE(BuildRanKitc());
}

}  // namespace
