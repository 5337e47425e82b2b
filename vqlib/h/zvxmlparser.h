#pragma once
// The game's XML reader: a recursive-descent parser for a fixed subset of
// XML 1.0 (an optional declaration, comments, elements with attributes,
// character data, CDATA sections, character references and the five
// predefined entities) over 8-bit text, one byte per character. No document
// type, no processing instructions, no namespaces, no encodings.
//
// Text runs are trimmed of blanks at both ends; references and CDATA are
// kept as they are. Character references above 255 give 16-bit text.
// Elements nest at most kMaxDepth deep, so no input can exhaust the stack.
//
// Each parse makes its document in a DocumentArena of its own (zvxml.h):
// nodes cut from large blocks, every element and attribute name kept once.
// Runs of plain bytes are passed over a byte at a time without the
// per-character bookkeeping, which counts only what it must.
//
// A parser serves one parse at a time and one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "zvstring.h"
#include "zvxml.h"

namespace ZvXml {

// Thrown by a syntax error: where it was found.
struct Exception {
  int32_t line;
  int32_t column;
};

class Parser {
 public:
  // Deepest nesting of elements accepted; deeper input is a syntax error.
  static constexpr int32_t kMaxDepth = 256;

  Parser();
  virtual ~Parser() = default;
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;

  // Parses length bytes and returns the document element, which the caller
  // owns. Throws Exception on a syntax error (nothing is leaked).
  Element* Parse(const char* data, size_t length);
  // The version of the last declaration read, "1.0" without one.
  const ZVString& Version() const { return version_; }

  [[noreturn]] void SyntaxError();
  // Looks up a predefined entity ("lt", "gt", "amp", "apos", "quot").
  bool MapReferenceName(const ZVString& name, ZVChar& ch);

 private:
  int NextChar();
  void PreviousChar();
  bool ParseString(std::string_view literal);
  bool ParseStringNoCase(const char* literal);
  bool ParseNumber(int32_t& value);
  bool ParseHexNumber(int32_t& value);
  bool ParseChar(int ch);
  bool ParseSpaces();
  bool ParseEq();
  bool ParseDeclBegining();
  bool ParseXMLDecl();
  bool ParseVersionInfo();
  bool ParseVersionNum(int quote);
  bool ParseEncodingDecl();
  bool ParseEncName(int quote);
  void ParseMiscs();
  Element* ParseComment();
  // The name's bytes: in the text, or in scratch_ when a carriage return
  // inside it was passed over (valid until the next name is read).
  bool ParseName(const unsigned char*& name, size_t& length);
  bool MapReferenceName(const unsigned char* name, size_t length, ZVChar& ch) const;
  ZVChar ParseReference();
  bool ParseAttValue(ZVString& value);
  bool ParseAttribute(ElementTag& element);
  bool ParseCDATA(Element& element);
  ElementTag* ParseTagBegining(int32_t depth);
  bool ParseETag(const Element& element);
  // A comment, CDATA section or child element; only the child when the
  // caller has seen that nothing else can start here.
  bool ParseMarkup(ElementTag& element, int32_t depth, bool childOnly);
  void ParseContentETag(ElementTag& element, int32_t depth);
  Element* ParseElement(int32_t depth);
  Element* ParseDocument();

  // Moves to a later position, counting the lines passed.
  void AdvanceTo(const unsigned char* to);
  // Passes over the bytes of a class (and line feeds) exactly as NextChar
  // would one by one; stops before anything else.
  void SkipPlain(uint8_t plainClass);
  // Text of the document goes into strings with room lent by the arena:
  // an empty string gets, at its first append, room for everything up to
  // limit (the next byte that must end the text piece), so a value is
  // copied once and allocates nothing of its own.
  void AppendRun(ZVString& text, const unsigned char* from, const unsigned char* to, const unsigned char* limit);
  void Lend(ZVString& text, size_t room);
  const unsigned char* Find(const unsigned char* from, unsigned char byte) const;

  const unsigned char* start_ = nullptr;
  const unsigned char* pos_ = nullptr;
  const unsigned char* end_ = nullptr;
  const unsigned char* previous_ = nullptr;  // where the last NextChar began
  // Wide enough that no text can make them wrap; reported clamped to 32 bits.
  int64_t line_ = 1;
  int64_t column_ = 1;
  ZVString version_;
  DocumentArena* arena_ = nullptr;  // the document being built
  std::string scratch_;
};

}  // namespace ZvXml

// Trims blanks (space, tab, carriage return, line feed) from both ends.
void TrimXmlText(ZVString& text);

// Parses a NUL-terminated text and adds its document element to parent.
// 0 on success, otherwise the line of the syntax error (1 or more); a parent
// that refuses children counts as an error on line 1. On failure parent is
// left as it was.
int32_t ParseXmlBuffer(const char* text, ZvXml::Element* parent);

// Reads a whole file through the file system and parses it into parent.
// 0, or 2 (cannot open), 14 (no memory), 30 (read or syntax error); each
// failure is also logged.
int32_t ParseXmlFile(const ZVString& name, ZvXml::Element* parent);
