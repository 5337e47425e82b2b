// The end of the program when its X display goes away.
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "zvapp.h"
#include "zverror.h"

namespace {

constexpr char kLostDisplayLine[] = "The X display connection was lost: the game ends";

// Xlib calls this on whichever thread met the broken connection (mostly
// SDL's event thread) and ends the process itself should it return. SDL's
// handler passes on to Xlib's, whose exit() runs SDL_Quit and the static
// destructors while the main thread still runs on them: garbage file names,
// a crash in the event thread. Ending at once skips what the shut-down would
// still write rather than writing it from destroyed objects.
int LostDisplay(Display*) {
  // A second thread meeting the broken connection waits for the first's end.
  static std::atomic<bool> sEnding{false};
  if (sEnding.exchange(true))
    for (;;) ::pause();
  WriteErrLog("%s\r\n", kLostDisplayLine);
  std::fprintf(stderr, "%s\n", kLostDisplayLine);
  std::fflush(stderr);
  // Not the end the player asked for: a failure, as Xlib's own handler had it.
  ::_exit(1);
}

}  // namespace

void ZVLinuxApp_CatchLostDisplay() {
  // A write to the dead connection would otherwise end the program by
  // SIGPIPE, silently, before Xlib sees the error and calls the handler.
  ::signal(SIGPIPE, SIG_IGN);
  XSetIOErrorHandler(LostDisplay);
}
