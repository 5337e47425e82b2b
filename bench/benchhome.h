#pragma once
// A temporary home folder for a benchmark that writes resource libraries:
// the platform's home and save paths point into it and the Linux file
// system is installed. The folder is removed with the object, so declare it
// before whatever writes there.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "zvfilesystem.h"
#include "zvlinuxglobals.h"

class BenchHome {
 public:
  explicit BenchHome(const char* name) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/" + name + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    mPath = pattern + "/";
    pLinuxHomeDirectory = mPath.c_str();
    pLinuxSavePath = mPath.c_str();
    pLinuxDataDirectory = nullptr;
    ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  }
  ~BenchHome() {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  BenchHome(const BenchHome&) = delete;
  BenchHome& operator=(const BenchHome&) = delete;

  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};
