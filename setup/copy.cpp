// The copy engine.

#include "copy.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <glob.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "detect.h"
#include "detect_cdrom.h"
#include "install.h"
#include "install_log.h"
#include "install_stream.h"
#include "md5.h"
#include "product_xml.h"
#include "scripts.h"
#include "ui_fatal.h"

#include <libintl.h>
// Walks the product description and puts the chosen payload in place, returning the bytes
// installed. copy_tree picks components and options, copy_node handles the elements of one option,
// and copy_list, copy_path and copy_directory narrow them down to copy_file, which streams, hashes
// and checks a single file. current_component and current_option are set on the way down and used
// when options and binaries are recorded, so the order of the walk matters. Missing list entries
// are logged and skipped, while missing binaries, short writes and bad checksums go to
// ui_fatal_error. size_tree and size_option walk the same description to estimate the size.
#define _(text) dgettext("setup", text)

// Handed to every progress report and to the archive plugins. copy_node sets it for files and
// copy_binary for each binary; a script runs under whatever label was set last.
char current_label[PROGRESS_LABEL_SIZE];

namespace {

// Entry limits of the text lists.
constexpr int FILE_LIST_LIMIT = 8192;
constexpr int NAME_LIMIT = 4096;  // binary names and paths: 4095 characters
constexpr int COMMAND_LIMIT = 8192;

// An attribute as text; has() tells an absent one from an empty one.
class Attr {
public:
    Attr(xmlNodePtr node, const char *name) : value_(xml_attr(node, name)) {}
    ~Attr() { xmlFree(value_); }
    // Each object frees its string once; a copy would free it a second time.
    Attr(const Attr &) = delete;
    Attr &operator=(const Attr &) = delete;
    bool has() const { return value_ != nullptr; }
    // The text lives only as long as the Attr, so it must not be kept beyond it.
    const char *get() const { return value_ ? reinterpret_cast<const char *>(value_) : nullptr; }
    // The default stands in only for an absent attribute; an empty one stays empty.
    const char *or_(const char *def) const { return value_ ? get() : def; }

private:
    xmlChar *value_;
};

// Copies the text and frees the library's string, so callers have nothing to release. An element
// without text reads as empty.
std::string element_text(const install_state *state, xmlNodePtr node)
{
    xmlChar *text = xml_element_text(state->config, node);
    std::string out = text ? reinterpret_cast<const char *>(text) : "";
    xmlFree(text);
    return out;
}

// Gives the first word that is not empty, or an empty string for null or a list without words.
// limit is the size of the buffer, terminator included.
std::string first_entry(const char *text, int limit)
{
    if (!text)
        return "";
    std::vector<char> buf(static_cast<size_t>(limit));
    const char *cursor = text;
    next_list_word(&cursor, buf.data(), limit);
    return buf.data();
}

void set_label(const char *text)
{
    copy_text(current_label, sizeof current_label, text);
}

// "/opt/game" gives "/opt", "/game" gives "/", and "game" gives ".".
std::string dirname_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A target name: the "%s" places take the installed path as it is.
std::string format_name(const char *format, const std::string &file)
{
    // The inserted name is not scanned again, so a percent sign in it stays as it is. With
    // "/opt/g/a", the format "%s.out" becomes "/opt/g/a.out" and "100%%" becomes "100%". A third
    // "%s" is copied unchanged.
    std::string out;
    int filled = 0;
    for (const char *p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's' && filled < 2) {
            out += file;
            ++filled;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out += '%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

// A process command from the description: each of the first two "%s" is the
// installed file, quoted for the shell; "%%" is a percent sign; everything
// else stays as written, so no other conversion can read from the data.
std::string format_command(const char *format, const std::string &file)
{
    return format_name(format, shell_quote(file.c_str()));
}

// Where a payload element's files come from: the identifier of its CD-ROM,
// or empty for the media in the current folder.
std::string cdrom_of(const install_state *state, xmlNodePtr node)
{
    // The element's own identifier outranks the product's setting.
    Attr id(node, "cdromid");
    if (id.has())
        return id.get();
    const char *cdrom = get_product_cdrom(state);
    if (cdrom && strcasecmp(cdrom, "required") == 0)
        return get_product_name(state);
    return "";
}

// The mount point of a CD-ROM already found, without asking the user.
const char *known_mount(const install_state *state, const std::string &id)
{
    for (const cdrom_entry *entry = state->cdroms; entry; entry = entry->next)
        if (id == entry->id)
            return entry->mounted;
    return nullptr;
}

std::vector<std::string> expand_pattern(const std::string &pattern, bool *ok)
{
    std::vector<std::string> out;
    glob_t found;
    // A pattern without matches makes glob return nonzero too, so *ok is false for that as well as
    // for a real failure. A relative pattern is resolved in the current folder, which is why
    // copy_list changes folder first.
    int result = glob(pattern.c_str(), 0, nullptr, &found);
    *ok = result == 0;
    if (result == 0)
        for (size_t i = 0; i < found.gl_pathc; ++i)
            out.emplace_back(found.gl_pathv[i]);
    globfree(&found);
    return out;
}

// Host names the state has not detected yet read as empty.
const char *host_or_empty(const char *name)
{
    return name ? name : "";
}

// An element's arch or libc: absent or "any" means the host's own.
const char *host_value(const Attr &attr, const char *host)
{
    return !attr.has() || std::strcmp(attr.get(), "any") == 0 ? host_or_empty(host) : attr.get();
}

// Failures come back as negative numbers; counting them as zero keeps one failed item from
// lowering a sum.
int64_t positive(int64_t value)
{
    return value > 0 ? value : 0;
}

}  // namespace

// Skips empty words, so zero means the end of the list and nothing else, and callers can use the
// length as their loop condition. buf must have room for limit characters.
int next_list_word(const char **cursor, char *buf, int limit)
{
    while (text_list_next(cursor, buf, limit)) {
        if (buf[0])
            return static_cast<int>(std::strlen(buf));
    }
    buf[0] = '\0';
    return 0;
}

// Only options marked install="true" are copied, and nested options are reached only through a
// chosen parent.
int64_t copy_tree(install_state *state, xmlNodePtr first, progress_callback update)
{
    // With spare CPUs files are hashed on other threads while the next one
    // is copied; the digests are all recorded when the outermost operation
    // returns.
    stream_batch batch;
    int64_t total = 0;
    for (xmlNodePtr node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xml_is(node, "component")) {
            // Both attributes are checked before the host match, so a component without them stops
            // the installation even on a host it is not meant for.
            Attr name(node, "name"), version(node, "version");
            if (!name.has())
                ui_fatal_error(_("Component element needs to have a name"));
            if (!version.has())
                ui_fatal_error(_("Component element needs to have a version"));
            Attr arch(node, "arch"), libc(node, "libc"), distro(node, "distro");
            if (!match_arch(state, arch.get()) || !match_libc(state, libc.get()) ||
                !match_distro(state, distro.get()))
                continue;
            Attr is_default(node, "default");
            // Set before going down, because copy_node files each option under current_component.
            current_component = add_component(state, name.get(), version.get(), is_default.has());
            total += positive(copy_tree(state, node->children, update));
        } else if (xml_is(node, "exclusive")) {
            // The choice within the group was made earlier; here the install marks alone decide.
            total += positive(copy_tree(state, node->children, update));
        } else if (xml_is(node, "option")) {
            Attr install(node, "install");
            if (!install.has() || std::strcmp(install.get(), "true") != 0)
                continue;
            Attr product(node, "product");
            if (product.has()) {
                if (!get_product_meta(state))
                    ui_fatal_error(_("'product' attributes can only be used in files with the "
                                     "'meta' attribute."));
                // The running program by its own file, not by a search of
                // PATH that could find some other "setup".
                const char *self = program_invocation_name;
                char *const argv[] = {const_cast<char *>(self), const_cast<char *>("-f"),
                                      const_cast<char *>(product.get()), nullptr};
                // On success this process becomes the setup of the named product and nothing below
                // runs. Coming back means failure, which is reported before the walk moves on.
                execv("/proc/self/exe", argv);
                std::fprintf(stderr, "execv: %s\n", std::strerror(errno));
                continue;
            }
            Attr path(node, "path");
            // Without a path attribute the option goes to the installation path. The option's own
            // elements are copied before the options nested in it.
            std::string dest = path.has() ? first_entry(path.get(), NAME_LIMIT)
                                          : std::string(state->install_path);
            total += positive(copy_node(state, node, dest.c_str(), update));
            total += positive(copy_tree(state, node->children, update));
        }
    }
    return total;
}

int64_t copy_node(install_state *state, xmlNodePtr option, const char *dest,
                  progress_callback update)
{
    stream_batch batch;
    std::string option_text = element_text(state, option);
    std::string name = first_entry(option_text.c_str(), FILE_LIST_LIMIT);
    // Recorded before any copying so that copy_binary can attach binaries to it. The name is the
    // first word of the option's text.
    current_option = add_option(current_component, name.c_str());

    int64_t total = 0;
    for (xmlNodePtr child = option->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        if (!match_element(state, child))
            continue;
        Attr path(child, "path"), srcpath(child, "srcpath");
        std::string cdrom = cdrom_of(state, child);
        std::string where = dest;
        int flatten = 0;
        // An absolute path is used as it stands. A relative one goes below the installation path
        // and drops the source folders: with path "data", the file "a/b.txt" arrives as
        // "data/b.txt", not "data/a/b.txt".
        if (path.has()) {
            std::string entry = first_entry(path.get(), NAME_LIMIT);
            if (entry[0] == '/') {
                where = entry;
            } else {
                where = std::string(state->install_path) + "/" + entry;
                flatten = 1;
            }
        }
        // Null stands for the media in the current folder. The pointer refers to cdrom, which
        // lives until the end of this round.
        const char *cdrom_id = cdrom.empty() ? nullptr : cdrom.c_str();
        std::string text = element_text(state, child);
        if (xml_is(child, "files")) {
            set_label(name.c_str());
            total += positive(copy_list(state, text.c_str(), where.c_str(), cdrom_id,
                                        srcpath.or_("."), flatten, child, update));
        } else if (xml_is(child, "binary")) {
            total += positive(copy_binary(state, child, text.c_str(), where.c_str(), cdrom_id,
                                          update));
        } else if (xml_is(child, "script")) {
            // A script installs no counted bytes, and its result does not stop the remaining
            // elements.
            copy_script(state, child, text.c_str(), where.c_str(), update);
        }
    }
    return total;
}

int64_t copy_list(install_state *state, const char *list, const char *dest,
                  const char *cdrom_id, const char *srcdir, int flatten, xmlNodePtr node,
                  progress_callback update)
{
    stream_batch batch;
    int64_t total = 0;
    std::vector<char> entry(FILE_LIST_LIMIT);
    const char *cursor = list;
    while (next_list_word(&cursor, entry.data(), FILE_LIST_LIMIT)) {
        std::string folder = srcdir;
        const char *prefix = nullptr;
        if (cdrom_id) {
            const char *mount = locate_cdrom(state, cdrom_id);
            // Without the disc the rest of the list is given up, and the bytes copied so far are
            // returned.
            if (!mount)
                return total;
            folder = std::string(mount) + "/" + srcdir;
        }
        struct stat st;
        // Tested before push_curdir, so skipping the entry leaves no folder change to undo.
        if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            log_warning(_("Unable to find file '%s'"), entry.data());
            continue;
        }
        // From a CD-ROM the source is opened by its full path, built from this prefix; otherwise
        // names are taken relative to the current folder.
        if (cdrom_id)
            prefix = folder.c_str();
        // Matching inside the source folder gives names without it, so srcdir does not turn up
        // below dest. The pop at the end of the round must match this push.
        push_curdir(folder.c_str());
        bool ok;
        std::vector<std::string> matches = expand_pattern(entry.data(), &ok);
        if (!ok) {
            if (cdrom_id)
                log_warning(_("Unable to find file '%s' on any of the CDROM drives"),
                            entry.data());
            else
                log_warning(_("Unable to find file '%s'"), entry.data());
        }
        // Has to run before pop_curdir, since the matches are relative to the folder entered
        // above.
        for (const std::string &match : matches)
            total += positive(copy_path(state, match.c_str(), dest, prefix, flatten, node, update));
        pop_curdir();
    }
    return total;
}

int64_t copy_path(install_state *state, const char *path, const char *dest, const char *prefix,
                  int flatten, xmlNodePtr node, progress_callback update)
{
    stream_batch batch;
    // Links are not followed here: copy_file recreates them, and following
    // one to a folder could walk a loop forever.
    struct stat st;
    if (lstat(path, &st) != 0) {
        log_warning(_("Unable to find file '%s'"), path);
        return 0;
    }
    // Comes before the plugin search, so a folder whose name ends like an archive is walked, not
    // unpacked. flatten is not passed on, and the tree below keeps its shape.
    if (S_ISDIR(st.st_mode))
        return positive(copy_directory(state, path, dest, prefix, node, update));
    // The plugin reports its own progress and gets the payload element, so attributes such as
    // mutable can apply to the entries it unpacks.
    if (const archive_plugin *plugin = find_archive_plugin(path))
        return positive(plugin->copy(state, path, dest, current_label, node, update));
    // On the heap: folders nest as deep as the path buffers allow, and each
    // level passes through here.
    std::vector<char> final_path(INSTALL_PATH_SIZE);
    return positive(copy_file(state, prefix, path, dest, final_path.data(), flatten, node, update,
                              nullptr));
}

int64_t copy_directory(install_state *state, const char *folder, const char *dest,
                       const char *prefix, xmlNodePtr node, progress_callback update)
{
    stream_batch batch;
    DIR *dir = opendir(folder);
    if (!dir) {
        log_warning(_("Unable to copy directory '%s'"), folder);
        return 0;
    }
    std::vector<std::string> names;
    // Leaves out "." and "..", without which the walk would not end, and with them all other names
    // starting with a dot. Reading all names first lets the folder be closed before the walk goes
    // deeper, so nesting does not use up descriptors.
    while (const dirent *entry = readdir(dir))
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    closedir(dir);
    // With no file to copy nothing else would create the folder, so it is made here.
    if (names.empty()) {
        std::string made = std::string(dest) + "/" + folder;
        if (made.size() < static_cast<size_t>(INSTALL_PATH_SIZE))
            make_path(state, made.c_str(), 0755);
        return 0;
    }
    // readdir gives no fixed order; sorting makes every run copy and record in the same one.
    std::sort(names.begin(), names.end());
    int64_t total = 0;
    for (const std::string &name : names) {
        std::string child = std::string(folder) + "/" + name;
        // The path buffers bound the depth of the walk.
        if (child.size() >= static_cast<size_t>(INSTALL_PATH_SIZE)) {
            log_warning(_("Unable to find file '%s'"), child.c_str());
            continue;
        }
        // The child's name keeps its folder, so copying "maps" to "/opt/g" puts "maps/a.dat" at
        // "/opt/g/maps/a.dat".
        total += positive(copy_path(state, child.c_str(), dest, prefix, 0, node, update));
    }
    return total;
}

// Returns the bytes copied, 0 for a link, and -1 when a path is too long or a stream cannot be
// opened. Later failures to read, write or verify end in ui_fatal_error. final_path must have room
// for INSTALL_PATH_SIZE characters, and entry may be null.
int64_t copy_file(install_state *state, const char *prefix, const char *file, const char *dest,
                  char *final_path, int flatten, xmlNodePtr node, progress_callback update,
                  install_file **entry)
{
    stream_batch batch;
    const char *name = file;
    if (flatten) {
        const char *slash = std::strrchr(file, '/');
        if (slash)
            name = slash + 1;
    }
    std::string target = std::string(dest) + "/" + name;
    std::string source = prefix ? std::string(prefix) + "/" + file : std::string(file);
    if (target.size() >= static_cast<size_t>(INSTALL_PATH_SIZE) ||
        source.size() >= static_cast<size_t>(INSTALL_PATH_SIZE)) {
        log_warning(_("Couldn't write to file: %s"), target.c_str());
        return -1;
    }
    // Filled in before any copying, so the caller also learns the path of a recreated link.
    copy_text(final_path, INSTALL_PATH_SIZE, target.c_str());
    if (entry)
        *entry = nullptr;

    struct stat st;
    if (lstat(source.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::vector<char> link(INSTALL_PATH_SIZE);
        // readlink adds no terminator, so one byte is kept free for the one set below. The link
        // text is passed on unchanged, and a relative link stays relative.
        ssize_t len = readlink(source.c_str(), link.data(), link.size() - 1);
        if (len < 0) {
            log_warning(_("Unable to create %s symlink pointing to %s"), target.c_str(),
                        source.c_str());
            return 0;
        }
        link[static_cast<size_t>(len)] = '\0';
        make_symlink(state, link.data(), target.c_str());
        if (update)
            update(state, target.c_str(), 100, 100, current_label);
        return 0;
    }

    Attr md5sum(node, "md5sum"), is_mutable(node, "mutable"), process(node, "process");
    install_stream *in = stream_open(state, source.c_str(), "r");
    if (!in)
        return -1;
    // The first letter decides: "yes" and "y" mark the file as mutable, "true" does not.
    const bool mut = is_mutable.has() && is_mutable.get()[0] == 'y';
    install_stream *out = stream_open(state, target.c_str(), mut ? "wm" : "w");
    if (!out) {
        stream_close(state, in);
        return -1;
    }

    // A piece at a time, read straight into the write stream (which writes
    // it out and hashes it, in line or on a hashing thread), progress
    // reported: the data is read once.
    uint64_t copied = 0;
    for (;;) {
        int64_t put = 0;
        int64_t got = stream_transfer(state, in, out, &put);
        // Zero is the end of the data and a negative value an error; in->read_error tells them
        // apart after the loop.
        if (got <= 0)
            break;
        if (put > 0) {
            copied += static_cast<uint64_t>(put);
            state->installed_bytes += static_cast<uint64_t>(put);
        }
        if (put != got) {
            // A full disk: what was written cannot be trusted, so the whole
            // installation is undone rather than recorded as installed.
            stream_close(state, in);
            stream_close(state, out);
            ui_fatal_error(_("Short write on %s"), target.c_str());
        }
        // A zero from the callback ends the copying of this file, not the whole walk; the streams
        // are still closed below.
        if (update && !update(state, target.c_str(), copied, in->size, current_label))
            break;
    }
    if (in->read_error) {
        // Copied because the message is written after the stream that holds the path is closed.
        std::string src_path = in->path;
        stream_close(state, in);
        stream_close(state, out);
        ui_fatal_error(_("Couldn't read from file: %s"), src_path.c_str());
    }
    // Fetched while out is still open; the record is used after the stream is closed.
    install_file *record = out->file;
    // The digest is needed now only to check it or to replace it after a
    // process command; otherwise it reaches the record while the next file
    // is copied.
    int flushed = 0;
    md5_context written = {};
    // The flush brings the digest up to date with all data written. md5_final then works on a
    // copy, so the stream can finish its own context when it closes.
    if (md5sum.has() || process.has()) {
        flushed = stream_flush(state, out);
        written = out->md5;
        md5_final(&written);
    }
    stream_close(state, in);
    // The close stands first in the test, so it happens even when the flush has already failed.
    if (stream_close(state, out) != 0 || flushed != 0)
        ui_fatal_error(_("Short write on %s"), target.c_str());
    if (entry)
        *entry = record;

    if (process.has()) {
        std::string command = format_command(process.get(), target);
        if (command.size() >= static_cast<size_t>(COMMAND_LIMIT))
            command.resize(COMMAND_LIMIT - 1);
        // The command runs in the folder of the installed file, so relative names in it refer to
        // that place.
        push_curdir(dirname_of(target).c_str());
        int status = run_script(state, command.c_str(), 0);
        pop_curdir();
        if (status != 0)
            ui_fatal_error(_("Error while running process command: %s"), command.c_str());
        // Names the file the command leaves behind: target "%s.out" on "/opt/g/a" means
        // "/opt/g/a.out". The copied original is removed, and record and final_path move to the
        // new name. If the command did not create that file, the digest below cannot be read and
        // the installation stops.
        Attr new_name(node, "target");
        if (new_name.has()) {
            std::string renamed = format_name(new_name.get(), target);
            if (renamed != target && renamed.size() < static_cast<size_t>(INSTALL_PATH_SIZE)) {
                unlink(target.c_str());
                if (record) {
                    // The record owns its path as malloc memory, so the old string is freed and
                    // replaced with a strdup copy.
                    std::free(record->path);
                    record->path = strdup(relative_install_path(state, renamed.c_str()));
                    if (!record->path)
                        ui_fatal_error(_("Out of memory"));
                }
                target = renamed;
                copy_text(final_path, INSTALL_PATH_SIZE, target.c_str());
            }
        }
        char hex[33];
        // The command may have changed the contents, so the recorded digest is taken again from
        // the file on disk.
        const uint8_t *digest = nullptr;
        if (md5_file(target.c_str(), hex, false) == 0)
            digest = md5_from_hex(hex);
        if (!digest)
            ui_fatal_error(_("Failed to update check sum for %s"), target.c_str());
        if (record)
            std::memcpy(record->md5, digest, sizeof record->md5);
    }

    // Compares the data as it was copied, before any process command, so md5sum describes the file
    // on the media and not the processed result.
    if (md5sum.has() && strcasecmp(md5_hex(written.digest), md5sum.get()) != 0)
        ui_fatal_error(_("File '%s' has an invalid checksum! Aborting."), name);
    return static_cast<int64_t>(copied);
}

// Picks between source and its ".dynamic" variant by running the ".check-dynamic.sh" script beside
// it. root serves only for finding these files: result stays relative to it, and result must have
// room for INSTALL_PATH_SIZE characters.
void select_dynamic_binary(const char *source, char *result, const char *root)
{
    std::string base = root ? std::string(root) + "/" + source : std::string(source);
    std::string check = base + ".check-dynamic.sh";
    std::string variant = base + ".dynamic";
    // Set first, so each early return below leaves the plain binary as the choice.
    copy_text(result, INSTALL_PATH_SIZE, source);
    if (access(check.c_str(), R_OK) != 0)
        return;
    // The script runs with the shell as a plain argument: nothing in its
    // name is read by a shell.
    pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        int null_fd = open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {
            dup2(null_fd, 1);
            dup2(null_fd, 2);
        }
        execl("/bin/sh", "sh", check.c_str(), static_cast<char *>(nullptr));
        // Reached only when the shell could not be started. _exit leaves the output buffers
        // inherited from the parent unwritten, which exit would print a second time.
        _exit(127);
    }
    int status = 0;
    // A signal can break off the wait; it is repeated so that the child is collected and status is
    // valid.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Both are needed: the script must end with 0 and the variant must be readable. "bin/game"
    // then becomes "bin/game.dynamic".
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && access(variant.c_str(), R_OK) == 0)
        copy_text(result, INSTALL_PATH_SIZE, (std::string(source) + ".dynamic").c_str());
}

int64_t copy_binary(install_state *state, xmlNodePtr node, const char *list, const char *dest,
                    const char *cdrom_id, progress_callback update)
{
    stream_batch batch;
    Attr inrpm(node, "inrpm"), arch_attr(node, "arch"), libc_attr(node, "libc");
    Attr keepdirs(node, "keepdirs"), binpath(node, "binpath"), symlink_attr(node, "symlink");
    Attr desc(node, "desc"), menu(node, "menu"), title(node, "name"), icon(node, "icon");
    Attr play(node, "play");
    const bool in_rpm = inrpm.has() && strcasecmp(inrpm.get(), "true") == 0;
    const char *arch = host_value(arch_attr, state->arch);
    const char *libc = host_value(libc_attr, state->libc);
    const std::string os = detect_os();

    int64_t total = 0;
    std::vector<char> word(NAME_LIMIT);
    const char *cursor = list;
    while (next_list_word(&cursor, word.data(), NAME_LIMIT)) {
        const std::string name = word.data();
        char final_path[INSTALL_PATH_SIZE];
        install_file *entry = nullptr;
        int64_t copied = 0;
        bool rpm_binary = false;

        // The marker is 11 characters long: "$INSTALLDIR/bin/ed" becomes the installation path
        // followed by "/bin/ed".
        if (in_rpm && name.compare(0, 11, "$INSTALLDIR") == 0) {
            // Already put in place by the package; only recorded.
            rpm_binary = true;
            copy_text(final_path, sizeof final_path,
                      (std::string(state->install_path) + name.substr(11)).c_str());
        } else {
            set_label((name + " binary").c_str());
            // A binpath names the source outright. Otherwise the file is expected under folders
            // for system, arch and libc, with the fallback below leaving out the libc level.
            std::string source = binpath.has() ? std::string(binpath.get())
                                               : "bin/" + os + "/" + arch + "/" + libc + "/" + name;
            std::string where = dest;
            // copy_file is called with flatten and drops the source folders, so keepdirs puts them
            // into the destination: "tools/ed" goes to "tools" below dest.
            if (keepdirs.has() && name.find('/') != std::string::npos) {
                where += '/';
                where.append(name, 0, name.rfind('/'));
            }
            const std::string fallback = "bin/" + os + "/" + arch + "/" + name;
            const char *root = nullptr;
            if (cdrom_id) {
                root = locate_cdrom(state, cdrom_id);
                // Without the disc the remaining binaries are given up, and the sum so far is
                // returned.
                if (!root)
                    return total;
                if (!path_exists((std::string(root) + "/" + source).c_str())) {
                    // The fallback applies only to the standard layout; a binpath that does not
                    // exist counts as missing.
                    if (!binpath.has() && path_exists((std::string(root) + "/" + fallback).c_str()))
                        source = fallback;
                    else
                        source.clear();
                }
            } else if (!path_exists(source.c_str())) {
                if (!binpath.has() && path_exists(fallback.c_str()))
                    source = fallback;
                else
                    source.clear();
            }
            // Unlike a missing entry in a files list, a missing binary ends the installation.
            if (source.empty()) {
                std::string missing = binpath.has() ? binpath.get() : name;
                log_warning(_("Unable to find file '%s'"), missing.c_str());
                ui_fatal_error(_("Unable to find file '%s'"), missing.c_str());
            }
            char chosen[INSTALL_PATH_SIZE];
            select_dynamic_binary(source.c_str(), chosen, root);
            copied = copy_file(state, root, chosen, where.c_str(), final_path, 1, node, update,
                               &entry);
            if (copied < 0) {
                log_warning(_("Unable to copy file '%s'"), chosen);
                ui_fatal_error(_("Unable to copy file '%s'"), chosen);
            }
        }
        // Nothing copied, as with a link or an empty file, means no mode, link or record below.
        // Package binaries also copy nothing but go on.
        if (copied <= 0 && !rpm_binary)
            continue;
        total += copied;
        set_file_mode(state, final_path, 0755);
        // Needs both a link folder chosen by the user and a symlink attribute that names the link.
        if (state->symlinks_path[0] && symlink_attr.has()) {
            std::string link = std::string(state->symlinks_path) + "/" + symlink_attr.get();
            make_symlink(state, final_path, link.c_str());
        }
        // entry is null for a binary the package put in place, since no file was copied for it.
        if (current_option)
            add_installed_binary(state, current_option, entry, symlink_attr.get(),
                                 desc.or_(""), menu.get(), title.get(), icon.get(), play.get());
    }
    return total;
}

int copy_script(install_state *state, xmlNodePtr, const char *script, const char *,
                progress_callback update)
{
    // A zero from the callback skips the script, and that returns 0 as well.
    if (update && !update(state, _("Running script"), 0, 0, current_label))
        return 0;
    return run_script(state, script, -1);
}

uint64_t size_option(install_state *state, xmlNodePtr option)
{
    Attr lang(option, "lang");
    if (!match_locale(lang.get()))
        return 0;
    Attr size(option, "size");
    if (size.has()) {
        int suspect = 0;
        uint64_t bytes = parse_option_size(size.get(), &suspect);
        if (suspect) {
            std::string text = element_text(state, option);
            log_warning(_("Suspect size value for option %s\n"),
                        first_entry(text.c_str(), FILE_LIST_LIMIT).c_str());
        }
        // A declared size wins, even a suspect one, which is only logged. Zero counts as no
        // declaration, and the files are measured instead.
        if (bytes)
            return bytes;
    }
    const std::string os = detect_os();
    uint64_t total = 0;
    for (xmlNodePtr child = option->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || !match_element(state, child))
            continue;
        std::string cdrom = cdrom_of(state, child);
        std::string root;
        if (!cdrom.empty()) {
            const char *mount = known_mount(state, cdrom);
            // Files on a disc not found so far are left out rather than asking for it, so the
            // estimate can be too low.
            if (!mount)
                continue;
            root = std::string(mount) + "/";
        }
        std::string text = element_text(state, child);
        const char *cursor = text.c_str();
        std::vector<char> word(FILE_LIST_LIMIT);
        if (xml_is(child, "files")) {
            Attr srcpath(child, "srcpath");
            while (next_list_word(&cursor, word.data(), FILE_LIST_LIMIT)) {
                bool ok;
                // No folder change happens here, so the pattern carries the whole path, unlike in
                // copy_list.
                std::string pattern = root + srcpath.or_(".") + "/" + word.data();
                for (const std::string &match : expand_pattern(pattern, &ok)) {
                    const archive_plugin *plugin = find_archive_plugin(match.c_str());
                    int64_t bytes = plugin ? plugin->size(state, match.c_str())
                                           : path_size(state, match.c_str());
                    total += static_cast<uint64_t>(positive(bytes));
                }
            }
        } else if (xml_is(child, "binary")) {
            Attr arch_attr(child, "arch"), libc_attr(child, "libc");
            const char *arch = host_value(arch_attr, state->arch);
            const char *libc = host_value(libc_attr, state->libc);
            while (next_list_word(&cursor, word.data(), NAME_LIMIT)) {
                std::string full = root + "bin/" + os + "/" + arch + "/" + libc + "/" + word.data();
                // Same fallback as in copy_binary: first with the libc folder, then without it.
                if (!path_exists(full.c_str()))
                    full = root + "bin/" + os + "/" + arch + "/" + word.data();
                total += static_cast<uint64_t>(positive(path_size(state, full.c_str())));
            }
        }
    }
    return total;
}

// Follows the choices copy_tree makes, so the estimate matches what would be copied. It also adds
// readme and eula files, which copy_tree passes over.
uint64_t size_tree(install_state *state, xmlNodePtr first)
{
    uint64_t total = 0;
    for (xmlNodePtr node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xml_is(node, "component")) {
            Attr arch(node, "arch"), libc(node, "libc"), distro(node, "distro");
            if (match_arch(state, arch.get()) && match_libc(state, libc.get()) &&
                match_distro(state, distro.get()))
                total += size_tree(state, node->children);
        } else if (xml_is(node, "exclusive")) {
            total += size_tree(state, node->children);
        } else if (xml_is(node, "option")) {
            Attr install(node, "install");
            // size_option measures only the option's own elements; nested options are added by the
            // second call.
            if (install.has() && std::strcmp(install.get(), "true") == 0)
                total += size_option(state, node) + size_tree(state, node->children);
        } else if (xml_is(node, "readme") || xml_is(node, "eula")) {
            Attr lang(node, "lang");
            // A text without a lang attribute is not counted, nor is one for another language.
            if (!lang.has() || !match_locale(lang.get()))
                continue;
            std::string text = element_text(state, node);
            const char *cursor = text.c_str();
            std::vector<char> word(NAME_LIMIT);
            while (next_list_word(&cursor, word.data(), NAME_LIMIT))
                total += static_cast<uint64_t>(positive(path_size(state, word.data())));
        }
    }
    return total;
}

// Counts the binary elements at any depth, whether or not their option is chosen or fits this
// host. Callers only test for nonzero.
int has_binaries(xmlNodePtr first)
{
    int count = 0;
    for (xmlNodePtr node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (xml_is(node, "binary"))
            ++count;
        count += has_binaries(node->children);
    }
    return count;
}
