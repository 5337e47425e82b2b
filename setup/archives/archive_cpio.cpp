// The cpio plugin: newc ("070701"), crc ("070702") and odc ("070707")
// archives, plain or gzip-compressed.

#include "archives.h"

#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "install.h"
#include "install_log.h"
#include "install_stream.h"
#include "ui_fatal.h"

#include <libintl.h>
#define _(text) dgettext("setup", text)

namespace {

int plugin_noop(plugin_link *) { return 1; }
int plugin_free() { return 1; }

enum cpio_format { CPIO_NEWC, CPIO_CRC, CPIO_ODC };

struct cpio_header {
    uint64_t ino;
    uint64_t mode;
    uint64_t nlink;
    uint64_t file_size;
    uint64_t dev_major;
    uint64_t dev_minor;
    uint64_t rdev_major;
    uint64_t rdev_minor;
    uint64_t name_size;
    uint64_t check;
};

// An archive being read, with the count of bytes taken from it: newc and
// crc pad to multiples of 4 counted from the start of the archive.
// Every read must be satisfied: the archive's own trailer ends it, so a
// file that ends first is cut short and fails the installation.
struct cpio_reader {
    install_state *state;
    install_stream *in;
    const char *archive;
    uint64_t offset;

    int64_t read(void *buf, int64_t count)
    {
        int64_t got = stream_read(state, buf, count, in);
        if (got > 0)
            offset += static_cast<uint64_t>(got);
        if (got < count) {
            if (in->read_error)
                ui_fatal_error(_("Couldn't read from file: %s"), archive);
            ui_fatal_error(_("The archive '%s' is truncated."), archive);
        }
        return got;
    }
    void skip(uint64_t count)
    {
        char buf[STREAM_CHUNK];
        while (count > 0) {
            int64_t piece = count < sizeof buf ? static_cast<int64_t>(count) : sizeof buf;
            int64_t got = read(buf, piece);
            if (got <= 0)
                return;
            count -= static_cast<uint64_t>(got);
        }
    }
    void pad() { skip((4 - offset % 4) % 4); }
};

// newc and crc archives carry a hard-linked file's data once, with one of
// its names (archivers put it on the last); the other names come without
// data. Names are held until the data has been written, then linked to it.
struct link_group {
    bool has_data = false;
    std::string data_path;  // the name written with the data
    ino_t data_ino = 0;     // that file as written, to find it again
    dev_t data_dev = 0;
    install_file *data_record = nullptr;
    std::vector<std::string> waiting;  // archive names still without data
    std::vector<mode_t> modes;
};
using link_key = std::tuple<uint64_t, uint64_t, uint64_t>;  // device major, minor, inode

// Fixed-width numbers of the header, digits only (a field of blanks or
// signs is a broken header).
bool parse_number(const char *text, int width, int base, uint64_t *out)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i) {
        char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (digit >= base)
            return false;
        value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    *out = value;
    return true;
}

bool read_header(cpio_reader &reader, cpio_format format, cpio_header *h)
{
    if (format == CPIO_ODC) {
        static const int widths[10] = {6, 6, 6, 6, 6, 6, 6, 11, 6, 11};
        char text[70];
        if (reader.read(text, sizeof text) != sizeof text)
            return false;
        uint64_t f[10];
        const char *p = text;
        for (int i = 0; i < 10; ++i) {
            if (!parse_number(p, widths[i], 8, &f[i]))
                return false;
            p += widths[i];
        }
        // device, inode, mode, uid, gid, nlink, rdev, mtime, namesize, filesize
        h->ino = f[1];
        h->mode = f[2];
        h->nlink = f[5];
        h->dev_major = (f[0] >> 8) & 0xff;
        h->dev_minor = f[0] & 0xff;
        h->rdev_major = (f[6] >> 8) & 0xff;
        h->rdev_minor = f[6] & 0xff;
        h->name_size = f[8];
        h->file_size = f[9];
        h->check = 0;
        return true;
    }
    char text[104];
    if (reader.read(text, sizeof text) != sizeof text)
        return false;
    uint64_t f[13];
    for (int i = 0; i < 13; ++i)
        if (!parse_number(text + 8 * i, 8, 16, &f[i]))
            return false;
    // inode, mode, uid, gid, nlink, mtime, filesize, devmajor, devminor,
    // rdevmajor, rdevminor, namesize, check
    h->ino = f[0];
    h->mode = f[1];
    h->nlink = f[4];
    h->file_size = f[6];
    h->dev_major = f[7];
    h->dev_minor = f[8];
    h->rdev_major = f[9];
    h->rdev_minor = f[10];
    h->name_size = f[11];
    h->check = f[12];
    return true;
}

[[noreturn]] void invalid_header()
{
    ui_fatal_error(_("Invalid CPIO header\n"));
}

// A regular file's data: written out, counted and summed for crc. False
// when the file could not be made; record gets its record (or null).
bool copy_entry_data(cpio_reader &reader, const std::string &path, const cpio_header &h,
                     cpio_format format, const char *label, xmlNodePtr node,
                     progress_callback update, install_file **record)
{
    install_state *state = reader.state;
    install_stream *out = stream_open(state, path.c_str(), archive_write_mode(node));
    *record = nullptr;
    if (!out) {
        reader.skip(h.file_size);
        return false;
    }
    *record = out->file;
    stream_guard out_guard(state, out);
    const bool sum_data = format == CPIO_CRC && h.check != 0;
    uint32_t sum = 0;
    uint64_t left = h.file_size;
    char buf[STREAM_CHUNK];
    while (left > 0) {
        int64_t piece = left < sizeof buf ? static_cast<int64_t>(left) : sizeof buf;
        int64_t got = reader.read(buf, piece);
        left -= static_cast<uint64_t>(got);
        if (stream_write(state, buf, got, out) != got)
            ui_fatal_error(_("Short write on %s"), path.c_str());
        state->installed_bytes += static_cast<uint64_t>(got);
        if (sum_data)
            for (int64_t i = 0; i < got; ++i)
                sum += static_cast<unsigned char>(buf[i]);
        if (update && !update(state, path.c_str(), h.file_size - left, h.file_size, label)) {
            reader.skip(left);
            break;
        }
    }
    if (sum_data && sum != static_cast<uint32_t>(h.check))
        log_warning(_("Bad checksum for file '%s'"), path.c_str());
    if (out_guard.close() != 0)
        ui_fatal_error(_("Short write on %s"), path.c_str());
    set_file_mode(state, path.c_str(), static_cast<mode_t>(h.mode) & ARCHIVE_MODE_MASK);
    return true;
}

// Another name for the data written at group.data_path: a hard link, or a
// copy where the file system has none. Anything at the name is replaced.
void add_link_name(install_state *state, const link_group &group, const std::string &path,
                   mode_t perms, xmlNodePtr node)
{
    struct stat st;
    if (lstat(group.data_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_ino != group.data_ino || st.st_dev != group.data_dev) {
        // A later entry replaced the file that holds the data.
        log_warning(_("Unable to link %s to %s"), path.c_str(), group.data_path.c_str());
        return;
    }
    make_parent_dirs(state, path.c_str());
    if (lstat(path.c_str(), &st) == 0) {
        if (st.st_ino == group.data_ino && st.st_dev == group.data_dev)
            return;  // the name of the data itself
        if (S_ISDIR(st.st_mode)) {
            log_warning(_("Unable to create %s: %s"), path.c_str(), std::strerror(EISDIR));
            return;
        }
        unlink(path.c_str());
    }
    const bool is_mutable = archive_write_mode(node)[1] == 'm';
    if (link(group.data_path.c_str(), path.c_str()) == 0) {
        install_file *record =
            current_option ? add_installed_file(state, current_option, path.c_str(), nullptr,
                                                is_mutable)
                           : nullptr;
        if (record && group.data_record) {
            // Inside a copy batch the data's digest may still be on the
            // hashing thread.
            stream_wait_hashing();
            std::memcpy(record->md5, group.data_record->md5, sizeof record->md5);
        }
        return;
    }
    install_stream *in = stream_open(state, group.data_path.c_str(), "r");
    if (!in)
        return;
    stream_guard in_guard(state, in);
    install_stream *out = stream_open(state, path.c_str(), is_mutable ? "wm" : "w");
    if (!out)
        return;
    stream_guard out_guard(state, out);
    char buf[STREAM_CHUNK];
    for (;;) {
        int64_t got = stream_read(state, buf, sizeof buf, in);
        if (got <= 0)
            break;
        if (stream_write(state, buf, got, out) != got)
            ui_fatal_error(_("Short write on %s"), path.c_str());
        state->installed_bytes += static_cast<uint64_t>(got);
    }
    if (in->read_error)
        ui_fatal_error(_("Couldn't read from file: %s"), group.data_path.c_str());
    if (out_guard.close() != 0)
        ui_fatal_error(_("Short write on %s"), path.c_str());
    set_file_mode(state, path.c_str(), perms);
}

}  // namespace

const archive_plugin cpio_plugin = {
    "Unix CPIO Plugin",
    "1.0",
    "Vexa Games installer team",
    4,
    {".cpio", ".cpio.gz", ".cpio.Z", ".cpio.bz2"},
    plugin_noop,
    plugin_free,
    cpio_size,
    cpio_copy,
};

int64_t cpio_size(install_state *state, const char *path)
{
    return path_size(state, path) - 118;
}

int64_t cpio_copy(install_state *state, const char *path, const char *dest, const char *label,
                  xmlNodePtr node, progress_callback update)
{
    archive_refuse_unreadable(path);
    archive_check_md5(path, node);
    install_stream *in = stream_open(state, path, "r");
    if (!in)
        return 0;
    stream_guard in_guard(state, in);
    cpio_reader reader{state, in, path, 0};
    int64_t total = 0;
    // The name joined to the destination must fit the install path buffers.
    const size_t dest_len = std::strlen(dest);
    const uint64_t name_room =
        dest_len + 2 < static_cast<size_t>(INSTALL_PATH_SIZE) ? INSTALL_PATH_SIZE - dest_len - 2 : 0;
    std::map<link_key, link_group> links;
    auto entry_path = [&](const std::string &name) {
        if (name.empty())
            ui_fatal_error(_("The archive '%s' holds an entry without a name."), path);
        std::string entry;
        if (!archive_entry_path(dest, name.c_str(), &entry))
            ui_fatal_error(_("The archive '%s' holds an entry outside the destination: '%s'"),
                           path, name.c_str());
        return entry;
    };

    for (;;) {
        char magic[6];
        reader.read(magic, sizeof magic);
        cpio_format format;
        if (std::memcmp(magic, "07070", 5) == 0 && (magic[5] == '1' || magic[5] == '2'))
            format = magic[5] == '2' ? CPIO_CRC : CPIO_NEWC;
        else if (std::memcmp(magic, "070707", 6) == 0)
            format = CPIO_ODC;
        else
            invalid_header();
        cpio_header h;
        if (!read_header(reader, format, &h) || h.name_size == 0 || h.name_size > name_room)
            invalid_header();
        std::string name(h.name_size, '\0');
        reader.read(name.data(), static_cast<int64_t>(h.name_size));
        name.resize(std::strlen(name.c_str()));  // up to the stored terminator
        if (name.compare(0, 10, "TRAILER!!!") == 0)
            break;
        if (format != CPIO_ODC)
            reader.pad();

        const std::string entry = entry_path(name);
        const mode_t perms = static_cast<mode_t>(h.mode) & ARCHIVE_MODE_MASK;
        uint64_t data_left = h.file_size;
        switch (h.mode & S_IFMT) {
        case S_IFDIR:
            make_parent_dirs(state, entry.c_str());
            make_directory(state, entry.c_str(), perms);
            break;
        case S_IFIFO:
            make_fifo(state, entry.c_str(), perms);
            break;
        case S_IFBLK:
        case S_IFCHR:
            make_device(state, entry.c_str(), static_cast<mode_t>(h.mode & S_IFMT) | perms,
                        static_cast<dev_t>(h.rdev_major * 256 + h.rdev_minor));
            break;
        case S_IFSOCK:
            break;
        case S_IFLNK: {
            if (h.file_size >= static_cast<uint64_t>(INSTALL_PATH_SIZE))
                invalid_header();
            std::string target(h.file_size, '\0');
            reader.read(target.data(), static_cast<int64_t>(h.file_size));
            target.resize(std::strlen(target.c_str()));
            data_left = 0;
            make_symlink(state, target.c_str(), entry.c_str());
            break;
        }
        default: {
            const bool linked = format != CPIO_ODC && S_ISREG(h.mode) && h.nlink > 1;
            link_group *group =
                linked ? &links[link_key(h.dev_major, h.dev_minor, h.ino)] : nullptr;
            data_left = 0;
            if (group && h.file_size == 0) {
                if (group->has_data) {
                    add_link_name(state, *group, entry, perms, node);
                } else {
                    group->waiting.push_back(name);
                    group->modes.push_back(perms);
                }
                break;
            }
            install_file *record = nullptr;
            bool written = copy_entry_data(reader, entry, h, format, label, node, update, &record);
            total += static_cast<int64_t>(h.file_size);
            struct stat st;
            if (!group || group->has_data || !written || lstat(entry.c_str(), &st) != 0)
                break;
            group->has_data = true;
            group->data_path = entry;
            group->data_ino = st.st_ino;
            group->data_dev = st.st_dev;
            group->data_record = record;
            for (size_t i = 0; i < group->waiting.size(); ++i)
                add_link_name(state, *group, entry_path(group->waiting[i]), group->modes[i], node);
            group->waiting.clear();
            group->modes.clear();
            break;
        }
        }
        // Data of entries that carry none by rights is passed over so the
        // next header is found where it belongs.
        reader.skip(data_left);
        if (format != CPIO_ODC)
            reader.pad();
    }
    // Linked names whose data never came are empty files, as archived.
    for (auto &item : links) {
        const link_group &group = item.second;
        for (size_t i = 0; i < group.waiting.size(); ++i) {
            cpio_header empty{};
            empty.mode = S_IFREG | group.modes[i];
            install_file *record;
            copy_entry_data(reader, entry_path(group.waiting[i]), empty, CPIO_NEWC, label, node,
                            update, &record);
        }
    }
    return total;
}
