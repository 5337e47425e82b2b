/*
 * Each test runs between a SetUp that makes a unique directory, points the global path pointers at
 * it and installs a new file system, and a TearDown that undoes this and deletes the directory.
 * The globals borrow the characters of mHome, so a test must not change that string while it runs.
 */
#pragma once
// A test fixture that gives the file system a fresh home folder of its own
// under the build's test folder, so no test touches the real home folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zvfilesystem.h"
#include "zvlinuxglobals.h"

class TempHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("WKP_TEST_TMP");
    // An unset or empty variable falls back to the system's temporary folder.
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "serial-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so pattern then holds the real name, such as
    // serial-a1B2c3.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The closing slash lets Path join names by plain concatenation.
    mHome = pattern + "/";
    mSavedHome = pLinuxHomeDirectory;
    mSavedSave = pLinuxSavePath;
    mSavedData = pLinuxDataDirectory;
    pLinuxHomeDirectory = mHome.c_str();
    pLinuxSavePath = mHome.c_str();
    pLinuxDataDirectory = nullptr;
    ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  }
  void TearDown() override {
    ZVFileSystem::DeleteInstance();
    pLinuxHomeDirectory = mSavedHome;
    pLinuxSavePath = mSavedSave;
    pLinuxDataDirectory = mSavedData;
    std::error_code ec;
    // With ec passed, a failed removal neither throws nor fails the test.
    std::filesystem::remove_all(mHome, ec);
  }

  std::string Path(const std::string& name) const { return mHome + name; }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> ReadBytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  std::string mHome;
  const char* mSavedHome = nullptr;
  const char* mSavedSave = nullptr;
  const char* mSavedData = nullptr;
};
