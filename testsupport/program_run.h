#pragma once
// A real program a test runs: started with its own words and environment,
// watched through a file it writes (its log), ended by SIGTERM. Every wait
// has a time limit, so a program that hangs fails its test instead of
// stopping the run. The program leads a process group of its own: one still
// running when the object goes is killed with everything it started.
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
#include <sstream>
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

// The program's full path along PATH; empty when there is none.
inline std::string FindOnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

// The environment entry that makes the sanitizer build's leak check pass
// over what the suppression lines name (libraries that keep memory of their
// own to the end); the lines go into the file `path`.
inline std::pair<std::string, std::string> LeakSuppressionEnv(const std::string& path, const std::string& lines) {
  std::ofstream(path) << lines;
  const char* leakOptions = getenv("LSAN_OPTIONS");
  const std::string before = leakOptions != nullptr && *leakOptions != '\0' ? std::string(leakOptions) + ":" : "";
  return {"LSAN_OPTIONS", before + "suppressions=" + path};
}

class ProgramRun {
 public:
  ProgramRun() = default;
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (mPid > 0 && !mEnded) {
      kill(-mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
  }

  // Starts words[0] (a path) with the words, the test's environment changed
  // by env; its standard output and error go to outputPath (else /dev/null).
  // False when it could not be started.
  bool Start(const std::vector<std::string>& words, const ProgramEnv& env = {}, const std::string& outputPath = "") {
    if (words.empty() || mPid > 0) return false;
    // Everything is made before the fork: the child of a process with
    // threads may only call what is safe in a signal handler.
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      bool changed = false;
      for (const auto& change : env) changed |= entry.compare(0, change.first.size() + 1, change.first + "=") == 0;
      if (!changed) entries.push_back(entry);
    }
    for (const auto& [name, value] : env)
      if (!value.empty()) entries.push_back(name + "=" + value);
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    for (const std::string& e : entries) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const char* output = outputPath.empty() ? "/dev/null" : outputPath.c_str();
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      setpgid(0, 0);
      const int fd = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
      }
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    setpgid(pid, pid);  // also here: the group must exist before a kill can name it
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
  // to end; one still running then is killed with its group. True when it
  // ended in time.
  bool Stop(std::chrono::seconds limit, pid_t target = 0) {
    if (mPid <= 0) return false;
    if (mEnded) return true;
    kill(target > 0 ? target : mPid, SIGTERM);
    mEnded = true;
    if (WaitForChildOrReady(mPid, &mStatus, nullptr, limit)) return true;
    kill(-mPid, SIGKILL);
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
