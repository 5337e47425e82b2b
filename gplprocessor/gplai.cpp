#include "gplai.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zvdebugout.h"
#include "zverror.h"

uint32_t GplAI::classState = GplAI::AI_ACTIVE;

namespace {

char gOutputBuffer[kGplOutputBufferSize];

// vsnprintf never writes past the buffer; a longer text is cut.
const char* Format(const char* format, va_list args) {
  gOutputBuffer[0] = '\0';
  if (format) std::vsnprintf(gOutputBuffer, sizeof gOutputBuffer, format, args);
  return gOutputBuffer;
}

// The error log formats each write into a smaller buffer of its own, so the
// text goes in pieces that fit it whole.
void ToErrorLog(const char* text) {
  constexpr size_t kPiece = kGLErrLogTextSize - 1;
  char piece[kPiece + 1];
  for (size_t left = std::strlen(text); left > 0;) {
    const size_t n = left < kPiece ? left : kPiece;
    std::memcpy(piece, text, n);
    piece[n] = '\0';
    WriteErrLog("%s", piece);
    text += n;
    left -= n;
  }
}

}  // namespace

bool GplAI::GetState(uint32_t bits) { return (classState & bits) != 0; }

void GplAI::Output(const char* format, ...) {
  if (!GetState(AI_DEBUG_OUTPUT)) return;
  va_list args;
  va_start(args, format);
  const char* text = Format(format, args);
  va_end(args);
  GLSendStrToDebugOut(text);
}

void GplAI::ModalOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = Format(format, args);
  va_end(args);
  ToErrorLog(text);
}

void GplAI::LoggedOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = Format(format, args);
  va_end(args);
  ToErrorLog(text);
}
