#pragma once
// Waiting on a forked child in tests: polled against time limits, so a
// child that hangs fails its test instead of stopping the run.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <thread>

// Polls until the child ends, ready() answers true or the limit passes.
// True when the child ended (its status in *status).
inline bool WaitForChildOrReady(pid_t pid, int* status, const std::function<bool()>& ready,
                                std::chrono::seconds limit) {
  const auto started = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - started < limit) {
    if (waitpid(pid, status, WNOHANG) == pid) return true;
    if (ready && ready()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return waitpid(pid, status, WNOHANG) == pid;
}

// Sends SIGTERM and waits up to the limit for the child to end; one still
// running then is killed. True when it ended by itself.
inline bool EndChildOnSigterm(pid_t pid, int* status, std::chrono::seconds limit = std::chrono::seconds(15)) {
  kill(pid, SIGTERM);
  if (WaitForChildOrReady(pid, status, nullptr, limit)) return true;
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return false;
}
