/*
 * Reads product descriptions with libxml2 and turns their text and attributes into plain C values.
 * Element text flows from xml_element_text to text_list_next, which cuts off one line, trims it
 * and hands it to expand_variables; the first-line and joined-lines readers are loops over that
 * step. Writes into a caller's buffer are cut to its size and terminated. Nothing is kept between
 * calls, since the caller holds the cursor. Functions that return xmlChar leave the xmlFree to the
 * caller, while the others release what they fetched.
 */
#include "product_xml.h"

#include <libxml/parser.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

// Appends n bytes to out at *len, never past size - 1.
void append(char *out, int size, int *len, const char *text, size_t n)
{
    // Needs size >= 1 and *len <= size - 1, or the difference turns negative and wraps to a huge
    // size_t. With size 8 and *len 5 the room is 2, so a text of 4 bytes loses its last two.
    size_t room = static_cast<size_t>(size - 1 - *len);
    if (n > room)
        n = room;
    std::memcpy(out + *len, text, n);
    *len += static_cast<int>(n);
    out[*len] = '\0';
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

void copy_text(char *out, int size, const char *text)
{
    int len = 0;
    out[0] = '\0';
    append(out, size, &len, text, std::strlen(text));
}

namespace {

// Parser errors of a file are shown, so the product's author sees them.
constexpr int PARSE_OPTIONS = XML_PARSE_NONET;

xmlDocPtr keep_with_root(xmlDocPtr doc)
{
    // A document without a root element is freed here, so callers have a single failure case,
    // null.
    if (doc && !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

}  // namespace

xmlDocPtr product_xml_read_file(const char *path)
{
    return keep_with_root(xmlReadFile(path, nullptr, PARSE_OPTIONS));
}

xmlDocPtr product_xml_read_memory(const char *data, int size)
{
    // The name "setup.xml" only labels the document; no such file is opened. Errors are silenced
    // here, unlike when a file is read.
    return keep_with_root(xmlReadMemory(data, size, "setup.xml", nullptr,
                                        PARSE_OPTIONS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

xmlChar *xml_element_text(xmlDocPtr doc, xmlNodePtr node)
{
    if (!node || !node->children)
        return nullptr;
    // The final 1 makes libxml put the content of entities in place of the references that the
    // parser left in the tree.
    return xmlNodeListGetString(doc, node->children, 1);
}

void expand_variables(const char *in, char *out, int size)
{
    int len = 0;
    out[0] = '\0';
    while (*in) {
        const char *close = nullptr;
        if (in[0] == '$' && in[1] == '{')
            close = std::strchr(in + 2, '}');
        // Both an ordinary character and a "${" without a later "}" end up here and are copied one
        // byte at a time.
        if (!close) {
            append(out, size, &len, in, 1);
            ++in;
            continue;
        }
        std::string_view body(in + 2, static_cast<size_t>(close - in - 2));
        // For "${DIR|/opt}" the body is "DIR|/opt" and bar is 3, giving the name "DIR" and the
        // default "/opt". Without a bar, npos makes the name the whole body.
        size_t bar = body.find('|');
        std::string name(body.substr(0, bar));
        const char *value = std::getenv(name.c_str());
        // A variable that is set but empty counts as set, so the default is not used. The inserted
        // value is not expanded again.
        if (value) {
            append(out, size, &len, value, std::strlen(value));
        } else if (bar != std::string_view::npos) {
            std::string_view def = body.substr(bar + 1);
            append(out, size, &len, def.data(), def.size());
        } else {
            // An unset variable without a default stays as written.
            append(out, size, &len, in, static_cast<size_t>(close - in + 1));
        }
        in = close + 1;
    }
}

std::string xml_joined_lines(xmlDocPtr doc, xmlNodePtr node, bool skip_empty)
{
    std::string joined;
    xmlChar *text = xml_element_text(doc, node);
    const char *cursor = reinterpret_cast<const char *>(text);
    char line[TEXT_ENTRY_SIZE];
    while (text_list_next(&cursor, line, sizeof line))
        if (line[0] || !skip_empty)
            joined += std::string(line) + "\n";
    xmlFree(text);
    return joined;
}

int text_list_next(const char **cursor, char *out, int size)
{
    const char *p = *cursor;
    out[0] = '\0';
    // A newline at the very end starts no further line: "a\nb\n" yields "a" and "b", then 0.
    if (!p || !*p)
        return 0;
    const char *end = std::strchr(p, '\n');
    const char *next = end ? end + 1 : p + std::strlen(p);
    if (!end)
        end = next;
    while (p < end && is_blank(*p))
        ++p;
    while (end > p && is_blank(end[-1]))
        --end;
    // Trimming comes before expansion, so blanks inside a variable's value survive. The copy also
    // supplies the terminator that expand_variables needs and keeps a "}" on a later line from
    // closing a "${" on this one.
    std::string line(p, static_cast<size_t>(end - p));
    expand_variables(line.c_str(), out, size);
    *cursor = next;
    return 1;
}

int text_first_line(const char *text, char *out, int size)
{
    const char *cursor = text;
    while (text_list_next(&cursor, out, size)) {
        if (out[0])
            return 1;
    }
    out[0] = '\0';
    return 0;
}

int xml_first_line(xmlDocPtr doc, xmlNodePtr node, char *out, int size)
{
    xmlChar *text = xml_element_text(doc, node);
    if (!text) {
        out[0] = '\0';
        return 0;
    }
    int found = text_first_line(reinterpret_cast<const char *>(text), out, size);
    xmlFree(text);
    return found;
}

xmlChar *xml_attr(xmlNodePtr node, const char *name)
{
    if (!node)
        return nullptr;
    return xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
}

int xml_attr_is_yes(xmlNodePtr node, const char *name)
{
    xmlChar *value = xml_attr(node, name);
    int yes = value && strcasecmp(reinterpret_cast<const char *>(value), "yes") == 0;
    xmlFree(value);
    return yes;
}

int xml_is(xmlNodePtr node, const char *name)
{
    return node && node->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char *>(node->name), name) == 0;
}

xmlNodePtr xml_next_sibling(xmlNodePtr node, const char *name)
{
    for (node = node ? node->next : nullptr; node; node = node->next) {
        if (xml_is(node, name))
            return node;
    }
    return nullptr;
}

xmlNodePtr xml_first_child(xmlNodePtr parent, const char *name)
{
    if (!parent)
        return nullptr;
    xmlNodePtr node = parent->children;
    // The first child is often the white space before an element, so the search goes on through
    // the siblings. Null children pass through both calls.
    if (xml_is(node, name))
        return node;
    return xml_next_sibling(node, name);
}

uint64_t parse_option_size(const char *text, int *suspect)
{
    *suspect = 0;
    if (!text || !std::isdigit(static_cast<unsigned char>(*text)))
        return 0;
    uint64_t value = 0;
    const char *p = text;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        // Tests whether value * 10 + digit would still fit before computing it; a number too large
        // gives 0 like other malformed text.
        if (value > (UINT64_MAX - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    uint64_t scale = 1;
    switch (*p) {
    case '\0':
        if (value > 0 && value < 1024)
            *suspect = 1;
        return value;
    case 'B': case 'b': scale = 1; break;
    case 'K': case 'k': scale = 1024; break;
    case 'M': case 'm': scale = 1048576; break;
    case 'G': case 'g': scale = 1073741824; break;
    default: return 0;
    }
    // Just one unit letter may follow the digits: "2K" gives 2048, "10MB" gives 0. The division
    // checks for overflow before the multiplication.
    if (p[1] != '\0' || value > UINT64_MAX / scale)
        return 0;
    return value * scale;
}
