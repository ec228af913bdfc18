// The public API on Windows, run under wine by .ci/windows.sh (the cross
// build has no test framework): files at non-ASCII UTF-8 paths are created,
// replaced and read back, and a failed open and a failed create report
// their reasons as the same errno values. Exits 0 when every check holds.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "kalvo.h"

namespace {

int failures = 0;

#define CHECK(cond)                                                   \
  do {                                                                \
    if (!(cond)) {                                                    \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                     \
    }                                                                 \
  } while (0)

std::wstring wide(const std::string& utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
  w.resize(static_cast<std::size_t>(n - 1));
  return w;
}

// Writes one text variable and the tail at path; the commit's status.
int write_text(const std::string& path, const char* text) {
  kalvo_writer* w = nullptr;
  int s = kalvo_create(path.c_str(), &w);
  if (s != KALVO_OK) return s;
  if ((s = kalvo_put_text(w, "T", text, std::strlen(text))) != KALVO_OK ||
      (s = kalvo_put_tail(w, "\x1a", 1)) != KALVO_OK) {
    kalvo_abort(w);
    return s;
  }
  return kalvo_commit(w);
}

// The text of the one variable of the file at path, or "<failed>".
std::string read_text(const std::string& path) {
  kalvo_reader* r = nullptr;
  if (kalvo_open(path.c_str(), &r) != KALVO_OK) return "<failed>";
  const kalvo_var* v = nullptr;
  std::string text = "<failed>";
  if (kalvo_next(r, &v) == KALVO_OK) {
    std::size_t n = 0;
    const char* t = kalvo_var_text(v, &n);
    if (t != nullptr) text.assign(t, n);
  }
  if (kalvo_next(r, &v) != KALVO_END) text = "<failed>";
  kalvo_close(r);
  return text;
}

// The names in the folder, but . and ..
int entries(const std::string& folder) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((wide(folder) + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return -1;
  int n = 0;
  do {
    if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0) ++n;
  } while (FindNextFileW(h, &found));
  FindClose(h);
  return n;
}

}  // namespace

int main() {
  // A folder of a Cyrillic name, and in it names of Latin letters with
  // accents, Cyrillic, Chinese and one beyond the 16-bit range (a pair of
  // UTF-16 units).
  std::string folder =
      "kalvo-\xd1\x82\xd0\xb5\xd1\x81\xd1\x82-" + std::to_string(GetCurrentProcessId());
  if (!CreateDirectoryW(wide(folder).c_str(), nullptr)) {
    std::fprintf(stderr, "cannot make the test folder\n");
    return 2;
  }
  const char* names[] = {"da\xc3\xb1\xc3\xa9.mem", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.MEM",
                         "\xe6\x95\xb0\xe6\x8d\xae.mem", "\xf0\x9f\x93\x81.mem"};
  int made = 0;
  for (const char* name : names) {
    std::string path = folder + "\\" + name;
    CHECK(write_text(path, "first") == KALVO_OK);
    ++made;
    // Under its own name, as the W functions spell it: not a name that the
    // ANSI code page made of it.
    CHECK(GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES);
    CHECK(read_text(path) == "first");
    // Replaced, and nothing left beside it.
    CHECK(write_text(path, "second") == KALVO_OK);
    CHECK(read_text(path) == "second");
    CHECK(entries(folder) == made);
  }

  // Reader and writer: one errno value for one reason.
  kalvo_reader* r = nullptr;
  kalvo_writer* w = nullptr;
  std::string missing = folder + "\\no\xc3\xb1\\x.mem";
  errno = 0;
  CHECK(kalvo_open(missing.c_str(), &r) == KALVO_ERR_OPEN);
  int open_error = errno;
  errno = 0;
  CHECK(kalvo_create(missing.c_str(), &w) == KALVO_ERR_OPEN);
  int create_error = errno;
  CHECK(w == nullptr);
  kalvo_abort(w);
  CHECK(open_error == ENOENT);
  CHECK(create_error == ENOENT);
  errno = 0;
  CHECK(kalvo_open(folder.c_str(), &r) == KALVO_ERR_OPEN);
  CHECK(errno == EISDIR);
  errno = 0;
  CHECK(kalvo_create(folder.c_str(), &w) == KALVO_ERR_OPEN);
  CHECK(errno == EISDIR);
  CHECK(w == nullptr);
  kalvo_abort(w);
  // Bytes that are not UTF-8 name no file.
  errno = 0;
  CHECK(kalvo_open("\xff\xfe.mem", &r) == KALVO_ERR_OPEN);
  CHECK(errno == EINVAL);
  errno = 0;
  CHECK(kalvo_create("\xff\xfe.mem", &w) == KALVO_ERR_OPEN);
  CHECK(errno == EINVAL);
  CHECK(r == nullptr && w == nullptr);
  kalvo_abort(w);
  CHECK(entries(folder) == made);

  for (const char* name : names) DeleteFileW(wide(folder + "\\" + name).c_str());
  CHECK(RemoveDirectoryW(wide(folder).c_str()));
  if (failures == 0) std::printf("api_windows_test: every check holds\n");
  return failures == 0 ? 0 : 1;
}
