// Writes tar seeds (plain, gzip, unusual entries) into the folder argv[1].

#include <cstdio>
#include <string>

#include "../setup/tests/archive_builder.h"

namespace ab = archive_builder;

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    // Type '1' is a hard link in tar, so "d/f" names an earlier entry and must come before this
    // one in the tree.
    ab::Entry hard = {"h", S_IFREG | 0644, "d/f", '1'};
    const std::vector<ab::Entry> tree = {
        ab::dir("d/"), ab::file("d/f", std::string(700, 'f')), ab::link("l", "d/f"), hard,
        ab::file("suid", "x", 04755),
    };
    // The && chain stops at the first failed write, so later seeds are then not made. In "escape"
    // the second entry's path runs through the link to /tmp. "junk_end" adds one 512-byte block of
    // 'J' after the archive.
    bool ok = ab::write_file(dir + "/plain", ab::tar(tree)) &&
              ab::write_gzip(dir + "/gzip", ab::tar(tree)) &&
              ab::write_file(dir + "/badsum", ab::tar(tree, true)) &&
              ab::write_file(dir + "/escape",
                             ab::tar({ab::link("l", "/tmp"), ab::file("l/x", "x")})) &&
              ab::write_file(dir + "/junk_end",
                             ab::tar({{"old/", S_IFREG | 0755, "", '0'}, ab::file("old/f", "f")}) +
                                 std::string(512, 'J'));
    return ok ? 0 : 1;
}
