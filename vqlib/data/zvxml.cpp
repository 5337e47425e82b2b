// The XML document tree and its writer.

#include "zvxml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bstream.h"

namespace ZvXml {

namespace {

// Holds an XML document as a tree of elements and attributes and writes it out as text. A search
// that finds nothing returns a shared null object instead of a null pointer, so callers test
// IsNull. A node made by NodeNew carries a header naming its arena, by which NodeDelete either
// releases that arena or frees heap memory; an arena frees its blocks only all at once and keeps
// its names in a hash table for sharing. The writer walks the tree depth first and gathers the
// text in one pending string, which goes to the stream in chunks.
ElementNull gNullElement;
AttributeNull gNullAttribute;
// Locked from start-up: only the preference writer unlocks it, briefly.
LockMode gLockMode = 1;

}  // namespace

const ZVString Attribute::nullstr;
// Both point to static objects, so a result must be tested with IsNull before it is deleted or
// handed on as owned.
Element* const Element::null = &gNullElement;
Attribute* const Element::nullAttribute = &gNullAttribute;

// ---- Node memory

namespace {

// In front of every node: the arena it came from, or none for the heap.
// As large as the strictest alignment, so the node behind stays aligned.
constexpr size_t kNodeHeader = alignof(std::max_align_t);
static_assert(sizeof(DocumentArena*) <= kNodeHeader);

constexpr size_t kMaxBlock = 256 * 1024;

size_t RoundUp(size_t bytes) { return (bytes + kNodeHeader - 1) & ~(kNodeHeader - 1); }

// Most names are a few letters: compared in place rather than by a call.
bool SameBytes(const char* a, const unsigned char* b, size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  for (size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(a[i]) != b[i]) return false;
  return true;
}

uint64_t HashBytes(const unsigned char* p, size_t n) {
  constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
  // The length is mixed in because the last word is padded with zeros: "a" and "a" with a NUL
  // behind it load the same word but start from different values.
  uint64_t h = n * kMix;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * kMix;
    h ^= h >> 32;
  }
  uint64_t w = 0;
  for (size_t k = 0; i + k < n; ++k) w |= static_cast<uint64_t>(p[i + k]) << (8 * k);
  h = (h ^ w) * kMix;
  return h ^ (h >> 29);
}

}  // namespace

void* NodeNew(size_t size, DocumentArena* arena) {
  char* block;
  if (arena) {
    block = static_cast<char*>(arena->Allocate(size + kNodeHeader));
    // Each arena node holds a reference to its arena, given back in NodeDelete. It is taken after
    // Allocate so that a failed allocation leaves the count as it was.
    arena->AddRef();
  } else {
    block = static_cast<char*>(::operator new(size + kNodeHeader));
  }
  std::memcpy(block, &arena, sizeof arena);
  return block + kNodeHeader;
}

void NodeDelete(void* node) {
  if (!node) return;
  char* block = static_cast<char*>(node) - kNodeHeader;
  DocumentArena* arena;
  std::memcpy(&arena, block, sizeof arena);
  if (arena)
    arena->Release();  // the memory goes with the arena
  else
    ::operator delete(block);
}

struct DocumentArena::Block {
  Block* next;
};

DocumentArena* DocumentArena::Create() { return new DocumentArena; }

DocumentArena::~DocumentArena() {
  // The strings lie inside the blocks, so only their destructors run, and they must run before the
  // blocks are freed.
  for (size_t i = 0; i < nameSlots_; ++i)
    if (names_[i].name) names_[i].name->~ZVString();
  delete[] names_;
  while (blocks_) {
    Block* next = blocks_->next;
    ::operator delete(blocks_);
    blocks_ = next;
  }
}

void* DocumentArena::Allocate(size_t bytes) {
  // Text may have left the free room unaligned.
  const size_t skip = (kNodeHeader - reinterpret_cast<uintptr_t>(next_) % kNodeHeader) % kNodeHeader;
  // If this gap does not fit, the rounded request is larger still, and Take starts a new block,
  // which is aligned.
  if (skip <= static_cast<size_t>(end_ - next_)) next_ += skip;
  return Take(RoundUp(bytes));
}

char* DocumentArena::AllocateText(size_t bytes) { return Take(bytes); }

char* DocumentArena::Take(size_t bytes) {
  if (bytes > static_cast<size_t>(end_ - next_)) {
    const size_t header = RoundUp(sizeof(Block));
    if (bytes > nextBlock_ / 4) {
      // A large piece gets a block of its own behind the newest one, so the
      // room left in that one is not lost.
      char* raw = static_cast<char*>(::operator new(header + bytes));
      Block* b = new (raw) Block{nullptr};
      if (blocks_) {
        b->next = blocks_->next;
        blocks_->next = b;
      } else {
        blocks_ = b;
      }
      return raw + header;
    }
    // The room left in the old block is given up; since larger pieces took the way above, that is
    // less than a quarter of the coming block's size.
    char* raw = static_cast<char*>(::operator new(header + nextBlock_));
    blocks_ = new (raw) Block{blocks_};
    next_ = raw + header;
    end_ = next_ + nextBlock_;
    nextBlock_ = std::min(2 * nextBlock_, kMaxBlock);
  }
  char* p = next_;
  next_ += bytes;
  return p;
}

const ZVString* DocumentArena::Name(const unsigned char* bytes, size_t length) {
  // Growing first keeps the table at most half full, so the probe below always meets an empty
  // slot: 64 slots take 32 names, and the next call doubles them. The index must be computed after
  // this, since it depends on the slot count.
  if (2 * (nameCount_ + 1) > nameSlots_) GrowNames();
  const uint64_t hash = HashBytes(bytes, length);
  size_t i = hash & (nameSlots_ - 1);
  for (; names_[i].name; i = (i + 1) & (nameSlots_ - 1)) {
    const ZVString& n = *names_[i].name;
    if (names_[i].hash == hash && static_cast<size_t>(n.length()) == length && !n.isWide() &&
        SameBytes(n.data(), bytes, length))
      return &n;
  }
  // Longer than a string can hold: empty, as a string made from it would be.
  const int n = static_cast<int>(std::min<size_t>(length, static_cast<size_t>(ZVString::kMaxCapacity) + 1));
  ZVString* name = new (Allocate(sizeof(ZVString))) ZVString(reinterpret_cast<const char*>(bytes), n);
  names_[i] = NameSlot{hash, name};
  ++nameCount_;
  // The string stays where it is when the table grows, so the returned pointer is good as long as
  // the arena lives.
  return name;
}

void DocumentArena::GrowNames() {
  const size_t slots = nameSlots_ ? 2 * nameSlots_ : 64;
  NameSlot* fresh = new NameSlot[slots];
  for (size_t i = 0; i < nameSlots_; ++i) {
    if (!names_[i].name) continue;
    size_t j = names_[i].hash & (slots - 1);
    while (fresh[j].name) j = (j + 1) & (slots - 1);
    fresh[j] = names_[i];
  }
  delete[] names_;
  names_ = fresh;
  nameSlots_ = slots;
}

void SetLockMode(const LockMode& mode) { gLockMode = mode; }
LockMode GetLockMode() { return gLockMode; }

// ---- Value

void Value::Add(int32_t n) {
  // Wraps like the 32-bit original instead of overflowing.
  number_ = static_cast<int32_t>(static_cast<uint32_t>(number_) + static_cast<uint32_t>(n));
}

Value::operator const ZVString&() const {
  cache_ = text_;
  // The number follows the text and a zero adds nothing: "ab" with 5 reads "ab5", with 0 "ab". The
  // result refers to cache_, so the next conversion of the same value overwrites it.
  if (number_ != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(number_));
    cache_.append(digits);
  }
  return cache_;
}

// ---- Element

Element* Element::RemoveChild(const char*, int32_t) { return null; }

void Element::AcceptVisitor(ZvXmlElementVisitor* visitor) {
  if (!visitor) return;
  visitor->Visit(this);
  if (ElementList* children = GetChildren()) {
    for (Element* child : *children) child->AcceptVisitor(visitor);
  }
}

Element* Element::operator()(const char* name, int32_t index) {
  Element* found = GetChild(name, index);
  // A missing child is created only while the lock mode is 0; otherwise the null element comes
  // back.
  if (!found->IsNull() || gLockMode != 0 || !name) return found;
  Element* created = new ElementTag(ZVString(name));
  if (!Add(created)) {
    delete created;
    return null;
  }
  return GetChild(name, index);
}

// A readable form and not XML: the value follows the element name directly with an equals sign,
// nothing is escaped and attributes are left out.
ZVString Element::FormattedValue(int32_t depth) const {
  ZVString indent;
  for (int32_t i = 0; i < depth; ++i) indent.append("   ");
  ZVString out;
  out.append(indent);
  out.append("<");
  out.append(GetName());
  out.append("=\"");
  out.append(static_cast<const ZVString&>(value_));
  // GetChildren is not const in the interface; it does not change the tree.
  ElementList* children = const_cast<Element*>(this)->GetChildren();
  if (!children) {
    out.append("\"/>");
    return out;
  }
  out.append("\">");
  for (Element* child : *children) {
    out.append("\n");
    out.append(child->FormattedValue(depth + 1));
  }
  out.append("\n");
  out.append(indent);
  out.append("</");
  out.append(GetName());
  out.append(">");
  return out;
}

// ---- ElementTag

ElementTag::~ElementTag() {
  for (Element* child : children_) delete child;
  for (Attribute* attribute : attributes_) delete attribute;
}

bool ElementTag::Add(Element* child) {
  if (!child) return false;
  children_.append(child);
  return true;
}

void ElementTag::Add(Attribute* attribute) {
  if (attribute) attributes_.append(attribute);
}

// pos is both start and result: it is left on the match, so a caller must step past it to find the
// next one.
bool ElementTag::FindChild(const char* name, size_t& pos) const {
  if (!name) return false;
  for (; pos < children_.entries(); ++pos) {
    if (children_[pos]->GetName() == name) return true;
  }
  return false;
}

bool ElementTag::FindChild(const char* name, size_t& pos) {
  return static_cast<const ElementTag*>(this)->FindChild(name, pos);
}

Element* ElementTag::GetChild(const char* name, int32_t index) {
  size_t pos = 0;
  for (int32_t seen = 0; FindChild(name, pos); ++pos, ++seen) {
    // The index counts only children of this name, from 0: among a, b, a, index 1 of "a" is the
    // third child. A negative index acts as 0.
    if (seen >= index) return children_[pos];
  }
  return null;
}

Element* ElementTag::RemoveChild(const char* name, int32_t index) {
  size_t pos = 0;
  for (int32_t seen = 0; FindChild(name, pos); ++pos, ++seen) {
    // The child is taken out of the list but not deleted; it belongs to the caller from here on.
    if (seen >= index) return children_.removeAt(pos);
  }
  return null;
}

Attribute* ElementTag::GetAttribute(const char* name) {
  if (!name) return nullAttribute;
  for (Attribute* attribute : attributes_) {
    if (attribute->GetName().compareTo(name, ZVString::ignoreCase) == 0) return attribute;
  }
  return nullAttribute;
}

void ElementTag::SetAttribute(const ZVString& name, const ZVString& value) {
  for (Attribute*& attribute : attributes_) {
    if (attribute->GetName().compareTo(name, ZVString::ignoreCase) == 0) {
      // Built before the old one is deleted, since name and value may refer to it, and put in the
      // same place so the order stays. Pointers to the old attribute are no longer valid.
      Attribute* replacement = new AttributeLeaf(name, value);
      delete attribute;
      attribute = replacement;
      return;
    }
  }
  attributes_.append(new AttributeLeaf(name, value));
}

// ---- ElementComment

ElementComment::ElementComment(const ZVString& text) : ElementSimple(ZVString("!")) { value_.Set(text); }

}  // namespace ZvXml

// ---- Writer

namespace {

enum class EscapeKind {
  kName,       // only the markup characters
  kText,       // blanks at the edges of each literal run kept as references
  kAttribute,  // as text, and both quote characters
};

bool IsXmlBlank(ZVChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void AppendReference(std::string& out, unsigned code) {
  char ref[16];
  std::snprintf(ref, sizeof ref, "&#%u;", code);
  out += ref;
}

// Escapes one string. The reader trims every literal run between two
// references, so blanks at the edges of a run would be lost: those are
// written as references too. A NUL cannot be represented and is left out.
void WriteXmlEscaped(std::string& out, const ZVString& s, EscapeKind kind) {
  struct Glyph {
    ZVChar ch;
    bool literal;
  };
  std::vector<Glyph> glyphs;
  glyphs.reserve(static_cast<size_t>(s.length()));
  for (int32_t i = 0; i < s.length(); ++i) {
    const ZVChar c = s.charAt(i);
    if (c == 0) continue;
    bool literal = c <= 0xFF && c != '<' && c != '>' && c != '&';
    if (kind == EscapeKind::kAttribute && (c == '"' || c == '\'')) literal = false;
    glyphs.push_back({c, literal});
  }
  if (kind != EscapeKind::kName) {
    for (size_t i = 0; i < glyphs.size();) {
      if (!glyphs[i].literal) {
        ++i;
        continue;
      }
      size_t end = i;
      while (end < glyphs.size() && glyphs[end].literal) ++end;
      const size_t runEnd = end;
      // " a b " keeps its inner blank and turns the outer two into &#32;. In "a <b" the run ends
      // before the '<', so that blank becomes a reference too.
      for (size_t k = i; k < runEnd && IsXmlBlank(glyphs[k].ch); ++k) glyphs[k].literal = false;
      for (size_t k = runEnd; k > i && IsXmlBlank(glyphs[k - 1].ch); --k) glyphs[k - 1].literal = false;
      i = runEnd;
    }
  }
  for (const Glyph& p : glyphs) {
    if (p.literal) {
      out += static_cast<char>(p.ch);
      continue;
    }
    switch (p.ch) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: AppendReference(out, p.ch); break;
    }
  }
}

// A comment holds no "--" and may not end in "-"; characters beyond 8 bits
// have no place in it.
void WriteComment(std::string& out, const ZVString& text) {
  out += "<!--";
  char last = 0;
  for (int32_t i = 0; i < text.length(); ++i) {
    const ZVChar c = text.charAt(i);
    if (c == 0) continue;
    const char byte = c > 0xFF ? '?' : static_cast<char>(c);
    // "a--b-" comes out as "a- -b- "; last stays '-' after the added blank, so three in a row are
    // parted twice.
    if (byte == '-' && last == '-') out += ' ';
    out += byte;
    last = byte;
  }
  if (last == '-') out += ' ';
  out += "-->\r\n";
}

void Flush(std::string& pending, obstream& out) {
  if (!pending.empty()) out.Write(pending.data(), static_cast<int32_t>(pending.size()));
  pending.clear();
}

void SerializeInto(ZvXml::Element* element, obstream& out, int32_t depth, std::string& pending) {
  pending.append(static_cast<size_t>(depth > 0 ? depth : 0), '\t');
  if (dynamic_cast<ZvXml::ElementComment*>(element)) {
    WriteComment(pending, element->GetValue().Text());
    return;
  }
  pending += '<';
  WriteXmlEscaped(pending, element->GetName(), EscapeKind::kName);
  if (ZvXml::AttributeList* attributes = element->GetAttributes()) {
    for (ZvXml::Attribute* attribute : *attributes) {
      if (attribute->IsNull()) continue;
      pending += ' ';
      WriteXmlEscaped(pending, attribute->GetName(), EscapeKind::kName);
      pending += "=\"";
      WriteXmlEscaped(pending, attribute->GetValue(), EscapeKind::kAttribute);
      pending += '"';
    }
  }
  pending += '>';
  // All text of the element stands here, ahead of its children, with the number behind it if it is
  // not zero.
  WriteXmlEscaped(pending, static_cast<const ZVString&>(element->GetValue()), EscapeKind::kText);
  if (ZvXml::ElementList* children = element->GetChildren()) {
    // These line breaks and the indentation are lost again on reading, since the parser trims
    // blanks around text.
    pending += "\r\n";
    for (ZvXml::Element* child : *children) SerializeInto(child, out, depth + 1, pending);
    pending.append(static_cast<size_t>(depth > 0 ? depth : 0), '\t');
  }
  pending += "</";
  WriteXmlEscaped(pending, element->GetName(), EscapeKind::kName);
  pending += ">\r\n";
  // Large trees go out in chunks rather than as one string.
  if (pending.size() >= 64 * 1024) Flush(pending, out);
}

}  // namespace

int32_t SerializeXMLTree(ZvXml::Element* element, obstream& out, int32_t depth) {
  if (element && !element->IsNull()) {
    std::string pending;
    SerializeInto(element, out, depth, pending);
    Flush(pending, out);
  }
  // A null pointer and the null element write nothing. The walk does not stop on a write error; it
  // shows only in this result.
  return out.GetError();
}
