/*
 * Tries a name exactly as typed before giving it any other meaning, be it a pattern or a working
 * name, so an existing file wins over both.
 */
#include "input_files.h"

#include <cerrno>

#include "libkalvo_fe/files.h"
#include "libkalvo_fe/wildcard.h"
#include "libkalvo_fe/working_name.h"

namespace kalvo {

std::vector<std::string> input_names(const Word& word) {
  if (word.text.find_first_of("*?") != std::string::npos) {
    int fd = open_exact_file(word.text);
    if (fd >= 0) {
      close_memory_file(fd);
      return {word.text};
    }
  }
  return expand_words({word}, list_directory);
}

int open_input(const std::string& name, std::string& path, int* err) {
  errno = 0;
  int fd = open_exact_file(name, &path);
  if (fd >= 0) return fd;
  int typed = errno != 0 ? errno : ENOENT;
  // Something is there that cannot be read: that is the answer.
  if (typed != ENOENT && typed != ENOTDIR && typed != EISDIR) {
    *err = typed;
    return -1;
  }
  // Cleared again so that a code left by the first open cannot pass for this one's.
  errno = 0;
  fd = open_memory_file(working_name(name), &path);
  if (fd >= 0) return fd;
  // After EISDIR for the typed name, a missing working name keeps EISDIR, while another failure
  // such as EACCES is given as it is.
  int formed = errno != 0 ? errno : ENOENT;
  *err = typed == EISDIR && (formed == ENOENT || formed == ENOTDIR) ? EISDIR : formed;
  return -1;
}

}  // namespace kalvo
