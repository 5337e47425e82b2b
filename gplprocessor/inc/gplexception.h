#pragma once
// GplException: a script run-time error. The code that finds the error
// builds one and throws it by value; the code that started the outermost
// script run catches it (nothing between does).
//
// Building one reports it: unless AI_SILENT_ERRORS is set, every constructor
// but the copy constructor writes "\nGplError: <message>, line#<line>"
// through GplAI::LoggedOutput. Building never throws.
//
// The message holds at most kMaxMessageLength characters; a longer one is
// cut there.

#include <cstdint>
#include <string>

#include "zvstring.h"

class GplString;

// A text as UTF-8 bytes (texts held as UTF-16 are converted): how a script
// text goes into a "%s" of a message.
std::string GplUtf8(const ZVString& text);

class GplException {
 public:
  static constexpr int32_t kMaxMessageLength = 1023;

  // printf-style message; the line is the interpreter's current line
  // (GplInterpreterUtility::classLineNumber), the source empty.
  explicit GplException(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // printf-style message at the given line (-1: none) and source.
  GplException(int32_t line, const ZVString& source, const char* format, ...)
      __attribute__((format(printf, 4, 5)));
  // The message as it stands, at the interpreter's current line.
  explicit GplException(const ZVString& message);
  GplException(int32_t line, const ZVString& source, const ZVString& message);
  GplException(const GplException& other) = default;
  GplException& operator=(const GplException& other) = default;

  // The message followed by ".".
  GplString Message() const;
  const ZVString& GetMessage() const { return mMessage; }
  int32_t GetLine() const { return mLine; }
  const ZVString& GetSource() const { return mSource; }

 private:
  void Report() const;

  ZVString mMessage;
  int32_t mLine;
  ZVString mSource;  // the name of the source, empty when none
};
