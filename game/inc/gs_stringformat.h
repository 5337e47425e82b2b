#pragma once
// The one formatter for in-game strings. Their formats come from data, so
// a format is filled only when its conversions match the arguments in
// number and kind: "%d", "%i", "%u", "%x", "%X", "%o" take an integer,
// "%s" a text, each with flags and a width; "%%" is a percent sign. Any
// other conversion ("%n", "*", a precision, a size, a positional "%1$d")
// never matches. A format that does not match is used as it is and logged.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "zvstring.h"

// One argument: an integer or a text. It only points at a text, so it
// lives no longer than the call it is built for.
class GS_FormatArg {
 public:
  GS_FormatArg(int32_t value) : mInt(value) {}
  GS_FormatArg(const char* text) : mText(text != nullptr ? text : ""), mIsText(true) {}
  GS_FormatArg(const ZVString& text) : mString(&text), mIsText(true) {}

  bool IsText() const { return mIsText; }
  int32_t Int() const { return mInt; }
  // What "%s" of the engine's formatting takes.
  const char* TextPointer() const;

 private:
  int32_t mInt = 0;
  const char* mText = nullptr;
  const ZVString* mString = nullptr;
  bool mIsText = false;
};

// True when the format's conversions match the arguments.
bool GS_FormatMatches(const ZVString& format, std::initializer_list<GS_FormatArg> args);
// The same for arguments known only at run time (a tool checking formats
// against a list of argument kinds).
bool GS_FormatMatches(const ZVString& format, const GS_FormatArg* args, size_t count);

// Writes the filled format into out, or the format as it is (logged) when
// it does not match. True when it was filled.
bool GS_FormatString(ZVString* out, const ZVString& format, std::initializer_list<GS_FormatArg> args);
inline ZVString GS_FormatString(const ZVString& format, std::initializer_list<GS_FormatArg> args) {
  ZVString out;
  GS_FormatString(&out, format, args);
  return out;
}
