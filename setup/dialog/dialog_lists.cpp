// The list widgets of the text dialog library: the check list (also a
// radio list) and the menu box. Both share one layout and one set of moving
// keys; the caller's item array is only read.

#include "dialog.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>

namespace {

// Carries the state of one running list: run_list fills it, and the moving and drawing helpers
// work on it. The current item is scroll + choice, and the helpers keep choice below list_height
// and, while there are items, the sum below count.
struct list_view {
    // One flat array of count * fields pointers. For a menu with help texts fields is 3, so item 2
    // has its tag at index 6, its text at 7 and its help at 8.
    const char *const *items;
    int count;
    int fields;  // texts per item
    bool menu;
    int mode;    // check list: 1 check, 0 radio
    // Allocated for a check or radio list, with 1 for a marked item; it stays null for a menu,
    // whose rows are drawn without marks.
    int *states;
    WINDOW *window;
    WINDOW *list;
    int list_height;
    int list_width;
    int list_top;  // row of the list area in the box
    dialog_list_columns cols;
    int scroll;  // first visible item
    int choice;  // row of the current item among the visible ones

    const char *tag(int i) const { return items[i * fields]; }
    const char *text(int i) const { return items[i * fields + 1]; }
    const char *help(int i) const
    {
        // The help text is the last of an item's texts. Without help texts fields equals this
        // index and the answer is null, so the next item's tag is not taken for help.
        int at = menu ? 2 : 3;
        return fields > at ? items[i * fields + at] : nullptr;
    }
    int current() const { return scroll + choice; }
};

const char *safe(const char *text)
{
    return text ? text : "";
}

int text_width(const char *text)
{
    return static_cast<int>(strlen(safe(text)));
}

void put_cut(WINDOW *window, const char *text, int room, chtype attr)
{
    // A room of zero or less draws nothing. Control characters become blanks, since waddch would
    // act on a tab or line feed and move the cursor off its place.
    for (int i = 0; i < room && text[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        waddch(window, (c < 32 || c == 127 ? ' ' : c) | attr);
    }
}

void draw_row(list_view &v, int item, int row, bool current)
{
    WINDOW *w = v.list;
    chtype area = dialog_attributes[ROLE_MENUBOX];
    wmove(w, row, 0);
    // The whole row is blanked first, so nothing of the item shown here before a scroll stays
    // behind.
    for (int x = 0; x < v.list_width; ++x)
        waddch(w, ' ' | area);
    if (item >= v.count)
        return;
    if (!v.menu) {
        chtype mark = dialog_attributes[current ? ROLE_CHECK_SELECTED : ROLE_CHECK];
        wmove(w, row, v.cols.mark_column);
        char box[4] = {v.mode ? '[' : '(', v.states[item] ? 'X' : ' ', v.mode ? ']' : ')', 0};
        put_cut(w, box, 3, mark);
    }
    const char *tag = safe(v.tag(item));
    wmove(w, row, v.cols.tag_column);
    if (tag[0] && v.cols.tag_width > 0) {
        // The first character has the key colour because handle_move jumps to an item by it.
        put_cut(w, tag, 1, dialog_attributes[current ? ROLE_TAG_KEY_SELECTED : ROLE_TAG_KEY]);
        put_cut(w, tag + 1, v.cols.tag_width - 1,
                dialog_attributes[current ? ROLE_TAG_SELECTED : ROLE_TAG]);
    }
    wmove(w, row, v.cols.item_column);
    put_cut(w, safe(v.text(item)), v.list_width - v.cols.item_column,
            dialog_attributes[current ? ROLE_ITEM_SELECTED : ROLE_ITEM]);
    // A missing help text passes as an empty one, which wipes the help of the item that was
    // current before.
    if (current && dialog_settings.item_help_line)
        show_item_help(safe(v.help(item)));
}

void draw_list(list_view &v)
{
    for (int row = 0; row < v.list_height; ++row)
        draw_row(v, v.scroll + row, row, row == v.choice);
    // Only staged here. The call below refreshes the box, and the list is refreshed after it so
    // that the terminal cursor ends up in the list.
    wnoutrefresh(v.list);
    draw_scroll_arrows(v.window, v.scroll > 0, v.scroll + v.list_height < v.count,
                       3 + v.cols.mark_column, v.list_top - 1, v.list_top + v.list_height);
    // The cursor rests on the current row.
    wmove(v.list, v.choice, v.cols.mark_column + (v.menu ? 0 : 1));
    wrefresh(v.list);
}

void move_to(list_view &v, int item)
{
    // Without this test the upper limit below would turn the target of an empty list into -1.
    if (v.count == 0)
        return;
    if (item < 0)
        item = 0;
    if (item > v.count - 1)
        item = v.count - 1;
    // Scrolls no further than needed. With 5 rows and scroll 0, item 3 just sets choice to 3,
    // while item 7 gives scroll 3 and choice 4 and so shows on the last row.
    if (item >= v.scroll && item < v.scroll + v.list_height) {
        v.choice = item - v.scroll;
    } else if (item < v.scroll) {
        v.scroll = item;
        v.choice = 0;
    } else {
        v.scroll = item - v.list_height + 1;
        v.choice = v.list_height - 1;
    }
}

// Moving keys shared by both lists; true when the key was one of them.
bool handle_move(list_view &v, int key)
{
    int cur = v.current();
    if (key > ' ' && key < 128 && isprint(key) && !isdigit(key) && key != '+' && key != '-') {
        int lower = tolower(key);
        // Starts behind the current item and wraps round, so pressing a letter again walks through
        // the items that begin with it; the current item is tried last.
        for (int step = 1; step <= v.count; ++step) {
            int i = (cur + step) % v.count;
            const char *tag = safe(v.tag(i));
            if (tag[0] && tolower(static_cast<unsigned char>(tag[0])) == lower) {
                move_to(v, i);
                return true;
            }
        }
        return false;
    }
    // A digit picks a visible row, not an item number: with scroll 10, the key 3 goes to item
    // index 12. A digit past the shown items moves nothing but still counts as handled.
    if (key >= '1' && key <= '9') {
        int row = key - '1';
        if (row < v.list_height && v.scroll + row < v.count)
            v.choice = row;
        return true;
    }
    switch (key) {
    case '+':
    case KEY_DOWN:
        if (cur < v.count - 1)
            move_to(v, cur + 1);
        return true;
    case '-':
    case KEY_UP:
        if (cur > 0)
            move_to(v, cur - 1);
        return true;
    case KEY_HOME:
        v.scroll = 0;
        v.choice = 0;
        return true;
    case KEY_NPAGE:
        move_to(v, cur + v.list_height);
        return true;
    case KEY_PPAGE:
        move_to(v, cur - v.list_height);
        return true;
    case KEY_END:
    case KEY_C1:
        move_to(v, v.count - 1);
        return true;
    default:
        return false;
    }
}

int run_list(const char *title, const char *prompt, int height, int width, int list_height,
             int item_count, const char *const *items, bool menu, int mode, int *result)
{
    list_view v{};
    v.items = items;
    v.count = items && item_count > 0 ? item_count : 0;
    v.menu = menu;
    v.mode = mode;
    // The caller's array has to be laid out to match item_help_line, which adds one pointer to
    // each item.
    v.fields = (menu ? 2 : 3) + (dialog_settings.item_help_line ? 1 : 0);

    int widest_tag = 0, widest_text = 0;
    for (int i = 0; i < v.count; ++i) {
        if (text_width(v.tag(i)) > widest_tag)
            widest_tag = text_width(v.tag(i));
        if (text_width(v.text(i)) > widest_text)
            widest_text = text_width(v.text(i));
    }
    std::string prompt_copy = safe(prompt);
    int min_width = widest_tag + widest_text + 10;
    if (list_height > 0 || min_width < 26)
        min_width = 26;
    auto_size_box(title, prompt_copy.c_str(), &height, &width, list_height > 0 ? list_height + 4 : 4,
                  min_width);

    if (!menu) {
        v.states = new (std::nothrow) int[v.count > 0 ? v.count : 1];
        if (!v.states)
            exit_with_error("Can't allocate memory in dialog_checklist().");
        // In a radio list whose items ask for on, off, on, the states become 1, 0, 0.
        bool marked = false;
        for (int i = 0; i < v.count; ++i) {
            v.states[i] = strcasecmp(safe(items[i * v.fields + 2]), "on") == 0 ? 1 : 0;
            // A radio list has one mark at most: the first item asked for.
            if (mode == 0 && v.states[i]) {
                v.states[i] = marked ? 0 : 1;
                marked = true;
            }
        }
    }

    WINDOW *window = new_dialog_window(height, width, box_top(height), box_left(width));
    v.window = window;
    draw_dialog_box(window, 0, 0, height, width, dialog_attributes[ROLE_DIALOG],
                    dialog_attributes[ROLE_BORDER]);
    draw_bottom_separator(window);
    draw_dialog_title(window, title);
    wattrset(window, dialog_attributes[ROLE_DIALOG]);
    int prompt_lines = print_wrapped(window, prompt_copy.c_str(), height, width);
    if (prompt_lines > height - 2)
        prompt_lines = height - 2;

    // Whatever was asked for, the list keeps to the rows the box has left
    // and scrolls through the rest.
    int room = height - 6 - prompt_lines;
    // The 6 rows taken off are the borders of the box, the two frame rows of the list, the
    // separator and the buttons. A box 13 high with a prompt of 2 lines leaves 5.
    if (list_height <= 0)
        list_height = v.count;
    if (list_height > room)
        list_height = room;
    if (list_height < 1)
        list_height = 1;
    v.list_height = list_height;
    // Each side gives up three columns: the box border, a blank one and the list frame.
    v.list_width = width - 6 < 1 ? 1 : width - 6;
    v.list_top = prompt_lines + 2;
    draw_dialog_box(window, v.list_top - 1, 2, list_height + 2, width - 4,
                    dialog_attributes[ROLE_MENUBOX], dialog_attributes[ROLE_MENUBOX_BORDER]);
    v.list = new_dialog_subwindow(window, list_height, v.list_width, v.list_top, 3);
    keypad(v.list, TRUE);
    v.cols = dialog_list_layout(v.list_width, widest_tag, widest_text, menu);

    if (menu && dialog_settings.preselected_item) {
        for (int i = 0; i < v.count; ++i) {
            if (strcmp(safe(v.tag(i)), dialog_settings.preselected_item) == 0) {
                if (i >= list_height) {
                    v.scroll = i - list_height + 1;
                    v.choice = list_height - 1;
                } else {
                    v.choice = i;
                }
                break;
            }
        }
    }

    int button = 0;
    draw_buttons(window, height - 2, 0, dialog_ok_cancel_labels, button, 0, width);
    wnoutrefresh(window);
    draw_list(v);

    int answer;
    for (;;) {
        int key = read_dialog_key(v.list);
        // Moving keys are tested first, so a letter, digit or sign that moves the list never
        // reaches the tests below.
        if (handle_move(v, key)) {
            draw_list(v);
            continue;
        }
        if (key == ' ' && !menu) {
            if (v.count > 0) {
                int cur = v.current();
                // A space on the marked item of a radio list changes nothing, so its mark can move
                // to another item but not be taken away.
                if (mode) {
                    v.states[cur] = !v.states[cur];
                } else if (!v.states[cur]) {
                    for (int i = 0; i < v.count; ++i)
                        v.states[i] = 0;
                    v.states[cur] = 1;
                }
                draw_list(v);
            }
            continue;
        }
        if (key == 9 || key == KEY_LEFT || key == KEY_RIGHT ||
            (menu && (key == ' ' || key == KEY_BTAB))) {
            button = 1 - button;
            draw_buttons(window, height - 2, 0, dialog_ok_cancel_labels, button, 0, width);
            wnoutrefresh(window);
            draw_list(v);
            continue;
        }
        if (key == 10) {
            // A menu answers the item index for OK, and -2 for Cancel or an empty list. A check
            // list answers the button, 0 for OK and 1 for Cancel.
            if (menu)
                answer = button == 0 ? (v.count > 0 ? v.current() : -2) : -2;
            else
                answer = button;
            break;
        }
        if (key == DIALOG_KEY_ESC) {
            answer = -1;
            break;
        }
        // draw_buttons registers the two buttons under codes 0 and 1, so a click answers like
        // Enter on that button.
        if (!menu && (key == DIALOG_MOUSE_KEY || key == DIALOG_MOUSE_KEY + 1)) {
            answer = key - DIALOG_MOUSE_KEY;
            break;
        }
    }
    // The list shares the cells of the box, and curses wants a sub-window deleted before its
    // parent.
    delwin(v.list);
    delete_dialog_window(window);
    if (!menu) {
        // The caller's array is written on OK alone and needs room for every item; after any other
        // answer it is as it was.
        if (answer == 0 && result)
            for (int i = 0; i < v.count; ++i)
                result[i] = v.states[i];
        delete[] v.states;
    }
    return answer;
}

}  // namespace

int dialog_checklist(const char *title, const char *prompt, int height, int width,
                     int list_height, int item_count, const char *const *items, int mode,
                     int *result)
{
    return run_list(title, prompt, height, width, list_height, item_count, items, false,
                    mode, result);
}

int dialog_menubox(const char *title, const char *prompt, int height, int width,
                   int menu_height, int item_count, const char *const *items)
{
    return run_list(title, prompt, height, width, menu_height, item_count, items, true, 0,
                    nullptr);
}
