#pragma once
// The kit's line reader: a source split into lines of words, read with the
// project's tokenizer. Words are separated by blanks and tabs; a word may be
// quoted ("RED " keeps its blank) and takes the tokenizer's backslash
// escapes (\" \# \\ \n \t); an unquoted `#` starts a comment that runs to the
// line end. Lines with no words are left out, every kept line carries its
// number in the file (from 1; CR LF, CR and LF each end a line) and its text
// as written, for forms that read a line's characters themselves (text art
// whose ink is `#`).
//
// A 00 byte anywhere in the text is refused: the tokenizer would take it for
// the end of the data and silently drop the rest.

#include <cstdint>
#include <string>
#include <vector>

#include "kitform.h"

struct KitWord {
  std::string text;
  bool quoted = false;  // the word began with a quotation mark
};

struct KitLine {
  int32_t line = 0;  // from 1
  std::vector<KitWord> words;
  std::string raw;  // the line's characters without its line end
};

// Splits the text; false with the diagnostic (file set to path) on a 00 byte
// or a quotation mark that is not closed on its line.
bool KitReadLines(const std::string& path, const std::string& text, std::vector<KitLine>& out, KitDiag& diag);

// Every line of the text as written, including empty ones; line i + 1 is
// element i. For forms that read their text without the tokenizer.
std::vector<std::string> KitSplitRawLines(const std::string& text);
