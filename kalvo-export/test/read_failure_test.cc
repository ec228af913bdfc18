// A read that fails part way through a file ends that file as its end
// would: the variables before the failure are exported, a value that it
// cuts short is exported cut, and in --raw the bytes of a header that it
// cuts are the tail. Nothing is said about it.
//
// The failure is a real one: /proc/self/mem read across the end of a
// mapping fails with EIO once the mapped bytes are given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "export_file.h"
#include "libkalvo_fe/code_page.h"
#include "libkalvo_fe/text_out.h"
#include "memfile_builder.h"
#include "temp_dir.h"
#include "writer.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

int append(void* ctx, const char* data, std::size_t n) {
  static_cast<std::string*>(ctx)->append(data, n);
  return 0;
}

// The export of the file open on handle, as jsonl or --raw csv.
std::string export_handle(int handle, Format format, bool raw) {
  static CodePage page;
  EXPECT_EQ(load_code_page("CP437", page), "");
  static char block[64 * 1024];
  static Writer w;
  std::string text;
  TextOut out;
  out_init(out, append, &text, block, sizeof block);
  Options options;
  options.format = format;
  options.raw = raw;
  writer_init(w, options, page, out, "\n");
  writer_start(w);
  EXPECT_EQ(export_file(w, "F", handle, false), 0);
  writer_finish(w);
  out_flush(out);
  return text;
}

// A handle whose reads give the bytes of data, then fail with EIO: they are
// put at the end of a mapped page whose next page is unmapped, and read
// through /proc/self/mem. fd is -1 where reads there do not behave so.
class FailingFile {
 public:
  explicit FailingFile(const std::string& data) {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    size_ = (data.size() / page_ + 1) * page_;
    void* map =
        mmap(nullptr, size_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return;
    map_ = static_cast<char*>(map);
    munmap(map_ + size_, page_);
    char* start = map_ + size_ - data.size();
    std::memcpy(start, data.data(), data.size());
    int fd = open("/proc/self/mem", O_RDONLY);
    if (fd < 0) return;
    auto at = static_cast<off_t>(reinterpret_cast<std::uintptr_t>(start));
    std::string got(data.size(), '\0');
    char byte;
    bool fails = pread(fd, got.data(), got.size(), at) == static_cast<ssize_t>(got.size()) &&
                 got == data && pread(fd, &byte, 1, at + static_cast<off_t>(got.size())) < 0 &&
                 errno == EIO;
    if (fails && lseek(fd, at, SEEK_SET) == at) {
      fd_ = fd;
    } else {
      close(fd);
    }
  }
  ~FailingFile() {
    if (fd_ >= 0) close(fd_);
    if (map_ != nullptr) munmap(map_, size_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
  char* map_ = nullptr;
  std::size_t page_ = 0;
  std::size_t size_ = 0;  // mapped, before the unmapped page
};

TEST(ReadFailure, EndsTheFileAsItsEndWould) {
  std::string whole;
  add_logical(whole, "FIRST", 1);
  add_character(whole, "TEXT", "0123456789", 11);
  add_numeric(whole, "LAST", 2.5);
  // Inside the first header, after it, inside the text, inside the last
  // header, inside the last value.
  for (std::size_t at :
       {std::size_t{20}, std::size_t{33}, std::size_t{70}, std::size_t{90}, whole.size() - 3}) {
    std::string read = whole.substr(0, at);
    TempDir dir;
    dir.put("part.mem", read);
    for (bool raw : {false, true}) {
      Format format = raw ? Format::kCsv : Format::kJsonl;
      FailingFile failing(read);
      if (failing.fd() < 0) GTEST_SKIP() << "/proc/self/mem does not fail with EIO past a mapping";
      std::string got = export_handle(failing.fd(), format, raw);
      int part = open((dir.path / "part.mem").c_str(), O_RDONLY);
      ASSERT_GE(part, 0);
      EXPECT_EQ(got, export_handle(part, format, raw)) << at;
      close(part);
    }
  }
}

}  // namespace
}  // namespace kalvo
