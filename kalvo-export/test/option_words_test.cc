// Which words of kalvo-export's command line are options, which their
// values and which files, read without running the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace kalvo {
namespace {

using V = std::vector<std::string>;

Options parse(const V& texts) {
  std::vector<Word> words;
  for (const std::string& t : texts) words.push_back({t});
  return parse_options(words);
}

V file_texts(const Options& o) {
  V texts;
  for (const Word& w : o.files) texts.push_back(w.text);
  return texts;
}

// A value is the rest of its word after the first '=' or after the letter,
// or else the whole next word, whatever it starts with; after "--" every
// word is a file, "--" too.
TEST(OptionWords, ValuesAndFilesAreTakenAsTheyStand) {
  const struct {
    V args;
    std::string null_text, output, encoding;
    V files;
  } cases[] = {
      {{"--null=a=b", "x"}, "a=b", "", "CP437", {"x"}},
      {{"--null", "-", "x"}, "-", "", "CP437", {"x"}},
      {{"--null", "--", "x"}, "--", "", "CP437", {"x"}},
      {{"-o", "-x", "-e", "--help", "x"}, "", "-x", "--help", {"x"}},
      {{"-o-", "--output", "-h", "x"}, "", "-h", "CP437", {"x"}},
      {{"x", "--", "--", "-o", "y"}, "", "", "CP437", {"x", "--", "-o", "y"}},
      {{"-", "--nu=", "-"}, "", "", "CP437", {"-", "-"}},
  };
  for (const auto& c : cases) {
    Options o = parse(c.args);
    EXPECT_EQ(o.action, Action::kExport) << c.args[0] << " " << o.problem;
    EXPECT_EQ(o.null_text, c.null_text) << c.args[0];
    EXPECT_EQ(o.output, c.output) << c.args[0];
    EXPECT_EQ(o.encoding, c.encoding) << c.args[0];
    EXPECT_EQ(file_texts(o), c.files) << c.args[0];
  }
}

// The first --help, --version or problem met decides, in a cluster of
// short options too; what follows it is not read, nor are the checks that
// need every option made.
TEST(OptionWords, FirstHelpVersionOrProblemMetDecides) {
  const struct {
    V args;
    Action action;
    std::string problem;
  } cases[] = {
      {{"-h", "--bad"}, Action::kHelp, ""},
      {{"-hx"}, Action::kHelp, ""},
      {{"-Vh"}, Action::kVersion, ""},
      {{"--version", "--help"}, Action::kVersion, ""},
      {{"-hfxml"}, Action::kHelp, ""},
      {{"--drop-table", "--no-create", "--help"}, Action::kHelp, ""},
      {{"-fxml", "-h"}, Action::kUsageError, "unknown format 'xml' (json, jsonl, csv, tsv or sql)"},
      {{"--frob=1", "-h"}, Action::kUsageError, "unrecognized option '--frob'"},
      {{"--no=1", "a"}, Action::kUsageError, "option '--no' is ambiguous"},
      {{"---", "a"}, Action::kUsageError, "unrecognized option '---'"},
      {{"a", "-t"}, Action::kUsageError, "option requires an argument -- 't'"},
      {{"-Vx", "-fh"}, Action::kVersion, ""},
  };
  for (const auto& c : cases) {
    Options o = parse(c.args);
    EXPECT_EQ(o.action, c.action) << c.args[0];
    EXPECT_EQ(o.problem, c.problem) << c.args[0];
  }
}

}  // namespace
}  // namespace kalvo
