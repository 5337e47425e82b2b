// Product description reader: parse the description and run every reader
// that needs no outside program over it. Inputs that reach a fatal stop the
// installer keeps on purpose (a lang child without lang, an unknown version
// policy) are skipped before the reader that would stop.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <libxml/parser.h>

#include "detect.h"
#include "detect_cdrom.h"
#include "install.h"
#include "install_run.h"
#include "product_xml.h"

namespace {

// Parses the input as a product description and runs the readers over it, holding back those that
// would stop the process. The entry point fills an install state with fixed platform values, then
// visit walks the elements below the root depth first, calls the per-element readers and sets
// g_unsafe_filter when a distro policy is unknown. The walk also yields one option description,
// later used to enable an option by name. install_has_selection depends on that flag, so it can
// run only after the walk has finished.
bool policy_known(const char *value)
{
    const char *dash = value ? std::strchr(value, '-') : nullptr;
    // A null value or one without a dash carries no version rule, so there is no policy to reject.
    if (!dash)
        return true;
    int major = 0, minor = 0;
    char policy[20];
    if (parse_version_rule(dash + 1, &major, &minor, policy) != 0)
        return true;  // a malformed rule just does not match
    return !std::strcmp(policy, "up") || !std::strcmp(policy, "major") ||
           !std::strcmp(policy, "exact");
}

bool filters_safe(xmlNodePtr node)
{
    xmlChar *distro = xml_attr(node, "distro");
    bool safe = policy_known(reinterpret_cast<const char *>(distro));
    xmlFree(distro);
    return safe;
}

// An option with no lang child passes. The first child lacking the attribute fails it, with
// nothing to free on that path.
bool langs_have_lang(xmlNodePtr option)
{
    for (xmlNodePtr n = xml_first_child(option, "lang"); n; n = xml_next_sibling(n, "lang")) {
        xmlChar *lang = xml_attr(n, "lang");
        if (!lang)
            return false;
        xmlFree(lang);
    }
    return true;
}

// Set when some element carries a version policy that stops the installer.
bool g_unsafe_filter = false;

void visit(install_state *state, xmlNodePtr parent, std::string *names)
{
    for (xmlNodePtr node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        xmlChar *text = xml_element_text(state->config, node);
        const char *cursor = reinterpret_cast<const char *>(text);
        char entry[TEXT_PATH_SIZE];
        // The entries are thrown away; the loop only drives the splitter to the end of the text.
        // The cursor points into text, so the free has to come after it.
        while (text_list_next(&cursor, entry, sizeof entry)) {
        }
        xmlFree(text);
        if (filters_safe(node))
            match_element(state, node);
        else
            g_unsafe_filter = true;
        if (xml_is(node, "option")) {
            xmlChar *size = xml_attr(node, "size");
            int suspect = 0;
            parse_option_size(reinterpret_cast<const char *>(size), &suspect);
            xmlFree(size);
            if (langs_have_lang(node)) {
                char description[TEXT_ENTRY_SIZE];
                option_description(state, node, description, sizeof description);
                // Keeps the first non-empty description in document order; later options leave it
                // alone.
                if (names->empty())
                    *names = description;
            }
            // The help and warn children are checked here because the recursion below reaches them
            // only after option_help and option_warning have run.
            bool helps_safe = true, warns_safe = true;
            for (xmlNodePtr h = xml_first_child(node, "help"); h; h = xml_next_sibling(h, "help"))
                helps_safe = helps_safe && filters_safe(h);
            for (xmlNodePtr w = xml_first_child(node, "warn"); w; w = xml_next_sibling(w, "warn"))
                warns_safe = warns_safe && filters_safe(w);
            if (helps_safe)
                option_help(state, node);
            if (warns_safe)
                option_warning(state, node);
        }
        visit(state, node, names);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = [] {
        setenv("LANG", "fr_FR", 1);
        detect_locale();
        set_kernel_release("2.4.18");
        return true;
    }();
    (void)ready;
    // The limit of 1,048,576 bytes also keeps the cast of size to int below lossless.
    if (size > (1u << 20))
        return 0;
    // Zero filling leaves the fields not assigned below null or 0.
    install_state *state = static_cast<install_state *>(std::calloc(1, sizeof(install_state)));
    state->config = product_xml_read_memory(reinterpret_cast<const char *>(data),
                                            static_cast<int>(size));
    if (!state->config) {
        std::free(state);
        return 0;
    }
    state->arch = strdup("x86");
    state->libc = strdup("glibc-2.1");
    state->distro = DISTRO_DEBIAN;
    state->distro_major = 3;
    std::strcpy(state->origin, "/nonexistent");
    state->name = strdup(get_product_name(state));
    state->desc = strdup(get_product_description(state));
    get_product_update_url(state);
    get_product_version(state);
    get_product_attr(state, "url");

    std::string name;
    // The flag outlives a call, so without this reset one unknown policy would switch off the
    // selection check for later inputs too.
    g_unsafe_filter = false;
    visit(state, xmlDocGetRootElement(state->config), &name);
    find_eula(state);
    find_readme(state);
    if (!g_unsafe_filter)
        install_has_selection(state);
    enable_option_by_name(state, name.c_str());
    // Asked a second time because enabling an option by name may have changed the selection.
    if (!g_unsafe_filter)
        install_has_selection(state);
    read_cdrom_elements(state);
    free_install(state);
    return 0;
}
