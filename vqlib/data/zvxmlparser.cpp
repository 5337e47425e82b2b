// The game's XML reader.

#include "zvxmlparser.h"

#include <cstring>
#include <memory>
#include <string>

#include "zverror.h"
#include "zvfilesystem.h"
#include "zvmempool.h"

namespace ZvXml {

namespace {

bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsNameStart(int c) { return IsLetter(c) || c == '_' || c == ':'; }
bool IsNameChar(int c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-'; }
int FoldCase(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Character references beyond one 16-bit unit are refused; numbers stop
// growing past this so no digit run can overflow.
constexpr int32_t kNumberCap = 0x110000;

// Grows a value geometrically: a text built from many references or runs
// would otherwise be copied again at every small growth step.
void Reserve(ZVString& text, int64_t extra) {
  const int64_t needed = text.length() + extra;
  if (needed <= text.capacity()) return;
  int64_t room = 2 * static_cast<int64_t>(text.capacity());
  if (room < needed) room = needed;
  if (room > ZVString::kMaxCapacity) room = ZVString::kMaxCapacity;
  text.capacity(static_cast<int32_t>(room));
}

// Appends the bytes [from, to) without the blanks at both ends.
void AppendTrimmed(ZVString& text, const unsigned char* from, const unsigned char* to) {
  while (from < to && IsSpace(*from)) ++from;
  while (to > from && IsSpace(to[-1])) --to;
  if (to > from) {
    Reserve(text, to - from);
    text.append(from, static_cast<int>(to - from));
  }
}

void AppendChar(ZVString& text, ZVChar ch) {
  Reserve(text, 1);
  text.append(ch);
}

struct Entity {
  const char* name;
  char ch;
};
const Entity kEntities[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};

}  // namespace

Parser::Parser() : version_("1.0") {}

void Parser::SyntaxError() { throw Exception{line_, column_}; }

bool Parser::MapReferenceName(const ZVString& name, ZVChar& ch) {
  for (const Entity& e : kEntities) {
    if (name == e.name) {
      ch = static_cast<unsigned char>(e.ch);
      return true;
    }
  }
  return false;
}

// ---- characters

int Parser::NextChar() {
  previous_ = pos_;
  if (pos_ >= end_) return 0;
  int c = *pos_++;
  if (c == '\r') {
    if (pos_ >= end_) return 0;
    c = *pos_++;
  }
  if (c == '\n') {
    ++line_;
    column_ = 1;
  } else {
    ++column_;
  }
  return c;
}

// Back to where the last NextChar began (a skipped carriage return
// included); line and column stay, they only serve the error report.
void Parser::PreviousChar() {
  if (previous_ && previous_ >= start_) pos_ = previous_;
}

void Parser::AdvanceTo(const unsigned char* to) {
  for (; pos_ < to; ++pos_) {
    if (*pos_ == '\n') {
      ++line_;
      column_ = 1;
    } else if (*pos_ != '\r') {
      ++column_;
    }
  }
  previous_ = pos_;
}

bool Parser::ParseString(const char* literal) {
  const unsigned char* mark = pos_;
  const int32_t line = line_, column = column_;
  for (; *literal; ++literal) {
    if (NextChar() != static_cast<unsigned char>(*literal)) {
      pos_ = mark;
      line_ = line;
      column_ = column;
      return false;
    }
  }
  return true;
}

bool Parser::ParseStringNoCase(const char* literal) {
  const unsigned char* mark = pos_;
  const int32_t line = line_, column = column_;
  for (; *literal; ++literal) {
    if (FoldCase(NextChar()) != FoldCase(static_cast<unsigned char>(*literal))) {
      pos_ = mark;
      line_ = line;
      column_ = column;
      return false;
    }
  }
  return true;
}

bool Parser::ParseChar(int ch) {
  if (NextChar() == ch) return true;
  PreviousChar();
  return false;
}

bool Parser::ParseSpaces() {
  bool any = false;
  for (;;) {
    const int c = NextChar();
    if (!IsSpace(c)) {
      PreviousChar();
      return any;
    }
    any = true;
  }
}

bool Parser::ParseNumber(int32_t& value) {
  value = 0;
  bool any = false;
  for (;;) {
    const int c = NextChar();
    if (!IsDigit(c)) {
      PreviousChar();
      return any;
    }
    any = true;
    if (value < kNumberCap) value = value * 10 + (c - '0');
  }
}

bool Parser::ParseHexNumber(int32_t& value) {
  value = 0;
  bool any = false;
  for (;;) {
    const int c = NextChar();
    int digit;
    if (IsDigit(c)) digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else {
      PreviousChar();
      return any;
    }
    any = true;
    if (value < kNumberCap) value = value * 16 + digit;
  }
}

bool Parser::ParseEq() {
  ParseSpaces();
  if (!ParseChar('=')) return false;
  ParseSpaces();
  return true;
}

bool Parser::ParseName(ZVString& name) {
  int c = NextChar();
  if (!IsNameStart(c)) {
    PreviousChar();
    return false;
  }
  // Collected character by character: NextChar passes over carriage returns.
  char chars[64];
  std::string longName;
  size_t count = 0;
  do {
    if (count < sizeof chars) {
      chars[count] = static_cast<char>(c);
    } else {
      if (longName.empty()) longName.assign(chars, count);
      longName += static_cast<char>(c);
    }
    ++count;
    c = NextChar();
  } while (IsNameChar(c));
  PreviousChar();
  if (longName.empty()) name = ZVString(chars, static_cast<int>(count));
  else name = ZVString(longName.data(), static_cast<int>(longName.size()));
  return true;
}

// ---- declaration and comments

bool Parser::ParseDeclBegining() { return ParseStringNoCase("<?xml"); }

bool Parser::ParseXMLDecl() {
  if (!ParseDeclBegining()) return false;
  if (!ParseVersionInfo()) SyntaxError();
  ParseEncodingDecl();
  ParseSpaces();
  if (!ParseString("?>")) SyntaxError();
  return true;
}

bool Parser::ParseVersionInfo() {
  if (!ParseSpaces()) return false;
  if (!ParseString("version")) return false;
  if (!ParseEq()) SyntaxError();
  const int quote = NextChar();
  if (quote != '\'' && quote != '"') SyntaxError();
  if (!ParseVersionNum(quote)) SyntaxError();
  return true;
}

bool Parser::ParseVersionNum(int quote) {
  std::string version;
  int c;
  while (IsNameChar(c = NextChar())) version += static_cast<char>(c);
  if (c != quote) SyntaxError();
  if (version.empty()) return false;
  version_ = ZVString(version.data(), static_cast<int>(version.size()));
  return true;
}

bool Parser::ParseEncodingDecl() {
  if (!ParseSpaces()) return false;
  if (!ParseString("encoding")) return false;
  if (!ParseEq()) SyntaxError();
  const int quote = NextChar();
  if (quote != '\'' && quote != '"') SyntaxError();
  if (!ParseEncName(quote)) SyntaxError();
  return true;
}

bool Parser::ParseEncName(int quote) {
  if (!IsLetter(NextChar())) return false;
  int c;
  while (IsNameChar(c = NextChar())) {
  }
  return c == quote;
}

void Parser::ParseMiscs() {
  for (;;) {
    ParseSpaces();
    std::unique_ptr<Element> comment(ParseComment());
    if (!comment) return;
  }
}

Element* Parser::ParseComment() {
  if (!ParseString("<!--")) return nullptr;
  const unsigned char* first = pos_;
  const unsigned char* last = first;
  for (;;) {
    const int c = NextChar();
    if (c == 0) SyntaxError();
    const unsigned char* at = pos_ - 1;
    if (c == '-' && at + 1 < end_ && at[1] == '-') {
      last = at;
      NextChar();
      break;
    }
  }
  if (NextChar() != '>') SyntaxError();
  return new ElementComment(ZVString(reinterpret_cast<const char*>(first), static_cast<int>(last - first)));
}

// ---- references and attributes

ZVChar Parser::ParseReference() {
  if (ParseChar('#')) {
    int32_t value = 0;
    const bool digits = ParseChar('x') ? ParseHexNumber(value) : ParseNumber(value);
    if (!digits || !ParseChar(';')) SyntaxError();
    // 0 is no character, and one unit holds no more than 0xFFFF.
    if (value <= 0 || value > 0xFFFF) SyntaxError();
    return static_cast<ZVChar>(value);
  }
  ZVString name;
  if (!ParseName(name) || !ParseChar(';')) SyntaxError();
  ZVChar ch = 0;
  if (!MapReferenceName(name, ch)) SyntaxError();
  return ch;
}

bool Parser::ParseAttValue(ZVString& value) {
  const int quote = NextChar();
  if (quote != '\'' && quote != '"') {
    PreviousChar();
    return false;
  }
  const unsigned char* run = pos_;
  for (;;) {
    const int c = NextChar();
    if (c == 0 || c == '<') SyntaxError();
    const unsigned char* at = pos_ - 1;
    if (c == quote) {
      AppendTrimmed(value, run, at);
      return true;
    }
    if (c == '&') {
      AppendTrimmed(value, run, at);
      AppendChar(value, ParseReference());
      run = pos_;
    }
  }
}

bool Parser::ParseAttribute(ElementTag& element) {
  ZVString name;
  if (!ParseName(name)) return false;
  if (!ParseEq()) SyntaxError();
  ZVString value;
  if (!ParseAttValue(value)) SyntaxError();
  element.Add(new AttributeLeaf(name, value));
  return true;
}

// ---- elements

bool Parser::ParseCDATA(Element& element) {
  if (!ParseString("<![CDATA[")) return false;
  const unsigned char* p = pos_;
  for (;; ++p) {
    if (p >= end_) {
      AdvanceTo(p);
      SyntaxError();
    }
    const unsigned char c = *p;
    if (c == ']' && end_ - p >= 3 && p[1] == ']' && p[2] == '>') break;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      AdvanceTo(p);
      SyntaxError();
    }
  }
  if (p > pos_) {
    ZVString& text = element.GetValue().Text();
    Reserve(text, p - pos_);
    text.append(pos_, static_cast<int>(p - pos_));
  }
  AdvanceTo(p + 3);
  return true;
}

ElementTag* Parser::ParseTagBegining(int32_t depth) {
  if (!ParseChar('<')) return nullptr;
  if (depth > kMaxDepth) SyntaxError();
  ZVString name;
  if (!ParseName(name)) SyntaxError();
  return new ElementTag(name);
}

bool Parser::ParseETag(const Element& element) {
  if (!ParseString("</")) return false;
  ZVString name;
  if (!ParseName(name)) SyntaxError();
  if (!(name == element.GetName())) SyntaxError();
  ParseSpaces();
  if (!ParseChar('>')) SyntaxError();
  return true;
}

bool Parser::ParseMarkup(ElementTag& element, int32_t depth) {
  if (std::unique_ptr<Element> comment{ParseComment()}) {
    if (!element.Add(comment.get())) SyntaxError();
    comment.release();
    return true;
  }
  if (ParseCDATA(element)) return true;
  if (std::unique_ptr<Element> child{ParseElement(depth + 1)}) {
    if (!element.Add(child.get())) SyntaxError();
    child.release();
    return true;
  }
  return false;
}

void Parser::ParseContentETag(ElementTag& element, int32_t depth) {
  ZVString& text = element.GetValue().Text();
  const unsigned char* run = pos_;
  for (;;) {
    const int c = NextChar();
    if (c == 0) SyntaxError();
    const unsigned char* at = pos_ - 1;
    if (c == ']' && end_ - at >= 3 && at[1] == ']' && at[2] == '>') SyntaxError();
    if (c != '&' && c != '<') continue;
    AppendTrimmed(text, run, at);
    if (c == '&') {
      AppendChar(text, ParseReference());
    } else {
      PreviousChar();
      if (ParseETag(element)) return;
      if (!ParseMarkup(element, depth)) SyntaxError();
    }
    run = pos_;
  }
}

Element* Parser::ParseElement(int32_t depth) {
  std::unique_ptr<ElementTag> element(ParseTagBegining(depth));
  if (!element) return nullptr;
  while (ParseSpaces() && ParseAttribute(*element)) {
  }
  const int c = NextChar();
  if (c == '/') {
    if (NextChar() != '>') SyntaxError();
    return element.release();
  }
  if (c != '>') SyntaxError();
  ParseContentETag(*element, depth);
  return element.release();
}

Element* Parser::ParseDocument() {
  ParseXMLDecl();
  ParseMiscs();
  std::unique_ptr<Element> document(ParseElement(1));
  if (!document) SyntaxError();
  ParseMiscs();
  return document.release();
}

Element* Parser::Parse(const char* data, size_t length) {
  start_ = pos_ = previous_ = reinterpret_cast<const unsigned char*>(data);
  end_ = start_ + (data ? length : 0);
  line_ = 1;
  column_ = 1;
  return ParseDocument();
}

}  // namespace ZvXml

void TrimXmlText(ZVString& text) {
  int32_t first = 0, last = text.length();
  auto blank = [](ZVChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (first < last && blank(text.charAt(first))) ++first;
  while (last > first && blank(text.charAt(last - 1))) --last;
  if (first == 0 && last == text.length()) return;
  text.remove(last, text.length() - last);
  text.remove(0, first);
}

int32_t ParseXmlBuffer(const char* text, ZvXml::Element* parent) {
  if (!text) return 1;
  ZvXml::Parser parser;
  try {
    std::unique_ptr<ZvXml::Element> document(parser.Parse(text, std::strlen(text)));
    if (!parent || !parent->Add(document.get())) return 1;
    document.release();
    return 0;
  } catch (const ZvXml::Exception& e) {
    return e.line >= 1 ? e.line : 1;
  }
}

namespace {

std::string PrintableName(const ZVString& name) {
  std::string out;
  for (int32_t i = 0; i < name.length(); ++i) out += static_cast<char>(name.charAt(i));
  return out;
}

}  // namespace

int32_t ParseXmlFile(const ZVString& name, ZvXml::Element* parent) {
  const std::string printable = PrintableName(name);
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Open(name, 0);
  if (handle < 0) {
    WriteErrLog("Could not open xml file %s\r\n", printable.c_str());
    return 2;
  }
  const int32_t size = fs->Size(handle);
  if (size < 0) {
    fs->Close(handle);
    WriteErrLog("Error loading xml file %s\r\n", printable.c_str());
    return 30;
  }
  char* buffer = static_cast<char*>(AllocMPPtr(static_cast<size_t>(size) + 1));
  if (!buffer) {
    fs->Close(handle);
    WriteErrLog("Could not allocate xml buffer %d, %s\r\n", size, printable.c_str());
    return 14;
  }
  int32_t total = 0;
  while (total < size) {
    const int32_t got = fs->Read(handle, buffer + total, size - total);
    if (got <= 0) break;
    total += got;
  }
  fs->Close(handle);
  int32_t result = 0;
  if (total != size) {
    WriteErrLog("Error loading xml file %s\r\n", printable.c_str());
    result = 30;
  } else {
    buffer[size] = 0;
    const int32_t line = ParseXmlBuffer(buffer, parent);
    if (line != 0) {
      WriteErrLog("Error Reading Xml file %s at line %d\r\n", printable.c_str(), line);
      result = 30;
    }
  }
  DeallocMPPtr(buffer);
  return result;
}
