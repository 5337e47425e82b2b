// Building the install state (create_install), the option readers and
// choices made at load, and the rules that pick the binary started at the end.

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "copy.h"
#include "detect.h"
#include "install.h"
#include "install_test_util.h"
#include "product_db.h"
#include "product_xml.h"

using install_test::EnvVar;
using setup_test::TempDir;

namespace {

// Gives create_install a private home, media folder and detection root, so that nothing on the
// real machine decides a result. tmp has to stay the first member: home and media are built from
// it, and it is destroyed after them. The environment members hold their variables for the length
// of one test. LC_ALL and LC_MESSAGES rank above LANG in the usual locale lookup, so they are
// taken out of play and a test can pick its language through LANG alone.
struct CreateInstall : ::testing::Test {
    TempDir tmp;
    std::string home = tmp / "home";
    std::string media = tmp / "media";
    EnvVar arch{"SETUP_ARCH", "x86"};
    EnvVar libc{"SETUP_LIBC", "glibc-2.1"};
    EnvVar base{"ZUROROZ_XML_BASE", nullptr};
    EnvVar lc_all{"LC_ALL", nullptr};
    EnvVar lc_messages{"LC_MESSAGES", nullptr};
    char saved_cwd[4096] = "";

    void SetUp() override
    {
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(media);
        home_dir_set(home.c_str());
        detect_set_root((tmp / "root").c_str());
        install_path_given = binary_path_given = 0;
        install_test::fresh_log();
        ASSERT_NE(getcwd(saved_cwd, sizeof saved_cwd), nullptr);
        // Option commands with relative names, such as "touch first", leave their files in the
        // media folder because the process stands there.
        ASSERT_EQ(chdir(media.c_str()), 0);
    }
    void TearDown() override
    {
        // Comes before the members are destroyed, so the process has left the media folder by the
        // time tmp goes.
        EXPECT_EQ(chdir(saved_cwd), 0);
        home_dir_set(nullptr);
        detect_set_root("");
        // These flags are process-wide, and a value left at 1 would make the next test look as if
        // -i or -b had been given.
        install_path_given = binary_path_given = 0;
    }

    // Stands in for a command line. A null argument means the switch was absent: its flag is 0 and
    // "" is passed. An empty string means it was given empty: the flag is 1 and "" is passed, so
    // only the flag tells the two apart. The setup.xml of an earlier call is overwritten, and the
    // caller frees the returned state.
    install_state *load(const std::string &xml, const char *install = nullptr,
                        const char *binary = nullptr)
    {
        setup_test::write_file(media + "/setup.xml", xml);
        install_path_given = install != nullptr;
        binary_path_given = binary != nullptr;
        return create_install((media + "/setup.xml").c_str(), install ? install : "",
                              binary ? binary : "", nullptr);
    }

    // Returns the 'install' attribute of the option whose first line of text equals the
    // description. "(none)" means the option has no such attribute, "(no option)" that nothing
    // matched. The walk does not stop at a match, so with equal descriptions the last one in
    // document order wins.
    std::string option_install(install_state *state, const char *description)
    {
        xmlNodePtr root = xmlDocGetRootElement(state->config);
        std::string found = "(no option)";
        // A std::function rather than a plain lambda, because the body has to call itself by name.
        std::function<void(xmlNodePtr)> walk = [&](xmlNodePtr parent) {
            for (xmlNodePtr n = parent->children; n; n = n->next) {
                // White space between the elements shows up as text nodes, which have no
                // attributes to read.
                if (n->type != XML_ELEMENT_NODE)
                    continue;
                char text[TEXT_ENTRY_SIZE];
                if (xml_is(n, "option") && xml_first_line(state->config, n, text, sizeof text) &&
                    description == std::string(text)) {
                    // The value is copied into found before its buffer is released.
                    xmlChar *v = xml_attr(n, "install");
                    found = v ? reinterpret_cast<const char *>(v) : "(none)";
                    xmlFree(v);
                }
                // Outside the condition, so the walk also goes through components and groups and
                // below options that matched.
                walk(n);
            }
        };
        walk(root);
        return found;
    }
};

TEST_F(CreateInstall, Paths)
{
    // The temporary home is not known when this table is written, so HOME stands for it and is
    // replaced in the loop. The first row shows the defaults: the product name is appended to
    // /usr/local/games, and links go to /usr/local/bin.
    static const struct {
        const char *name;
        const char *attrs;
        const char *install;  // -i, or null
        const char *binary;   // -b, or null
        std::string expect_install;
        std::string expect_links;
    } cases[] = {
        {"defaults", "", nullptr, nullptr, "/usr/local/games/tlv", "/usr/local/bin"},
        {"path attribute with ~", "path='~/games'", nullptr, nullptr, "HOME/games/tlv",
         "/usr/local/bin"},
        {"-i and -b win", "path='/x' binarypath='/y'", "/opt/tlv", "/opt/bin", "/opt/tlv",
         "/opt/bin"},
        {"binarypath without -b", "binarypath='/usr/games/bin'", nullptr, nullptr,
         "/usr/local/games/tlv", "/usr/games/bin"},
        {"empty -b means no links", "binarypath='/y'", nullptr, "", "/usr/local/games/tlv", ""},
    };
    for (const auto &c : cases) {
        install_state *state = load(std::string("<install product='tlv' version='1.0' ") +
                                        c.attrs + "><option>Base</option></install>",
                                    c.install, c.binary);
        ASSERT_NE(state, nullptr) << c.name;
        std::string want = c.expect_install;
        // rfind with position 0 tests for a prefix. "HOME/games/tlv" loses its first four
        // characters and becomes the home folder plus "/games/tlv".
        if (want.rfind("HOME", 0) == 0)
            want = home + want.substr(4);
        EXPECT_EQ(state->install_path, want) << c.name;
        EXPECT_EQ(state->symlinks_path, c.expect_links) << c.name;
        EXPECT_STREQ(state->origin, media.c_str()) << c.name;
        // No install of this product has been recorded in the test's home, so there is none to
        // attach.
        EXPECT_EQ(state->product, nullptr) << c.name;
        free_install(state);
    }
}

TEST_F(CreateInstall, UnreadableDescriptionGivesNothing)
{
    EXPECT_EQ(create_install((media + "/missing.xml").c_str(), "", "", nullptr), nullptr);
    // The root element is never closed, so the text is not well-formed XML. Both a missing and a
    // malformed file have to give null, not a half-built state.
    setup_test::write_file(media + "/broken.xml", "<install product='x'>");
    EXPECT_EQ(create_install((media + "/broken.xml").c_str(), "", "", nullptr), nullptr);
}

TEST_F(CreateInstall, InstalledProductKeepsItsPathAndGetsComponents)
{
    std::string root = tmp / "installed/tlv";
    std::filesystem::create_directories(root);
    product_db *db = pdb_create("tlv", root.c_str(), "Tolvane", nullptr);
    ASSERT_NE(db, nullptr);
    pdb_add_component(db, "Default", "1.0");
    // The record has to be complete and closed before load, since create_install is expected to
    // find it by the product name.
    ASSERT_EQ(pdb_close(db), 0);

    // The recorded path wins over -i.
    install_state *state = load("<install product='tlv' version='1.0'><option>Base</option>"
                                "</install>",
                                "/opt/elsewhere");
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->product, nullptr);
    EXPECT_EQ(state->install_path, root);
    // load set the flag because -i was passed; taking the path from the record must not clear it.
    EXPECT_EQ(install_path_given, 1);
    // This description has no 'component' attribute, so there is nothing to add to the record.
    EXPECT_EQ(state->component, nullptr);
    free_install(state);

    // A component installation adds the component to the record...
    const char *extras = "<install product='tlv' version='1.1' component='Extras'>"
                         "<option>Maps</option></install>";
    state = load(extras);
    ASSERT_NE(state, nullptr);
    // The name comes from the 'component' attribute and the version from the install element's own
    // 'version', 1.1 here and not the recorded 1.0.
    ASSERT_NE(state->component, nullptr);
    EXPECT_EQ(state->component->name, "Extras");
    EXPECT_EQ(state->component->version, "1.1");
    free_install(state);  // writes the record

    // ...and none when the record already holds it.
    state = load(extras);
    ASSERT_NE(state, nullptr);
    ASSERT_NE(state->product, nullptr);
    // The two checks belong together: the record lists Extras, and a null state->component says
    // that this run adds nothing.
    EXPECT_NE(pdb_find_component(state->product, "Extras"), nullptr);
    EXPECT_EQ(state->component, nullptr);
    free_install(state);
}

// Exit status 0 turns a command option into "true", any other status into "false". In an exclusive
// group the commands run in order until one succeeds: First creates its file but ends with 2,
// Second succeeds, Third is not tried. In the component's group an option is already chosen, so
// the command after it is not tried either. The touched files prove which commands ran, apart from
// what the attributes say.
TEST_F(CreateInstall, OptionsDecidedByCommand)
{
    std::string xml =
        "<install product='tlv' version='1'>"
        " <option install='command' command='exit 0'>Yes</option>"
        " <option install='command' command='exit 1'>No</option>"
        " <exclusive>"
        "  <option install='command' command='touch first; exit 2'>First</option>"
        "  <option install='command' command='touch second'>Second</option>"
        "  <option install='command' command='touch third'>Third</option>"
        " </exclusive>"
        " <component name='c' version='1'><exclusive>"
        "  <option install='true'>Chosen</option>"
        "  <option install='command' command='touch never'>Skipped</option>"
        " </exclusive></component>"
        "</install>";
    // Kept apart from the media folder, so the files found there show that commands run in the
    // working folder and not in the install folder.
    std::string target = tmp / "target";
    std::filesystem::create_directories(target);
    install_state *state = load(xml, target.c_str());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(option_install(state, "Yes"), "true");
    EXPECT_EQ(option_install(state, "No"), "false");
    EXPECT_EQ(option_install(state, "First"), "false");
    EXPECT_EQ(option_install(state, "Second"), "true");
    // Later options of the group keep their attribute; their commands never run.
    EXPECT_EQ(option_install(state, "Third"), "command");
    EXPECT_EQ(option_install(state, "Skipped"), "command");
    EXPECT_TRUE(setup_test::exists(media + "/first"));
    EXPECT_TRUE(setup_test::exists(media + "/second"));
    EXPECT_FALSE(setup_test::exists(media + "/third"));
    EXPECT_FALSE(setup_test::exists(media + "/never"));
    free_install(state);
}

// Three options are called Docs: one at the top, one in the component's exclusive group and one
// below Music, and the call reports 2. Docs itself is not looked up afterwards, because
// option_install would answer for the last of the three only.
TEST_F(CreateInstall, EnableOptionByName)
{
    std::string xml = "<install product='tlv' version='1'>"
                      " <option>Docs<option>Manual</option></option>"
                      " <component name='c' version='1'><exclusive>"
                      "  <option>Docs</option><option>Maps</option>"
                      " </exclusive></component>"
                      " <option>Music<lang lang='de'>Musik</lang>"
                      "  <option>Docs</option></option>"
                      "</install>";
    install_state *state = load(xml);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(enable_option_by_name(state, "Docs"), 2);
    EXPECT_EQ(option_install(state, "Manual"), "true");  // below a match
    // Neighbours and parents of a match stay as they were: Maps shares a group with a Docs, and
    // Music has one below it.
    EXPECT_EQ(option_install(state, "Maps"), "(none)");
    EXPECT_EQ(option_install(state, "Music"), "(none)");
    // Only the description counts, not a translation.
    EXPECT_EQ(enable_option_by_name(state, "Musik"), 0);
    EXPECT_EQ(enable_option_by_name(state, "Nothing"), 0);
    free_install(state);
}

// Unticking a component or group in a front end: nothing below it is
// installed, also not the chosen option of an exclusive group.
TEST_F(CreateInstall, UntickingTheTopInstallsNothingBelow)
{
    // Each tree mixes options already set to "true" with one that has no 'install' attribute, at
    // different depths, so both kinds have to end up as an explicit "false".
    struct Case {
        const char *label;
        const char *tree;  // the unticked element is the first child
    } cases[] = {
        {"component > exclusive > options",
         "<component name='Tools' version='1'><exclusive>Pick"
         "<option install='true' size='1K'>A</option><option size='1K'>B</option>"
         "</exclusive><option install='true' size='1K'>C</option></component>"},
        {"group > option > exclusive",
         "<exclusive>Group<option install='true' size='1K'>A"
         "<exclusive><option install='true' size='1K'>B</option>"
         "<option size='1K'>C</option></exclusive></option></exclusive>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        install_state *state =
            install_test::state_from_xml(std::string("<install product='p'>") + c.tree +
                                         "</install>");
        xmlNodePtr root = xmlDocGetRootElement(state->config);
        xmlNodePtr top = root->children;
        // Skips leading text nodes. The loop has no end check, so a tree added to the table must
        // contain an element.
        while (top->type != XML_ELEMENT_NODE)
            top = top->next;
        set_option_install(state, top, "false", 1);
        // Before the change two options of 1K were selected in either tree; a sum of 0 shows that
        // none still counts.
        EXPECT_EQ(size_tree(state, root->children), 0u);
        for (const char *name : {"A", "B", "C"})
            EXPECT_EQ(option_install(state, name), "false") << name;
        free_install(state);
    }
}

TEST_F(CreateInstall, LicenceAndReadme)
{
    setup_test::write_file(media + "/EULA.fr", "licence\n");
    setup_test::write_file(media + "/EULA", "licence\n");
    setup_test::write_file(media + "/README", "readme\n");
    // LANG has to be set before detect_locale, and both before load, or the texts would be picked
    // for the locale found earlier.
    EnvVar lang("LANG", "fr_FR");
    detect_locale();
    // With fr_FR the 'en' licence does not apply, while the one without a language and the French
    // one both do; the French one is expected. Its name is surrounded by line breaks and spaces
    // that must be trimmed before the media folder is put in front.
    install_state *state = load("<install product='tlv' version='1' readme='README'>"
                                " <eula lang='en'>EULA.en</eula>"
                                " <eula>EULA</eula>"
                                " <eula lang='fr'>\n  EULA.fr\n</eula>"
                                " <readme>README.missing</readme>"
                                "</install>");
    ASSERT_NE(state, nullptr);
    ASSERT_NE(find_eula(state), nullptr);
    EXPECT_EQ(std::string(find_eula(state)), media + "/EULA.fr");
    // The later element names a file that is not there: no README at all.
    EXPECT_EQ(find_readme(state), nullptr);
    EXPECT_TRUE(install_test::log_has("Duplicate matching README entries in XML file!"));
    EXPECT_TRUE(install_test::log_has("The 'readme' attribute is deprecated"));
    free_install(state);
}

// A leading "~" is replaced by the home folder; one further inside the path is left alone. For an
// unknown user the name expands to nothing, so "~no-such-user-wkp/games" becomes "/games", and a
// message is logged.
TEST_F(CreateInstall, ExpandHome)
{
    install_state *state = load("<install product='tlv' version='1'/>");
    ASSERT_NE(state, nullptr);
    static const struct {
        const char *in;
        std::string out;
    } cases[] = {
        {"~", "HOME"},
        {"~/games", "HOME/games"},
        {"/abs/~x", "/abs/~x"},
        {"~no-such-user-wkp/games", "/games"},
    };
    for (const auto &c : cases) {
        char out[INSTALL_PATH_SIZE];
        expand_home(state, c.in, out, sizeof out);
        std::string want = c.out.rfind("HOME", 0) == 0 ? home + c.out.substr(4) : c.out;
        EXPECT_EQ(out, want) << c.in;
    }
    EXPECT_TRUE(install_test::log_has("Couldn't find home directory for no-such-user-wkp"));
    free_install(state);
}

struct OptionTexts : ::testing::Test {
    EnvVar lc_all{"LC_ALL", nullptr};
    EnvVar lc_messages{"LC_MESSAGES", nullptr};
    void SetUp() override { install_test::fresh_log(); }
};

// A translation matches on the language part, so 'fr' serves fr_CA. For de_DE the first 'de' entry
// is empty and passed over, and Karten wins over the later Landkarten. Help has no French text and
// falls back to the one without a language. The warning loses its indentation and blank lines, and
// each line left ends in a line break.
TEST_F(OptionTexts, DescriptionHelpAndWarning)
{
    const char *xml = "<install product='p'>"
                      " <option>Maps"
                      "  <lang lang='fr'>Cartes</lang>"
                      "  <lang lang='de'></lang>"
                      "  <lang lang='de'>Karten</lang>"
                      "  <lang lang='de'>Landkarten</lang>"
                      "  <help lang='de'>Hilfe</help><help>Help</help>"
                      "  <warn lang='xx'>no</warn>"
                      "  <warn>\n  Large\n\n  download\n</warn>"
                      " </option>"
                      " <option><lang lang='de'>Ohne</lang></option>"
                      "</install>";
    install_state *state = install_test::state_from_xml(xml);
    xmlNodePtr maps = xml_first_child(xmlDocGetRootElement(state->config), "option");
    xmlNodePtr bare = xml_next_sibling(maps, "option");
    static const struct {
        const char *lang;
        const char *description;
        const char *help;
    } cases[] = {
        {nullptr, "Maps", "Help"},
        {"fr_CA", "Cartes", "Help"},
        {"de_DE", "Karten", "Hilfe"},
        {"en_US", "Maps", "Help"},
    };
    for (const auto &c : cases) {
        // Lives for one turn of the loop; detect_locale must run again after it for the new
        // language to count.
        EnvVar lang("LANG", c.lang);
        detect_locale();
        char buf[64];
        EXPECT_STREQ(option_description(state, maps, buf, sizeof buf), c.description);
        EXPECT_STREQ(option_help(state, maps), c.help);
        EXPECT_STREQ(option_warning(state, maps), "Large\ndownload\n");
    }
    // Comes from the empty 'de' entry: it is logged although a later one supplies the text.
    EXPECT_TRUE(install_test::log_has(
        "XML: option listed without translated description for locale 'de_DE'"));
    // Without a text of its own the translations are not looked at.
    EnvVar lang("LANG", "de_DE");
    detect_locale();
    // A null buffer of size 0 is accepted here, and the result is an empty string rather than
    // null.
    EXPECT_STREQ(option_description(state, bare, nullptr, 0), "");
    EXPECT_TRUE(install_test::log_has("XML: option listed without description"));
    free_install(state);
}

TEST(OptionTextsDeathTest, LangWithoutLangAttribute)
{
    // The statement runs in a child process, and EXPECT_DEATH searches only its standard error.
    // Standard output is therefore joined to it before the log is started again, so that a message
    // printed there is found too.
    EXPECT_DEATH(
        {
            dup2(2, 1);
            log_init(LOG_DEBUG);
            install_state *state =
                install_test::state_from_xml("<p><option>A<lang>B</lang></option></p>");
            option_description(state, xml_first_child(xmlDocGetRootElement(state->config),
                                                      "option"),
                               nullptr, 0);
        },
        "XML: 'lang' tag does not have a mandatory 'lang' attribute");
}

// Records of what was installed, and the binary started at the end.
struct PlayRules : ::testing::Test {
    install_state *state = nullptr;
    // Belongs to the tree under state and goes with it, so TearDown frees state alone.
    install_option *option = nullptr;
    void SetUp() override
    {
        // The front end's settings are global. Clearing them makes a test start without a
        // graphical front end, and TearDown clears them again for the tests that follow.
        setup_ui = {};
        state = install_test::state_from_xml("<p product='p'/>");
        std::strcpy(state->install_path, "/opt/p");
        std::strcpy(state->symlinks_path, "/usr/bin");
        option = add_option(add_component(state, "Default", "1", 1), "Base");
    }
    void TearDown() override
    {
        free_install(state);
        setup_ui = {};
    }
    // Records the file first, since the binary refers to that record. Null for symlink or play
    // means that the attribute is absent.
    install_binary *binary(const char *path, const char *symlink, const char *play)
    {
        install_file *file = add_installed_file(state, option, path, nullptr, 0);
        return add_installed_binary(state, option, file, symlink, nullptr, nullptr, nullptr,
                                    nullptr, play);
    }
};

// tool has no link and cannot be chosen, game is the first that has one, editor comes too late and
// server opts out with "no". The command is the links folder plus the link name: /usr/bin and game
// give /usr/bin/game.
TEST_F(PlayRules, FirstLinkedBinaryWithoutPlay)
{
    binary("/opt/p/tool", nullptr, nullptr);
    EXPECT_EQ(state->play_binary, nullptr);
    binary("/opt/p/game", "game", nullptr);
    binary("/opt/p/editor", "editor", nullptr);
    binary("/opt/p/server", "server", "no");
    EXPECT_STREQ(state->play_binary, "game");
    EXPECT_STREQ(state->play_command, "/usr/bin/game");
    // The newest record is at the head, so the list reads server, editor, game, tool and the
    // second entry is editor.
    EXPECT_STREQ(option->files->next->path, "editor");  // kept relative to the install path
    EXPECT_STREQ(option->binaries->desc, "");
}

TEST_F(PlayRules, GuiNeedsAGraphicalFrontEnd)
{
    binary("/opt/p/game", "game", "gui");
    EXPECT_STREQ(state->play_binary, "game");
    // The binary is remembered, but without a graphical front end no command is set for it.
    EXPECT_STREQ(state->play_command, "");

    install_state *other = install_test::state_from_xml("<p/>");
    std::strcpy(other->symlinks_path, "/bin");
    // Set before the binary is added, because the command is decided while it is being recorded.
    setup_ui.is_graphical = 1;
    install_option *opt = add_option(add_component(other, "Default", "1", 1), "Base");
    add_installed_binary(other, opt, add_installed_file(other, opt, "/g", nullptr, 0), "g",
                         nullptr, nullptr, nullptr, nullptr, "gui");
    EXPECT_STREQ(other->play_command, "/bin/g");
    // TearDown knows only the fixture's own state, so this second one is freed here.
    free_install(other);
}

// game has no 'play' attribute, yet being the automatic choice it already takes the one place, so
// a later "yes" is refused. Each EXPECT_DEATH runs in its own child, so the state here still holds
// just game every time. The missing link and the bad value are reported with their own messages
// although the place is taken, so those checks come before the one for a second binary.
TEST_F(PlayRules, Violations)
{
    binary("/opt/p/game", "game", nullptr);
    EXPECT_DEATH(
        {
            dup2(2, 1);
            log_init(LOG_DEBUG);
            binary("/opt/p/other", "other", "yes");
        },
        "There can be only one binary with a 'play' attribute");
    EXPECT_DEATH(
        {
            dup2(2, 1);
            log_init(LOG_DEBUG);
            binary("/opt/p/other", nullptr, "yes");
        },
        "You must use a 'symlink' attribute with 'play'");
    EXPECT_DEATH(
        {
            dup2(2, 1);
            log_init(LOG_DEBUG);
            binary("/opt/p/other", "other", "maybe");
        },
        "The only valid values for the 'play' attribute are yes, gui and no");
    // No joining of the outputs here: this message has to reach standard error by itself.
    EXPECT_DEATH(add_option(nullptr, "x"), "Could not find default component");
}

}  // namespace
