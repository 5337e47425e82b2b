/*
 * Turns the text of a script source, together with the files it includes, into one serialized
 * block of tapes, symbols and data sets. Assemble runs a Parser that walks the lines and fills an
 * Output; script bodies go through a ScriptBuilder, which emits frames and patches jump targets
 * once the body has been read. The statement methods share one cursor, one list of lines and one
 * file name, and an include swaps these out and puts them back. Checks on calls, constants and
 * recursion wait until all text is read, since a name may be defined later. Errors travel as a
 * thrown Refusal, and the Output is kept only on success, so Record and WriteFile have nothing to
 * give until Assemble has returned true.
 */
#include "gplasm.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "gplbytecode.h"
#include "gpldatainitializationtable.h"
#include "gploperationkind.h"
#include "gplsymbols.h"
#include "gpltapestore.h"
#include "gpltapestorecontainer.h"
#include "memserialblock.h"
#include "zvmempool.h"
#include "zvstring.h"

// The assembled stores, each in source order.
class GplAssembler::Output {
 public:
  std::vector<std::pair<ZVString, std::unique_ptr<GplTapeStore>>> tapes;
  // The array index is the symbol category, so a category must be below kStoredCategories before
  // it is used here.
  std::array<std::vector<std::pair<ZVString, SymbolEntry>>, GplSymbols::kStoredCategories> symbols;
  GplDataInitializationTable::Entries data;

  // The root section through the stores' own section writers, entries in
  // the order the stores keep them.
  void Serialize(MemSerialBlock& block);
};

namespace {

// Lines and argument offsets are stored as shorts.
constexpr int32_t kMaxShort = 32767;
// The count byte of a call also holds the call frame's own offset.
constexpr int32_t kMaxCallArguments = 254;
// Every include names a new path (a file read before is passed over), but
// a folder that links to itself gives endless new paths: the nesting and
// the number of files read are bounded.
constexpr size_t kMaxIncludeDepth = 32;
// Counts includes only, not the top file: the 1000th include is still read and the 1001st is
// refused.
constexpr size_t kMaxIncludedFiles = 1000;

// A refusal: caught by Assemble, which reports it with the file name. The
// file is empty until the include it was raised in names it.
struct Refusal {
  int32_t line;
  std::string message;
  std::string file;
};

// Leaves the file empty on purpose: the innermost Include on the way out fills it in, and if none
// does, Assemble takes the top file.
[[noreturn]] void Refuse(int32_t line, std::string message) { throw Refusal{line, std::move(message), {}}; }
// For the checks that run after all reading, when no Include is left on the stack to name the
// file; the caller passes the name it stored with the use.
[[noreturn]] void RefuseIn(const std::string& file, int32_t line, std::string message) {
  throw Refusal{line, std::move(message), file};
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Source text is UTF-8; a string holds its characters (text that is not
// UTF-8 is kept byte for byte).
ZVString Z(const std::string& s) {
  ZVString text(s.data(), static_cast<int>(s.size()));
  text.fromUTF8();
  return text;
}

// Folds ASCII letters only and leaves other bytes as they are, so UTF-8 text passes through
// unchanged. The maps and sets of names are keyed by this form.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// ---- tokens -------------------------------------------------------------------

struct Token {
  enum Kind { kIdent, kFunction, kConstant, kInt, kFloat, kText, kPunct };
  Kind kind;
  std::string text;  // the identifier, name (without $), "#Name", text, or punctuation
  int32_t value = 0;  // kInt: the 32-bit word; kFloat: the 22.10 word
  // Range checks need this next to the word: 4294967295 has the value -1 but the number
  // 4294967295, so it cannot pass for a small negative field.
  int64_t number = 0;  // kInt: the number as written
};

// Names are plain ASCII. Any other byte outside a quoted text or a comment ends in Tokenize's
// "unexpected character".
bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Integers are 32-bit words: -2147483648 to 4294967295 (four-character
// identifiers with the top bit set), decimal or 0x hexadecimal.
bool ParseInteger(const std::string& s, int32_t& out, int64_t& number) {
  // Sign and base prefix are taken off by hand and the rest is read as unsigned 64 bits. "-5"
  // gives v = 5, the word 0xFFFFFFFB and the number -5; "0xFFFFFFFF" gives the word -1 and the
  // number 4294967295.
  std::string digits = s;
  bool negative = false;
  if (!digits.empty() && digits[0] == '-') {
    negative = true;
    digits.erase(0, 1);
  }
  int base = 10;
  // The size test leaves a bare "0x" in base 10, where the conversion stops at the x and the text
  // is refused.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits.erase(0, 2);
  }
  if (digits.empty()) return false;
  uint64_t v = 0;
  const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, base);
  // Both tests are needed: ec reports no digits or more than 64 bits, while ptr short of the end
  // reports trailing characters such as the "abc" in "12abc".
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) return false;
  // The negative side allows one more than the signed maximum, so -2147483648 itself passes.
  if (negative ? v > 0x80000000ull : v > 0xFFFFFFFFull) return false;
  const uint32_t word = static_cast<uint32_t>(negative ? 0 - v : v);
  out = static_cast<int32_t>(word);
  number = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

// A float is stored as its 22.10 word: the value times 1024, rounded.
bool ParseFloat(const std::string& s, int32_t& out) {
  double v = 0;
  // The fixed format knows no exponent, so "1.5e3" stops at the e and is refused by the ptr test
  // below.
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  // For example 1.5 becomes 1536, and 0.001 becomes 1.024 and is stored as 1. The range test comes
  // before the cast because converting a double that does not fit int32_t is undefined.
  const double scaled = std::round(v * 1024.0);
  if (!std::isfinite(scaled) || scaled < -2147483648.0 || scaled > 2147483647.0) return false;
  out = static_cast<int32_t>(scaled);
  return true;
}

// Splits one line into tokens; false with a message for text that is none.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == ';') {
      // A semicolon starts a comment that runs to the end of the line. Inside a quoted text the
      // loop below consumes it first, so there it is an ordinary character.
      break;
    } else if (c == '"') {
      std::string text;
      ++i;
      bool closed = false;
      while (i < n) {
        char ch = line[i++];
        if (ch == '"') {
          closed = true;
          break;
        }
        if (ch == '\\') {
          // A backslash as the last character leaves closed false, so the line is reported as a
          // text without its closing quote.
          if (i >= n) break;
          const char e = line[i++];
          if (e == 'n')
            ch = '\n';
          else if (e == 't')
            ch = '\t';
          else if (e == '"' || e == '\\')
            ch = e;
          else {
            error = "unknown escape \\" + std::string(1, e) + " in a text";
            return false;
          }
        }
        // Checked after the escapes; since no escape yields a zero, this catches a zero byte that
        // stands in the source itself.
        if (ch == '\0') {
          error = "a text cannot hold a zero character";
          return false;
        }
        text += ch;
      }
      if (!closed) {
        error = "a text without its closing quote";
        return false;
      }
      out.push_back({Token::kText, text});
    } else if (IsDigit(c) || (c == '-' && i + 1 < n && (IsDigit(line[i + 1]) || line[i + 1] == '.'))) {
      // The word takes letters, digits, underscores and dots together, so "12abc" is reported as
      // one bad number instead of splitting into 12 and abc. A '-' belongs to a number only if a
      // digit or a dot follows; there is no minus operator.
      size_t end = i + 1;
      while (end < n && (IsIdentChar(line[end]) || line[end] == '.')) ++end;
      const std::string word = line.substr(i, end - i);
      Token t{Token::kInt, word};
      // A dot alone decides the kind: "2" is an integer with the word 2, "2.0" a float with the
      // word 2048.
      if (word.find('.') != std::string::npos) {
        t.kind = Token::kFloat;
        if (!ParseFloat(word, t.value)) {
          error = "bad or too large number " + Quote(word);
          return false;
        }
      } else if (!ParseInteger(word, t.value, t.number)) {
        error = "bad or too large number " + Quote(word);
        return false;
      }
      out.push_back(t);
      i = end;
    } else if (IsIdentStart(c) || ((c == '$' || c == '#') && i + 1 < n && IsIdentStart(line[i + 1]))) {
      size_t end = i + 1;
      while (end < n && IsIdentChar(line[end])) ++end;
      Token t{Token::kIdent, line.substr(i, end - i)};
      if (c == '$') {
        t.kind = Token::kFunction;
        // The $ is dropped but the # of a constant stays in the text. Constant names are therefore
        // compared and stored with their #, and cannot clash with a script's name.
        t.text.erase(0, 1);
      } else if (c == '#') {
        t.kind = Token::kConstant;
      }
      out.push_back(t);
      i = end;
    } else if (std::string("(),:=[]").find(c) != std::string::npos) {
      out.push_back({Token::kPunct, std::string(1, c)});
      ++i;
    } else {
      // Through unsigned char first, since a byte above 0x7F may be negative as a char and would
      // then print as a long hexadecimal number.
      const unsigned code = static_cast<unsigned char>(c);
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", code);
      error = code >= 0x21 && code < 0x7F ? "unexpected character " + Quote(std::string(1, c))
                                          : std::string("unexpected character ") + hex;
      return false;
    }
  }
  return true;
}

// Reading text[0] needs no length test because Tokenize makes each punctuation token from exactly
// one character.
bool IsPunct(const Token& t, char c) { return t.kind == Token::kPunct && t.text[0] == c; }
// Keywords match exactly, unlike names, types and mnemonics, which ignore case: "script" opens a
// script, "Script" is an unknown statement.
bool IsWord(const Token& t, const char* word) { return t.kind == Token::kIdent && t.text == word; }

// A token as it was written, for messages.
std::string Written(const Token& t) {
  if (t.kind == Token::kFunction) return "$" + t.text;
  if (t.kind == Token::kText) return "\"" + t.text + "\"";
  return t.text;
}

// What stands at i instead of what a message expected there.
std::string Found(const std::vector<Token>& t, size_t i) {
  return i < t.size() ? ", found " + Quote(Written(t[i])) : ", found the end of the line";
}

// The folder part of a source name, with its closing '/' ("" for none).
std::string FolderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// An included file's name: the written path joined to the including file's
// folder and normalised. Kit sources are outside input, so the result must
// stay inside the top file's folder (root): an absolute path, an empty part
// or a ".." that climbs out of root is refused with the reason.
bool IncludeName(const std::string& root, const std::string& includer, const std::string& path, std::string& name,
                 std::string& why) {
  if (path.empty()) {
    why = "include names no file";
    return false;
  }
  if (path[0] == '/') {
    why = "include " + Quote(path) + " is an absolute path; give it relative to the including file";
    return false;
  }
  std::vector<std::string> parts;
  // An included name was built from root, so cutting root's length off its folder leaves the part
  // below root. With root "kit/" and includer "kit/sub/a", the folder is "sub/"; the path "../b"
  // joins to "sub/../b" and the name becomes "kit/b". The min keeps substr from throwing if the
  // folder were shorter than root.
  const std::string folder = FolderOf(includer).substr(std::min(root.size(), FolderOf(includer).size()));
  const std::string joined = folder + path;
  size_t start = 0;
  for (;;) {
    const size_t slash = joined.find('/', start);
    const std::string part = joined.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    // Catches a doubled slash as well as one at the end of the path, since the piece after the
    // last slash is then empty.
    if (part.empty()) {
      why = "include " + Quote(path) + " has an empty part";
      return false;
    }
    if (part == "..") {
      // Tested at each "..", not on the final result, so a path that climbs out and comes back in
      // is refused too.
      if (parts.empty()) {
        why = "include " + Quote(path) + " leads out of the scripts' folder";
        return false;
      }
      parts.pop_back();
    } else if (part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  // Reached by paths such as "." or "sub/..", whose parts cancel out and leave only the folder
  // itself.
  if (parts.empty()) {
    why = "include " + Quote(path) + " names a folder";
    return false;
  }
  // root is empty or ends in '/', so the first part is added without a separator. Names are
  // compared in this normalised form, which lets two spellings of one path count as the same file.
  name = root;
  for (size_t i = 0; i < parts.size(); ++i) name += (i ? "/" : "") + parts[i];
  return true;
}

// ---- names of the language -----------------------------------------------------

const std::pair<const char*, ExpressionType> kTypeNames[] = {
    {"NULLTYPE", EXPR_NULL}, {"INTEGER", EXPR_INTEGER}, {"FLOAT", EXPR_FLOAT},     {"STRING", EXPR_STRING},
    {"LIST", EXPR_LIST},     {"AGENTREF", EXPR_AGENT},  {"BOOLEAN", EXPR_BOOLEAN}, {"COORD", EXPR_COORD},
    {"FUNCTION", EXPR_FUNCTION},
};

// Leaves type untouched when the name is unknown, so a caller must not read it after false.
bool TypeByName(const std::string& name, ExpressionType& type) {
  for (const auto& t : kTypeNames) {
    if (SameName(name, t.first)) {
      type = t.second;
      return true;
    }
  }
  return false;
}

// Kinds whose fresh value an operand may name.
bool FreshValueKind(const std::string& name, ExpressionType& type) {
  // type is also set when the name is a type of another kind and the result is false; use it only
  // after true.
  return TypeByName(name, type) &&
         (type == EXPR_NULL || type == EXPR_LIST || type == EXPR_COORD || type == EXPR_AGENT);
}

bool KindByName(const std::string& name, OperationKind& kind) {
  // Built once, on first use, from the names FormatOperationKind gives, so the mnemonics follow
  // that function without a second table. If two kinds had the same name, emplace would keep the
  // lower one.
  static const std::map<std::string, OperationKind> kinds = [] {
    std::map<std::string, OperationKind> m;
    for (int32_t k = 0; k <= opLParen; ++k) {
      const auto op = static_cast<OperationKind>(k);
      m.emplace(Lower(FormatOperationKind(op, 0).data()), op);
    }
    return m;
  }();
  const auto it = kinds.find(Lower(name));
  if (it == kinds.end()) return false;
  kind = it->second;
  return true;
}

// Names that read as something else where an operand stands.
bool IsReservedWord(const std::string& name) {
  // Operand looks at such words before it looks at names, so a parameter, local or frame called
  // "true" or "LIST" could not be reached. Define refuses them for that reason.
  ExpressionType type;
  return TypeByName(name, type) || SameName(name, "true") || SameName(name, "false") ||
         SameName(name, "call");
}

GTS_OperandNode None() { return GTS_OperandNode(EXPR_NONE); }

// Integers and booleans carry their value in the offset field, the same field that holds a frame
// index in a reference.
GTS_OperandNode Value(ExpressionType type, int32_t offset) {
  GTS_OperandNode node(type);
  node.SetOffset(offset);
  return node;
}

GTS_Frame MakeFrame(OperationKind op, int32_t intOperand, const ZVString& text, const GTS_OperandNode& result,
                    const GTS_OperandNode& left, const GTS_OperandNode& right) {
  // The source line is not set here: ScriptBuilder::Emit, Const and Prototype each set it on their
  // own frames.
  GTS_OperatorNode opCell(op, intOperand);
  opCell.SetStr(text);
  return GTS_Frame(opCell, result, left, right);
}

// ---- the parser -------------------------------------------------------------------

// What the parser checks against besides the source itself.
struct Settings {
  const std::vector<std::string>& reserved;
  const std::vector<std::string>* known;  // null: every function name passes
  const std::vector<std::string>* constants;  // null: every #name passes
  const GplAssembler::IncludeReader& reader;
};

class Parser {
 public:
  // Keeps references to the reserved names, the reader and the output, so these must outlive the
  // parser. The known names are copied in lower case.
  Parser(const std::string& source, const std::string& fileName, const Settings& settings,
         GplAssembler::Output& out)
      : mFileName(fileName), mRoot(FolderOf(fileName)), mReserved(settings.reserved),
        mCheckKnown(settings.known != nullptr), mCheckConstants(settings.constants != nullptr), mReader(settings.reader), mOut(out) {
    if (settings.known)
      for (const std::string& name : *settings.known) mKnown.insert(Lower(name));
    if (settings.constants)
      for (const std::string& name : *settings.constants) mKnownConstants.insert(Lower(name));
    SplitLines(source);
  }

  void Run() {
    // The top file counts as open from the start, so an include that leads back to it is reported
    // as a cycle.
    mOpen.push_back(mFileName);
    RunLines();
    CheckCalls();
    CheckConstants();
    CheckRecursion();
  }

 private:
  void SplitLines(const std::string& source) {
    mLines.clear();
    size_t start = 0;
    // The <= gives a last line even after a closing newline: "a\n" splits into "a" and "". An
    // empty source is one empty line, and end + 1 past the size ends the loop.
    while (start <= source.size()) {
      size_t end = source.find('\n', start);
      if (end == std::string::npos) end = source.size();
      mLines.push_back(source.substr(start, end - start));
      start = end + 1;
    }
  }

  void RunLines() {
    // mAt is shared: a statement with a block moves it to the block's end line, and the increment
    // here then steps past that. Code that changes mAt must leave it on the last line it used.
    for (mAt = 0; mAt < mLines.size(); ++mAt) {
      const std::vector<Token> t = Tokens(mAt);
      if (t.empty()) continue;
      if (IsWord(t[0], "include"))
        Include(t);
      else if (IsWord(t[0], "script"))
        ParseScript(t);
      else if (IsWord(t[0], "const"))
        Const(t);
      else if (IsWord(t[0], "prototype"))
        Prototype(t);
      else if (IsWord(t[0], "dataset") || IsWord(t[0], "data"))
        DataSet(t, IsWord(t[0], "data"));
      else if (IsWord(t[0], "tape"))
        RawTape(t);
      else if (IsWord(t[0], "symbol"))
        RawSymbol(t);
      else
        Refuse(Line(), "unknown statement " + Quote(Written(t[0])));
    }
  }

  // include "path": the file's statements, read where the include stands.
  void Include(const std::vector<Token>& t) {
    const int32_t line = Line();
    if (t.size() < 2 || t[1].kind != Token::kText) Refuse(line, "include takes a \"path\"" + Found(t, 1));
    ExpectEndOfLine(t, 2);
    std::string name, why;
    if (!IncludeName(mRoot, mFileName, t[1].text, name, why)) Refuse(line, why);
    if (std::find(mOpen.begin(), mOpen.end(), name) != mOpen.end()) {
      std::string chain;
      for (const std::string& open : mOpen) chain += open + " -> ";
      Refuse(line, "include " + Quote(t[1].text) + " closes a cycle (" + chain + name + ")");
    }
    // Stands before the two limits, so naming a file again costs neither depth nor a read.
    if (mIncluded.count(name)) return;  // read once: sources may share a file
    // mOpen holds the top file too, so 32 includes may be nested below it: the 32nd meets a size
    // of 32 and passes, the 33rd meets 33 and is refused.
    if (mOpen.size() > kMaxIncludeDepth)
      Refuse(line, "include " + Quote(t[1].text) + " nests deeper than " + std::to_string(kMaxIncludeDepth) + " files");
    if (++mReads > kMaxIncludedFiles)
      Refuse(line, "include " + Quote(t[1].text) + " reads more than " + std::to_string(kMaxIncludedFiles) + " files");
    std::string text;
    if (!mReader || !mReader(name, text)) Refuse(line, "cannot read include " + Quote(t[1].text) + " (" + name + ")");

    // The outer file's state moves into locals while RunLines works on the new one. A refusal
    // skips the restore below, which is fine because it leaves the parser altogether. Blocks read
    // from mLines alone, so a block has to end in the file it began in.
    std::string outerName = std::move(mFileName);
    std::vector<std::string> outerLines = std::move(mLines);
    const size_t outerAt = mAt;
    mFileName = name;
    SplitLines(text);
    mOpen.push_back(name);
    try {
      RunLines();
    } catch (Refusal& refusal) {
      // The innermost include sets the name and the outer ones find it filled. Without this test
      // the error would be reported in the outermost include.
      if (refusal.file.empty()) refusal.file = name;
      throw;
    }
    mOpen.pop_back();
    // Marked only after the whole file has been read; until then it stands in mOpen, where a
    // second include of it is a cycle and not a repeat.
    mIncluded.insert(name);
    mFileName = std::move(outerName);
    mLines = std::move(outerLines);
    // Back on the include line, so RunLines goes on with the line after it.
    mAt = outerAt;
  }

  // One use of a script by name: a call (with its argument count) or a
  // function value (args -1).
  struct Call {
    // Also used for #name operands in mConstantUses; callee then holds the constant's name with
    // its # and args stays -1.
    std::string callee;
    int32_t line;
    std::string file;
    int32_t args;
  };
  struct ScriptCalls {
    std::string name;
    std::vector<Call> calls;
  };
  struct ScriptInfo {
    std::string name;
    size_t params;
  };
  // A data set value that names a function, checked once all is read.
  struct FunctionValue {
    std::string prototype;
    std::string key;
    std::string value;
    std::string file;
    int32_t line;
  };

  // Counts from 1 in the file being read now. It follows mAt, so methods that read a block save it
  // first if they need the opening line later.
  int32_t Line() const { return static_cast<int32_t>(mAt + 1); }

  std::vector<Token> Tokens(size_t at) const {
    std::vector<Token> t;
    std::string error;
    if (!Tokenize(mLines[at], t, error)) Refuse(static_cast<int32_t>(at + 1), error);
    return t;
  }

  // The next line that holds tokens, or a refusal naming the open block.
  std::vector<Token> NextInBlock(const std::string& block, int32_t blockLine) {
    // Advances before reading, so mAt stays on the returned line and Line() gives its number. If
    // the file runs out, the refusal points at the line that opened the block, the useful place to
    // look.
    while (++mAt < mLines.size()) {
      std::vector<Token> t = Tokens(mAt);
      if (!t.empty()) return t;
    }
    Refuse(blockLine, block + " has no end");
  }

  // The word must stand alone: "end:" is a label and "end = ..." a named frame, and both stay
  // statements of the script.
  static bool IsEnd(const std::vector<Token>& t) { return t.size() == 1 && IsWord(t[0], "end"); }

  void Expect(const std::vector<Token>& t, size_t i, char punct, const char* where) const {
    // An index past the last token is allowed here and in the helpers below; it is refused as the
    // end of the line. Callers may thus step i on without testing the size first.
    if (i >= t.size() || !IsPunct(t[i], punct))
      Refuse(Line(), std::string("expected '") + punct + "' " + where + Found(t, i));
  }
  void ExpectEndOfLine(const std::vector<Token>& t, size_t i) const {
    if (i < t.size()) Refuse(Line(), "unexpected " + Quote(Written(t[i])));
  }

  std::string Identifier(const std::vector<Token>& t, size_t i, const char* what) const {
    if (i >= t.size() || t[i].kind != Token::kIdent) Refuse(Line(), std::string("expected ") + what + Found(t, i));
    return t[i].text;
  }

  ExpressionType Type(const std::vector<Token>& t, size_t i) const {
    const std::string name = Identifier(t, i, "a type");
    ExpressionType type;
    if (!TypeByName(name, type)) Refuse(Line(), "unknown type " + Quote(name));
    return type;
  }

  // A name of a raw form: an identifier or a text, as it stands.
  std::string RawName(const std::vector<Token>& t, size_t i) const {
    if (i >= t.size() || (t[i].kind != Token::kIdent && t[i].kind != Token::kText))
      Refuse(Line(), "expected a name" + Found(t, i));
    return t[i].text;
  }

  int32_t Number(const std::vector<Token>& t, size_t i, int64_t low, int64_t high, const char* what) const {
    if (i >= t.size() || t[i].kind != Token::kInt) Refuse(Line(), std::string("expected ") + what + Found(t, i));
    // The range is tested on the number as written, while the 32-bit word is returned. With the
    // limits INT32_MIN and UINT32_MAX a field takes signed and unsigned spellings alike, and
    // 4294967295 comes back as -1.
    if (t[i].number < low || t[i].number > high)
      Refuse(Line(), std::string(what) + " " + t[i].text + " does not fit its field");
    return t[i].value;
  }

  void DefineTape(const std::string& name, int32_t line) {
    // Scripts, constants and prototypes share this one set of names. Raw tapes do not pass through
    // here, so they may repeat a name.
    if (!mTapeNames.insert(Lower(name)).second) Refuse(line, Quote(name) + " is defined twice");
  }

  void AddTape(const std::string& name, std::unique_ptr<GplTapeStore> tape) {
    mOut.tapes.emplace_back(Z(name), std::move(tape));
  }

  void AddSymbol(int32_t category, const std::string& name, const SymbolEntry& entry) {
    mOut.symbols[static_cast<size_t>(category)].emplace_back(Z(name), entry);
  }

  // ---- script ---------------------------------------------------------------

  // Builds one script tape.
  class ScriptBuilder {
   public:
    ScriptBuilder(Parser& p, const std::string& name, int32_t line) : mP(p), mName(name), mLine(line) {}

    void Header(const std::vector<std::pair<std::string, ExpressionType>>& params, bool hasResult,
                ExpressionType result) {
      // The first four frames have fixed places: 0 advances to frame 4 and holds the file name, 1
      // holds the script's name, 2 is empty and 3 gets its target in Finish. Finish addresses
      // frame 3 by number, so a frame added or removed here must be matched there.
      Emit(MakeFrame(opAdvance, 4, Z(mP.mFileName), None(), None(), None()), mLine);
      Emit(MakeFrame(opNop, 0, Z(mName), None(), None(), None()), mLine);
      Emit(MakeFrame(opNop, 0, ZVString(), None(), None(), None()), mLine);
      Emit(MakeFrame(opAdvance, 0, ZVString(), None(), None(), None()), mLine);  // filled at the end
      // Parameter numbers start at 1 to match the argument offsets of a call, whose entry 0 is the
      // call frame itself. The first parameter is frame 4, and its name stands for that index in
      // later operands.
      int32_t k = 1;
      for (const auto& param : params) {
        Define(param.first, mLine);
        mNames[Lower(param.first)] = Emit(
            MakeFrame(opLocalize, k++, Z(param.first), GTS_OperandNode(param.second), None(), None()), mLine);
      }
      if (hasResult) Emit(MakeFrame(opReference, 0, ZVString(), None(), GTS_OperandNode(result), None()), mLine);
    }

    void Local(const std::string& name, ExpressionType type, int32_t line) {
      // Define only checks the name; the assignment below records it. The same pair appears
      // wherever a frame gets a name.
      Define(name, line);
      mNames[Lower(name)] = Emit(MakeFrame(opDeclare, 0, Z(name), GTS_OperandNode(EXPR_REFERENCE, ROW_LEFT, -1),
                                           GTS_OperandNode(type), None()),
                                 line);
    }

    bool InBody() const { return mInBody; }

    // The end-of-locals marker stands before the first statement.
    void StartBody(int32_t line) {
      // Makes the call repeatable: each statement asks for the marker and only the first one emits
      // it. Finish asks as well, so a script without statements still gets it.
      if (mInBody) return;
      Emit(MakeFrame(opEndOfLocals, 0, ZVString(), None(), None(), None()), line);
      mInBody = true;
    }

    void Statement(const std::vector<Token>& t, int32_t line) {
      // Must come before the labels are collected. Otherwise the marker frame, being the next one
      // emitted, would take the labels of the first statement.
      StartBody(line);
      size_t i = 0;
      // A line may carry several labels, and they all bind to the same frame. Prescan repeats this
      // loop and the test for a frame name, so a change to the form has to be made in both places.
      while (i + 1 < t.size() && t[i].kind == Token::kIdent && IsPunct(t[i + 1], ':')) {
        const std::string label = t[i].text;
        if (!mDefinedLabels.insert(Lower(label)).second) Refuse(line, "label " + Quote(label) + " is defined twice");
        mPendingLabels.push_back(Lower(label));
        i += 2;
      }
      // A label on a line of its own stays pending and binds to the frame of a later statement, or
      // to the closing frame that Finish emits.
      if (i == t.size()) return;
      std::string frameName;
      if (i + 1 < t.size() && t[i].kind == Token::kIdent && IsPunct(t[i + 1], '=')) {
        frameName = t[i].text;
        i += 2;
      }
      const std::string mnemonic = mP.Identifier(t, i, "a mnemonic");
      if (mnemonic == "include") Refuse(line, "include stands between scripts, not inside one");
      int32_t frame;
      if (mnemonic == "call")
        frame = CallStatement(t, i + 1, line);
      else
        frame = Operation(t, i, line);
      // The name is entered after the frame has been built, so a statement cannot take its own
      // result as an operand; Operand reports that as a frame that does not come before the
      // statement.
      if (!frameName.empty()) {
        Define(frameName, line);
        mNames[Lower(frameName)] = frame;
      }
    }

    // Closes the tape at the end line; returns it.
    std::unique_ptr<GplTapeStore> Finish(int32_t endLine) {
      StartBody(endLine);
      // The closing frame also gives labels at the very end of the script something to bind to.
      Emit(MakeFrame(opNop, 0, ZVString(), None(), None(), None()), endLine);
      // Frame 3 is pointed just past the last frame. A script without parameters, result or locals
      // and with one single-frame statement has header frames 0 to 3, the marker 4, the statement
      // 5 and the closing frame 6, so the value is 7.
      mTape->at(3).GetOpCell().SetInt(mTape->size());
      // Jumps are patched here because a forward label has no frame index until its statement has
      // been emitted.
      for (const Jump& j : mJumps) {
        const auto it = mLabels.find(j.label);
        if (it == mLabels.end()) Refuse(j.line, "unknown label " + Quote(j.label));
        mTape->at(static_cast<size_t>(j.frame)).GetOpCell().SetInt(it->second);
      }
      // Gives the tape away, so no other method that touches the tape may follow. Calls() stays
      // usable, and ParseScript reads it afterwards.
      return std::move(mTape);
    }

    void PrescanName(const std::string& name, int32_t line) { mLaterNames.emplace(Lower(name), line); }
    void PrescanLabel(const std::string& label) { mKnownLabels.insert(Lower(label)); }
    const std::vector<Call>& Calls() const { return mCalls; }

   private:
    struct Jump {
      int32_t frame;
      std::string label;
      int32_t line;
    };

    int32_t Emit(const GTS_Frame& frame, int32_t line) {
      const int32_t index = mTape->size();
      // The last frame index allowed is 32767, which makes 32768 frames in all, including the
      // header and the frames made for literal arguments.
      if (index > kMaxShort) Refuse(line, "frame index " + std::to_string(index) + " is above 32767");
      if (line > kMaxShort) Refuse(line, "line " + std::to_string(line) + " is above 32767");
      // Pending labels bind to whichever frame is emitted first. For "again: call $F(1)" that is
      // the frame holding the 1, not the call, so a jump to the label runs through the argument
      // frame first.
      for (const std::string& label : mPendingLabels) mLabels[label] = index;
      mPendingLabels.clear();
      mTape->push_back(frame);
      mTape->back().GetOpCell().SetLine(line);
      return index;
    }

    void Define(const std::string& name, int32_t line) {
      if (IsReservedWord(name)) Refuse(line, Quote(name) + " is a reserved word");
      if (mNames.count(Lower(name))) Refuse(line, Quote(name) + " is defined twice");
    }

    // A value operand, or a reference to the result of the frame it names.
    GTS_OperandNode Operand(const Token& t, int32_t line) {
      switch (t.kind) {
        case Token::kInt: return Value(EXPR_INTEGER, t.value);
        case Token::kFloat: {
          GTS_OperandNode node(EXPR_FLOAT);
          node.SetFloat(zvFixedLP::FromRaw(t.value));
          return node;
        }
        case Token::kText: return GTS_OperandNode(EXPR_STRING, Z(t.text));
        case Token::kFunction:
          // Recorded with -1 because this is a use of the name without an argument count. The
          // callee of a call passes through here too, and CallStatement adds a second entry with
          // the count.
          mCalls.push_back({t.text, line, mP.mFileName, -1});
          return GTS_OperandNode(EXPR_FUNCTION, Z(t.text));
        case Token::kConstant:
          mP.mConstantUses.push_back({t.text, line, mP.mFileName, -1});
          // Stored by name and not replaced by its number, even if the constant is already
          // defined. CheckConstants tests the name after all files are read, so the definition may
          // stand further down.
          return GTS_OperandNode(EXPR_UNRESOLVED, Z(t.text));
        case Token::kPunct: break;
        case Token::kIdent: {
          if (SameName(t.text, "true")) return Value(EXPR_BOOLEAN, 1);
          if (SameName(t.text, "false")) return Value(EXPR_BOOLEAN, 0);
          ExpressionType fresh;
          if (FreshValueKind(t.text, fresh)) return GTS_OperandNode(fresh);
          const auto it = mNames.find(Lower(t.text));
          // A name becomes a reference to the result cell of its frame, whether it is a parameter,
          // a local or a named statement.
          if (it != mNames.end()) return GTS_OperandNode(EXPR_REFERENCE, ROW_RESULT, it->second);
          // Prescan has put every frame name of the body here, but those already emitted were
          // found above. What is left is a later frame or this very statement, which gets a
          // clearer message than an unknown operand.
          if (mLaterNames.count(Lower(t.text)))
            Refuse(line, Quote(t.text) + " names a frame that does not come before this statement");
          break;
        }
      }
      Refuse(line, "unknown operand " + Quote(Written(t)));
    }

    // Operands separated by commas, from i to the end of the line.
    std::vector<const Token*> OperandList(const std::vector<Token>& t, size_t i, int32_t line) const {
      // The list points into t, so the tokens must outlive it and must not be changed while it is
      // in use.
      std::vector<const Token*> list;
      while (i < t.size()) {
        if (t[i].kind == Token::kPunct) Refuse(line, "unexpected " + Quote(t[i].text));
        list.push_back(&t[i++]);
        if (i < t.size()) {
          if (!IsPunct(t[i], ',')) Refuse(line, "expected ',' between operands" + Found(t, i));
          if (++i == t.size()) Refuse(line, "an operand is missing after ','");
        }
      }
      return list;
    }

    void Label(const Token& t, int32_t frame, int32_t line) {
      // Tested against the labels Prescan found, so a mistyped name is refused at once with this
      // line's number, while a forward label passes.
      if (t.kind != Token::kIdent || !mKnownLabels.count(Lower(t.text)))
        Refuse(line, "unknown label " + Quote(Written(t)));
      mJumps.push_back({frame, Lower(t.text), line});
    }

    int32_t Operation(const std::vector<Token>& t, size_t i, int32_t line) {
      const std::string mnemonic = t[i].text;
      OperationKind kind;
      if (!KindByName(mnemonic, kind)) Refuse(line, "unknown mnemonic " + Quote(mnemonic));
      const std::vector<const Token*> ops = OperandList(t, i + 1, line);
      // Checks the number of operands and words the refusal; it has to run before ops is indexed
      // in each case below.
      auto arity = [&](size_t n, const char* form) {
        if (ops.size() != n) Refuse(line, mnemonic + " takes " + form + ", not " + std::to_string(ops.size()));
      };
      GTS_OperandNode left = None(), right = None();
      switch (kind) {
        case opLocalize:
        case opReference:
        case opDeclare:
          // These kinds are valid in a file but belong to the frames that Header and Local lay
          // out, so writing them as statements is refused.
          Refuse(line, mnemonic + " is written by the script header (parameters, result type, locals)");
        case opLParen: Refuse(line, "write calls as: call $Name(arguments)");
        case opAdvance:
        case opRewind:
        case opContinue:
        case opBreak: {
          arity(1, "a label");
          // The target lives in the operator's int, left at 0 until Finish fills it in.
          const int32_t frame = Emit(MakeFrame(kind, 0, ZVString(), None(), None(), None()), line);
          Label(*ops[0], frame, line);
          return frame;
        }
        case opIf:
        case opWhile: {
          arity(2, "a condition and a label");
          // The condition goes into the left cell; the label is not an operand cell but the jump
          // target, as for the plain jumps above.
          left = Operand(*ops[0], line);
          const int32_t frame = Emit(MakeFrame(kind, 0, ZVString(), None(), left, None()), line);
          Label(*ops[1], frame, line);
          return frame;
        }
        case opExit:
        case opReturn: arity(0, "no operands"); break;
        case opReturnValue:
          arity(1, "one operand");
          // The returned value goes into the right cell, unlike the kinds with one operand below,
          // which use the left.
          right = Operand(*ops[0], line);
          break;
        case opInc:
        case opDec:
        case opNegate:
          arity(1, "one operand");
          left = Operand(*ops[0], line);
          break;
        case opNop:
          if (ops.size() > 2) Refuse(line, mnemonic + " takes at most two operands, not " + std::to_string(ops.size()));
          if (ops.size() > 0) left = Operand(*ops[0], line);
          if (ops.size() > 1) right = Operand(*ops[1], line);
          break;
        default:  // the operators with two operands, and opForeach (variable, list)
          arity(2, "two operands");
          left = Operand(*ops[0], line);
          right = Operand(*ops[1], line);
          break;
      }
      return Emit(MakeFrame(kind, 0, ZVString(), None(), left, right), line);
    }

    // call CALLEE(arguments): a literal argument gets an opNop frame of its
    // own that holds it as its result.
    int32_t CallStatement(const std::vector<Token>& t, size_t i, int32_t line) {
      // Any operand may stand as the callee, for instance a parameter that holds a function. Such
      // a call is not recorded in mCalls, so neither its argument count nor recursion through it
      // is checked.
      if (i >= t.size() || t[i].kind == Token::kPunct) Refuse(line, "expected the function to call" + Found(t, i));
      const Token& callee = t[i++];
      const GTS_OperandNode function = Operand(callee, line);
      mP.Expect(t, i++, '(', "after the function");
      std::vector<const Token*> args;
      while (i < t.size() && !IsPunct(t[i], ')')) {
        if (t[i].kind == Token::kPunct) Refuse(line, "unexpected " + Quote(t[i].text));
        args.push_back(&t[i++]);
        if (i < t.size() && IsPunct(t[i], ',')) {
          ++i;
          if (i < t.size() && IsPunct(t[i], ')')) Refuse(line, "an argument is missing after ','");
        }
      }
      mP.Expect(t, i++, ')', "after the arguments");
      mP.ExpectEndOfLine(t, i);
      // 254 arguments and the call frame's own entry make 255, the most a count byte can hold.
      if (args.size() > static_cast<size_t>(kMaxCallArguments))
        Refuse(line, "a call takes at most 254 arguments");

      RWTValOrderedVector<int32_t> offsets;
      offsets.append(0);  // the call frame's own, known once it is emitted
      for (const Token* arg : args) {
        const GTS_OperandNode node = Operand(*arg, line);
        // A named value already has a frame, so its index is passed on directly. With x at frame 4
        // and frame 10 next to be emitted, call $F(x, 5) puts the 5 in frame 10 and the call in
        // frame 11, and the offsets become 11, 4, 10.
        if (node.GetType() == EXPR_REFERENCE)
          offsets.append(node.GetOffset());
        else
          offsets.append(Emit(MakeFrame(opNop, 0, ZVString(), node, None(), None()), line));
      }
      // Emitted after the argument frames, so that literals are in place before the call. The
      // index returned is this frame's, and a name given to the statement therefore refers to the
      // call and not to an argument.
      const int32_t frame = Emit(MakeFrame(opLParen, 0, ZVString(), None(), function, None()), line);
      offsets[0] = frame;
      mTape->at(static_cast<size_t>(frame)).GetOpCell().GetArgOffsets() = offsets;
      if (callee.kind == Token::kFunction)
        mCalls.push_back({callee.text, line, mP.mFileName, static_cast<int32_t>(args.size())});
      return frame;
    }

    Parser& mP;
    std::string mName;
    int32_t mLine;
    std::unique_ptr<GplTapeStore> mTape = std::make_unique<GplTapeStore>();
    std::map<std::string, int32_t> mNames;        // lower-cased: parameters, locals, named frames
    std::map<std::string, int32_t> mLaterNames;   // every frame name of the body
    std::set<std::string> mKnownLabels;           // every label of the body
    std::set<std::string> mDefinedLabels;
    std::map<std::string, int32_t> mLabels;       // label to frame
    std::vector<std::string> mPendingLabels;      // bind to the next frame
    std::vector<Jump> mJumps;
    std::vector<Call> mCalls;  // calls and function values, in statement order
    bool mInBody = false;
  };

  void ParseScript(const std::vector<Token>& t) {
    const int32_t line = Line();
    const std::string name = Identifier(t, 1, "the script's name");
    // Compared without case, as function names are elsewhere. An empty list allows any name.
    for (const std::string& reserved : mReserved) {
      if (SameName(reserved, name)) Refuse(line, Quote(name) + " is the name of a built-in function");
    }
    DefineTape(name, line);

    std::vector<std::pair<std::string, ExpressionType>> params;
    size_t i = 2;
    // The parentheses may be left out; "script Run" takes no parameters, just as "script Run()"
    // does.
    if (i < t.size() && IsPunct(t[i], '(')) {
      ++i;
      while (i < t.size() && !IsPunct(t[i], ')')) {
        const std::string param = Identifier(t, i++, "a parameter name");
        Expect(t, i++, ':', "after a parameter name");
        params.emplace_back(param, Type(t, i++));
        if (i < t.size() && IsPunct(t[i], ',')) ++i;
      }
      Expect(t, i++, ')', "after the parameters");
    }
    bool hasResult = false;
    ExpressionType result = EXPR_NULL;
    if (i < t.size() && IsPunct(t[i], ':')) {
      hasResult = true;
      result = Type(t, i + 1);
      i += 2;
    }
    ExpectEndOfLine(t, i);

    ScriptBuilder script(*this, name, line);
    // Has to run before the first statement, while mAt is still on the script line, because
    // Statement relies on the names and labels it collects.
    Prescan(script);
    script.Header(params, hasResult, result);
    for (;;) {
      const std::vector<Token> body = NextInBlock("script " + Quote(name), line);
      if (IsEnd(body)) break;
      if (IsWord(body[0], "local")) {
        // A local after the end-of-locals marker would lie outside the block the marker closes. A
        // line with only a label counts as a statement too.
        if (script.InBody()) Refuse(Line(), "locals come before the first statement");
        const std::string local = Identifier(body, 1, "a local's name");
        Expect(body, 2, ':', "after a local's name");
        const ExpressionType type = Type(body, 3);
        ExpectEndOfLine(body, 4);
        script.Local(local, type, Line());
      } else {
        script.Statement(body, Line());
      }
    }
    // NextInBlock has left mAt on the end line, so the closing frame carries that line's number.
    AddTape(name, script.Finish(Line()));
    // A script without a result type is entered as EXPR_NULL.
    AddSymbol(0, name, SymbolEntry(Z(name), SymbolEntry::CATEGORY_0, hasResult ? result : EXPR_NULL));
    mCalls.push_back({name, script.Calls()});
    // Entered once the body is done, which is early enough because parameter counts are only
    // compared in CheckCalls after all files are read.
    mScripts[Lower(name)] = {name, params.size()};
  }

  // Every frame name and label of the script body ahead, so an operand can
  // tell a later frame from an unknown name and a jump may go forward.
  void Prescan(ScriptBuilder& script) {
    // Walks with its own index and leaves mAt alone, as the script still has to be read from the
    // same place.
    for (size_t at = mAt + 1; at < mLines.size(); ++at) {
      std::vector<Token> t;
      std::string error;
      // Lines that do not tokenize are passed over without an error; the real pass reaches them
      // later and refuses them with their own line number.
      if (!Tokenize(mLines[at], t, error) || t.empty()) continue;
      if (IsEnd(t)) break;
      size_t i = 0;
      while (i + 1 < t.size() && t[i].kind == Token::kIdent && IsPunct(t[i + 1], ':')) {
        script.PrescanLabel(t[i].text);
        i += 2;
      }
      if (i + 1 < t.size() && t[i].kind == Token::kIdent && IsPunct(t[i + 1], '='))
        script.PrescanName(t[i].text, static_cast<int32_t>(at + 1));
    }
  }

  bool IsKnownFunction(const std::string& name) const {
    // Without a list of known functions every name passes, since a name that is not a script here
    // cannot be told from a built-in.
    return !mCheckKnown || mScripts.count(Lower(name)) || mKnown.count(Lower(name));
  }

  // Once every source is read: a call of a script of the source gives as
  // many arguments as it takes (a missing one stops the script when it
  // runs, an extra one is lost); with known functions, every name a script
  // or a data set's function attribute gives is one of them or a script.
  void CheckCalls() {
    for (const ScriptCalls& s : mCalls) {
      for (const Call& call : s.calls) {
        const auto script = mScripts.find(Lower(call.callee));
        if (script == mScripts.end()) {
          if (!IsKnownFunction(call.callee))
            RefuseIn(call.file, call.line, Quote("$" + call.callee) + " names no script and no built-in function");
          continue;
        }
        const size_t takes = script->second.params;
        // Entries of -1 are mere uses of the name and give no count to compare.
        if (call.args >= 0 && static_cast<size_t>(call.args) != takes)
          RefuseIn(call.file, call.line,
                   "the call of " + Quote("$" + call.callee) + " gives " + std::to_string(call.args) +
                       (call.args == 1 ? " argument" : " arguments") + "; the script takes " +
                       std::to_string(takes));
      }
    }
    for (const FunctionValue& v : mFunctionValues) {
      const auto attributes = mFunctionAttributes.find(Lower(v.prototype));
      // Only keys that the prototype declares as FUNCTION are looked at. If the source does not
      // define the prototype, the kinds of its attributes are unknown and the value is passed
      // over.
      if (attributes == mFunctionAttributes.end() || !attributes->second.count(Lower(v.key))) continue;
      std::string name = v.value;
      // The text may name the function with or without the $. An empty text names none and is
      // accepted.
      if (!name.empty() && name[0] == '$') name.erase(0, 1);
      if (!name.empty() && !IsKnownFunction(name))
        RefuseIn(v.file, v.line,
                 v.key + " = " + Quote(v.value) + " names no script and no built-in function");
    }
  }

  // Once every source is read, with known names given: a #name operand is
  // a constant of the source, wherever it stands, or a known name; the
  // runtime would leave any other operand empty.
  void CheckConstants() {
    if (!mCheckConstants) return;
    for (const Call& use : mConstantUses) {
      // Both sets are searched with the # in place, so a known constant has to be listed as
      // "#Name" to match.
      if (!mConstants.count(Lower(use.callee)) && !mKnownConstants.count(Lower(use.callee)))
        RefuseIn(use.file, use.line, Quote(use.callee) + " names no constant and no attribute");
    }
  }

  void CheckRecursion() {
    std::map<std::string, const ScriptCalls*> byName;
    // The pointers lead into mCalls, which must not grow during the walk.
    for (const ScriptCalls& s : mCalls) byName[Lower(s.name)] = &s;
    std::map<std::string, int> state;  // 1 on the walk, 2 done
    std::vector<std::string> path;
    // Depth first along the calls in source order; a call back into the
    // walk closes a cycle.
    auto visit = [&](auto& self, const ScriptCalls& s) -> void {
      const std::string key = Lower(s.name);
      state[key] = 1;
      path.push_back(s.name);
      for (const Call& call : s.calls) {
        if (call.args < 0) continue;  // a function value, not a call
        const auto callee = byName.find(Lower(call.callee));
        if (callee == byName.end()) continue;  // a built-in or a script of another file
        // Reading through [] enters 0 for a script not met yet, which is the third state: not
        // visited.
        const int seen = state[callee->first];
        if (seen == 1) {
          std::string chain;
          bool on = false;
          // The path may begin with scripts outside the cycle, so the chain starts at the one
          // called again. If A calls B, B calls C and C calls B, the message shows "B -> C -> B"
          // without A.
          for (const std::string& p : path) {
            if (SameName(p, callee->second->name)) on = true;
            if (on) chain += p + " -> ";
          }
          chain += callee->second->name;
          RefuseIn(call.file, call.line, "script " + Quote(callee->second->name) + " calls itself (" + chain +
                                "); its activations would share one set of cells");
        }
        if (seen == 0) self(self, *callee->second);
      }
      path.pop_back();
      // A finished script is not walked again when another one calls it, so each body is examined
      // once however many callers it has.
      state[key] = 2;
    };
    for (const ScriptCalls& s : mCalls) {
      if (state[Lower(s.name)] == 0) visit(visit, s);
    }
  }

  // ---- const, prototype, data set ------------------------------------------------

  int32_t ConstantAbove(const Token& t) const {
    // Definitions count in reading order, including those in files included before this line. This
    // is stricter than a #name operand in a script, which may come before its constant.
    const auto earlier = mConstants.find(Lower(t.text));
    if (earlier == mConstants.end()) Refuse(Line(), Quote(t.text) + " is no constant defined above");
    return earlier->second;
  }

  void Const(const std::vector<Token>& t) {
    const int32_t line = Line();
    if (t.size() < 2 || t[1].kind != Token::kConstant) Refuse(line, "expected a #name" + Found(t, 1));
    const std::string name = t[1].text;
    Expect(t, 2, '=', "after the constant's name");
    // The value: an integer, or a constant defined above, whose value it
    // takes (the file holds the number, as if written here).
    int32_t value = 0;
    if (t.size() >= 4 && t[3].kind == Token::kConstant) {
      // Looked up before the name itself is entered below, so a constant cannot be defined by
      // itself. After "const #A = 5", the line "const #B = #A" stores a plain 5.
      value = ConstantAbove(t[3]);
    } else if (t.size() >= 4 && t[3].kind == Token::kInt) {
      value = t[3].value;
    } else {
      Refuse(line, "a constant takes an integer or a #constant" + Found(t, 3));
    }
    ExpectEndOfLine(t, 4);
    // These frames do not pass through ScriptBuilder::Emit, so the limit on line numbers is tested
    // here; Prototype does the same.
    if (line > kMaxShort) Refuse(line, "line " + std::to_string(line) + " is above 32767");
    DefineTape(name, line);
    mConstants[Lower(name)] = value;
    // An assignment frame, so the evaluated constant keeps all 32 bits
    // (arithmetic would hold it to 22).
    auto tape = std::make_unique<GplTapeStore>();
    tape->push_back(MakeFrame(opNop, 0, Z(mFileName), None(), None(), None()));
    tape->push_back(MakeFrame(opAssignEqual, 0, Z(name), Value(EXPR_INTEGER, value), Value(EXPR_INTEGER, 0),
                              Value(EXPR_INTEGER, value)));
    for (GTS_Frame& f : *tape) f.GetOpCell().SetLine(line);
    AddTape(name, std::move(tape));
    AddSymbol(0, name, SymbolEntry(Z(name), SymbolEntry::CATEGORY_0, EXPR_INTEGER));
  }

  void Prototype(const std::vector<Token>& t) {
    const int32_t line = Line();
    const std::string name = Identifier(t, 1, "the prototype's name");
    ExpectEndOfLine(t, 2);
    DefineTape(name, line);
    if (line > kMaxShort) Refuse(line, "line " + std::to_string(line) + " is above 32767");
    auto tape = std::make_unique<GplTapeStore>();
    // Frame 0 holds the file name and the attributes follow from frame 1, in source order.
    GTS_Frame first = MakeFrame(opNop, 0, Z(mFileName), None(), None(), None());
    first.GetOpCell().SetLine(line);
    tape->push_back(first);
    std::set<std::string> attributes;
    for (;;) {
      const std::vector<Token> a = NextInBlock("prototype " + Quote(name), line);
      if (IsEnd(a)) break;
      if (!IsWord(a[0], "attr")) Refuse(Line(), "expected attr or end" + Found(a, 0));
      const std::string attribute = Identifier(a, 1, "an attribute name");
      const ExpressionType type = Type(a, 2);
      ExpectEndOfLine(a, 3);
      if (!attributes.insert(Lower(attribute)).second) Refuse(Line(), Quote(attribute) + " is defined twice");
      if (Line() > kMaxShort) Refuse(Line(), "line " + std::to_string(Line()) + " is above 32767");
      // The size before the push is the index the new frame will get.
      if (tape->size() > kMaxShort) Refuse(Line(), "frame index " + std::to_string(tape->size()) + " is above 32767");
      // Remembered for CheckCalls, which tests the data set values given for these attributes.
      if (type == EXPR_FUNCTION) mFunctionAttributes[Lower(name)].insert(Lower(attribute));
      GTS_Frame f = MakeFrame(opDeclare, 0, Z(attribute), None(), GTS_OperandNode(type), None());
      f.GetOpCell().SetLine(Line());
      tape->push_back(f);
    }
    // Stands after the block so that it can report the line that opened the prototype.
    if (attributes.empty()) Refuse(line, "prototype " + Quote(name) + " has no attributes");
    AddTape(name, std::move(tape));
  }

  // dataset (checked) and data (raw: names and keys as they stand).
  void DataSet(const std::vector<Token>& t, bool raw) {
    const int32_t line = Line();
    const std::string name = raw ? RawName(t, 1) : Identifier(t, 1, "the data set's name");
    Expect(t, 2, ':', "before the prototype's name");
    const std::string prototype = raw ? RawName(t, 3) : Identifier(t, 3, "the prototype's name");
    ExpectEndOfLine(t, 4);
    // Data sets have a set of names of their own, so one may share its name with a script or a
    // prototype. Raw sets are not tested and may repeat.
    if (!raw && !mDataSetNames.insert(Lower(name)).second) Refuse(line, Quote(name) + " is defined twice");
    GplDataInitializationTable::SetEntry entry{Z(name), Z(prototype), {}};
    std::set<std::string> keys;
    for (;;) {
      const std::vector<Token> p = NextInBlock((raw ? "data " : "dataset ") + Quote(name), line);
      if (IsEnd(p)) break;
      const std::string key = raw ? RawName(p, 0) : Identifier(p, 0, "a key");
      Expect(p, 1, '=', "after the key");
      // A value is a text; a data set may give a constant defined above,
      // whose number is written as the text.
      std::string value;
      if (p.size() >= 3 && p[2].kind == Token::kText)
        value = p[2].text;
      else if (!raw && p.size() >= 3 && p[2].kind == Token::kConstant)
        value = std::to_string(ConstantAbove(p[2]));
      else
        Refuse(Line(), std::string(raw ? "a value is a \"text\"" : "a value is a \"text\" or a #constant") + Found(p, 2));
      ExpectEndOfLine(p, 3);
      if (!raw && !keys.insert(Lower(key)).second) Refuse(Line(), Quote(key) + " is defined twice");
      // The file and line are kept because the test runs after all reading, when mFileName and mAt
      // no longer point here. Raw sets are left out and so go unchecked.
      if (!raw) mFunctionValues.push_back({prototype, key, value, mFileName, Line()});
      entry.pairs.emplace_back(Z(key), Z(value));
    }
    mOut.data.push_back(std::move(entry));
  }

  // ---- raw forms ---------------------------------------------------------------

  // frame OP INT LINE "TEXT" (ARGS) [RESULT] [LEFT] [RIGHT]
  // with each cell [TYPE OFFSET FLOAT "TEXT" ROW]
  void RawTape(const std::vector<Token>& t) {
    const int32_t line = Line();
    const std::string name = RawName(t, 1);
    ExpectEndOfLine(t, 2);
    auto tape = std::make_unique<GplTapeStore>();
    for (;;) {
      const std::vector<Token> f = NextInBlock("tape " + Quote(name), line);
      if (IsEnd(f)) break;
      if (!IsWord(f[0], "frame")) Refuse(Line(), "expected frame or end" + Found(f, 0));
      size_t i = 1;
      int32_t op = 0;
      OperationKind kind;
      // The operation may be given by mnemonic or by number. An unknown word falls through to
      // Number, which refuses it because it is not an integer.
      if (i < f.size() && f[i].kind == Token::kIdent && KindByName(f[i].text, kind)) {
        op = kind;
        ++i;
      } else {
        op = Number(f, i++, 0, 255, "an op");
      }
      GTS_OperatorNode opCell(static_cast<OperationKind>(op), Number(f, i++, INT32_MIN, UINT32_MAX, "an int"));
      opCell.SetLine(Number(f, i++, -32768, kMaxShort, "a line"));
      if (i >= f.size() || f[i].kind != Token::kText) Refuse(Line(), "expected the operator text" + Found(f, i));
      opCell.SetStr(Z(f[i++].text));
      Expect(f, i++, '(', "before the argument offsets");
      // Commas between the offsets are optional; the closing parenthesis is not.
      while (i < f.size() && !IsPunct(f[i], ')')) {
        opCell.GetArgOffsets().append(Number(f, i++, -32768, kMaxShort, "an argument offset"));
        if (i < f.size() && IsPunct(f[i], ',')) ++i;
      }
      Expect(f, i++, ')', "after the argument offsets");
      if (opCell.GetArgOffsets().entries() > static_cast<size_t>(GTS_OperatorNode::kMaxArgOffsets))
        Refuse(Line(), "more argument offsets than the count byte holds");
      std::array<GTS_OperandNode, 3> cells;  // result, left, right
      for (GTS_OperandNode& cell : cells) {
        Expect(f, i++, '[', "before a cell");
        cell.SetType(static_cast<ExpressionType>(Number(f, i++, 0, 255, "a type")));
        cell.SetOffset(Number(f, i++, INT32_MIN, UINT32_MAX, "an offset"));
        // Takes the raw word and not a decimal: 1536 here stands for the value 1.5.
        cell.SetFloat(zvFixedLP::FromRaw(Number(f, i++, INT32_MIN, UINT32_MAX, "a float word")));
        if (i >= f.size() || f[i].kind != Token::kText) Refuse(Line(), "expected the cell's text" + Found(f, i));
        cell.SetStr(Z(f[i++].text));
        cell.SetRow(static_cast<OperandRowIdentifier>(Number(f, i++, 0, 255, "a row")));
        Expect(f, i++, ']', "after a cell");
      }
      ExpectEndOfLine(f, i);
      tape->push_back(GTS_Frame(opCell, cells[0], cells[1], cells[2]));
    }
    AddTape(name, std::move(tape));
  }

  // symbol NAME CATEGORY TYPE [decls TYPE ...] [params TYPE ...]
  void RawSymbol(const std::vector<Token>& t) {
    const std::string name = RawName(t, 1);
    // The upper limit keeps the category inside Output's array, which AddSymbol indexes without a
    // test of its own.
    const int32_t category = Number(t, 2, 0, GplSymbols::kStoredCategories - 1, "a category");
    SymbolEntry entry(Z(name), static_cast<SymbolEntry::SymbolCategory>(category),
                      static_cast<ExpressionType>(Number(t, 3, INT32_MIN, UINT32_MAX, "a type")));
    size_t i = 4;
    bool params = false;
    while (i < t.size()) {
      if (IsWord(t[i], "decls") || IsWord(t[i], "params")) {
        params = IsWord(t[i], "params");
        ++i;
        continue;
      }
      // Index 4 is the first place after the type, so a list has to open with its keyword. From
      // then on, types go to whichever of decls and params was named last, and the two may
      // alternate.
      if (i == 4) Refuse(Line(), "expected decls or params" + Found(t, i));
      const __Declaration d(ZVString(), static_cast<ExpressionType>(Number(t, i++, INT32_MIN, UINT32_MAX, "a type")));
      if (params)
        entry.AddParameter(d);
      else
        entry.AddDeclaration(d);
    }
    AddSymbol(category, name, entry);
  }

  std::string mFileName;  // the source being read: the top file or an include
  const std::string mRoot;  // the top file's folder; every include lies inside it
  const std::vector<std::string>& mReserved;
  const bool mCheckKnown;
  std::set<std::string> mKnown;  // lower-cased
  const bool mCheckConstants;
  std::set<std::string> mKnownConstants;  // lower-cased
  const GplAssembler::IncludeReader& mReader;
  GplAssembler::Output& mOut;
  std::vector<std::string> mLines;
  size_t mAt = 0;
  std::vector<std::string> mOpen;       // the top file and the includes being read
  std::set<std::string> mIncluded;      // includes read whole
  size_t mReads = 0;                    // includes read so far
  std::set<std::string> mTapeNames;     // lower-cased names of checked tapes
  std::set<std::string> mDataSetNames;  // lower-cased names of checked data sets
  std::map<std::string, int32_t> mConstants;  // lower-cased: the checked constants so far
  std::vector<ScriptCalls> mCalls;
  std::map<std::string, ScriptInfo> mScripts;  // lower-cased
  std::map<std::string, std::set<std::string>> mFunctionAttributes;  // prototype to its function attributes
  std::vector<FunctionValue> mFunctionValues;  // checked data set values, by key
  std::vector<Call> mConstantUses;  // #name operands, in statement order
};

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  // The low byte goes first whatever the machine's own order: 0x01020304 is written as 04 03 02
  // 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// ---- GplAssembler -----------------------------------------------------------------

std::string GplAsmError::Format() const { return file + ":" + std::to_string(line) + ": " + message; }

void GplAssembler::Output::Serialize(MemSerialBlock& block) {
  // Stable sorts: entries of one name keep their source order, so the
  // reader meets the first one first.
  GplTapeStoreContainer::Entries tapeEntries;
  // Only pointers to the tapes are sorted. The Output must stay in place until the sections are
  // written, and it keeps its own source order.
  for (auto& tape : tapes) tapeEntries.emplace_back(tape.first, tape.second.get());
  std::stable_sort(tapeEntries.begin(), tapeEntries.end(),
                   [](const auto& a, const auto& b) { return string_less_ci()(a.first, b.first); });

  GplSymbols::Entries symbolEntries;
  for (size_t c = 0; c < symbols.size(); ++c) {
    for (auto& symbol : symbols[c]) symbolEntries[c].emplace_back(symbol.first, &symbol.second);
    std::stable_sort(symbolEntries[c].begin(), symbolEntries[c].end(),
                     [](const auto& a, const auto& b) { return string_less_cs()(a.first, b.first); });
  }

  // A copy, because both the sets and the pairs inside them get sorted; the Output itself stays as
  // assembled, so Record and WriteFile can each serialize it again.
  GplDataInitializationTable::Entries sets = data;
  std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) { return string_less_ci()(a.name, b.name); });
  for (auto& set : sets) {
    std::stable_sort(set.pairs.begin(), set.pairs.end(),
                     [](const auto& a, const auto& b) { return string_less_ci()(a.first, b.first); });
  }

  // The writer grows its list of values by a fixed step; one step as large
  // as the file keeps writing a long script linear.
  int64_t values = 16;
  for (auto& tape : tapes) {
    values += 2;
    for (const GTS_Frame& frame : *tape.second)
      values += 20 + static_cast<int64_t>(frame.GetOpCell().GetArgOffsets().entries());
  }
  for (auto& category : symbols) {
    for (auto& symbol : category)
      values += 8 + 3 * (symbol.second.NumberOfDeclarations() + symbol.second.NumberOfParameters());
  }
  for (auto& set : sets) values += 5 + 2 * static_cast<int64_t>(set.pairs.size());
  block.SetAllocationBlockSize(static_cast<int32_t>(std::min<int64_t>(values, INT32_MAX)));

  block.Open_header(kGplBytecodeVersion);
  // The count is zero because an Output reaches this point only after an assembly without a
  // refusal.
  int32_t compileErrors = 0;
  block.Process_int(compileErrors);
  // The sections carry no choice of order: tapes, then symbols, then data sets, all between the
  // header's open and close. Whatever reads the block has to take them in the same sequence.
  GplTapeStoreContainer::WriteSection(block, tapeEntries);
  GplSymbols::WriteSection(block, symbolEntries);
  GplDataInitializationTable::WriteSection(block, sets);
  block.Close_header();
}

GplAssembler::GplAssembler() = default;
GplAssembler::~GplAssembler() = default;

void GplAssembler::SetReservedNames(const std::vector<std::string>& names) { mReserved = names; }

void GplAssembler::SetKnownFunctions(const std::vector<std::string>& names) {
  mKnown = names;
  // A separate flag, so that an empty list still turns the check on and then refuses every
  // function that is not a script of the source.
  mCheckKnown = true;
}

void GplAssembler::SetKnownConstants(const std::vector<std::string>& names) {
  // Names belong here with their leading #, since CheckConstants compares the whole token.
  mKnownConstants = names;
  mCheckConstants = true;
}

void GplAssembler::SetIncludeReader(IncludeReader reader) { mReader = std::move(reader); }

bool GplAssembler::Assemble(const std::string& source, const std::string& fileName) {
  // Dropped before parsing, so after a refusal Record gives an empty vector and WriteFile false,
  // instead of the result of an earlier source.
  mOutput.reset();
  mError = GplAsmError();
  auto output = std::make_unique<Output>();
  try {
    // The settings only refer to this object's members and the parser lives for the next statement
    // alone, so nothing outlasts what it points to.
    const Settings settings{mReserved, mCheckKnown ? &mKnown : nullptr, mCheckConstants ? &mKnownConstants : nullptr,
                            mReader};
    Parser(source, fileName, settings, *output).Run();
  } catch (const Refusal& refusal) {
    // An empty file means that the refusal passed through no include and was raised in the top
    // file. Other exceptions are not caught here and go on to the caller.
    mError = {refusal.file.empty() ? fileName : refusal.file, refusal.line, refusal.message};
    return false;
  }
  mOutput = std::move(output);
  return true;
}

// The result is a four-byte size followed by that many bytes of the block. It is empty if nothing
// was assembled or the block yields no memory.
std::vector<uint8_t> GplAssembler::Record() const {
  std::vector<uint8_t> record;
  if (!mOutput) return record;
  MemSerialBlock block(MemSerialBlock::SERIALIZER);
  mOutput->Serialize(block);
  const int32_t size = block.GetMemoryBlockSize();
  auto* bytes = static_cast<uint8_t*>(block.CommitToMemoryBlock());
  if (!bytes) return record;
  PutLE32(record, static_cast<uint32_t>(size));
  record.insert(record.end(), bytes, bytes + size);
  // The buffer from CommitToMemoryBlock is released here, after its bytes have been copied into
  // the record.
  DeallocMPPtr(bytes);
  return record;
}

bool GplAssembler::WriteFile(const ZVString& name) const {
  if (!mOutput) return false;
  MemSerialBlock block(MemSerialBlock::SERIALIZER);
  mOutput->Serialize(block);
  // Writes the block through its own file routine; the four size bytes that Record puts in front
  // are not added here.
  return block.WriteFile(name, MSB_FILE_REPLACE);
}

std::vector<uint8_t> GplAssemble(const std::string& source, const std::string& fileName, GplAsmError* error) {
  // A fresh assembler on which none of the setters is called, so callers who need includes or
  // checks against known names have to use the class itself.
  GplAssembler assembler;
  if (!assembler.Assemble(source, fileName)) {
    // error may be null if the caller needs only the outcome. It is written on failure alone, so
    // after a success it keeps whatever it held before.
    if (error) *error = assembler.Error();
    return {};
  }
  return assembler.Record();
}
