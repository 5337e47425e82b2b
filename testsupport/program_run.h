#pragma once
// A real program a test runs: started with its own words and environment,
// watched through a file it writes (its log), ended by SIGTERM. Every wait
// has a time limit, so a program that hangs fails its test instead of
// stopping the run; one still running when the object goes is killed.
//
// A game program must never see the real home folder: ProgramHomeEnv gives
// the environment that points its home at a test folder (the platform takes
// the password database's home, so the preloaded library answers from HOME).

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"

// Name and value; an empty value removes the name from the program's environment.
using ProgramEnv = std::vector<std::pair<std::string, std::string>>;

#ifdef WKP_HOME_FROM_ENV_LIB
// The program's home folder is `home` (the program writes <home>/.wkp/...).
inline ProgramEnv ProgramHomeEnv(const std::string& home) {
  return {{"HOME", home}, {"LD_PRELOAD", WKP_HOME_FROM_ENV_LIB}};
}
#endif

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProgramRun {
 public:
  ProgramRun() = default;
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (mPid > 0 && !mEnded) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }

  // Starts words[0] (a path) with the words, the test's environment changed
  // by env; its standard output and error go to outputPath (else /dev/null).
  // False when it could not be started.
  bool Start(const std::vector<std::string>& words, const ProgramEnv& env = {}, const std::string& outputPath = "") {
    if (words.empty() || mPid > 0) return false;
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    const std::string output = outputPath.empty() ? "/dev/null" : outputPath;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      for (const auto& [name, value] : env) {
        if (value.empty())
          unsetenv(name.c_str());
        else
          setenv(name.c_str(), value.c_str(), 1);
      }
      const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
      execv(argv[0], argv.data());
      _exit(127);
    }
    mPid = pid;
    return true;
  }

  // Waits until the file holds the text. False when the program ended first
  // or the limit passed.
  bool WaitForText(const std::string& path, const std::string& text, std::chrono::seconds limit) {
    if (mPid <= 0 || mEnded) return false;
    if (WaitForChildOrReady(mPid, &mStatus, [&] { return ReadWholeFile(path).find(text) != std::string::npos; },
                            limit)) {
      mEnded = true;
      return false;
    }
    return true;
  }

  // Sends SIGTERM to target (the program itself when 0: a wrapper such as
  // xvfb-run would not pass it on) and waits up to the limit for the program
  // to end; one still running then is killed. True when it ended in time.
  bool Stop(std::chrono::seconds limit, pid_t target = 0) {
    if (mPid <= 0) return false;
    if (mEnded) return true;
    kill(target > 0 ? target : mPid, SIGTERM);
    mEnded = true;
    if (WaitForChildOrReady(mPid, &mStatus, nullptr, limit)) return true;
    kill(mPid, SIGKILL);
    waitpid(mPid, &mStatus, 0);
    mStatus = -1;
    return false;
  }

  // Waits up to the limit for the program to end by itself.
  bool WaitForEnd(std::chrono::seconds limit) {
    if (mPid <= 0) return false;
    if (!mEnded) mEnded = WaitForChildOrReady(mPid, &mStatus, nullptr, limit);
    return mEnded;
  }

  pid_t Pid() const { return mPid; }
  // The exit status once it ended by exiting; -1 otherwise (running, killed, ended by a signal).
  int ExitStatus() const { return mEnded && mStatus != -1 && WIFEXITED(mStatus) ? WEXITSTATUS(mStatus) : -1; }

 private:
  pid_t mPid = -1;
  bool mEnded = false;
  int mStatus = -1;
};
