// The game's XML reader takes data and preference files from disk: any
// bytes must parse or fail cleanly, and a tree that parsed must write back
// as text that parses to the same tree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "bstream.h"
#include "zvxml.h"
#include "zvxmlparser.h"

namespace {

// Compares depth first, stopping at the first difference. Attributes and children are matched by
// position, so the same attributes in another order count as a different tree.
bool SameTree(ZvXml::Element* a, ZvXml::Element* b) {
  if (!(a->GetName() == b->GetName())) return false;
  if (!(a->GetValue().Text() == b->GetValue().Text())) return false;
  ZvXml::AttributeList* aa = a->GetAttributes();
  ZvXml::AttributeList* ba = b->GetAttributes();
  // A null list counts as an empty one. Once the counts agree, a non-empty list in a means b has
  // one too, which is why the loop below tests only aa before indexing both.
  if ((aa ? aa->entries() : 0) != (ba ? ba->entries() : 0)) return false;
  for (size_t i = 0; aa && i < aa->entries(); ++i) {
    if (!((*aa)[i]->GetName() == (*ba)[i]->GetName()) || !((*aa)[i]->GetValue() == (*ba)[i]->GetValue())) return false;
  }
  ZvXml::ElementList* ac = a->GetChildren();
  ZvXml::ElementList* bc = b->GetChildren();
  if ((ac ? ac->entries() : 0) != (bc ? bc->entries() : 0)) return false;
  for (size_t i = 0; ac && i < ac->entries(); ++i) {
    if (!SameTree((*ac)[i], (*bc)[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  ZvXml::Parser parser;
  std::unique_ptr<ZvXml::Element> tree;
  try {
    tree.reset(parser.Parse(reinterpret_cast<const char*>(data), size));
  } catch (const ZvXml::Exception& e) {
    // A refusal must name a line, counted from 1.
    if (e.line < 1) __builtin_trap();
    return 0;
  }

  std::ostringstream text;
  {
    // The inner block ends the obstream before the text is taken from the string stream.
    obstream out(text);
    if (SerializeXMLTree(tree.get(), out, 0) != 0) __builtin_trap();
  }
  // The reader hangs what it parses under a given parent, so the written tree must come back as
  // the only child of this one.
  ZvXml::ElementTag parent(ZVString("Root"));
  if (ParseXmlBuffer(text.str().c_str(), &parent) != 0) __builtin_trap();
  ZvXml::ElementList* children = parent.GetChildren();
  if (!children || children->entries() != 1 || !SameTree(tree.get(), (*children)[0])) __builtin_trap();
  (void)tree->FormattedValue(0);
  return 0;
}
