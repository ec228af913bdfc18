#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "libkalvo_fe/files.h"

namespace kalvo {
namespace {

// One directory's entry under a folded name. Where several entries fold
// alike, the first in byte order is kept.
struct Entry {
  std::string name;
  bool several = false;  // other entries fold to the same name
};

// One directory's entries: all their names, and keyed by the names folded
// to upper case.
struct DirIndex {
  std::vector<std::string> names;
  std::unordered_map<std::string, Entry> by_folded;
};

// Every directory is read at most once per run, however many names are
// looked up in it and however its path is spelled.
std::unordered_map<std::string, const DirIndex*> g_by_path;
std::map<std::pair<dev_t, ino_t>, DirIndex> g_by_id;
DirIndex g_unreadable;

std::string fold_case(const std::string& s) {
  std::string f = s;
  for (char& c : f)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return f;
}

void read_directory(const char* path, DirIndex& index) {
  DIR* d = opendir(path);
  if (!d) return;
  while (const dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    auto [it, fresh] = index.by_folded.try_emplace(fold_case(name));
    Entry& entry = it->second;
    if (!fresh) entry.several = true;
    if (fresh || name < entry.name) entry.name = name;
    index.names.push_back(std::move(name));
  }
  closedir(d);
}

// dir is "" for the current directory, otherwise a path ending in '/'.
const DirIndex& directory_index(const std::string& dir) {
  auto known = g_by_path.find(dir);
  if (known != g_by_path.end()) return *known->second;
  const char* path = dir.empty() ? "." : dir.c_str();
  struct stat st;
  const DirIndex* index = &g_unreadable;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    auto [it, fresh] = g_by_id.try_emplace({st.st_dev, st.st_ino});
    if (fresh) read_directory(path, it->second);
    index = &it->second;
  }
  g_by_path.emplace(dir, index);
  return *index;
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The name with each component replaced by the directory entry that matches
// it without regard to case. Components with no match stay as they are.
std::string resolve_case(const std::string& name) {
  std::string out;
  std::size_t i = 0;
  if (!name.empty() && is_separator(name[0])) out.push_back('/');
  while (i < name.size()) {
    std::size_t j = i;
    while (j < name.size() && !is_separator(name[j])) ++j;
    std::string part = name.substr(i, j - i);
    if (part == "." || part == "..") {
      out += part;
    } else if (!part.empty()) {
      const DirIndex& index = directory_index(out);
      auto hit = index.by_folded.find(fold_case(part));
      out += hit != index.by_folded.end() ? hit->second.name : part;
    }
    if (j < name.size() && !out.empty() && out.back() != '/') out += '/';
    i = j + 1;
  }
  return out;
}

// What open_memory_file would open for name, told by directories read
// before, without reading any more: name itself when its spelling exists,
// else resolve_case(name). The path is empty
// when they cannot tell: a directory on the way not read (or not
// readable), a component not there, or one whose own spelling may be among
// several entries that differ only in case. Names with a \ are left to the
// exact open, which takes \ as part of a file name.
std::string known_path(const std::string& name) {
  if (name.empty() || name.back() == '/' || name.find('\\') != std::string::npos) return {};
  std::string out;
  bool as_spelled = true;  // every component so far exists as name spells it
  bool last_is_entry = false;
  std::size_t i = 0;
  if (is_separator(name[0])) out.push_back('/');
  while (i < name.size()) {
    std::size_t j = i;
    while (j < name.size() && !is_separator(name[j])) ++j;
    std::string part = name.substr(i, j - i);
    last_is_entry = false;
    if (part == "." || part == "..") {
      out += part;
    } else if (!part.empty()) {
      auto known = g_by_path.find(out);
      if (known == g_by_path.end() || known->second == &g_unreadable) return {};
      auto hit = known->second->by_folded.find(fold_case(part));
      if (hit == known->second->by_folded.end()) return {};
      const Entry& entry = hit->second;
      if (as_spelled && entry.name != part) {
        if (entry.several) return {};
        as_spelled = false;
      }
      out += entry.name;
      last_is_entry = true;
    }
    if (j < name.size() && !out.empty() && out.back() != '/') out += '/';
    i = j + 1;
  }
  if (!last_is_entry) return {};
  return as_spelled ? name : out;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int open_regular(const char* path) {
  // A FIFO named on the command line is a request for its data: the open
  // waits for a writer, as cat's does, and the reads go on to the writer's
  // end. Anything else is opened without blocking (a device's open may
  // otherwise wait for a carrier), then read blocking.
  struct stat named;
  int no_wait = stat(path, &named) == 0 && S_ISFIFO(named.st_mode) ? 0 : O_NONBLOCK;
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | no_wait);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    errno = EISDIR;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

int open_memory_file(const std::string& name, std::string* opened) {
  // Directories already read answer first, so that a name given in another
  // case costs no failing exact open.
  std::string path = known_path(name);
  int fd = -1;
  if (!path.empty()) {
    fd = open_regular(path.c_str());
  } else {
    path = name;
    fd = open_regular(name.c_str());
    if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
      path = resolve_case(name);
      if (path == name) return -1;
      fd = open_regular(path.c_str());
    }
  }
  if (fd >= 0 && opened) *opened = std::move(path);
  return fd;
}

int open_exact_file(const std::string& path, std::string* opened) {
  int fd = open_regular(path.c_str());
  if (fd >= 0 && opened) *opened = path;
  return fd;
}

long read_memory_file(void* ctx, unsigned char* dst, std::size_t cap) {
  int fd = *static_cast<int*>(ctx);
  for (;;) {
    ssize_t n = read(fd, dst, cap);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

void close_memory_file(int handle) { close(handle); }

bool list_directory(const std::string& prefix, std::vector<std::string>& names) {
  std::string dir = prefix;
  if (!dir.empty() && !is_directory(dir)) dir = resolve_case(dir);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (!dir.empty() && !is_directory(dir)) return false;
  for (const std::string& name : directory_index(dir).names)
    if (name[0] != '.') names.push_back(name);  // hidden entries stay out
  return true;
}

bool memory_file_id(const std::string& name, FileId& id) {
  // As open_memory_file: the known spelling, else the name as it is, else
  // the name found without regard to case.
  if (std::string known = known_path(name); !known.empty()) return exact_file_id(known, id);
  if (exact_file_id(name, id)) return true;
  std::string found = resolve_case(name);
  return found != name && exact_file_id(found, id);
}

}  // namespace kalvo
