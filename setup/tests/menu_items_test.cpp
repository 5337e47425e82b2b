// Desktop menu entries under a private root.

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "detect.h"
#include "install_test_util.h"
#include "menu_items.h"
#include "setup_test_util.h"

namespace {

// Each test gets a product with one component and one option, and a menu root and home below a
// temporary folder. Tests create the menu folders they need, since an entry is expected only where
// its folder exists.
class MenuItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_test::fresh_log();
        root = tmp / "root";
        home = tmp / "home";
        stubs = tmp / "stubs";
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(stubs);
        menu_set_root(root.c_str());
        home_dir_set(home.c_str());
        // The stub leaves a mark when it runs. It is found only by tests that put stubs on PATH
        // and name the mark file in MENU_MARK.
        install_test::write_program(stubs + "/update-menus", "touch \"$MENU_MARK\"\n");
        state = install_test::state_from_xml("<install product=\"demo\" desc=\"Demo\"/>");
        // The space in the path makes the tests see whether commands are quoted.
        copy_text(state->install_path, sizeof state->install_path,
                  (tmp / "my games/demo").c_str());
        comp = add_component(state, "Default", "1", 1);
        option = add_option(comp, "Base");
        // The counter is global and would carry over from the test before.
        menu_items_written = 0;
    }
    void TearDown() override
    {
        // Root and home are process-wide settings; they must not keep pointing into the temporary
        // folder after it is gone.
        menu_set_root(nullptr);
        home_dir_set(nullptr);
        free_install(state);
    }
    // The symlink name doubles as the file name below the install path. A null icon is allowed and
    // matters: the KDE test expects no entry for such a binary.
    void binary(const char *symlink, const char *icon, const char *desc = "A game")
    {
        install_file *file = add_installed_file(
            state, option, (std::string(state->install_path) + "/" + symlink).c_str(), nullptr, 0);
        add_installed_binary(state, option, file, symlink, desc, nullptr, "Demo", icon, "no");
    }
    // Kinds in order until one is done, as the install run does.
    void write_all()
    {
        for (int kind = MENU_DEBIAN; kind <= MENU_TOOLCHEST; ++kind)
            if (install_menu_entries(state, kind))
                break;
    }
    std::vector<std::string> recorded() const
    {
        std::vector<std::string> paths;
        // Follows the list from its head, so the order shows where new records are put.
        for (install_file *f = option->files; f; f = f->next)
            paths.emplace_back(f->path);
        return paths;
    }

    setup_test::TempDir tmp;
    std::string root, home, stubs;
    install_state *state = nullptr;
    install_component *comp = nullptr;
    install_option *option = nullptr;
};

TEST_F(MenuItems, DebianMenuOnlyWithUpdateMenus)
{
    std::filesystem::create_directories(root + "/usr/lib/menu");
    std::filesystem::create_directories(root + "/etc/X11/applnk");
    binary("demo", "demo.png");
    // The stub comes first, but the old PATH stays behind it because the stub itself needs touch.
    install_test::EnvVar path("PATH", (stubs + ":" + std::getenv("PATH")).c_str());
    install_test::EnvVar mark("MENU_MARK", (tmp / "ran").c_str());

    // Without the program the Debian kind is passed over.
    write_all();
    EXPECT_FALSE(setup_test::exists(root + "/usr/lib/menu/demo"));
    EXPECT_TRUE(setup_test::exists(root + "/etc/X11/applnk/Games/demo.desktop"));
    // The desktop entry just written does not count here; the Debian entry below brings the
    // counter to 1.
    EXPECT_EQ(0, menu_items_written);

    // This program only has to exist under the root. It leaves no mark, so the mark checked below
    // must come from the stub on PATH.
    install_test::write_program(root + "/usr/bin/update-menus", "exit 0\n");
    write_all();
    const std::string entry = setup_test::read_file(root + "/usr/lib/menu/demo");
    EXPECT_EQ(0u, entry.find("?package(local.demo):\\\n needs=\"X11\" \\\n section=\"Games\""));
    EXPECT_TRUE(setup_test::exists(tmp / "ran"));
    EXPECT_EQ(1, menu_items_written);
    // The menu file went to the head of the option's list, ahead of the binary and the earlier
    // desktop entry.
    EXPECT_EQ(root + "/usr/lib/menu/demo", recorded().front());
}

TEST_F(MenuItems, KdeEntries)
{
    std::filesystem::create_directories(root + "/usr/share/applnk");
    binary("demo", "demo.png");
    binary("noicon", nullptr);
    // The result is 0 although an entry is written, so this kind would not end the loop in
    // write_all.
    EXPECT_EQ(0, install_menu_entries(state, MENU_KDE));
    const std::string entry = setup_test::read_file(root + "/usr/share/applnk/Games/demo.kdelnk");
    EXPECT_EQ(0u, entry.find("# KDE Config File\n[KDE Desktop Entry]\nName=Demo\n"));
    EXPECT_FALSE(setup_test::exists(root + "/usr/share/applnk/Games/noicon.kdelnk"));
}

TEST_F(MenuItems, ValuesCannotAddKeys)
{
    std::filesystem::create_directories(root + "/etc/X11/applnk");
    std::filesystem::create_directories(root + "/usr/lib/menu");
    install_test::write_program(root + "/usr/bin/update-menus", "exit 0\n");
    // The description tries to close its quoted value and start an Exec line of its own.
    binary("demo", "demo.png", "fun\"\nExec=evil");
    install_test::EnvVar path("PATH", (stubs + ":" + std::getenv("PATH")).c_str());
    install_test::EnvVar mark("MENU_MARK", (tmp / "ran").c_str());
    // Each kind is called directly, because write_all would stop after the Debian one.
    install_menu_entries(state, MENU_APPLNK);
    install_menu_entries(state, MENU_DEBIAN);

    std::istringstream desktop(setup_test::read_file(root + "/etc/X11/applnk/Games/demo.desktop"));
    int exec_lines = 0;
    for (std::string line; std::getline(desktop, line);)
        if (line.rfind("Exec=", 0) == 0) {
            ++exec_lines;
            EXPECT_EQ("Exec=\"" + std::string(state->install_path) + "/demo\"", line);
        }
    EXPECT_EQ(1, exec_lines);

    const std::string debian = setup_test::read_file(root + "/usr/lib/menu/demo");
    // The line break has become a space and the quote has a backslash, so the whole text stays
    // inside longtitle.
    EXPECT_NE(std::string::npos, debian.find(" longtitle=\"fun\\\" Exec=evil\" \\\n"));
    // The path is in single quotes for the shell, inside the double quotes of the menu format.
    EXPECT_NE(std::string::npos,
              debian.find(" command=\"'" + std::string(state->install_path) + "/demo'\""));
}

}  // namespace
