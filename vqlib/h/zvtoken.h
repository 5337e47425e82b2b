#pragma once
// ZVToken splits text into tokens: words between separator characters, with
// quoted strings, backslash escapes, comments that run to the end of the
// line, line-end tracking and a line counter. It reads 8-bit or 16-bit
// characters from a caller's input stream, or from a string or byte buffer
// over which it builds (and owns) a stream of its own.
//
// ZVTokenTranslateList turns keywords into values and back through a static
// table of its user.
//
// A tokenizer is a plain object used by one thread; the two fixed character
// sets are shared and never change after the first construction.

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "zvstring.h"

class ibstream;
class obstream;
class ZVMemReadBuf;

class ZVToken {
 public:
  // Reads the caller's stream, which stays the caller's. A capacity of 0 or
  // below gives room for 256 characters.
  ZVToken(ibstream* stream, int32_t capacity, ZVCHAR_TYPE type);
  // Reads the string's characters, then one 0 character.
  ZVToken(const ZVString& text, int32_t capacity);
  // Reads a byte buffer: after a leading FF FE as little-endian 16-bit
  // characters up to the first 0 character, otherwise as 8-bit characters.
  // A length of 0 means up to the terminating 0 (NUL or zero unit); any
  // other length bounds the reading in both forms. The length is also the
  // token capacity.
  ZVToken(const char* buffer, int32_t length);
  virtual ~ZVToken();
  ZVToken(const ZVToken&) = delete;
  ZVToken& operator=(const ZVToken&) = delete;

  // Reads the next token; always true. An empty token means nothing more was
  // found (end of data, a line end with stopAtEOL, or a 0 character). No
  // separator set means the default one (space, comma, tab, CR, LF); with
  // invertSeps the set lists the characters tokens are made of.
  virtual bool Read(const ZVString* seps = nullptr, const ZVString* comments = nullptr, bool stopAtEOL = false,
                    bool invertSeps = false, bool restOfLine = false, bool noEscapes = false,
                    bool ignoreEOL = false);
  // Read in rest-of-line mode without stopping at line ends.
  virtual bool ReadStr(const ZVString* seps, const ZVString* comments, bool unused, bool invertSeps, bool noEscapes,
                       bool ignoreEOL);
  // Moves over separators, comments and line ends to the next token.
  virtual bool SkipSeparators(const ZVString* seps, const ZVString* comments, bool stopAtEOL, bool invertSeps);

  // The next character without consuming it (0 at the end).
  ZVChar Peek();
  // Consumes one character; sets the line-end flag when a line end follows.
  ZVChar SkipChar();
  // Reads one character (0 when the read fails); with peek, moves back
  // again. Returns the stream's error code.
  int32_t ReadLetter(ZVChar& ch, bool peek);
  // Moves back by one character unless the stream is in error.
  void BackupLetter();
  void BufferLetter(ZVChar ch);

  const ZVString& GetStr() const { return token_; }
  bool operator==(const ZVString& s) const { return token_ == s; }
  bool operator==(const char* s) const { return token_ == s; }

  bool IsEOL() const { return eol_; }
  // Starts at 1; one more for every line end passed (CR LF, CR or LF).
  int32_t GetLineCount() const { return lines_; }
  int32_t GetError() const;
  bool IsEOF() const;
  bool IsWide() const { return type_ == ZVCHAR_16BIT; }
  ZVCHAR_TYPE GetType() const { return type_; }

  // The fixed sets: line ends and the default separators.
  static const ZVString& LineEndSet();
  static const ZVString& DefaultSeparators();

 private:
  void Init(int32_t capacity);
  // The next character for the scanner, counting the line ends passed.
  ZVChar Get();
  // Gives back the character Get returned last.
  void Unget();
  // Passes a comment and the line ends after it; returns the next character.
  ZVChar SkipComment();
  // Steps 3 to 5 of a read: comments, line ends and separators before a
  // token. False when the read must end here (a line end with stopAtEOL).
  bool SkipLeading(ZVChar& c, const ZVString* seps, const ZVString* comments, bool stopAtEOL, bool invertSeps,
                   bool ignoreEOL);
  bool IsSeparator(ZVChar c, const ZVString* seps, bool invertSeps) const;

  ZVString token_;
  bool eol_ = false;
  ibstream* stream_ = nullptr;
  int32_t lines_ = 1;
  ZVCHAR_TYPE type_ = ZVCHAR_8BIT;

  // A source of the tokenizer's own: the bytes and the stream over them.
  std::unique_ptr<char[]> ownBytes_;
  std::unique_ptr<ZVMemReadBuf> ownBuf_;
  std::unique_ptr<std::istream> ownIn_;
  std::unique_ptr<ibstream> ownStream_;

  // The last two characters Get returned and whether the last one was
  // counted as a line end, so Unget can take the count back.
  ZVChar last_ = 0;
  ZVChar beforeLast_ = 0;
  bool lastCounted_ = false;
};

// One keyword of a table; the table ends with a null keyword.
struct ZVTokenTranslateEntry {
  const char* keyword;
  int32_t value;
};

class ZVTokenTranslateList {
 public:
  // The table stays the caller's and must outlive the list.
  explicit ZVTokenTranslateList(const ZVTokenTranslateEntry* table) : table_(table) {}

  // First keyword equal to the text without regard to case: stores its
  // value and returns true; otherwise false and the value stays.
  bool TranslateToken(const char* text, int32_t* value) const;
  bool TranslateToken(const ZVString& text, int32_t* value) const;
  bool TranslateToken(const ZVToken& token, int32_t* value) const;
  // A decimal number ("+" or "-" and a digit, or a digit) gives its value,
  // anything else is looked up as a keyword.
  bool TranslateTokenOrValue(const char* text, int32_t* value) const;
  bool TranslateTokenOrValue(const ZVString& text, int32_t* value) const;
  bool TranslateTokenOrValue(const ZVToken& token, int32_t* value) const;
  // Keyword of the first entry with the value, or null.
  const char* MatchValue(int32_t value) const;
  // Writes the keyword of MatchValue, nothing when there is none; returns
  // the stream's error code.
  int32_t Write(obstream& out, int32_t value) const;

 private:
  const ZVTokenTranslateEntry* table_;
};

// Reads one token (default separators, no comments, 8-bit characters) from
// a text stream into the string. Like the standard string extraction, the
// stream fails only when no token was found.
std::istream& operator>>(std::istream& is, ZVString& s);
