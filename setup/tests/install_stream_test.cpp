// Install streams and the file operations of the install tree.

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "archive_builder.h"
#include "copy_test_util.h"
#include "install_stream.h"

using copy_test::CopyFixture;
using setup_test::exists;
using setup_test::read_file;
using setup_test::write_file;

namespace {

// Runs the stream calls against the state, media folder and install folder that CopyFixture
// provides.
class StreamTest : public CopyFixture {
protected:
    std::string read_all(const std::string &path, uint64_t *size)
    {
        install_stream *in = stream_open(state, path.c_str(), "r");
        if (!in)
            return "<none>";
        *size = in->size;
        std::string data;
        char buf[1000];
        int64_t n;
        // An error ends this loop just as the end of the data does; the stream_eof check below
        // tells the two apart.
        while ((n = stream_read(state, buf, sizeof buf, in)) > 0)
            data.append(buf, static_cast<size_t>(n));
        EXPECT_TRUE(stream_eof(state, in));
        stream_close(state, in);
        return data;
    }
};

TEST_F(StreamTest, ReadsPlainAndGzipSources)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + "\n";
    // The text is 48890 bytes, so it takes many reads of 1000, and the size expected for text.gz
    // is the unpacked one. The last case begins with 1f like gzip but goes on with 8c instead of
    // 8b, so it must be read as it stands. Its length is given because of the zero byte inside.
    struct Case {
        const char *name;
        std::string data;
        bool gzip;
    } cases[] = {
        {"one.bin", "x", false},
        {"empty.bin", "", false},
        {"text.gz", text, true},
        {"bytes.bin", std::string("\x1f\x8c\x00\xff", 4), false},
    };
    for (const Case &c : cases) {
        std::string path = media + "/" + c.name;
        if (c.gzip)
            ASSERT_TRUE(archive_builder::write_gzip(path, c.data));
        else
            write_file(path, c.data);
        // Starts at a value no case has, so a size that was never set shows up, also for the empty
        // file.
        uint64_t size = 99;
        EXPECT_EQ(read_all(path, &size), c.data) << c.name;
        EXPECT_EQ(size, c.data.size()) << c.name;
        EXPECT_EQ(path_size(state, path.c_str()), static_cast<int64_t>(c.data.size())) << c.name;
    }
    EXPECT_EQ(stream_open(state, (media + "/missing").c_str(), "r"), nullptr);
    EXPECT_TRUE(install_test::log_has("Failed to open file"));
}

TEST_F(StreamTest, GzipSizeIsTheTrailerWordUnsigned)
{
    // The trailer holds the size modulo 2^32; all bits set is not -1.
    std::string path = media + "/big.gz";
    // Only the start of a header, then zeros and the four size bytes: nothing here could be
    // unpacked, so the size has to come from the last four bytes alone.
    std::string data("\x1f\x8b\x08\x00", 4);
    data.append(20, '\0');
    data.append("\xff\xff\xff\xff");
    write_file(path, data);
    EXPECT_EQ(file_data_size(path.c_str()), 4294967295LL);
}

TEST_F(StreamTest, WriteStreamMakesParentsRecordsAndDigests)
{
    std::string path = inst + "/a/b/file.dat";
    install_stream *out = stream_open(state, path.c_str(), "wm");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(stream_write(state, "hello ", 6, out), 6);
    EXPECT_EQ(stream_write(state, "world", 5, out), 5);
    EXPECT_EQ(out->size, 11u);
    // Fetched before the close, which ends the stream; the record stays with the option, and its
    // digest is compared after the close.
    install_file *record = out->file;
    EXPECT_EQ(stream_close(state, out), 0);

    EXPECT_EQ(read_file(path), "hello world");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->path, "a/b/file.dat");
    EXPECT_EQ(record->mutable_, 1);
    EXPECT_STREQ(md5_hex(record->md5), copy_test::md5_of("hello world").c_str());
    // The parents were recorded as folders the installation made (the
    // install folder itself never is).
    std::vector<std::string> dirs;
    for (install_directory *d = current_option->dirs; d; d = d->next)
        dirs.emplace_back(d->path);
    // Newest first: "a" had to be made before "a/b", so it comes last.
    EXPECT_EQ(dirs, (std::vector<std::string>{"a/b", "a"}));
}

// Writes of odd sizes across several pieces, and a transfer from a read
// stream, give the file and its digest, with the hashing done in line (no
// batch) and on a batch's threads (the digest in place when the batch ends).
TEST_F(StreamTest, PiecesAndTheirDigestWithAndWithoutABatch)
{
    // Asks for two hashing threads whatever CPUs the machine has, so the batch turn does not
    // depend on it.
    copy_test::ForcedHashThreads forced(2);
    // Two full pieces and a rest of 4321 bytes, so a short last piece is covered too.
    std::string data(2 * size_t(STREAM_PIECE) + 4321, '\0');
    uint32_t seed = 5;
    // A fixed seed gives the same bytes on each run, and varied data makes a lost or swapped piece
    // change the digest. The unsigned arithmetic wraps by definition.
    for (char &c : data)
        c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string source = media + "/source.bin";
    write_file(source, data);
    for (const bool batch : {false, true}) {
        const std::string written = inst + (batch ? "/batch" : "/inline") + "/written.bin";
        const std::string moved = inst + (batch ? "/batch" : "/inline") + "/moved.bin";
        install_file *records[2] = {};
        {
            // The batch ends at the closing brace of this block, so the digests may be compared
            // only after it.
            std::unique_ptr<stream_batch> scope(batch ? new stream_batch : nullptr);
            install_stream *out = stream_open(state, written.c_str(), "w");
            ASSERT_NE(out, nullptr);
            // Steps of 7777 bytes; min shortens the last one to what is left.
            for (size_t at = 0; at < data.size(); at += 7777) {
                const int64_t n = static_cast<int64_t>(std::min<size_t>(7777, data.size() - at));
                ASSERT_EQ(stream_write(state, data.data() + at, n, out), n);
            }
            EXPECT_EQ(out->size, data.size());
            records[0] = out->file;
            EXPECT_EQ(stream_close(state, out), 0);

            install_stream *in = stream_open(state, source.c_str(), "r");
            out = stream_open(state, moved.c_str(), "w");
            ASSERT_NE(in, nullptr);
            ASSERT_NE(out, nullptr);
            int64_t got, put, total = 0;
            // The return value counts the bytes read and put those written; a full transfer needs
            // both to agree.
            while ((got = stream_transfer(state, in, out, &put)) > 0) {
                EXPECT_EQ(put, got);
                EXPECT_LE(got, STREAM_PIECE);
                total += got;
            }
            EXPECT_EQ(total, static_cast<int64_t>(data.size()));
            records[1] = out->file;
            stream_close(state, in);
            EXPECT_EQ(stream_close(state, out), 0);
        }
        for (const std::string &path : {written, moved})
            EXPECT_EQ(read_file(path), data) << path;
        for (install_file *record : records) {
            ASSERT_NE(record, nullptr);
            EXPECT_STREQ(md5_hex(record->md5), copy_test::md5_of(data).c_str()) << batch;
        }
    }
}

// The hashing threads follow the CPUs this process may run on, not the
// machine's: none when pinned to one, one per further CPU up to two.
TEST(StreamHashThreads, FollowTheCpusTheProcessMayUse)
{
    cpu_set_t started;
    ASSERT_EQ(sched_getaffinity(0, sizeof started, &started), 0);
    // The allowed CPUs need not be numbered from 0 without gaps, so their numbers are collected
    // first.
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &started))
            cpus.push_back(cpu);
    // With 1, 2, 3 and 4 CPUs the expected thread counts are 0, 1, 2 and 2. A machine that offers
    // fewer CPUs runs only the first of these.
    for (size_t count = 1; count <= std::min<size_t>(cpus.size(), 4); ++count) {
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < count; ++i)
            CPU_SET(cpus[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        EXPECT_EQ(stream_hash_threads(), std::min<int>(static_cast<int>(count) - 1, 2)) << count;
    }
    // Restored before the forced value is tried, so that the 0 below is not just the result of
    // being pinned to one CPU.
    sched_setaffinity(0, sizeof started, &started);
    copy_test::ForcedHashThreads forced(0);
    EXPECT_EQ(stream_hash_threads(), 0);
}

TEST_F(StreamTest, WrongDirectionAndLinksAtTheDestination)
{
    std::string src = media + "/src";
    write_file(src, "data");
    install_stream *in = stream_open(state, src.c_str(), "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(stream_write(state, "x", 1, in), 0);
    EXPECT_TRUE(install_test::log_has("Write on read stream"));
    stream_close(state, in);

    // A link at the destination is replaced, never written through.
    std::string victim = tmp.path() + "/victim";
    write_file(victim, "keep");
    // symlink() does not create missing parents, so the install folder must exist first.
    mkdir(inst.c_str(), 0755);
    std::string dest = inst + "/f";
    ASSERT_EQ(symlink(victim.c_str(), dest.c_str()), 0);
    install_stream *out = stream_open(state, dest.c_str(), "w");
    ASSERT_NE(out, nullptr);
    char buf[4];
    // The refused read gives 0 and leaves the stream usable: the write that follows still reaches
    // the file.
    EXPECT_EQ(stream_read(state, buf, 4, out), 0);
    EXPECT_TRUE(install_test::log_has("Read on write stream"));
    stream_write(state, "new", 3, out);
    stream_close(state, out);
    EXPECT_EQ(read_file(victim), "keep");
    EXPECT_TRUE(S_ISREG(copy_test::mode_of(dest)));
    EXPECT_EQ(read_file(dest), "new");
}

TEST_F(StreamTest, NodesThatExistAreNotRecordedTwice)
{
    std::string folder = inst + "/d";
    make_path(state, folder.c_str(), 0700);
    EXPECT_EQ(copy_test::mode_of(folder) & 0777, 0700u);
    install_directory *before = current_option->dirs;
    EXPECT_EQ(make_directory(state, folder.c_str(), 0755), 0);
    // New records go to the head of the list, so an unchanged head means that nothing was added.
    EXPECT_EQ(current_option->dirs, before);

    std::string fifo = inst + "/d/pipe";
    EXPECT_EQ(make_fifo(state, fifo.c_str(), 0600), 0);
    ASSERT_NE(record_of("d/pipe"), nullptr);
    // A pipe has no target, so the record's symlink field carries the word FIFO to mark it.
    EXPECT_STREQ(record_of("d/pipe")->symlink, "FIFO");
    size_t lines = install_test::log_lines().size();
    EXPECT_NE(make_fifo(state, fifo.c_str(), 0600), 0);
    // Only the quiet "Creating FIFO" line, no warning.
    EXPECT_EQ(install_test::log_lines().size(), lines + 1);

    EXPECT_EQ(make_symlink(state, "d", (inst + "/l").c_str()), 0);
    EXPECT_EQ(make_symlink(state, "pipe", (inst + "/l").c_str()), 0);  // replaces
    char target[16] = {};
    // readlink adds no terminator; the zeroed buffer and the size less one supply it.
    ASSERT_GT(readlink((inst + "/l").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "pipe");
}

TEST_F(StreamTest, SizesAndWritableFolders)
{
    std::string dots = media + "/dots";
    mkdir(dots.c_str(), 0755);
    write_file(dots + "/.hidden", "12345");
    // Names that begin with a dot are not counted, so a folder holding just .hidden has size 0.
    EXPECT_EQ(path_size(state, dots.c_str()), 0);

    std::string tree = media + "/tree";
    mkdir(tree.c_str(), 0755);
    write_file(tree + "/a", "abc");
    ASSERT_TRUE(archive_builder::write_gzip(tree + "/b.gz", std::string(1000, 'z')));
    // 3 bytes of plain text plus the 1000 unpacked bytes of b.gz. A missing path gives -1, which
    // keeps it apart from an empty folder's 0.
    EXPECT_EQ(path_size(state, tree.c_str()), 1003);
    EXPECT_EQ(path_size(state, (media + "/nothing").c_str()), -1);

    // None of these folders exists yet, so the answer has to come from the nearest parent that
    // does. A name without any slash is refused.
    EXPECT_TRUE(dir_is_writable((tmp.path() + "/not/made/yet").c_str()));
    EXPECT_FALSE(dir_is_writable("relative-name"));
}

}  // namespace
