// The two game programs as built: tlv_demo carries the media libraries in
// it, tlv_demo.dynamic loads the system's. Both start on the kit tree under
// the dummy drivers with a test home, log the same start-up and shut-down
// and end on SIGTERM. In the sanitizer build the same runs check that the
// programs free what they allocate: the leak checker fails the exit status.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform_folders.h"
#include "program_run.h"
#include "startup_log_lines.h"

namespace {

struct Program {
  const char* name;
  const char* path;
};
const Program kPrograms[] = {{"tlv_demo", TLV_DEMO_PROGRAM}, {"tlv_demo.dynamic", TLV_DEMO_DYNAMIC_PROGRAM}};

// The media libraries by the start of their file names.
const char* const kMediaLibraries[] = {"libSDL-1.2.", "libSDL_mixer-", "libsmpeg-",
                                       "libvorbis.",  "libvorbisfile.", "libogg."};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

std::vector<std::string> NeededLibraries(const std::string& path) {
  std::vector<std::string> needed;
  const std::string command = "LC_ALL=C readelf -d '" + path + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return needed;
  static const std::regex kNeeded(R"(\(NEEDED\).*\[(.+)\])");
  char line[512];
  std::smatch m;
  while (fgets(line, sizeof line, out)) {
    const std::string text = line;
    if (std::regex_search(text, m, kNeeded)) needed.push_back(m[1]);
  }
  pclose(out);
  return needed;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

class TlvDemoProgramsTest : public PlatformFolders {
 protected:
  struct Run {
    bool reachedLoop = false;  // "Going in to main game loop" logged in time
    bool endedInTime = false;  // ended by itself (--version) or within the limit after SIGTERM
    int status = -1;           // exit status; -1 when it did not exit
    std::string log;           // err.log of its home
    std::string output;        // standard output and error
  };

  // Runs the program in a home of its own under the dummy drivers on the
  // kit tree: with --version until it ends, else until its main loop runs,
  // then SIGTERM.
  // With bare set there is no video driver, display or terminal type: what
  // an installer's check script may meet.
  Run RunProgram(const Program& program, const std::vector<std::string>& words, bool bare = false) {
    const std::string home = mRoot + "/" + program.name;
    const std::string outputPath = mRoot + "/" + program.name + ".out";
    std::filesystem::create_directories(home);
    ProgramEnv env = ProgramHomeEnv(home);
    env.insert(env.end(), {{"SDL_VIDEODRIVER", bare ? "" : "dummy"}, {"SDL_AUDIODRIVER", "dummy"},
                           {"TLVDEMO_DATA", DATAKIT_TREE "/"}});
    if (bare) env.insert(env.end(), {{"DISPLAY", ""}, {"TERM", ""}});
    // Whatever the caller's options, the leak checker runs at exit.
    if (kLeakChecked) {
      const char* options = getenv("ASAN_OPTIONS");
      env.push_back({"ASAN_OPTIONS", std::string(options ? options : "") + ":detect_leaks=1"});
    }
    std::vector<std::string> argv{program.path};
    argv.insert(argv.end(), words.begin(), words.end());
    ProgramRun child;
    Run run;
    if (!child.Start(argv, env, outputPath)) return run;
    const std::string logPath = home + "/.wkp/tlv_demo/err.log";
    if (words == std::vector<std::string>{"--version"}) {
      run.endedInTime = child.WaitForEnd(std::chrono::seconds(60));
    } else {
      // Start-up under the sanitizers takes some seconds.
      run.reachedLoop = child.WaitForText(logPath, "Going in to main game loop", std::chrono::seconds(120));
      // The four promotion pictures would wait 25 s: a quit request skips them.
      if (run.reachedLoop) run.endedInTime = child.Stop(std::chrono::seconds(10));
    }
    if (run.endedInTime) run.status = child.ExitStatus();
    run.log = ReadWholeFile(logPath);
    run.output = ReadWholeFile(outputPath);
    return run;
  }
};

TEST_F(TlvDemoProgramsTest, OnlyTheDynamicProgramNeedsTheMediaLibraries) {
  for (const Program& program : kPrograms) {
    const std::vector<std::string> needed = NeededLibraries(program.path);
    ASSERT_FALSE(needed.empty()) << program.path;
    const bool dynamic = std::string(program.name) == "tlv_demo.dynamic";
    for (const char* library : kMediaLibraries) {
      const bool named = std::any_of(needed.begin(), needed.end(),
                                     [&](const std::string& n) { return n.rfind(library, 0) == 0; });
      EXPECT_EQ(named, dynamic) << program.name << " " << library;
    }
  }
}

TEST_F(TlvDemoProgramsTest, BothPrintTheSameVersionLine) {
  for (const Program& program : kPrograms)
    for (bool bare : {false, true}) {
      const Run run = RunProgram(program, {"--version"}, bare);
      ASSERT_TRUE(run.endedInTime) << program.name << " bare " << bare;
      EXPECT_EQ(run.status, 0) << program.name << " bare " << bare << "\n" << run.output;
      EXPECT_EQ(run.output, "Tolvane: The Orvalin Realm Game DEMO 1.0.0 on x86_64\n") << program.name;
    }
}

TEST_F(TlvDemoProgramsTest, BothStartOnTheKitAndEndOnSigterm) {
  std::vector<std::string> expected = kStartupLogLines;
  expected.insert(expected.end(), kShutdownLogLines.begin(), kShutdownLogLines.end());
  std::vector<std::vector<std::string>> logs;
  for (const Program& program : kPrograms) {
    const Run run = RunProgram(program, {"-w", "-debugout"});
    ASSERT_TRUE(run.reachedLoop) << program.name << "\n" << run.log << run.output;
    EXPECT_TRUE(run.endedInTime) << program.name << "\n" << run.log;
    EXPECT_EQ(run.status, 0) << program.name << "\n" << run.log << run.output;
    const std::vector<std::string> lines = Lines(run.log);
    // Each known line once, in order.
    std::vector<std::string> known;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(known), [&](const std::string& line) {
      return std::find(expected.begin(), expected.end(), line) != expected.end();
    });
    EXPECT_EQ(known, expected) << program.name << "\n" << run.log;
    EXPECT_EQ(run.log.find("Unable to"), std::string::npos) << program.name << "\n" << run.log;
    logs.push_back(lines);
  }
  EXPECT_EQ(logs[0], logs[1]);
}

}  // namespace
