/*
 * Runs a program in a forked child and collects its output, error text and exit status. The child
 * sets up its descriptors, limits and user before execv, in an order that matters, while the
 * parent may first stop and resume it on a full pipe. The parent then reads both pipes until each
 * has ended, and only after that reaps the child, so a chatty child cannot block on a pipe nobody
 * reads.
 */
#include "run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace kalvo {

RunResult run_program(const std::vector<std::string>& argv, const std::string& dir,
                      const RunOptions& options) {
  RunResult r;
  int out_pipe[2], err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return r;
  if (options.stop_when_pipe_full) fcntl(out_pipe[1], F_SETPIPE_SZ, 1);  // rounded up to a page
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    if (options.stdin_closed) {
      close(0);
    } else if (options.stdin_fd >= 0) {
      dup2(options.stdin_fd, 0);
    } else {
      const char* in = options.stdin_file.empty() ? "/dev/null" : options.stdin_file.c_str();
      dup2(open(in, O_RDONLY), 0);
    }
    if (options.stdout_to == StdoutTo::kPipe) {
      dup2(out_pipe[1], 1);
    } else if (options.stdout_to == StdoutTo::kDevFull) {
      dup2(open("/dev/full", O_WRONLY), 1);
    } else if (options.stdout_to == StdoutTo::kFile) {
      dup2(open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    } else {
      close(1);
    }
    dup2(err_pipe[1], 2);
    // This comes after the dup2 calls because it closes the descriptors they copied from, and the
    // child's own pipe ends too.
    for (int fd = 3; fd < 64; ++fd) close(fd);
    if (options.max_open_files > 0) {
      rlimit lim{static_cast<rlim_t>(options.max_open_files),
                 static_cast<rlim_t>(options.max_open_files)};
      setrlimit(RLIMIT_NOFILE, &lim);
    }
    if (options.max_file_size > 0) {
      // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead
      // of killing the child.
      signal(SIGXFSZ, SIG_IGN);
      rlimit lim{static_cast<rlim_t>(options.max_file_size),
                 static_cast<rlim_t>(options.max_file_size)};
      setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (options.unprivileged && geteuid() == 0) {
      // The user id goes last: once it is given up, the process may no longer change its groups.
      if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(125);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  // While the parent held a write end, reading would never come to the end of the pipe.
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (options.on_start) options.on_start(pid);
  if (options.stop_when_pipe_full) {
    // A full pipe leaves the child blocked in a write that the pipe has
    // taken part of; a stop ends that write early. A child that exits
    // first is left alone.
    int capacity = fcntl(out_pipe[0], F_GETPIPE_SZ);
    for (int waited_ms = 0; waited_ms < 10000; ++waited_ms) {
      int queued = 0;
      siginfo_t info{};
      if (ioctl(out_pipe[0], FIONREAD, &queued) != 0 || queued >= capacity) break;
      // WNOWAIT leaves an exited child unreaped, so the waitpid at the end still gets its status.
      if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          info.si_pid == pid)
        break;
      usleep(1000);
    }
    kill(pid, SIGSTOP);
    siginfo_t info{};
    // Waits until the stop has taken effect before resuming; WEXITED keeps this from hanging on a
    // child that has already ended.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WSTOPPED | WEXITED | WNOWAIT) == 0 &&
        info.si_code == CLD_STOPPED)
      kill(pid, SIGCONT);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open_fds = 2;
  while (open_fds > 0) {
    // Without a positive timeout, poll waits without limit. When a timed poll runs out, no revents
    // are set, so the next round finds the deadline passed and kills the child.
    int wait_ms = -1;
    if (options.timeout_seconds > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        kill(pid, SIGKILL);  // the pipes then close and the loop ends
        wait_ms = -1;
      } else {
        wait_ms = static_cast<int>(left.count());
      }
    }
    if (poll(fds, 2, wait_ms) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the ended pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open_fds;
      } else {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Death by a signal is reported as 128 plus its number: a timeout's SIGKILL, 9, gives 137.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace kalvo
