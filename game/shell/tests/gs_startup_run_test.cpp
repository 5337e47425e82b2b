// The program as a player starts it: a child process runs GS_Main on the
// kit tree under the dummy drivers, with a temporary home (the platform
// would take the password database's, so the child points its home at it)
// and ends on SIGTERM or by itself.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "ge_datagroups.h"
#include "gs_interfaceservices.h"
#include "gs_startup.h"
#include "platform_folders.h"
#include "startup_log_lines.h"
#include "zvapp.h"
#include "zvevents.h"
#include "zvfourcc.h"
#include "zvlib.h"

namespace {

class StartupRunTest : public PlatformFolders {
 protected:
  // How the child went.
  struct Run {
    int status = -1;     // its exit status; -1 when it did not exit by itself or on SIGTERM
    std::string log;     // err.log of the temporary home
    std::string names;   // what the setup menu saw of the libraries' entry names
  };

  // Starts the program with the words; SIGTERM once the setup menu runs.
  Run Start(const std::vector<std::string>& words) {
    const std::string home = mRoot + "/home";
    const std::string marker = mRoot + "/names.txt";
    std::filesystem::create_directories(home + "/.wkp/tlv_demo");
    for (const auto& [name, text] : mHomeFiles) Put(home + "/.wkp/tlv_demo/" + name, text);
    const pid_t pid = fork();
    if (pid == 0) Child(home, marker, words);
    Run run;
    if (pid < 0) return run;
    int status = 0;
    // Start-up under the sanitizers takes some seconds. Four promotion
    // pictures would then wait 25 s: a quit request waits for none.
    bool ended = WaitForChildOrReady(pid, &status, [&] { return Exists(marker); }, std::chrono::seconds(120));
    if (!ended) ended = EndChildOnSigterm(pid, &status);
    if (ended && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.log = Get(home + "/.wkp/tlv_demo/err.log");
    run.names = Get(marker);
    return run;
  }

  // The line pieces in this order; the first one missing otherwise.
  static std::string MissingInOrder(const std::string& log, const std::vector<std::string>& lines) {
    size_t at = 0;
    for (const std::string& line : lines) {
      const size_t found = log.find(line, at);
      if (found == std::string::npos) return line;
      at = found + line.size();
    }
    return "";
  }

  std::vector<std::pair<std::string, std::string>> mHomeFiles;

 private:
  // The setup menus (a stand-in) note once what became of the entry names,
  // then pump the window's events as a menu would.
  [[noreturn]] static void Child(const std::string& home, const std::string& marker,
                                 const std::vector<std::string>& words) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TLVDEMO_DATA", DATAKIT_TREE "/", 1);
    ZVLinuxApp_SetHomeOverride(home.c_str());
    SetStartupMenusStandIn([marker, noted = false](uint32_t&) mutable {
      if (!noted) {
        std::string names;
        ZVLibHeader* ui = GetLibraryByName(ZVString("kitui.vrk"));
        const struct {
          const char* label;
          uint32_t type, id;
        } entries[] = {{"IMAG", ZVMakeID("IMAG"), ZVMakeID("CUR1")}, {"FONT", ZVMakeID("FONT"), ZVMakeID("fnt7")}};
        for (const auto& entry : entries) {
          ZVLibDataEntry* e = ui ? ui->FindDataEntry(entry.type, entry.id, ZVLIB_BY_ID) : nullptr;
          names += std::string(entry.label) + "=" + (e && e->Name() ? e->Name() : "") + " ";
        }
        std::ofstream(marker) << names;
        noted = true;
      }
      ProcessSystemEvents();
      SDL_Delay(5);
    });
    std::vector<char*> argv{const_cast<char*>("tlv_demo")};
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    _exit(GS_Main(static_cast<int>(argv.size()) - 1, argv.data()));
  }
};

TEST_F(StartupRunTest, StartsLoggingAndEndsOnSigterm) {
  const Run run = Start({"-w", "-debugout"});
  EXPECT_EQ(run.status, 0) << run.log;
  std::vector<std::string> all = kStartupLogLines;
  all.insert(all.end(), kShutdownLogLines.begin(), kShutdownLogLines.end());
  EXPECT_EQ(MissingInOrder(run.log, all), "") << run.log;
  EXPECT_EQ(run.log.find("Unable to"), std::string::npos) << run.log;
  // With the log on the names stay.
  EXPECT_EQ(run.names, "IMAG=cursor FONT=fnt7 ");
}

TEST_F(StartupRunTest, WithoutTheLogTheBulkTypesLoseTheirNames) {
  const Run run = Start({"-w"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.log, "");
  EXPECT_EQ(run.names, "IMAG= FONT=fnt7 ");
}

TEST_F(StartupRunTest, AMissingStartupLibraryEndsWithAFailure) {
  mHomeFiles = {{"nolib.ini", "LOADVRK nosuch.vrk\n"}};
  const Run run = Start({"-w", "-debugout", "-inifile", "nolib.ini"});
  EXPECT_EQ(run.status, 1) << run.log;
  EXPECT_EQ(MissingInOrder(run.log, {"Initing Global Data\r\n", "Unable to open data library nosuch.vrk.",
                                     "Deleteing ZVDialogManager instance\r\n"}),
            "")
      << run.log;
  // Only the base shut-down runs.
  EXPECT_EQ(run.log.find("Initing Network"), std::string::npos) << run.log;
  EXPECT_EQ(run.log.find("Deleting all sounds"), std::string::npos) << run.log;
  EXPECT_EQ(run.names, "");
}

}  // namespace
