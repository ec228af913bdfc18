// Writing through the public API: the typed puts as legacy applications
// write them, the raw copy's byte identity, and the writer's rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "api_test_util.h"
#include "kalvo.h"
#include "memfile_builder.h"

namespace {

using kalvo_test::read_bytes;
using kalvo_test::Sink;
using kalvo_test::sink_write;

// Owns a writer and the sink it fills. The destructor aborts whatever is still open, so a failed
// ASSERT that leaves a test early still releases the handle, and the sink is still alive then
// because members go only after the destructor body.
struct Writer {
  Sink sink;
  kalvo_writer* w = nullptr;
  Writer() { EXPECT_EQ(kalvo_create_callback(sink_write, &sink, &w), KALVO_OK); }
  ~Writer() { kalvo_abort(w); }
  // The handle is spent once kalvo_commit returns, so w is cleared and the destructor's abort gets
  // null. A test that expects the commit to fail calls kalvo_commit itself and must clear w in the
  // same way.
  std::string commit() {
    EXPECT_EQ(kalvo_commit(w), KALVO_OK);
    w = nullptr;
    return sink.bytes;
  }
};

TEST(ApiWrite, EveryKindReadsBack) {
  Writer x;
  // Bytes above 0x7F must come back unchanged, with no character set conversion on the way.
  std::string box = "\xda\xc4\xbf";
  ASSERT_EQ(kalvo_put_text(x.w, "NAME", "Smith & Co", 10), KALVO_OK);
  ASSERT_EQ(kalvo_put_text(x.w, "EMPTY", nullptr, 0), KALVO_OK);
  ASSERT_EQ(kalvo_put_text(x.w, "BOX", box.data(), box.size()), KALVO_OK);
  ASSERT_EQ(kalvo_put_number(x.w, "TOTAL", 123.45, 10, 2), KALVO_OK);
  // -0.0 == 0.0 holds, so an equality check would miss a lost sign; std::signbit is used on the
  // value read back.
  ASSERT_EQ(kalvo_put_number(x.w, "WIDEST", -0.0, 255, 255), KALVO_OK);
  ASSERT_EQ(kalvo_put_date(x.w, "DUE", 2447893.0), KALVO_OK);
  // 1e100 is no day number but the mark that date_text shows as a blank date; it has to survive as
  // an exact double.
  ASSERT_EQ(kalvo_put_date(x.w, "NODATE", 1e100), KALVO_OK);
  // Any nonzero argument is stored as the single byte 1, so 7 reads back as 1.
  ASSERT_EQ(kalvo_put_logical(x.w, "YES", 7), KALVO_OK);
  ASSERT_EQ(kalvo_put_logical(x.w, "NO", 0), KALVO_OK);
  // The longest text that fits: with its NUL it makes a stored length of 65535, the most that 16
  // bits hold.
  std::string big(65534, 'z');
  ASSERT_EQ(kalvo_put_text(x.w, "BIG", big.data(), big.size()), KALVO_OK);
  ASSERT_EQ(kalvo_put_tail(x.w, "\x1a", 1), KALVO_OK);
  kalvo_test::ReadAll all = read_bytes(x.commit());
  ASSERT_EQ(all.status, KALVO_END);
  ASSERT_EQ(all.vars.size(), 10u);
  const auto& v = all.vars;
  EXPECT_EQ(v[0].type, 'C');
  EXPECT_EQ(v[0].text, "Smith & Co");
  EXPECT_EQ(v[0].width, 10);
  EXPECT_EQ(v[1].text, "");
  EXPECT_EQ(v[2].text, box);
  EXPECT_EQ(v[3].number, 123.45);
  EXPECT_EQ(v[3].width, 10);
  EXPECT_EQ(v[3].decimals, 2);
  EXPECT_TRUE(std::signbit(v[4].number));
  EXPECT_EQ(v[4].width, 255);
  EXPECT_EQ(v[4].decimals, 255);
  EXPECT_EQ(v[5].type, 'D');
  EXPECT_EQ(v[5].number, 2447893.0);
  EXPECT_EQ(v[6].number, 1e100);
  EXPECT_EQ(v[7].type, 'L');
  EXPECT_EQ(v[7].logical, 1);
  EXPECT_EQ(v[7].value, "\x01");
  EXPECT_EQ(v[8].logical, 0);
  EXPECT_EQ(v[9].text, big);
  EXPECT_EQ(v[9].width, 65534 % 256);  // stored length 65535: width byte 0xFF, less one
  EXPECT_EQ(all.tail, "\x1a");
}

// The header bytes as real applications' files hold them.
TEST(ApiWrite, HeadersAsLegacyApplicationsWriteThem) {
  Writer x;
  ASSERT_EQ(kalvo_put_text(x.w, "ca_ccv", "S", 1), KALVO_OK);
  ASSERT_EQ(kalvo_put_number(x.w, "A_LXF_MAX", 55, 5, 0), KALVO_OK);
  ASSERT_EQ(kalvo_put_date(x.w, "DF_DESDE", 2451850), KALVO_OK);
  ASSERT_EQ(kalvo_put_logical(x.w, "NAR_MPO", 0), KALVO_OK);
  std::string f = x.commit();
  // Four headers of 32 bytes with values of 2, 8, 8 and 1 bytes, 147 in all. The headers therefore
  // start at 0, 34, 74 and 114, the offsets used below.
  ASSERT_EQ(f.size(), 32u + 2 + 32 + 8 + 32 + 8 + 32 + 1);
  // Builds a whole expected header: name at 0, type at 11, width at 16, decimals at 17. All other
  // bytes are zero, so the comparisons also fail on leftovers in the bytes after the name or in
  // the unused fields.
  auto header = [](const char* name, unsigned char type, unsigned char w, unsigned char d) {
    std::string h(32, '\0');
    std::memcpy(h.data(), name, std::strlen(name));
    h[11] = static_cast<char>(type);
    h[16] = static_cast<char>(w);
    h[17] = static_cast<char>(d);
    return h;
  };
  // The name upper case, type bit 7 set, C's stored length text + NUL.
  EXPECT_EQ(f.substr(0, 34), header("CA_CCV", 0xC3, 2, 0) + std::string("S\0", 2));
  // The type byte is the letter with bit 7 set: 'N' is 0x4E, so 0xCE. Only the header is compared
  // here, not the 8 value bytes after it.
  EXPECT_EQ(f.substr(34, 32), header("A_LXF_MAX", 0xCE, 5, 0));
  EXPECT_EQ(f.substr(74, 32), header("DF_DESDE", 0xC4, 1, 0));  // D: width 1
  EXPECT_EQ(f.substr(114, 33), header("NAR_MPO", 0xCC, 1, 0) + std::string(1, '\0'));
}

// Each refused put gets the status that says why, writes nothing and leaves
// the writer usable.
TEST(ApiWrite, RefusedPutsSayWhyAndWriteNothing) {
  // The tail and commit at the end depend on all the refusals before them: one byte written by a
  // refused put would change the final size.
  Writer x;
  // A copy, because a failing kalvo_create_callback below is given &w; x.w keeps the handle
  // whatever that call does to its output.
  kalvo_writer* w = x.w;
  // Each is one past its limit: names take 10 bytes, and a text of 65535 would need a stored
  // length of 65536 with its NUL.
  std::string name11(11, 'A'), big(65535, 'z');
  const unsigned char raw_n[32] = {'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N'};
  // Byte 16 is the low byte of the stored length, here 3, so a value of 4 bytes is too long for
  // this header.
  const unsigned char raw_c3[32] = {'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'C', 0, 0, 0, 0, 3};
  const unsigned char raw_x[32] = {'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'X'};
  // The calls run while the table is being filled, in the order listed, and all on the same
  // writer; the loop afterwards only compares the saved statuses.
  struct Case {
    const char* what;
    int status;
    int want;
  } cases[] = {
      {"null writer text", kalvo_put_text(nullptr, "A", "x", 1), KALVO_ERR_ARGUMENT},
      {"null name", kalvo_put_text(w, nullptr, "x", 1), KALVO_ERR_ARGUMENT},
      {"empty name", kalvo_put_text(w, "", "x", 1), KALVO_ERR_NAME},
      {"11-byte name", kalvo_put_text(w, name11.c_str(), "x", 1), KALVO_ERR_NAME},
      {"name before text", kalvo_put_text(w, "", nullptr, 1), KALVO_ERR_NAME},
      {"null text with a length", kalvo_put_text(w, "A", nullptr, 1), KALVO_ERR_ARGUMENT},
      {"text of 65535", kalvo_put_text(w, "A", big.data(), big.size()), KALVO_ERR_VALUE},
      {"NUL in text", kalvo_put_text(w, "A", "a\0b", 3), KALVO_ERR_VALUE},
      {"NUL last in text", kalvo_put_text(w, "A", "ab\0", 3), KALVO_ERR_VALUE},
      {"width -1", kalvo_put_number(w, "A", 1, -1, 0), KALVO_ERR_VALUE},
      {"width 256", kalvo_put_number(w, "A", 1, 256, 0), KALVO_ERR_VALUE},
      {"decimals -1", kalvo_put_number(w, "A", 1, 5, -1), KALVO_ERR_VALUE},
      {"decimals 256", kalvo_put_number(w, "A", 1, 5, 256), KALVO_ERR_VALUE},
      {"number bad name", kalvo_put_number(w, name11.c_str(), 1, 5, 0), KALVO_ERR_NAME},
      {"number null name", kalvo_put_number(w, nullptr, 1, 5, 0), KALVO_ERR_ARGUMENT},
      {"null writer number", kalvo_put_number(nullptr, "A", 1, 5, 0), KALVO_ERR_ARGUMENT},
      {"date bad name", kalvo_put_date(w, "", 2451850), KALVO_ERR_NAME},
      {"date null name", kalvo_put_date(w, nullptr, 2451850), KALVO_ERR_ARGUMENT},
      {"date null writer", kalvo_put_date(nullptr, "A", 2451850), KALVO_ERR_ARGUMENT},
      {"logical bad name", kalvo_put_logical(w, name11.c_str(), 1), KALVO_ERR_NAME},
      {"logical empty name", kalvo_put_logical(w, "", 1), KALVO_ERR_NAME},
      {"logical null name", kalvo_put_logical(w, nullptr, 1), KALVO_ERR_ARGUMENT},
      {"logical null writer", kalvo_put_logical(nullptr, "A", 1), KALVO_ERR_ARGUMENT},
      {"raw null header", kalvo_put_raw(w, nullptr, "", 0), KALVO_ERR_ARGUMENT},
      {"raw null value", kalvo_put_raw(w, raw_n, nullptr, 8), KALVO_ERR_ARGUMENT},
      {"raw N value of 9", kalvo_put_raw(w, raw_n, "123456789", 9), KALVO_ERR_VALUE},
      {"raw C value past its length", kalvo_put_raw(w, raw_c3, "abcd", 4), KALVO_ERR_VALUE},
      {"raw value for no type", kalvo_put_raw(w, raw_x, "a", 1), KALVO_ERR_VALUE},
      {"raw null writer", kalvo_put_raw(nullptr, raw_n, "12345678", 8), KALVO_ERR_ARGUMENT},
      {"tail of 32", kalvo_put_tail(w, big.data(), 32), KALVO_ERR_VALUE},
      {"tail null bytes", kalvo_put_tail(w, nullptr, 1), KALVO_ERR_ARGUMENT},
      {"tail null writer", kalvo_put_tail(nullptr, "", 0), KALVO_ERR_ARGUMENT},
      {"commit null writer", kalvo_commit(nullptr), KALVO_ERR_ARGUMENT},
  };
  for (const Case& c : cases) EXPECT_EQ(c.status, c.want) << c.what;
  kalvo_abort(nullptr);
  EXPECT_EQ(kalvo_writer_os_error(nullptr), 0);
  EXPECT_EQ(kalvo_create_callback(nullptr, nullptr, &w), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_create_callback(sink_write, nullptr, nullptr), KALVO_ERR_ARGUMENT);
  // The writer is still usable, takes a tail still, and nothing reached it.
  ASSERT_EQ(kalvo_put_number(x.w, "OK", 1, 255, 255), KALVO_OK);
  // 31 bytes is the longest tail, since 32 would be enough for another header.
  ASSERT_EQ(kalvo_put_tail(x.w, big.data(), 31), KALVO_OK);
  // The number takes 32 + 8 = 40 bytes and the tail 31, so 71 bytes mean that no refused put left
  // anything behind.
  EXPECT_EQ(x.commit().size(), 40u + 31);
}

// The shortest and longest names allowed, next to the refused lengths of 0 and 11 above. Lower
// case letters are raised on writing.
TEST(ApiWrite, NamesOfOneAndTenBytesAreTaken) {
  Writer x;
  ASSERT_EQ(kalvo_put_logical(x.w, "A", 1), KALVO_OK);
  ASSERT_EQ(kalvo_put_logical(x.w, "abcdefghij", 1), KALVO_OK);
  kalvo_test::ReadAll all = read_bytes(x.commit());
  ASSERT_EQ(all.vars.size(), 2u);
  EXPECT_EQ(all.vars[0].name, "A");
  EXPECT_EQ(all.vars[1].name, "ABCDEFGHIJ");
}

// After a cut value or the tail every put is KALVO_ERR_STATE, before its
// arguments are looked at; an empty tail may still end a cut value.
TEST(ApiWrite, CutValueMustBeLastTailOnce) {
  std::string f;
  kalvo::testing::add_numeric(f, "N", 7.0);
  // Points into f, so f must not be changed while h is in use.
  const auto* h = reinterpret_cast<const unsigned char*>(f.data());
  // Tries every kind of put on a writer that takes no more. Several calls carry a second mistake
  // that would give another status on a fresh writer, which shows that the state is checked first.
  auto later_puts = [&](kalvo_writer* w) {
    std::string name11(11, 'A');
    const int statuses[] = {
        kalvo_put_raw(w, h, f.data() + 32, 8),
        kalvo_put_raw(w, h, f.data() + 32, 9),  // too long as well
        kalvo_put_logical(w, "L", 1),
        kalvo_put_text(w, name11.c_str(), "x", 1),  // a bad name as well
        kalvo_put_number(w, "N", 1, -1, 0),         // a bad width as well
        kalvo_put_date(w, nullptr, 1),              // no name as well
        kalvo_put_variables(w, f.data(), f.size()),
        kalvo_put_tail(w, "\x1a", 1),  // after a cut value, bytes would join it
    };
    for (int s : statuses) EXPECT_EQ(s, KALVO_ERR_STATE);
  };
  Writer x;
  // Only 3 of the 8 value bytes a number needs, so the variable counts as cut.
  ASSERT_EQ(kalvo_put_raw(x.w, h, f.data() + 32, 3), KALVO_OK);  // cut
  later_puts(x.w);
  EXPECT_EQ(kalvo_put_tail(x.w, "", 0), KALVO_OK);
  // Even an empty tail counts as the one tail, so a second is refused.
  EXPECT_EQ(kalvo_put_tail(x.w, "", 0), KALVO_ERR_STATE);
  later_puts(x.w);
  // The 32 header bytes and the 3 value bytes, with nothing added by the refused puts or the empty
  // tail.
  EXPECT_EQ(x.commit(), f.substr(0, 35));

  Writer y;
  ASSERT_EQ(kalvo_put_tail(y.w, "\x1a", 1), KALVO_OK);
  later_puts(y.w);
  // 40 bytes would also be too long for a tail, but the state error comes first.
  EXPECT_EQ(kalvo_put_tail(y.w, std::string(40, 'x').data(), 40), KALVO_ERR_STATE);
  EXPECT_EQ(y.commit(), "\x1a");
}

TEST(ApiWrite, FailingSinkFailsEveryLaterPutAndTheCommit) {
  Writer x;
  // Makes the sink refuse from its first write on; the empty sink.bytes at the end confirms that
  // it took nothing.
  x.sink.fail_at = 0;
  std::string big(65534, 'z');
  // The first block goes to the sink once it is full.
  int status = KALVO_OK;
  // Puts succeed while their bytes still fit in the block, so the number needed depends on the
  // block size. The limit of 10, some 655,000 bytes, ends the loop if the failure never shows.
  int puts = 0;
  while (status == KALVO_OK && puts < 10) {
    status = kalvo_put_text(x.w, "T", big.data(), big.size());
    ++puts;
  }
  EXPECT_EQ(status, KALVO_ERR_WRITE);
  // This put is tiny and valid by itself; it fails because the writer remembers the earlier
  // failure.
  EXPECT_EQ(kalvo_put_logical(x.w, "L", 1), KALVO_ERR_WRITE);
  EXPECT_EQ(kalvo_put_tail(x.w, "", 0), KALVO_ERR_WRITE);
  // The callback refused the bytes, not the operating system, so there is no errno value to
  // report.
  EXPECT_EQ(kalvo_writer_os_error(x.w), 0);
  EXPECT_EQ(kalvo_commit(x.w), KALVO_ERR_WRITE);
  // A failed commit ends the handle too, so the destructor must not abort it again.
  x.w = nullptr;
  EXPECT_TRUE(x.sink.bytes.empty());
}

TEST(ApiWrite, FailureAtTheLastBlockFailsTheCommit) {
  Writer x;
  x.sink.fail_at = 0;
  ASSERT_EQ(kalvo_put_logical(x.w, "L", 1), KALVO_OK);  // still in the block
  // The put succeeded because nothing had reached the sink yet. The commit hands over the last
  // block, so its status must be checked even when every put returned KALVO_OK.
  EXPECT_EQ(kalvo_commit(x.w), KALVO_ERR_WRITE);
  x.w = nullptr;
}

TEST(ApiWrite, AbortHandsOverNothingMore) {
  // A bare sink and handle instead of Writer, whose abort would come only after the check on the
  // sink.
  Sink sink;
  kalvo_writer* w;
  ASSERT_EQ(kalvo_create_callback(sink_write, &sink, &w), KALVO_OK);
  ASSERT_EQ(kalvo_put_logical(w, "L", 1), KALVO_OK);
  kalvo_abort(w);
  EXPECT_EQ(sink.writes, 0);
}

TEST(ApiWrite, RawCopyIsByteIdenticalOnGeneratedFiles) {
  std::string files[] = {kalvo::testing::example_sample(), kalvo::testing::example_alltypes(),
                         std::string(), std::string("\x1a")};
  for (const std::string& f : files) {
    // Copies every prefix, from empty to the whole file, so that the cut falls at each possible
    // place in headers, values and tail.
    for (std::size_t len = 0; len <= f.size(); ++len)
      ASSERT_EQ(kalvo_test::raw_copy(f.substr(0, len)), f.substr(0, len)) << len;
  }
  std::string big;
  for (int i = 0; i < 3000; ++i) {
    // Text lengths run from 0 to 299 and stored lengths from 1 to 300. Those above 255 need the
    // high length byte as well: 300 is 0x012C.
    kalvo::testing::add_character(big, "T", std::string(static_cast<std::size_t>(i % 300), 'q'),
                                  static_cast<std::uint16_t>(i % 300 + 1));
    kalvo::testing::add_numeric(big, "N", i);
  }
  big += '\x1a';
  EXPECT_EQ(kalvo_test::raw_copy(big), big);  // across many blocks
}

TEST(ApiWrite, RawCopyIsByteIdenticalOnRandomFiles) {
  // A fixed seed, so the round printed on a failure can be run again with the same bytes.
  std::mt19937 rng(17);
  for (int round = 0; round < 300; ++round) {
    std::string f(rng() % 2000, '\0');
    for (char& c : f) c = static_cast<char>(rng());
    // Mostly known types with small lengths, so that many variables follow.
    for (std::size_t at = 0; at + 32 <= f.size(); at += 40) {
      static const char kTypes[] = {'C', 'N', 'D', 'L', 'X'};
      f[at + 11] = static_cast<char>(kTypes[rng() % 5] | (rng() % 2 ? 0x80 : 0));
      // The high byte of a C's stored length; zero keeps the value to 255 bytes at most, so it
      // doesn't swallow the rest of the file.
      f[at + 17] = 0;
    }
    ASSERT_EQ(kalvo_test::raw_copy(f), f) << round;
  }
}

}  // namespace
