// The text dialog library's file viewer: a framed box that pages, scrolls
// and searches through a text file read block by block.

#include "dialog.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Shows a text file in a framed curses box and lets the user page, scroll and search it. Positions
// are byte offsets into the file: byte_at serves single bytes from one buffered block, and
// dialog_text_line and dialog_text_previous build on it to step one shown line forward or back.
// dialog_textbox keeps the offset of the top line in a viewer and changes it per key; draw_page
// then works out the page end and the two edge flags by which the next key is judged.
constexpr int HALF_BLOCK = DIALOG_TEXT_BLOCK / 2;
constexpr int SEARCH_MAX = DIALOG_INPUT_MAX;

// Loads the block that holds position. Reading backwards starts half a block
// before it, so walking back over lines does not reload at every byte.
void read_high(dialog_text_file *text, int64_t position, bool backwards)
{
    int64_t start = position;
    if (backwards)
        start = position > HALF_BLOCK ? position - HALF_BLOCK : 0;
    if (fseeko(text->file, static_cast<off_t>(start), SEEK_SET) != 0)
        exit_with_error("Cannot set file position to %ld", static_cast<long>(start));
    // A short count is normal near the end of the file, so ferror is asked for failures rather
    // than the count.
    size_t got = fread(text->buffer, 1, sizeof text->buffer, text->file);
    if (ferror(text->file))
        exit_with_error("Error reading file");
    text->block_start = start;
    text->fill = static_cast<int>(got);
}

// The byte at position (which lies before the file size).
int byte_at(dialog_text_file *text, int64_t position, bool backwards)
{
    // The block covers block_start up to, but not including, block_start + fill: with 100 and 50,
    // bytes 100 to 149 need no read. A fill of 0 makes every position a miss.
    if (position < text->block_start || position >= text->block_start + text->fill) {
        read_high(text, position, backwards);
        // The file shrank under us: treat the rest as missing.
        if (position >= text->block_start + text->fill)
            return '\n';
    }
    return static_cast<unsigned char>(text->buffer[position - text->block_start]);
}

}  // namespace

// Returns -1 only when the file cannot be opened; later failures go to exit_with_error. The size
// is taken once here and bounds the later walks, so text appended afterwards is not shown. A
// wrap_width of 0 or less turns line breaking off.
int dialog_text_open(dialog_text_file *text, const char *path, int wrap_width)
{
    text->file = fopen(path, "rb");
    if (!text->file)
        return -1;
    if (fseeko(text->file, 0, SEEK_END) != 0)
        exit_with_error("Cannot seek to end of file");
    off_t size = ftello(text->file);
    if (size < 0)
        exit_with_error("Cannot get file position");
    text->size = size;
    text->wrap = wrap_width > 0 ? wrap_width : 0;
    text->block_start = 0;
    text->fill = 0;
    read_high(text, 0, false);
    return 0;
}

void dialog_text_close(dialog_text_file *text)
{
    if (text->file)
        fclose(text->file);
    text->file = nullptr;
}

// Copies the shown line at offset into line and returns the offset where the next one starts. The
// line feed is consumed but not copied, and no terminating zero is written, so callers must use
// length.
int64_t dialog_text_line(dialog_text_file *text, int64_t offset, char *line, int *length)
{
    int count = 0;
    int64_t p = offset;
    int64_t limit = text->wrap > 0 ? text->wrap : INT64_MAX;
    int64_t taken = 0;
    while (p < text->size) {
        int c = byte_at(text, p, false);
        if (c == '\n') {
            ++p;
            break;
        }
        // A broken line that ends exactly at the width has taken its line
        // feed above, so no empty line is left behind.
        if (taken == limit)
            break;
        // Bytes that do not fit are dropped but still stepped over, so the returned offset stays
        // right for an overlong line.
        if (count < DIALOG_TEXT_LINE_MAX)
            line[count++] = static_cast<char>(c);
        ++taken;
        ++p;
    }
    *length = count;
    return p;
}

// Walks back to the line feed before the previous line, then, when wrapping, picks the last piece
// before offset. The breaks agree with dialog_text_line because both count the width from the
// start of the unbroken line.
int64_t dialog_text_previous(dialog_text_file *text, int64_t offset)
{
    if (offset <= 0)
        return 0;
    if (offset > text->size)
        offset = text->size;
    // The previous line ends at offset, or just before the line feed there.
    int64_t end = offset;
    if (byte_at(text, end - 1, true) == '\n')
        --end;
    int64_t start = end;
    while (start > 0 && byte_at(text, start - 1, true) != '\n')
        --start;
    if (text->wrap <= 0 || end - start <= 0)
        return start;
    // With a width of 10, a line of 25 bytes starting at 100 gives 100 + 24 / 10 * 10 = 120. The
    // minus one matters for exact multiples: 20 bytes give 110, not an empty piece at 120.
    return start + (end - start - 1) / text->wrap * text->wrap;
}

// Rounds down, so 199 of 200 bytes gives 99. An empty file counts as fully shown, which also
// avoids dividing by zero.
int dialog_text_percent(const dialog_text_file *text, int64_t position)
{
    if (text->size <= 0)
        return 100;
    if (position > text->size)
        position = text->size;
    return static_cast<int>(position * 100 / text->size);
}

namespace {

// State of one open viewer. page_end, begin_reached and end_reached describe the last drawn page,
// so they are out of date between a change of top and the next draw_page.
struct viewer {
    dialog_text_file text;
    WINDOW *window = nullptr;
    WINDOW *page = nullptr;
    int height = 0, width = 0;
    int page_height = 0, page_width = 0;
    int64_t top = 0;       // offset of the first shown line
    int64_t page_end = 0;  // offset after the last shown line
    int hscroll = 0;
    bool begin_reached = true;
    bool end_reached = false;
    char line[DIALOG_TEXT_LINE_MAX];
    char search[SEARCH_MAX + 1] = {};
    const char *title = nullptr;
};

// Tabs go to the next multiple of 8; other control bytes and bytes beyond
// ASCII show as "?" so that every byte takes one cell.
std::string shown_text(const char *line, int length)
{
    std::string out;
    for (int i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        // The blank is added before the test, so a tab always takes at least one cell: after "ab"
        // it adds six blanks, at column 8 it adds eight.
        if (c == '\t') {
            do
                out.push_back(' ');
            while (out.size() % 8 != 0);
        } else if (c < 32 || c >= 127) {
            out.push_back('?');
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Fills the whole row, so nothing of the previous page remains. Text starts at column 1 and the
// last column stays blank: a page 10 wide shows 8 characters.
void draw_line(viewer &v, int row, const char *line, int length)
{
    chtype attr = dialog_attributes[ROLE_DIALOG];
    std::string shown = shown_text(line, length);
    wmove(v.page, row, 0);
    waddch(v.page, ' ' | attr);
    int room = v.page_width - 2;
    int x = 1;
    for (int i = 0; i < room && v.hscroll + i < static_cast<int>(shown.size()); ++i, ++x)
        waddch(v.page, static_cast<unsigned char>(shown[static_cast<size_t>(v.hscroll + i)]) | attr);
    for (; x < v.page_width; ++x)
        waddch(v.page, ' ' | attr);
}

// Draws from top and blanks the rows past the end of the file. The key handling relies on the
// values set here, so this must run after a change of top.
void draw_page(viewer &v)
{
    int64_t p = v.top;
    for (int row = 0; row < v.page_height; ++row) {
        int length = 0;
        if (p < v.text.size) {
            p = dialog_text_line(&v.text, p, v.line, &length);
            draw_line(v, row, v.line, length);
        } else {
            draw_line(v, row, v.line, 0);
        }
    }
    v.page_end = p;
    v.begin_reached = v.top == 0;
    v.end_reached = p >= v.text.size;
    wnoutrefresh(v.page);
    wattrset(v.window, dialog_attributes[ROLE_POSITION]);
    mvwprintw(v.window, v.height - 3, v.width - 9, "(%3d%%)",
              dialog_text_percent(&v.text, v.page_end));
    wattrset(v.window, dialog_attributes[ROLE_DIALOG]);
    draw_buttons(v.window, v.height - 2, 0, dialog_exit_labels, 0, 0, v.width);
    wrefresh(v.window);
}

// Only queues its output; the draw_page that follows brings it to the terminal.
void draw_frame(viewer &v)
{
    draw_dialog_box(v.window, 0, 0, v.height, v.width, dialog_attributes[ROLE_DIALOG],
                    dialog_attributes[ROLE_BORDER]);
    draw_bottom_separator(v.window);
    draw_dialog_title(v.window, v.title);
    wnoutrefresh(v.window);
}

// Moves the top of the page back by count lines.
void back_lines(viewer &v, int count)
{
    for (int i = 0; i < count && v.top > 0; ++i)
        v.top = dialog_text_previous(&v.text, v.top);
}

// Compares bytes exactly, so case matters. An empty term matches nothing.
bool line_contains(const char *line, int length, const char *term)
{
    size_t n = strlen(term);
    if (n == 0 || static_cast<size_t>(length) < n)
        return false;
    return memmem(line, static_cast<size_t>(length), term, n) != nullptr;
}

// Asks for a search term in a small box over the page; false when cancelled.
bool ask_search_term(viewer &v)
{
    int box_y = (v.height - 3) / 2, box_x = (v.width - 30) / 2;
    if (box_y < 0)
        box_y = 0;
    if (box_x < 0)
        box_x = 0;
    draw_dialog_shadow(v.window, box_y, box_x, 3, 30);
    draw_dialog_box(v.window, box_y, box_x, 3, 30, dialog_attributes[ROLE_DIALOG],
                    dialog_attributes[ROLE_SEARCHBOX_BORDER]);
    wattrset(v.window, dialog_attributes[ROLE_SEARCHBOX_TITLE]);
    if (v.width - box_x - 11 > 0)
        mvwaddnstr(v.window, box_y, box_x + 11, " Search ", v.width - box_x - 11);
    char term[SEARCH_MAX + 1] = {};
    int position = 0;
    int result = 0;
    for (;;) {
        // Keeps the cursor inside the 28 cells of the field: at position 30 the first character
        // shown is 3, and the cursor lands on cell 27, the last one.
        int first = position - 27 < 0 ? 0 : position - 27;
        int length = static_cast<int>(strlen(term));
        wmove(v.window, box_y + 1, box_x + 1);
        for (int i = 0; i < 28; ++i) {
            unsigned char c = first + i < length ? static_cast<unsigned char>(term[first + i]) : ' ';
            waddch(v.window, (c < 32 || c >= 127 ? '?' : c) | dialog_attributes[ROLE_SEARCHBOX]);
        }
        wmove(v.window, box_y + 1, box_x + 1 + position - first);
        wrefresh(v.window);
        int key = read_dialog_key(v.window);
        if (key == DIALOG_KEY_ESC) {
            result = 0;
            break;
        }
        if (key == 10) {
            if (term[0]) {
                result = 1;
                break;
            }
            continue;
        }
        edit_input_line(term, &position, key, 0);
    }
    wattrset(v.window, dialog_attributes[ROLE_DIALOG]);
    // Copied only after Enter, so a cancelled box leaves the previous term in place for n and N.
    if (result)
        memcpy(v.search, term, sizeof term);
    return result != 0;
}

// Moves top to the nearest matching line in the given direction, or beeps and leaves top alone.
void search(viewer &v, bool forward)
{
    if ((forward && v.end_reached) || (!forward && v.begin_reached)) {
        beep();
        return;
    }
    int length = 0;
    if (forward) {
        // Skips the top line, so that repeating a search moves on from the match that was placed
        // there.
        int64_t p = dialog_text_line(&v.text, v.top, v.line, &length);
        while (p < v.text.size) {
            int64_t next = dialog_text_line(&v.text, p, v.line, &length);
            if (line_contains(v.line, length, v.search)) {
                v.top = p;
                return;
            }
            p = next;
        }
    } else {
        int64_t p = v.top;
        while (p > 0) {
            p = dialog_text_previous(&v.text, p);
            dialog_text_line(&v.text, p, v.line, &length);
            if (line_contains(v.line, length, v.search)) {
                v.top = p;
                return;
            }
        }
    }
    beep();
}

}  // namespace

// Runs until a key closes the viewer: 0 for Enter, E or the mouse key, -1 for Esc. Each key
// adjusts top or hscroll and decides through redraw whether the page is drawn again.
int dialog_textbox(const char *title, const char *path, int height, int width)
{
    auto_sizefile(title, path, &height, &width, 2, 12);
    viewer *v = new (std::nothrow) viewer;
    if (!v)
        exit_with_error("Can not allocate %ld bytes", static_cast<long>(sizeof(viewer)));
    v->title = title;
    v->height = height;
    v->width = width;
    // Broken lines leave room for the frame, the leading blank and a margin.
    int wrap = dialog_settings.cr_wrap ? width - 6 : 0;
    if (dialog_settings.cr_wrap && wrap < 1)
        wrap = 1;
    if (dialog_text_open(&v->text, path, wrap) != 0) {
        delete v;
        exit_with_error("Can't open input file %s", path);
    }
    // At height 24 the page takes rows 1 to 20, leaving row 21 for the position mark, 22 for the
    // buttons and 23 for the border.
    v->page_height = height - 4 < 1 ? 1 : height - 4;
    v->page_width = width - 2 < 1 ? 1 : width - 2;
    v->window = new_dialog_window(height, width, box_top(height), box_left(width));
    v->page = new_dialog_subwindow(v->window, v->page_height, v->page_width, 1, 1);
    draw_frame(*v);
    draw_page(*v);

    int result = 0;
    for (;;) {
        int key = read_dialog_key(v->window);
        bool redraw = true;
        switch (key) {
        case 10:
        case 'E':
        case 'e':
        case DIALOG_MOUSE_KEY:
            result = 0;
            goto done;
        case DIALOG_KEY_ESC:
            result = -1;
            goto done;
        case 'g':
        case KEY_HOME:
            redraw = v->top != 0;
            v->top = 0;
            break;
        case 'G':
        case KEY_END:
        case KEY_C1:
            // Stepping back one page from the end of the file puts the last line on the bottom
            // row; a file shorter than the page stops at 0.
            v->top = v->text.size;
            back_lines(*v, v->page_height);
            break;
        case 'K':
        case 'k':
        case KEY_UP:
            redraw = !v->begin_reached;
            back_lines(*v, 1);
            break;
        case 'J':
        case 'j':
        case KEY_DOWN: {
            // Scrolling stops once the last line is in view, so the text cannot be moved off the
            // page.
            redraw = !v->end_reached;
            if (redraw) {
                int length;
                v->top = dialog_text_line(&v->text, v->top, v->line, &length);
            }
            break;
        }
        case 'B':
        case 'b':
        case KEY_PPAGE:
            redraw = !v->begin_reached;
            back_lines(*v, v->page_height);
            break;
        case ' ':
        case KEY_NPAGE:
            redraw = !v->end_reached;
            if (redraw)
                v->top = v->page_end;
            break;
        case '0':
            v->hscroll = 0;
            break;
        case 'H':
        case 'h':
        case KEY_LEFT:
            redraw = v->hscroll > 0;
            if (redraw)
                --v->hscroll;
            break;
        case 'L':
        case 'l':
        case KEY_RIGHT:
            redraw = v->hscroll < DIALOG_TEXT_LINE_MAX;
            if (redraw)
                ++v->hscroll;
            break;
        case '/':
        case '?':
        case 'n':
        case 'N': {
            bool forward = key == '/' || key == 'n';
            // Tested before asking, so no search box opens when there is nothing left to search in
            // that direction.
            if ((forward && v->end_reached) || (!forward && v->begin_reached)) {
                beep();
                redraw = false;
                break;
            }
            if (key == '/' || key == '?') {
                bool asked = ask_search_term(*v);
                // The search box was drawn into the frame window, so the frame is restored even
                // after a cancel. The page itself follows below, as redraw is still true.
                draw_frame(*v);
                if (asked)
                    search(*v, forward);
            } else if (!v->search[0]) {
                beep();
                redraw = false;
            } else {
                search(*v, forward);
            }
            break;
        }
        default:
            redraw = false;
        }
        if (redraw)
            draw_page(*v);
    }
done:
    // A curses subwindow shares its parent's memory, so it is deleted before the parent.
    delwin(v->page);
    delete_dialog_window(v->window);
    dialog_text_close(&v->text);
    delete v;
    return result;
}
