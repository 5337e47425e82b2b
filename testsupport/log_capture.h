#pragma once
// The log text written while a LogCapture lives: logging is switched on
// with the external echo and warnings, and restored when it goes.

#include <string>

#include "zverror.h"

class LogCapture {
 public:
  LogCapture() : mSaved(GLErrLogLevel) {
    Text().clear();
    SetExternalErrLog([](const char* text) { Text() += text; });
    GLErrLogLevel = GLERRLOG_ON | GLERRLOG_EXTERNAL | GLERRLOG_WARNINGS;
  }
  ~LogCapture() {
    GLErrLogLevel = mSaved;
    SetExternalErrLog(nullptr);
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  static std::string& Text() {
    static std::string text;
    return text;
  }

 private:
  uint32_t mSaved;
};
