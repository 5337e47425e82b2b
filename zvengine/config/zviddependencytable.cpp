// The identifier dependency table: its text form and the evaluation of a
// key's postfix expression.

#include "zviddependencytable.h"

#include <cstring>
#include <vector>

#include "zverror.h"
#include "zvfilesystem.h"
#include "zvfourcc.h"
#include "zvidstr.h"
#include "zvlib.h"
#include "zvlibmanager.h"
#include "zvstring.h"

namespace {

// Both spellings: the building table writes "&&" and "||", the quest
// table "&" and "|".
const uint32_t kAnd = ZVMakeID("&&");
const uint32_t kOr = ZVMakeID("||");
// Comparing with parsed tokens works because a short identifier is filled with blanks on both
// sides.
const uint32_t kAndShort = ZVMakeID("&");
const uint32_t kOrShort = ZVMakeID("|");
const uint32_t kNot = ZVMakeID("NOT");

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The identifier of n bytes (at most four), blanks filling the rest.
uint32_t MakeID(const char* token, size_t n) {
  // The callers must reject n above four first, since the loop would otherwise write past this
  // array.
  char c[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < n; ++i) c[i] = token[i];
  return ZVMakeID(c[0], c[1], c[2], c[3]);
}

}  // namespace

// ---- Reading ---------------------------------------------------------------------------

bool ZVIDDependencyTable::ParseZVID(const char* token, uint32_t* id) {
  const size_t n = std::strlen(token);
  // On failure *id keeps its old value. An empty token is accepted and becomes four blanks.
  if (n > 4) return false;
  *id = MakeID(token, n);
  return true;
}

// Reads one line between two pointers and needs no zero byte at the end. Each token before the
// colon overwrites the key, so "X Y : Z" stores Z under Y, and the tokens after it are collected
// in order.
uint32_t ZVIDDependencyTable::ParseRange(const char* begin, const char* end) {
  uint32_t key = 0;
  bool colon = false;
  ZVIDDependencyList list;
  const char* p = begin;
  while (p < end) {
    while (p < end && IsBlank(*p)) ++p;
    // A '#' starts a comment only where a token would begin; inside a token, as in "A#B", it is an
    // ordinary character.
    if (p == end || *p == '#') break;
    const char* token = p;
    while (p < end && !IsBlank(*p)) ++p;
    // The whole token is dropped, not just its colon, so "X :new more" lists only "more". The
    // colon needs a blank before it, or it counts as part of the key token.
    if (*token == ':') {
      colon = true;
      continue;
    }
    const size_t n = static_cast<size_t>(p - token);
    if (n > 4) {
      WriteErrLog("ZVIDDependencyTable: \"%.*s\" is longer than four characters, line ignored\r\n",
                  n > 64 ? 64 : static_cast<int>(n), token);
      // The table is written only after the loop, so leaving here stores nothing of the line, even
      // when its key and first tokens were good.
      return kZVIDDepDataError;
    }
    const uint32_t id = MakeID(token, n);
    if (colon) {
      list.append(id);
    } else {
      key = id;
    }
  }
  // A repeated key replaces its earlier list instead of adding to it, and "E :" stores an empty
  // list. A line without a colon is skipped and still returns 0.
  if (colon) mTable[key] = list;
  return 0;
}

uint32_t ZVIDDependencyTable::Parse_Line(char* line) {
  return ParseRange(line, line + std::strlen(line));
}

uint32_t ZVIDDependencyTable::UnSerialize_Resource(uint32_t typeID, uint32_t id) {
  ZVLibManager* libraries = ZVLibManager::Instance();
  ZVLibDataEntry* entry = nullptr;
  void* data = libraries->GetDataHandle(nullptr, typeID, ZVLibKey(id), ZVLIB_BY_ID, kZVLibLoadAddRef | 1u, &entry);
  if (data == nullptr) return kZVIDDepFileError;
  // The parser writes into its text; the resource's bytes stay untouched.
  const int32_t size = entry != nullptr ? entry->GetDataSize() : 0;
  // The copy has to be made before the handle is given back just below. A missing entry or a size
  // of zero leaves it empty, which the buffer parser reports as a data error.
  std::vector<char> text(static_cast<const char*>(data), static_cast<const char*>(data) + (size > 0 ? size : 0));
  libraries->DisposeDataHandle(data, true);
  text.push_back('\0');
  // The added zero is left out of the length.
  return UnSerialize_Buffer(text.data(), static_cast<int32_t>(text.size() - 1), false);
}

// Cuts the text into lines in place, overwriting line ends with zeros, so the buffer must be
// writable. Lines stored before a stop stay in the table, and without stopAtError bad lines do not
// change the result of 0.
uint32_t ZVIDDependencyTable::UnSerialize_Buffer(char* text, int32_t length, bool stopAtError) {
  if (!text || length <= 0) return kZVIDDepDataError;
  char* const end = text + length;
  char* line = text;
  char* p = text;
  for (; p < end && *p != '\0'; ++p) {
    if (*p != '\r' && *p != '\n') continue;
    *p = '\0';
    // The test p > line passes over empty lines, including the gap between '\r' and '\n'.
    if (p > line && ParseRange(line, p) != 0 && stopAtError) return kZVIDDepDataError;
    line = p + 1;
  }
  // The last line may end at a zero byte or at the end of the buffer.
  if (p > line && ParseRange(line, p) != 0 && stopAtError) return kZVIDDepDataError;
  return 0;
}

uint32_t ZVIDDependencyTable::UnSerialize(const ZVString& name) {
  ZVFileSystem* fs = ZVFileSystem::Instance();
  const int32_t handle = fs->Open(name, 0);
  if (handle == -1) return kZVIDDepFileError;
  const int32_t size = fs->Seek(handle, 0, kZVSeekEnd);
  std::vector<char> text;
  int32_t got = 0;
  // Finding the size left the position at the end, so it must go back to the start before reading.
  if (size > 0 && fs->Seek(handle, 0, 0) == 0) {
    text.resize(static_cast<size_t>(size));
    got = fs->Read(handle, text.data(), size);
  }
  fs->Close(handle);
  // Only the bytes really read are parsed. An empty file or a failed read gives length 0 and so a
  // data error.
  return UnSerialize_Buffer(text.data(), got > 0 ? got : 0, false);
}

// ---- Queries ---------------------------------------------------------------------------

bool ZVIDDependencyTable::GetDependencies(uint32_t key, ZVIDDependencyList& out) const {
  return mTable.findValue(key, out);
}

// Works in two passes: the list is first turned into a queue of operators and of values appended
// by proc, then the queue is evaluated on a stack. work receives the key's list and is what proc
// indexes into.
ZVIDDependencyResult ZVIDDependencyTable::CheckDependenciesEx(uint32_t key, ZVIDDependencyList& work,
                                                              const ZVIDDependencyProc& proc) const {
  ZVIDDependencyResult result;
  // A missing key or an empty list returns the result as constructed, without calling proc; the
  // tests expect it to be met and well formed.
  if (!GetDependencies(key, work) || work.isEmpty()) return result;

  ZVIDDependencyQueue queue;
  for (size_t i = 0; i < work.entries(); ++i) {
    const uint32_t id = work[i];
    if (id == kOr || id == kOrShort) {
      queue.append(DEP_OR);
    } else if (id == kAnd || id == kAndShort) {
      queue.append(DEP_AND);
    } else if (id == kNot) {
      queue.append(DEP_NOT);
    } else {
      // proc gets the position, not the identifier, and may append nothing, in which case the
      // token plays no part in the evaluation.
      proc(work, queue, static_cast<int32_t>(i));
    }
  }

  std::vector<int32_t> stack;
  const char* fault = nullptr;
  // For "A B && D ||" with A and B met but not D, the stack goes 1, then 1 1, then 1 after the
  // AND, then 1 0, and ends as 1 after the OR.
  for (const DEP_ELE_TYPE e : queue) {
    if (e == DEP_AND || e == DEP_OR) {
      if (stack.size() < 2) {
        fault = "an operator lacks its two values";
        break;
      }
      const bool b = stack.back() != 0;
      stack.pop_back();
      const bool a = stack.back() != 0;
      // The result overwrites the first operand, so two values become one.
      stack.back() = (e == DEP_AND ? (a && b) : (a || b)) ? 1 : 0;
    } else if (e == DEP_NOT) {
      if (stack.empty()) {
        fault = "NOT lacks its value";
        break;
      }
      stack.back() = stack.back() == 0 ? 1 : 0;
    } else {
      stack.push_back(e);
    }
  }
  // Exactly one value must remain. "A B" leaves two, and a list whose tokens all append nothing
  // leaves none, which would make the stack.back() below invalid.
  if (!fault && stack.size() != 1) fault = "values are left over";
  if (fault) {
    char text[16];
    WriteErrLog("ZVIDDependencyTable::CheckDependencies, key %s: malformed expression (%s), not met\r\n",
                ZVIDToStr(key, text), fault);
    result.met = false;
    result.wellFormed = false;
    return result;
  }
  result.met = stack.back() == 1;
  return result;
}

bool ZVIDDependencyTable::CheckDependencies(uint32_t key, ZVIDDependencyList& work,
                                            const ZVIDDependencyProc& proc) const {
  // Callers of this form cannot tell a malformed expression from an unmet one, except by the log.
  return CheckDependenciesEx(key, work, proc).met;
}
