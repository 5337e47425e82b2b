// The cpio and tar plugins: formats, compression, sizes, and archives that
// try to write outside the install folder.

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive_builder.h"
#include "archives.h"
#include "copy.h"
#include "install_stream.h"
#include "copy_test_util.h"
#include "product_xml.h"

namespace ab = archive_builder;
using copy_test::CopyFixture;
using copy_test::mode_of;
using copy_test::run;
using setup_test::exists;
using setup_test::read_file;
using setup_test::write_file;

namespace {

// Unpacks archives into the fixture's install folder and compares the files, modes, install
// records and log lines with what was packed. The archives come either from the system's cpio and
// tar or from archive_builder, which also writes damaged and hostile ones. Most tests go through
// unpack, which picks the plugin by file name as a helper of this fixture. Cases that must abort
// run in the child process of EXPECT_EXIT: the test's own memory stays as it was, but changes on
// disk remain and are checked afterwards. Tests that loop over several archives remove the install
// folder between rounds, so old files cannot satisfy a later check.
class ArchiveTest : public CopyFixture {
protected:
    // A payload element carrying the given attributes.
    xmlNodePtr files_element(const std::string &attrs = "")
    {
        use_xml("<install product=\"demo\"><files " + attrs + ">x</files></install>");
        // The first child is the files element only because the text above has no white space
        // between the tags. The node belongs to state->config.
        return xmlDocGetRootElement(state->config)->children;
    }
    // Gives the byte count the plugin's copy reports, or -2 when no plugin takes the name, which
    // no expected size equals. No progress procedure is passed.
    int64_t unpack(const std::string &archive, xmlNodePtr node = nullptr)
    {
        const archive_plugin *plugin = find_archive_plugin(archive.c_str());
        // EXPECT and a return instead of ASSERT, because ASSERT macros work only in functions
        // returning void.
        EXPECT_NE(plugin, nullptr) << archive;
        if (!plugin)
            return -2;
        return plugin->copy(state, archive.c_str(), inst.c_str(), "label", node, nullptr);
    }
    // The tree a system archiver packs: a file with high bytes, a folder
    // with its own mode and a file in it, a link, and a FIFO (cpio only).
    void make_source_tree(bool with_fifo)
    {
        std::string src = media + "/src";
        mkdir(src.c_str(), 0755);
        // These are 13 bytes, and \xff\x80 is not valid UTF-8, so the contents have to travel as
        // raw bytes. The space after \x80 also ends the escape; without it the "da" of "data"
        // would be read as hex digits.
        write_file(src + "/f.txt", "caf\xc3\xa9 \xff\x80 data");
        // A mode other than the usual 0755, so the check in expect_source_tree shows that it came
        // from the archive.
        mkdir((src + "/d").c_str(), 0750);
        write_file(src + "/d/inner", "inner");
        symlink("f.txt", (src + "/l").c_str());
        if (with_fifo)
            mkfifo((src + "/p").c_str(), 0640);
    }
    void expect_source_tree(bool with_fifo, const std::string &label)
    {
        EXPECT_EQ(read_file(inst + "/f.txt"), "caf\xc3\xa9 \xff\x80 data") << label;
        EXPECT_EQ(read_file(inst + "/d/inner"), "inner") << label;
        EXPECT_TRUE(S_ISDIR(mode_of(inst + "/d"))) << label;
        EXPECT_EQ(mode_of(inst + "/d") & 0777, 0750u) << label;
        // readlink adds no terminator. The zero fill and the spare last byte keep the string
        // terminated.
        char target[32] = {};
        EXPECT_GT(readlink((inst + "/l").c_str(), target, sizeof target - 1), 0) << label;
        EXPECT_STREQ(target, "f.txt") << label;
        if (with_fifo) {
            EXPECT_TRUE(S_ISFIFO(mode_of(inst + "/p"))) << label;
        }
        EXPECT_NE(record_of("f.txt"), nullptr) << label;
        EXPECT_NE(record_of("d/inner"), nullptr) << label;
    }
};

TEST_F(ArchiveTest, CpioFormatsUnpackTheSameTree)
{
    make_source_tree(true);
    struct Case {
        const char *format;
        const char *file;
        bool gzip;
    } cases[] = {
        {"newc", "a.cpio", false},
        {"crc", "b.cpio", false},
        {"odc", "c.cpio", false},
        {"newc", "d.cpio.gz", true},
    };
    for (const Case &c : cases) {
        std::string archive = media + "/" + c.file;
        // find lists a folder before what is in it, so the folder entry with its own mode is read
        // before the file inside.
        ASSERT_EQ(run("cd '" + media + "/src' && find . | cpio -o --quiet -H " + c.format +
                      (c.gzip ? " | gzip" : "") + " > '" + archive + "'"),
                  0);
        run("rm -rf '" + inst + "'");
        // 13 bytes of f.txt and 5 of d/inner; the folder, the link and the FIFO add nothing.
        EXPECT_EQ(unpack(archive), 13 + 5) << c.file;  // the regular files' sizes
        expect_source_tree(true, c.file);
        // Matters for the crc archive: its check is a sum of unsigned bytes, so \xff has to count
        // as 255. A reader summing signed characters would warn here.
        EXPECT_FALSE(install_test::log_has("Bad checksum")) << c.file;
    }
}

TEST_F(ArchiveTest, CpioNamesOfEveryPaddingUnpack)
{
    std::vector<ab::Entry> entries;
    // A newc header has 110 bytes, and the name with its null is padded to a multiple of 4. "a"
    // gives 112 and needs no padding, "ab" 113 needs 3, "abc" 2, "abcd" 1, "abcde" 0. The data
    // runs from 9 to 13 bytes, so its padding takes all four values as well.
    for (std::string name : {"a", "ab", "abc", "abcd", "abcde"})
        entries.push_back(ab::file(name, "data of " + name));
    // '7' is odc, which has no padding at all, so the same names catch a reader that pads there
    // too.
    for (char format : {'1', '7'}) {
        std::string archive = media + "/pad" + format + ".cpio";
        ab::write_file(archive, ab::cpio(entries, format));
        run("rm -rf '" + inst + "'");
        unpack(archive);
        for (const ab::Entry &e : entries)
            EXPECT_EQ(read_file(inst + "/" + e.name), e.data) << format << e.name;
    }
}

TEST_F(ArchiveTest, CpioWrongCrcOnlyWarns)
{
    std::string archive = media + "/bad.cpio";
    // The last argument makes the stored check one too high. The contents are still installed in
    // full and only the log tells of it.
    ab::write_file(archive, ab::cpio({ab::file("f", "\xf0\xf1 payload")}, '2', true));
    unpack(archive);
    EXPECT_EQ(read_file(inst + "/f"), "\xf0\xf1 payload");
    EXPECT_TRUE(install_test::log_has("Bad checksum for file '" + inst + "/f'"));
}

TEST_F(ArchiveTest, CpioStoppedEntryLeavesTheNextReadable)
{
    std::string archive = media + "/stop.cpio";
    std::string big(20000, 'b');
    ab::write_file(archive, ab::cpio({ab::file("big", big), ab::file("next", "after")}));
    // Answers 0, stop, for the first file and 1, go on, for the next. cpio_copy is called directly
    // below because unpack passes no procedure.
    auto stop_big = [](install_state *, const char *path, uint64_t, uint64_t, const char *) {
        return std::string(path).find("big") == std::string::npos ? 1 : 0;
    };
    cpio_copy(state, archive.c_str(), inst.c_str(), "label", nullptr, stop_big);
    // The stop comes after one block of 8192 bytes. The other 11808 of the 20000 still have to be
    // skipped in the archive, or the header of "next" would not be found.
    EXPECT_EQ(read_file(inst + "/big"), std::string(8192, 'b'));
    EXPECT_EQ(read_file(inst + "/next"), "after");
}

TEST_F(ArchiveTest, CpioBadMagicAbortsWithUndo)
{
    std::string archive = media + "/broken.cpio";
    // 124 is the exact end of the first entry: 110 bytes of header, 6 of name with its null, 7 of
    // data and 1 of padding. The garbage therefore stands where the second header should begin.
    ab::write_file(archive, ab::cpio({ab::file("first", "written")}).substr(0, 124) +
                                "garbage header");
    EXPECT_EXIT(unpack(archive), ::testing::ExitedWithCode(3),
                "Invalid CPIO header(.|\n)*undo ran");
    // The file was complete before the bad header was met, so its absence shows that the undo
    // removed it.
    EXPECT_FALSE(exists(inst + "/first"));
}

TEST_F(ArchiveTest, TarPlainAndGzipUnpack)
{
    make_source_tree(false);
    for (const char *file : {"a.tar", "b.tar.gz"}) {
        std::string archive = media + "/" + file;
        bool gz = std::string(file).ends_with(".gz");
        // Naming the members leaves out the "." entry; "d" brings its inner file along.
        ASSERT_EQ(run("cd '" + media + "/src' && tar c" + (gz ? "z" : "") + "f '" + archive +
                      "' f.txt d l"),
                  0);
        run("rm -rf '" + inst + "'");
        EXPECT_EQ(unpack(archive), 13 + 5) << file;
        expect_source_tree(false, file);
    }
}

TEST_F(ArchiveTest, TarHardLinkWarnsAndGoesOn)
{
    // Type '1' is a hard link and "f" its target. The builder writes no data for it, so the header
    // of "g" follows directly.
    ab::Entry hard = {"h", S_IFREG | 0644, "f", '1'};
    std::string archive = media + "/hard.tar";
    ab::write_file(archive, ab::tar({ab::file("f", "one"), hard, ab::file("g", "two")}));
    unpack(archive);
    EXPECT_TRUE(install_test::log_has("Tar: 'h' is unknown file type: 1"));
    // Shows that reading stayed in step after the entry that was passed over.
    EXPECT_EQ(read_file(inst + "/g"), "two");
}

TEST_F(ArchiveTest, TarBadHeaderChecksumAborts)
{
    std::string archive = media + "/bad.tar";
    ab::write_file(archive, ab::tar({ab::file("f", "one")}, true));
    EXPECT_EXIT(unpack(archive), ::testing::ExitedWithCode(3), "bad checksum");
}

// Archives as other tools write them, and archives cut short.
TEST_F(ArchiveTest, ArchivesFromOtherToolsAndCutOnes)
{
    const std::string src = media + "/src";
    mkdir(src.c_str(), 0755);
    write_file(src + "/f.txt", "tar member\n");
    // 3000 bytes take six tar blocks, enough for a cut to fall inside the data.
    write_file(src + "/big", std::string(3000, 'b'));
    write_file(src + "/h1", "linked data\n");
    // Three names of one inode, which cpio stores as linked entries.
    link((src + "/h1").c_str(), (src + "/h2").c_str());
    link((src + "/h1").c_str(), (src + "/h3").c_str());
    auto archiver = [&](const std::string &file, const std::string &command) {
        std::string archive = media + "/" + file;
        EXPECT_EQ(run("cd '" + src + "' && " + command + " > '" + archive + "'"), 0) << file;
        return archive;
    };
    auto built = [&](const std::string &file, const std::string &data) {
        std::string archive = media + "/" + file;
        ab::write_file(archive, data);
        return archive;
    };
    // Shortens the archive in place and hands its path on. For the tar case, 2048 bytes hold f.txt
    // with its header (1024), the header of big (512) and only the first 512 of its 3000 data
    // bytes.
    auto cut = [&](const std::string &archive, size_t size) {
        write_file(archive, read_file(archive).substr(0, size));
        return archive;
    };
    const std::string linked = "linked data\n";
    // Large enough to be hashed on the copy engine's hashing threads.
    const std::string big_linked(1 << 20, 'L');
    // make runs inside the loop, so each archive is built just before its own round. A null
    // failure means the archive has to install and files lists what must be there; otherwise the
    // abort's message has to match.
    struct Case {
        const char *label;
        std::function<std::string()> make;  // the archive's path
        const char *failure;                // the abort's message, or null
        std::vector<std::pair<std::string, std::string>> files;
        const char *log = nullptr;
    } cases[] = {
        {"junk after the end block",
         [&] {
             // A blocking factor of 1 keeps tar from filling the archive up with zero blocks, so
             // the junk added next comes straight after the end blocks.
             std::string a = archiver("junk.tar", "tar -b 1 -cf - f.txt");
             write_file(a, read_file(a) + std::string(512, 'J'));
             return a;
         },
         nullptr, {{"f.txt", "tar member\n"}}, "has data after its end"},
        {"old-style folder entry",
         [&] {
             // Old archives mark a folder only by the slash at the end of the name; the type '0'
             // says regular file. The second entry fails unless "old" became a folder.
             return built("old.tar", ab::tar({{"old/", S_IFREG | 0755, "", '0'},
                                              ab::file("old/in.txt", "inside")}));
         },
         nullptr, {{"old/in.txt", "inside"}}},
        {"newc hard links",
         [&] { return archiver("links.cpio", "ls h1 h2 h3 | cpio -o --quiet -H newc"); },
         nullptr, {{"h1", linked}, {"h2", linked}, {"h3", linked}}},
        {"crc hard links",
         [&] {
             // The same inode, 50, ties the names together. Data comes only with h3, so h1 and h2
             // have to get their contents from that later entry.
             return built("links2.cpio", ab::cpio({ab::hard_link("h1", 50, 3),
                                                   ab::hard_link("h2", 50, 3),
                                                   ab::hard_link("h3", 50, 3, linked)},
                                                  '2'));
         },
         nullptr, {{"h1", linked}, {"h2", linked}, {"h3", linked}}},
        {"crc hard links of a file hashed during a copy batch",
         [&] {
             return built("links3.cpio", ab::cpio({ab::hard_link("b1", 51, 2),
                                                   ab::hard_link("b2", 51, 2, big_linked)},
                                                  '2'));
         },
         nullptr, {{"b1", big_linked}, {"b2", big_linked}}},
        {"tar cut inside a member's data",
         [&] { return cut(archiver("cut.tar", "tar -cf - f.txt big"), 2048); },
         "The archive '.*cut.tar' is truncated", {}},
        {"cpio cut before its trailer",
         [&] {
             std::string a = archiver("cut.cpio", "ls f.txt big | cpio -o --quiet -H newc");
             // The last magic in the archive belongs to the trailer, so both files stay whole and
             // only the end mark is lost.
             return cut(a, read_file(a).rfind("070701"));
         },
         "The archive '.*cut.cpio' is truncated", {}},
        {"tar entry without a name",
         [&] { return built("noname.tar", ab::tar({ab::file("a", "a"), ab::file("", "x")})); },
         "The archive '.*noname.tar' holds an entry without a name", {}},
        {"cpio entry without a name",
         [&] { return built("noname.cpio", ab::cpio({ab::file("a", "a"), ab::file("", "x")})); },
         "The archive '.*noname.cpio' holds an entry without a name", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        run("rm -rf '" + inst + "'");
        // Without a fresh log, log_has could find a line from an earlier case.
        install_test::fresh_log();
        use_xml("<install product=\"demo\" version=\"1.0\"/>");
        const std::string archive = c.make();
        if (c.failure) {
            EXPECT_EXIT(unpack(archive), ::testing::ExitedWithCode(3),
                        std::string(c.failure) + "(.|\n)*undo ran");
            // The undo took away what the archive had installed so far.
            std::error_code ec;
            // With the error code, a missing install folder gives an empty walk instead of an
            // exception. Folders may stay behind, files may not.
            for (const auto &e : std::filesystem::recursive_directory_iterator(inst, ec))
                EXPECT_TRUE(e.is_directory()) << "left behind: " << e.path();
            continue;
        }
        {
            // The inner block ends the batch before the files and their md5 records are read
            // below.
            stream_batch batch;  // as the copy engine runs the plugins
            unpack(archive);
        }
        for (const auto &[name, data] : c.files) {
            EXPECT_EQ(read_file(inst + "/" + name), data) << name;
            install_file *record = record_of(name);
            // ASSERT, because the next line reads through the pointer.
            ASSERT_NE(record, nullptr) << name;
            // Each name needs the digest of the full contents, also the linked names whose own
            // entry in the archive was empty.
            EXPECT_EQ(md5_hex(record->md5), copy_test::md5_of(data)) << name;
        }
        if (c.log) {
            EXPECT_TRUE(install_test::log_has(c.log));
        }
    }
}

TEST_F(ArchiveTest, SizesLeaveOutTheArchiveOverhead)
{
    // The contents hold no entries; the sizes follow from the file length alone. cpio takes off
    // 118 bytes (10000 to 9882) and tar one block of 512 (10240 to 9728).
    write_file(media + "/s.cpio", std::string(10000, '\0'));
    write_file(media + "/s.tar", std::string(10240, '\0'));
    EXPECT_EQ(cpio_size(state, (media + "/s.cpio").c_str()), 9882);
    EXPECT_EQ(tar_size(state, (media + "/s.tar").c_str()), 9728);
}

TEST_F(ArchiveTest, CompressAndBzip2AreRefusedBeforeCopying)
{
    for (const char *file : {"a.tar.Z", "a.cpio.bz2"}) {
        std::string archive = media + "/" + file;
        write_file(archive, "BZh91AY&SY compressed bytes");
        EXPECT_EXIT(unpack(archive), ::testing::ExitedWithCode(3), "cannot unpack") << file;
        // The refusal has to come before the install folder is even made.
        EXPECT_FALSE(exists(inst)) << file;
    }
}

TEST_F(ArchiveTest, DamagedGzipDataFailsTheInstall)
{
    std::string tar = ab::tar({ab::file("f", std::string(300000, 'q'))});
    // The same bytes under two names: one is a tar archive, the other has no .tar in its name.
    // Damaged data has to stop both, so the test goes through copy_path rather than unpack.
    for (const char *name : {"cut.tar.gz", "cut.dat.gz"}) {
        std::string path = media + "/" + name;
        ASSERT_TRUE(ab::write_gzip(path, tar));
        std::string data = read_file(path);
        // Half of the compressed bytes: the file opens and starts to decompress, and the fault
        // shows only during reading.
        write_file(path, data.substr(0, data.size() / 2));
        EXPECT_EXIT(copy_path(state, path.c_str(), inst.c_str(), nullptr, 1, nullptr, nullptr),
                    ::testing::ExitedWithCode(3), "Couldn't read from file: .*cut(.|\n)*undo ran")
            << name;
    }
}

TEST_F(ArchiveTest, Md5sumChecksTheArchiveOnce)
{
    // The two files hold 1 and 2 bytes, which gives the 3 expected from unpack below.
    std::string data = ab::tar({ab::file("one", "1"), ab::file("two", "22")});
    std::string archive = media + "/sum.tar";
    ab::write_file(archive, data);
    // Files of different contents: only the archive's digest can match.
    EXPECT_EQ(unpack(archive, files_element("md5sum=\"" + copy_test::md5_of(data) + "\"")), 3);
    EXPECT_EQ(read_file(inst + "/two"), "22");

    // The first round installed "one"; without this the last check would find that copy.
    run("rm -rf '" + inst + "'");
    xmlNodePtr wrong = files_element("md5sum=\"" + copy_test::md5_of("other") + "\"");
    EXPECT_EXIT(unpack(archive, wrong), ::testing::ExitedWithCode(3),
                "File '.*sum.tar' has an invalid checksum! Aborting.");
    EXPECT_FALSE(exists(inst + "/one"));
}

// Each hostile archive in both formats: nothing lands outside the install
// folder, no set-id bit survives, and an escaping entry fails the install.
TEST_F(ArchiveTest, HostileEntriesStayInside)
{
    // Target of the absolute name and of the link. The dot-dot names would land in x directly
    // under tmp, so both places are checked.
    std::string outside = tmp.path() + "/outside";
    mkdir(outside.c_str(), 0755);
    struct Case {
        const char *label;
        std::vector<ab::Entry> entries;
        bool fails;
        mode_t mode = 0;  // of x, when the archive installs
    } cases[] = {
        {"dot-dot", {ab::file("../x", "evil")}, true},
        {"nested dot-dot", {ab::dir("a"), ab::file("a/../../x", "evil")}, true},
        {"absolute", {ab::file(outside + "/x", "evil")}, true},
        {"through a link", {ab::link("l", outside), ab::file("l/x", "evil")}, true},
        {"link to a parent", {ab::link("up", ".."), ab::dir("up/x")}, true},
        {"setuid", {ab::file("x", "#!/bin/sh\n", 06755)}, false, S_IFREG | 0755},
        // A node the archive made is replaced by the file, not written into
        // (the write would block on a FIFO, or reach a device).
        {"fifo then file", {ab::fifo("x"), ab::file("x", "data", 0600)}, false, S_IFREG | 0600},
        {"device then file",
         {{"x", S_IFCHR | 0666, "", 0, 1 * 256 + 3}, ab::file("x", "data", 0600)},
         false,
         S_IFREG | 0600},
    };
    for (const Case &c : cases) {
        // Only cpio carries the FIFO and device types. tar_header writes such entries as empty
        // regular files, so under tar those two cases check that a later file replaces an earlier
        // one.
        for (bool tar : {true, false}) {
            std::string label = std::string(c.label) + (tar ? " tar" : " cpio");
            std::string archive = media + "/hostile" + (tar ? ".tar" : ".cpio");
            ab::write_file(archive, tar ? ab::tar(c.entries) : ab::cpio(c.entries));
            // Also clears both outside places, so a file that escaped in one round is not reported
            // again in the next.
            run("rm -rf '" + inst + "' '" + outside + "/x' '" + tmp.path() + "/x'");
            mkdir(inst.c_str(), 0755);
            if (c.fails) {
                EXPECT_EXIT(unpack(archive), ::testing::ExitedWithCode(3),
                            "outside the destination")
                    << label;
            } else {
                unpack(archive);
                // The full mode is compared, type included: a FIFO or device left in place fails
                // here, and 06755 has to come out as 0755.
                EXPECT_EQ(mode_of(inst + "/x"), c.mode) << label;
            }
            EXPECT_FALSE(exists(outside + "/x")) << label;
            EXPECT_FALSE(exists(tmp.path() + "/x")) << label;
        }
    }
}

}  // namespace
