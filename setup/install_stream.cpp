// Install streams and the file operations of the install tree.

#include "install_stream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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
    std::free(stream->path);
    std::free(stream);
}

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
        if (has_gzip_magic(fp)) {
            // A damaged trailer leaves the size unknown (0); the data is
            // still read through the gzip reader.
            read_trailer_size(fp, &stream->size);
            std::fclose(fp);
            stream->gzipped = 1;
            stream->gz = gzopen(path, "rb");
            if (stream->gz)
                gzbuffer(stream->gz, READ_BUFFER);
        } else {
            std::rewind(fp);
            struct stat st;
            if (fstat(fileno(fp), &st) == 0)
                stream->size = static_cast<uint64_t>(st.st_size);
            setvbuf(fp, nullptr, _IOFBF, READ_BUFFER);
            stream->fp = fp;
        }
        if (!stream->fp && !stream->gz) {
            log_warning(_("Couldn't read from file: %s"), path);
            free_stream(stream);
            return nullptr;
        }
        return stream;
    }

    make_parent_dirs(state, path);
    log_quiet(_("Installing file %s"), path);
    // Whatever has the name already (a link, a device node or FIFO an
    // archive made, a hard link) is replaced, never written through: the
    // data must land in a new file at this path and nowhere else.
    struct stat st;
    if (lstat(path, &st) == 0 && !S_ISDIR(st.st_mode))
        unlink(path);
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        log_warning(_("Couldn't write to file: %s"), path);
        free_stream(stream);
        return nullptr;
    }
    stream->fd = fd;
    if (current_option)
        stream->file = add_installed_file(state, current_option, path, nullptr, mode[1] == 'm');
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
    if (!stream->fp)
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
    const char *data = static_cast<const char *>(buf);
    int64_t done = 0;
    while (done < count) {
        ssize_t n = write(stream->fd, data + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    if (done > 0) {
        stream->size += static_cast<uint64_t>(done);
        md5_update(&stream->md5, data, static_cast<size_t>(done));
    }
    if (done < count)
        log_warning(_("Short write on %s"), stream->path);
    return done;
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

int stream_close(install_state *, install_stream *stream)
{
    int result = 0;
    if (stream->gz)
        gzclose(stream->gz);
    if (stream->fp)
        std::fclose(stream->fp);
    if (stream->fd >= 0 && close(stream->fd) != 0) {
        log_warning(_("Short write on %s"), stream->path);
        result = -1;
    }
    if (stream->mode == 'w') {
        md5_final(&stream->md5);
        if (stream->file)
            std::memcpy(stream->file->md5, stream->md5.digest, sizeof stream->file->md5);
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
