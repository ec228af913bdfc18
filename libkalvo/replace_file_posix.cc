#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "replace_batch.h"
#include "replace_file.h"
#include "replace_file_cleanup.h"
#include "replace_open_posix.h"
#include "replace_pending.h"
#include "write_all.h"

namespace kalvo {

struct ReplaceTarget {
  int fd = -1;
  bool direct = false;   // a device, FIFO or socket, written as it is
  bool existed = false;  // a regular file was at the target
  bool named = false;    // the temporary file is named from the start
  std::string target;    // the path written, its symlinks followed
  std::string dir;       // the target's folder: "" or ending in '/'
  // The temporary file's name while it has one (empty while the file is
  // unnamed); a fixed buffer, for replace_remove_pending.
  char temp[PATH_MAX] = {};
};

namespace {

std::atomic<bool> g_force_named{false};

// Anything that is not a regular file or a folder is written as it is.
// Without O_TRUNC: a device or FIFO has nothing to cut. A socket cannot be
// opened, only connected to.
int open_direct(ReplaceTarget* t, const char* path) {
  t->direct = true;
  t->fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (t->fd < 0 && errno == ENXIO) t->fd = connect_socket(path);
  t->fd = off_standard_streams(t->fd);
  return t->fd < 0 ? errno : 0;
}

// Puts a fresh temporary name beside the target into t->temp; false when
// the name would be too long.
bool next_temp_name(ReplaceTarget* t) {
  // Writers in several threads each take a number of their own.
  static std::atomic<unsigned> counter{0};
  int n = std::snprintf(t->temp, sizeof t->temp, "%s.kalvo-replace-%ld-%u", t->dir.c_str(),
                        static_cast<long>(getpid()), counter.fetch_add(1));
  if (n >= 0 && static_cast<std::size_t>(n) < sizeof t->temp) return true;
  t->temp[0] = '\0';
  return false;
}

// A fresh name beside the target, created exclusively (mode 0666 less the
// umask) and remembered for replace_remove_pending.
int open_named(ReplaceTarget* t) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!next_temp_name(t)) return ENAMETOOLONG;
    // Remembered first: a signal may come as soon as the file exists.
    pending_add(t->temp);
    t->fd = open(t->temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (t->fd >= 0) return 0;
    int err = errno;
    pending_drop(t->temp);
    t->temp[0] = '\0';
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

// On Linux the file is written unnamed, so that nothing is left behind
// whatever ends the process; its name is given at the commit. Where the
// kernel or file system cannot, a named file is made instead.
int open_temp(ReplaceTarget* t) {
#ifdef O_TMPFILE
  if (g_force_named || t->named) return open_named(t);
  t->fd = open(t->dir.empty() ? "." : t->dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (t->fd >= 0) return 0;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return errno;
#endif
  return open_named(t);
}

// The replaced file's mode and owner. Only a privileged process may give a
// file away: otherwise the group is kept where the user is in it, and a
// set-id bit never passes to a file of another owner or group.
int keep_mode_and_owner(int fd, const struct stat& st) {
  mode_t mode = st.st_mode & 07777;
  if (fchown(fd, st.st_uid, st.st_gid) != 0) {
    if (errno != EPERM) return errno;
    mode &= ~S_ISUID;
    if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) mode &= ~S_ISGID;
  }
  return fchmod(fd, mode) != 0 ? errno : 0;
}

// The target behind a symlink at path: a file written through one of the
// process's descriptors, or the name of a file (or of none) to replace.
int follow_link(ReplaceTarget* t, const char* path, struct stat& st) {
  int descriptor;
  if (int err = resolve_links(path, t->target, &descriptor); err != 0) return err;
  if (descriptor >= 0) {
    // Replacing the file behind an open descriptor would lose what it
    // already holds (a log opened for appending) under its writer.
    t->direct = true;
    t->fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    return t->fd < 0 ? errno : 0;
  }
  t->existed = stat(t->target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  return 0;
}

int start(ReplaceTarget* t, const char* path) {
  // Most paths name a file or nothing: then one lstat tells all.
  struct stat st;
  bool found = lstat(path, &st) == 0;
  if (!found && errno != ENOENT) return errno;
  bool link = found && S_ISLNK(st.st_mode);
  if (link && stat(path, &st) != 0) {
    if (errno != ENOENT) return errno;
    found = false;  // a link to nothing: the file is made where it points
  }
  if (found && S_ISDIR(st.st_mode)) return EISDIR;
  if (found && !S_ISREG(st.st_mode)) return open_direct(t, path);
  if (!link) {
    t->target = path;
    t->existed = found;
  } else if (int err = follow_link(t, path, st); err != 0 || t->direct) {
    return err;
  }
  t->dir = folder_of(t->target);
  if (int err = open_temp(t); err != 0) return err;
  t->fd = off_standard_streams(t->fd);
  if (t->fd < 0) return errno;
  return t->existed ? keep_mode_and_owner(t->fd, st) : 0;
}

int link_fd(int fd, const char* name) {
  char proc[64];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, proc, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return errno;
#ifdef AT_EMPTY_PATH
  // Without /proc; this one needs privilege.
  if (linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) return 0;
#endif
  return errno;
}

// Names the unnamed file: the target itself when there is none yet and
// at_target (link never replaces), otherwise a fresh temporary name to
// rename over it.
int name_unnamed(ReplaceTarget* t, bool at_target) {
  if (at_target) {
    int err = link_fd(t->fd, t->target.c_str());
    if (err != EEXIST) return err;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!next_temp_name(t)) return ENAMETOOLONG;
    // Remembered first: a signal may come between the link and the rename.
    pending_add(t->temp);
    int err = link_fd(t->fd, t->temp);
    if (err == 0) return 0;
    pending_drop(t->temp);
    t->temp[0] = '\0';
    if (err != EEXIST) return err;
  }
  return EEXIST;
}

void drop_temp(ReplaceTarget* t) {
  if (t->temp[0] == '\0') return;
  unlink(t->temp);
  pending_drop(t->temp);
  t->temp[0] = '\0';
}

}  // namespace

int replace_begin(const char* path, ReplaceTarget** out, bool named) {
  *out = nullptr;
  ReplaceTarget* t = new (std::nothrow) ReplaceTarget;
  if (t == nullptr) return ENOMEM;
  t->named = named;
  if (int err = start(t, path); err != 0) {
    replace_abort(t);
    return err;
  }
  *out = t;
  return 0;
}

int replace_write(ReplaceTarget* t, const void* data, std::size_t n) {
  return write_all(t->fd, static_cast<const char*>(data), n);
}

int replace_commit(ReplaceTarget* t) {
  int err = 0;
  if (!t->direct && fsync(t->fd) != 0) err = errno;
  bool unnamed = !t->direct && t->temp[0] == '\0';
  if (err == 0 && unnamed) err = name_unnamed(t, !t->existed);
  if (close(t->fd) != 0 && err == 0) err = errno;
  t->fd = -1;
  if (err == 0 && t->temp[0] != '\0' && rename(t->temp, t->target.c_str()) != 0) err = errno;
  if (err == 0 && !t->direct) sync_folder(t->dir);
  if (err == 0 && t->temp[0] != '\0') pending_drop(t->temp);
  if (err == 0) t->temp[0] = '\0';
  replace_abort(t);
  return err;
}

int replace_stage(ReplaceTarget* t, ReplaceBatch* b) {
  if (t->direct) return replace_commit(t);
  int err = batch_syncs(b) ? batch_note_file(b, t->fd, t->dir) : 0;
  // Named now even where nothing stands at the target: the file may appear
  // there only once the batch's flush has made it durable.
  if (err == 0 && t->temp[0] == '\0') err = name_unnamed(t, false);
  if (close(t->fd) != 0 && err == 0) err = errno;
  t->fd = -1;
  if (err == 0) err = batch_add(b, t->temp, t->target, t->dir);
  if (err == 0) {
    pending_drop(t->temp);
    t->temp[0] = '\0';
  }
  replace_abort(t);
  return err;
}

void replace_abort(ReplaceTarget* t) {
  if (t == nullptr) return;
  if (t->fd >= 0) close(t->fd);
  drop_temp(t);
  delete t;
}

void replace_force_named_temp(bool on) { g_force_named = on; }

void replace_remove_pending() {
  pending_for_each([](const char* name) { unlink(name); });
}

}  // namespace kalvo
