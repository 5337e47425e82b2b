#pragma once
// The installer's file layer: install streams through which media files are
// read (gzip data decompressed on the fly) and installed files are written
// (MD5 computed while writing), and the operations that create folders,
// links, FIFOs and device nodes in the install tree. Everything created here
// is recorded in the current option (current_option) as it is made, so that
// registration and the undo know about it.
//
// Write streams gather data into pieces of STREAM_PIECE bytes and write each
// with one system call. During a stream_batch, when the process may run on
// more than one CPU, the MD5 runs on hashing threads, pieces queued to them
// as they are written (a few buffers, so reading, writing and hashing
// overlap), and a file closed in the batch gets its digest stored in its
// record a little later: every digest is in place when the batch ends.
// Otherwise (outside a batch, or with a single CPU) the MD5 is computed in
// line as the data passes and is in the record when the stream closes.
// Streams belong to the main thread.

#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <zlib.h>

#include "md5.h"

struct install_state;
struct install_file;

// Reads the archive plugins and stream_skip make go through buffers of this
// size.
constexpr int STREAM_CHUNK = 8192;
// Installed data moves in pieces of this size: a 200 MiB payload is a few
// hundred reads, writes and hash steps, and progress still moves every piece.
constexpr int64_t STREAM_PIECE = int64_t(1) << 20;

struct stream_digest;

// One open file. Made by stream_open, freed by stream_close.
struct install_stream {
    char *path;         // copy of the opened path
    char mode;          // 'r' read, 'w' write
    uint64_t size;      // read: bytes it will deliver; write: bytes written so far
    FILE *fp;           // plain read handle
    char *read_buffer;  // its buffer
    gzFile gz;          // gzip read handle
    int fd;             // write handle, -1 for read streams
    int gzipped;        // read data is gzip-compressed
    md5_context md5;    // of the data written
    install_file *file; // record made at open (write streams), or null
    int read_error;     // the data could not be read (damaged gzip data, I/O error)
    // Write streams: the piece being gathered and its bytes so far, and the
    // digest in the making.
    char *piece;
    int64_t fill;
    int write_failed;   // a piece could not be written out: the file is short
    stream_digest *digest;
};

// mode "r" reads; "w" writes, "wm" writes a file recorded as mutable. Write
// streams create missing parent folders and never follow a link in the last
// component of the path. Null on failure (logged as a warning).
install_stream *stream_open(install_state *state, const char *path, const char *mode);
int64_t stream_read(install_state *state, void *buf, int64_t count, install_stream *stream);
// Gathers the bytes into the stream's piece, writing each full piece out;
// count, or less when a piece could not be written (logged, and every later
// write and the close report the failure too).
int64_t stream_write(install_state *state, const void *buf, int64_t count,
                     install_stream *stream);
// Moves the next bytes of a read stream into a write stream, at most up to
// the end of the write stream's current piece: read straight into the
// piece, so the data is copied once on its way. The bytes read (0 at the
// end of the input); *written gets those the write stream took, fewer when
// a piece could not be written (logged).
int64_t stream_transfer(install_state *state, install_stream *in, install_stream *out,
                        int64_t *written);
void stream_skip(install_state *state, uint64_t count, install_stream *stream);
int stream_eof(install_state *state, install_stream *stream);
// Writes out what a write stream has gathered and waits for its hashing, so
// that its md5 covers every byte written and its digest is stored when it
// closes: 0, or -1 when the data could not be written out completely
// (logged).
int stream_flush(install_state *state, install_stream *stream);
// Stores the MD5 in the record of a write stream and frees the stream: 0, or
// -1 when the data could not be written out completely.
int stream_close(install_state *state, install_stream *stream);

// While one exists, write streams hash on other threads when the process
// has spare CPUs (see above).
// Batches nest; the outermost one's end waits for every digest. The copy
// engine makes one around each of its operations.
class stream_batch {
public:
    stream_batch();
    ~stream_batch();
    stream_batch(const stream_batch &) = delete;
    stream_batch &operator=(const stream_batch &) = delete;
};
// Waits until every closed stream's digest is in its record (before an
// abort reads or frees the records).
void stream_wait_hashing();
// The hashing threads the next outermost batch starts: one per CPU the
// process may run on beyond the first, at most two. Tests and benchmarks
// force a count with stream_set_hash_threads (0: every digest in line), or
// hand the choice back to the CPUs with -1.
int stream_hash_threads();
void stream_set_hash_threads(int count);

void make_parent_dirs(install_state *state, const char *path);
void make_path(install_state *state, const char *path, mode_t mode);
int make_directory(install_state *state, const char *path, mode_t mode);
int make_symlink(install_state *state, const char *target, const char *link_path);
int make_fifo(install_state *state, const char *path, mode_t mode);
int make_device(install_state *state, const char *path, mode_t mode, dev_t device);
int set_file_mode(install_state *state, const char *path, mode_t mode);
int is_symlink(install_state *state, const char *path);
int path_exists(const char *path);
int dir_is_writable(const char *path);
// Installed size in bytes (gzip files by their uncompressed size), or -1.
int64_t path_size(install_state *state, const char *path);

// The uncompressed size a gzip trailer announces (modulo 2^32), or -1 when
// the file is not gzip data. Plain files: their size on disk.
int64_t file_data_size(const char *path);

// Closes a stream when the scope ends, also when an abort procedure unwinds
// the stack instead of ending the process.
class stream_guard {
public:
    stream_guard(install_state *state, install_stream *stream) : state_(state), stream_(stream) {}
    ~stream_guard()
    {
        if (stream_)
            stream_close(state_, stream_);
    }
    stream_guard(const stream_guard &) = delete;
    stream_guard &operator=(const stream_guard &) = delete;
    // Closes now: the stream_close result.
    int close()
    {
        install_stream *s = stream_;
        stream_ = nullptr;
        return s ? stream_close(state_, s) : 0;
    }

private:
    install_state *state_;
    install_stream *stream_;
};
