#pragma once
// Kit folders for kitc's tests: a temporary root holding a kit to write
// sources into and output folders, snapshots of folders, and a run of the
// kitc program itself (exit status and what it printed), optionally under a
// file-size limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

class KitFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = getenv("WKP_TEST_TMP");
    std::filesystem::path root = base && *base ? base : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "kitc-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mRoot = pattern;
    mKit = mRoot + "/kit";
    mOut = mRoot + "/out";
    std::filesystem::create_directories(mKit);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(mRoot, ec);
  }

  // Writes a kit source (folders made as needed).
  void Put(const std::string& rel, const std::string& bytes) const { PutFile(mKit + "/" + rel, bytes); }
  static void PutFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
  static std::string GetFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every file below the folder (hidden ones too) by relative path, with its
  // bytes; folders appear with a trailing slash.
  static std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> all;
    std::error_code ec;
    if (!std::filesystem::exists(folder, ec)) return all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string rel = std::filesystem::relative(e.path(), folder).string();
      all[e.is_directory() ? rel + "/" : rel] = e.is_directory() ? "" : GetFile(e.path().string());
    }
    return all;
  }

  struct Run {
    int status = -1;
    std::string output;  // standard error and output together
  };
  // Runs kitc over kit and out; a limit above 0 caps the size of every file
  // it writes (RLIMIT_FSIZE holds for root too); a kit file other than
  // kit.txt when given.
  static Run RunKitc(const std::string& kit, const std::string& out, rlim_t fileSizeLimit = 0,
                     const std::string& kitFile = "") {
    Run run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFds[1], 1);
      dup2(pipeFds[1], 2);
      close(pipeFds[0]);
      if (fileSizeLimit > 0) {
        rlimit limit{fileSizeLimit, fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (kitFile.empty())
        execl(KITC_PROGRAM, KITC_PROGRAM, kit.c_str(), out.c_str(), static_cast<char*>(nullptr));
      else
        execl(KITC_PROGRAM, KITC_PROGRAM, kit.c_str(), out.c_str(), kitFile.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
  }
  Run RunKitc(rlim_t fileSizeLimit = 0) const { return RunKitc(mKit, mOut, fileSizeLimit); }

  // Puts the text in place of the kit file, runs kitc and expects a refusal
  // whose message begins with `where`, with the output folder as it was
  // before (no staging left either); then puts the file back.
  void ExpectRefused(const std::string& file, const std::string& text, const std::string& where,
                     const std::map<std::string, std::string>& before) {
    const std::string saved = GetFile(mKit + "/" + file);
    Put(file, text);
    const Run run = RunKitc();
    EXPECT_EQ(run.status, 1) << file << ": " << text;
    EXPECT_EQ(run.output.rfind(where, 0), 0u) << text << " gave " << run.output;
    EXPECT_EQ(Snapshot(mOut), before) << text;
    Put(file, saved);
  }

  std::string mRoot, mKit, mOut;
};
