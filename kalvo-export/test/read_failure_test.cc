// A read that fails part way through a file is an error of that file: the
// variables read whole before the failure are exported, the one that it
// cuts is not, and the file's export fails (status 1, after its message);
// with --strict none of it is exported.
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

// The export of the file open on handle, as jsonl or --raw csv; *status is
// export_file's.
std::string export_handle(int handle, Format format, bool raw, int* status, bool strict = false) {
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
  *status = export_file(w, "F", handle, strict);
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

TEST(ReadFailure, FailsTheFileAfterTheVariablesReadWhole) {
  std::string whole;
  add_logical(whole, "FIRST", 1);                  // bytes 0 to 33
  add_character(whole, "TEXT", "0123456789", 11);  // to 76
  add_numeric(whole, "LAST", 2.5);                 // to 116
  // Where the reads fail, and where the last variable read whole ends:
  // inside the first header, right after it, inside the text, inside the
  // last header, inside the last value.
  struct Case {
    std::size_t at;
    std::size_t whole_to;
  };
  for (Case c : {Case{20, 0}, Case{33, 33}, Case{70, 33}, Case{90, 76}, Case{113, 76}}) {
    TempDir dir;
    dir.put("part.mem", whole.substr(0, c.whole_to));
    for (bool raw : {false, true}) {
      Format format = raw ? Format::kCsv : Format::kJsonl;
      FailingFile failing(whole.substr(0, c.at));
      if (failing.fd() < 0) GTEST_SKIP() << "/proc/self/mem does not fail with EIO past a mapping";
      int failed_status = 0;
      std::string got = export_handle(failing.fd(), format, raw, &failed_status);
      EXPECT_EQ(failed_status, 1) << c.at;
      int part = open((dir.path / "part.mem").c_str(), O_RDONLY);
      ASSERT_GE(part, 0);
      int part_status = 0;
      EXPECT_EQ(got, export_handle(part, format, raw, &part_status)) << c.at;
      EXPECT_EQ(part_status, 0);
      close(part);
    }
    // --strict reads the file whole first: a failure leaves all of it out.
    FailingFile failing(whole.substr(0, c.at));
    int strict_status = 0;
    EXPECT_EQ(export_handle(failing.fd(), Format::kJsonl, false, &strict_status, true), "");
    EXPECT_EQ(strict_status, 1) << c.at;
  }
}

}  // namespace
}  // namespace kalvo
