/*
 * Builds the error that stops a script, with its message, line and optional source text. Each
 * constructor reports the error at once, so code that catches it need not log it again. Without an
 * explicit line, the interpreter's current line is used.
 */
#include "gplexception.h"

#include <cstdarg>
#include <cstdio>

#include "gplai.h"
#include "gplinterpreterutility.h"
#include "gplstring.h"
#include "gplvalueops.h"

namespace {

// vsnprintf never writes past the buffer: a longer message is cut.
ZVString FormatMessage(const char* format, va_list args) {
  // One byte more than the limit, for the closing zero. The first byte is cleared so that a null
  // format gives an empty message.
  char buffer[GplException::kMaxMessageLength + 1];
  buffer[0] = '\0';
  if (format) std::vsnprintf(buffer, sizeof buffer, format, args);
  return ZVString(buffer);
}

ZVString CutMessage(const ZVString& message) {
  if (message.length() <= GplException::kMaxMessageLength) return message;
  ZVString cut(message);
  cut.resize(GplException::kMaxMessageLength);
  return cut;
}

}  // namespace

GplException::GplException(const char* format, ...) : mLine(GplInterpreterUtility::classLineNumber) {
  va_list args;
  va_start(args, format);
  mMessage = FormatMessage(format, args);
  va_end(args);
  Report();
}

GplException::GplException(int32_t line, const ZVString& source, const char* format, ...)
    : mLine(line), mSource(source) {
  va_list args;
  va_start(args, format);
  mMessage = FormatMessage(format, args);
  va_end(args);
  Report();
}

GplException::GplException(const ZVString& message)
    : mMessage(CutMessage(message)), mLine(GplInterpreterUtility::classLineNumber) {
  Report();
}

GplException::GplException(int32_t line, const ZVString& source, const ZVString& message)
    : mMessage(CutMessage(message)), mLine(line), mSource(source) {
  Report();
}

GplString GplException::Message() const {
  ZVString text(mMessage);
  text.append('.');
  return GplString(text);
}

void GplException::Report() const {
  // This state silences only the log line; the exception is still made.
  if (GplAI::GetState(GplAI::AI_SILENT_ERRORS)) return;
  GplAI::LoggedOutput("\nGplError: %s, line#%d", GplUtf8(mMessage).c_str(), mLine);
}
