// The single-purpose boxes of the text dialog library: the input box with
// its line editor, the message box, the yes/no box and the progress gauge.

#include "dialog.h"

#include <cstring>
#include <string>

namespace {

// Code of the input field's mouse region; buttons use their indexes.
constexpr int FIELD_REGION = 'i';

// Null while no gauge is shown; dialog_gauge and dialog_gauge_end then do nothing. The two sizes
// below are the clamped ones and are valid together with this window.
WINDOW *g_gauge = nullptr;
int g_gauge_height = 0;
int g_gauge_width = 0;

// Builds the common part of the input, message and yes/no boxes. The caller owns the window and
// must hand it to delete_dialog_window. Nothing is refreshed here, so the caller can add its
// buttons or field and show all at once.
WINDOW *open_box(const char *title, const char *text, int height, int width,
                 bool separator)
{
    WINDOW *window = new_dialog_window(height, width, box_top(height), box_left(width));
    draw_dialog_box(window, 0, 0, height, width, dialog_attributes[ROLE_DIALOG],
                    dialog_attributes[ROLE_BORDER]);
    if (separator)
        draw_bottom_separator(window);
    draw_dialog_title(window, title);
    wattrset(window, dialog_attributes[ROLE_DIALOG]);
    print_wrapped(window, text, height, width);
    return window;
}

void draw_field(WINDOW *window, int row, int width, const char *text, int position,
                int hidden)
{
    // The field's frame takes columns 2 and width - 3, which leaves width - 6 cells starting at
    // column 3.
    int field = width - 6;
    if (field < 1)
        field = 1;
    // Scrolls so that the cursor stays in view. With width 26 the field has 20 cells; at position
    // 25 the first shown character is number 6 and the cursor lands in column 3 + 25 - 6 = 22, the
    // last cell.
    int first = position - (field - 1);
    if (first < 0)
        first = 0;
    // Hidden text is not drawn at all, not even as asterisks; just the cursor moves.
    if (!hidden) {
        int length = static_cast<int>(strlen(text));
        wattrset(window, dialog_attributes[ROLE_INPUTBOX]);
        wmove(window, row, 3);
        for (int i = 0; i < field; ++i) {
            int at = first + i;
            // The unsigned type keeps characters above 127 from turning negative and spilling into
            // the attribute bits of the cell. Cells past the end get blanks, which wipes what a
            // longer text left behind.
            unsigned char c = at < length ? static_cast<unsigned char>(text[at]) : ' ';
            // Control characters never reach the text; anything odd shows as a blank.
            waddch(window, (c < 32 || c == 127 ? ' ' : c) | dialog_attributes[ROLE_INPUTBOX]);
        }
    }
    wmove(window, row, 3 + position - first);
    wrefresh(window);
}

}  // namespace

// A result of 1 also means the key was used up, while 0 lets dialog_inputbox treat it as a
// navigation key. Left and Right are used up even at the ends of the text, so they do not leave
// the field.
int edit_input_line(char *text, int *position, int key, int force)
{
    if (key == 0)
        return force;
    int length = static_cast<int>(strlen(text));
    // The position is brought into 0..length first, since the moves below compute their byte
    // counts from it.
    if (*position < 0)
        *position = 0;
    if (*position > length)
        *position = length;
    int pos = *position;
    switch (key) {
    case 8:
    case KEY_BACKSPACE:
        if (pos > 0) {
            // The count includes the terminator. In "abcd" with the cursor at 2, the three bytes
            // "cd" and NUL move to index 1, giving "acd" with the cursor at 1.
            memmove(text + pos - 1, text + pos, static_cast<size_t>(length - pos + 1));
            *position = pos - 1;
        }
        return 1;
    case 127:
    case KEY_DC:
        if (length == 0)
            return 1;
        // At the end of the text Delete takes the last character: "abc" at 3 becomes "ab" with the
        // cursor at 2.
        if (pos >= length)
            pos = length - 1;
        memmove(text + pos, text + pos + 1, static_cast<size_t>(length - pos));
        if (*position > length - 1)
            *position = length - 1;
        return 1;
    case 21:  // Control-U
        text[0] = '\0';
        *position = 0;
        return 1;
    case KEY_LEFT:
        if (pos > 0)
            *position = pos - 1;
        return 1;
    case KEY_RIGHT:
        if (pos < length)
            *position = pos + 1;
        return 1;
    default:
        break;
    }
    // Turns away Tab, Enter and Escape, which lie below 32, and curses and mouse codes, which lie
    // above 255.
    if (key < 32 || key > 255)
        return 0;
    // The buffer has one byte more than this limit, for the terminator. The screen test lets the
    // editor run without a terminal; the key is used up although nothing is inserted.
    if (length >= DIALOG_INPUT_MAX) {
        if (dialog_screen_is_open())
            flash();
        return 1;
    }
    // Opens a gap at the cursor, moving the terminator along with the rest of the text.
    memmove(text + pos + 1, text + pos, static_cast<size_t>(length - pos + 1));
    text[pos] = static_cast<char>(key);
    *position = pos + 1;
    return 1;
}

int dialog_inputbox(const char *title, const char *prompt, int height, int width,
                    const char *init, int hidden)
{
    std::string text = prompt ? prompt : "";
    // Seven more than the initial text leaves one cell for the cursor behind it: 30 characters ask
    // for width 37, whose field has 31 cells. Short texts ask for 26, and the screen width less 2
    // is the upper bound.
    int min_width = init ? static_cast<int>(strlen(init)) + 7 : 0;
    if (min_width < 26)
        min_width = 26;
    if (min_width > COLS - 2)
        min_width = COLS - 2;
    auto_size_box(title, text.c_str(), &height, &width, 5, min_width);
    WINDOW *window = open_box(title, text.c_str(), height, width, true);

    // The three-row field frame takes rows height - 6 to height - 4, above the buttons on row
    // height - 2. On a very low box it stays below the top frame row.
    int box_y = height - 6 < 1 ? 1 : height - 6;
    draw_dialog_box(window, box_y, 2, 3, width - 4, dialog_attributes[ROLE_BORDER],
                    dialog_attributes[ROLE_DIALOG]);
    // The region is given in window coordinates, so the window's place on the screen is set as the
    // origin first.
    set_mouse_origin(getbegx(window), getbegy(window));
    add_mouse_region(box_y, 2, 3, width - 4, FIELD_REGION);

    // The text is edited directly in the shared settings, where the caller finds it afterwards. It
    // is not restored on cancel, and the next input box overwrites it.
    char *input = dialog_settings.input_text;
    input[0] = '\0';
    if (init) {
        strncpy(input, init, DIALOG_INPUT_MAX);
        // strncpy adds no terminator when the initial text fills the limit; longer texts are cut
        // to 2048 characters.
        input[DIALOG_INPUT_MAX] = '\0';
    }
    // The cursor starts after the text, so typing adds to it and Backspace
    // takes from its end.
    int position = static_cast<int>(strlen(input));
    int focus = -1;  // -1 the field, 0 OK, 1 Cancel
    // OK is shown as selected while the field has the focus, because Enter in the field accepts.
    draw_buttons(window, height - 2, 0, dialog_ok_cancel_labels, focus < 0 ? 0 : focus, 0, width);
    draw_field(window, box_y + 1, width, input, position, hidden);

    int result;
    for (;;) {
        int key = read_dialog_key(window);
        // The editor sees the key first while the field has the focus, so letters that are also
        // button hot keys, and spaces, are typed as text.
        if (focus == -1 && edit_input_line(input, &position, key, 0)) {
            draw_field(window, box_y + 1, width, input, position, hidden);
            continue;
        }
        // Hot keys count once a button has the focus.
        int button = focus == -1 ? -1 : button_for_key(key, dialog_ok_cancel_labels);
        if (button >= 0) {
            result = button == 0 ? 0 : -1;
            break;
        }
        bool moved = true;
        switch (key) {
        case 9:
        case KEY_DOWN:
        case KEY_RIGHT:
            // Cycles field, OK, Cancel and back to the field; the branch below runs the same ring
            // backwards.
            focus = focus == 1 ? -1 : focus + 1;
            break;
        case KEY_UP:
        case KEY_LEFT:
        case KEY_BTAB:
            focus = focus == -1 ? 1 : focus - 1;
            break;
        case DIALOG_MOUSE_KEY + FIELD_REGION:
            focus = -1;
            break;
        default:
            moved = false;
        }
        if (moved) {
            draw_buttons(window, height - 2, 0, dialog_ok_cancel_labels, focus < 0 ? 0 : focus,
                         0, width);
            // draw_field comes last because it puts the cursor back into the field and refreshes
            // the window itself.
            if (focus == -1)
                draw_field(window, box_y + 1, width, input, position, hidden);
            else
                wrefresh(window);
            continue;
        }
        if (key == DIALOG_MOUSE_KEY + 0 || key == DIALOG_MOUSE_KEY + 1) {
            result = key == DIALOG_MOUSE_KEY ? 0 : -1;
            break;
        }
        if (key == 10 || (key == ' ' && focus != -1)) {
            // Enter in the field or on OK gives 0; on Cancel it gives -1.
            result = focus == 1 ? -1 : 0;
            break;
        }
        if (key == DIALOG_KEY_ESC) {
            result = -1;
            break;
        }
    }
    delete_dialog_window(window);
    return result;
}

// Without pause the box is drawn, its window is released at once and 0 is returned without reading
// a key. With pause, Enter and Space give 0 and Escape gives -1.
int dialog_msgbox(const char *title, const char *text, int height, int width, int pause)
{
    std::string copy = text ? text : "";
    auto_size_box(title, copy.c_str(), &height, &width, pause ? 2 : 0, pause ? 12 : 0);
    WINDOW *window = nullptr;
    // The lambda stores the new window in the captured variable, so an old one must be deleted
    // before it is called again.
    auto draw = [&]() {
        window = open_box(title, copy.c_str(), height, width, pause != 0);
        if (pause)
            draw_buttons(window, height - 2, 0, dialog_ok_labels, 0, 0, width);
        wrefresh(window);
    };
    draw();
    int key = 0;
    if (pause) {
        for (;;) {
            key = read_dialog_key(window);
            if (key == 10 || key == DIALOG_KEY_ESC || key == ' ')
                break;
            // After a resize the box is rebuilt on a cleared screen. The clamp starts from the
            // current size, not from the one first requested.
            if (key == KEY_RESIZE) {
                delete_dialog_window(window);
                dialog_clear();
                dialog_layout_clamp(LINES, COLS, &height, &width);
                draw();
            }
        }
    }
    delete_dialog_window(window);
    return key == DIALOG_KEY_ESC ? -1 : 0;
}

// Answers the button's index, 0 for yes and 1 for no, or -1 for Escape. Callers must not read the
// result as a truth value: yes is the zero.
int dialog_yesno(const char *title, const char *text, int height, int width, int start_no)
{
    std::string copy = text ? text : "";
    auto_size_box(title, copy.c_str(), &height, &width, 2, 25);
    int selected = start_no ? 1 : 0;
    WINDOW *window = nullptr;
    auto draw = [&]() {
        window = open_box(title, copy.c_str(), height, width, true);
        draw_buttons(window, height - 2, 0, dialog_yes_no_labels, selected, 0, width);
        wrefresh(window);
    };
    draw();
    int result;
    for (;;) {
        int key = read_dialog_key(window);
        // Hot keys answer at once, whichever button is selected.
        int button = button_for_key(key, dialog_yes_no_labels);
        if (button >= 0) {
            result = button;
            break;
        }
        if (key == DIALOG_MOUSE_KEY + 0 || key == DIALOG_MOUSE_KEY + 1) {
            result = key - DIALOG_MOUSE_KEY;
            break;
        }
        if (key == 9 || key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT ||
            key == KEY_RIGHT || key == KEY_BTAB) {
            // With two buttons, forwards and backwards are the same step, so all these keys simply
            // swap the selection.
            selected = 1 - selected;
            draw_buttons(window, height - 2, 0, dialog_yes_no_labels, selected, 0, width);
            wrefresh(window);
        } else if (key == 10 || key == ' ') {
            result = selected;
            break;
        } else if (key == DIALOG_KEY_ESC) {
            result = -1;
            break;
        } else if (key == KEY_RESIZE) {
            delete_dialog_window(window);
            dialog_clear();
            dialog_layout_clamp(LINES, COLS, &height, &width);
            // The selection is captured by reference, so the rebuilt box keeps the user's current
            // choice.
            draw();
        }
    }
    delete_dialog_window(window);
    return result;
}

void dialog_gauge_begin(int height, int width)
{
    // Ends a gauge still open, so there is at most one and its window is not lost. The contents
    // appear with the first dialog_gauge call.
    dialog_gauge_end();
    dialog_layout_clamp(LINES, COLS, &height, &width);
    int left = (COLS - width) / 2, top = (LINES - height) / 2;
    g_gauge = new_dialog_window(height, width, top < 0 ? 0 : top, left < 0 ? 0 : left);
    g_gauge_height = height;
    g_gauge_width = width;
}

// Redraws the whole box on each call, so title and text may change between steps. Percentages
// outside 0..100 are clamped.
void dialog_gauge(const char *title, const char *text, int percent)
{
    if (!g_gauge)
        return;
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    int height = g_gauge_height, width = g_gauge_width;
    WINDOW *window = g_gauge;
    werase(window);
    draw_dialog_box(window, 0, 0, height, width, dialog_attributes[ROLE_DIALOG],
                    dialog_attributes[ROLE_BORDER]);
    draw_dialog_title(window, title);
    wattrset(window, dialog_attributes[ROLE_DIALOG]);
    print_wrapped(window, text, height, width - 2);
    // The bar's frame spans columns 3 to width - 4, leaving columns 4 to width - 5 on row height -
    // 3 for the bar.
    draw_dialog_box(window, height - 4, 3, 3, width - 6, dialog_attributes[ROLE_DIALOG],
                    dialog_attributes[ROLE_BORDER]);
    chtype bar = dialog_attributes[ROLE_TITLE];
    int row = height - 3;
    for (int x = 4; x <= width - 5; ++x)
        mvwaddch(window, row, x, ' ' | bar);
    wattrset(window, bar);
    // The number is written before the filled part is coloured, because the loop below reads back
    // the characters already in the window.
    mvwprintw(window, row, width / 2 - 2, "%3d%%", percent);
    int cells = dialog_gauge_cells(percent, width);
    for (int i = 0; i < cells; ++i) {
        chtype ch = mvwinch(window, row, 4 + i);
        // Keeps the character and flips the reverse attribute. At width 60 the number takes
        // columns 28 to 31; with 26 filled cells, columns 4 to 29 are flipped, so the number stays
        // readable on both sides of the bar's edge.
        mvwaddch(window, row, 4 + i, (ch & A_CHARTEXT) | (bar ^ A_REVERSE));
    }
    wattrset(window, dialog_attributes[ROLE_DIALOG]);
    wrefresh(window);
}

void dialog_gauge_end()
{
    if (!g_gauge)
        return;
    WINDOW *window = g_gauge;
    // Cleared before the window is deleted, so the global does not point to a dead window. A
    // repeated call does nothing.
    g_gauge = nullptr;
    delete_dialog_window(window);
}
