// The game's XML reader.

#include "zvxmlparser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zverror.h"
#include "zvfilesystem.h"
#include "zvmempool.h"

namespace ZvXml {

namespace {

constexpr bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
constexpr bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsNameStart(int c) { return IsLetter(c) || c == '_' || c == ':'; }
constexpr bool IsNameChar(int c) { return IsNameStart(c) || IsDigit(c) || c == '.' || c == '-'; }
int FoldCase(int c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Byte classes for the scanning loops. Plain text bytes need nothing but a
// column step in content; plain value bytes the same inside an attribute
// value (the other quote character goes the slow way).
enum : uint8_t { kNameStartClass = 1, kNameCharClass = 2, kPlainText = 4, kPlainValue = 8 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t k = 0;
    if (IsNameStart(c)) k |= kNameStartClass;
    if (IsNameChar(c)) k |= kNameCharClass;
    const bool special = c == 0 || c == '\r' || c == '\n' || c == '&' || c == '<';
    if (!special && c != ']') k |= kPlainText;
    if (!special && c != '"' && c != '\'') k |= kPlainValue;
    t[c] = k;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();
static_assert(kClasses['a'] == (kNameStartClass | kNameCharClass | kPlainText | kPlainValue));

int32_t Clamp32(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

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

#if defined(__SSE2__)
// Sixteen bytes of text and which of them are blanks, as a bit mask.
unsigned BlankMask(const unsigned char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i blank = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  return static_cast<unsigned>(_mm_movemask_epi8(blank));
}
#endif

// Narrows [from, to) to the bytes without the blanks at both ends. Indented
// documents are mostly blank runs, so both ends are found sixteen bytes a
// step where the machine allows.
void Trim(const unsigned char*& from, const unsigned char*& to) {
#if defined(__SSE2__)
  while (to - from >= 16) {
    const unsigned other = ~BlankMask(from) & 0xFFFFu;
    if (other) {
      from += __builtin_ctz(other);
      break;
    }
    from += 16;
  }
  while (to - from >= 16) {
    const unsigned other = ~BlankMask(to - 16) & 0xFFFFu;
    if (other) {
      to -= 15 - (31 - __builtin_clz(other));
      break;
    }
    to -= 16;
  }
#endif
  while (from < to && IsSpace(*from)) ++from;
  while (to > from && IsSpace(to[-1])) --to;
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

void Parser::SyntaxError() { throw Exception{Clamp32(line_), Clamp32(column_)}; }

bool Parser::MapReferenceName(const ZVString& name, ZVChar& ch) {
  for (const Entity& e : kEntities) {
    if (name == e.name) {
      ch = static_cast<unsigned char>(e.ch);
      return true;
    }
  }
  return false;
}

bool Parser::MapReferenceName(const unsigned char* name, size_t length, ZVChar& ch) const {
  for (const Entity& e : kEntities) {
    if (std::strlen(e.name) == length && std::memcmp(e.name, name, length) == 0) {
      ch = static_cast<unsigned char>(e.ch);
      return true;
    }
  }
  return false;
}

// ---- characters

inline int Parser::NextChar() {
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

void Parser::SkipPlain(uint8_t plainClass) {
  const unsigned char* p = pos_;
  const unsigned char* last = nullptr;  // where the last character read began
  int64_t column = column_;
  for (;;) {
    // Up to sixteen characters one at a time: most runs (short text, the
    // line end and indent between tags) end in them, before the vector
    // loop below would have paid for its set-up.
    for (int k = 0; k < 16; ++k) {
      if (p >= end_) goto done;
      const unsigned char b = *p;
      if (kClasses[b] & plainClass) {
        ++column;
        last = p++;
      } else if (b == '\n') {
        ++line_;
        column = 1;
        last = p++;
      } else if (b == '\r' && end_ - p >= 2 && ((kClasses[p[1]] & plainClass) || p[1] == '\n')) {
        // A carriage return is passed over and the byte after it read in its
        // place (a CR LF line end among them); the read began at the CR.
        if (p[1] == '\n') {
          ++line_;
          column = 1;
        } else {
          ++column;
        }
        last = p;
        p += 2;
      } else {
        goto done;
      }
    }
#if defined(__SSE2__)
    {
      // Sixteen bytes a step: a mask of the bytes that stop the sweep and
      // one of the line feeds before the first stop, which move line and
      // column. A stop goes back to the loop above.
      const bool text = plainClass == kPlainText;
      const __m128i quote1 = _mm_set1_epi8(text ? ']' : '"');
      const __m128i quote2 = _mm_set1_epi8(text ? ']' : '\'');
      while (end_ - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i stop = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<')))),
            _mm_or_si128(_mm_cmpeq_epi8(v, quote1), _mm_cmpeq_epi8(v, quote2)));
        const unsigned stops = static_cast<unsigned>(_mm_movemask_epi8(stop));
        const unsigned n = stops ? static_cast<unsigned>(__builtin_ctz(stops)) : 16;
        const unsigned feeds =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))) & ((1u << n) - 1);
        if (feeds) {
          line_ += __builtin_popcount(feeds);
          column = static_cast<int64_t>(n) - (31 - __builtin_clz(feeds));
        } else {
          column += n;
        }
        if (n) last = p + n - 1;
        p += n;
        if (stops) break;
      }
    }
#endif
  }
done:
  if (last) {
    previous_ = last;
    pos_ = p;
    column_ = column;
  }
}

const unsigned char* Parser::Find(const unsigned char* from, unsigned char byte) const {
  const void* at = from < end_ ? std::memchr(from, byte, static_cast<size_t>(end_ - from)) : nullptr;
  return at ? static_cast<const unsigned char*>(at) : end_;
}

void Parser::Lend(ZVString& text, size_t room) {
  if (text.capacity() != 0 || text.isWide() || room == 0 || room > static_cast<size_t>(ZVString::kMaxCapacity))
    return;
  text._lendBuffer(arena_->AllocateText(room + 1), static_cast<int32_t>(room));
}

void Parser::AppendRun(ZVString& text, const unsigned char* from, const unsigned char* to,
                       const unsigned char* limit) {
  Trim(from, to);
  if (to <= from) return;
  const size_t n = static_cast<size_t>(to - from);
  const size_t room = static_cast<size_t>(limit - from);
  if (text.capacity() == 0 && !text.isWide() && room <= static_cast<size_t>(ZVString::kMaxCapacity)) {
    // The first text of an empty string: copied straight into its room
    // (runs never hold a NUL, which an append would drop at the end).
    char* buffer = arena_->AllocateText(room + 1);
    std::memcpy(buffer, from, n);
    text._lendBuffer(buffer, static_cast<int32_t>(room), static_cast<int32_t>(n));
    return;
  }
  Reserve(text, to - from);
  text.append(from, static_cast<int>(n));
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

bool Parser::ParseString(std::string_view literal) {
  // The bytes as they stand first: a literal holds no carriage return or
  // line feed, so a match there, or a first difference at any byte but a
  // carriage return, is what reading character by character would find.
  const size_t n = literal.size();
  size_t k = 0;
  while (k < n && pos_ + k < end_ && pos_[k] == static_cast<unsigned char>(literal[k])) ++k;
  if (k == n) {
    previous_ = pos_ + n - 1;
    pos_ += n;
    column_ += static_cast<int64_t>(n);
    return true;
  }
  if (pos_ + k >= end_ || pos_[k] != '\r') {
    previous_ = pos_ + k;
    return false;
  }
  const unsigned char* mark = pos_;
  const int64_t line = line_, column = column_;
  for (const char ch : literal) {
    if (NextChar() != static_cast<unsigned char>(ch)) {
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
  const int64_t line = line_, column = column_;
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
  // Blanks in one sweep, a carriage return with the blank after it; the
  // rest (and the character that ends the run) one at a time.
  const unsigned char* p = pos_;
  const unsigned char* last = nullptr;
  for (;;) {
    const unsigned char* at = p;
    if (p < end_ && *p == '\r' && end_ - p >= 2) ++p;
    if (p >= end_ || !(*p == ' ' || *p == '\t' || *p == '\n')) {
      p = at;
      break;
    }
    if (*p == '\n') {
      ++line_;
      column_ = 1;
    } else {
      ++column_;
    }
    last = at;
    ++p;
  }
  if (last) {
    any = true;
    previous_ = last;
    pos_ = p;
  }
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

bool Parser::ParseName(const unsigned char*& name, size_t& length) {
  // Most names hold no carriage return: they are read where they stand, and
  // the character after them is read and stepped back over, as below.
  const unsigned char* p = pos_;
  if (p < end_ && (kClasses[*p] & kNameStartClass)) {
    const unsigned char* q = p + 1;
    while (q < end_ && (kClasses[*q] & kNameCharClass)) ++q;
    if (q == end_ || *q != '\r') {
      name = p;
      length = static_cast<size_t>(q - p);
      column_ += static_cast<int64_t>(length);
      pos_ = q;
      NextChar();
      PreviousChar();
      return true;
    }
  }
  int c = NextChar();
  if (!IsNameStart(c)) {
    PreviousChar();
    return false;
  }
  // Collected character by character: NextChar passes over carriage returns.
  scratch_.clear();
  do {
    scratch_ += static_cast<char>(c);
    c = NextChar();
  } while (IsNameChar(c));
  PreviousChar();
  name = reinterpret_cast<const unsigned char*>(scratch_.data());
  length = scratch_.size();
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
  return new (*arena_)
      ElementComment(ZVString(reinterpret_cast<const char*>(first), static_cast<int>(last - first)));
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
  const unsigned char* name;
  size_t length;
  if (!ParseName(name, length)) SyntaxError();
  ZVChar ch = 0;
  const bool known = MapReferenceName(name, length, ch);
  if (!ParseChar(';') || !known) SyntaxError();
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
    SkipPlain(kPlainValue);
    const int c = NextChar();
    if (c == 0 || c == '<') SyntaxError();
    const unsigned char* at = pos_ - 1;
    if (c == quote) {
      AppendRun(value, run, at, at);
      return true;
    }
    if (c == '&') {
      // The value cannot run past the next quote of its kind.
      const unsigned char* limit = value.capacity() == 0 ? Find(at, static_cast<unsigned char>(quote)) : at;
      AppendRun(value, run, at, limit);
      Lend(value, static_cast<size_t>(limit - at));
      AppendChar(value, ParseReference());
      run = pos_;
    }
  }
}

bool Parser::ParseAttribute(ElementTag& element) {
  const unsigned char* name;
  size_t length;
  if (!ParseName(name, length)) return false;
  const ZVString* shared = arena_->Name(name, length);
  if (!ParseEq()) SyntaxError();
  std::unique_ptr<AttributeLeaf> attribute(new (*arena_) AttributeLeaf(shared));
  if (!ParseAttValue(attribute->GetValue())) SyntaxError();
  element.Add(attribute.release());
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
    Lend(text, static_cast<size_t>(p - pos_));
    Reserve(text, p - pos_);
    text.append(pos_, static_cast<int>(p - pos_));
  }
  AdvanceTo(p + 3);
  return true;
}

ElementTag* Parser::ParseTagBegining(int32_t depth) {
  if (!ParseChar('<')) return nullptr;
  if (depth > kMaxDepth) SyntaxError();
  const unsigned char* name;
  size_t length;
  if (!ParseName(name, length)) SyntaxError();
  return new (*arena_) ElementTag(arena_->Name(name, length));
}

bool Parser::ParseETag(const Element& element) {
  if (!ParseString("</")) return false;
  const unsigned char* name;
  size_t length;
  if (!ParseName(name, length)) SyntaxError();
  // Compared as the strings would be: a name too long for a string is the
  // empty string.
  if (length > static_cast<size_t>(ZVString::kMaxCapacity)) length = 0;
  const ZVString& open = element.GetName();
  if (open.isWide() || static_cast<size_t>(open.length()) != length) SyntaxError();
  const unsigned char* expected = reinterpret_cast<const unsigned char*>(open.data());
  if (length > 16 ? std::memcmp(expected, name, length) != 0 : !std::equal(name, name + length, expected))
    SyntaxError();
  ParseSpaces();
  if (!ParseChar('>')) SyntaxError();
  return true;
}

bool Parser::ParseMarkup(ElementTag& element, int32_t depth, bool childOnly) {
  if (!childOnly) {
    if (std::unique_ptr<Element> comment{ParseComment()}) {
      if (!element.Add(comment.get())) SyntaxError();
      comment.release();
      return true;
    }
    if (ParseCDATA(element)) return true;
  }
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
    SkipPlain(kPlainText);
    const int c = NextChar();
    if (c == 0) SyntaxError();
    const unsigned char* at = pos_ - 1;
    if (c == ']' && end_ - at >= 3 && at[1] == ']' && at[2] == '>') SyntaxError();
    if (c != '&' && c != '<') continue;
    // A text piece ends at the next markup at the latest.
    const unsigned char* limit = c == '&' && text.capacity() == 0 ? Find(at, '<') : at;
    AppendRun(text, run, at, limit);
    if (c == '&') {
      Lend(text, static_cast<size_t>(limit - at));
      AppendChar(text, ParseReference());
    } else {
      PreviousChar();
      // A name right after the '<' can only start a child: the end tag, a
      // comment and CDATA are not tried first.
      const bool child = at + 1 < end_ && (kClasses[at[1]] & kNameStartClass);
      if (!child && ParseETag(element)) return;
      if (!ParseMarkup(element, depth, child)) SyntaxError();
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
  // The parser's own reference ends with the parse; the nodes keep theirs.
  struct Hold {
    Parser& parser;
    ~Hold() {
      parser.arena_->Release();
      parser.arena_ = nullptr;
    }
  };
  arena_ = DocumentArena::Create();
  Hold hold{*this};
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
