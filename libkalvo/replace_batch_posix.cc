// Batches of replacements on POSIX (see replace_file.h): the files staged
// under temporary names, then one flush of each file system they are on
// (syncfs on Linux; elsewhere an fsync of each file), the renames, and an
// fsync of each folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "replace_batch.h"
#include "replace_file.h"
#include "replace_open_posix.h"
#include "replace_staged.h"

namespace kalvo {

struct ReplaceBatch {
  bool sync = true;
  StagedFiles staged;
  std::set<std::string> dirs;  // the folders to sync after the renames
  // A descriptor of a folder on each file system that a file is on: syncfs
  // through it reports the write-back failures of the file system since it
  // was opened, and those before that no one has been told of.
  std::vector<std::pair<dev_t, int>> filesystems;
  std::string last_dir;  // the folder of the last file system noted
};

namespace {

std::atomic<int> g_flush_failure{0};

int note_file_system(ReplaceBatch* b, int fd, const std::string& dir) {
  // Files come mostly one folder after another: the last one's file
  // system is known.
  if (!b->filesystems.empty() && dir == b->last_dir) return 0;
  struct stat st;
  if (fstat(fd, &st) != 0) return errno;
  try {
    b->last_dir = dir;
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  for (const auto& fs : b->filesystems)
    if (fs.first == st.st_dev) return 0;
  int folder = off_standard_streams(
      open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder < 0) return errno;
  try {
    b->filesystems.emplace_back(st.st_dev, folder);
  } catch (const std::bad_alloc&) {
    close(folder);
    return ENOMEM;
  }
  return 0;
}

// Where the system has syncfs, one call per file system writes every
// file and waits: the kernel writes them together, where an fsync of each
// (or starting each one's write-back as it is staged) makes an I/O request
// and, for a new file, a journal commit of its own.
int flush(const ReplaceBatch* b) {
#ifdef __linux__
  for (const auto& fs : b->filesystems)
    if (syncfs(fs.second) != 0) return errno;
#else
  for (const auto& f : b->staged.files) {
    int fd = open(f.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    int err = fsync(fd) != 0 ? errno : 0;
    close(fd);
    if (err != 0) return err;
  }
#endif
  return g_flush_failure.load();
}

void remove_file(const char* name) { unlink(name); }

int rename_file(const char* temp, const char* target) {
  return rename(temp, target) == 0 ? 0 : errno;
}

}  // namespace

bool batch_syncs(const ReplaceBatch* b) { return b->sync; }

void replace_batch_fail_flush(int err) { g_flush_failure = err; }

int batch_note_file(ReplaceBatch* b, int fd, const std::string& dir) {
  return note_file_system(b, fd, dir);
}

int batch_add(ReplaceBatch* b, const char* temp, const std::string& target,
              const std::string& dir) {
  try {
    if (b->sync) b->dirs.insert(dir);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return staged_add(b->staged, temp, target);
}

int replace_batch_new(bool sync, ReplaceBatch** out) {
  *out = new (std::nothrow) ReplaceBatch;
  if (*out == nullptr) return ENOMEM;
  (*out)->sync = sync;
  staged_begin((*out)->staged);
  return 0;
}

int replace_batch_commit(ReplaceBatch* b) {
  std::size_t renamed = 0;
  int err = b->sync ? flush(b) : 0;
  if (err == 0) err = staged_move_all(b->staged, rename_file, remove_file, &renamed);
  if (renamed > 0)
    for (const std::string& dir : b->dirs) sync_folder(dir);
  replace_batch_abort(b);
  return err;
}

void replace_batch_abort(ReplaceBatch* b) {
  if (b == nullptr) return;
  staged_end(b->staged, 0, remove_file);
  for (const auto& fs : b->filesystems) close(fs.second);
  delete b;
}

}  // namespace kalvo
