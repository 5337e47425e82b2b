/*
 * Each test gets its own directory tree and a new ZVLinuxFileSystem. SetUp saves the process-wide
 * folder pointers and working directory before replacing them; TearDown puts them back, then
 * deletes the tree. Put, Get and Exists reach the disk without ZVFileSystem, so they can prepare
 * and check files independently of it.
 */
#pragma once
// Temporary home, data and current folders for the platform layer's tests.
// Points the platform folder texts at them and restores everything after.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "zvfilesystem.h"
#include "zvlinuxglobals.h"

class PlatformFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("WKP_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "platform-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so pattern then holds the created path.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
    mHome = mRoot + "/Home/";  // capitals: full paths keep the folder's spelling
    mData = mRoot + "/data";
    mCurrent = mRoot + "/cwd";
    for (const std::string& f : {mHome, mData, mCurrent}) std::filesystem::create_directories(f);
    mSavedCwd = std::filesystem::current_path();
    std::filesystem::current_path(mCurrent);
    mSaved[0] = pLinuxHomeDirectory;
    mSaved[1] = pLinuxSavePath;
    mSaved[2] = pLinuxDataDirectory;
    // The globals borrow the strings' buffers: mHome and mData must stay unmodified until TearDown
    // restores the old pointers.
    pLinuxHomeDirectory = mHome.c_str();
    pLinuxSavePath = mHome.c_str();
    pLinuxDataDirectory = mData.c_str();
    ZVFileSystem::SetInstance(new ZVLinuxFileSystem);
  }

  void TearDown() override {
    ZVFileSystem::DeleteInstance();
    pLinuxHomeDirectory = mSaved[0];
    pLinuxSavePath = mSaved[1];
    pLinuxDataDirectory = mSaved[2];
    // Leaves mCurrent before remove_all deletes it along with mRoot.
    std::filesystem::current_path(mSavedCwd);
    std::error_code ec;
    // With ec, a failed removal is ignored instead of throwing.
    std::filesystem::remove_all(mRoot, ec);
  }

  static void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, just like an empty file; Exists tells
    // them apart.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static bool Exists(const std::string& path) { return std::filesystem::exists(path); }

  std::string mRoot, mHome, mData, mCurrent;
  std::filesystem::path mSavedCwd;
  const char* mSaved[3] = {};
};
