// The tokenizer and the keyword tables.

#include "zvtoken.h"

#include <cstring>
#include <istream>
#include <string>

#include "bstream.h"

namespace {

// Splits a stream of 8-bit or 16-bit characters into tokens and turns token text into integers
// through keyword tables. Get takes one letter by way of ReadLetter, SkipLeading passes over
// separators and comments, and Read collects the rest in token_ and puts back the letter that
// ended it. Texts held in memory are copied and wrapped in the same kind of stream, so both
// sources share one path. The flag eol_ lives from call to call: once set, reads that stop at line
// ends give an empty token until a read that does not stop clears it.
bool IsLineEnd(ZVChar c) { return c == '\r' || c == '\n'; }

// The character 0 belongs to no set, so an inverted set never makes the end
// of the data a separator.
bool InSet(const ZVString* set, ZVChar c) { return set && c != 0 && set->length() > 0 && set->first(c) >= 0; }

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (FoldCase(*a) != FoldCase(*b)) return false;
  }
  return *a == *b;
}

// The 8-bit form of a string; false when a character does not fit 8 bits
// (no keyword or number has such characters).
bool NarrowText(const ZVString& s, std::string& out) {
  out.clear();
  for (int32_t i = 0; i < s.length(); ++i) {
    const ZVChar c = s.charAt(i);
    if (c > 0xFF) return false;
    out += static_cast<char>(c);
  }
  return true;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNumber(const char* t) { return IsDecimalDigit(t[0]) || ((t[0] == '+' || t[0] == '-') && IsDecimalDigit(t[1])); }

// Leading digits only; saturates instead of overflowing.
int32_t DecimalValue(const char* t) {
  bool negative = false;
  if (*t == '+' || *t == '-') negative = *t++ == '-';
  int64_t v = 0;
  for (; IsDecimalDigit(*t); ++t) {
    v = v * 10 + (*t - '0');
    // The cap is one above INT32_MAX so that -2147483648 can still be reached; "9999999999" stops
    // here and the last test brings it down to 2147483647.
    if (v > INT64_C(0x80000000)) v = INT64_C(0x80000000);
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(v);
}

}  // namespace

// ---- ZVToken

const ZVString& ZVToken::LineEndSet() {
  static const ZVString set("\r\n");
  return set;
}

const ZVString& ZVToken::DefaultSeparators() {
  static const ZVString set(" ,\t\r\n");
  return set;
}

void ZVToken::Init(int32_t capacity) {
  // Building both sets before a token is complete makes them outlive a token of static storage,
  // since static objects are destroyed in reverse order.
  LineEndSet();
  DefaultSeparators();
  token_ = ZVString(static_cast<int>(capacity > 0 ? capacity : 256));
}

ZVToken::ZVToken(ibstream* stream, int32_t capacity, ZVCHAR_TYPE type) : stream_(stream), type_(type) {
  Init(capacity);
}

ZVToken::ZVToken(const ZVString& text, int32_t capacity) : type_(text.type()) {
  Init(capacity);
  const size_t unit = type_ == ZVCHAR_16BIT ? 2 : 1;
  const size_t count = static_cast<size_t>(text.length()) + 1;  // and one 0 character
  // Letters are stored low byte first, as ReadLetter joins them, so a 16-bit "AB" becomes 41 00 42
  // 00 00 00. The closing 0 letter ends the last token without a stream error.
  ownBytes_.reset(new char[count * unit]);
  for (size_t i = 0; i < count; ++i) {
    const ZVChar c = i + 1 < count ? text.charAt(static_cast<int32_t>(i)) : 0;
    ownBytes_[i * unit] = static_cast<char>(c & 0xFF);
    if (unit == 2) ownBytes_[i * unit + 1] = static_cast<char>(c >> 8);
  }
  ownBuf_.reset(new ZVMemReadBuf(ownBytes_.get(), count * unit));
  ownIn_.reset(new std::istream(ownBuf_.get()));
  ownStream_.reset(new ibstream(*ownIn_));
  stream_ = ownStream_.get();
}

ZVToken::ZVToken(const char* buffer, int32_t length) {
  Init(length);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer);
  size_t first = 0, size = 0;
  // A length of 0 means the text runs to its terminator; a null buffer or a negative length gives
  // an empty stream.
  if (bytes && length >= 0) {
    const bool bounded = length > 0;
    const bool wide = (bounded ? length >= 2 : bytes[0] != 0) && bytes[0] == 0xFF && bytes[1] == 0xFE;
    if (wide) {
      type_ = ZVCHAR_16BIT;
      first = 2;
      size_t end = 2;
      // Only whole pairs count: with a length of 7 the two bytes of the mark and two letters are
      // used and the odd last byte is dropped.
      while ((!bounded || end + 2 <= static_cast<size_t>(length)) && (bytes[end] != 0 || bytes[end + 1] != 0)) {
        end += 2;
      }
      size = end - first;
    } else {
      size = bounded ? static_cast<size_t>(length) : std::strlen(buffer);
    }
  }
  ownBytes_.reset(new char[size > 0 ? size : 1]);
  if (size > 0) std::memcpy(ownBytes_.get(), bytes + first, size);
  ownBuf_.reset(new ZVMemReadBuf(ownBytes_.get(), size));
  ownIn_.reset(new std::istream(ownBuf_.get()));
  ownStream_.reset(new ibstream(*ownIn_));
  stream_ = ownStream_.get();
}

ZVToken::~ZVToken() = default;

int32_t ZVToken::GetError() const { return stream_ ? stream_->GetError() : kBStreamErrRead; }

bool ZVToken::IsEOF() const { return GetError() == kBStreamErrEOF; }

int32_t ZVToken::ReadLetter(ZVChar& ch, bool peek) {
  ch = 0;
  if (!stream_) return kBStreamErrRead;
  if (type_ == ZVCHAR_16BIT) {
    uint8_t b[2];
    if (stream_->Read(b, 2) == 0) ch = static_cast<ZVChar>(b[0] | b[1] << 8);
  } else {
    uint8_t b;
    if (stream_->Read(&b, 1) == 0) ch = b;
  }
  if (peek) BackupLetter();
  return stream_->GetError();
}

void ZVToken::BackupLetter() {
  if (stream_ && stream_->GetError() == 0) stream_->seekg(type_ == ZVCHAR_16BIT ? -2 : -1, std::ios_base::cur);
}

void ZVToken::BufferLetter(ZVChar ch) { token_.append(ch); }

ZVChar ZVToken::Peek() {
  ZVChar c;
  ReadLetter(c, true);
  return c;
}

ZVChar ZVToken::SkipChar() {
  const ZVChar c = Get();
  if (IsLineEnd(Peek())) eol_ = true;
  return c;
}

// Line ends are counted as they are passed: a carriage return, or a line
// feed that does not follow one, so CR LF, CR and LF texts count alike.
ZVChar ZVToken::Get() {
  ZVChar c;
  ReadLetter(c, false);
  beforeLast_ = last_;
  last_ = c;
  // "\r\n" counts once, at the carriage return, while "\n\n" counts twice.
  lastCounted_ = c == '\r' || (c == '\n' && beforeLast_ != '\r');
  if (lastCounted_) ++lines_;
  return c;
}

void ZVToken::Unget() {
  if (GetError() != 0) return;
  BackupLetter();
  if (lastCounted_) --lines_;
  // Only one letter can be undone per Get, because beforeLast_ itself is not restored. Setting
  // last_ back keeps a line feed after a carriage return uncounted when it is read again.
  last_ = beforeLast_;
  lastCounted_ = false;
}

// Takes the rest of the line and all line ends behind it, so empty lines go too, and returns the
// first letter that is no line end, or 0 at the end of the data.
ZVChar ZVToken::SkipComment() {
  ZVChar c;
  do {
    c = Get();
  } while (c != 0 && !IsLineEnd(c));
  while (IsLineEnd(c)) c = Get();
  return c;
}

bool ZVToken::IsSeparator(ZVChar c, const ZVString* seps, bool invertSeps) const {
  if (c == 0) return false;
  return InSet(seps, c) != invertSeps;
}

bool ZVToken::SkipLeading(ZVChar& c, const ZVString* seps, const ZVString* comments, bool stopAtEOL,
                          bool invertSeps, bool ignoreEOL) {
  while (InSet(comments, c)) c = SkipComment();
  if (!ignoreEOL) {
    eol_ = IsLineEnd(c);
    if (eol_ && stopAtEOL) return false;
  }
  for (;;) {
    if (InSet(comments, c)) {
      c = SkipComment();
    } else if (!ignoreEOL && IsLineEnd(c)) {
      // Line ends are tested before separators because the default set holds both of them; as
      // plain separators they would never stop the read.
      eol_ = true;
      if (stopAtEOL) return false;
      c = Get();
    } else if (IsSeparator(c, seps, invertSeps)) {
      eol_ = false;
      c = Get();
    } else {
      return true;
    }
  }
}

// The result is true on every path; an empty token is what shows that a line end or the end of the
// data came first.
bool ZVToken::Read(const ZVString* seps, const ZVString* comments, bool stopAtEOL, bool invertSeps, bool restOfLine,
                   bool noEscapes, bool ignoreEOL) {
  token_.clear();
  if (eol_ && stopAtEOL) return true;
  eol_ = false;
  if (!seps) seps = &DefaultSeparators();
  ZVChar c = Get();
  for (;;) {
    if (!SkipLeading(c, seps, comments, stopAtEOL, invertSeps, ignoreEOL)) return true;
    stopAtEOL = stopAtEOL || restOfLine;

    bool quoted = false;
    bool closed = false;  // ended by a closing quotation mark, consumed
    for (;;) {
      if (c == 0) break;
      if (!ignoreEOL && IsLineEnd(c)) break;
      if (!quoted && InSet(comments, c)) break;
      if (!quoted && !restOfLine && IsSeparator(c, seps, invertSeps)) break;
      if (c == '\\' && !noEscapes) {
        const ZVChar n = Get();
        if (n == 'n' || n == 'r' || n == 't') {
          BufferLetter(n == 'n' ? '\n' : n == 'r' ? '\r' : '\t');
          c = Get();
        } else if (n == '"' || n == '#' || n == '\\') {
          BufferLetter(n);
          c = Get();
        } else if (n >= '0' && n <= '7') {
          unsigned value = n - '0';
          c = Get();
          for (int digits = 1; digits < 3 && c >= '0' && c <= '7'; ++digits) {
            value = value * 8 + (c - '0');
            c = Get();
          }
          // "\101" adds up as 1, 8, 65 and gives 'A'; three digits can reach 511, so only the low
          // eight bits are kept.
          BufferLetter(static_cast<ZVChar>(value & 0xFF));
        } else if (IsLineEnd(n)) {
          // The token goes on after the line break.
          do {
            c = Get();
          } while (IsLineEnd(c));
        } else {
          // The letter goes through the loop's tests again, so a separator after a backslash still
          // ends the token.
          c = n;  // the backslash is dropped
        }
        continue;
      }
      if (c == '"' && !ignoreEOL) {
        // Here quotation marks are dropped but keep comment characters between them: with ';' as
        // the comment set, the line a "b;c" ;d gives "a b;c ".
        if (restOfLine) {
          quoted = !quoted;
          c = Get();
          continue;
        }
        if (!quoted) {
          quoted = true;
          c = Get();
          continue;
        }
        closed = true;
        break;
      }
      BufferLetter(c);
      c = Get();
    }

    if (!closed && c != 0) Unget();
    if (!ignoreEOL) {
      // The letter went back so that the next read starts with it; eol_ is set even though the
      // line end is still unread.
      eol_ = IsLineEnd(c);
      if (eol_ && stopAtEOL) return true;
    }
    // An empty token does not end the search, so a pair of quotation marks with nothing inside is
    // passed over: "" abc gives abc.
    if (GetError() != 0 || c == 0 || token_.length() > 0) return true;
    c = Get();
  }
}

bool ZVToken::ReadStr(const ZVString* seps, const ZVString* comments, bool, bool invertSeps, bool noEscapes,
                      bool ignoreEOL) {
  return Read(seps, comments, false, invertSeps, true, noEscapes, ignoreEOL);
}

bool ZVToken::SkipSeparators(const ZVString* seps, const ZVString* comments, bool stopAtEOL, bool invertSeps) {
  token_.clear();
  if (eol_ && stopAtEOL) return true;
  eol_ = false;
  if (!seps) seps = &DefaultSeparators();
  ZVChar c = Get();
  if (!SkipLeading(c, seps, comments, stopAtEOL, invertSeps, false)) return true;
  if (c != 0) Unget();
  eol_ = IsLineEnd(c);
  return true;
}

// ---- ZVTokenTranslateList

bool ZVTokenTranslateList::TranslateToken(const char* text, int32_t* value) const {
  if (!text || !table_) return false;
  for (const ZVTokenTranslateEntry* e = table_; e->keyword; ++e) {
    if (EqualNoCase(e->keyword, text)) {
      if (value) *value = e->value;
      return true;
    }
  }
  return false;
}

bool ZVTokenTranslateList::TranslateToken(const ZVString& text, int32_t* value) const {
  std::string narrow;
  return NarrowText(text, narrow) && TranslateToken(narrow.c_str(), value);
}

bool ZVTokenTranslateList::TranslateToken(const ZVToken& token, int32_t* value) const {
  return TranslateToken(token.GetStr(), value);
}

bool ZVTokenTranslateList::TranslateTokenOrValue(const char* text, int32_t* value) const {
  if (!text) return false;
  // Numbers are tried before the table, so a keyword that begins with a digit is out of reach
  // here, and "12abc" gives 12.
  if (IsNumber(text)) {
    if (value) *value = DecimalValue(text);
    return true;
  }
  return TranslateToken(text, value);
}

bool ZVTokenTranslateList::TranslateTokenOrValue(const ZVString& text, int32_t* value) const {
  std::string narrow;
  return NarrowText(text, narrow) && TranslateTokenOrValue(narrow.c_str(), value);
}

bool ZVTokenTranslateList::TranslateTokenOrValue(const ZVToken& token, int32_t* value) const {
  return TranslateTokenOrValue(token.GetStr(), value);
}

const char* ZVTokenTranslateList::MatchValue(int32_t value) const {
  if (!table_) return nullptr;
  for (const ZVTokenTranslateEntry* e = table_; e->keyword; ++e) {
    // The first entry wins, so of several keywords with one value the earliest in the table is
    // written.
    if (e->value == value) return e->keyword;
  }
  return nullptr;
}

int32_t ZVTokenTranslateList::Write(obstream& out, int32_t value) const {
  if (const char* keyword = MatchValue(value)) return out.WriteStr(keyword);
  return out.GetError();
}

// ---- text stream extraction

std::istream& operator>>(std::istream& is, ZVString& s) {
  bool found = false;
  {
    ibstream in(is);
    ZVToken token(&in, 0, ZVCHAR_8BIT);
    token.Read();
    found = token.GetStr().length() > 0;
    // Without a token s keeps its old content and only the fail flag tells the caller.
    if (found) s = token.GetStr();
  }
  // Meeting the end of the text after a token is no failure, as with the
  // standard string extraction.
  if (found) is.clear(is.rdstate() & ~std::ios_base::failbit);
  else is.setstate(std::ios_base::failbit);
  return is;
}
