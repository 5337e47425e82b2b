/* Preloaded into a program a test starts (LD_PRELOAD): the user's home
   directory from the password database becomes $HOME when it is set, so a
   real program run by a test writes into the test's own home folder and
   never into the real one. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/types.h>

struct passwd* getpwuid(uid_t uid) {
  static struct passwd copy;
  struct passwd* (*next)(uid_t) = (struct passwd * (*)(uid_t)) dlsym(RTLD_NEXT, "getpwuid");
  struct passwd* entry = next ? next(uid) : NULL;
  const char* home = getenv("HOME");
  if (entry == NULL || home == NULL || *home == '\0') return entry;
  copy = *entry;
  copy.pw_dir = (char*)home;
  return &copy;
}
