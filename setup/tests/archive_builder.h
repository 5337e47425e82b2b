#pragma once
// Builds cpio (newc, crc, odc) and tar archives in memory, entry by entry as
// written, so tests and fuzz seeds can make archives a normal archiver
// would refuse to write (names with "..", absolute names, set-id modes).

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace archive_builder {

struct Entry {
    std::string name;
    uint32_t mode;     // type and permission bits, as in st_mode
    std::string data;  // file contents, or the target of a link
    char tar_type = 0; // overrides the tar type flag taken from the mode
    uint32_t rdev = 0; // device number (major * 256 + minor)
    uint32_t inode = 0;  // cpio: 0 numbers the entries in order
    uint32_t nlink = 1;  // cpio: names of the same inode
};

// A name of a hard-linked file as newc and crc archivers write it: the
// data only with the last name, the other names empty.
inline Entry hard_link(const std::string &name, uint32_t inode, uint32_t nlink,
                       const std::string &data = "")
{
    return {name, S_IFREG | 0644, data, 0, 0, inode, nlink};
}

inline Entry file(const std::string &name, const std::string &data, uint32_t perms = 0644)
{
    return {name, S_IFREG | perms, data};
}
inline Entry dir(const std::string &name, uint32_t perms = 0755)
{
    return {name, S_IFDIR | perms, ""};
}
inline Entry link(const std::string &name, const std::string &target)
{
    return {name, S_IFLNK | 0777, target};
}
inline Entry fifo(const std::string &name) { return {name, S_IFIFO | 0644, ""}; }

namespace detail {

inline std::string number(uint64_t value, int width, int base)
{
    std::string out(static_cast<size_t>(width), '0');
    for (int i = width - 1; i >= 0 && value; --i, value /= static_cast<uint64_t>(base))
        out[static_cast<size_t>(i)] = "0123456789abcdef"[value % static_cast<uint64_t>(base)];
    return out;
}

inline void pad4(std::string &out)
{
    while (out.size() % 4)
        out += '\0';
}

}  // namespace detail

// format: '1' newc, '2' crc (a correct check unless bad_check), '7' odc.
inline std::string cpio(const std::vector<Entry> &entries, char format = '1',
                        bool bad_check = false)
{
    using detail::number;
    std::string out;
    std::vector<Entry> all = entries;
    all.push_back({"TRAILER!!!", 0, ""});
    uint32_t inode = 1;
    for (const Entry &e : all) {
        uint64_t name_size = e.name.size() + 1;
        uint32_t ino = e.inode ? e.inode : inode++;
        if (format == '7') {
            out += "070707";
            out += number(0, 6, 8) + number(ino, 6, 8) + number(e.mode, 6, 8) +
                   number(0, 6, 8) + number(0, 6, 8) + number(e.nlink, 6, 8) +
                   number(e.rdev & 0xffff, 6, 8) + number(0, 11, 8) + number(name_size, 6, 8) +
                   number(e.data.size(), 11, 8);
            out += e.name;
            out += '\0';
            out += e.data;
            continue;
        }
        uint32_t check = 0;
        if (format == '2') {
            for (unsigned char c : e.data)
                check += c;
            if (bad_check)
                check += 1;
        }
        out += format == '2' ? "070702" : "070701";
        out += number(ino, 8, 16) + number(e.mode, 8, 16) + number(0, 8, 16) +
               number(0, 8, 16) + number(e.nlink, 8, 16) + number(0, 8, 16) +
               number(e.data.size(), 8, 16) + number(0, 8, 16) + number(0, 8, 16) +
               number(e.rdev >> 8, 8, 16) + number(e.rdev & 0xff, 8, 16) +
               number(name_size, 8, 16) + number(check, 8, 16);
        out += e.name;
        out += '\0';
        detail::pad4(out);
        out += e.data;
        detail::pad4(out);
    }
    return out;
}

// One 512-byte tar header block with a correct checksum (unless
// bad_checksum), in the ustar layout.
inline std::string tar_header(const Entry &e, bool bad_checksum = false)
{
    using detail::number;
    std::string h(512, '\0');
    auto put = [&h](size_t at, const std::string &text, size_t len) {
        h.replace(at, std::min(text.size(), len), text.substr(0, len));
    };
    char type = e.tar_type;
    if (!type)
        type = S_ISDIR(e.mode) ? '5' : S_ISLNK(e.mode) ? '2' : '0';
    bool has_data = type == '0';
    put(0, e.name, 100);
    put(100, number(e.mode & 07777, 7, 8), 8);
    put(108, number(0, 7, 8), 8);
    put(116, number(0, 7, 8), 8);
    put(124, number(has_data ? e.data.size() : 0, 11, 8), 12);
    put(136, number(0, 11, 8), 12);
    h[156] = type;
    if (type == '2' || type == '1')
        put(157, e.data, 100);
    put(257, std::string("ustar\0", 6), 6);
    put(263, "00", 2);
    h.replace(148, 8, "        ");
    uint32_t sum = 0;
    for (unsigned char c : h)
        sum += c;
    if (bad_checksum)
        sum += 1;
    put(148, number(sum, 6, 8), 6);
    h[154] = '\0';
    h[155] = ' ';
    return h;
}

inline std::string tar(const std::vector<Entry> &entries, bool bad_checksum = false)
{
    std::string out;
    for (const Entry &e : entries) {
        out += tar_header(e, bad_checksum);
        char type = e.tar_type ? e.tar_type : S_ISREG(e.mode) ? '0' : 'x';
        if (type == '0') {
            out += e.data;
            while (out.size() % 512)
                out += '\0';
        }
    }
    out += std::string(1024, '\0');
    return out;
}

inline bool write_file(const std::string &path, const std::string &data)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

inline bool write_gzip(const std::string &path, const std::string &data)
{
    gzFile gz = gzopen(path.c_str(), "wb");
    if (!gz)
        return false;
    bool ok = data.empty() ||
              gzwrite(gz, data.data(), static_cast<unsigned>(data.size())) ==
                  static_cast<int>(data.size());
    return gzclose(gz) == Z_OK && ok;
}

}  // namespace archive_builder
