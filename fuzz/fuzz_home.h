#pragma once
// One scratch home folder per fuzzer run: the file system reads and writes
// there, and the folder goes when the fuzzer exits. Targets register their
// own shut-down after making it, so theirs runs first.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "zvfilesystem.h"
#include "zvlinuxglobals.h"

inline std::string& FuzzHome() {
  static std::string home;
  return home;
}

// Makes the folder "/tmp/<name>XXXXXX/" and points the file system at it;
// false when it was already made.
inline bool FuzzMakeHome(const char* name) {
  if (!FuzzHome().empty()) return false;
  std::string pattern = std::string("/tmp/") + name + "XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  FuzzHome() = pattern + "/";
  pLinuxHomeDirectory = FuzzHome().c_str();
  pLinuxSavePath = FuzzHome().c_str();
  pLinuxDataDirectory = nullptr;
  ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(FuzzHome(), ec);
  });
  return true;
}
