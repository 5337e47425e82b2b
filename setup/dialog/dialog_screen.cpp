// The text dialog library's screen: opening and closing curses, colour roles,
// windows with shadows, frames, titles, wrapped text, buttons, scroll
// arrows, the item help line, mouse regions, key reading and the error exit.

#include "dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install_run.h"
#include "install_ui.h"

// From the terminfo layer; its header's capability macros would clash with
// ordinary names here.
extern "C" int tputs(const char *str, int affcnt, int (*putc)(int));
extern "C" char *tiparm(const char *str, ...);

// Shared by all the widgets: wrap_lines reads cr_wrap from it, dialog_clear reads back_title, and
// dialog_screen_init switches item_help_line on, which changes how the lists read their item
// arrays.
dialog_settings_t dialog_settings;
// Indexed by role and filled by dialog_screen_init, with a colour pair where the terminal has
// colours and the plain attribute of the role where it has none.
chtype dialog_attributes[DIALOG_ROLE_COUNT];

// The label lists end with a null pointer, which is how the button functions find their length.
// The first capital letter of a label is its key.
const char *const dialog_ok_labels[] = {"OK", nullptr};
const char *const dialog_ok_cancel_labels[] = {"OK", "Cancel", nullptr};
const char *const dialog_yes_no_labels[] = {"Yes", "No", nullptr};
const char *const dialog_exit_labels[] = {"EXIT", nullptr};

namespace {

// One role's look for both kinds of terminal: fg, bg and bold apply when colours could be started,
// mono replaces all three when not.
struct role_colour {
    short fg, bg;
    bool bold;
    chtype mono;
};

// The position in the table is the role number, so the rows must stay in the order of the role
// constants. Role r uses colour pair r + 1.
const role_colour ROLE_COLOURS[DIALOG_ROLE_COUNT] = {
    {COLOR_CYAN, COLOR_BLUE, true, A_NORMAL},     // screen
    {COLOR_BLACK, COLOR_BLACK, true, A_NORMAL},   // shadow
    {COLOR_BLACK, COLOR_WHITE, false, A_REVERSE}, // dialog
    {COLOR_BLUE, COLOR_WHITE, true, A_REVERSE},   // title
    {COLOR_WHITE, COLOR_WHITE, true, A_REVERSE},  // border
    {COLOR_WHITE, COLOR_BLUE, true, A_BOLD},      // button active
    {COLOR_BLACK, COLOR_WHITE, false, A_DIM},     // button inactive
    {COLOR_WHITE, COLOR_BLUE, true, A_UNDERLINE}, // button key active
    {COLOR_RED, COLOR_WHITE, false, A_UNDERLINE}, // button key inactive
    {COLOR_YELLOW, COLOR_BLUE, true, A_NORMAL},   // button label active
    {COLOR_BLACK, COLOR_WHITE, true, A_NORMAL},   // button label inactive
    {COLOR_BLACK, COLOR_WHITE, false, A_REVERSE}, // input box
    {COLOR_BLACK, COLOR_WHITE, false, A_REVERSE}, // input box border
    {COLOR_BLACK, COLOR_WHITE, false, A_REVERSE}, // search box
    {COLOR_BLUE, COLOR_WHITE, true, A_REVERSE},   // search box title
    {COLOR_WHITE, COLOR_WHITE, true, A_REVERSE},  // search box border
    {COLOR_BLUE, COLOR_WHITE, true, A_REVERSE},   // position indicator
    {COLOR_BLACK, COLOR_WHITE, false, A_REVERSE}, // list area
    {COLOR_WHITE, COLOR_WHITE, true, A_REVERSE},  // list frame
    {COLOR_BLACK, COLOR_WHITE, false, A_REVERSE}, // item
    {COLOR_WHITE, COLOR_BLUE, true, A_NORMAL},    // current item
    {COLOR_BLUE, COLOR_WHITE, true, A_REVERSE},   // tag
    {COLOR_YELLOW, COLOR_BLUE, true, A_REVERSE},  // current tag
    {COLOR_RED, COLOR_WHITE, false, A_NORMAL},    // tag key
    {COLOR_RED, COLOR_BLUE, true, A_BOLD},        // current tag key
    {COLOR_BLACK, COLOR_WHITE, false, A_REVERSE}, // check mark
    {COLOR_WHITE, COLOR_BLUE, true, A_REVERSE},   // current check mark
    {COLOR_GREEN, COLOR_WHITE, true, A_REVERSE},  // up arrow
    {COLOR_GREEN, COLOR_WHITE, true, A_REVERSE},  // down arrow
    {COLOR_WHITE, COLOR_BLACK, false, A_NORMAL},  // item help
};

struct window_record {
    WINDOW *window;
    WINDOW *shadow;  // null when none could be placed
};

// Held in screen cells rather than window cells, so a click can be compared with it without
// knowing which window the button is in.
struct mouse_region {
    int left, top, right, bottom;  // screen cells, right and bottom exclusive
    int code;
};

// True from a successful dialog_screen_init until dialog_screen_end. Both test it, so a second
// call of either one does nothing.
bool g_open = false;
SCREEN *g_screen = nullptr;
// Null when the terminal could not be opened for writing; output then goes to stdout.
FILE *g_term_out = nullptr;
FILE *g_prev_input = nullptr;  // what stdin was before the terminal took its place
// Newest first, so walking it backwards goes from the bottom window to the top one.
std::vector<window_record> g_windows;
std::vector<mouse_region> g_regions;  // newest first
// The screen position of the window whose buttons are being registered; add_mouse_region adds it
// to the cells it is given.
int g_origin_left = 0;
int g_origin_top = 0;
// Set once exit_with_error has begun, to catch an error raised while it is still at work.
bool g_in_error = false;

// tputs hands its output function a character and no stream, so the stream is looked up here.
int put_terminal_char(int c)
{
    return putc(c, g_term_out ? g_term_out : stdout);
}

// A capability string, or null when the terminal has none.
const char *capability(const char *name)
{
    // tigetstr answers null for an absent capability and the pointer value -1 for a name that is
    // not a string capability; both become null for the callers.
    char *value = tigetstr(const_cast<char *>(name));
    if (value == nullptr || value == reinterpret_cast<char *>(-1))
        return nullptr;
    return value;
}

// The terminal to talk to: the first standard stream that is one, else the
// controlling terminal.
std::string terminal_name()
{
    // Standard error is asked first, since it often still leads to the terminal when standard
    // output is redirected.
    for (int fd : {2, 1, 0}) {
        if (isatty(fd)) {
            const char *name = ttyname(fd);
            if (name)
                return name;
        }
    }
    return "/dev/tty";
}

void fill_window(WINDOW *window, chtype attr)
{
    int rows = getmaxy(window), cols = getmaxx(window);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            mvwaddch(window, y, x, ' ' | attr);
}

// Calls f(start, length) for every wrapped line; answers the line count.
template <class F>
int wrap_lines(const char *text, int width, F emit)
{
    // A null text counts as no lines, and so does an empty one, for which the loop never starts.
    if (!text)
        return 0;
    // A narrow box can pass a width of zero or less here. At least one column is needed, or the
    // hard break below would never move forward.
    if (width < 1)
        width = 1;
    // With cr_wrap set a line feed ends the line; without it a line feed is one more blank at
    // which a line may be broken.
    bool honour_lf = dialog_settings.cr_wrap != 0;
    auto is_blank = [&](char c) { return c == ' ' || (!honour_lf && c == '\n'); };
    int lines = 0;
    const char *p = text;
    bool continued = false;
    while (*p) {
        // Blanks are skipped only where a line was broken for its width. After a real line feed
        // they stay, which keeps the indent of the text.
        if (continued)
            while (is_blank(*p))
                ++p;
        if (!*p)
            break;
        const char *start = p;
        const char *last_blank = nullptr;
        int length = 0;
        // Reads one character more than the width, so that a blank just behind a full line counts
        // as the place to break. With width 5, "hello world" is read up to its blank, and gives
        // "hello" and "world".
        while (*p && !(honour_lf && *p == '\n') && length <= width) {
            if (is_blank(*p))
                last_blank = p;
            ++p;
            ++length;
        }
        if (length <= width) {
            // Reached a line feed or the end within the width.
            emit(start, static_cast<int>(p - start));
            ++lines;
            continued = false;
            // The line feed that ended the line is consumed. Two in a row give an empty line of
            // length 0, while one at the very end of the text adds no further line.
            if (*p == '\n')
                ++p;
            continue;
        }
        // Goes back over the whole run of blanks, so that a broken line carries none at its end.
        const char *end = last_blank;
        while (end && end > start && is_blank(end[-1]))
            --end;
        if (last_blank && end > start) {
            emit(start, static_cast<int>(end - start));
            p = last_blank;
        } else if (last_blank) {
            // Only a blank run before an over-long word: the run is dropped.
            p = last_blank;
            continued = true;
            continue;
        } else {
            // No blank to break at: the word is cut at the width. With width 5, "abcdefgh" gives
            // "abcde" and "fgh".
            emit(start, width);
            p = start + width;
        }
        ++lines;
        continued = true;
    }
    return lines;
}

void put_limited(WINDOW *window, const char *text, int length, int room)
{
    // A negative length would make waddnstr write the whole text, so a room of zero or less has to
    // stop here.
    if (room <= 0)
        return;
    waddnstr(window, text, length < room ? length : room);
}

}  // namespace

// Reads the fixed table and not dialog_attributes, so it can be asked before the screen is open; a
// role outside the table gives the normal attribute.
chtype dialog_mono_attribute(int role)
{
    if (role < 0 || role >= DIALOG_ROLE_COUNT)
        return A_NORMAL;
    return ROLE_COLOURS[role].mono;
}

// ---- Layout arithmetic ----

int dialog_layout_left(int screen_cols, int width)
{
    // The two added columns are the shadow's, so box and shadow are centred together: 80 columns
    // and a width of 60 give 9. A box too wide for the screen starts at column 0.
    int left = (screen_cols - (width + 2)) / 2;
    return left < 0 ? 0 : left;
}

int dialog_layout_top(int screen_lines, int height)
{
    // One row is added for the shadow: 24 lines and a height of 20 give row 1.
    int top = (screen_lines - (height + 1)) / 2;
    return top < 0 ? 0 : top;
}

void dialog_layout_clamp(int screen_lines, int screen_cols, int *height, int *width)
{
    // Keeps two columns and one row free for the shadow, but never goes below one cell.
    int max_width = screen_cols - 2 < 1 ? 1 : screen_cols - 2;
    int max_height = screen_lines - 1 < 1 ? 1 : screen_lines - 1;
    if (*width > max_width) {
        *width = max_width;
        // A narrower box is likely to need another line for its text. On a screen of 80 by 24, a
        // box 90 wide and 20 high becomes 78 wide and 21 high.
        ++*height;
    }
    if (*height > max_height)
        *height = max_height;
    if (*width < 1)
        *width = 1;
    if (*height < 1)
        *height = 1;
}

int dialog_title_column(int window_width, int title_length)
{
    // The column is that of the blank in front of the title, hence the 1 taken off. A title of 10
    // in a window of 60 gets column 24 and its text starts at 25, with 25 cells free on both
    // sides.
    int column = (window_width - title_length) / 2 - 1;
    return column < 0 ? 0 : column;
}

int dialog_button_width(const char *const *labels)
{
    int longest = 0;
    for (int i = 0; labels && labels[i]; ++i) {
        int length = static_cast<int>(strlen(labels[i]));
        if (length > longest)
            longest = length;
    }
    // The minimum is even or odd like the longest label, so that label can be centred exactly.
    // "OK" and "Cancel" give 6, "Yes" and "No" give 5. The angle brackets are not counted.
    int minimum = (longest % 2 == 0) ? 6 : 5;
    return longest > minimum ? longest : minimum;
}

int dialog_button_columns(const char *const *labels, int column, int limit, int *columns)
{
    int n = 0;
    while (labels && labels[n])
        ++n;
    if (n == 0)
        return 0;
    // Spreads the free space as equal gaps, with two at each end and one between neighbours, which
    // makes n + 3. For "OK" and "Cancel" in a limit of 60, the buttons take 16, the gap is 44 / 5
    // = 8 and the columns are 16 and 32.
    int width = dialog_button_width(labels);
    int total = n * (width + 2);
    int free_space = limit - total;
    int gap = free_space / (n + 3);
    int margin = 2 * gap;
    // Too tight for double margins: the ends get a single gap each, and a gap is one column at the
    // least even when the buttons do not fit.
    if (gap < 1) {
        gap = free_space / (n + 1);
        if (gap < 1)
            gap = 1;
        margin = gap;
    }
    int step = gap + (total + n - 1) / n;
    int x = column + margin;
    int shown = 0;
    for (int i = 0; i < n; ++i, x += step) {
        // The first button that would pass the limit ends the row. Its entry and the later ones in
        // columns are not written, so callers may use only as many as the returned count.
        if (x + width + 2 > limit)
            break;
        columns[i] = x;
        ++shown;
    }
    return shown;
}

int button_for_key(int key, const char *const *labels)
{
    // Keys outside one byte, such as the curses function keys, match no button.
    if (key < 1 || key > 255 || !labels)
        return -1;
    for (int i = 0; labels[i]; ++i) {
        for (const char *p = labels[i]; *p; ++p) {
            // Only the first capital of a label counts, in either case: for "OK" and "Cancel", o
            // gives 0 and c gives 1. The break keeps later capitals, like the K of "OK", from
            // matching.
            if (*p >= 'A' && *p <= 'Z') {
                if (key == *p || (key >= 'a' && key <= 'z' && key - 'a' + 'A' == *p))
                    return i;
                break;
            }
        }
    }
    return -1;
}

int dialog_gauge_cells(int percent, int width)
{
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    int bar = width - 8;
    if (bar < 0)
        bar = 0;
    // Rounded down, so the bar is full only at 100 percent: with a width of 60 the bar has 52
    // cells, and 50 percent fills 26.
    return percent * bar / 100;
}

int dialog_measure_wrapped(const char *text, int width, int *widest)
{
    int wide = 0;
    // Runs the same wrapping as print_wrapped but draws nothing, so a measured size agrees with
    // what is drawn later at the same wrapping width.
    int lines = wrap_lines(text, width, [&](const char *, int length) {
        if (length > wide)
            wide = length;
    });
    if (widest)
        *widest = wide;
    return lines;
}

dialog_list_columns dialog_list_layout(int list_width, int widest_tag, int widest_item,
                                       int is_menu)
{
    int tag = widest_tag, item = widest_item;
    // Two columns separate tag and text. A check list also needs four for its mark: three cells
    // such as "[X]" and a blank.
    int avail = list_width - (is_menu ? 2 : 6);
    if (avail < 0)
        avail = 0;
    if (tag + item > avail) {
        // A tag within a quarter of the space keeps its width; a wider one is cut in proportion,
        // but to no less than that quarter. For a check list 40 wide with tag 30 and text 60, 34
        // columns remain, the tag gets 30 * 34 / 90 = 11 and the text 23.
        if (tag > avail / 4) {
            int share = static_cast<int>(static_cast<int64_t>(tag) * avail / (tag + item));
            tag = share > avail / 4 ? share : avail / 4;
        }
        item = avail - tag;
    }
    dialog_list_columns c{};
    c.tag_width = tag;
    c.item_width = item < 0 ? 0 : item;
    if (is_menu) {
        // Space left over is split so that the columns are centred as one block.
        int start = (list_width - item - tag - 2) / 2;
        if (start < 0)
            start = 0;
        c.mark_column = start;
        c.tag_column = start;
        c.item_column = start + tag + 2;
    } else {
        int start = (list_width - item - tag - 6) / 2;
        if (start < 0)
            start = 0;
        c.mark_column = start;
        c.tag_column = start + 4;
        c.item_column = start + tag + 6;
    }
    return c;
}

// ---- Screen ----

int dialog_screen_init()
{
    // A second call keeps the running screen and counts as success.
    if (g_open)
        return 1;
    // Without a terminal type curses cannot start (and a failed start leaves
    // the terminfo set-up allocated): the console is the front end then.
    const char *term = getenv("TERM");
    if (!term || !*term)
        return 0;
    std::string name = terminal_name();
    // curses reads its keys from stdin. When that is a pipe or a file, the terminal takes over
    // descriptor 0, and the former input stays readable through g_prev_input.
    if (!isatty(0)) {
        int in = open(name.c_str(), O_RDONLY);
        if (in >= 0) {
            int saved = dup(0);
            if (saved >= 0)
                g_prev_input = fdopen(saved, "r");
            dup2(in, 0);
            close(in);
        }
    }
    // A stream of its own lets the dialogs reach the terminal even when stdout is redirected.
    g_term_out = fopen(name.c_str(), "w");
    // newterm answers null when it fails, where initscr would end the program, so the caller can
    // still go on without dialogs.
    g_screen = newterm(nullptr, g_term_out ? g_term_out : stdout, stdin);
    if (!g_screen) {
        if (g_term_out)
            fclose(g_term_out);
        g_term_out = nullptr;
        return 0;
    }
    set_term(g_screen);

    // Terminals with an alternate screen would hide the dialogs once the
    // program ends; stay on the normal one.
    const char *mouse = capability("kmous");
    const char *enter = capability("smcup");
    const char *leave = capability("rmcup");
    // Done only if the terminal reports a mouse key and both of its screen switching strings hold
    // a private mode sequence.
    if (mouse && enter && leave && strstr(enter, "\033[?") && strstr(leave, "\033[?")) {
        // curses enters the alternate screen on its first update: let it,
        // then leave it for good.
        refresh();
        tputs(leave, 1, put_terminal_char);
        // The normal screen still shows what was there before, so it is cleared for the dialogs.
        if (const char *clear_screen = capability("clear"))
            tputs(clear_screen, 1, put_terminal_char);
        fflush(g_term_out ? g_term_out : stdout);
    }

    keypad(stdscr, TRUE);
    // Keys arrive at once, without waiting for Enter, and are not echoed over the dialogs.
    cbreak();
    noecho();
    mousemask(BUTTON1_CLICKED, nullptr);
    g_open = true;

    // start_color has to succeed before init_pair and COLOR_PAIR can be used; otherwise the plain
    // attributes are taken.
    bool colour = has_colors() && start_color() == OK;
    for (int role = 0; role < DIALOG_ROLE_COUNT; ++role) {
        const role_colour &rc = ROLE_COLOURS[role];
        if (colour) {
            // Pair 0 is the terminal's default in curses, so the roles begin at pair 1.
            init_pair(static_cast<short>(role + 1), rc.fg, rc.bg);
            dialog_attributes[role] = COLOR_PAIR(role + 1) | (rc.bold ? A_BOLD : 0);
        } else {
            dialog_attributes[role] = rc.mono;
        }
    }
    // From here on the lists expect a help text as the last entry of each item.
    dialog_settings.item_help_line = 1;
    dialog_clear();
    // dialog_clear only stages the empty screen; this sends it to the terminal.
    doupdate();
    return 1;
}

void dialog_screen_end()
{
    if (!g_open)
        return;
    // Cleared before the rest, so a call that comes in again on the way out returns at once.
    g_open = false;
    mousemask(0, nullptr);
    // Taken before curses is ended, as the row the cursor is moved to below.
    int last_line = LINES - 1;
    endwin();
    // Ending curses puts the cursor back where the program started, which
    // is inside the dialogs left on the screen; what is printed next starts
    // on the bottom line instead.
    const char *move = capability("cup");
    if (move && last_line > 0) {
        if (const char *to_bottom = tiparm(move, last_line, 0))
            tputs(to_bottom, 1, put_terminal_char);
        fflush(g_term_out ? g_term_out : stdout);
    }
    fflush(stdout);
}

int dialog_screen_is_open()
{
    return g_open ? 1 : 0;
}

void dialog_clear()
{
    // Staged only: the caller or the next refresh makes it visible.
    chtype attr = dialog_attributes[ROLE_SCREEN];
    wattrset(stdscr, attr);
    fill_window(stdscr, attr);
    if (dialog_settings.back_title) {
        wmove(stdscr, 0, 1);
        put_limited(stdscr, dialog_settings.back_title,
                    static_cast<int>(strlen(dialog_settings.back_title)), COLS - 1);
        mvwhline(stdscr, 1, 1, ACS_HLINE | attr, COLS - 2);
    }
    // Marks every line as changed, so that the backdrop also covers cells where a box was drawn
    // and stdscr itself did not change.
    touchwin(stdscr);
    wnoutrefresh(stdscr);
}

int box_left(int width)
{
    return dialog_layout_left(COLS, width);
}

int box_top(int height)
{
    return dialog_layout_top(LINES, height);
}

WINDOW *new_dialog_window(int height, int width, int top, int left)
{
    // The shadow shows one row below and two columns right of the box; it is
    // cut where the screen ends.
    WINDOW *shadow = nullptr;
    // On 80 columns, a box 75 wide at column 5 would have its shadow end at 82, so the shadow is
    // cut to 73.
    int shadow_rows = height, shadow_cols = width;
    if (top + 1 + shadow_rows > LINES)
        shadow_rows = LINES - top - 1;
    if (left + 2 + shadow_cols > COLS)
        shadow_cols = COLS - left - 2;
    // Zero rows or columns must not reach newwin, which takes them as "up to the edge of the
    // screen". A box that leaves no room for a shadow simply has none.
    if (shadow_rows > 0 && shadow_cols > 0) {
        shadow = newwin(shadow_rows, shadow_cols, top + 1, left + 2);
        if (!shadow)
            exit_with_error("Can't make new window at (%d,%d), size (%d,%d).\n", left, top,
                            width, height);
        // werase fills the window with the background just set, which paints the shadow, and it is
        // staged before the box so that the box will lie over it.
        wbkgd(shadow, ' ' | dialog_attributes[ROLE_SHADOW]);
        werase(shadow);
        wnoutrefresh(shadow);
    }
    WINDOW *window = (height > 0 && width > 0) ? newwin(height, width, top, left) : nullptr;
    if (!window) {
        if (shadow)
            delwin(shadow);
        exit_with_error("Can't make new window at (%d,%d), size (%d,%d).\n", left, top, width,
                        height);
    }
    // The record goes to the front to keep the list newest first, the order delete_dialog_window
    // relies on when it redraws.
    g_windows.insert(g_windows.begin(), window_record{window, shadow});
    keypad(window, TRUE);
    return window;
}

WINDOW *new_dialog_subwindow(WINDOW *parent, int height, int width, int top, int left)
{
    // The position counts from the parent's corner and the cells are shared with it. The window is
    // not recorded in g_windows, so the caller deletes it, and before its parent.
    WINDOW *window = (height > 0 && width > 0) ? derwin(parent, height, width, top, left)
                                               : nullptr;
    if (!window)
        exit_with_error("Can't make sub-window at (%d,%d), size (%d,%d).\n", left, top, width,
                        height);
    return window;
}

void delete_dialog_window(WINDOW *window)
{
    for (size_t i = 0; i < g_windows.size(); ++i) {
        if (g_windows[i].window == window) {
            if (g_windows[i].shadow)
                delwin(g_windows[i].shadow);
            g_windows.erase(g_windows.begin() + static_cast<long>(i));
            break;
        }
    }
    delwin(window);
    // Stages the remaining windows from the oldest to the newest, each shadow before its box, so
    // the overlaps come out right. touchwin is needed because curses would otherwise skip lines
    // that did not change. One doupdate then shows them together.
    for (auto it = g_windows.rbegin(); it != g_windows.rend(); ++it) {
        if (it->shadow) {
            touchwin(it->shadow);
            wnoutrefresh(it->shadow);
        }
        touchwin(it->window);
        wnoutrefresh(it->window);
    }
    doupdate();
}

void draw_dialog_box(WINDOW *window, int top, int left, int height, int width, chtype inner,
                     chtype frame)
{
    attr_t saved_attr;
    short saved_pair;
    // The attributes and colour pair are put back at the end. They are set to normal meanwhile
    // because curses merges a window's attributes into each character added.
    wattr_get(window, &saved_attr, &saved_pair, nullptr);
    wattrset(window, A_NORMAL);
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            chtype ch;
            // Corners are tested before the edges they belong to. The top and left edges take the
            // frame colour, the bottom and right ones the inner colour, which gives the box a lit
            // and a dark side.
            if (i == 0 && j == 0)
                ch = ACS_ULCORNER | frame;
            else if (i == 0 && j == width - 1)
                ch = ACS_URCORNER | inner;
            else if (i == height - 1 && j == 0)
                ch = ACS_LLCORNER | frame;
            else if (i == height - 1 && j == width - 1)
                ch = ACS_LRCORNER | inner;
            else if (i == 0)
                ch = ACS_HLINE | frame;
            else if (i == height - 1)
                ch = ACS_HLINE | inner;
            else if (j == 0)
                ch = ACS_VLINE | frame;
            else if (j == width - 1)
                ch = ACS_VLINE | inner;
            else
                ch = ' ' | inner;
            mvwaddch(window, top + i, left + j, ch);
        }
    }
    wattr_set(window, saved_attr, saved_pair, nullptr);
}

void draw_dialog_shadow(WINDOW *window, int top, int left, int height, int width)
{
    // Without colours there is no shadow to tell from the text below it, so nothing is changed.
    if (!has_colors())
        return;
    int rows = getmaxy(window), cols = getmaxx(window);
    // Keeps the character of a cell and replaces its attributes, so the text under the shadow
    // stays readable. Cells outside the window are passed over.
    auto recolour = [&](int y, int x) {
        if (y < 0 || x < 0 || y >= rows || x >= cols)
            return;
        chtype ch = mvwinch(window, y, x) & A_CHARTEXT;
        mvwaddch(window, y, x, ch | dialog_attributes[ROLE_SHADOW]);
    };
    // The bottom strip starts two columns in and the right strip one row down, which makes the
    // shadow look shifted away from the box.
    for (int x = left + 2; x <= left + width + 1; ++x)
        recolour(top + height, x);
    for (int y = top + 1; y <= top + height; ++y) {
        recolour(y, left + width);
        recolour(y, left + width + 1);
    }
}

void draw_dialog_title(WINDOW *window, const char *title)
{
    if (!title)
        return;
    int width = getmaxx(window);
    int length = static_cast<int>(strlen(title));
    int column = dialog_title_column(width, length);
    // The blanks on both sides part the title from the border line it is written over.
    std::string shown = " " + std::string(title) + " ";
    wattrset(window, dialog_attributes[ROLE_TITLE]);
    wmove(window, 0, column);
    put_limited(window, shown.c_str(), static_cast<int>(shown.size()), width - column);
    // Text added next without attributes of its own takes the dialog colour.
    wattrset(window, dialog_attributes[ROLE_DIALOG]);
}

void draw_bottom_separator(WINDOW *window)
{
    int height = getmaxy(window), width = getmaxx(window);
    // A window this small has no row for the line or no second column for its right end.
    if (height < 3 || width < 2)
        return;
    mvwaddch(window, height - 3, 0, ACS_LTEE | dialog_attributes[ROLE_BORDER]);
    // Each waddch moves the cursor on by one cell, so the loop ends at the last column, where the
    // right tee goes.
    for (int x = 1; x < width - 1; ++x)
        waddch(window, ACS_HLINE | dialog_attributes[ROLE_DIALOG]);
    waddch(window, ACS_RTEE | dialog_attributes[ROLE_DIALOG]);
}

int print_wrapped(WINDOW *window, const char *text, int height, int width, int *widest)
{
    // With no window the text is only measured, at the full width given; with one it is wrapped at
    // width - 4, to leave the border and a blank on both sides.
    if (!window)
        return dialog_measure_wrapped(text, width, widest);
    int row = 1;
    int wide = 0;
    int max_rows = height - 2;
    int lines = wrap_lines(text, width - 4, [&](const char *start, int length) {
        if (length > wide)
            wide = length;
        // Lines that do not fit are not drawn but are still counted, so the answer can be larger
        // than the number of rows shown and a caller placing things below the text has to limit
        // it.
        if (row - 1 < max_rows && row < getmaxy(window)) {
            wmove(window, row, 2);
            put_limited(window, start, length, getmaxx(window) - 2);
        }
        ++row;
    });
    if (widest)
        *widest = wide;
    return lines;
}

void auto_size_box(const char *title, const char *text, int *height, int *width, int extra,
                   int min_width)
{
    // Only the installer's own sizes are expected; a box asked for without
    // one is made to fit its text.
    if (*width <= 0) {
        int widest = 0;
        // The widest box the clamp allows is COLS - 2, and four columns of it are borders and
        // blanks, so the text can use COLS - 6.
        dialog_measure_wrapped(text, COLS - 6, &widest);
        int w = widest + 4;
        int title_width = title ? static_cast<int>(strlen(title)) + 4 : 0;
        if (w < min_width)
            w = min_width;
        if (w < title_width)
            w = title_width;
        *width = w;
    }
    // Measured after the width is settled, since the wrapping depends on it. The 2 stands for the
    // borders: a text of 2 lines with an extra of 9 gives 13.
    if (*height <= 0)
        *height = dialog_measure_wrapped(text, *width - 4, nullptr) + extra + 2;
    dialog_layout_clamp(LINES, COLS, height, width);
}

void auto_sizefile(const char *title, const char *path, int *height, int *width, int extra,
                   int min_width)
{
    // A -1 in either size asks for the largest box, and both sizes are replaced.
    if (*height == -1 || *width == -1) {
        *height = LINES - 1;
        *width = COLS - 2;
        dialog_layout_clamp(LINES, COLS, height, width);
        return;
    }
    // One missing size is enough to have both taken from the file.
    if (*height <= 0 || *width <= 0) {
        FILE *file = fopen(path, "r");
        if (!file)
            exit_with_error("auto_sizefile: Cannot open input file %s", path);
        // Counts stop at the screen size, which bounds the box anyway, so a
        // huge file cannot overflow them.
        int lines = 0, longest = 0, current = 0, c;
        while ((c = getc(file)) != EOF) {
            if (c == '\n') {
                if (lines < LINES)
                    ++lines;
                current = 0;
            } else if (current < COLS && ++current > longest) {
                longest = current;
            }
        }
        // A last line without a line feed still counts.
        if (current > 0 && lines < LINES)
            ++lines;
        fclose(file);
        int w = longest + 4;
        int title_width = title ? static_cast<int>(strlen(title)) + 4 : 0;
        if (w < min_width)
            w = min_width;
        if (w < title_width)
            w = title_width;
        if (w > COLS)
            w = COLS;  // keeps the sum below small before the clamp
        *width = w;
        *height = (lines > LINES ? LINES : lines) + extra + 2;
    }
    dialog_layout_clamp(LINES, COLS, height, width);
}

void draw_buttons(WINDOW *window, int row, int column, const char *const *labels, int selected,
                  int vertical, int limit)
{
    int n = 0;
    while (labels && labels[n])
        ++n;
    if (n == 0)
        return;
    // A selection outside the labels falls back to the first button.
    if (selected < 0 || selected >= n)
        selected = 0;
    int width = dialog_button_width(labels);
    // Every entry starts as the given column, which is what the vertical layout uses; the
    // horizontal one overwrites the entries of the buttons that fit.
    std::vector<int> columns(static_cast<size_t>(n), column);
    int shown = n;
    if (!vertical)
        shown = dialog_button_columns(labels, column, limit, columns.data());
    int cursor_y = -1, cursor_x = -1;
    // The regions added below are given in window cells, so the window's place on the screen has
    // to be set first.
    set_mouse_origin(getbegx(window), getbegy(window));
    for (int i = 0; i < shown; ++i) {
        int y = vertical ? row + i : row;
        int x = columns[static_cast<size_t>(i)];
        bool active = i == selected;
        const char *label = labels[i];
        int length = static_cast<int>(strlen(label));
        // "OK" in a width of 6 gets 2 blanks on both sides. When the rest is odd the extra blank
        // goes to the right: "No" in a width of 5 has 1 before and 2 after.
        int pad = (width - length) / 2;
        wmove(window, y, x);
        waddch(window, '<' | dialog_attributes[active ? ROLE_BUTTON_ACTIVE : ROLE_BUTTON_INACTIVE]);
        chtype label_attr =
            dialog_attributes[active ? ROLE_BUTTON_LABEL_ACTIVE : ROLE_BUTTON_LABEL_INACTIVE];
        chtype key_attr =
            dialog_attributes[active ? ROLE_BUTTON_KEY_ACTIVE : ROLE_BUTTON_KEY_INACTIVE];
        for (int k = 0; k < pad; ++k)
            waddch(window, ' ' | label_attr);
        bool key_done = false;
        for (int k = 0; k < length; ++k) {
            unsigned char c = static_cast<unsigned char>(label[k]);
            // Marks the same letter that button_for_key answers to, the first capital.
            bool is_key = !key_done && c >= 'A' && c <= 'Z';
            if (is_key)
                key_done = true;
            waddch(window, c | (is_key ? key_attr : label_attr));
        }
        for (int k = pad + length; k < width; ++k)
            waddch(window, ' ' | label_attr);
        waddch(window, '>' | dialog_attributes[active ? ROLE_BUTTON_ACTIVE : ROLE_BUTTON_INACTIVE]);
        // The region covers the angle brackets too, and its code is the index of the button.
        add_mouse_region(y, x, 1, width + 2, i);
        if (active) {
            cursor_y = y;
            cursor_x = x + 1 + pad;
        }
    }
    // Leaves the cursor on the first letter of the selected label. If that button did not fit, the
    // cursor stays where drawing ended.
    if (cursor_y >= 0)
        wmove(window, cursor_y, cursor_x);
}

void draw_scroll_arrows(WINDOW *window, int up, int down, int column, int top_row,
                        int bottom_row)
{
    // The cursor is put back at the end, so the caller's position in the window survives the
    // drawing.
    int saved_y = getcury(window), saved_x = getcurx(window);
    wmove(window, top_row, column);
    if (up) {
        waddch(window, ACS_UARROW | dialog_attributes[ROLE_UARROW]);
        waddstr(window, "(+)");
    } else {
        // An arrow and its "(+)" take four cells, so four cells of line are drawn over them once
        // there is nothing more to scroll to.
        for (int i = 0; i < 4; ++i)
            waddch(window, ACS_HLINE | dialog_attributes[ROLE_MENUBOX]);
    }
    wmove(window, bottom_row, column);
    if (down) {
        waddch(window, ACS_DARROW | dialog_attributes[ROLE_DARROW]);
        waddstr(window, "(+)");
    } else {
        for (int i = 0; i < 4; ++i)
            waddch(window, ACS_HLINE | dialog_attributes[ROLE_MENUBOX_BORDER]);
    }
    wmove(window, saved_y, saved_x);
    wrefresh(window);
}

void show_item_help(const char *text)
{
    // Before the screen is open there is no stdscr to write on.
    if (!g_open)
        return;
    chtype attr = dialog_attributes[ROLE_ITEM_HELP];
    wattrset(stdscr, attr);
    // The row is wiped first, so a null or empty text clears the help line.
    for (int x = 0; x < COLS; ++x)
        mvwaddch(stdscr, LINES - 1, x, ' ' | attr);
    wmove(stdscr, LINES - 1, 0);
    waddch(stdscr, ' ' | attr);
    // One cell short of the width: the last cell of the screen is left alone.
    if (text)
        put_limited(stdscr, text, static_cast<int>(strlen(text)), COLS - 2);
    wnoutrefresh(stdscr);
}

void add_mouse_region(int top, int left, int height, int width, int code)
{
    // One region per code; a box drawn later at another place takes the
    // code over, so a click always means what is on screen now.
    for (size_t i = 0; i < g_regions.size(); ++i) {
        if (g_regions[i].code == code) {
            g_regions.erase(g_regions.begin() + static_cast<long>(i));
            break;
        }
    }
    // Turned into screen cells now, so a later change of the origin does not move regions already
    // stored.
    int x = g_origin_left + left, y = g_origin_top + top;
    // Newest first: where two regions overlap, read_dialog_key finds the one added last.
    g_regions.insert(g_regions.begin(), mouse_region{x, y, x + width, y + height, code});
}

// Holds until the next call; draw_buttons sets it anew for each row of buttons.
void set_mouse_origin(int left, int top)
{
    g_origin_left = left;
    g_origin_top = top;
}

int read_dialog_key(WINDOW *window)
{
    int interrupted = 0;
    for (;;) {
        // Cleared so that an EINTR left by some earlier call is not taken for the cause of this
        // failure.
        errno = 0;
        int key = wgetch(window);
        if (key == ERR) {
            // A signal that asked for the abort is answered here, not taken
            // for a closed input.
            check_abort();
            // A signal may cut a read short; a closed input never recovers.
            if (errno == EINTR && ++interrupted < 100)
                continue;
            exit_with_error("End of input.");
        }
        // Only failures in a row are counted; a key that arrives starts the count again.
        interrupted = 0;
        // Refreshing curscr makes curses repaint the whole terminal, which clears away output
        // other programs left on it.
        if (key == 12) {  // Control-L
            touchwin(window);
            wrefresh(curscr);
            continue;
        }
        if (key == KEY_MOUSE) {
            MEVENT event;
            if (getmouse(&event) == OK) {
                // A click comes back as DIALOG_MOUSE_KEY plus the region's code, so callers can
                // handle it like a key. A click outside all regions beeps and the wait goes on.
                for (const mouse_region &r : g_regions)
                    if (event.x >= r.left && event.x < r.right && event.y >= r.top &&
                        event.y < r.bottom)
                        return DIALOG_MOUSE_KEY + r.code;
            }
            beep();
            continue;
        }
        return key;
    }
}

void exit_with_error(const char *format, ...)
{
    // An error raised while the first is being handled leaves at once with status 3, without
    // running exit handlers, so the two cannot call each other for ever.
    if (g_in_error)
        std::_Exit(3);
    g_in_error = true;
    // The screen is closed before anything is printed, so the message appears on the ordinary
    // terminal and not inside a dialog.
    dialog_screen_end();
    fputc('\n', stderr);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
    fflush(stderr);
    fflush(stdout);
    // Whatever was installed so far is undone on the way out.
    request_abort();
}
