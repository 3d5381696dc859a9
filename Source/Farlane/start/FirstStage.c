// orvanta: the launcher's first stage. The game's program needs some forty shared libraries, and
// the dynamic loader maps and links them all before any code of the program runs, a time a busy
// machine stretches past half a second: a quit signal then would end the program by its default
// action, and nothing the program does can hold it sooner. This stage has no shared library, so
// its first code runs at once: it holds SIGINT, SIGTERM and SIGHUP and starts the game's program
// (orvanta-game, beside it) in its place. The held signals stay held across the start, and the
// game's `main` takes whatever came meanwhile once its handlers are in place.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  (void)argc;
  sigset_t quit;
  sigemptyset(&quit);
  sigaddset(&quit, SIGINT);
  sigaddset(&quit, SIGTERM);
  sigaddset(&quit, SIGHUP);
  sigprocmask(SIG_BLOCK, &quit, NULL);

  static const char game[] = "orvanta-game";
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - sizeof game);
  if (length <= 0) {
    fprintf(stderr, "orvanta: cannot find the program's folder: %s\n", strerror(errno));
    return 127;
  }
  path[length] = '\0';
  char* slash = strrchr(path, '/');
  if (!slash) {
    fprintf(stderr, "orvanta: cannot find the program's folder in \"%s\"\n", path);
    return 127;
  }
  memcpy(slash + 1, game, sizeof game);
  execv(path, argv);
  fprintf(stderr, "orvanta: cannot start \"%s\": %s\n", path, strerror(errno));
  return 127;
}
