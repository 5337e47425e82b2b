// Process-wide state of the platform layer and the console helpers.
#include "zvlinuxglobals.h"

#include <cstdio>

const char* gHostGame = "tlv_demo";
const char* gLinuxArgV0 = "";
int32_t gLinuxPID = 0;
const char* pLinuxHomeDirectory = nullptr;
const char* pLinuxSavePath = nullptr;
const char* pLinuxDataDirectory = nullptr;
int gbLinuxFullscreen = 0;
int gbLinuxMouseGrab = 0;
int gPlayExclusive = 1;  // full screen unless the profile, command line or INI text says otherwise

const char* strHostGameString = "Tolvane: The Orvalin Realm Game DEMO";
const char* strLinuxVersionString = "1.0.0";
// The processor the program was built for, as the compiler names it.
#if defined(__x86_64__)
const char* strLinuxArch = "x86_64";
#elif defined(__i386__)
const char* strLinuxArch = "x86";
#elif defined(__aarch64__)
const char* strLinuxArch = "aarch64";
#elif defined(__arm__)
const char* strLinuxArch = "arm";
#elif defined(__powerpc64__)
const char* strLinuxArch = "ppc64";
#elif defined(__powerpc__)
const char* strLinuxArch = "ppc";
#else
const char* strLinuxArch = "unknown";
#endif

void linux_stub(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) std::putchar(*p);
}

void linux_stub_char(char c) { std::putchar(c); }

void linux_stub_num(long n) { std::printf("%ld", n); }

void ZVLinuxStubLine(const char* file, int line, const char* operation) {
  linux_stub("STUB: ");
  linux_stub(file);
  linux_stub_char(':');
  linux_stub_num(line);
  linux_stub_char(' ');
  linux_stub(operation);
  linux_stub("()\n");
}

void ZVLinuxConsolePrefix(const char* operation, const char* file, int line) {
  std::printf("%s [%s:%d]: ", operation, file, line);
}
