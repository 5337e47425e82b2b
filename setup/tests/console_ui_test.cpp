// The console front end's questions, answered from a file on standard input.

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

#include "console_ui.h"
#include "install_run.h"
#include "install_test_util.h"
#include "product_xml.h"
#include "setup_test_util.h"

namespace {

// Feeds prepared lines to the console questions and checks the returned values, the printed text
// and the install attributes left in the description. A test that needs a description calls use,
// then answers, then captures standard output around the call under test. The questions share one
// input, so each line is consumed in turn and an extra or missing question shifts the answers that
// follow. TearDown frees the state that is current at the end of the test.
class Console : public ::testing::Test {
protected:
    void SetUp() override
    {
        install_test::fresh_log();
        express_setup = 0;
        // These two flags are global, so a test that sets them would change the next one without
        // the resets here and in TearDown.
        install_path_given = binary_path_given = 0;
    }
    void TearDown() override
    {
        if (state)
            free_install(state);
        install_path_given = binary_path_given = 0;
    }
    // Standard input reads these lines from now on.
    void answers(const std::string &text)
    {
        setup_test::write_file(tmp / "input", text);
        // Each call reopens stdin and drops what was left of the former input. A failed assertion
        // leaves this helper, not the test that called it.
        ASSERT_NE(nullptr, std::freopen((tmp / "input").c_str(), "r", stdin));
    }
    void use(const std::string &xml)
    {
        // The former state is not freed here, so a test that calls this twice must free the first
        // one itself.
        state = install_test::state_from_xml(xml);
        copy_text(state->install_path, sizeof state->install_path, (tmp / "inst").c_str());
        mkdir((tmp / "bin").c_str(), 0755);
        copy_text(state->symlinks_path, sizeof state->symlinks_path, (tmp / "bin").c_str());
    }
    // The option element whose text begins with name.
    xmlNodePtr option(const char *name, xmlNodePtr from = nullptr)
    {
        // Without a start node the search covers the whole description. The recursion passes its
        // own node, so it stays below that node.
        if (!from)
            from = xmlDocGetRootElement(state->config);
        for (xmlNodePtr n = from->children; n; n = n->next) {
            if (xml_is(n, "option")) {
                char text[256];
                option_description(state, n, text, sizeof text);
                // The whole description text must equal name; a shorter beginning of it does not
                // match.
                if (std::string(text) == name)
                    return n;
            }
            // Children are searched before the next sibling, so options nested in groups such as
            // exclusive are found too.
            if (xmlNodePtr found = n->children ? option(name, n) : nullptr)
                return found;
        }
        return nullptr;
    }
    std::string install_attr(const char *name)
    {
        xmlChar *value = xml_attr(option(name), "install");
        // A missing attribute reads as (none), which keeps it apart from an empty one.
        std::string text = value ? reinterpret_cast<const char *>(value) : "(none)";
        xmlFree(value);
        return text;
    }
    static size_t count(const std::string &text, const std::string &part)
    {
        size_t n = 0;
        // The search resumes one character after the last match, so overlapping matches count as
        // well.
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }

    setup_test::TempDir tmp;
    install_state *state = nullptr;
};

struct YesNoCase {
    // Kept as an int so that a case can pass 7, a kind that the prompt rejects even for a plain y.
    int kind;
    const char *input;
    prompt_response answer;
};

TEST_F(Console, YesNoAnswers)
{
    // An empty line takes the kind as the default, whole words and capitals are accepted, and a
    // question mark is invalid where no help is offered. The OK kind accepts any line.
    const YesNoCase cases[] = {
        {RESPONSE_YES, "\n", RESPONSE_YES},   {RESPONSE_NO, "\n", RESPONSE_NO},
        {RESPONSE_YES, "no\n", RESPONSE_NO},  {RESPONSE_NO, "yes\n", RESPONSE_YES},
        {RESPONSE_NO, "Y\n", RESPONSE_YES},   {RESPONSE_YES, "maybe\n", RESPONSE_INVALID},
        {RESPONSE_YES, "?\n", RESPONSE_INVALID}, {RESPONSE_OK, "anything\n", RESPONSE_OK},
        {7, "y\n", RESPONSE_INVALID},
    };
    for (const YesNoCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.input);
        answers(c.input);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.answer, console_prompt_yesno("Go?", static_cast<prompt_response>(c.kind)));
        // Capture works on the file descriptor, so text still in the stdio buffer is pushed out
        // first.
        std::fflush(stdout);
        testing::internal::GetCapturedStdout();
    }
    answers("?\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(RESPONSE_HELP, console_prompt_yesnohelp("Go?", RESPONSE_NO));
    std::fflush(stdout);
    // The default is shown first and in capitals, here N.
    EXPECT_EQ("Go? [N/y/?] ", testing::internal::GetCapturedStdout());
}

TEST_F(Console, EndOfInputAborts)
{
    answers("");
    set_abort_procedure(nullptr);  // the fallback ends the process with status 3
    EXPECT_EXIT(console_prompt_yesno("Go?", RESPONSE_YES), testing::ExitedWithCode(3), "");
    // The OK kind accepts any line, but end of input is no line, so it aborts as well.
    EXPECT_EXIT(console_prompt_yesno("Go?", RESPONSE_OK), testing::ExitedWithCode(3), "");
}

TEST_F(Console, HelpAndInvalidAnswersAskAgain)
{
    use("<install product=\"p\"><option>Maps<help>Extra maps</help></option>"
        "<option install=\"true\">Music<help></help></option>"
        "<option>Video</option></install>");
    // Maps takes the first three lines, Music the next three and Video the last two. Video has no
    // help element, so its question mark is just an invalid answer, and the empty line then picks
    // No.
    answers("?\nmaybe\nn\nwhat\n?\n\n?\n\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(1, console_ask_options(state, nullptr, option("Maps"), 0));
    EXPECT_EQ(1, console_ask_options(state, nullptr, option("Music"), 0));
    EXPECT_EQ(1, console_ask_options(state, nullptr, option("Video"), 0));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(3u, count(out, "Install Maps? [N/y/?]"));
    EXPECT_EQ(1u, count(out, "Extra maps\n"));
    EXPECT_EQ(3u, count(out, "Install Music? [Y/n/?]"));
    // An empty help element still offers the question mark, but has this text to show.
    EXPECT_EQ(1u, count(out, "No help available\n"));
    EXPECT_EQ(2u, count(out, "Install Video? [N/y]"));
    EXPECT_EQ("false", install_attr("Maps"));
    EXPECT_EQ("true", install_attr("Music"));
}

TEST_F(Console, ExclusiveGroupTakesTheFirstYes)
{
    use("<install product=\"p\" nobinaries=\"yes\"><exclusive><option>One</option>"
        "<option>Two</option><option install=\"true\">Three</option></exclusive></install>");
    // Both paths count as given, so console_setup has no need to ask for them and the first line
    // answers option One.
    install_path_given = binary_path_given = 1;
    answers("n\ny\ny\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(SETUP_INSTALL, console_setup(state));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // The yes to Two closes the group: Three is not asked about, and its preset true is turned to
    // false below.
    EXPECT_EQ(std::string::npos, out.find("Install Three?")) << out;
    EXPECT_EQ("false", install_attr("One"));
    EXPECT_EQ("true", install_attr("Two"));
    EXPECT_EQ("false", install_attr("Three"));
}

TEST_F(Console, MetaProductAcceptsOnlyListedNumbers)
{
    const char *xml = "<install product=\"p\" desc=\"Pack\" meta=\"yes\">"
                      "<option install=\"true\">First</option><option>Second</option></install>";
    use(xml);
    // The valid numbers are 1 and 2, so three lines are refused and the fourth is taken. The list
    // and the question are printed again each time, which gives the counts of four below.
    answers("0\n3\nfoo\n2\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(SETUP_INSTALL, console_setup(state));
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(4u, count(out, "1) First\n2) Second\n"));
    EXPECT_EQ(4u, count(out, "Please choose the product to install, or Q to quit.  [1] "));
    EXPECT_EQ("false", install_attr("First"));
    EXPECT_EQ("true", install_attr("Second"));

    // use overwrites the pointer, and TearDown frees just the last state.
    free_install(state);
    use(xml);
    answers("q\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(SETUP_ABORT, console_setup(state));
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
}

TEST_F(Console, ProgressLines)
{
    testing::internal::CaptureStdout();
    console_update(state, "/i/a", 1, 3, "Base");
    console_update(state, "/i/a", 3, 3, "Base");
    console_update(state, "/i/b", 0, 0, "Extra");
    std::fflush(stdout);
    // A heading appears when the option name changes. 1 of 3 gives 33%, padded to three places,
    // and ends in a carriage return so that the next line overwrites it. A line break follows once
    // done reaches size. With size 0 there is no percentage to work out.
    EXPECT_EQ("Installing Base ...\n  33% - /i/a\r 100% - /i/a\r\nInstalling Extra ...\n /i/b\r\n",
              testing::internal::GetCapturedStdout());
}

}  // namespace
