// Writes cpio seeds (newc, crc, odc, gzip) into the folder argv[1].

#include <cstdio>
#include <string>

#include "../setup/tests/archive_builder.h"

namespace ab = archive_builder;

// Builds one small tree in memory and stores it in several cpio forms, picked by the character
// given to ab::cpio, then adds archives for a parent-folder path and for hard links. A missing
// argument gives exit status 2, a failed write 1.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const std::vector<ab::Entry> tree = {
        ab::dir("d"), ab::file("d/f", "file data \xff"), ab::link("l", "d/f"), ab::fifo("p"),
        ab::file("abc", "pad"),
    };
    // The first failed write skips the rest. The three hard links share the numbers 9 and 3, and
    // only the last, c, carries data.
    bool ok = ab::write_file(dir + "/newc", ab::cpio(tree, '1')) &&
              ab::write_file(dir + "/crc", ab::cpio(tree, '2')) &&
              ab::write_file(dir + "/crc_bad", ab::cpio(tree, '2', true)) &&
              ab::write_file(dir + "/odc", ab::cpio(tree, '7')) &&
              ab::write_gzip(dir + "/newc_gz", ab::cpio(tree, '1')) &&
              ab::write_file(dir + "/dotdot", ab::cpio({ab::file("../x", "x")}, '1')) &&
              ab::write_file(dir + "/links",
                             ab::cpio({ab::hard_link("a", 9, 3), ab::hard_link("d/b", 9, 3),
                                       ab::hard_link("c", 9, 3, "linked")},
                                      '1'));
    return ok ? 0 : 1;
}
