// The archive plugin registry.

#include <gtest/gtest.h>
#include <string>

#include "archives.h"
#include "plugins.h"

namespace {

// The registry is shared by the whole process, so it is filled before each test and emptied after
// it.
class PluginsTest : public ::testing::Test {
protected:
    void SetUp() override { register_static_plugins(); }
    void TearDown() override { free_archive_plugins(); }
};

TEST_F(PluginsTest, FindsThePluginByTheEndOfTheName)
{
    // Plugins are compared by address: the lookup must return the registered object itself, not a
    // copy.
    struct Case {
        const char *path;
        const archive_plugin *plugin;
    } cases[] = {
        {"data/game.tar.gz", &tar_plugin},
        {"b.cpio", &cpio_plugin},
        {"b.cpio.gz", &cpio_plugin},
        {"x.tar.bz2", &tar_plugin},
        {"a.tar.x", nullptr},
        {"dir.tar/file", nullptr},     // the last component has no "."
        {"dir.tar/file.txt", nullptr},
        {"x.tar.y.tar", nullptr},      // only the first ".tar" is looked at
        {"plain.txt", nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(find_archive_plugin(c.path), c.plugin) << c.path;
}

TEST_F(PluginsTest, ListsTarFirstThenEmpties)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    list_archive_plugins(out);
    // Text and size are settled only by the close or a flush, so they must not be read earlier.
    // The buffer belongs to the caller and is freed below.
    std::fclose(out);
    std::string listing(text, size);
    std::free(text);

    // A match at position 0 means the listing starts with this heading.
    EXPECT_EQ(listing.rfind("Registered plugins :\n\n", 0), 0u);
    size_t tar = listing.find("\tDescription: Unix TAR Archives Plugin\n\tVersion: 1.0\n");
    size_t cpio = listing.find("\tDescription: Unix CPIO Plugin\n\tVersion: 1.0\n");
    ASSERT_NE(tar, std::string::npos);
    ASSERT_NE(cpio, std::string::npos);
    EXPECT_LT(tar, cpio);
    EXPECT_NE(listing.find("\tPlugin is statically linked.\n\tRecognizes 4 extensions: "
                           ".tar .tar.gz .tar.Z .tar.bz2 \n\n"),
              std::string::npos);
    EXPECT_NE(listing.find("Recognizes 4 extensions: .cpio .cpio.gz .cpio.Z .cpio.bz2 \n\n"),
              std::string::npos);

    // The result counts the plugins dropped, here tar and cpio; lookups then find nothing.
    EXPECT_EQ(free_archive_plugins(), 2);
    EXPECT_EQ(find_archive_plugin("a.tar"), nullptr);
    register_static_plugins();  // for TearDown
}

}  // namespace
