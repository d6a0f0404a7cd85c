// Preloaded into the game by scripts/store-faults: counts the syncs the
// process asks of the disk (fsync, fdatasync) and, at the one numbered by
// SKY_KILL_AT_SYNC, kills the process with SIGKILL before that sync runs,
// as a power cut or a task killer would at that moment. With
// SKY_SYNC_COUNT_FILE set, the number of syncs so far is written there at
// each one (so a run that is not killed tells how many it made).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static long syncs = 0;

static void before_sync(void) {
  ++syncs;
  const char* count = getenv("SKY_SYNC_COUNT_FILE");
  if (count && *count) {
    int fd = open(count, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      char buf[32];
      int n = snprintf(buf, sizeof buf, "%ld\n", syncs);
      if (n > 0) (void)!write(fd, buf, (size_t)n);
      close(fd);
    }
  }
  const char* at = getenv("SKY_KILL_AT_SYNC");
  if (at && *at && atol(at) == syncs) kill(getpid(), SIGKILL);
}

int fsync(int fd) {
  static int (*real)(int) = 0;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  before_sync();
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int) = 0;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  before_sync();
  return real(fd);
}
