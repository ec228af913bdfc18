// What a reader tells of the file besides the variables: each one's index
// and byte offset, across the edges of its 64 KiB blocks and at a cut
// value, where the stateless sizes of kalvo_value_size find them too; and
// whether the file looks like no memory file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kalvo.h"
#include "memfile_builder.h"

namespace {

using kalvo::testing::add_character;
using kalvo::testing::add_date;
using kalvo::testing::add_header;
using kalvo::testing::add_logical;
using kalvo::testing::add_numeric;

// Hands out the bytes step at a time.
struct Steps {
  const std::string* data;
  std::size_t step;
  std::size_t pos = 0;
};

long read_steps(void* ctx, void* buf, std::size_t size) {
  auto* s = static_cast<Steps*>(ctx);
  std::size_t n = s->data->size() - s->pos;
  if (n > size) n = size;
  if (n > s->step) n = s->step;
  std::memcpy(buf, s->data->data() + s->pos, n);
  s->pos += n;
  return static_cast<long>(n);
}

struct Place {
  unsigned long long index;
  unsigned long long offset;
};

// The index and offset of every variable that r gives; closes r.
std::vector<Place> places(kalvo_reader* r) {
  std::vector<Place> got;
  const kalvo_var* v;
  while (kalvo_next(r, &v) == KALVO_OK) got.push_back({kalvo_var_index(v), kalvo_var_offset(v)});
  kalvo_close(r);
  return got;
}

// Variables of every size, so that headers and values of each kind lie
// across the 64 KiB edges of the blocks (values of up to 65,535 bytes
// cross one or two), ending in a text cut short. *starts receives where
// each header begins.
std::string varied_file(std::vector<unsigned long long>* starts) {
  std::string f;
  for (int i = 0; i < 3000; ++i) {
    starts->push_back(f.size());
    std::string name = kalvo::testing::numbered("V", static_cast<std::size_t>(i));
    switch (i % 6) {
      case 0: {
        std::size_t n = i % 250 == 0 ? 65534 : static_cast<std::size_t>(i * 37 % 301);
        add_character(f, name, std::string(n, 'a'), static_cast<std::uint16_t>(n + 1));
        break;
      }
      case 1:
        add_numeric(f, name, i * 0.5);
        break;
      case 2:
        add_date(f, name, 2440000.0 + i);
        break;
      case 3:
        add_logical(f, name, 1);
        break;
      case 4:
        add_header(f, name, 'X', 7, 7);  // no value
        break;
      default:
        add_character(f, name, "", 0);  // a stored length of 0: no value either
        break;
    }
  }
  starts->push_back(f.size());
  add_header(f, "CUT", 'C', 200, 0);
  f += "short";
  return f;
}

TEST(ApiFacts, IndexAndOffsetOfEveryVariableFromEverySource) {
  std::vector<unsigned long long> starts;
  const std::string f = varied_file(&starts);
  ASSERT_GT(f.size(), 6u * 65536);
  std::vector<kalvo_reader*> readers;
  kalvo_reader* r = nullptr;
  ASSERT_EQ(kalvo_open_memory(f.data(), f.size(), &r), KALVO_OK);
  readers.push_back(r);
  // Steps of one byte gather every header and value; of 31 and 33 the
  // headers start at every distance from the block's edge.
  std::vector<Steps> sources;
  for (std::size_t step : {std::size_t{1}, std::size_t{31}, std::size_t{33}, std::size_t{65536}})
    sources.push_back({&f, step});
  for (Steps& s : sources) {
    ASSERT_EQ(kalvo_open_callback(read_steps, &s, &r), KALVO_OK);
    readers.push_back(r);
  }
  for (kalvo_reader* reader : readers) {
    std::vector<Place> got = places(reader);
    ASSERT_EQ(got.size(), starts.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].index, i);
      ASSERT_EQ(got[i].offset, starts[i]) << "variable " << i;
    }
  }
}

TEST(ApiFacts, StatelessSizesFindTheReadersBoundaries) {
  std::vector<unsigned long long> starts;
  const std::string f = varied_file(&starts);
  // Header to header by kalvo_value_size, up to the value cut short.
  const auto* bytes = reinterpret_cast<const unsigned char*>(f.data());
  std::vector<unsigned long long> found;
  std::size_t at = 0;
  while (f.size() - at >= KALVO_HEADER_SIZE) {
    found.push_back(at);
    std::size_t size = KALVO_HEADER_SIZE + kalvo_value_size(bytes + at);
    if (f.size() - at < size) break;
    at += size;
  }
  EXPECT_EQ(found, starts);
  // And a piece cut at a boundary reads as the variables it holds.
  const std::size_t from = starts[1000], to = starts[2000];
  kalvo_reader* r = nullptr;
  ASSERT_EQ(kalvo_open_memory(bytes + from, to - from, &r), KALVO_OK);
  std::vector<Place> got = places(r);
  ASSERT_EQ(got.size(), 1000u);
  EXPECT_EQ(got.back().offset, starts[1999] - from);
}

struct Suspect {
  int reason;
  unsigned long long index, offset;
};

// kalvo_suspect after each variable of bytes, and once more at the end.
std::vector<Suspect> suspect_after_each(const std::string& bytes) {
  std::vector<Suspect> seen;
  kalvo_reader* r = nullptr;
  if (kalvo_open_memory(bytes.data(), bytes.size(), &r) != KALVO_OK) return seen;
  const kalvo_var* v;
  int status;
  do {
    status = kalvo_next(r, &v);
    Suspect s{};
    s.reason = kalvo_suspect(r, &s.index, &s.offset);
    seen.push_back(s);
  } while (status == KALVO_OK);
  kalvo_close(r);
  return seen;
}

TEST(ApiFacts, AFileOfOtherBytesIsSuspectFromItsFirstVariable) {
  // The start of a gzip file (of examples/SAMPLE.MEM), and a text.
  static const unsigned char kGzip[] = {
      0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0x0b, 0xf1, 0x0f, 0x71,
      0xf4, 0x61, 0xe0, 0xce, 0xf3, 0x5d, 0xd0, 0x7e, 0xee, 0xe7, 0x1d, 0x63, 0x31, 0x2e,
      0xa6, 0xf5, 0x4d, 0x0f, 0x8f, 0xdc, 0xb6, 0x93, 0x2d, 0x08, 0x5f, 0xd5, 0xf9, 0xe6,
      0xb0, 0xda, 0xd9, 0x33, 0x40, 0x70, 0x27, 0xce, 0xc1, 0x39, 0x34, 0x38, 0xc4, 0xcf};
  const std::string gzip(reinterpret_cast<const char*>(kGzip), sizeof kGzip);
  const std::string text =
      "Hello, world: these are the notes of a meeting, kept as a plain text file.\n";
  for (const std::string& bytes : {gzip, text}) {
    std::vector<Suspect> seen = suspect_after_each(bytes);
    ASSERT_GE(seen.size(), 2u);
    for (const Suspect& s : seen) {
      EXPECT_EQ(s.reason, KALVO_SUSPECT_TYPE);
      EXPECT_EQ(s.index, 0u);
      EXPECT_EQ(s.offset, 0u);
    }
  }
}

TEST(ApiFacts, SuspectFromTheFirstOddVariableOn) {
  std::string f;
  add_numeric(f, "A", 1.0);
  add_character(f, "EMPTY", "", 0);  // no value, yet a known letter
  add_character(f, "B", "text", 5);
  std::size_t odd = f.size();
  add_header(f, "ODD", 'Q', 1, 1);
  add_header(f, "ODDER", 0, 0, 0);  // later ones change nothing
  add_logical(f, "C", 1);
  f += "\x1a";
  std::vector<Suspect> seen = suspect_after_each(f);
  ASSERT_EQ(seen.size(), 7u);  // six variables, then the end
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (i < 3) {
      EXPECT_EQ(seen[i].reason, 0) << i;
      EXPECT_EQ(seen[i].index, 0u);
      EXPECT_EQ(seen[i].offset, 0u);
    } else {
      EXPECT_EQ(seen[i].reason, KALVO_SUSPECT_TYPE) << i;
      EXPECT_EQ(seen[i].index, 3u) << i;
      EXPECT_EQ(seen[i].offset, odd) << i;
    }
  }
  // A file of known letters only, a cut value included, never is.
  std::string clean;
  add_character(clean, "T", "x", 2);
  add_date(clean, "D", 2440000.0);
  add_logical(clean, "L", 0);
  add_header(clean, "CUT", 'N', 1, 0);
  clean += "abc";
  for (const Suspect& s : suspect_after_each(clean)) EXPECT_EQ(s.reason, 0);
  EXPECT_EQ(kalvo_suspect(nullptr, nullptr, nullptr), 0);
}

}  // namespace
