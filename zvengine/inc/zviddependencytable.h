#pragma once
// Prerequisite expressions over four-character identifiers: for each key,
// what it needs, combined with AND, OR and NOT. The game keeps one table
// for building and one for quest prerequisites; the table knows nothing of
// what the identifiers mean.
//
// Text form, one key a line, "#" starting a comment:
//     B1 : A B && D ||      # (A and B) or D
// The last token before the colon is the key; the list after it is in
// postfix order, "&&" (or "&"), "||" (or "|") and "NOT" being the
// operators. A token has one
// to four characters and becomes an identifier with its first character in
// the low byte, missing ones spaces ("AB" is A, B, blank, blank). A later
// line for a key replaces its list.
//
// Evaluation asks a caller's procedure about each operand. A list that is
// not well-formed postfix comes from the game's data: it is "not met", with
// a log line naming the key, and CheckDependenciesEx says so.
//
// The table owns its lists; copies copy every list. Game thread only.

#include <cstdint>
#include <functional>

#include "rw/tvordvec.h"

class ZVString;

// The elements of the evaluation queue.
enum DEP_ELE_TYPE : int32_t {
  DEP_FALSE = 0,
  DEP_TRUE = 1,
  DEP_AND = 2,
  DEP_OR = 3,
  DEP_NOT = 4,
};

typedef RWTValOrderedVector<uint32_t> ZVIDDependencyList;
typedef RWTValOrderedVector<DEP_ELE_TYPE> ZVIDDependencyQueue;
// Called for the non-operator token list[index]: appends one DEP_TRUE when
// that prerequisite is met, DEP_FALSE when not, or nothing for a token that
// is no operand (a marker the caller only notes). It may look at the
// neighbouring tokens (a "NOT" after the operand, say). The expression is
// well-formed when the values appended and the operators leave one value.
typedef std::function<void(const ZVIDDependencyList& list, ZVIDDependencyQueue& queue, int32_t index)>
    ZVIDDependencyProc;

// Result codes of the reading functions.
constexpr uint32_t kZVIDDepFileError = 0xC0000002u;  // the file cannot be opened
constexpr uint32_t kZVIDDepDataError = 0xC0000052u;  // no text, or a bad line

// The outcome of one evaluation: met is false whenever wellFormed is.
struct ZVIDDependencyResult {
  bool met = true;
  bool wellFormed = true;
};

class ZVIDDependencyTable {
 public:
  ZVIDDependencyTable() = default;
  ZVIDDependencyTable(const ZVIDDependencyTable& other) = default;
  ZVIDDependencyTable& operator=(const ZVIDDependencyTable& other) = default;
  ~ZVIDDependencyTable() = default;

  // ---- reading
  // Reads the whole file (looked up like every data file) and parses it,
  // going on past bad lines. 0, kZVIDDepFileError, or what
  // UnSerialize_Buffer answers.
  uint32_t UnSerialize(const ZVString& name);
  // Reads the resource of that type and id from the open libraries and
  // parses it, going on past bad lines: 0, kZVIDDepFileError when no
  // library holds it, or what UnSerialize_Buffer answers.
  uint32_t UnSerialize_Resource(uint32_t typeID, uint32_t id);
  // Parses length bytes of text, or up to a zero byte before that; line
  // ends inside them become zero bytes. Never reads past length. Answers
  // kZVIDDepDataError for no text and, with stopAtError, for the first bad
  // line (the lines before it stay stored); else 0.
  uint32_t UnSerialize_Buffer(char* text, int32_t length, bool stopAtError);
  // Parses one zero-ended line: 0, or kZVIDDepDataError for a token longer
  // than four characters (the line then stores nothing).
  uint32_t Parse_Line(char* line);
  // The identifier of a one- to four-character token; false when longer.
  static bool ParseZVID(const char* token, uint32_t* id);

  // ---- queries
  // Replaces out with the key's list; false (out untouched) for no entry.
  bool GetDependencies(uint32_t key, ZVIDDependencyList& out) const;
  // True when the key's expression holds; a key without an entry or with
  // an empty list holds without asking the procedure. work receives the
  // key's list, which the procedure is given. False for a malformed list.
  bool CheckDependencies(uint32_t key, ZVIDDependencyList& work, const ZVIDDependencyProc& proc) const;
  // As CheckDependencies, also telling whether the list was well-formed.
  ZVIDDependencyResult CheckDependenciesEx(uint32_t key, ZVIDDependencyList& work,
                                           const ZVIDDependencyProc& proc) const;
  // Every key and its list, in ascending key order.
  const RWTValMap<uint32_t, ZVIDDependencyList>& GetTable() const { return mTable; }

 private:
  // Parses the bytes [begin, end) as one line.
  uint32_t ParseRange(const char* begin, const char* end);

  RWTValMap<uint32_t, ZVIDDependencyList> mTable;
};
