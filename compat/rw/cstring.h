/*
 * Keeps its text in one std::string, which the searches, comparisons and edits work on directly.
 * The one-argument constructor, the C-string edits and the searches turn a null pointer into empty
 * text. Pointers from data and the const char* conversion point into that string, so they go stale
 * once it is changed or destroyed.
 */
#pragma once
// 8-bit string with the Tools.h++ name over std::string.

#include <cstddef>
#include <string>
#include <strings.h>

class RWCString {
 public:
  enum caseCompare { exact, ignoreCase };

  RWCString() = default;
  RWCString(const char* s) : s_(s ? s : "") {}
  // Takes exactly n bytes, embedded zeros included, so s must point to at least n readable bytes.
  RWCString(const char* s, size_t n) : s_(s, n) {}
  RWCString(const std::string& s) : s_(s) {}

  const char* data() const { return s_.c_str(); }
  operator const char*() const { return s_.c_str(); }
  size_t length() const { return s_.size(); }
  bool isNull() const { return s_.empty(); }
  // at throws std::out_of_range from length() on, so the terminating zero cannot be reached here.
  char& operator[](size_t i) { return s_.at(i); }
  char operator[](size_t i) const { return s_.at(i); }

  RWCString& append(const char* s) { s_ += s ? s : ""; return *this; }
  RWCString& operator+=(const char* s) { return append(s); }
  RWCString& operator+=(const RWCString& s) { s_ += s.s_; return *this; }
  RWCString& prepend(const char* s) { s_.insert(0, s ? s : ""); return *this; }

  size_t index(const char* pat, size_t start = 0, caseCompare cmp = exact) const {
    std::string p = pat ? pat : "";
    if (cmp == exact) return s_.find(p, start);
    // Subtracting p.size() from the length instead would wrap for a pattern longer than the text.
    // For "LL" in "Hello", i may reach 3 and matches at 2.
    for (size_t i = start; i + p.size() <= s_.size(); ++i)
      if (strncasecmp(s_.c_str() + i, p.c_str(), p.size()) == 0) return i;
    return std::string::npos;
  }
  bool contains(const char* pat, caseCompare cmp = exact) const {
    return index(pat, 0, cmp) != std::string::npos;
  }
  int compareTo(const char* other, caseCompare cmp = exact) const {
    int r = cmp == exact ? s_.compare(other ? other : "") : strcasecmp(s_.c_str(), other ? other : "");
    // The library calls promise only a sign; callers get exactly -1, 0 or 1.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  void toLower() { for (char& c : s_) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32); }
  void toUpper() { for (char& c : s_) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32); }
  const std::string& std() const { return s_; }

  friend bool operator==(const RWCString& a, const RWCString& b) { return a.s_ == b.s_; }
  friend bool operator<(const RWCString& a, const RWCString& b) { return a.s_ < b.s_; }
  friend RWCString operator+(const RWCString& a, const RWCString& b) { return RWCString(a.s_ + b.s_); }

 private:
  std::string s_;
};
