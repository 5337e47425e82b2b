#pragma once
// Desktop menu entries for the installed binaries: Debian menu, X11 applnk,
// KDE, GNOME, CDE and ToolChest files, each recorded as an installed file of
// the binary's option so the uninstaller removes it. Single thread.

struct install_state;

enum menu_kind {
    MENU_DEBIAN = 0,
    MENU_APPLNK = 1,
    MENU_KDE = 2,
    MENU_GNOME = 3,
    MENU_CDE = 4,
    MENU_TOOLCHEST = 5,
};

// Set when entries of a kind with a refresh tool (Debian, KDE, CDE) were
// written; registration then stores the refresh script.
extern int menu_items_written;
// Menu entries written in this run, of every kind.
extern int menu_entries_made;

// 1 when the kind counts as done, else 0 (also for an unknown kind).
int install_menu_entries(install_state *state, int kind);

// Absolute candidate folders and the update-menus program are looked up
// under this root ("" by default), so a test can lay out its own tree.
void menu_set_root(const char *root);
