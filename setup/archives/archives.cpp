// Rules shared by the archive plugins.

#include "archives.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#include "install.h"
#include "md5.h"
#include "product_xml.h"
#include "ui_fatal.h"

#include <libintl.h>
#define _(text) dgettext("setup", text)

namespace {

bool ends_with(const char *text, const char *tail)
{
    size_t n = std::strlen(text), m = std::strlen(tail);
    return n >= m && std::strcmp(text + n - m, tail) == 0;
}

bool is_inside(const std::string &real, const std::string &root)
{
    if (root == "/")
        return true;
    return real == root || (real.size() > root.size() &&
                            real.compare(0, root.size(), root) == 0 && real[root.size()] == '/');
}

}  // namespace

bool archive_entry_path(const char *dest, const char *name, std::string *out)
{
    if (!name[0] || name[0] == '/')
        return false;
    // Split into parts; ".." anywhere could climb out, so it is refused even
    // where it would stay inside.
    std::vector<std::string> parts;
    for (const char *p = name; *p;) {
        const char *slash = std::strchr(p, '/');
        size_t len = slash ? static_cast<size_t>(slash - p) : std::strlen(p);
        std::string part(p, len);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        p += len;
        if (*p == '/')
            ++p;
    }
    *out = std::string(dest) + "/" + name;
    // "d/" names the folder d; the slash would make it a parent of itself.
    while (out->size() > 1 && out->back() == '/')
        out->pop_back();
    if (out->size() >= static_cast<size_t>(INSTALL_PATH_SIZE))
        return false;

    char real_dest[PATH_MAX];
    if (!realpath(dest, real_dest))
        return true;  // nothing exists below a folder that is not there yet
    // Folders that exist on the way may be links, made by this archive or
    // otherwise; where one is, it must lead back inside the destination.
    std::string walk = dest;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        walk += "/" + parts[i];
        struct stat st;
        if (lstat(walk.c_str(), &st) != 0)
            break;
        if (!S_ISLNK(st.st_mode))
            continue;
        char real[PATH_MAX];
        if (!realpath(walk.c_str(), real) || !is_inside(real, real_dest))
            return false;
    }
    return true;
}

void archive_refuse_unreadable(const char *path)
{
    if (ends_with(path, ".Z") || ends_with(path, ".bz2"))
        ui_fatal_error(_("The archive '%s' is compressed in a form this installer cannot "
                         "unpack. Only plain and gzip-compressed archives are supported."),
                       path);
}

void archive_check_md5(const char *path, xmlNodePtr node)
{
    xmlChar *sum = xml_attr(node, "md5sum");
    if (!sum)
        return;
    char hex[33];
    bool good = md5_file(path, hex, false) == 0 &&
                strcasecmp(hex, reinterpret_cast<const char *>(sum)) == 0;
    xmlFree(sum);
    if (!good)
        ui_fatal_error(_("File '%s' has an invalid checksum! Aborting."), path);
}

const char *archive_write_mode(xmlNodePtr node)
{
    xmlChar *value = xml_attr(node, "mutable");
    bool is_mutable = value && value[0] == 'y';
    xmlFree(value);
    return is_mutable ? "wm" : "w";
}
