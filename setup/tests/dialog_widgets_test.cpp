// The dialog widgets on a real terminal: each case runs one widget in the
// test driver inside an 80x25 tmux window, types keys and reads the answer
// the driver writes and the screen.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

// Each test types keys into a widget and compares the one line the driver writes to the answer
// file; where the drawing matters, it reads the screen too. The answer's first number is the
// button or item chosen, with -1 for Escape, and some widgets append their values to it.
class DialogWidgets : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no case runs with an empty
        // folder_, which would turn the answer path into "/answer".
        folder_ = make_test_folder("widgets");
        ASSERT_FALSE(folder_.empty());
    }

    // Starts the driver on a widget; the session lives until the test ends.
    tmux_session &run(const std::vector<std::string> &args, const std::string &term = "screen",
                      const std::string &env = "")
    {
        // env is pasted in without quoting, so it can hold shell assignments such as NAME=value;
        // the driver, the answer path and the arguments are quoted one by one.
        std::string command = env + " " + shell_word(DIALOG_DRIVER) + " " +
                              shell_word(answer_path());
        for (const std::string &a : args)
            command += " " + shell_word(a);
        // The old session goes first and its answer file second, both before the new driver
        // starts. In another order, answer() could pick up the previous case's result.
        session_.reset();
        remove(answer_path().c_str());
        session_.reset(new tmux_session(folder_, command, 80, 25, term));
        // EXPECT rather than ASSERT, because ASSERT returns void and this function returns a
        // reference. That reference dies at the next run(), so tests that start several widgets go
        // through session_ or take a new reference.
        EXPECT_TRUE(session_->started());
        return *session_;
    }

    std::string answer_path() const { return folder_ + "/answer"; }
    std::string answer() const { return tmux_session::wait_file(answer_path()); }

    std::string write(const std::string &name, const std::string &content)
    {
        std::string path = folder_ + "/" + name;
        // The temporary stream is closed at the end of this statement, so the content is on disk
        // before the path reaches the driver.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // Ten items with distinct first letters, the list four rows high.
    std::vector<std::string> ten_items(int mode)
    {
        // After the three leading arguments each item takes four: tag, text, initial state and
        // help. The state of item i is therefore args[3 + 4 * i + 2], which the radio list test
        // uses.
        static const char *tags[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo",
                                     "Foxtrot", "Golf", "Hotel", "India", "Juliet"};
        std::vector<std::string> args = {"checklist", std::to_string(mode), "4"};
        for (const char *tag : tags)
            args.insert(args.end(), {tag, std::string("item ") + tag, "off", "help"});
        return args;
    }

    std::string folder_;
    std::unique_ptr<tmux_session> session_;
};

TEST_F(DialogWidgets, CheckListMovingKeysAndToggle)
{
    // toggled is the zero-based index of the item that Space should mark after the keys. A digit
    // counts visible rows from one, so "3" gives index 2, while "9" exceeds the four rows and
    // leaves the cursor on item 0.
    struct {
        std::vector<std::string> keys;
        int toggled;
    } cases[] = {
        {{}, 0},
        {{"3"}, 2},
        {{"+", "+"}, 2},
        {{"Down", "Down", "Down", "Down", "Down"}, 5},  // scrolls past the fourth row
        {{"End"}, 9},
        {{"End", "-"}, 8},
        {{"End", "Up", "Home"}, 0},
        {{"NPage"}, 4},
        {{"NPage", "NPage", "PPage"}, 4},
        {{"e"}, 4},        // the next tag starting with that letter
        {{"9"}, 0},        // beyond the visible rows: nothing
    };
    for (const auto &c : cases) {
        tmux_session &t = run(ten_items(1));
        // Waiting for the first item ensures the list is drawn before any key is sent.
        ASSERT_TRUE(t.wait_for("item Alpha"));
        t.keys(c.keys);
        t.keys({"Space", "Enter"});
        // The answer is the button followed by ten marks: for toggled 2 it reads "0 0 0 1 0 0 0 0
        // 0 0 0".
        std::string want = "0";
        for (int i = 0; i < 10; ++i)
            want += i == c.toggled ? " 1" : " 0";
        EXPECT_EQ(answer(), want) << c.keys.size() << " keys";
    }
}

TEST_F(DialogWidgets, CheckListScrollIndicators)
{
    tmux_session &t = run(ten_items(1));
    ASSERT_TRUE(t.wait_for("item Alpha"));
    std::string first = t.screen();
    // find and rfind give the same position when the marker does not occur twice.
    EXPECT_EQ(first.find("(+)"), first.rfind("(+)"));  // only the down indicator
    t.keys({"End"});
    ASSERT_TRUE(t.wait_for("item Juliet"));
    std::string last = t.screen();
    EXPECT_EQ(last.find("item Alpha"), std::string::npos);
    EXPECT_NE(last.find("(+)"), std::string::npos);
    EXPECT_EQ(last.find("(+)"), last.rfind("(+)"));  // only the up indicator
    // Screen text runs from top to bottom, so a smaller offset puts the marker ahead of the last
    // item, where the up indicator belongs.
    EXPECT_LT(last.find("(+)"), last.find("item Juliet"));
    t.keys({"Escape"});
    // A mark would be 0 or 1, so a 7 in all ten places shows that Escape stored no result.
    EXPECT_EQ(answer(), "-1 7 7 7 7 7 7 7 7 7 7");
}

TEST_F(DialogWidgets, RadioListKeepsOneMark)
{
    std::vector<std::string> args = ten_items(0);
    // Index 9: Alpha fills 3 to 6 and Bravo 7 to 10, with its state third.
    args[3 + 4 * 1 + 2] = "on";  // Bravo starts marked
    tmux_session &t = run(args);
    ASSERT_TRUE(t.wait_for("item Alpha"));
    // Space is pressed on Bravo, Charlie and Delta in turn; just the last keeps its mark, the
    // fifth number of the answer.
    t.keys({"2", "Space", "Down", "Space", "Down", "Space", "Enter"});
    EXPECT_EQ(answer(), "0 0 0 0 1 0 0 0 0 0 0");

    run(args);
    ASSERT_TRUE(session_->wait_for("item Alpha"));
    session_->keys({"2", "Space", "Enter"});  // the marked item stays marked
    EXPECT_EQ(answer(), "0 0 1 0 0 0 0 0 0 0 0");
}

TEST_F(DialogWidgets, CheckListCancelLeavesResultsAlone)
{
    // Space toggles Alpha before Tab or Right moves to the second button, so the sevens prove that
    // a toggle is not stored when the list is cancelled.
    for (std::vector<std::string> keys :
         {std::vector<std::string>{"Space", "Tab", "Enter"}, {"Space", "Right", "Enter"}}) {
        tmux_session &t = run(ten_items(1));
        ASSERT_TRUE(t.wait_for("item Alpha"));
        t.keys(keys);
        EXPECT_EQ(answer(), "1 7 7 7 7 7 7 7 7 7 7");
    }
}

TEST_F(DialogWidgets, MenuStartsOnThePreselectedItem)
{
    auto menu = [](const std::string &preselected) {
        // The list is three rows high and each item takes three arguments: tag, text and help. An
        // answer of zero or more is the item's zero-based index, so Item7 gives 6.
        std::vector<std::string> args = {"menu", "3", preselected};
        for (int i = 1; i <= 10; ++i)
            args.insert(args.end(), {"Item" + std::to_string(i), "text " + std::to_string(i),
                                     "help " + std::to_string(i)});
        return args;
    };
    tmux_session &t = run(menu("Item7"));
    ASSERT_TRUE(t.wait_for("text 7"));
    std::string screen = t.screen();
    EXPECT_EQ(screen.find("text 4"), std::string::npos);
    EXPECT_NE(screen.find("text 5"), std::string::npos);  // the chosen one is the last row
    EXPECT_NE(screen.find("help 7"), std::string::npos);
    t.keys({"Enter"});
    EXPECT_EQ(answer(), "6");

    // Here -2 is the cancel button and -1 is Escape. An unknown preselected tag falls back to item
    // 0, and Space leads to the same button as Tab.
    struct {
        std::string preselected;
        std::vector<std::string> keys;
        std::string want;
    } cases[] = {
        {"nothing", {"Enter"}, "0"},
        {"Item2", {"Tab", "Enter"}, "-2"},
        {"Item2", {"Space", "Enter"}, "-2"},
        {"Item2", {"Escape"}, "-1"},
        {"Item2", {"Down", "Enter"}, "2"},
    };
    for (const auto &c : cases) {
        tmux_session &s = run(menu(c.preselected));
        // Item1 is within the first three rows for each of these cases, so its text is a usable
        // sign that the menu is drawn.
        ASSERT_TRUE(s.wait_for("text 1"));
        s.keys(c.keys);
        EXPECT_EQ(answer(), c.want) << c.preselected;
    }
}

TEST_F(DialogWidgets, InputBox)
{
    // The answer is the button code and the text. Tab goes from the field to the first button,
    // then to the second, then back to the field; letters are text in the field and hot keys on a
    // button. Leaving with -1 still reports the text.
    struct {
        std::string init;
        std::vector<std::string> keys;
        std::string want;
    } cases[] = {
        // The cursor starts after the text: letters go to its end.
        {"abc", {"O", "Enter"}, "0 abcO"},
        {"abc", {"End", "C-u", "x", "Enter"}, "0 x"},
        {"abc", {"BSpace", "BSpace", "BSpace", "x", "Enter"}, "0 x"},
        {"abc", {"Left", "BSpace", "Enter"}, "0 ac"},
        {"abc", {"Tab", "Enter"}, "0 abc"},
        {"abc", {"Tab", "Tab", "Enter"}, "-1 abc"},
        {"abc", {"Tab", "c"}, "-1 abc"},               // hot key on a button
        {"abc", {"Tab", "Tab", "Tab", "z", "Enter"}, "0 abcz"},  // back in the field
        {"abc", {"Escape"}, "-1 abc"},
    };
    for (const auto &c : cases) {
        tmux_session &t = run({"input", c.init});
        ASSERT_TRUE(t.wait_for("Type here"));
        t.keys(c.keys);
        EXPECT_EQ(answer(), c.want) << c.keys.size();
    }
}

TEST_F(DialogWidgets, MessageAndYesNoBoxes)
{
    tmux_session &t = run({"msgbox", "0", "Nothing to wait for"});
    // Answered without a key, and still on screen.
    EXPECT_EQ(answer(), "0");
    EXPECT_TRUE(t.wait_for("Nothing to wait for"));
    t.keys({"Enter"});

    // For yesno the second argument picks the button that starts selected: Enter alone answers 0
    // for "0" and 1 for "1". The third argument is the message, which the loop waits for before
    // typing.
    struct {
        std::vector<std::string> args;
        std::vector<std::string> keys;
        std::string want;
    } cases[] = {
        {{"msgbox", "1", "Wait"}, {"x", "Enter"}, "0"},
        {{"msgbox", "1", "Wait"}, {"Escape"}, "-1"},
        {{"yesno", "0", "Sure?"}, {"Enter"}, "0"},
        {{"yesno", "1", "Sure?"}, {"Enter"}, "1"},
        {{"yesno", "0", "Sure?"}, {"Tab", "Space"}, "1"},
        {{"yesno", "1", "Sure?"}, {"y"}, "0"},
        {{"yesno", "0", "Sure?"}, {"N"}, "1"},
        {{"yesno", "0", "Sure?"}, {"Escape"}, "-1"},
    };
    for (const auto &c : cases) {
        tmux_session &s = run(c.args);
        ASSERT_TRUE(s.wait_for(c.args[2]));
        s.keys(c.keys);
        EXPECT_EQ(answer(), c.want) << c.args[0];
    }
}

// Columns of the gauge bar row drawn in reverse video.
std::string reversed_bar(const std::string &escaped_line)
{
    std::string marks;
    bool reverse = false;
    std::regex sgr("^\x1b\\[([0-9;]*)m");
    for (size_t i = 0; i < escaped_line.size();) {
        std::smatch m;
        // The match refers into this string, so it needs a name and must live as long as m is
        // read.
        std::string rest = escaped_line.substr(i);
        if (std::regex_search(rest, m, sgr)) {
            // With a semicolon on both sides, a search for ";7;" cannot hit 27 or 37. An empty
            // list becomes ";;", which is a reset like 0. Reset is tested before 7, so "0;7" ends
            // up reversed.
            std::string codes = ";" + m[1].str() + ";";
            if (codes == ";;" || codes.find(";0;") != std::string::npos)
                reverse = false;
            if (codes.find(";7;") != std::string::npos)
                reverse = true;
            if (codes.find(";27;") != std::string::npos)
                reverse = false;
            i += static_cast<size_t>(m.length(0));
            continue;
        }
        // Shift-in and shift-out switch the line-drawing set; no cell.
        if (escaped_line[i] != '\x0e' && escaped_line[i] != '\x0f')
            marks.push_back(reverse ? 'R' : '.');
        ++i;
    }
    return marks;
}

TEST_F(DialogWidgets, GaugeBar)
{
    // The labels are padded to four characters, so they all start at the same column. The bar has
    // 52 cells, and 50 percent of them is 26.
    struct {
        int percent;
        std::string label;
        int reversed;
    } cases[] = {{0, "  0%", 0}, {50, " 50%", 26}, {100, "100%", 52}};
    for (const auto &c : cases) {
        tmux_session &t = run({"gauge", std::to_string(c.percent)});
        ASSERT_TRUE(t.wait_for("Copying files"));
        // The answer arrives while the gauge is still drawn; Enter is sent after the screen has
        // been read.
        ASSERT_EQ(answer(), "0");
        std::string line = t.line_with("%");
        // A 60-column gauge at column 10: the label starts at 10 + 60/2 - 2.
        EXPECT_EQ(line.find(c.label), 38u) << line;
        std::istringstream escaped(t.screen(true));
        std::string row;
        // The body is empty on purpose: the loop stops with row holding the first line that
        // contains a percent sign, escapes included.
        while (std::getline(escaped, row) && row.find('%') == std::string::npos) {
        }
        std::string marks = reversed_bar(row);
        // The gauge starts at column 10, so its bar covers 14 to 65. Requiring 67 cells means the
        // column right of the bar was captured too, and substr cannot come up short.
        ASSERT_GE(marks.size(), 67u);
        std::string bar = marks.substr(14, 52);  // columns 4 to 55 of the gauge
        EXPECT_EQ(bar, std::string(static_cast<size_t>(c.reversed), 'R') +
                           std::string(static_cast<size_t>(52 - c.reversed), '.'))
            << c.percent;
        t.keys({"Enter"});
    }
}

TEST_F(DialogWidgets, TextViewer)
{
    tmux_session &t = run({"textbox", write("empty", "")});
    EXPECT_TRUE(t.wait_for("(100%)"));
    t.keys({"Escape"});
    EXPECT_EQ(answer(), "-1");

    // A line is cut at 2048 characters: scrolled right, only its start shows.
    std::string long_line = std::string(2040, 'a') + "TAILBEYONDCUT" + "\nshort\n";
    run({"textbox", write("long", long_line)});
    ASSERT_TRUE(session_->wait_for("short"));
    session_->text(std::string(2040, 'l'));
    ASSERT_TRUE(session_->wait_for("TAILBEYO"));
    EXPECT_EQ(session_->screen().find("TAILBEYON"), std::string::npos);
    session_->keys({"Enter"});
    EXPECT_EQ(answer(), "0");

    // 40 KiB of numbered lines: paging back over a block edge lands where
    // paging forward did; a search that finds nothing keeps the page.
    std::string lines;
    for (int i = 0; i < 1000; ++i) {
        char buf[64];
        snprintf(buf, sizeof buf, "line %04d %s\n", i, std::string(static_cast<size_t>(i % 30), '.').c_str());
        lines += buf;
    }
    run({"textbox", write("lines", lines)});
    ASSERT_TRUE(session_->wait_for("line 0000"));
    // Twenty pages of twenty lines: the page of line 400 holds byte 10240.
    for (int page = 0; page < 20; ++page)
        session_->keys({"Space"});
    ASSERT_TRUE(session_->wait_for("line 0400"));
    std::string forward = session_->screen();
    session_->keys({"Space"});
    // The page must be seen to leave first; otherwise the wait after b could succeed on the old
    // screen before the key took effect.
    ASSERT_TRUE(session_->wait_gone("line 0400"));
    session_->keys({"b"});
    ASSERT_TRUE(session_->wait_for("line 0400"));
    EXPECT_EQ(session_->screen(), forward);
    session_->keys({"/"});
    ASSERT_TRUE(session_->wait_for("Search"));
    session_->text("no such text");
    session_->keys({"Enter"});
    // The search box covers part of the page, so the comparison waits until it has closed.
    ASSERT_TRUE(session_->wait_gone("Search"));
    EXPECT_EQ(session_->screen(), forward);
    session_->keys({"/"});
    ASSERT_TRUE(session_->wait_for("Search"));
    session_->text("line 0777");
    session_->keys({"Enter"});
    ASSERT_TRUE(session_->wait_for("line 0777"));
    // The found line tops the page (the box starts on the first screen row).
    std::istringstream rows(session_->screen());
    std::string row;
    // The first read skips the top frame; the second yields the first text row.
    std::getline(rows, row);
    std::getline(rows, row);
    EXPECT_NE(row.find("line 0777"), std::string::npos) << session_->screen();
    session_->keys({"G"});
    ASSERT_TRUE(session_->wait_for("(100%)"));
    session_->keys({"g"});
    ASSERT_TRUE(session_->wait_for("line 0000"));
    session_->keys({"e"});
    EXPECT_EQ(answer(), "0");
}

TEST_F(DialogWidgets, MonochromeTerminalUsesTheMonochromeAttributes)
{
    // The second argument replaces the default terminal type: on vt100 the answer is thirty ones,
    // and on screen it must differ.
    run({"attrs"}, "vt100");
    EXPECT_EQ(answer(), std::string(30, '1'));
    run({"attrs"}, "screen");
    EXPECT_NE(answer(), std::string(30, '1'));
}

}  // namespace
