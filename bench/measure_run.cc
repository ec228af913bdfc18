// Runs one command with its standard output sent to a sink that keeps
// nothing and prints "MICROSECONDS PEAK_RSS_KIB" for it on standard output.
// The sink is $KALVO_BENCH_SINK (bench/run.sh makes a null device of its
// own there), else /dev/null. The exit status is the command's (128 +
// signal when it was killed).
// Usage: measure_run COMMAND [ARG ...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long now_us() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: measure_run COMMAND [ARG ...]\n");
    return 2;
  }
  long long start = now_us();
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    const char* sink = std::getenv("KALVO_BENCH_SINK");
    int null = open(sink != nullptr && *sink != '\0' ? sink : "/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) _exit(127);
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  long long elapsed = now_us() - start;
  std::printf("%lld %ld\n", elapsed, usage.ru_maxrss);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
