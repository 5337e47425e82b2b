// The tar plugin: ustar and old-style tar archives, plain or gzip-compressed.

#include "archives.h"

#include <cstring>
#include <string>

#include "install.h"
#include "install_log.h"
#include "install_stream.h"
#include "ui_fatal.h"

#include <libintl.h>
#define _(text) dgettext("setup", text)

namespace {

int plugin_noop(plugin_link *) { return 1; }
int plugin_free() { return 1; }

constexpr int BLOCK = 512;
// Data is moved this many blocks at a time.
constexpr int BLOCKS_PER_PIECE = STREAM_CHUNK / BLOCK;
// Sizes beyond this are not believed (they would overflow the block count).
constexpr uint64_t MAX_ENTRY_SIZE = uint64_t(1) << 62;

// Field offsets of a header block.
constexpr int NAME = 0, NAME_LEN = 100;
constexpr int MODE = 100, MODE_LEN = 8;
constexpr int SIZE = 124, SIZE_LEN = 12;
constexpr int CHKSUM = 148, CHKSUM_LEN = 8;
constexpr int TYPEFLAG = 156;
constexpr int LINKNAME = 157, LINKNAME_LEN = 100;
constexpr int MAGIC = 257;
constexpr int PREFIX = 345, PREFIX_LEN = 155;

// An octal field: leading blanks, digits, then a blank or NUL. GNU tar
// stores large numbers in base 256 with the top bit of the first byte set.
bool parse_octal(const unsigned char *field, int len, uint64_t *out)
{
    uint64_t value = 0;
    if (field[0] & 0x80) {
        for (int i = 1; i < len; ++i) {
            if (value > (MAX_ENTRY_SIZE >> 8))
                return false;
            value = value << 8 | field[i];
        }
        *out = value;
        return true;
    }
    int i = 0;
    while (i < len && field[i] == ' ')
        ++i;
    for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i) {
        if (value > (MAX_ENTRY_SIZE >> 3))
            return false;
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
    }
    if (i < len && field[i] != ' ' && field[i] != '\0')
        return false;
    *out = value;
    return true;
}

// The header's checksum counts its own field as blanks; some old writers
// summed signed bytes, so either sum is accepted.
bool checksum_ok(const unsigned char *block)
{
    uint64_t stored;
    if (!parse_octal(block + CHKSUM, CHKSUM_LEN, &stored))
        return false;
    uint32_t unsigned_sum = 0;
    int32_t signed_sum = 0;
    for (int i = 0; i < BLOCK; ++i) {
        bool in_field = i >= CHKSUM && i < CHKSUM + CHKSUM_LEN;
        unsigned char c = in_field ? ' ' : block[i];
        unsigned_sum += c;
        signed_sum += static_cast<signed char>(c);
    }
    return stored == unsigned_sum || static_cast<int64_t>(stored) == signed_sum;
}

std::string field_text(const unsigned char *field, int len)
{
    return std::string(reinterpret_cast<const char *>(field),
                       strnlen(reinterpret_cast<const char *>(field), static_cast<size_t>(len)));
}

bool is_zero_block(const unsigned char *block)
{
    for (int i = 0; i < BLOCK; ++i)
        if (block[i])
            return false;
    return true;
}

[[noreturn]] void truncated(const char *path)
{
    ui_fatal_error(_("The archive '%s' is truncated."), path);
}

// Passes over count bytes; false when the archive ends first.
bool skip_bytes(install_state *state, uint64_t count, install_stream *in)
{
    unsigned char buf[STREAM_CHUNK];
    while (count > 0) {
        int64_t piece = count < sizeof buf ? static_cast<int64_t>(count) : sizeof buf;
        int64_t got = stream_read(state, buf, piece, in);
        if (got <= 0)
            return false;
        count -= static_cast<uint64_t>(got);
    }
    return true;
}

}  // namespace

const archive_plugin tar_plugin = {
    "Unix TAR Archives Plugin",
    "1.0",
    "Vexa Games installer team",
    4,
    {".tar", ".tar.gz", ".tar.Z", ".tar.bz2"},
    plugin_noop,
    plugin_free,
    tar_size,
    tar_copy,
};

int64_t tar_size(install_state *state, const char *path)
{
    log_debug("TAR: Size(%s)", path);
    return path_size(state, path) - BLOCK;
}

int64_t tar_copy(install_state *state, const char *path, const char *dest, const char *label,
                 xmlNodePtr node, progress_callback update)
{
    log_debug("TAR: Copy %s -> %s", path, dest);
    archive_refuse_unreadable(path);
    archive_check_md5(path, node);
    install_stream *in = stream_open(state, path, "r");
    if (!in)
        return -1;
    stream_guard in_guard(state, in);
    int64_t total = 0;
    unsigned char block[BLOCK];
    unsigned char data[STREAM_CHUNK];

    // Set after a zero block: the archive may end there. Some archivers pad
    // the end with blocks that are no headers; concatenated archives go on
    // with a good header.
    bool at_end = false;
    for (;;) {
        int64_t got = stream_read(state, block, BLOCK, in);
        if (got != BLOCK) {
            if (at_end || in->read_error)
                break;
            truncated(path);
        }
        if (is_zero_block(block)) {
            at_end = true;
            continue;
        }
        if (!checksum_ok(block)) {
            if (at_end) {
                log_warning(_("Tar: '%s' has data after its end, ignored"), path);
                break;
            }
            ui_fatal_error(_("The archive '%s' has a damaged header (bad checksum)."), path);
        }
        at_end = false;
        std::string name = field_text(block + NAME, NAME_LEN);
        if (std::memcmp(block + MAGIC, "ustar", 5) == 0 && block[PREFIX]) {
            name = field_text(block + PREFIX, PREFIX_LEN) + "/" + name;
        }
        uint64_t mode = 0, size = 0;
        if (!parse_octal(block + MODE, MODE_LEN, &mode) ||
            !parse_octal(block + SIZE, SIZE_LEN, &size) || size > MAX_ENTRY_SIZE) {
            ui_fatal_error(_("The archive '%s' has a damaged header."), path);
        }
        char type = static_cast<char>(block[TYPEFLAG]);
        if (name.empty())
            ui_fatal_error(_("The archive '%s' holds an entry without a name."), path);
        // Old writers mark a folder by the slash that ends its name.
        if ((type == '\0' || type == '0') && name.back() == '/')
            type = '5';
        std::string entry;
        if (!archive_entry_path(dest, name.c_str(), &entry)) {
            ui_fatal_error(_("The archive '%s' holds an entry outside the destination: '%s'"),
                           path, name.c_str());
        }
        const mode_t perms = static_cast<mode_t>(mode) & ARCHIVE_MODE_MASK;
        uint64_t blocks_left = (size + BLOCK - 1) / BLOCK;
        total += static_cast<int64_t>(size);

        if (type == '\0' || type == '0') {
            install_stream *out = stream_open(state, entry.c_str(), archive_write_mode(node));
            if (out) {
                stream_guard out_guard(state, out);
                uint64_t written = 0;
                while (blocks_left > 0) {
                    uint64_t blocks = blocks_left < BLOCKS_PER_PIECE ? blocks_left
                                                                      : BLOCKS_PER_PIECE;
                    int64_t want = static_cast<int64_t>(blocks * BLOCK);
                    int64_t got = stream_read(state, data, want, in);
                    // A short piece can only be the end of the file.
                    if (got != want && !in->read_error)
                        truncated(path);
                    if (got <= 0)
                        break;
                    blocks_left -= static_cast<uint64_t>(got) / BLOCK;
                    uint64_t part = size - written;
                    if (part > static_cast<uint64_t>(got))
                        part = static_cast<uint64_t>(got);
                    int64_t n = static_cast<int64_t>(part);
                    if (stream_write(state, data, n, out) != n)
                        ui_fatal_error(_("Short write on %s"), entry.c_str());
                    written += part;
                    state->installed_bytes += part;
                    if (got != want)
                        break;
                    if (update && !update(state, entry.c_str(), written, size, label))
                        break;
                }
                if (out_guard.close() != 0)
                    ui_fatal_error(_("Short write on %s"), entry.c_str());
                set_file_mode(state, entry.c_str(), perms);
            }
        } else if (type == '2') {
            std::string target = field_text(block + LINKNAME, LINKNAME_LEN);
            make_symlink(state, target.c_str(), entry.c_str());
        } else if (type == '5') {
            make_path(state, entry.c_str(), perms);
        } else {
            log_warning(_("Tar: '%s' is unknown file type: %c"), name.c_str(), type);
        }
        if (!skip_bytes(state, blocks_left * BLOCK, in) && !in->read_error)
            truncated(path);
        if (in->read_error)
            break;
    }
    // A damaged compressed archive would otherwise pass for a short one.
    if (in->read_error)
        ui_fatal_error(_("Couldn't read from file: %s"), path);
    return total;
}
