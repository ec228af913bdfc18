// kalvo_put_variables: a run of a file's variables taken whole, as
// kalvo_put_raw takes them one at a time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_test_util.h"
#include "kalvo.h"
#include "memfile_builder.h"

namespace {

using kalvo_test::Sink;
using kalvo_test::sink_write;

// A file of every kind (odd type letters and long texts too) and enough
// variables to fill several of the writer's blocks.
std::string variables() {
  std::string f = kalvo::testing::example_alltypes();
  for (int i = 0; i < 3000; ++i) {
    kalvo::testing::add_character(f, "T", std::string(static_cast<std::size_t>(i % 300), 'q'),
                                  static_cast<std::uint16_t>(i % 300 + 1));
    kalvo::testing::add_numeric(f, "N", i);
  }
  return f;
}

// The bytes that come out of putting f's first `len` bytes in runs of the
// given sizes (the last run takes the rest), and the status of each put.
std::string put_runs(const std::string& f, std::size_t len, std::size_t run,
                     std::vector<int>* statuses) {
  Sink sink;
  kalvo_writer* w = nullptr;
  EXPECT_EQ(kalvo_create_callback(sink_write, &sink, &w), KALVO_OK);
  // Runs end at variable boundaries: walk the file with the reader.
  kalvo_reader* r = nullptr;
  EXPECT_EQ(kalvo_open_memory(f.data(), len, &r), KALVO_OK);
  std::size_t begin = 0, at = 0, in_run = 0;
  const kalvo_var* v;
  while (kalvo_next(r, &v) == KALVO_OK) {
    std::size_t n;
    kalvo_var_value(v, &n);
    at += 32 + n;
    if (++in_run == run) {
      statuses->push_back(kalvo_put_variables(w, f.data() + begin, at - begin));
      begin = at;
      in_run = 0;
    }
  }
  kalvo_close(r);
  statuses->push_back(kalvo_put_variables(w, f.data() + begin, len - begin));
  EXPECT_EQ(kalvo_commit(w), KALVO_OK);
  return sink.bytes;
}

TEST(ApiPutVariables, RunsOfAnySizeGiveTheBytesBack) {
  std::string f = variables();
  for (std::size_t run : {1, 7, 1000, 100000}) {
    std::vector<int> statuses;
    EXPECT_EQ(put_runs(f, f.size(), run, &statuses), f) << run;
    for (int s : statuses) EXPECT_EQ(s, KALVO_OK) << run;
  }
}

TEST(ApiPutVariables, CutValueOnlyLastAndHeaderCutRefused) {
  std::string f;
  kalvo::testing::add_numeric(f, "N", 7.0);
  kalvo::testing::add_character(f, "C", "abc", 4);
  struct Case {
    std::size_t len;
    int status;  // of the put
    bool cut;    // whether the writer takes nothing more
  };
  const Case cases[] = {
      {0, KALVO_OK, false},         {40, KALVO_OK, false},  // whole variables
      {35, KALVO_OK, true},         {74, KALVO_OK, true},   // a cut value last
      {72, KALVO_OK, true},                                 // a header without its value
      {20, KALVO_ERR_VALUE, false},                         // a header cut short
      {60, KALVO_ERR_VALUE, false},
  };
  for (const Case& c : cases) {
    Sink sink;
    kalvo_writer* w = nullptr;
    ASSERT_EQ(kalvo_create_callback(sink_write, &sink, &w), KALVO_OK);
    EXPECT_EQ(kalvo_put_variables(w, f.data(), c.len), c.status) << c.len;
    EXPECT_EQ(kalvo_put_logical(w, "L", 1), c.cut ? KALVO_ERR_STATE : KALVO_OK) << c.len;
    ASSERT_EQ(kalvo_commit(w), KALVO_OK);
    std::string want = c.status == KALVO_OK ? f.substr(0, c.len) : "";
    EXPECT_EQ(sink.bytes.substr(0, want.size()), want) << c.len;
    EXPECT_EQ(sink.bytes.size(), want.size() + (c.cut ? 0 : 33)) << c.len;
  }
}

TEST(ApiPutVariables, RefusedWhereAPutIs) {
  std::string f;
  kalvo::testing::add_logical(f, "L", 1);
  EXPECT_EQ(kalvo_put_variables(nullptr, f.data(), f.size()), KALVO_ERR_ARGUMENT);
  Sink sink;
  kalvo_writer* w = nullptr;
  ASSERT_EQ(kalvo_create_callback(sink_write, &sink, &w), KALVO_OK);
  EXPECT_EQ(kalvo_put_variables(w, nullptr, 1), KALVO_ERR_ARGUMENT);
  EXPECT_EQ(kalvo_put_variables(w, nullptr, 0), KALVO_OK);
  ASSERT_EQ(kalvo_put_tail(w, "\x1a", 1), KALVO_OK);
  EXPECT_EQ(kalvo_put_variables(w, f.data(), f.size()), KALVO_ERR_STATE);
  ASSERT_EQ(kalvo_commit(w), KALVO_OK);
  EXPECT_EQ(sink.bytes, "\x1a");

  // A failed sink fails it as every put.
  Sink failing;
  failing.fail_at = 0;
  ASSERT_EQ(kalvo_create_callback(sink_write, &failing, &w), KALVO_OK);
  std::string big = variables();
  EXPECT_EQ(kalvo_put_variables(w, big.data(), big.size()), KALVO_ERR_WRITE);
  EXPECT_EQ(kalvo_put_variables(w, f.data(), f.size()), KALVO_ERR_WRITE);
  kalvo_abort(w);
}

}  // namespace
