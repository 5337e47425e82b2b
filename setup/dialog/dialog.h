#pragma once
// The installer's text dialog library: the curses screen, the colour roles
// of every box, drawing helpers, and the widgets built on them (lists, the
// file viewer, input/message/yes-no boxes and the progress gauge). The
// curses front end is its only user. One screen per process, single thread;
// widgets create and delete their own windows within one call.
//
// Layout arithmetic lives in plain functions taking the screen size, so it
// can be checked without a terminal.

#include <curses.h>

#include <cstdint>
#include <cstdio>

// Library settings; one record for the whole process.
constexpr int DIALOG_INPUT_MAX = 2048;  // input box text, terminator excluded

struct dialog_settings_t {
    const char *back_title = nullptr;      // top screen line, or none
    int cr_wrap = 0;                       // honour line feeds; break long viewed lines
    int item_help_line = 0;                // list items carry a help text
    const char *preselected_item = nullptr;  // menu tag to start on
    char input_text[DIALOG_INPUT_MAX + 1] = {};
};
extern dialog_settings_t dialog_settings;

// Colour roles; each is a curses attribute.
enum dialog_role {
    ROLE_SCREEN, ROLE_SHADOW, ROLE_DIALOG, ROLE_TITLE, ROLE_BORDER,
    ROLE_BUTTON_ACTIVE, ROLE_BUTTON_INACTIVE, ROLE_BUTTON_KEY_ACTIVE,
    ROLE_BUTTON_KEY_INACTIVE, ROLE_BUTTON_LABEL_ACTIVE, ROLE_BUTTON_LABEL_INACTIVE,
    ROLE_INPUTBOX, ROLE_INPUTBOX_BORDER, ROLE_SEARCHBOX, ROLE_SEARCHBOX_TITLE,
    ROLE_SEARCHBOX_BORDER, ROLE_POSITION, ROLE_MENUBOX, ROLE_MENUBOX_BORDER,
    ROLE_ITEM, ROLE_ITEM_SELECTED, ROLE_TAG, ROLE_TAG_SELECTED, ROLE_TAG_KEY,
    ROLE_TAG_KEY_SELECTED, ROLE_CHECK, ROLE_CHECK_SELECTED, ROLE_UARROW,
    ROLE_DARROW, ROLE_ITEM_HELP,
    DIALOG_ROLE_COUNT
};
extern chtype dialog_attributes[DIALOG_ROLE_COUNT];
// The attribute a role has on a terminal without colours.
chtype dialog_mono_attribute(int role);

// Button label sets (null-terminated).
extern const char *const dialog_ok_labels[];
extern const char *const dialog_ok_cancel_labels[];
extern const char *const dialog_yes_no_labels[];
extern const char *const dialog_exit_labels[];

// Keys beyond curses' own: a click in mouse region n arrives as this + n.
constexpr int DIALOG_MOUSE_KEY = 512;
constexpr int DIALOG_KEY_ESC = 27;

// ---- Layout arithmetic (no terminal needed) ----

// Column of a centred box of that width (its shadow counted in).
int dialog_layout_left(int screen_cols, int width);
int dialog_layout_top(int screen_lines, int height);
// Clamps a requested size to the screen: a width beyond it also adds a row.
void dialog_layout_clamp(int screen_lines, int screen_cols, int *height, int *width);
// Start column of a title on the top frame row.
int dialog_title_column(int window_width, int title_length);
// Width of every button of a label set.
int dialog_button_width(const char *const *labels);
// Start columns of a horizontal button row; answers how many fit within the
// limit (columns of the ones that do not fit are not written).
int dialog_button_columns(const char *const *labels, int column, int limit, int *columns);
// Index of the label whose hot key (its first upper-case letter) is key, or -1.
int button_for_key(int key, const char *const *labels);
// Cells of the gauge bar shown reversed for a percentage.
int dialog_gauge_cells(int percent, int width);
// Lines and widest line of a text wrapped into width columns.
int dialog_measure_wrapped(const char *text, int width, int *widest);

// Columns of a list row: mark, tag and item text, and the widths they keep.
struct dialog_list_columns {
    int tag_width;
    int item_width;
    int mark_column;  // check list only
    int tag_column;
    int item_column;
};
dialog_list_columns dialog_list_layout(int list_width, int widest_tag, int widest_item,
                                       int is_menu);

// ---- Screen ----

int dialog_screen_init();
void dialog_screen_end();
int dialog_screen_is_open();
void dialog_clear();
int box_left(int width);
int box_top(int height);

WINDOW *new_dialog_window(int height, int width, int top, int left);
WINDOW *new_dialog_subwindow(WINDOW *parent, int height, int width, int top, int left);
void delete_dialog_window(WINDOW *window);

void draw_dialog_box(WINDOW *window, int top, int left, int height, int width, chtype inner,
                     chtype frame);
void draw_dialog_shadow(WINDOW *window, int top, int left, int height, int width);
void draw_dialog_title(WINDOW *window, const char *title);
void draw_bottom_separator(WINDOW *window);
// Prints text wrapped inside a box; without a window only measures. Answers
// the number of lines; widest (when given) receives the widest line.
int print_wrapped(WINDOW *window, const char *text, int height, int width,
                  int *widest = nullptr);
void auto_size_box(const char *title, const char *text, int *height, int *width, int extra,
                   int min_width);
void auto_sizefile(const char *title, const char *path, int *height, int *width, int extra,
                   int min_width);
void draw_buttons(WINDOW *window, int row, int column, const char *const *labels, int selected,
                  int vertical, int limit);
void draw_scroll_arrows(WINDOW *window, int up, int down, int column, int top_row,
                        int bottom_row);
void show_item_help(const char *text);
int read_dialog_key(WINDOW *window);
void add_mouse_region(int top, int left, int height, int width, int code);
void set_mouse_origin(int left, int top);
// Closes the screen, reports the message and leaves through the installer's
// abort path (which undoes what was installed); never returns.
[[noreturn]] void exit_with_error(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// ---- Widgets ----

int dialog_checklist(const char *title, const char *prompt, int height, int width,
                     int list_height, int item_count, const char *const *items, int mode,
                     int *result);
int dialog_menubox(const char *title, const char *prompt, int height, int width,
                   int menu_height, int item_count, const char *const *items);
int dialog_textbox(const char *title, const char *path, int height, int width);
int dialog_inputbox(const char *title, const char *prompt, int height, int width,
                    const char *init, int hidden);
int dialog_msgbox(const char *title, const char *text, int height, int width, int pause);
int dialog_yesno(const char *title, const char *text, int height, int width, int start_no);
void dialog_gauge_begin(int height, int width);
void dialog_gauge(const char *title, const char *text, int percent);
void dialog_gauge_end();
// One key applied to an edited line (at most DIALOG_INPUT_MAX characters);
// 1 when the field must be redrawn. Flashes when the text is full.
int edit_input_line(char *text, int *position, int key, int force);

// ---- The file viewer's reading side (no terminal needed) ----
//
// A viewed file is read in blocks and addressed by byte positions of the
// starts of shown lines, so files of any size are paged in small memory and
// paging back lands on the same lines as paging forward.
constexpr int DIALOG_TEXT_BLOCK = 10240;
constexpr int DIALOG_TEXT_LINE_MAX = 2048;  // longer lines are cut here

struct dialog_text_file {
    FILE *file = nullptr;
    int64_t size = 0;
    int64_t block_start = 0;  // file position of buffer[0]
    int fill = 0;
    int64_t wrap = 0;         // break lines longer than this; 0 keeps them whole
    char buffer[DIALOG_TEXT_BLOCK];
};

// 0 when open; -1 when the file cannot be opened. A read or seek failure
// later leaves through the library's error exit.
int dialog_text_open(dialog_text_file *text, const char *path, int wrap_width);
void dialog_text_close(dialog_text_file *text);
// Reads the line starting at offset into line (at most DIALOG_TEXT_LINE_MAX
// bytes, NULs kept; length receives the count); answers the next line's
// offset, or the file size when there is none.
int64_t dialog_text_line(dialog_text_file *text, int64_t offset, char *line, int *length);
// Start of the line before the one starting at offset (0 at the start).
int64_t dialog_text_previous(dialog_text_file *text, int64_t offset);
// Percentage of the file before a position; 100 for an empty file.
int dialog_text_percent(const dialog_text_file *text, int64_t position);
