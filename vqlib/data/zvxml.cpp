// The XML document tree and its writer.

#include "zvxml.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bstream.h"

namespace ZvXml {

namespace {

ElementNull gNullElement;
AttributeNull gNullAttribute;
// Locked from start-up: only the preference writer unlocks it, briefly.
LockMode gLockMode = 1;

}  // namespace

const ZVString Attribute::nullstr;
Element* const Element::null = &gNullElement;
Attribute* const Element::nullAttribute = &gNullAttribute;

void SetLockMode(const LockMode& mode) { gLockMode = mode; }
LockMode GetLockMode() { return gLockMode; }

// ---- Value

void Value::Add(int32_t n) {
  // Wraps like the 32-bit original instead of overflowing.
  number_ = static_cast<int32_t>(static_cast<uint32_t>(number_) + static_cast<uint32_t>(n));
}

Value::operator const ZVString&() const {
  cache_ = text_;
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
  if (!found->IsNull() || gLockMode != 0 || !name) return found;
  Element* created = new ElementTag(ZVString(name));
  if (!Add(created)) {
    delete created;
    return null;
  }
  return GetChild(name, index);
}

ZVString Element::FormattedValue(int32_t depth) const {
  ZVString indent;
  for (int32_t i = 0; i < depth; ++i) indent.append("   ");
  ZVString out;
  out.append(indent);
  out.append("<");
  out.append(name_);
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
  out.append(name_);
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
    if (seen >= index) return children_[pos];
  }
  return null;
}

Element* ElementTag::RemoveChild(const char* name, int32_t index) {
  size_t pos = 0;
  for (int32_t seen = 0; FindChild(name, pos); ++pos, ++seen) {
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
  WriteXmlEscaped(pending, static_cast<const ZVString&>(element->GetValue()), EscapeKind::kText);
  if (ZvXml::ElementList* children = element->GetChildren()) {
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
  return out.GetError();
}
