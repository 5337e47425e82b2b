// Install streams and the file operations of the install tree.

#include "install_stream.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "install.h"
#include "install_log.h"

#include <libintl.h>
#define _(text) dgettext("setup", text)

namespace {

// Media files are read in large pieces; the callers ask for 512 to 8192
// bytes at a time.
constexpr size_t READ_BUFFER = 65536;

// Longest path the layer works on, as the install state's buffers hold it.
constexpr size_t MAX_PATH_TEXT = 4094;

// The most hashing threads a batch starts, and how much data each may have
// waiting: enough to ride out a slow moment of either side, not so much that
// the writing runs far ahead.
constexpr int HASH_THREADS = 2;
constexpr int64_t HASH_QUEUE_LIMIT = 8 * STREAM_PIECE;

bool has_gzip_magic(FILE *fp)
{
    unsigned char magic[2];
    return std::fread(magic, 1, 2, fp) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
}

// The gzip trailer's size word; the format stores it modulo 2^32.
bool read_trailer_size(FILE *fp, uint64_t *size)
{
    unsigned char word[4];
    if (fseeko(fp, -4, SEEK_END) != 0 || std::fread(word, 1, 4, fp) != 4)
        return false;
    *size = static_cast<uint64_t>(word[0]) | static_cast<uint64_t>(word[1]) << 8 |
            static_cast<uint64_t>(word[2]) << 16 | static_cast<uint64_t>(word[3]) << 24;
    return true;
}

void free_stream(install_stream *stream)
{
    std::free(stream->read_buffer);
    std::free(stream->digest);
    std::free(stream->path);
    std::free(stream);
}

// Writes all of it, going on after interruptions: false on any failure.
bool write_all(int fd, const char *data, int64_t count)
{
    while (count > 0) {
        ssize_t n = write(fd, data, static_cast<size_t>(count));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        count -= n;
    }
    return true;
}

// Piece buffers outlive the streams: a fresh 1 MiB block for every file
// would be mapped and faulted in each time. The hashing thread gives pieces
// back as well.
class piece_pool {
public:
    // Null when memory runs out.
    char *take()
    {
        {
            std::lock_guard<std::mutex> held(lock_);
            if (!spare_.empty()) {
                char *piece = spare_.back();
                spare_.pop_back();
                return piece;
            }
        }
        return static_cast<char *>(std::malloc(static_cast<size_t>(STREAM_PIECE)));
    }
    void give(char *piece)
    {
        if (!piece)
            return;
        std::lock_guard<std::mutex> held(lock_);
        if (spare_.size() < kKept)
            spare_.push_back(piece);
        else
            std::free(piece);
    }

private:
    // As many as the hashing queues can hold, and the one being filled.
    static constexpr size_t kKept = HASH_THREADS * (HASH_QUEUE_LIMIT / STREAM_PIECE) + 1;
    std::mutex lock_;
    std::vector<char *> spare_;
};

// Never destroyed: the worker may still give pieces back while the program
// ends.
piece_pool &pieces()
{
    static piece_pool *pool = new piece_pool;
    return *pool;
}

}  // namespace

// One write stream's digest in the making. The stream owns it until it
// closes; a stream closed during a batch hands it to the hashing thread,
// which stores the digest in the record and frees it.
struct stream_digest {
    md5_context md5;
    install_file *record;
    int worker;  // 1 + the hashing thread its data goes to, or 0 before any
    int queued;  // pieces handed to the worker and not yet hashed (worker's lock)
};

namespace {

// A hashing thread of a batch: it folds queued data into the streams'
// digests in the order it was queued, and finishes the digests of streams
// that closed, while the main thread reads and writes the next data. At
// most HASH_QUEUE_LIMIT bytes wait.
class hash_worker {
public:
    hash_worker() : thread_(&hash_worker::run, this) {}
    ~hash_worker()
    {
        drain();
        {
            std::lock_guard<std::mutex> held(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    hash_worker(const hash_worker &) = delete;
    hash_worker &operator=(const hash_worker &) = delete;

    // Hands data over: a whole piece (given back to the pool afterwards) or
    // the last bytes of a file in a block of their own (freed afterwards).
    // With last set, the digest is then finished, stored in its record and
    // freed.
    void queue(stream_digest *digest, char *data, int64_t length, bool whole_piece, bool last)
    {
        {
            std::unique_lock<std::mutex> held(lock_);
            changed_.wait(held, [this, length] {
                return jobs_.empty() || queued_bytes_ + length <= HASH_QUEUE_LIMIT;
            });
            ++digest->queued;
            queued_bytes_ += length;
            jobs_.push_back(job{digest, data, length, whole_piece, last});
        }
        changed_.notify_all();
    }
    // Whether length more bytes would be queued without waiting.
    bool has_room(int64_t length)
    {
        std::lock_guard<std::mutex> held(lock_);
        return jobs_.empty() || queued_bytes_ + length <= HASH_QUEUE_LIMIT;
    }
    // Whether data of the stream is still queued or being hashed.
    bool busy_with(const stream_digest *digest)
    {
        std::lock_guard<std::mutex> held(lock_);
        return digest->queued > 0;
    }
    // Until the stream's queued data is hashed.
    void wait_for(const stream_digest *digest)
    {
        std::unique_lock<std::mutex> held(lock_);
        changed_.wait(held, [digest] { return digest->queued == 0; });
    }
    // Until nothing is queued or being hashed.
    void drain()
    {
        std::unique_lock<std::mutex> held(lock_);
        changed_.wait(held, [this] { return jobs_.empty() && !busy_; });
    }

private:
    struct job {
        stream_digest *digest;
        char *data;
        int64_t length;
        bool whole_piece;
        bool last;
    };

    void run()
    {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            changed_.wait(held, [this] { return !jobs_.empty() || stop_; });
            if (jobs_.empty())
                return;
            const job j = jobs_.front();
            jobs_.pop_front();
            busy_ = true;
            held.unlock();
            if (j.length > 0)
                md5_update(&j.digest->md5, j.data, static_cast<size_t>(j.length));
            if (j.whole_piece)
                pieces().give(j.data);
            else
                std::free(j.data);
            if (j.last) {
                md5_final(&j.digest->md5);
                if (j.digest->record)
                    std::memcpy(j.digest->record->md5, j.digest->md5.digest,
                                sizeof j.digest->record->md5);
                std::free(j.digest);
            }
            held.lock();
            if (!j.last)
                --j.digest->queued;
            queued_bytes_ -= j.length;
            busy_ = false;
            // Waiters are woken with the lock free, so they need not queue
            // for it at once.
            held.unlock();
            changed_.notify_all();
            held.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<job> jobs_;  // oldest first
    int64_t queued_bytes_ = 0;
    bool busy_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// Files smaller than this are hashed where they are written.
constexpr int64_t HASH_IN_LINE = 16 * 1024;

int g_batch_depth = 0;

// Set by stream_set_hash_threads; below 0 the CPUs decide.
int g_forced_threads = -1;

// A thread per spare CPU, up to HASH_THREADS. The CPUs counted are those the
// process may run on, not the machine's: pinned to one core, a hashing
// thread would only take turns with the copying on it, and the hand-over,
// the waits and the switches would be spent on top of the same hashing.
int hash_thread_count()
{
    if (g_forced_threads >= 0)
        return std::min(g_forced_threads, HASH_THREADS);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return 0;
    return std::max(0, std::min(CPU_COUNT(&allowed) - 1, HASH_THREADS));
}

// The hashing threads of a batch (none when no thread could start). All of
// one stream's data goes to the same one, so its digest takes the pieces
// in order, and two files are hashed at once.
hash_worker *g_workers[HASH_THREADS];
int g_worker_count = 0;
int g_next_worker = 0;

bool hashing() { return g_worker_count > 0; }

// The stream's thread in this batch, or none before its first piece. (A
// choice made in an earlier batch means nothing now: that batch's threads
// finished all its data.)
hash_worker *assigned(const stream_digest *digest)
{
    if (digest->worker < 1 || digest->worker > g_worker_count)
        return nullptr;
    return g_workers[digest->worker - 1];
}

hash_worker *worker_of(stream_digest *digest)
{
    if (!assigned(digest)) {
        digest->worker = 1 + g_next_worker;
        g_next_worker = (g_next_worker + 1) % g_worker_count;
    }
    return g_workers[digest->worker - 1];
}

// The thread to take length more bytes of a stream none of whose data is
// queued, or none when every thread is full: the bytes are then hashed in
// line rather than waited for, so a thread whose CPU is busy with other work
// holds up the copying no more than hashing in line would.
hash_worker *worker_with_room(stream_digest *digest, int64_t length)
{
    for (int tries = 0; tries < g_worker_count; ++tries) {
        digest->worker = 0;
        hash_worker *worker = worker_of(digest);
        if (worker->has_room(length))
            return worker;
    }
    return nullptr;
}

bool busy(const stream_digest *digest)
{
    hash_worker *worker = assigned(digest);
    return worker && worker->busy_with(digest);
}

void wait_for(const stream_digest *digest)
{
    if (hash_worker *worker = assigned(digest))
        worker->wait_for(digest);
}

// Writes out the gathered piece. A full piece goes to the batch's worker
// (which gives it back); anything else is hashed in line, the last bytes of
// the file by the caller.
bool flush_piece(install_stream *stream)
{
    const int64_t n = stream->fill;
    stream->fill = 0;
    if (n == 0)
        return !stream->write_failed;
    if (stream->write_failed || !write_all(stream->fd, stream->piece, n)) {
        if (!stream->write_failed)
            log_warning(_("Short write on %s"), stream->path);
        stream->write_failed = 1;
        return false;
    }
    // Once some of the file is queued the rest follows it, in order.
    hash_worker *worker = nullptr;
    if (hashing() && n == STREAM_PIECE)
        worker = busy(stream->digest) ? assigned(stream->digest)
                                      : worker_with_room(stream->digest, n);
    if (worker) {
        worker->queue(stream->digest, stream->piece, n, true, false);
        stream->piece = nullptr;
    } else {
        md5_update(&stream->digest->md5, stream->piece, static_cast<size_t>(n));
    }
    return true;
}

// Writes out the rest and waits for the hashing: afterwards the digest
// covers every byte written.
int flush_all(install_stream *stream)
{
    wait_for(stream->digest);
    if (stream->fill > 0)
        flush_piece(stream);  // less than a piece: hashed in line
    return stream->write_failed ? -1 : 0;
}

}  // namespace

stream_batch::stream_batch()
{
    if (g_batch_depth++ == 0) {
        g_worker_count = 0;
        g_next_worker = 0;
        const int wanted = hash_thread_count();
        try {
            while (g_worker_count < wanted)
                g_workers[g_worker_count++] = new hash_worker;
        } catch (const std::system_error &) {
            // Fewer threads to be had: the others hash, or, with none, every
            // stream hashes in line.
        }
    }
}

stream_batch::~stream_batch()
{
    if (--g_batch_depth == 0) {
        const int count = g_worker_count;
        g_worker_count = 0;
        for (int i = 0; i < count; ++i) {
            delete g_workers[i];
            g_workers[i] = nullptr;
        }
    }
}

void stream_set_hash_threads(int count)
{
    g_forced_threads = count;
}

int stream_hash_threads()
{
    return hash_thread_count();
}

void stream_wait_hashing()
{
    for (int i = 0; i < g_worker_count; ++i)
        g_workers[i]->drain();
}

namespace {

void record_file(install_state *state, const char *path, const char *kind)
{
    if (current_option)
        add_installed_file(state, current_option, path, kind, 0);
}

void note_read_error(install_stream *stream)
{
    if (!stream->read_error)
        log_warning(_("Couldn't read from file: %s"), stream->path);
    stream->read_error = 1;
}

}  // namespace

int64_t file_data_size(const char *path)
{
    FILE *fp = std::fopen(path, "rb");
    if (!fp)
        return -1;
    int64_t size = -1;
    uint64_t trailer = 0;
    if (has_gzip_magic(fp)) {
        if (read_trailer_size(fp, &trailer))
            size = static_cast<int64_t>(trailer);
    } else {
        struct stat st;
        if (fstat(fileno(fp), &st) == 0)
            size = st.st_size;
    }
    std::fclose(fp);
    return size;
}

install_stream *stream_open(install_state *state, const char *path, const char *mode)
{
    install_stream *stream =
        static_cast<install_stream *>(std::calloc(1, sizeof(install_stream)));
    if (stream)
        stream->path = strdup(path);
    if (!stream || !stream->path) {
        std::free(stream);
        log_warning(_("Out of memory"));
        return nullptr;
    }
    stream->fd = -1;
    stream->mode = mode[0] == 'r' ? 'r' : 'w';

    if (stream->mode == 'r') {
        FILE *fp = std::fopen(path, "rb");
        if (!fp) {
            log_warning(_("Failed to open file %s"), path);
            free_stream(stream);
            return nullptr;
        }
        // The magic and the trailer are read in place, so the stream stays
        // at the start with nothing buffered: a file costs few calls.
        struct stat st;
        const bool sized = fstat(fileno(fp), &st) == 0;
        unsigned char magic[2];
        if (pread(fileno(fp), magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b) {
            // A damaged trailer leaves the size unknown (0); the data is
            // still read through the gzip reader.
            unsigned char word[4];
            if (sized && st.st_size >= 4 && pread(fileno(fp), word, 4, st.st_size - 4) == 4)
                stream->size = static_cast<uint64_t>(word[0]) | static_cast<uint64_t>(word[1]) << 8 |
                               static_cast<uint64_t>(word[2]) << 16 | static_cast<uint64_t>(word[3]) << 24;
            std::fclose(fp);
            stream->gzipped = 1;
            stream->gz = gzopen(path, "rb");
            if (stream->gz)
                gzbuffer(stream->gz, READ_BUFFER);
        } else {
            if (sized)
                stream->size = static_cast<uint64_t>(st.st_size);
            // A buffer of our own, set before the first read as stdio
            // requires; without one stdio would ask the file for a size.
            stream->read_buffer = static_cast<char *>(std::malloc(READ_BUFFER));
            if (stream->read_buffer)
                setvbuf(fp, stream->read_buffer, _IOFBF, READ_BUFFER);
            stream->fp = fp;
        }
        if (!stream->fp && !stream->gz) {
            log_warning(_("Couldn't read from file: %s"), path);
            free_stream(stream);
            return nullptr;
        }
        return stream;
    }

    stream->digest = static_cast<stream_digest *>(std::calloc(1, sizeof(stream_digest)));
    if (!stream->digest) {
        log_warning(_("Out of memory"));
        free_stream(stream);
        return nullptr;
    }
    md5_init(&stream->digest->md5);
    // Whatever has the name already (a link, a device node or FIFO an
    // archive made, a hard link) is replaced, never written through: the
    // data must land in a new file at this path and nowhere else.
    // A new name (the usual case) is made at the first try.
    auto create = [path] {
        constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        int fd = open(path, flags, 0666);
        struct stat st;
        if (fd < 0 && errno == EEXIST && lstat(path, &st) == 0 && !S_ISDIR(st.st_mode) &&
            unlink(path) == 0)
            fd = open(path, flags, 0666);
        return fd;
    };
    // The parent folders usually exist already (the file before made them):
    // they are walked only when the file cannot be made without them.
    int fd = create();
    if (fd < 0)
        make_parent_dirs(state, path);
    log_quiet(_("Installing file %s"), path);
    if (fd < 0)
        fd = create();
    if (fd < 0) {
        log_warning(_("Couldn't write to file: %s"), path);
        free_stream(stream);
        return nullptr;
    }
    stream->fd = fd;
    if (current_option)
        stream->file = add_installed_file(state, current_option, path, nullptr, mode[1] == 'm');
    stream->digest->record = stream->file;
    md5_init(&stream->md5);
    return stream;
}

int64_t stream_read(install_state *, void *buf, int64_t count, install_stream *stream)
{
    if (stream->mode != 'r') {
        log_warning(_("Read on write stream"));
        return 0;
    }
    if (count <= 0)
        return 0;
    if (stream->gz) {
        int64_t done = 0;
        char *out = static_cast<char *>(buf);
        while (done < count) {
            int64_t want = count - done;
            if (want > (1 << 30))
                want = 1 << 30;
            int got = gzread(stream->gz, out + done, static_cast<unsigned>(want));
            if (got <= 0) {
                // A cut or damaged file is an error, not an early end.
                int error = Z_OK;
                gzerror(stream->gz, &error);
                if (error != Z_OK && error != Z_STREAM_END)
                    note_read_error(stream);
                break;
            }
            done += got;
        }
        return done;
    }
    // At the end already: another read would only ask the file again.
    if (!stream->fp || std::feof(stream->fp))
        return 0;
    size_t got = std::fread(buf, 1, static_cast<size_t>(count), stream->fp);
    if (got < static_cast<size_t>(count) && std::ferror(stream->fp))
        note_read_error(stream);
    return static_cast<int64_t>(got);
}

int64_t stream_write(install_state *, const void *buf, int64_t count, install_stream *stream)
{
    if (stream->mode != 'w') {
        log_warning(_("Write on read stream"));
        return 0;
    }
    if (count <= 0)
        return 0;
    if (stream->write_failed) {
        log_warning(_("Short write on %s"), stream->path);
        return 0;
    }
    const char *data = static_cast<const char *>(buf);
    int64_t done = 0;
    while (done < count) {
        if (!stream->piece && !(stream->piece = pieces().take())) {
            log_warning(_("Out of memory"));
            stream->write_failed = 1;
            return 0;
        }
        const int64_t n = std::min(count - done, STREAM_PIECE - stream->fill);
        std::memcpy(stream->piece + stream->fill, data + done, static_cast<size_t>(n));
        stream->fill += n;
        done += n;
        if (stream->fill == STREAM_PIECE && !flush_piece(stream))
            return 0;
    }
    stream->size += static_cast<uint64_t>(done);
    return done;
}

int64_t stream_transfer(install_state *state, install_stream *in, install_stream *out,
                        int64_t *written)
{
    *written = 0;
    if (out->mode != 'w') {
        log_warning(_("Write on read stream"));
        return 0;
    }
    if (!out->piece && !out->write_failed && !(out->piece = pieces().take())) {
        log_warning(_("Out of memory"));
        out->write_failed = 1;
    }
    if (out->write_failed) {
        // Nothing more goes in: the bytes are read to say so.
        char buf[STREAM_CHUNK];
        const int64_t got = stream_read(state, buf, sizeof buf, in);
        if (got > 0)
            log_warning(_("Short write on %s"), out->path);
        return got;
    }
    const int64_t got = stream_read(state, out->piece + out->fill, STREAM_PIECE - out->fill, in);
    if (got <= 0)
        return got;
    out->fill += got;
    out->size += static_cast<uint64_t>(got);
    *written = got;
    if (out->fill == STREAM_PIECE && !flush_piece(out))
        *written = 0;
    return got;
}

void stream_skip(install_state *state, uint64_t count, install_stream *stream)
{
    char buf[STREAM_CHUNK];
    while (count > 0) {
        int64_t piece = count < sizeof buf ? static_cast<int64_t>(count) : sizeof buf;
        int64_t got = stream_read(state, buf, piece, stream);
        if (got <= 0)
            break;
        count -= static_cast<uint64_t>(got);
    }
}

int stream_eof(install_state *, install_stream *stream)
{
    if (stream->gz)
        return gzeof(stream->gz);
    if (stream->fp)
        return std::feof(stream->fp);
    return 1;
}

int stream_flush(install_state *, install_stream *stream)
{
    if (stream->mode != 'w')
        return 0;
    const int result = flush_all(stream);
    stream->md5 = stream->digest->md5;
    return result;
}

int stream_close(install_state *, install_stream *stream)
{
    int result = 0;
    if (stream->gz)
        gzclose(stream->gz);
    if (stream->fp)
        std::fclose(stream->fp);
    if (stream->mode == 'w') {
        stream_digest *digest = stream->digest;
        // The last bytes are written now and hashed on the worker after the
        // file's other pieces (from a copy, so the piece can take the next
        // file), unless nothing of the file is queued and they are few
        // (handing them over would cost more than hashing them here) or
        // every worker is full.
        const int64_t n = stream->fill;
        const bool queued = busy(digest);
        hash_worker *worker = nullptr;
        if (hashing() && !stream->write_failed)
            worker = queued ? assigned(digest)
                            : n >= HASH_IN_LINE ? worker_with_room(digest, n) : nullptr;
        bool hand_over = worker != nullptr;
        char *rest = nullptr;
        if (n > 0 && !stream->write_failed && !write_all(stream->fd, stream->piece, n)) {
            log_warning(_("Short write on %s"), stream->path);
            stream->write_failed = 1;
        }
        if (n > 0 && !stream->write_failed) {
            if (hand_over && (rest = static_cast<char *>(std::malloc(static_cast<size_t>(n)))))
                std::memcpy(rest, stream->piece, static_cast<size_t>(n));
            else
                hand_over = false;
        }
        if (stream->write_failed) {
            hand_over = false;
            result = -1;
        }
        if (hand_over) {
            // The worker finishes the digest and stores it in the record;
            // the batch's end waits for it.
            worker->queue(digest, rest, rest ? n : 0, false, true);
        } else {
            if (queued)
                wait_for(digest);
            if (n > 0 && !stream->write_failed)
                md5_update(&digest->md5, stream->piece, static_cast<size_t>(n));
            md5_final(&digest->md5);
            if (digest->record)
                std::memcpy(digest->record->md5, digest->md5.digest, sizeof digest->record->md5);
            stream->md5 = digest->md5;
            std::free(digest);
        }
        stream->fill = 0;
        stream->digest = nullptr;
        pieces().give(stream->piece);
        stream->piece = nullptr;
    }
    if (stream->fd >= 0 && close(stream->fd) != 0) {
        if (result == 0)
            log_warning(_("Short write on %s"), stream->path);
        result = -1;
    }
    free_stream(stream);
    return result;
}

void make_parent_dirs(install_state *state, const char *path)
{
    std::string text(path, strnlen(path, MAX_PATH_TEXT));
    for (size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '/')
            continue;
        std::string folder = text.substr(0, i);
        make_directory(state, folder.c_str(), 0755);
    }
}

void make_path(install_state *state, const char *path, mode_t mode)
{
    make_parent_dirs(state, path);
    make_directory(state, path, mode);
}

int make_directory(install_state *state, const char *path, mode_t mode)
{
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        return 0;
    log_quiet(_("Creating directory: %s\n"), path);
    int result = mkdir(path, mode);
    if (result == 0) {
        if (current_option)
            add_installed_directory(state, current_option, path);
    } else if (errno != EEXIST) {
        log_warning(_("Can't create %s: %s"), path, std::strerror(errno));
    }
    return result;
}

int make_symlink(install_state *state, const char *target, const char *link_path)
{
    log_quiet(_("Creating symbolic link: %s --> %s\n"), link_path, target);
    make_parent_dirs(state, link_path);
    struct stat st;
    if (lstat(link_path, &st) == 0 && S_ISLNK(st.st_mode) && unlink(link_path) != 0)
        log_warning(_("Can't remove existing symlink %s: %s"), link_path, std::strerror(errno));
    int result = symlink(target, link_path);
    if (result != 0) {
        log_warning(_("Can't create %s: %s"), link_path, std::strerror(errno));
        return result;
    }
    if (current_option)
        add_installed_file(state, current_option, link_path, target, 0);
    return result;
}

int make_fifo(install_state *state, const char *path, mode_t mode)
{
    log_quiet(_("Creating FIFO: %s\n"), path);
    make_parent_dirs(state, path);
    int result = mkfifo(path, mode);
    if (result == 0)
        record_file(state, path, "FIFO");
    else if (errno != EEXIST)
        log_warning(_("Can't create %s: %s"), path, std::strerror(errno));
    return result;
}

int make_device(install_state *state, const char *path, mode_t mode, dev_t device)
{
    log_quiet(_("Creating device: %s\n"), path);
    make_parent_dirs(state, path);
    int result = mknod(path, mode, device);
    if (result == 0)
        record_file(state, path, "Device");
    else if (errno != EEXIST)
        log_warning(_("Can't create %s: %s"), path, std::strerror(errno));
    return result;
}

int set_file_mode(install_state *, const char *path, mode_t mode)
{
    int result = chmod(path, mode);
    if (result != 0)
        log_warning(_("Can't change permissions for %s: %s"), path, std::strerror(errno));
    return result;
}

int is_symlink(install_state *, const char *path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

int path_exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

int dir_is_writable(const char *path)
{
    std::string text(path, strnlen(path, MAX_PATH_TEXT));
    for (;;) {
        struct stat st;
        if (!text.empty() && stat(text.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return access(text.c_str(), W_OK) == 0;
        size_t slash = text.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return 0;
        text.resize(slash);
    }
}

int64_t path_size(install_state *state, const char *path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode)) {
        // Entries are listed first and the folder closed before going down,
        // so a deep tree does not hold a handle per level; the path length
        // bounds the depth.
        DIR *dir = opendir(path);
        if (!dir) {
            log_quiet(_("Unable to read %s"), path);
            return -1;
        }
        std::vector<std::string> names;
        while (const dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
        int64_t total = 0;
        for (const std::string &name : names) {
            std::string child = std::string(path) + "/" + name;
            if (child.size() > MAX_PATH_TEXT)
                continue;
            int64_t size = path_size(state, child.c_str());
            if (size > 0)
                total += size;
        }
        return total;
    }
    if (S_ISLNK(st.st_mode))
        return st.st_size;
    int64_t size = file_data_size(path);
    if (size < 0)
        log_quiet(_("Unable to read %s"), path);
    return size;
}
