#pragma once
// Value rules of the product description shared by every reader: text lists
// (one entry per line, trimmed, with ${NAME|default} taken from the
// environment), first-line values, yes/no attributes and option sizes.

#include <cstdint>
#include <string>

#include <libxml/tree.h>

// Entry limits, terminator included: path lists and everything else.
constexpr int TEXT_PATH_SIZE = 4096;
constexpr int TEXT_ENTRY_SIZE = 8192;

// Parses a product description (no network access, entities left as
// references); null when it is not well-formed or has no document element.
xmlDocPtr product_xml_read_file(const char *path);
xmlDocPtr product_xml_read_memory(const char *data, int size);

// The text of an element's children (xmlFree it), or null when it has none.
xmlChar *xml_element_text(xmlDocPtr doc, xmlNodePtr node);

// Reads the next line of *cursor into out (trimmed, expanded, cut at
// size - 1 characters) and advances the cursor: 1 when a line was read (it
// may be empty), 0 at the end of the text.
int text_list_next(const char **cursor, char *out, int size);
// The lines of an element's text, each ended by a newline; empty lines are
// kept unless skip_empty is set.
std::string xml_joined_lines(xmlDocPtr doc, xmlNodePtr node, bool skip_empty);
// The first non-empty entry of text into out: 1 when there is one, else 0
// with out empty.
int text_first_line(const char *text, char *out, int size);
// As above, on the text of an element.
int xml_first_line(xmlDocPtr doc, xmlNodePtr node, char *out, int size);
// Replaces ${NAME|default} and ${NAME} (when NAME is set) in one entry.
void expand_variables(const char *in, char *out, int size);

// Attribute value (xmlFree it) or null; the helpers below copy into out.
xmlChar *xml_attr(xmlNodePtr node, const char *name);
// 1 when the attribute equals "yes" without case.
int xml_attr_is_yes(xmlNodePtr node, const char *name);
// Children named name, in document order.
xmlNodePtr xml_first_child(xmlNodePtr parent, const char *name);
xmlNodePtr xml_next_sibling(xmlNodePtr node, const char *name);
int xml_is(xmlNodePtr node, const char *name);

// Copies text into out, cut at size - 1 characters.
void copy_text(char *out, int size, const char *text);

// An option's size attribute in bytes: 0 when absent, 0, or malformed.
// *suspect is set when a bare number under 1024 was given.
uint64_t parse_option_size(const char *text, int *suspect);
