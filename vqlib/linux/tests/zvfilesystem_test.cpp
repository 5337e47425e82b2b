// File lookup in the home, data and current folders, creation in the home
// folder only, searches and the path helpers.
#include "zvfilesystem.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "bstream.h"
#include "platform_folders.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvstring.h"

namespace {

// The length is passed explicitly, so the text does not depend on a terminating zero.
std::string Text(const ZVString& s) { return std::string(s.data(), static_cast<size_t>(s.length())); }

// The fixture's folder names are joined in two ways: mHome already ends in a slash, while mData,
// mCurrent and mRoot need one added. Forgetting this puts a test file beside the folder instead of
// in it.
class FileSystemTest : public PlatformFolders {
 protected:
  ZVFileSystem* fs() { return ZVFileSystem::Instance(); }

  // The content of the file that Open finds, or "<none>".
  std::string OpenAndRead(const char* name) {
    // Mode 0 opens for reading; a negative descriptor means that no folder had the file.
    const int32_t fd = fs()->Open(ZVString(name), 0);
    if (fd < 0) return "<none>";
    char buffer[64] = {};
    const int32_t n = fs()->Read(fd, buffer, sizeof buffer - 1);
    fs()->Close(fd);
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  }

  // Runs a whole search and returns the names in the order they were delivered. The result of
  // FileSearchInit goes out through found, so a test can tell a failed start from an empty list.
  std::vector<std::string> SearchNames(const char* pattern, int32_t* found) {
    ZVFileSearchData* search = nullptr;
    *found = fs()->FileSearchInit(ZVString(pattern), 0, &search);
    std::vector<std::string> names;
    ZVString path, name;
    // The loop also runs when FileSearchInit found nothing; FileSearchNext must then return 0 at
    // once.
    while (fs()->FileSearchNext(search, &path)) {
      fs()->GetName(path, &name);
      // rfind with position 0 can match only at the start, so this is a prefix test. A path
      // outside the home folder is labelled "data:", whichever folder it came from.
      const bool inHome = Text(path).rfind(mHome, 0) == 0;
      names.push_back((inHome ? "home:" : "data:") + Text(name));
    }
    fs()->FileSearchClose(search);
    return names;
  }
};

// All three copies exist at first and are removed in order of precedence, so each Open uncovers
// the next folder. The differing contents show which copy was read.
TEST_F(FileSystemTest, OpenLooksInHomeThenDataThenCurrentFolder) {
  Put(mHome + "data/music.txt", "home");
  Put(mData + "/data/music.txt", "data");
  Put(mCurrent + "/data/music.txt", "current");
  EXPECT_EQ(OpenAndRead("DATA\\Music.TXT"), "home");
  std::filesystem::remove(mHome + "data/music.txt");
  EXPECT_EQ(OpenAndRead("DATA\\Music.TXT"), "data");
  std::filesystem::remove(mData + "/data/music.txt");
  EXPECT_EQ(OpenAndRead("DATA\\Music.TXT"), "current");
  std::filesystem::remove(mCurrent + "/data/music.txt");
  EXPECT_EQ(OpenAndRead("DATA\\Music.TXT"), "<none>");
  EXPECT_EQ(fs()->Open(ZVString(""), 0), -1);
}

TEST_F(FileSystemTest, NameMapping) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"DATA\\Music.TXT", "data/music.txt"},
      {"Scripts\\Game.GMP", "Scripts/Game.GMP"},  // script files keep their case
      {"", ""},
  };
  for (const auto& c : cases) {
    ZVString out;
    // The function returns the address of the string it was given, so calls can be chained.
    EXPECT_EQ(fs()->PCToNativeFilename(ZVString(c.in), &out), &out);
    EXPECT_EQ(Text(out), c.out) << c.in;
  }
  // With a null output the result comes back in a string the caller did not supply. Its text is
  // copied at once and the pointer is not kept.
  EXPECT_EQ(Text(*fs()->PCToNativeFilename(ZVString("A\\B"), nullptr)), "a/b");
}

// A library named in each form opens and its resources read: its name maps
// to where the file lies, and the resource stream (which maps the name again)
// finds it too.
TEST_F(FileSystemTest, LibrariesOpenByGameNamesAndFullPaths) {
  const uint32_t kRAW = ZVMakeID("RAW ");
  ZVLibBuilder b;
  b.AddEntry(kRAW, 1, "one", "payload");
  const std::string library = b.ToBytes();
  const struct {
    std::string name, native;
  } cases[] = {
      // A full path outside the home and data folders keeps its folders.
      {mRoot + "/Mixed/Case/Kit.VRK", mRoot + "/Mixed/Case/kit.vrk"},
      {mRoot + "/Mixed\\Case\\Kit.VRK", mRoot + "/Mixed/Case/kit.vrk"},
      // Game names are found in the home, data and current folders as ever.
      {"DATA\\Foo.VRK", "data/foo.vrk"},
      // The home folder keeps its spelling, the rest is a game name.
      {mHome + "Saves\\Slot.VRK", mHome + "saves/slot.vrk"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZVString native;
    fs()->PCToNativeFilename(ZVString(c.name.c_str()), &native);
    EXPECT_EQ(Text(native), c.native);
    // A mapped name starting with "/" is already a full path and is written there. A relative one
    // needs a folder: "data/foo.vrk" goes to mData + "/data/foo.vrk".
    Put(c.native[0] == '/' ? c.native : mData + "/" + c.native, library);
    ZVLibManager* m = ZVLibManager::Instance();
    ZVLibHeader* lib = m->AddLibrary(ZVString(c.name.c_str()));
    ASSERT_NE(lib, nullptr);
    ibstream* s = m->GetStream(lib, kRAW, 1, nullptr);
    ASSERT_NE(s, nullptr);
    char buf[7] = {};
    // The stream's Read returns 0 for success, unlike the file system's Read, which returns the
    // number of bytes.
    EXPECT_EQ(s->Read(buf, 7), 0);
    // The buffer holds exactly the 7 bytes of "payload" with no terminator, so the length must be
    // given.
    EXPECT_EQ(std::string(buf, 7), "payload");
    // The caller owns the stream and deletes it before the manager that holds its library is
    // dropped.
    delete s;
    // Without this the next case would work on a manager that already has this library.
    ZVLibManager::SetInstance(nullptr);
  }
}

// A full path names a file whose name may have capitals on the disk (a
// user's own file, a search's result): found as given when its mapped
// spelling is not there; the mapped spelling still comes first.
TEST_F(FileSystemTest, FullPathsWithCapitalsAreFound) {
  const struct {
    std::string onDisk, asked, content;
  } cases[] = {
      {mRoot + "/Mixed/Case/Kit.INI", mRoot + "/Mixed/Case/Kit.INI", "outside"},
      {mRoot + "/Mixed/Case/Kit.INI", mRoot + "\\Mixed\\Case\\Kit.INI", "outside"},
      {mData + "/Sub/Kit.INI", mData + "/Sub/Kit.INI", "data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    Put(c.onDisk, c.content);
    // For the first case the mapped spelling would be kit.ini, which is not on the disk yet, so
    // the lookup falls back to Kit.INI as given.
    EXPECT_EQ(OpenAndRead(c.asked.c_str()), c.content);
    EXPECT_EQ(fs()->FileExists(ZVString(c.asked.c_str())), 1);
  }
  // Kit.INI from the loop is still there, so two files now differ only in case and the contents
  // tell which one wins. This needs a case-sensitive disk.
  Put(mRoot + "/Mixed/Case/kit.ini", "mapped");
  EXPECT_EQ(OpenAndRead((mRoot + "/Mixed/Case/Kit.INI").c_str()), "mapped");
  // Only the spelling given: another is not guessed.
  Put(mRoot + "/Mixed/Case/Kit2.INI", "other");
  EXPECT_EQ(fs()->FileExists(ZVString((mRoot + "/Mixed/Case/KIT2.Ini").c_str())), 0);
}

TEST_F(FileSystemTest, CreatedFileOpensAgainUnderTheSameName) {
  const int32_t fd = fs()->Create(ZVString("Save1.dat"), 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fs()->Write(fd, "abc", 3), 3);
  EXPECT_EQ(fs()->Close(fd), 0);
  // Reads the disk by the mapped name, bypassing the file system object, to prove where Create put
  // the file.
  EXPECT_EQ(Get(mHome + "save1.dat"), "abc");
  struct stat st {};
  ASSERT_EQ(stat((mHome + "save1.dat").c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and leaves only the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  EXPECT_EQ(OpenAndRead("Save1.dat"), "abc");
  EXPECT_EQ(fs()->FileExists(ZVString("SAVE1.DAT")), 1);
  EXPECT_EQ(fs()->FileExists(ZVString("save2.dat")), 0);
}

TEST_F(FileSystemTest, OpenForWritingTruncatesButNeverCreates) {
  Put(mHome + "log.txt", "old text");
  const int32_t fd = fs()->Open(ZVString("log.txt"), 0x4001);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fs()->Size(fd), 0);
  fs()->Close(fd);
  EXPECT_EQ(fs()->Open(ZVString("missing.txt"), 0x4001), -1);
  EXPECT_FALSE(Exists(mHome + "missing.txt"));
  // Writing opens look only in the home folder: data files stay untouched.
  Put(mData + "/only-data.txt", "keep");
  // The file exists in the data folder, where a reading open would find it, so -1 shows that the
  // folder was not consulted.
  EXPECT_EQ(fs()->Open(ZVString("only-data.txt"), 0x4001), -1);
  EXPECT_EQ(Get(mData + "/only-data.txt"), "keep");
}

TEST_F(FileSystemTest, WritingOperationsStayInsideTheHomeFolder) {
  const std::string outside = mRoot + "/outside.txt";
  // The third name enters a folder, returns and then climbs once more, so checking only the start
  // of a name would miss it.
  const std::string names[] = {"..\\outside.txt", "../outside.txt", "a/../../outside.txt", outside};
  // This pass runs while the outside file does not exist, so a Create that escaped would show up
  // as a new file.
  for (const std::string& name : names) {
    EXPECT_EQ(fs()->Create(ZVString(name.c_str()), 0), -1) << name;
    EXPECT_FALSE(Exists(outside)) << name;
    EXPECT_EQ(fs()->MakeDir(ZVString(name.c_str())), -1) << name;
  }
  // The file must exist now; otherwise the failures below could simply mean that there was nothing
  // to delete, rename or open.
  Put(outside, "keep");
  for (const std::string& name : names) {
    EXPECT_EQ(fs()->Delete(ZVString(name.c_str())), -1) << name;
    EXPECT_EQ(fs()->Rename(ZVString(name.c_str()), ZVString("stolen.txt")), -1) << name;
    EXPECT_EQ(fs()->Open(ZVString(name.c_str()), 1), -1) << name;
  }
  EXPECT_EQ(Get(outside), "keep");
  // An absolute name inside the home folder (as searches return them) is fine.
  const int32_t fd = fs()->Create(ZVString((mHome + "inside.txt").c_str()), 0);
  EXPECT_GE(fd, 0);
  fs()->Close(fd);
  EXPECT_TRUE(Exists(mHome + "inside.txt"));
}

TEST_F(FileSystemTest, DeleteRenameAndMakeDirActAndReportFailure) {
  Put(mHome + "a.txt", "x");
  EXPECT_EQ(fs()->Rename(ZVString("A.TXT"), ZVString("B.txt")), 0);
  EXPECT_TRUE(Exists(mHome + "b.txt"));
  EXPECT_FALSE(Exists(mHome + "a.txt"));
  // The first rename already took a.txt away, so a missing source must be reported.
  EXPECT_EQ(fs()->Rename(ZVString("a.txt"), ZVString("c.txt")), -1);
  EXPECT_EQ(fs()->Delete(ZVString("B.TXT")), 0);
  EXPECT_FALSE(Exists(mHome + "b.txt"));
  EXPECT_EQ(fs()->Delete(ZVString("b.txt")), -1);
  EXPECT_EQ(fs()->MakeDir(ZVString("Saves")), 0);
  EXPECT_TRUE(std::filesystem::is_directory(mHome + "saves"));
  EXPECT_EQ(fs()->MakeDir(ZVString("Saves")), -1);
}

TEST_F(FileSystemTest, SeekSizeAndSetEOF) {
  const int32_t fd = fs()->Create(ZVString("f.bin"), 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fs()->Write(fd, "0123456789", 10), 10);
  // Ten bytes are written, so 4 back from the end is 6, and 2 back from there is 4. SetEOF cuts at
  // the current position, which leaves size 4.
  EXPECT_EQ(fs()->Seek(fd, -4, kZVSeekEnd), 6);
  EXPECT_EQ(fs()->Seek(fd, -2, kZVSeekCurrent), 4);
  EXPECT_EQ(fs()->SetEOF(fd), 0);
  EXPECT_EQ(fs()->Size(fd), 4);
  EXPECT_EQ(fs()->Seek(fd, 1, 0), 1);
  char c = 0;
  EXPECT_EQ(fs()->Read(fd, &c, 1), 1);
  EXPECT_EQ(c, '1');
  EXPECT_EQ(fs()->Read(fd, &c, -1), -1);
  fs()->Close(fd);
  // Nothing is opened between the two closes, so the number cannot have passed to another file.
  EXPECT_EQ(fs()->Close(fd), -1);
  EXPECT_EQ(fs()->Size(fd), -1);
}

TEST_F(FileSystemTest, SearchListsHomeBeforeDataAndEachFileOnce) {
  // Starting at -1 proves that the 0 below was really returned by the search.
  int32_t found = -1;
  EXPECT_TRUE(SearchNames("*.VRK", &found).empty());
  EXPECT_EQ(found, 0);

  Put(mHome + "A.VRK", "");
  Put(mHome + "b.vrk", "");
  Put(mHome + "Mixed.Vrk", "");  // matches neither spelling
  Put(mData + "/C.VRK", "");
  Put(mData + "/notes.txt", "");
  // This list is compared unsorted, because home before data is part of what is checked.
  std::vector<std::string> names = SearchNames("*.VRK", &found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(names, (std::vector<std::string>{"home:A.VRK", "home:b.vrk", "data:C.VRK"}));

  // A pattern that both spellings match still lists every file once.
  names = SearchNames("*", &found);
  // Only the set of files matters here. Sorting by bytes puts capitals first, hence
  // "home:Mixed.Vrk" before "home:b.vrk".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"data:C.VRK", "data:notes.txt", "home:A.VRK",
                                             "home:Mixed.Vrk", "home:b.vrk"}));

  ZVString out;
  EXPECT_EQ(fs()->FileSearchInit(ZVString("*"), 0, nullptr), 0);
  EXPECT_EQ(fs()->FileSearchNext(nullptr, &out), 0);
}

TEST_F(FileSystemTest, PathSplitting) {
  const struct {
    const char* path;
    const char* dir;
    const char* name;
    const char* base;
    const char* ext;
  } cases[] = {
      {"maps/level.one.map", "maps", "level.one.map", "level", "one.map"},
      {"name", "", "name", "name", ""},
      {"/name", "/", "name", "name", ""},
      {"./name.x", "./", "name.x", "name", "x"},
      {"a/name", "a/", "name", "name", ""},
      {"ab/name", "ab", "name", "name", ""},
      {"a/b/c.d", "a/b", "c.d", "c", "d"},
      {"c:file.txt", "c", "file.txt", "file", "txt"},
      {"dir.d\\name", "dir.d", "name", "name", ""},
  };
  for (const auto& c : cases) {
    // The old content makes sure that an empty result is really written and not just left over.
    ZVString out("junk");
    // The separator is dropped after a longer folder ("ab/name" gives "ab") but a slash is kept
    // when it is the first or second character ("a/name" gives "a/"). A colon also separates and
    // is dropped.
    fs()->GetDir(ZVString(c.path), &out);
    EXPECT_EQ(Text(out), c.dir) << c.path;
    fs()->GetName(ZVString(c.path), &out);
    EXPECT_EQ(Text(out), c.name) << c.path;
    // The base name ends at the first dot of the name and the extension is all that follows:
    // "level.one.map" gives "level" and "one.map". Dots in the folder part do not count.
    fs()->GetBaseName(ZVString(c.path), &out);
    EXPECT_EQ(Text(out), c.base) << c.path;
    fs()->GetExt(ZVString(c.path), &out);
    EXPECT_EQ(Text(out), c.ext) << c.path;
  }
}

TEST_F(FileSystemTest, PathBuilding) {
  const struct {
    const char* op;
    const char* path;
    const char* arg;
    int32_t flag;
    const char* result;
    int32_t answer;
  } cases[] = {
      {"ext", "level.one", "map", 1, "level.map", 1},
      {"ext", "level.one", "map", 0, "level.one", 0},
      {"ext", "dir.d/name", "map", 0, "dir.d/name.map", 1},
      {"ext", ".hidden", "map", 1, ".hidden.map", 1},  // the first character is never looked at
      {"dir", "err.log", "./", 1, "./err.log", 0},
      {"dir", "err.log", "logs", 0, "logs/err.log", 0},
      {"dir", "logs/err.log", "x", 0, "logs/err.log", 0},
      {"dir", "logs/err.log", "xy", 1, "xy/err.log", 0},
      {"dir", "logs/err.log", "x", 1, "xerr.log", 0},  // one-character folders get no "/"
      {"name", "dir", "a/f", 0, "dir/f", 0},
      {"name", "dir/", "f", 0, "dir/f", 0},
      {"name", "./", "f", 0, "./f", 0},
      {"name", "d", "f", 0, "df", 0},
  };
  for (const auto& c : cases) {
    ZVString path(c.path);
    // Only the "ext" rows set this; for the others it stays 0, matching their last column.
    int32_t answer = 0;
    if (std::string(c.op) == "ext") {
      // Flag 1 replaces an existing extension; flag 0 leaves it and answers 0. A path without one
      // gets it either way.
      answer = fs()->SetExt(path, ZVString(c.arg), c.flag);
    } else if (std::string(c.op) == "dir") {
      // Flag 0 adds a folder only where the path has none, while 1 replaces the one there.
      fs()->SetDir(path, ZVString(c.arg), c.flag);
    } else {
      // Only the last part of the argument is used, so "a/f" adds "f". A one-character path gets
      // no slash: "d" and "f" give "df".
      fs()->SetName(path, ZVString(c.arg));
    }
    EXPECT_EQ(Text(path), c.result) << c.op << " " << c.path;
    EXPECT_EQ(answer, c.answer) << c.op << " " << c.path;
  }
}

TEST_F(FileSystemTest, WideNamesAreMappedToo) {
  // The unit 0x263A has no lower case and must pass through unchanged between mapped characters.
  const unsigned short wide[] = {'D', 'a', 't', 'a', '\\', 'X', 0x263A, 0};
  ZVString out;
  fs()->PCToNativeFilename(ZVString(wide), &out);
  ASSERT_TRUE(out.isWide());
  const unsigned short expected[] = {'d', 'a', 't', 'a', '/', 'x', 0x263A, 0};
  EXPECT_TRUE(out == expected);
}

// Uses TEST without the fixture, whose set-up is not wanted when no file system object may exist.
TEST(FileSystemDeathTest, InstanceWithoutObjectIsFatal) {
  ZVFileSystem::DeleteInstance();
  // The call runs in a child process, so its exit does not end the test program; the message must
  // appear on the child's standard error.
  EXPECT_EXIT(ZVFileSystem::Instance(), ::testing::ExitedWithCode(255),
              "Platform specific file system was not instanced first.");
}

}  // namespace
