// The copy engine: walking the description, copying the media, binaries,
// process commands, checksums and sizes.

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

#include "archive_builder.h"
#include "copy.h"
#include "copy_test_util.h"
#include "detect.h"
#include "install_stream.h"
#include "scripts.h"
#include "product_xml.h"

namespace ab = archive_builder;
using copy_test::CopyFixture;
using copy_test::md5_of;
using copy_test::mode_of;
using setup_test::exists;
using setup_test::read_file;
using setup_test::write_file;

namespace {

// Runs the copy engine on small media folders and checks the installed files, the records kept in
// the state and the way failures undo the work. The install helper loads a description, makes the
// media folder current and walks the tree, so file names in the tests are relative to the media.
// Tests that expect an abort run in a child process through EXPECT_EXIT: its memory, environment
// and limits are lost, but its changes on disk stay visible to the checks that follow.
class CopyTest : public CopyFixture {
protected:
    void SetUp() override
    {
        CopyFixture::SetUp();
        // The walk keeps its place in these globals, so what an earlier test left there must not
        // leak into this one.
        current_option = nullptr;
        current_component = nullptr;
    }
    // Copies the whole description from the media folder.
    int64_t install(const std::string &body)
    {
        use_xml("<install product=\"demo\" version=\"1.0\">" + body + "</install>");
        // A test may install several times, each time with a new description, so the option of the
        // last walk is cleared before the next.
        current_option = nullptr;
        // The walk looks up relative names from the current folder. The push must be paired with
        // the pop below, or later relative paths would start from the media.
        push_curdir(media.c_str());
        int64_t bytes = copy_tree(state, xmlDocGetRootElement(state->config)->children, nullptr);
        pop_curdir();
        return bytes;
    }
    std::string link_target(const std::string &path)
    {
        char buf[4096] = {};
        // readlink writes no terminator. The buffer starts as zeros and one byte is held back, so
        // the text always ends. A path that is no link gives an empty string.
        return readlink(path.c_str(), buf, sizeof buf - 1) > 0 ? buf : "";
    }
};

TEST_F(CopyTest, CopiesTheSelectedOptions)
{
    write_file(media + "/top.txt", "top");
    write_file(media + "/extra.txt", "extra");
    mkdir((media + "/empty").c_str(), 0755);
    // The link target is relative and is expected to arrive as the same text, not as a copy of the
    // file.
    symlink("top.txt", (media + "/link").c_str());
    mkdir((media + "/src").c_str(), 0755);
    mkdir((media + "/src/a").c_str(), 0755);
    write_file(media + "/src/a/readme.txt", "readme");
    install_test::EnvVar unset("COPY_TEST_SRC", nullptr);

    int64_t bytes = install(
        "<component name=\"Main\" version=\"2\" default=\"yes\">"
        " <option install=\"true\">Base"
        "  <files md5sum=\"" + md5_of("top") + "\">top.txt\n empty\n link</files>"
        "  <files path=\"docs\">src/a/readme.txt</files>"
        "  <files>${COPY_TEST_SRC|src}/a/readme.txt</files>"
        "  <option install=\"true\">Nested<files>extra.txt</files></option>"
        " </option>"
        " <option install=\"false\">Off<files>extra.txt</files></option>"
        " <option>Unset<files path=\"off\">top.txt</files></option>"
        "</component>");

    // The sum is top.txt with 3 bytes, readme.txt twice with 6 and extra.txt with 5, so 20. The
    // folder and the link add nothing. A copy of extra.txt from the option that is off would make
    // it 25.
    EXPECT_EQ(bytes, 3 + 6 + 6 + 5);
    EXPECT_EQ(read_file(inst + "/top.txt"), "top");
    EXPECT_TRUE(S_ISDIR(mode_of(inst + "/empty")));
    EXPECT_EQ(link_target(inst + "/link"), "top.txt");
    EXPECT_EQ(read_file(inst + "/docs/readme.txt"), "readme");        // flattened
    EXPECT_EQ(read_file(inst + "/src/a/readme.txt"), "readme");       // as given
    EXPECT_EQ(read_file(inst + "/extra.txt"), "extra");               // nested option
    // An option without an install attribute is treated as not selected.
    EXPECT_FALSE(exists(inst + "/off"));

    ASSERT_NE(state->components, nullptr);
    EXPECT_STREQ(state->components->name, "Main");
    EXPECT_TRUE(state->components->is_default);
    ASSERT_NE(record_of("top.txt"), nullptr);
    EXPECT_STREQ(md5_hex(record_of("top.txt")->md5), md5_of("top").c_str());
    EXPECT_STREQ(record_of("link")->symlink, "top.txt");
    // The state keeps its own total, which must agree with the bytes that the walk returned.
    EXPECT_EQ(state->installed_bytes, 20u);
}

TEST_F(CopyTest, DeepMediaTreeCopies)
{
    // As deep as the path buffers allow a walk to go.
    std::string deep = "t";
    // Each round adds two characters, so the path is 2001 long and 1001 folders deep.
    for (int i = 0; i < 1000; ++i)
        deep += "/d";
    ASSERT_EQ(copy_test::run("mkdir -p '" + media + "/" + deep + "'"), 0);
    write_file(media + "/" + deep + "/leaf", "leaf");
    // The files element names just the top folder; the leaf's 4 bytes are reached by walking down
    // through it.
    EXPECT_EQ(install("<option install=\"true\">Base<files>t</files></option>"), 4);
    EXPECT_EQ(read_file(inst + "/" + deep + "/leaf"), "leaf");
}

// Stands in for the restarted installer: shows the arguments it got.
TEST(MetaChild, ShowsItsArguments)
{
    // In a normal run the variable is missing and the test is skipped.
    // MetaOptionRestartsThisProgram sets it in the child before the restart.
    if (!std::getenv("COPY_TEST_META_CHILD"))
        GTEST_SKIP() << "runs only when a meta option restarts this program";
    // The arguments in this file are separated by zero bytes. Spaces replace them so that the text
    // prints as one line and can be matched.
    std::string args = read_file("/proc/self/cmdline");
    for (char &c : args)
        if (c == '\0')
            c = ' ';
    // EXPECT_EXIT matches standard error, so the arguments must go there.
    std::fprintf(stderr, "restarted with: %s\n", args.c_str());
    // Ends at once, with a status that differs from the 3 of an abort, so 42 shows that the
    // restarted program got this far.
    _exit(42);
}

TEST_F(CopyTest, MetaOptionRestartsThisProgram)
{
    const std::string option = "<option install=\"true\" product=\"other.xml\">Meta</option>";
    // Runs inside the child of EXPECT_EXIT, so the changed environment does not reach the other
    // tests.
    auto restart = [this](const std::string &root) {
        // No PATH: the program is found by its own file, not by a search.
        setenv("PATH", "/nonexistent", 1);
        setenv("COPY_TEST_META_CHILD", "1", 1);
        // The restarted program is this test binary, so the filter keeps it from running the whole
        // suite again.
        setenv("GTEST_FILTER", "MetaChild.*", 1);
        use_xml(root);
        copy_tree(state, xmlDocGetRootElement(state->config)->children, nullptr);
    };
    EXPECT_EXIT(restart("<install meta=\"yes\">" + option + "</install>"),
                ::testing::ExitedWithCode(42), "restarted with: .* -f other.xml");
    // The same option without meta on the root must abort with status 3 instead of restarting.
    EXPECT_EXIT(restart("<install>" + option + "</install>"), ::testing::ExitedWithCode(3),
                "'product' attributes can only be used in files with the 'meta' attribute.");
}

TEST_F(CopyTest, WrongChecksumAbortsWithUndo)
{
    write_file(media + "/top.txt", "top");
    // The attribute holds the digest of other text than the file's. The pattern wants the checksum
    // message first and the undo output after it.
    EXPECT_EXIT(install("<option install=\"true\">Base<files md5sum=\"" + md5_of("not top") +
                        "\">top.txt</files></option>"),
                ::testing::ExitedWithCode(3),
                "File 'top.txt' has an invalid checksum! Aborting.(.|\n)*undo ran");
    // The child worked on the same folders, so this check sees whether its undo removed the file.
    EXPECT_FALSE(exists(inst + "/top.txt"));
}

TEST_F(CopyTest, ShortWriteAbortsWithUndo)
{
    write_file(media + "/big.bin", std::string(100000, 'x'));
    // The child alone runs this, since a lowered hard limit could not be raised again by an
    // ordinary process. The signal must be ignored first, because its default action kills the
    // process before the write can report an error.
    auto full_disk_install = [this] {
        // A file size limit stands in for a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // Half the size of big.bin, so the write starts well and fails partway.
        struct rlimit limit = {50000, 50000};
        setrlimit(RLIMIT_FSIZE, &limit);
        install("<option install=\"true\">Base<files>big.bin</files></option>");
    };
    EXPECT_EXIT(full_disk_install(), ::testing::ExitedWithCode(3),
                "Short write on .*big.bin(.|\n)*undo ran");
    EXPECT_FALSE(exists(inst + "/big.bin"));
}

// Data that gzip and the hashing see as different from one file to the next.
std::string noise(size_t size, uint32_t seed)
{
    std::string data(size, '\0');
    // The state advances by multiply and add, wrapping at 32 bits. The top eight bits are used
    // because the low bits of such a generator repeat after a short cycle. The same size and seed
    // give the same bytes, so a test can rebuild its data instead of keeping it.
    for (char &c : data)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return data;
}

// Files of every size the write path treats apart, copied in one walk, with
// every digest made in line (as on one core) and on one or two hashing
// threads: each way gives the same files, and each record holds the digest
// of its data, also for files copied while earlier ones were still being
// hashed.
TEST_F(CopyTest, EveryFileSizeGetsItsDigestInLineAndOnThreads)
{
    const struct {
        const char *name;
        size_t size;
    } cases[] = {
        {"empty", 0},
        {"one", 1},
        {"small", 5000},                        // hashed where it is written
        {"medium", 40000},                      // handed to a hashing thread
        {"piece", size_t(STREAM_PIECE)},        // exactly one piece
        {"large", 3 * size_t(STREAM_PIECE) + 12345},  // past the double buffer
        {"huge", 12 * size_t(STREAM_PIECE) + 777},    // more than a thread may have queued
        {"after", 70000},                             // hashed in line if the threads are full
    };
    std::string list;
    uint32_t seed = 1;
    for (const auto &c : cases) {
        // Seeds run from 1 to 8 in list order, so no two files are made from the same one.
        write_file(media + "/" + c.name, noise(c.size, seed++));
        list += std::string(c.name) + "\n";
    }
    // inst is changed in the loop, so the starting folder is kept here. Each thread count then
    // gets its own folder, and files of an earlier round cannot pass for new ones.
    const std::string root = inst;
    for (const int threads : {0, 1, 2}) {
        SCOPED_TRACE(threads);
        {
            // The forced count lasts to the end of this block, and the results are checked after
            // it.
            copy_test::ForcedHashThreads forced(threads);
            EXPECT_EQ(stream_hash_threads(), threads);
            inst = root + "/" + std::to_string(threads);
            install("<option install=\"true\">Base<files>" + list + "</files></option>");
        }
        // Starting again at 1 in the same order rebuilds the data that was written to the media.
        seed = 1;
        uint64_t total = 0;
        for (const auto &c : cases) {
            const std::string data = noise(c.size, seed++);
            install_file *record = record_of(c.name);
            ASSERT_NE(record, nullptr) << c.name;
            // The record and the file are checked apart: a digest could be wrong, or belong to
            // another file, while the copied bytes are right.
            EXPECT_STREQ(md5_hex(record->md5), md5_of(data).c_str()) << c.name;
            EXPECT_EQ(read_file(inst + "/" + c.name), data) << c.name;
            total += c.size;
        }
        // The total belongs to one round: 16 pieces plus 128123 bytes. It would fail from the
        // second round on if the count carried over.
        EXPECT_EQ(state->installed_bytes, total);
    }
}

// Holds pairs laid out flat, bytes done at even places and the file size after each. It is global
// because the callback has no argument through which the test could pass its own storage.
std::vector<uint64_t> g_progress;

int note_progress(install_state *, const char *, uint64_t done, uint64_t size, const char *)
{
    g_progress.push_back(done);
    g_progress.push_back(size);
    return 1;
}

TEST_F(CopyTest, ProgressMovesAtLeastEveryPiece)
{
    // Three pieces and a remainder, so the last step is shorter than a piece.
    const size_t size = 3 * size_t(STREAM_PIECE) + 12345;
    write_file(media + "/big.bin", noise(size, 9));
    g_progress.clear();
    std::vector<char> final_path(INSTALL_PATH_SIZE);
    // Calls copy_file directly, without a description, so the reports concern this one file. The
    // path buffer is sized by INSTALL_PATH_SIZE and lives on the heap.
    EXPECT_EQ(copy_file(state, media.c_str(), "big.bin", inst.c_str(), final_path.data(), 0, nullptr,
                        note_progress, nullptr),
              static_cast<int64_t>(size));
    // Steps of at most one piece need four reports to cover this size, and each report adds two
    // numbers.
    ASSERT_GE(g_progress.size(), 8u);
    uint64_t last = 0;
    for (size_t i = 0; i < g_progress.size(); i += 2) {
        // The numbers are unsigned, so progress that went backwards would wrap to a huge
        // difference and fail here too.
        EXPECT_LE(g_progress[i] - last, uint64_t(STREAM_PIECE));
        EXPECT_EQ(g_progress[i + 1], size);
        last = g_progress[i];
    }
    EXPECT_EQ(last, size);
}

// A full disk in the middle of a file of several pieces, also while an
// earlier file is still being hashed: the installation is undone.
TEST_F(CopyTest, ShortWriteInALaterPieceAbortsWithUndo)
{
    // The limit below applies to each file by itself, not to their sum. The first file, at two
    // pieces, stays under it; the second, at four, does not.
    write_file(media + "/first.bin", noise(2 * size_t(STREAM_PIECE), 3));
    write_file(media + "/second.bin", noise(4 * size_t(STREAM_PIECE), 4));
    auto full_disk_install = [this] {
        std::signal(SIGXFSZ, SIG_IGN);
        // 1000 bytes short of three pieces, so the second file fails inside its third piece, after
        // two were written in full.
        const rlim_t limit = 3 * STREAM_PIECE - 1000;
        struct rlimit rl = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        install("<option install=\"true\">Base<files>first.bin\nsecond.bin</files></option>");
    };
    EXPECT_EXIT(full_disk_install(), ::testing::ExitedWithCode(3),
                "Short write on .*second.bin(.|\n)*undo ran");
    // The first file was complete, yet it must go as well, since undo covers the whole
    // installation and not just the failed file.
    EXPECT_FALSE(exists(inst + "/first.bin"));
    EXPECT_FALSE(exists(inst + "/second.bin"));
}

TEST_F(CopyTest, ProcessCommandQuotesTheFileAndRecordsTheTarget)
{
    // A name that would run a second command if the shell read it.
    const std::string name = "a b;touch pwned";
    write_file(media + "/" + name, "payload");
    // %s stands for the file in both attributes, so mv and the record agree on the new name. The
    // shell ignores the text from the # on, so whatever becomes of %n%x does not reach mv.
    install("<option install=\"true\">Base<files process=\"mv %s %s.new # %n%x\""
            " target=\"%s.new\">" + name + "</files></option>");

    EXPECT_FALSE(exists(inst + "/" + name));
    EXPECT_EQ(read_file(inst + "/" + name + ".new"), "payload");
    // Unquoted, the name would split at the semicolon and touch would create this file in the
    // command's current folder. Both likely folders are checked.
    EXPECT_FALSE(exists(inst + "/pwned"));
    EXPECT_FALSE(exists(media + "/pwned"));
    // The record is found under the target name, and its digest is that of the file's contents.
    install_file *record = record_of(name + ".new");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(md5_hex(record->md5), md5_of("payload").c_str());
}

TEST_F(CopyTest, BinariesPickTheirVariant)
{
    const std::string bin = media + "/bin/" + detect_os() + "/x86";
    copy_test::run("mkdir -p '" + bin + "/glibc-2.1' '" + tmp.path() + "/links'");
    // Both variants lie in the libc folder, while tool lies one level up and must be found there.
    // The contents differ, so a test can tell which file was taken.
    write_file(bin + "/glibc-2.1/game", "static");
    write_file(bin + "/glibc-2.1/game.dynamic", "dynamic");
    write_file(bin + "/tool", "tool without libc");
    struct Case {
        const char *check;  // the check script's exit status, or none
        const char *installed;
        const char *content;
    } cases[] = {
        {"exit 0", "game.dynamic", "dynamic"},
        {"exit 1", "game", "static"},
        {nullptr, "game", "static"},
    };
    for (const Case &c : cases) {
        // Files and links from the last case must go, or a stale game could satisfy this one. The
        // check script is removed next for the same reason; on the first round there is none and
        // the failed unlink does no harm.
        copy_test::run("rm -rf '" + inst + "' '" + tmp.path() + "/links/demo'");
        unlink((bin + "/glibc-2.1/game.check-dynamic.sh").c_str());
        if (c.check)
            write_file(bin + "/glibc-2.1/game.check-dynamic.sh", c.check);
        use_xml("<install product=\"demo\" version=\"1.0\"/>");
        copy_text(state->symlinks_path, sizeof state->symlinks_path,
                  (tmp.path() + "/links").c_str());
        std::string xml = "<install product=\"demo\"><option install=\"true\">Base"
                          "<binary symlink=\"demo\" name=\"Demo\">game</binary>"
                          "<binary>tool</binary></option></install>";
        // Swaps the description inside the same state, which keeps the symlinks path set above.
        // The old document is freed first, because the pointer to it is about to be overwritten.
        xmlFreeDoc(state->config);
        state->config = product_xml_read_memory(xml.data(), static_cast<int>(xml.size()));
        push_curdir(media.c_str());
        copy_tree(state, xmlDocGetRootElement(state->config)->children, nullptr);
        pop_curdir();

        const std::string installed = inst + "/" + c.installed;
        EXPECT_EQ(read_file(installed), c.content) << c.installed;
        EXPECT_EQ(mode_of(installed) & 0777, 0755u) << c.installed;
        // The link must lead to the variant that was installed, so its target ends in game.dynamic
        // in the first case.
        EXPECT_EQ(link_target(tmp.path() + "/links/demo"), installed);
        EXPECT_EQ(read_file(inst + "/tool"), "tool without libc");
        int binaries = 0;
        // After the walk the global still points to the option Base, whose list should hold game
        // and tool.
        for (install_binary *b = current_option->binaries; b; b = b->next)
            ++binaries;
        EXPECT_EQ(binaries, 2);
    }
}

TEST_F(CopyTest, MissingBinaryAbortsWithUndo)
{
    // No bin folder exists on this media, so every place searched comes up empty.
    EXPECT_EXIT(install("<option install=\"true\">Base<binary>nothere</binary></option>"),
                ::testing::ExitedWithCode(3), "Unable to find file 'nothere'(.|\n)*undo ran");
}

TEST_F(CopyTest, OptionSizes)
{
    // Units count in steps of 1024 and in either case: 12M is 12 * 1024 * 1024 and 700K is 700 *
    // 1024. A bare 700 is taken as bytes but logged as suspect.
    struct Case {
        const char *size;
        uint64_t bytes;
        bool suspect;
    } cases[] = {
        {"12M", 12582912, false},
        {"700K", 716800, false},
        {"1g", 1073741824, false},
        {"700", 700, true},
    };
    for (const Case &c : cases) {
        // A fresh log for each case keeps a warning from one out of the check of the next.
        install_test::fresh_log();
        use_xml(std::string("<install><option size=\"") + c.size + "\">Opt</option></install>");
        // The description has no white space between the tags, so the root's first child is the
        // option itself.
        xmlNodePtr option = xmlDocGetRootElement(state->config)->children;
        EXPECT_EQ(size_option(state, option), c.bytes) << c.size;
        EXPECT_EQ(install_test::log_has("Suspect size value for option Opt"), c.suspect) << c.size;
    }
}

TEST_F(CopyTest, ComputedSizeIsThePayload)
{
    write_file(media + "/a.txt", std::string(100, 'a'));
    ASSERT_TRUE(ab::write_gzip(media + "/b.gz", std::string(5000, 'b')));
    std::string tar = ab::tar({ab::file("x", std::string(700, 'x'))});
    ab::write_file(media + "/c.tar", tar);
    const std::string bin = media + "/bin/" + detect_os() + "/x86/glibc-2.1";
    copy_test::run("mkdir -p '" + bin + "'");
    write_file(bin + "/game", std::string(33, 'g'));

    use_xml("<install><component name=\"C\" version=\"1\"><option install=\"true\">Opt"
            "<files srcpath=\"" + media + "\">*.txt\nb.gz\nc.tar</files>"
            "<binary>game</binary></option>"
            "<option>Off<files srcpath=\"" + media + "\">a.txt</files></option>"
            "</component></install>");
    // The binary is looked up under the current folder, while the files elements carry their own
    // srcpath.
    push_curdir(media.c_str());
    uint64_t size = size_tree(state, xmlDocGetRootElement(state->config)->children);
    pop_curdir();
    // The pattern *.txt gives 100 bytes, the gzip file counts with its 5000 unpacked bytes and the
    // binary adds 33. The archive counts with its length less one 512-byte block, not with the 700
    // bytes of its member. The unselected option would add another 100 and is left out.
    EXPECT_EQ(size, 100u + 5000u + (tar.size() - 512) + 33u);
    // The binary element sits two levels down, inside a component and an option, so the search has
    // to go below the root's own children.
    EXPECT_EQ(has_binaries(xmlDocGetRootElement(state->config)), 1);
}

}  // namespace
