// Desktop menu entries for the installed binaries.

#include "menu_items.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "detect.h"
#include "install.h"
#include "install_log.h"
#include "install_stream.h"
#include "scripts.h"

#include <libintl.h>
#define _(text) dgettext("setup", text)

// Becomes 1 once a Debian, KDE or CDE entry has been written, and nothing in this code sets it
// back.
int menu_items_written = 0;
// Adds up over all calls. It counts files rather than binaries, so a single CDE binary can add
// three.
int menu_entries_made = 0;

namespace {

// Prefix for the fixed system folders and for the update-menus check. Folders under the home
// directory or taken from the environment do not get it.
std::string g_root;

// Most bytes kept from the line a product's desktop command prints.
constexpr size_t COMMAND_LINE_LIMIT = 8190;

// Values from the description and the user's paths end up inside line-based
// files: a line break would start a key of its own.
std::string one_line(const std::string &text)
{
    std::string out = text;
    // The cast matters where char is signed: bytes of UTF-8 text would be negative there and be
    // blanked as control characters.
    for (char &c : out)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return out;
}

// For a value written between double quotes.
std::string in_quotes(const std::string &text)
{
    std::string out;
    // Line breaks are already spaces here, so only quotes and backslashes need escaping: say "hi"
    // becomes say \"hi\".
    for (char c : one_line(text)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// A program path as one argument of a desktop file's Exec key: quoted with
// the key's own rules when it holds a reserved character, and with the
// backslashes of the quoting doubled for the string level of the file.
std::string exec_argument(const std::string &path)
{
    const std::string text = one_line(path);
    // A path without any of these characters goes into the file bare.
    if (text.find_first_of(" \t\"'\\><~|&;$*?#()`=%") == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        // A dollar sign gets two backslashes: /opt/a$b is written as "/opt/a\\$b". Reading the
        // file's string level leaves one, which then escapes the dollar inside the quotes.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += "\\\\";
        out += c;
    }
    return out + "\"";
}

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    // The measuring call uses up ap, so the second pass needs its own copy of the arguments.
    va_list again;
    va_copy(again, ap);
    int size = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string out;
    if (size > 0) {
        // vsnprintf also writes a terminator, so the string is one byte longer during the call and
        // is cut back afterwards. A size of 0 or an error gives an empty string.
        out.resize(static_cast<size_t>(size) + 1);
        std::vsnprintf(out.data(), out.size(), fmt, again);
        out.resize(static_cast<size_t>(size));
    }
    va_end(again);
    return out;
}

std::string under_root(const char *path)
{
    return g_root + path;
}

std::string expand_folder(const std::string &folder)
{
    // Only a leading tilde is replaced, and the rest is appended as it stands: ~/.menu/ becomes
    // the home directory followed by /.menu/.
    if (!folder.empty() && folder[0] == '~')
        return std::string(home_dir()) + folder.substr(1);
    return folder;
}

// Folders to try for a menu kind, best first: install_menu_entries uses the first writable one for
// each binary. The home folder comes last, so it serves when no system folder can be written. Each
// name ends in a slash because file names are appended directly.
std::vector<std::string> candidates(int kind)
{
    std::vector<std::string> list;
    switch (kind) {
    case MENU_DEBIAN:
        list = {under_root("/usr/lib/menu/"), "~/.menu/"};
        break;
    case MENU_APPLNK:
        list = {under_root("/etc/X11/applnk/")};
        break;
    case MENU_KDE: {
        // A folder named by these variables replaces the built-in one and is taken without the
        // root prefix.
        const char *kde2 = std::getenv("KDE2DIR");
        const char *kde = std::getenv("KDEDIR");
        list = {kde2 ? std::string(kde2) + "/share/applnk/" : under_root("/opt/kde2/share/applnk/"),
                kde ? std::string(kde) + "/share/applnk/" : under_root("/opt/kde/share/applnk/"),
                under_root("/usr/X11R6/share/applnk/"), under_root("/usr/share/applnk/"),
                "~/.kde2/share/applnk/", "~/.kde/share/applnk/"};
        break;
    }
    case MENU_GNOME: {
        // The prefix gnome-config reports is tried before the usual places. If the program is
        // missing, the shell's message is discarded, no word is read and the list simply starts
        // with the fixed folders.
        if (FILE *pipe = popen("gnome-config --prefix 2>/dev/null", "r")) {
            char word[4096] = "";
            // The width leaves one byte of word for the terminator.
            if (std::fscanf(pipe, "%4095s", word) == 1 && word[0])
                list.push_back(std::string(word) + "/share/gnome/apps/");
            pclose(pipe);
        }
        for (const char *folder : {"/opt/gnome/share/gnome/apps/", "/usr/share/gnome/apps/",
                                   "/usr/local/share/gnome/apps/"})
            list.push_back(under_root(folder));
        list.push_back("~/.gnome/apps/");
        break;
    }
    case MENU_CDE:
        list = {under_root("/etc/dt/appconfig/types/C/"), "~/.dt/types/"};
        break;
    case MENU_TOOLCHEST:
        list = {under_root("/usr/lib/X11/app-chests/"), under_root("/usr/local/X11/app-chests/"),
                "~/.auxchestrc/"};
        break;
    }
    return list;
}

bool folder_writable(const std::string &folder)
{
    struct stat st;
    // stat follows links, so a link to a directory is accepted. A missing folder is refused rather
    // than created.
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           access(folder.c_str(), W_OK) == 0;
}

// The first line the product's desktop command prints for the install path.
std::string desktop_command(install_state *state, const char *program)
{
    // Only the install path is quoted; the program text reaches the shell as it is, so it may
    // carry arguments of its own.
    std::string line = std::string(program) + " " + shell_quote(state->install_path);
    std::string out;
    if (FILE *pipe = popen(line.c_str(), "r")) {
        int c;
        // The line break is dropped and anything after it ignored. A command that cannot be
        // started or prints nothing gives an empty string.
        while ((c = std::fgetc(pipe)) != EOF && c != '\n' && out.size() < COMMAND_LINE_LIMIT)
            out += static_cast<char>(c);
        pclose(pipe);
    }
    return out;
}

// Writes the entries of one menu kind during one install_menu_entries call. It carries what must
// survive from binary to binary: the number of files written, the desktop command's output, and
// whether the CDE panel has been made.
class MenuWriter {
public:
    MenuWriter(install_state *state, int kind) : state_(state), kind_(kind) {}

    // Files written and recorded so far; it also numbers the ToolChest files.
    int entries = 0;

    // Writes the file and records it with the binary's option.
    bool write(install_option *option, const std::string &path, const std::string &text,
               const char *failure)
    {
        // An existing file is replaced, but a link in the last component makes the open fail
        // instead of being followed.
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        bool ok = fd >= 0;
        if (ok) {
            const char *p = text.data();
            size_t left = text.size();
            while (ok && left > 0) {
                // write may take fewer bytes than asked, so the loop goes on from where it
                // stopped.
                ssize_t put = ::write(fd, p, left);
                ok = put > 0;
                if (ok) {
                    p += put;
                    left -= static_cast<size_t>(put);
                }
            }
            // close comes first in the condition so that it runs even after a failed write; its
            // own error also makes the file count as failed.
            ok = close(fd) == 0 && ok;
        }
        if (!ok) {
            log_warning(failure, path.c_str());
            return false;
        }
        // Reached only when the whole text was written and closed, so a failed file is neither
        // recorded nor counted.
        add_installed_file(state_, option, path.c_str(), nullptr, 0);
        ++entries;
        return true;
    }

    // Builds the text for one binary and passes it to write. The icon, symlink and file of the
    // binary must not be null, which install_menu_entries checks; menu, name and desc may be null
    // and get defaults.
    void entry(install_option *option, install_binary *bin, const std::string &folder)
    {
        const std::string name = state_->name;
        const std::string section = bin->menu ? bin->menu : "Games";
        const std::string title = bin->name ? bin->name : name;
        const std::string desc = bin->desc ? bin->desc : "";
        const std::string icon = std::string(state_->install_path) + "/" + bin->icon;
        const std::string symlink = bin->symlink;
        // An absolute file path is used unchanged, and a relative one is placed under the install
        // path.
        const std::string program = bin->file->path[0] == '/'
                                        ? std::string(bin->file->path)
                                        : std::string(state_->install_path) + "/" +
                                              bin->file->path;
        const char *desktop = get_product_desktop(state_);
        // The product's command runs once per writer and its line serves every binary. The flag,
        // not the text, records this, so an empty answer does not run it again.
        if (desktop && !desktop_text_read_) {
            desktop_text_ = desktop_command(state_, desktop);
            desktop_text_read_ = true;
        }
        std::string buf;
        switch (kind_) {
        case MENU_DEBIAN: {
            // Quoted twice for two readers: shell_quote for the shell that runs the command,
            // in_quotes for the menu file around it.
            std::string command = desktop ? desktop_text_ : shell_quote(program.c_str());
            buf = format(
                          "?package(local.%s):\\\n needs=\"X11\" \\\n section=\"%s\" \\\n"
                          " title=\"%s\" \\\n longtitle=\"%s\" \\\n command=\"%s\" \\\n"
                          " icon=\"%s\"\n",
                          in_quotes(name).c_str(), in_quotes(section).c_str(),
                          in_quotes(title).c_str(), in_quotes(desc).c_str(),
                          in_quotes(command).c_str(), in_quotes(icon).c_str());
            write(option, folder + symlink, buf, _("Unable to create desktop file '%s'"));
            break;
        }
        case MENU_APPLNK:
        case MENU_KDE:
        case MENU_GNOME: {
            // These menus keep a subfolder per section, so section Games under /usr/share/applnk/
            // gives /usr/share/applnk/Games/.
            std::string where = folder + section + "/";
            make_path(state_, where.c_str(), 0755);
            const bool kde = kind_ == MENU_KDE;
            // The product's own line may hold a program and arguments, so it is only kept to one
            // line; quoting it as a path would turn it into a single argument.
            std::string command = desktop ? one_line(desktop_text_) : exec_argument(program);
            buf = format(
                          "%s[%sDesktop Entry]\nName=%s\nComment=%s\nExec=%s\nIcon=%s\n"
                          "Terminal=0\nType=Application\n",
                          kde ? "# KDE Config File\n" : "", kde ? "KDE " : "",
                          one_line(title).c_str(), one_line(desc).c_str(), command.c_str(),
                          one_line(icon).c_str());
            write(option, where + symlink + (kde ? ".kdelnk" : ".desktop"), buf,
                  _("Unable to create desktop file '%s'"));
            break;
        }
        case MENU_CDE: {
            make_path(state_, folder.c_str(), 0755);
            const char *failure = _("Unable to create CDE desktop file '%s'");
            const std::string product = one_line(name), label = one_line(state_->desc);
            // The control and subpanel of the product are written with the first binary only. The
            // flag is set before the write, so a failure is not retried for the next binary.
            if (!cde_panel_written_) {
                cde_panel_written_ = true;
                buf = format(
                              "CONTROL %s\n{\n  TYPE icon\n  CONTAINER_NAME   Top\n"
                              "  CONTAINER_TYPE   BOX\n  ICON             OWgenapp.m.pm\n"
                              "  POSITION_HINTS   first\n  LABEL            \"%s\"\n"
                              "  PUSH_ACTION      %s\n}\n\nSUBPANEL %s_Panel\n{\n"
                              "  CONTAINER_NAME %s\n  TITLE          %s\n}\n\n",
                              product.c_str(), in_quotes(label).c_str(), product.c_str(),
                              product.c_str(), product.c_str(), label.c_str());
                write(option, folder + name + ".fp", buf, failure);
            }
            const std::string command =
                one_line(desktop ? desktop_text_ : shell_quote(program.c_str()));
            const std::string label_text = one_line(bin->name ? bin->name : symlink);
            // Each binary gets two files: an action that runs the program, and a control that
            // triggers the action by name. Both use the symlink as that name, so they have to stay
            // in step.
            buf = format(
                          "ACTION %s\n{\n     LABEL         %s\n     TYPE          COMMAND\n"
                          "     EXEC_STRING   %s\n     ICON          %s\n"
                          "     WINDOW_TYPE   NO_STDIO\n     DESCRIPTION   %s\n}\n\n",
                          one_line(symlink).c_str(), label_text.c_str(), command.c_str(),
                          one_line(icon).c_str(), one_line(desc).c_str());
            write(option, folder + symlink + ".dt", buf, failure);
            // The container is the product name with _Panel added, matching the SUBPANEL written
            // with the first binary.
            buf = format(
                          "CONTROL %s\n{\n  TYPE icon\n  CONTAINER_NAME\t%s_Panel\n"
                          "  CONTAINER_TYPE\tSUBPANEL\n  ICON\t\t\t\t%s\n  PUSH_ACTION\t\t%s\n"
                          "  DROP_ACTION\t\t%s\n  LABEL\t\t\t%s\n}\n\n",
                          one_line(symlink).c_str(), product.c_str(), one_line(icon).c_str(),
                          one_line(symlink).c_str(), one_line(symlink).c_str(),
                          label_text.c_str());
            write(option, folder + symlink + ".fp", buf, failure);
            break;
        }
        case MENU_TOOLCHEST: {
            make_path(state_, folder.c_str(), 0755);
            char file_name[64];
            // The number keeps names in writing order: 00 for the first file, 01 for the next. A
            // failed write does not advance it.
            std::snprintf(file_name, sizeof file_name, "%02d", entries);
            std::string text;
            // The file that opens the menu also hooks it into the ToolChest. If that write fails,
            // entries is still 0 and the next binary's file carries the hook instead.
            if (entries == 0) {
                buf = format(
                              "Menu ToolChest\n{\n  no-label  f.separator\n  \"%s\"    f.menu %s\n"
                              "}\n\n",
                              in_quotes(section).c_str(), one_line(name).c_str());
                text = buf;
            }
            std::string command = desktop ? desktop_text_ : shell_quote(program.c_str());
            buf = format(
                          "Menu %s\n{\n  no-label  f.separator\n  \"%s\"    f.checkexec \"%s\"\n}\n",
                          one_line(name).c_str(), in_quotes(title).c_str(),
                          in_quotes(command).c_str());
            text += buf;
            write(option, folder + file_name + symlink + ".chest", text,
                  _("Unable to create ToolChest menu file '%s'"));
            break;
        }
        }
    }

private:
    install_state *state_;
    int kind_;
    std::string desktop_text_;
    bool desktop_text_read_ = false;
    bool cde_panel_written_ = false;
};

}  // namespace

// Null clears the prefix. Set it before install_menu_entries, which builds its folder list from
// it.
void menu_set_root(const char *root)
{
    g_root = root ? root : "";
}

// Writes entries of one kind for every binary of every option that qualifies, then refreshes the
// menu system where a command exists for it. A kind outside the known range does nothing and
// returns 0.
int install_menu_entries(install_state *state, int kind)
{
    if (kind < MENU_DEBIAN || kind > MENU_TOOLCHEST)
        return 0;
    const std::vector<std::string> folders = candidates(kind);
    const bool have_update_menus = access(under_root("/usr/bin/update-menus").c_str(), X_OK) == 0;
    MenuWriter writer(state, kind);
    for (install_component *comp = state->components; comp; comp = comp->next)
        for (install_option *option = comp->options; option; option = option->next)
            for (install_binary *bin = option->binaries; bin; bin = bin->next) {
                if (!bin->icon || !bin->symlink || !bin->file)
                    continue;
                // Debian entries are written only when update-menus can be run under the root
                // prefix.
                if (kind == MENU_DEBIAN && !have_update_menus)
                    continue;
                // The binary's name becomes a file name in the folder.
                if (!bin->symlink[0] || std::strchr(bin->symlink, '/'))
                    continue;
                for (const std::string &candidate : folders) {
                    std::string folder = expand_folder(candidate);
                    if (!folder_writable(folder))
                        continue;
                    // Folders made for the entry are recorded where its
                    // file is, so removing that option removes them too.
                    install_option *walked = current_option;
                    current_option = option;
                    writer.entry(option, bin, folder);
                    current_option = walked;
                    // One folder per binary: after the first writable candidate the rest are not
                    // tried, even if writing there failed.
                    break;
                }
            }

    // Stays 0 for KDE and GNOME even when entries were written, so the result is no count of
    // success; menu_entries_made holds that.
    int done = 0;
    switch (kind) {
    case MENU_DEBIAN:
    case MENU_CDE:
    case MENU_TOOLCHEST:
        done = writer.entries > 0;
        break;
    case MENU_APPLNK:
        done = writer.entries > 0 &&
               !(state->distro == DISTRO_REDHAT && state->distro_major <= 6 &&
                 state->distro_minor <= 1);
        break;
    default:
        break;
    }
    menu_entries_made += writer.entries;
    // The refresh waits until all files are in place and is skipped when none was written. The
    // other kinds have no command here.
    if (writer.entries > 0) {
        if (kind == MENU_DEBIAN)
            run_command(state, "update-menus", nullptr, 1);
        else if (kind == MENU_KDE)
            run_command(state, "kbuildsycoca", nullptr, 0);
        else if (kind == MENU_CDE)
            run_command(state, "dtaction", "ReloadActions", 0);
        if (kind == MENU_DEBIAN || kind == MENU_KDE || kind == MENU_CDE)
            menu_items_written = 1;
    }
    return done;
}
