#include "libkalvo_fe/long_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kalvo {
namespace {

enum Key { kRaw, kRawBytes, kName, kQuiet, kStop, kBad };

// "raw" is a prefix of "raw-bytes": typed in full it is raw, not ambiguous.
constexpr LongOption kTable[] = {
    {"raw", 'r', kRaw, false},     {"raw-bytes", 0, kRawBytes, false}, {"name", 'n', kName, true},
    {"quiet", 'q', kQuiet, false}, {"stop", 's', kStop, false},        {"bad", 'b', kBad, false},
};

// Logs each option the handler is given as "key" or "key=value".
OptionStep log_option(void* ctx, int key, const std::string& value, std::string& problem) {
  auto& log = *static_cast<std::string*>(ctx);
  if (!log.empty()) log += ' ';
  log += std::to_string(key);
  if (key == kName) log.append("=").append(value);
  if (key == kBad) problem = "the handler's problem";
  return key == kStop ? OptionStep::kStop : key == kBad ? OptionStep::kBad : OptionStep::kGoOn;
}

using V = std::vector<std::string>;

TEST(LongOptions, ReaderTable) {
  const struct {
    V words;
    std::string log;  // the options handled, in order
    V operands;
    std::string problem;
  } cases[] = {
      {{"--raw"}, "0", {}, ""},  // a full name wins over the longer one it starts
      {{"--raw-"}, "1", {}, ""},
      {{"--ra"}, "", {}, "option '--ra' is ambiguous"},
      {{"--ra=1"}, "", {}, "option '--ra' is ambiguous"},
      {{"--nope=1"}, "", {}, "unrecognized option '--nope'"},
      {{"--=1"}, "", {}, "unrecognized option '--'"},
      {{"--na=a=b", "--name", "--raw"}, "2=a=b 2=--raw", {}, ""},  // a value as it stands
      {{"--name="}, "2=", {}, ""},
      {{"--name"}, "", {}, "option '--name' requires an argument"},
      {{"--quiet=no"}, "", {}, "option '--quiet' doesn't allow an argument"},
      {{"-rq", "-rqnX", "-rn", "-q"}, "0 3 0 3 2=X 0 2=-q", {}, ""},  // clustered
      {{"-n"}, "", {}, "option requires an argument -- 'n'"},
      {{"-rx"}, "0", {}, "invalid option -- 'x'"},
      {{"-rsq", "--bad"}, "0 4", {}, ""},  // a stop in a cluster ends the reading
      {{"--stop", "--nope"}, "4", {}, ""},
      {{"-qbr", "-r"}, "3 5", {}, "the handler's problem"},
      {{"a", "-", "-q", "--", "-r", "--", "b"}, "3", {"a", "-", "-r", "--", "b"}, ""},
  };
  for (const auto& c : cases) {
    std::vector<Word> words;
    for (const std::string& w : c.words) words.push_back({w});
    std::string log;
    std::vector<Word> operands;
    std::string problem = parse_long_options(words, kTable, sizeof kTable / sizeof kTable[0],
                                             log_option, &log, operands);
    V texts;
    for (const Word& w : operands) texts.push_back(w.text);
    EXPECT_EQ(problem, c.problem) << c.words[0];
    EXPECT_EQ(log, c.log) << c.words[0];
    EXPECT_EQ(texts, c.operands) << c.words[0];
  }
}

}  // namespace
}  // namespace kalvo
