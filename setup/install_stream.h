#pragma once
// The installer's file layer: install streams through which media files are
// read (gzip data decompressed on the fly) and installed files are written
// (MD5 computed while writing), and the operations that create folders,
// links, FIFOs and device nodes in the install tree. Everything created here
// is recorded in the current option (current_option) as it is made, so that
// registration and the undo know about it. Single thread.

#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <zlib.h>

#include "md5.h"

struct install_state;
struct install_file;

// Copies go through buffers of this size.
constexpr int STREAM_CHUNK = 8192;

// One open file. Made by stream_open, freed by stream_close.
struct install_stream {
    char *path;         // copy of the opened path
    char mode;          // 'r' read, 'w' write
    uint64_t size;      // read: bytes it will deliver; write: bytes written so far
    FILE *fp;           // plain read handle
    gzFile gz;          // gzip read handle
    int fd;             // write handle, -1 for read streams
    int gzipped;        // read data is gzip-compressed
    md5_context md5;    // of the data written
    install_file *file; // record made at open (write streams), or null
    int read_error;     // the data could not be read (damaged gzip data, I/O error)
};

// mode "r" reads; "w" writes, "wm" writes a file recorded as mutable. Write
// streams create missing parent folders and never follow a link in the last
// component of the path. Null on failure (logged as a warning).
install_stream *stream_open(install_state *state, const char *path, const char *mode);
int64_t stream_read(install_state *state, void *buf, int64_t count, install_stream *stream);
int64_t stream_write(install_state *state, const void *buf, int64_t count,
                     install_stream *stream);
void stream_skip(install_state *state, uint64_t count, install_stream *stream);
int stream_eof(install_state *state, install_stream *stream);
// Stores the MD5 in the record of a write stream and frees the stream: 0, or
// -1 when the data could not be written out completely.
int stream_close(install_state *state, install_stream *stream);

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
