// Host filters of the product description and its value rules (text lists,
// sizes).

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "detect.h"
#include "install.h"
#include "install_test_util.h"
#include "product_xml.h"

using install_test::EnvVar;

namespace {

// One row describes one element with a single attribute. The value is placed between single
// quotes, so it must not contain one.
struct FilterCase {
    const char *locale;  // LANG, or null for no locale variable
    const char *attr;    // lang, arch, libc or distro
    const char *value;
    int expect;
};

TEST(HostFilters, MatchAgainstThisHost)
{
    // The language rows treat C, POSIX and no locale alike as "none", and "fr" covers fr_FR while
    // the codeset is ignored. The arch list is matched by whole words, so "pp" fails on ppc. For
    // distro, "linux" is compared with the kernel and other names with the distribution; without a
    // policy, debian-3.0 accepts 3.1, but -exact does not.
    static const FilterCase cases[] = {
        {nullptr, "lang", "none", 1},
        {nullptr, "lang", "fr", 0},
        {"C", "lang", "none", 1},
        {"POSIX", "lang", "none", 1},
        {"POSIX", "lang", "en", 0},
        {"fr_FR", "lang", "none", 0},
        {"fr", "lang", "fr", 1},
        {"fr_FR", "lang", "fr", 1},
        {"en_US", "lang", "fr", 0},
        {"fr_FR.UTF-8", "lang", "fr_FR", 1},
        {nullptr, "arch", "x86 ppc", 1},
        {nullptr, "arch", "x86 alpha", 0},
        {nullptr, "arch", "pp", 0},
        {nullptr, "arch", "any", 1},
        {nullptr, "libc", "any", 1},
        {nullptr, "libc", "glibc-2.1", 1},
        {nullptr, "libc", "glibc-2.0", 0},
        // Kernel 2.4.18 and Debian 3.1 below.
        {nullptr, "distro", "any", 1},
        {nullptr, "distro", "linux", 1},
        {nullptr, "distro", "linux-2.4", 1},
        {nullptr, "distro", "linux-2.2-up", 1},
        {nullptr, "distro", "linux-2.6", 0},
        {nullptr, "distro", "linux-2.2-major", 1},
        {nullptr, "distro", "linux-3.0-major", 0},
        {nullptr, "distro", "linux-2.4-exact", 1},
        {nullptr, "distro", "linux-2.2-exact", 0},
        {nullptr, "distro", "debian-3.0", 1},
        {nullptr, "distro", "debian-3.0-exact", 0},
        {nullptr, "distro", "debian", 1},
        {nullptr, "distro", "redhat", 0},
        {nullptr, "distro", "linux-x.y", 0},
    };
    // Both variables take precedence over LANG, so they are cleared to let the locale column
    // decide.
    EnvVar all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    install_state *state = install_test::state_from_xml("<p/>", "ppc");
    state->distro = DISTRO_DEBIAN;
    state->distro_major = 3;
    state->distro_minor = 1;
    // The patch level and suffix must not disturb the match: linux-2.4-exact still accepts this
    // release.
    set_kernel_release("2.4.18-pre3");
    for (const FilterCase &c : cases) {
        EnvVar lang("LANG", c.locale);
        // This has to follow the change of LANG and precede the match, which works from the
        // detected locale.
        detect_locale();
        std::string element = std::string("<x ") + c.attr + "='" + c.value + "'/>";
        xmlDocPtr doc = product_xml_read_memory(element.data(), static_cast<int>(element.size()));
        EXPECT_EQ(match_element(state, xmlDocGetRootElement(doc)), c.expect)
            << c.attr << "=" << c.value << " locale " << (c.locale ? c.locale : "(unset)");
        xmlFreeDoc(doc);
    }
    // Without a detected distribution only "any" matches.
    state->distro = DISTRO_NONE;
    EXPECT_EQ(match_distro(state, "linux-2.4"), 0);
    EXPECT_EQ(match_distro(state, "any"), 1);
    // The release was set without reference to state, so it is reset separately rather than left
    // for later tests.
    set_kernel_release(nullptr);
    free_install(state);
}

TEST(HostFiltersDeathTest, UnknownPolicyIsFatal)
{
    // EXPECT_DEATH runs the block in a child process and matches the pattern against its standard
    // error. That is why standard output is redirected there first.
    EXPECT_DEATH(
        {
            dup2(2, 1);  // the log echoes on standard output
            log_init(LOG_DEBUG);
            set_kernel_release("2.4.0");
            install_state *state = install_test::state_from_xml("<p/>");
            state->distro = DISTRO_DEBIAN;
            match_distro(state, "linux-2.4-sideways");
        },
        "Invalid matching policy: sideways");
}

TEST(TextLists, EntriesAndVariables)
{
    // A variable is expanded just in the braced form: a set one gives its value, and an unset one
    // gives the text after the bar or, without a bar, stays as written. An unclosed brace and a
    // bare $NAME are left alone. The first line is the first one that is not blank, trimmed at
    // both ends.
    static const struct {
        const char *text;
        const char *first;
    } cases[] = {
        {"${WKP_DATADIR|data}/x", "/srv/games/x"},
        {"${WKP_UNSET|data}/x", "data/x"},
        {"${WKP_UNSET}/x", "${WKP_UNSET}/x"},
        {"${WKP_DATADIR}/x", "/srv/games/x"},
        {"${WKP_DATADIR|data/x", "${WKP_DATADIR|data/x"},
        {"$WKP_DATADIR", "$WKP_DATADIR"},
        {"\n  \n\t  first line  \nsecond\n", "first line"},
        {"   \n\n", ""},
    };
    EnvVar data("WKP_DATADIR", "/srv/games");
    EnvVar unset("WKP_UNSET", nullptr);
    for (const auto &c : cases) {
        char out[TEXT_ENTRY_SIZE];
        text_first_line(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.first) << c.text;
    }

    const char *list = " a \n\n b\nc ";
    const char *cursor = list;
    char entry[TEXT_PATH_SIZE];
    std::string seen;
    // Unlike text_first_line, the iterator keeps blank lines as empty entries. It moves cursor
    // forward on each call and also returns the last line, which has no newline.
    while (text_list_next(&cursor, entry, sizeof entry))
        seen += std::string("[") + entry + "]";
    EXPECT_EQ(seen, "[a][][b][c]");
}

TEST(TextLists, EntriesAreCut)
{
    // 9000 characters exceed both buffers, so each result is the buffer size less one for the
    // terminator.
    std::string longer(9000, 'x');
    char path[TEXT_PATH_SIZE], entry[TEXT_ENTRY_SIZE];
    text_first_line(longer.c_str(), path, sizeof path);
    text_first_line(longer.c_str(), entry, sizeof entry);
    EXPECT_EQ(std::string(path).size(), 4095u);
    EXPECT_EQ(std::string(entry).size(), 8191u);
    // A long expansion is cut the same way.
    EnvVar big("WKP_BIG", longer.c_str());
    // The two expansions would make 18000 characters, so the limit applies to the expanded text.
    text_first_line("${WKP_BIG}${WKP_BIG}", entry, sizeof entry);
    EXPECT_EQ(std::string(entry).size(), 8191u);
}

TEST(OptionSize, SuffixesIn64Bits)
{
    // Suffixes are powers of 1024 in either case: 12M is 12 * 1048576. 9g needs more than 32 bits,
    // and 17179869184G is 2^34 * 2^30 = 2^64, one past the largest value, so it gives 0 like
    // malformed text. A bare 512 is suspect, a bare 2048 is not.
    static const struct {
        const char *text;
        uint64_t bytes;
        int suspect;
    } cases[] = {
        {"12M", 12582912u, 0},  {"512", 512u, 1},     {"2048", 2048u, 0},
        {"2k", 2048u, 0},       {"7B", 7u, 0},        {"3G", 3221225472u, 0},
        {"9g", 9663676416u, 0}, {"0", 0u, 0},         {"12X", 0u, 0},
        {"M", 0u, 0},           {"-5", 0u, 0},        {"12MB", 0u, 0},
        {"99999999999999999999", 0u, 0},              {"17179869184G", 0u, 0},
    };
    for (const auto &c : cases) {
        // Starting from -1 shows that the function sets the flag for each input, including those
        // it rejects.
        int suspect = -1;
        EXPECT_EQ(parse_option_size(c.text, &suspect), c.bytes) << c.text;
        EXPECT_EQ(suspect, c.suspect) << c.text;
    }
}

}  // namespace
