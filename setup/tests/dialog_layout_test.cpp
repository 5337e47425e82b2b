// The text dialog library's arithmetic and line handling, without a
// terminal: box placement and clamping, wrapping, buttons, list columns, the
// gauge bar, the line editor and the file viewer's reading side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "dialog.h"

namespace {

std::string temp_folder()
{
    const char *base = getenv("WKP_TEST_TMP");
    std::string root = base ? base : "/tmp";
    std::string cmd = "mkdir -p '" + root + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
    std::string pattern = root + "/dialogXXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    EXPECT_NE(mkdtemp(buf.data()), nullptr);
    return buf.data();
}

std::string write_file(const std::string &content)
{
    std::string path = temp_folder() + "/text";
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST(DialogLayout, ButtonWidthHasEvenAndOddMinimums)
{
    const char *ok[] = {"OK", nullptr};
    const char *exit_set[] = {"EXIT", nullptr};
    const char *yes_no[] = {"Yes", "No", nullptr};
    const char *odd[] = {"A", nullptr};
    const char *wide[] = {"Recommended", "Expert", nullptr};
    EXPECT_EQ(dialog_button_width(ok), 6);
    EXPECT_EQ(dialog_button_width(exit_set), 6);
    EXPECT_EQ(dialog_button_width(yes_no), 5);
    EXPECT_EQ(dialog_button_width(odd), 5);
    EXPECT_EQ(dialog_button_width(wide), 11);
}

TEST(DialogLayout, ButtonColumnsShareTheFreeSpace)
{
    const char *labels[] = {"OK", "Cancel", nullptr};
    int cols[2] = {-1, -1};
    // 2 buttons of 6 + brackets: 34 free columns, gap 34/5, margin twice that.
    ASSERT_EQ(dialog_button_columns(labels, 0, 50, cols), 2);
    EXPECT_EQ(cols[0], 12);
    EXPECT_EQ(cols[1], 26);
    // Tight: the gap falls back to a share over n + 1, at least 1.
    ASSERT_EQ(dialog_button_columns(labels, 0, 18, cols), 2);
    EXPECT_EQ(cols[0], 1);
    EXPECT_EQ(cols[1], 10);
    // A button passing the limit is left out.
    EXPECT_EQ(dialog_button_columns(labels, 0, 16, cols), 1);
}

TEST(DialogLayout, ButtonHotKeys)
{
    EXPECT_EQ(button_for_key('y', dialog_yes_no_labels), 0);
    EXPECT_EQ(button_for_key('N', dialog_yes_no_labels), 1);
    EXPECT_EQ(button_for_key('c', dialog_ok_cancel_labels), 1);
    EXPECT_EQ(button_for_key('x', dialog_yes_no_labels), -1);
    EXPECT_EQ(button_for_key(0, dialog_yes_no_labels), -1);
    EXPECT_EQ(button_for_key(KEY_DOWN, dialog_yes_no_labels), -1);
}

TEST(DialogLayout, BoxPlacementAndClamping)
{
    EXPECT_EQ(dialog_layout_left(80, 50), 14);
    EXPECT_EQ(dialog_layout_top(25, 10), 7);
    EXPECT_EQ(dialog_layout_left(80, 78), 0);

    struct {
        int h, w, want_h, want_w;
    } cases[] = {
        {10, 50, 10, 50},   // fits: unchanged
        {10, 100, 11, 78},  // too wide: clamped and one row taller
        {30, 50, 24, 50},   // too high
        {30, 100, 24, 78},  // both; the added row is clamped as well
    };
    for (auto c : cases) {
        int h = c.h, w = c.w;
        dialog_layout_clamp(25, 80, &h, &w);
        EXPECT_EQ(h, c.want_h) << c.h << "x" << c.w;
        EXPECT_EQ(w, c.want_w) << c.h << "x" << c.w;
    }
}

TEST(DialogLayout, TitleColumn)
{
    EXPECT_EQ(dialog_title_column(40, 10), 14);
    EXPECT_EQ(dialog_title_column(40, 50), 0);  // too long: starts at the left edge
    EXPECT_EQ(dialog_title_column(10, 9), 0);
}

TEST(DialogLayout, MeasuringWrappedText)
{
    struct {
        int cr_wrap;
        const char *text;
        int width, lines, widest;
    } cases[] = {
        {1, "one two three", 7, 2, 7},
        {1, "one   two", 5, 2, 3},           // blanks at the break are dropped
        {1, "abcdefghij", 4, 3, 4},          // a long word is cut at the width
        {1, "a\n\nb", 10, 3, 1},             // line feeds start lines, empty ones kept
        {0, "a\nb", 10, 1, 3},               // without line breaking they are blanks
        {1, "", 10, 0, 0},
        {1, "x y", 0, 2, 1},                 // no width: one character a line, no hang
    };
    for (auto c : cases) {
        dialog_settings.cr_wrap = c.cr_wrap;
        int widest = -1;
        EXPECT_EQ(print_wrapped(nullptr, c.text, 0, c.width, &widest), c.lines) << c.text;
        EXPECT_EQ(widest, c.widest) << c.text;
    }
    dialog_settings.cr_wrap = 0;
}

TEST(DialogLayout, ListColumns)
{
    dialog_list_columns c = dialog_list_layout(44, 9, 20, 0);
    EXPECT_EQ(c.mark_column, 4);
    EXPECT_EQ(c.tag_column, 8);
    EXPECT_EQ(c.item_column, 19);
    // Too wide: the tag column keeps its share, the text takes the rest.
    c = dialog_list_layout(30, 20, 20, 0);
    EXPECT_EQ(c.tag_width, 12);
    EXPECT_EQ(c.item_width, 12);
    EXPECT_EQ(c.mark_column, 0);
    c = dialog_list_layout(44, 0, 30, 1);
    EXPECT_EQ(c.tag_column, 6);
    EXPECT_EQ(c.item_column, 8);
    c = dialog_list_layout(2, 50, 50, 0);  // a list narrower than its margins
    EXPECT_GE(c.item_width, 0);
    EXPECT_GE(c.mark_column, 0);
}

TEST(DialogLayout, GaugeCells)
{
    EXPECT_EQ(dialog_gauge_cells(0, 60), 0);
    EXPECT_EQ(dialog_gauge_cells(50, 60), 26);
    EXPECT_EQ(dialog_gauge_cells(100, 60), 52);
    EXPECT_EQ(dialog_gauge_cells(250, 60), 52);
    EXPECT_EQ(dialog_gauge_cells(-3, 60), 0);
}

TEST(DialogEditLine, Keys)
{
    struct {
        const char *text;
        int pos, key;
        const char *want;
        int want_pos, used;
    } cases[] = {
        {"abc", 0, KEY_BACKSPACE, "abc", 0, 1},  // at the start: nothing
        {"abc", 2, 8, "ac", 1, 1},
        {"abc", 1, 127, "ac", 1, 1},
        {"abc", 3, KEY_DC, "ab", 2, 1},          // past the end: the last character
        {"a", 1, KEY_DC, "", 0, 1},
        {"", 0, KEY_DC, "", 0, 1},
        {"abc", 2, 21, "", 0, 1},                // Control-U clears
        {"abc", 0, KEY_LEFT, "abc", 0, 1},
        {"abc", 3, KEY_RIGHT, "abc", 3, 1},
        {"abc", 1, KEY_RIGHT, "abc", 2, 1},
        {"ac", 1, 'b', "abc", 2, 1},
        {"ab", 9, 'c', "abc", 3, 1},             // a stray position is pulled back
        {"abc", 1, 10, "abc", 1, 0},             // Enter is not the editor's
        {"abc", 1, KEY_F(1), "abc", 1, 0},
    };
    for (auto c : cases) {
        char text[DIALOG_INPUT_MAX + 1];
        strcpy(text, c.text);
        int pos = c.pos;
        EXPECT_EQ(edit_input_line(text, &pos, c.key, 0), c.used) << c.text << " " << c.key;
        EXPECT_STREQ(text, c.want) << c.text << " " << c.key;
        EXPECT_EQ(pos, c.want_pos) << c.text << " " << c.key;
    }
    char text[DIALOG_INPUT_MAX + 1] = "x";
    int pos = 0;
    EXPECT_EQ(edit_input_line(text, &pos, 0, 1), 1);
    EXPECT_EQ(edit_input_line(text, &pos, 0, 0), 0);
    // A full text takes no more (the screen flashes instead).
    memset(text, 'x', DIALOG_INPUT_MAX);
    text[DIALOG_INPUT_MAX] = '\0';
    pos = 10;
    EXPECT_EQ(edit_input_line(text, &pos, 'y', 0), 1);
    EXPECT_EQ(strlen(text), static_cast<size_t>(DIALOG_INPUT_MAX));
    EXPECT_EQ(pos, 10);
    text[DIALOG_INPUT_MAX - 1] = '\0';
    EXPECT_EQ(edit_input_line(text, &pos, 'y', 0), 1);
    EXPECT_EQ(strlen(text), static_cast<size_t>(DIALOG_INPUT_MAX));
}

// Every line start going forward, then the same starts walking back.
void expect_walks_agree(const std::string &content, int wrap)
{
    dialog_text_file *text = new dialog_text_file;
    ASSERT_EQ(dialog_text_open(text, write_file(content).c_str(), wrap), 0);
    std::vector<int64_t> starts;
    char line[DIALOG_TEXT_LINE_MAX];
    int length;
    for (int64_t p = 0; p < text->size; p = dialog_text_line(text, p, line, &length))
        starts.push_back(p);
    std::vector<int64_t> back;
    for (int64_t p = text->size; p > 0;) {
        p = dialog_text_previous(text, p);
        back.insert(back.begin(), p);
    }
    EXPECT_EQ(starts, back) << "wrap " << wrap;
    dialog_text_close(text);
    delete text;
}

TEST(DialogTextFile, ForwardAndBackwardAgreeAcrossBlocks)
{
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        content += std::string(static_cast<size_t>(i % 23), static_cast<char>('a' + i % 26));
        content += (i % 50 == 0) ? "\t\0x" : "";
        content += '\n';
        if (i % 97 == 0)
            content += '\n';
    }
    content += "no final line feed";
    ASSERT_GT(content.size(), static_cast<size_t>(3 * DIALOG_TEXT_BLOCK));
    for (int wrap : {0, 7, 11, 40})
        expect_walks_agree(content, wrap);
    expect_walks_agree(std::string(30000, 'q'), 7);      // one long line, broken
    expect_walks_agree(std::string(30000, 'q'), 0);      // one long line, cut
    expect_walks_agree(std::string(25000, '\n'), 0);
    expect_walks_agree(std::string("\0\0\n\xff\xfe\n", 6), 0);
}

TEST(DialogTextFile, LinesAndPercent)
{
    dialog_text_file *text = new dialog_text_file;
    char line[DIALOG_TEXT_LINE_MAX];
    int length = -1;

    ASSERT_EQ(dialog_text_open(text, write_file("").c_str(), 0), 0);
    EXPECT_EQ(text->size, 0);
    EXPECT_EQ(dialog_text_percent(text, 0), 100);
    dialog_text_close(text);

    // A line beyond 2048 characters is cut there and the rest skipped.
    std::string long_line(5000, 'z');
    ASSERT_EQ(dialog_text_open(text, write_file(long_line + "\nnext\n").c_str(), 0), 0);
    int64_t next = dialog_text_line(text, 0, line, &length);
    EXPECT_EQ(length, DIALOG_TEXT_LINE_MAX);
    EXPECT_EQ(next, 5001);
    dialog_text_line(text, next, line, &length);
    EXPECT_EQ(std::string(line, static_cast<size_t>(length)), "next");
    EXPECT_EQ(dialog_text_percent(text, next), 5001 * 100 / 5006);
    dialog_text_close(text);

    // NULs stay part of the line.
    ASSERT_EQ(dialog_text_open(text, write_file(std::string("a\0b\n", 4)).c_str(), 0), 0);
    dialog_text_line(text, 0, line, &length);
    EXPECT_EQ(length, 3);
    dialog_text_close(text);

    EXPECT_EQ(dialog_text_open(text, "/nonexistent/file", 0), -1);
    delete text;
}

TEST(DialogErrorExitDeathTest, LeavesThroughTheAbortPath)
{
    // Without an installer around, the abort path ends with its status 3.
    EXPECT_EXIT(exit_with_error("Can't open input file %s", "x.txt"), testing::ExitedWithCode(3),
                "Can't open input file x.txt");
}

}  // namespace
