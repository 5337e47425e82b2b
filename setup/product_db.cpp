/*
 * Keeps the record of installed products: an XML manifest below each product's install root, and a
 * symlink to it in a registry folder below the home folder. Opening a product parses the manifest
 * into linked structs that point into the libxml2 tree; later edits go into that tree as well, so
 * it can be saved as it stands. Edits set the product's changed flag and reach the manifest only
 * when pdb_close saves it, while script files are written and deleted at once. Several helpers
 * return a static buffer, so a result must be used or copied before the same helper runs again.
 */
#include "product_db.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <libxml/parser.h>

#include "detect.h"
#include "md5.h"

namespace {

const xmlChar *X(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// Accepts a null node, which lets read_manifest pass the root element of an empty document
// straight in.
bool is_element(xmlNodePtr node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, X(name)) == 0;
}

// The attribute's value; present tells whether it exists at all.
std::string prop(xmlNodePtr node, const char *name, bool *present = nullptr)
{
    // xmlGetProp hands out an allocated copy, which has to be released with xmlFree once it is in
    // the string. A missing and an empty attribute both give "", so callers that must tell them
    // apart pass present.
    xmlChar *value = xmlGetProp(node, X(name));
    if (present)
        *present = value != nullptr;
    if (!value)
        return std::string();
    std::string text(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

// Only the first letter counts and it must be lower case: "yes" is true, while "no", "Yes", "" and
// a missing attribute are false. pdb_set_default_component relies on this when it clears the mark
// by writing "".
bool prop_says_yes(xmlNodePtr node, const char *name)
{
    std::string value = prop(node, name);
    return !value.empty() && value[0] == 'y';
}

// The value goes in unescaped, since libxml2 escapes attribute values when it saves; escaping here
// as well would store "&amp;amp;" for "&".
void set_prop(xmlNodePtr node, const char *name, const char *value)
{
    xmlSetProp(node, X(name), X(value));
}

std::string node_text(xmlNodePtr node)
{
    xmlChar *text = xmlNodeGetContent(node);
    if (!text)
        return std::string();
    std::string result(reinterpret_cast<const char *>(text));
    xmlFree(text);
    return result;
}

// Appends an element with the given text as the last child of parent.
xmlNodePtr add_child(xmlNodePtr parent, const char *name, const char *text)
{
    // xmlNewChild parses its content for entity references, so a raw "&" in a path would be
    // misread. That is why the text is escaped here and not in set_prop.
    return xmlNewChild(parent, nullptr, X(name), text ? X(xml_escape(text)) : nullptr);
}

// Takes an element out with the indentation text before it, so a manifest
// read and written again keeps its shape instead of gaining blank lines.
void drop_node(xmlNodePtr node)
{
    if (!node)
        return;
    // Only the blank text before the node goes with it. The following sibling is never touched, so
    // a loop that saved node->next beforehand can carry on from it.
    xmlNodePtr before = node->prev;
    if (before && xmlNodeIsText(before) && xmlIsBlankNode(before)) {
        xmlUnlinkNode(before);
        xmlFreeNode(before);
    }
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void make_dir(const std::string &path, mode_t mode)
{
    // An existing folder is fine; anything else shows up when it is used.
    mkdir(path.c_str(), mode);
}

// A path part taken from the environment must stay one folder name.
bool safe_path_part(const char *text)
{
    return text && *text && !std::strchr(text, '/') && !std::strstr(text, "..");
}

// Looser than safe_path_part: dots inside a name are allowed, so "a..b" passes here but not there.
// Only the exact names "." and ".." are refused.
bool safe_file_name(const char *name)
{
    return name && *name && !std::strchr(name, '/') && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

std::string installed_dir()
{
    return std::string(home_dir()) + "/.wkp/installed";
}

// "" when the registry base is refused.
std::string registry_dir()
{
    const char *base = registry_base();
    if (!base)
        return std::string();
    return installed_dir() + "/" + base;
}

// Call this only after registry_base returned null. That happens only when the variable is set, so
// getenv cannot give null for the %s.
bool report_bad_base()
{
    std::fprintf(stderr, "Invalid ZUROROZ_XML_BASE: %s\n", std::getenv("ZUROROZ_XML_BASE"));
    return false;
}

// Sorted registry link names ("<name>.xml"), as a shell pattern would give
// them; a folder, not a pattern, so odd characters in the home folder are
// harmless.
std::vector<std::string> registry_links()
{
    std::vector<std::string> names;
    std::string dir = registry_dir();
    if (dir.empty())
        return names;
    DIR *d = opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent *e = readdir(d)) {
        size_t len = std::strlen(e->d_name);
        // Hidden names are skipped, and a name needs at least one character before ".xml", so
        // callers can cut off four characters and still have a product name.
        if (e->d_name[0] == '.' || len <= 4 || std::strcmp(e->d_name + len - 4, ".xml") != 0)
            continue;
        names.emplace_back(e->d_name);
    }
    closedir(d);
    // strcoll makes the order follow the current locale.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return std::strcoll(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

// State of the pdb_first_product and pdb_next_product walk: a snapshot of the names and the index
// of the next one to return.
std::vector<std::string> g_products;
size_t g_next_product = 0;

bool write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        // A write interrupted by a signal is tried again; after a partial write the loop goes on
        // with the remaining bytes.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_file(const char *path, std::string *out)
{
    FILE *in = std::fopen(path, "rb");
    if (!in)
        return false;
    out->clear();
    char piece[4096];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, in)) > 0)
        out->append(piece, n);
    // fread returns 0 both at the end and on an error, so the error flag must be read before the
    // file is closed.
    bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

bool copy_file(const char *from, const char *to, mode_t mode)
{
    std::string data;
    if (!read_file(from, &data))
        return false;
    int fd = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, data.data(), data.size());
    // close stands first in the condition so that it runs even after a failed write, and because
    // some write errors are reported only at this point.
    ok = close(fd) == 0 && ok;
    return ok;
}

// Runs argv[0] with the arguments, no shell; the child's standard output goes
// to out when given. The exit status, or -1 when it could not run.
int run_program(const char *const argv[], std::string *out)
{
    int fds[2] = {-1, -1};
    if (out && pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid < 0) {
        if (out) {
            close(fds[0]);
            close(fds[1]);
        }
        return -1;
    }
    if (pid == 0) {
        if (out) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
        }
        // execv searches no PATH, so argv[0] must be the path of the program.
        execv(argv[0], const_cast<char *const *>(argv));
        _exit(127);
    }
    if (out) {
        // The parent must give up its write end, or read would never report end of file and the
        // loop would hang.
        close(fds[1]);
        char piece[256];
        for (;;) {
            ssize_t n = read(fds[0], piece, sizeof piece);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            // Output is dropped once 4096 bytes or more are held, but reading goes on so that a
            // talkative child does not block on a full pipe. With pieces of 256 bytes, a string
            // that starts empty ends at 4351 bytes at most.
            if (out->size() < 4096)
                out->append(piece, static_cast<size_t>(n));
        }
        close(fds[0]);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Up to count dot-separated numbers at the start of text (after blanks);
// missing parts stay 0 and huge ones are clamped, so no text can overflow.
void read_dotted(const char *text, int *parts, int count)
{
    for (int i = 0; i < count; ++i)
        parts[i] = 0;
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    for (int i = 0; i < count && std::isdigit(static_cast<unsigned char>(*p)); ++i) {
        long value = 0;
        // The digits of a huge number are still consumed after the value stops growing, so the
        // following part starts at the right place.
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            if (value < INT_MAX)
                value = value * 10 + (*p - '0');
        parts[i] = value > INT_MAX ? INT_MAX : static_cast<int>(value);
        if (*p != '.')
            break;
        ++p;
    }
}

// The "%d.%d.%d" a program prints for --version; false when it does not run.
bool program_version(const char *path, int version[3])
{
    const char *argv[] = {path, "--version", nullptr};
    std::string out;
    if (run_program(argv, &out) < 0)
        return false;
    read_dotted(out.c_str(), version, 3);
    return true;
}

// Allocates an entry with the defaults 0644 and pre-uninstall but links it into no list. The node
// stays owned by the document; the entry only points at it.
db_file *new_entry(db_component *component, db_option *option, xmlNodePtr node,
                   db_file_type type, const std::string &path)
{
    db_file *entry = new db_file{};
    entry->node = node;
    entry->component = component;
    entry->option = option;
    entry->path = path;
    entry->type = type;
    entry->mode = 0644;
    entry->flags = 0;
    entry->script_type = SCRIPT_PREUNINSTALL;
    entry->next = nullptr;
    return entry;
}

// Walks to the end so that the list keeps the order of the elements in the manifest, where new
// ones are appended as last children.
void append_entry(db_option *option, db_file *entry)
{
    db_file **tail = &option->files;
    while (*tail)
        tail = &(*tail)->next;
    *tail = entry;
}

// Null for an entry without a component, as add_script returns it; callers have to allow for that.
product_db *product_of(db_file *entry)
{
    return entry->component ? entry->component->product : nullptr;
}

// Reads one entry element of an option or a component.
db_file *read_entry(db_component *component, db_option *option, xmlNodePtr node)
{
    static const struct {
        const char *name;
        db_file_type type;
    } kinds[] = {
        {"file", DB_FILE},       {"directory", DB_DIRECTORY}, {"symlink", DB_SYMLINK},
        {"fifo", DB_FIFO},       {"device", DB_DEVICE},       {"rpm", DB_RPM},
        {"script", DB_SCRIPT},
    };
    // An element of another name still becomes an entry, of type DB_OTHER, and its node stays in
    // the tree and is saved again.
    db_file_type type = DB_OTHER;
    for (const auto &kind : kinds)
        if (is_element(node, kind.name))
            type = kind.type;
    db_file *entry = new_entry(component, option, node, type, node_text(node));
    if (type == DB_FILE) {
        bool present;
        std::string hex = prop(node, "md5", &present);
        const uint8_t *digest = present ? md5_from_hex(hex.c_str()) : nullptr;
        // Copied at once into the entry; without a readable digest the md5 bytes remain zero from
        // the value initialization.
        if (digest)
            std::memcpy(entry->md5, digest, sizeof entry->md5);
    }
    if (type == DB_SCRIPT) {
        std::string kind = prop(node, "type");
        if (kind == "post-uninstall")
            entry->script_type = SCRIPT_POSTUNINSTALL;
    }
    if (prop_says_yes(node, "patched"))
        entry->flags |= DB_FLAG_PATCHED;
    if (prop_says_yes(node, "mutable"))
        entry->flags |= DB_FLAG_MUTABLE;
    bool present;
    std::string mode = prop(node, "mode", &present);
    if (present) {
        char *end = nullptr;
        // The mode is octal text: "0755" becomes 493. Text without leading octal digits, or a
        // value above 07777, leaves the default 0644.
        unsigned long value = std::strtoul(mode.c_str(), &end, 8);
        if (end != mode.c_str() && value <= 07777)
            entry->mode = static_cast<uint32_t>(value);
    }
    return entry;
}

void free_entries(db_file *entry)
{
    while (entry) {
        db_file *next = entry->next;
        delete entry;
        entry = next;
    }
}

// Frees the structs only. The XML nodes belong to the document, and the component must already be
// out of the product's list unless the whole product is being freed.
void free_component(db_component *component)
{
    for (db_option *option = component->options; option;) {
        db_option *next = option->next;
        free_entries(option->files);
        delete option;
        option = next;
    }
    free_entries(component->scripts);
    delete component;
}

void free_product(product_db *product)
{
    for (db_component *component = product->components; component;) {
        db_component *next = component->next;
        free_component(component);
        component = next;
    }
    if (product->doc)
        xmlFreeDoc(product->doc);
    delete product;
}

// The info fields point into the product's own strings, so they become stale when one of those
// strings is assigned. Fill them again after such a change, as pdb_info does on each call.
void fill_info(product_db *product)
{
    product->info.name = product->name.c_str();
    product->info.description = product->description.c_str();
    product->info.root = product->root.c_str();
    product->info.registry_path = product->registry_path.c_str();
}

// Builds the structs from a manifest, or returns null when it does not parse, has a DTD, is no
// product element, or lacks a non-empty name or root. by_path tells whether path is the manifest
// itself or a registry link to it.
product_db *read_manifest(const char *path, bool by_path)
{
    // No network, no entity substitution; a manifest never has a DTD, and
    // one with a DTD is refused so entities cannot blow up its texts.
    xmlDocPtr doc = xmlReadFile(path, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return nullptr;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (doc->intSubset || doc->extSubset || !is_element(root, "product")) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    bool has_name, has_root;
    std::string name = prop(root, "name", &has_name);
    std::string install_root = prop(root, "root", &has_root);
    if (!has_name || !has_root || name.empty() || install_root.empty()) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    // From here on the product owns the document; the exits above had to free it themselves.
    product_db *product = new product_db{};
    product->doc = doc;
    product->name = name;
    product->description = prop(root, "desc");
    product->root = install_root;
    bool has_prefix;
    product->prefix = prop(root, "prefix", &has_prefix);
    // Only a missing attribute gets the default; an empty prefix stays empty.
    if (!has_prefix)
        product->prefix = ".";
    product->update_url = prop(root, "update_url");
    // A manifest opened by path is saved to that same path. One opened through the registry is
    // saved to the real file below the root, not to the name of the link.
    product->registry_path = by_path ? std::string(path)
                                     : product->root + "/.manifest/" + product->name + ".xml";

    int format[2];
    read_dotted(prop(root, "xmlversion").c_str(), format, 2);
    int major = format[0], minor = format[1];
    // The minor number matters only when the major ones are equal. A newer format only brings a
    // warning, and reading continues; a missing xmlversion reads as 0.0.
    if (major > PDB_VERSION_MAJOR || (major == PDB_VERSION_MAJOR && minor > PDB_VERSION_MINOR))
        std::fprintf(stderr,
                     "Warning: This XML file was generated with a later version of zuroroz (%d.%d).\n"
                     "Problems may occur.\n",
                     major, minor);

    for (xmlNodePtr cnode = root->children; cnode; cnode = cnode->next) {
        if (!is_element(cnode, "component"))
            continue;
        db_component *component = new db_component{};
        component->node = cnode;
        component->product = product;
        component->name = prop(cnode, "name");
        component->version = prop(cnode, "version");
        component->update_url = prop(cnode, "update_url", &component->has_update_url);
        component->is_default = prop_says_yes(cnode, "default");
        // Components are put in front, so elements A, B in the file give the list B, A.
        // pdb_add_component puts its new one in front too while appending the element, so the
        // order is the same after saving and reading again.
        component->next = product->components;
        product->components = component;
        if (component->is_default)
            product->default_component = component;
        for (xmlNodePtr child = cnode->children; child; child = child->next) {
            if (is_element(child, "option")) {
                db_option *option = new db_option{};
                option->node = child;
                option->component = component;
                option->name = prop(child, "name");
                option->next = component->options;
                component->options = option;
                // Kept in file order; the tail is held so a long list reads in linear time.
                db_file **tail = &option->files;
                for (xmlNodePtr enode = child->children; enode; enode = enode->next)
                    if (enode->type == XML_ELEMENT_NODE) {
                        *tail = read_entry(component, option, enode);
                        tail = &(*tail)->next;
                    }
            } else if (is_element(child, "script")) {
                // A script directly below a component has a null option; pdb_remove_file uses that
                // to pick the list it must leave.
                db_file *entry = read_entry(component, nullptr, child);
                entry->next = component->scripts;
                component->scripts = entry;
            }
        }
    }
    product->changed = false;
    fill_info(product);
    return product;
}

// Script file entries of a component: its own list, then its options'.
template <typename F> void for_each_script(db_component *component, F f)
{
    // f must not delete the entry it is given, because the loop reads entry->next after f returns.
    for (db_file *entry = component->scripts; entry; entry = entry->next)
        f(entry);
    for (db_option *option = component->options; option; option = option->next)
        for (db_file *entry = option->files; entry; entry = entry->next)
            if (entry->type == DB_SCRIPT)
                f(entry);
}

void delete_script_file(product_db *product, db_file *entry)
{
    // The name was read from the manifest text, so it is checked before a path for unlink is built
    // from it.
    if (!safe_file_name(entry->path.c_str()))
        return;
    unlink(pdb_script_path(product, entry->path.c_str()));
}

// Takes the component out of the list without freeing it. Walking with a pointer to the link
// treats the first element like any other. If it was the default, the product has none until one
// is set or the next component is added.
void unlink_component(db_component *component)
{
    product_db *product = component->product;
    for (db_component **p = &product->components; *p; p = &(*p)->next) {
        if (*p == component) {
            *p = component->next;
            break;
        }
    }
    if (product->default_component == component)
        product->default_component = nullptr;
}

bool read_link(const std::string &path, std::string *target)
{
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        // readlink cuts a long target without notice, so only a result shorter than the buffer is
        // known to be whole. The buffer doubles from 4096 bytes, and the search ends when a buffer
        // of 1 MiB is still filled.
        if (static_cast<size_t>(n) < buffer.size()) {
            target->assign(buffer.data(), static_cast<size_t>(n));
            return true;
        }
        if (buffer.size() >= (1u << 20))
            return false;
        buffer.resize(buffer.size() * 2);
    }
}

// The digest to store for a file: the given text when it is a digest, else
// computed from the file (decompressed when gzip); false when neither works.
bool file_digest(product_db *product, const std::string &path, const char *md5, uint8_t out[16])
{
    const uint8_t *digest = md5 ? md5_from_hex(md5) : nullptr;
    if (!digest) {
        char hex[33];
        if (md5_file(pdb_full_path(product, path.c_str()), hex, true) != 0)
            return false;
        digest = md5_from_hex(hex);
    }
    std::memcpy(out, digest, 16);
    return digest != nullptr;
}

// Refreshes a recorded entry from disk: the digest of a regular file or the target of a symlink.
// Other types are left as they are, and a file whose digest cannot be had keeps its old record.
void update_file(db_file *entry, const char *md5)
{
    product_db *product = product_of(entry);
    if (entry->type == DB_FILE) {
        uint8_t digest[16];
        if (!file_digest(product, entry->path, md5, digest))
            return;
        set_prop(entry->node, "md5", md5_hex(digest));
        // The new digest is compared before it replaces the old one. A difference marks the entry
        // as patched, and nothing here ever takes that mark away.
        if (std::memcmp(digest, entry->md5, sizeof digest) != 0) {
            entry->flags |= DB_FLAG_PATCHED;
            set_prop(entry->node, "patched", "yes");
        }
        std::memcpy(entry->md5, digest, sizeof digest);
        product->changed = true;
    } else if (entry->type == DB_SYMLINK) {
        std::string target;
        std::string path = entry->path[0] == '/' ? entry->path : product->root + "/" + entry->path;
        if (!read_link(path, &target)) {
            std::fprintf(stderr, "Couldn't read link: %s\n", path.c_str());
            return;
        }
        set_prop(entry->node, "dest", target.c_str());
        product->changed = true;
    }
}

// Writes the script file first and adds the XML element only after everything succeeded, so a
// failed write leaves no element for a broken script. The new entry has no component, option or
// list; the caller sets those.
db_file *add_script(xmlNodePtr parent, int type, const char *name, const std::string &text,
                    product_db *product)
{
    if (!parent || !product || !safe_file_name(name)) {
        std::fprintf(stderr, "Invalid script name: %s\n", name ? name : "");
        return nullptr;
    }
    const char *path = pdb_script_path(product, name);
    // O_NOFOLLOW makes the open fail when the script's name is a symlink, so no file elsewhere is
    // overwritten.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0755);
    if (fd < 0)
        return nullptr;
    static const char header[] = "#! /bin/sh\n";
    bool ok = write_all(fd, header, sizeof header - 1) && write_all(fd, text.data(), text.size());
    // The mode given to open is reduced by the umask and ignored for an existing file, so it is
    // set again here.
    ok = fchmod(fd, 0755) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok)
        return nullptr;
    xmlNodePtr node = add_child(parent, "script", name);
    set_prop(node, "type", type == SCRIPT_POSTUNINSTALL ? "post-uninstall" : "pre-uninstall");
    db_file *entry = new_entry(nullptr, nullptr, node, DB_SCRIPT, name);
    entry->script_type = type == SCRIPT_POSTUNINSTALL ? SCRIPT_POSTUNINSTALL : SCRIPT_PREUNINSTALL;
    product->changed = true;
    return entry;
}

bool read_script_file(const char *file, std::string *text)
{
    struct stat st;
    if (stat(file, &st) != 0)
        return false;
    return read_file(file, text);
}

}  // namespace

// Without the variable the base is ".", which makes the registry the installed folder itself. Null
// means the value was refused, and callers must check for it before building a path.
const char *registry_base()
{
    const char *base = std::getenv("ZUROROZ_XML_BASE");
    if (!base)
        return ".";
    // One folder name below the registry, never a way out of it.
    return std::strchr(base, '/') || std::strstr(base, "..") ? nullptr : base;
}

const char *xml_escape(const char *text)
{
    // No length limit: a cut text would name another file.
    static std::string out;
    // The buffer is shared between calls, so the result must be used before the next call;
    // add_child passes it straight to libxml2, which makes its own copy.
    out.clear();
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        default: out += *p; break;
        }
    }
    return out.c_str();
}

// Starts the walk over the registered names. Products added or removed afterwards do not show up
// until this is called again, and the call makes every name returned earlier invalid.
const char *pdb_first_product()
{
    g_products.clear();
    for (const std::string &link : registry_links())
        g_products.push_back(link.substr(0, link.size() - 4));
    g_next_product = 0;
    return pdb_next_product();
}

const char *pdb_next_product()
{
    if (g_next_product >= g_products.size())
        return nullptr;
    return g_products[g_next_product++].c_str();
}

product_db *pdb_open(const char *name_or_path)
{
    if (!name_or_path || !*name_or_path)
        return nullptr;
    // A slash marks a manifest path, so a manifest in the current folder has to be given as
    // "./game.xml". Anything else is a product name, compared without regard to case; the first
    // match in sorted order is opened.
    if (std::strchr(name_or_path, '/'))
        return read_manifest(name_or_path, true);
    if (!registry_base()) {
        report_bad_base();
        return nullptr;
    }
    for (const std::string &link : registry_links()) {
        std::string name = link.substr(0, link.size() - 4);
        if (strcasecmp(name.c_str(), name_or_path) == 0)
            return read_manifest((registry_dir() + "/" + link).c_str(), false);
    }
    return nullptr;
}

// Prepares folders, registry link and an XML tree for a new product. The manifest itself is
// written only by pdb_close, so until then the link points at a file that may not exist.
product_db *pdb_create(const char *name, const char *root, const char *description,
                       const char *update_url)
{
    if (!safe_file_name(name) || !root || !*root) {
        std::fprintf(stderr, "Invalid product name: %s\n", name ? name : "");
        return nullptr;
    }
    if (!registry_base()) {
        report_bad_base();
        return nullptr;
    }
    std::string dir = std::string(home_dir()) + "/.wkp";
    // mkdir makes one level at a time, so each parent has to come before its child.
    make_dir(dir, 0700);
    dir += "/installed";
    make_dir(dir, 0700);
    dir += std::string("/") + registry_base();
    make_dir(dir, 0700);
    std::string manifest_dir = std::string(root) + "/.manifest";
    make_dir(manifest_dir, 0755);

    xmlDocPtr doc = xmlNewDoc(X("1.0"));
    if (!doc)
        return nullptr;
    product_db *product = new product_db{};
    product->doc = doc;
    product->name = name;
    product->description = description ? description : "";
    product->root = root;
    product->update_url = update_url ? update_url : "";
    product->prefix = ".";
    product->registry_path = manifest_dir + "/" + name + ".xml";

    std::string link = dir + "/" + name + ".xml";
    // symlink fails when the name already exists, so a link left by an earlier installation goes
    // first.
    unlink(link.c_str());
    if (symlink(product->registry_path.c_str(), link.c_str()) != 0)
        std::fprintf(stderr, "Could not create symlink : %s\n", link.c_str());
    make_dir(manifest_dir + "/scripts", 0755);

    xmlNodePtr node = xmlNewDocNode(doc, nullptr, X("product"), nullptr);
    xmlDocSetRootElement(doc, node);
    set_prop(node, "name", name);
    if (description)
        set_prop(node, "desc", description);
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d", PDB_VERSION_MAJOR, PDB_VERSION_MINOR);
    set_prop(node, "xmlversion", version);
    set_prop(node, "root", root);
    set_prop(node, "update_url", product->update_url.c_str());
    // Marked as changed from the start, so even a product without components is written on
    // closing.
    product->changed = true;
    fill_info(product);
    return product;
}

void pdb_set_prefix(product_db *product, const char *prefix)
{
    product->prefix = prefix ? prefix : ".";
    set_prop(xmlDocGetRootElement(product->doc), "prefix", product->prefix.c_str());
    product->changed = true;
}

const product_info *pdb_info(product_db *product)
{
    fill_info(product);
    return &product->info;
}

// Saves the tree if something changed and then frees the product, even when saving failed. The
// handle and every component, option and file pointer taken from it are invalid afterwards. A null
// product is fine and gives 0.
int pdb_close(product_db *product)
{
    if (!product)
        return 0;
    int result = 0;
    if (product->changed && xmlSaveFormatFile(product->registry_path.c_str(), product->doc, 1) < 0) {
        std::fprintf(stderr, "Could not write %s\n", product->registry_path.c_str());
        result = -1;
    }
    free_product(product);
    return result;
}

// Deletes the product's script files, manifest, folders and registry link, then frees the product,
// so pdb_close must not follow. Errors other than a file already being absent make the result -1,
// but failing to remove a folder is only reported.
int pdb_remove(product_db *product)
{
    int result = 0;
    // Script files go first because rmdir removes only empty folders.
    for (db_component *component = product->components; component; component = component->next)
        for_each_script(component, [&](db_file *entry) { delete_script_file(product, entry); });
    if (unlink(product->registry_path.c_str()) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "Could not remove %s: %s\n", product->registry_path.c_str(),
                     std::strerror(errno));
        result = -1;
    }
    std::string manifest_dir = product->root + "/.manifest";
    // Innermost folder first. The install root disappears only if nothing else is left in it;
    // otherwise rmdir fails and its contents stay.
    if (rmdir((manifest_dir + "/scripts").c_str()) != 0)
        std::perror("Could not remove scripts directory");
    if (rmdir(manifest_dir.c_str()) != 0)
        std::perror("Could not remove .manifest directory");
    if (rmdir(product->root.c_str()) != 0)
        std::perror("Could not remove install directory");
    std::string dir = registry_dir();
    if (dir.empty()) {
        report_bad_base();
        result = -1;
    } else {
        std::string link = dir + "/" + product->name + ".xml";
        if (unlink(link.c_str()) != 0 && errno != ENOENT) {
            std::fprintf(stderr, "Could not remove %s: %s\n", link.c_str(), std::strerror(errno));
            result = -1;
        }
    }
    // The manifest is gone: writing it back would resurrect the product.
    free_product(product);
    return result;
}

// Does two things: puts the uninstall program into the home folder, unless the copy there is at
// least as new, and writes a shell script into the install root that calls it with this product's
// manifest path.
int pdb_install_uninstaller(product_db *product, const char *program, const char *locale_dir)
{
    std::string installed = installed_dir();
    std::string wkp = std::string(home_dir()) + "/.wkp";
    make_dir(wkp, 0755);
    make_dir(installed, 0755);
    make_dir(installed + "/locale", 0755);
    const char *os = detect_os();
    const char *arch = detect_arch();
    std::string bin = installed + "/bin";
    bool names_ok = safe_path_part(os) && safe_path_part(arch);
    // The folders are named after the system and the architecture, as in bin/Linux/x86, so a home
    // folder shared by several machines can hold a program for each.
    if (names_ok) {
        make_dir(bin, 0755);
        bin += std::string("/") + os;
        make_dir(bin, 0755);
        bin += std::string("/") + arch;
        make_dir(bin, 0755);
    } else {
        std::fprintf(stderr, "Invalid system name: %s/%s\n", os, arch);
    }
    std::string copy = bin + "/uninstall";

    bool do_copy = false;
    if (names_ok && program) {
        // Without an executable copy the program is simply installed; with one, the versions
        // decide.
        if (access(copy.c_str(), X_OK) != 0) {
            do_copy = true;
        } else {
            int have[3], offered[3];
            if (!program_version(copy.c_str(), have)) {
                std::fprintf(stderr, "popen: %s\n", std::strerror(errno));
            } else {
                // Run the new program from a private copy: the media may
                // not allow running programs.
                char temp[] = "/tmp/zuroroz-bin.XXXXXX";
                int fd = mkstemp(temp);
                std::string runnable = program;
                bool temp_made = false;
                if (fd < 0) {
                    std::perror("mkstemp");
                } else {
                    std::string data;
                    if (read_file(program, &data) && write_all(fd, data.data(), data.size()) &&
                        fchmod(fd, 0755) == 0) {
                        // Only a complete and executable copy is run; otherwise the version is
                        // asked from the program where it lies.
                        runnable = temp;
                    } else {
                        std::perror("open");
                    }
                    // The descriptor must be closed before the copy is run, because Linux refuses
                    // to execute a file that is still open for writing.
                    close(fd);
                    temp_made = true;
                }
                if (program_version(runnable.c_str(), offered)) {
                    // Compares major, minor and patch in turn: 1.4.9 before 1.5.0 means copy,
                    // while equal versions mean no copy.
                    do_copy = std::lexicographical_compare(have, have + 3, offered, offered + 3);
                }
                if (temp_made)
                    unlink(temp);
            }
        }
    }
    if (do_copy) {
        std::string data;
        if (!read_file(program, &data)) {
            std::fprintf(stderr, "Couldn't open %s to be copied!\n", program);
        } else {
            int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
            bool ok = fd >= 0 && write_all(fd, data.data(), data.size());
            if (fd >= 0)
                ok = close(fd) == 0 && ok;
            if (!ok)
                std::fprintf(stderr, "Couldn't write to %s!\n", copy.c_str());
            else
                chmod(copy.c_str(), 0755);
        }
        const char *lang = std::getenv("LANG");
        // LANG becomes a folder name here, so it is checked like the system names. The catalogue
        // is installed only along with a new program.
        if (lang && locale_dir && safe_path_part(lang)) {
            std::string target = installed + "/locale/" + lang;
            make_dir(target, 0755);
            target += "/LC_MESSAGES";
            make_dir(target, 0755);
            std::string source = std::string(locale_dir) + "/" + lang + "/LC_MESSAGES/vexa-uninstall.mo";
            // Falls back to the first two letters: for LANG "de_DE.UTF-8" the folder "de" is tried
            // next. The target folder keeps the full value of LANG.
            if (access(source.c_str(), R_OK) != 0)
                source = std::string(locale_dir) + "/" + std::string(lang).substr(0, 2) +
                         "/LC_MESSAGES/vexa-uninstall.mo";
            if (access(source.c_str(), R_OK) == 0)
                copy_file(source.c_str(), (target + "/vexa-uninstall.mo").c_str(), 0644);
        }
    }

    // Every inserted text is single-quoted for the shell, so spaces, quotes
    // and "$" in the path are taken literally.
    std::string quoted = "'";
    for (char c : product->registry_path) {
        // A single quote cannot be escaped inside single quotes, so it closes them, adds an
        // escaped quote and opens them again: it's becomes 'it'\''s'.
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    static const char script_head[] =
        "#! /bin/sh\n"
        "#### UNINSTALL SCRIPT - Generated by ZurorOZ %d.%d #####\n";
    static const char script_body[] =
        "DetectARCH()\n"
        "{\n"
        "        status=1\n"
        "        case `uname -m` in\n"
        "           i?86)  echo \"x86\"\n"
        "                  status=0;;\n"
        "           90*/*)\n"
        "\t\t   echo \"hppa\"\n"
        "\t\t   status=0;;\n"
        "\t    *)\n"
        "\t\tcase `uname -s` in\n"
        "\t\t    IRIX*)\n"
        "\t\t\techo \"mips\"\n"
        "\t\t\tstatus=0;;\n"
        "\t\t    *)\n"
        "\t\t\techo \"`uname -m`\"\n"
        "\t\t\tstatus=0;;\n"
        "\t\tesac\n"
        "        esac\n"
        "        return $status\n"
        "}\n"
        "\n"
        "DetectOS()\n"
        "{\n"
        "  os=`uname -s`\n"
        "  if test \"$os\" = OpenUNIX; then\n"
        "     echo SCO_SV\n"
        "  else\n"
        "     echo $os\n"
        "  fi\n"
        "  return 0\n"
        "}\n"
        "\n"
        "if type wkp-uninstall > /dev/null 2>&1; then\n"
        "    UNINSTALL=wkp-uninstall\n"
        "else\n"
        "    UNINSTALL=\"$HOME/.wkp/installed/bin/`DetectOS`/`DetectARCH`/uninstall\"\n"
        "    if test ! -x \"$UNINSTALL\" ; then\n"
        "        echo Could not find a usable uninstall program. Aborting.\n"
        "        exit 1\n"
        "    fi\n"
        "fi\n"
        "\"$UNINSTALL\" ";
    char head[128];
    // Only the head is a printf format; the body and the quoted path are appended as they are, so
    // a "%" in the path does no harm.
    std::snprintf(head, sizeof head, script_head, PDB_VERSION_MAJOR, PDB_VERSION_MINOR);
    // The script passes the manifest path, which contains a slash, and then its own first
    // argument, possibly empty.
    std::string text = std::string(head) + script_body + quoted + " \"$1\"";
    std::string path = product->root + "/uninstall";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0755);
    bool ok = fd >= 0 && write_all(fd, text.data(), text.size());
    if (fd >= 0) {
        // The mode is set on the open descriptor because an existing script would otherwise keep
        // its old one.
        ok = fchmod(fd, 0755) == 0 && ok;
        ok = close(fd) == 0 && ok;
    }
    if (!ok)
        std::fprintf(stderr, "Could not write uninstall script: %s\n", path.c_str());
    // The script needs the copy in the home folder to do anything.
    return ok && names_ok && access(copy.c_str(), X_OK) == 0 ? 0 : -1;
}

db_component *pdb_find_component(product_db *product, const char *name)
{
    for (db_component *c = product->components; c; c = c->next)
        if (c->name == name)
            return c;
    return nullptr;
}

// Adds the component without looking for an equal name, so call pdb_find_component first where
// names must be unique; that search returns the one added last.
db_component *pdb_add_component(product_db *product, const char *name, const char *version)
{
    xmlNodePtr node = add_child(xmlDocGetRootElement(product->doc), "component", nullptr);
    set_prop(node, "name", name);
    set_prop(node, "version", version ? version : "");
    db_component *component = new db_component{};
    component->node = node;
    component->product = product;
    component->name = name;
    component->version = version ? version : "";
    component->has_update_url = false;
    component->next = product->components;
    product->components = component;
    // The first component becomes the default, and so does the next one added after the default
    // was removed.
    if (!product->default_component) {
        component->is_default = true;
        set_prop(node, "default", "yes");
        product->default_component = component;
    }
    product->changed = true;
    return component;
}

db_component *pdb_default_component(product_db *product)
{
    return product->default_component;
}

void pdb_set_default_component(db_component *component)
{
    product_db *product = component->product;
    // The old default is cleared before the new one is marked. This order matters when both are
    // the same component, which must end up marked.
    if (db_component *old = product->default_component) {
        set_prop(old->node, "default", "");
        old->is_default = false;
    }
    set_prop(component->node, "default", "yes");
    component->is_default = true;
    product->default_component = component;
    product->changed = true;
}

const char *pdb_component_message(db_component *component)
{
    // One buffer serves all components: the text is valid until the next call, even one for
    // another component.
    static std::string text;
    for (xmlNodePtr node = component->node->children; node; node = node->next) {
        if (is_element(node, "message")) {
            text = node_text(node);
            return text.c_str();
        }
    }
    return nullptr;
}

void pdb_set_component_message(db_component *component, const char *text)
{
    for (xmlNodePtr node = component->node->children; node;) {
        // The successor is saved first because drop_node frees the node. Every message is removed,
        // so at most the new one remains; a null text just deletes.
        xmlNodePtr next = node->next;
        if (is_element(node, "message"))
            drop_node(node);
        node = next;
    }
    if (text)
        add_child(component->node, "message", text);
    component->product->changed = true;
}

void pdb_remove_component(db_component *component)
{
    // Taken before the component is freed, since the changed flag is set at the end.
    product_db *product = component->product;
    // The script files must be deleted while the entries with their names still exist.
    for_each_script(component, [&](db_file *entry) { delete_script_file(product, entry); });
    drop_node(component->node);
    unlink_component(component);
    free_component(component);
    product->changed = true;
}

db_option *pdb_find_option(db_component *component, const char *name)
{
    for (db_option *o = component->options; o; o = o->next)
        if (o->name == name)
            return o;
    return nullptr;
}

// Like pdb_add_component, this makes no check for an equal name and puts the new option in front
// of the list.
db_option *pdb_add_option(db_component *component, const char *name)
{
    xmlNodePtr node = add_child(component->node, "option", nullptr);
    set_prop(node, "name", name);
    db_option *option = new db_option{};
    option->node = node;
    option->component = component;
    option->name = name;
    option->next = component->options;
    component->options = option;
    component->product->changed = true;
    return option;
}

// Records a path so that one entry at most holds it. An entry in this option is updated in place
// and keeps its mode and flags; one held by another option is removed and the path registered anew
// here.
db_file *pdb_add_file(db_option *option, const char *path, const char *md5)
{
    product_db *product = option->component->product;
    std::string relative = pdb_relative_path(product, path);
    for (db_file *entry = option->files; entry; entry = entry->next) {
        // Packages and scripts store a name, not a path, so an equal text there is no match.
        if (entry->path == relative && entry->type != DB_RPM && entry->type != DB_SCRIPT) {
            update_file(entry, md5);
            return entry;
        }
    }
    if (db_file *held = pdb_find_file(relative.c_str(), product))
        pdb_remove_file(held);
    return pdb_register_file(option, relative.c_str(), md5);
}

// Adds an entry for whatever lies at the path, without looking for an existing one; pdb_add_file
// does that. Null when nothing is there or the type is not handled, such as a socket.
db_file *pdb_register_file(db_option *option, const char *path, const char *md5)
{
    product_db *product = option->component->product;
    std::string stored = path;
    // Copied out of the static buffer, because computing a digest below may call pdb_full_path
    // again.
    std::string full = pdb_full_path(product, path);
    struct stat st;
    // lstat looks at the link itself, so a symlink is recorded as one, even when its target is
    // missing.
    if (lstat(full.c_str(), &st) != 0)
        return nullptr;
    db_file *entry = nullptr;
    if (S_ISREG(st.st_mode)) {
        uint8_t digest[16] = {};
        bool have_digest = file_digest(product, stored, md5, digest);
        xmlNodePtr node = add_child(option->node, "file", stored.c_str());
        // A file that cannot be read is still registered, just without an md5 attribute, so it
        // remains known to the manifest.
        if (have_digest)
            set_prop(node, "md5", md5_hex(digest));
        entry = new_entry(option->component, option, node, DB_FILE, stored);
        std::memcpy(entry->md5, digest, sizeof digest);
    } else if (S_ISDIR(st.st_mode)) {
        xmlNodePtr node = add_child(option->node, "directory", stored.c_str());
        entry = new_entry(option->component, option, node, DB_DIRECTORY, stored);
    } else if (S_ISLNK(st.st_mode)) {
        xmlNodePtr node = add_child(option->node, "symlink", stored.c_str());
        std::string target;
        if (read_link(full, &target))
            set_prop(node, "dest", target.c_str());
        else
            std::fprintf(stderr, "readlink: Could not find symbolic link %s\n", full.c_str());
        entry = new_entry(option->component, option, node, DB_SYMLINK, stored);
    } else if (S_ISFIFO(st.st_mode)) {
        xmlNodePtr node = add_child(option->node, "fifo", stored.c_str());
        entry = new_entry(option->component, option, node, DB_FIFO, stored);
    } else if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) {
        xmlNodePtr node = add_child(option->node, "device", stored.c_str());
        set_prop(node, "type", S_ISBLK(st.st_mode) ? "block" : "char");
        char number[32];
        std::snprintf(number, sizeof number, "%u", major(st.st_rdev));
        set_prop(node, "major", number);
        std::snprintf(number, sizeof number, "%u", minor(st.st_rdev));
        set_prop(node, "minor", number);
        entry = new_entry(option->component, option, node, DB_DEVICE, stored);
    } else {
        return nullptr;
    }
    append_entry(option, entry);
    product->changed = true;
    return entry;
}

void pdb_set_file_mode(db_file *entry, uint32_t mode)
{
    // Drops the file type bits of a stat mode: 0100755 is stored as 0755 and written as "0755",
    // the octal form read_entry expects.
    entry->mode = mode & 07777;
    char text[16];
    std::snprintf(text, sizeof text, "%04o", entry->mode);
    set_prop(entry->node, "mode", text);
    if (product_db *product = product_of(entry))
        product->changed = true;
}

db_file *pdb_register_rpm(db_option *option, const char *name, const char *version, int revision,
                          bool autoremove)
{
    xmlNodePtr node = add_child(option->node, "rpm", name);
    set_prop(node, "version", version ? version : "");
    char number[32];
    std::snprintf(number, sizeof number, "%d", revision);
    set_prop(node, "revision", number);
    set_prop(node, "autoremove", autoremove ? "yes" : "no");
    db_file *entry = new_entry(option->component, option, node, DB_RPM, name);
    // Packages go to the front of the list, unlike files, which are appended.
    entry->next = option->files;
    option->files = entry;
    option->component->product->changed = true;
    return entry;
}

// Searches every option of every component. Absolute and relative spellings of a path below the
// root find the same entry, as both are reduced to the relative form.
db_file *pdb_find_file(const char *path, product_db *product)
{
    std::string relative = pdb_relative_path(product, path);
    for (db_component *c = product->components; c; c = c->next)
        for (db_option *o = c->options; o; o = o->next)
            for (db_file *entry = o->files; entry; entry = entry->next)
                if (entry->type != DB_RPM && entry->type != DB_SCRIPT && entry->path == relative)
                    return entry;
    return nullptr;
}

// Removes the record only; the file on disk is left alone. The entry and its XML node are freed,
// so the pointer must not be used again.
void pdb_remove_file(db_file *entry)
{
    db_file **list = nullptr;
    if (entry->option)
        list = &entry->option->files;
    else if (entry->component)
        list = &entry->component->scripts;
    if (list) {
        for (db_file **p = list; *p; p = &(*p)->next) {
            if (*p == entry) {
                *p = entry->next;
                break;
            }
        }
    }
    // product_of reads the entry, so this has to come before the delete.
    if (product_db *product = product_of(entry))
        product->changed = true;
    drop_node(entry->node);
    delete entry;
}

// Packages and scripts give their bare name. For other types the result lies in the buffer of
// pdb_full_path and lasts until its next call.
const char *pdb_file_path(db_file *entry)
{
    if (entry->type == DB_RPM || entry->type == DB_SCRIPT)
        return entry->path.c_str();
    return pdb_full_path(product_of(entry), entry->path.c_str());
}

// The returned entry is in no list and has no component, so freeing the product does not free it.
// The functions below link theirs in.
db_file *pdb_add_script(xmlNodePtr parent, int type, const char *name, const char *text,
                        product_db *product)
{
    return add_script(parent, type, name, text ? text : "", product);
}

namespace {

int add_component_script(db_component *component, int type, const char *name, const std::string &text)
{
    db_file *entry = add_script(component->node, type, name, text, component->product);
    if (!entry)
        return -1;
    // Set here because add_script leaves it null; without it product_of could not find the product
    // for later changes.
    entry->component = component;
    entry->next = component->scripts;
    component->scripts = entry;
    return 0;
}

}  // namespace

int pdb_add_component_script(db_component *component, int type, const char *name,
                             const char *text)
{
    return add_component_script(component, type, name, text ? text : "");
}

int pdb_add_component_script_file(db_component *component, int type, const char *name,
                                  const char *file)
{
    std::string text;
    // The source is read before anything is created, so an unreadable file changes neither the
    // script folder nor the manifest.
    if (!read_script_file(file, &text))
        return -1;
    return add_component_script(component, type, name, text);
}

int pdb_add_option_script_file(db_option *option, int type, const char *name, const char *file)
{
    std::string text;
    if (!read_script_file(file, &text))
        return -1;
    db_file *entry = add_script(option->node, type, name, text, option->component->product);
    if (!entry)
        return -1;
    entry->component = option->component;
    entry->option = option;
    entry->next = option->files;
    option->files = entry;
    return 0;
}

// Runs the scripts of one type, the component's own before those of its options. The count
// includes scripts that failed, because their exit status is not looked at.
int pdb_run_scripts(db_component *component, int type)
{
    product_db *product = component->product;
    int count = 0;
    for_each_script(component, [&](db_file *entry) {
        if (entry->script_type != type)
            return;
        if (!safe_file_name(entry->path.c_str())) {
            std::fprintf(stderr, "Invalid script name: %s\n", entry->path.c_str());
            return;
        }
        // The path is an argument, never shell text.
        const char *argv[] = {"/bin/sh", pdb_script_path(product, entry->path.c_str()), nullptr};
        // Pending output is flushed first so that it appears before whatever the script prints.
        std::fflush(nullptr);
        run_program(argv, nullptr);
        ++count;
    });
    return count;
}

// The name is inserted unchecked, so callers test it with safe_file_name first. For "setup" the
// file is setup.sh in the manifest's scripts folder.
const char *pdb_script_path(product_db *product, const char *name)
{
    static std::string path;
    path = product->root + "/.manifest/scripts/" + name + ".sh";
    return path.c_str();
}

// With root "/opt/game", "/opt/game/data/a" gives "data/a" and "./a" gives "a"; the root itself
// stays unchanged. The result points into the argument, so it lives only as long as that text
// does.
const char *pdb_relative_path(product_db *product, const char *path)
{
    if (product) {
        const std::string &root = product->root;
        size_t len = root.size();
        if (len > 0 && std::strncmp(path, root.c_str(), len) == 0 && path[len] != '\0') {
            // Only at a folder boundary: "/opt/gamex" is not inside "/opt/game".
            if (root[len - 1] == '/')
                path += len;
            else if (path[len] == '/')
                path += len + 1;
        }
    }
    if (path[0] == '.' && path[1] == '/')
        path += 2;
    return path;
}

// Puts the root before a relative path; an absolute path, or any path without a product, comes
// back as it is. The result is overwritten by the next call.
const char *pdb_full_path(product_db *product, const char *path)
{
    static std::string full;
    if (path[0] == '/' || !product)
        full = path;
    else
        full = product->root + "/" + path;
    return full.c_str();
}
