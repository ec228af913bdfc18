// Inputs long enough to be read in several blocks: the same bytes and the
// same messages, with the same line numbers, as a short input gives; and
// what does not fit in a block refused, never read without end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "memfile_builder.h"
#include "run_import.h"

namespace kalvo {
namespace {

using namespace kalvo::testing;

// A file of n variables of every kind (about 40 bytes of jsonl each), with
// a few that no typed put writes, one text padded far past its length and
// one long text.
std::string long_file(int n) {
  std::string f;
  for (int i = 0; i < n; ++i) {
    std::string name = numbered("V", i);
    switch (i % 5) {
      case 0:
        add_character(f, name, numbered("text ", i), 12);
        break;
      case 1:
        add_numeric(f, name, i * 0.25 - 1000, 12, 2);
        break;
      case 2:
        add_date(f, name, 2440000 + i % 30000);
        break;
      case 3:
        add_logical(f, name, i % 2);
        break;
      default:
        add_numeric(f, i % 7 == 0 ? numbered("v", i) : name, -i, 20, 0);
    }
    if (i == n / 3) add_character(f, "PADDED", "short", 65534);
    // Its line is too long for a worker: the importer reads it itself.
    if (i == n / 2) add_character(f, "LONG", std::string(40000, 'l'), 40001);
  }
  return f + "\x1a";
}

TEST(ImportLongInput, AcrossBlocksComesBackByteForByte) {
  const std::string original = long_file(120000);  // about 11 MiB of jsonl
  for (const char* format : {"jsonl", "json", "csv"}) {
    for (bool raw : {true, false}) {
      SCOPED_TRACE(std::string(format) + (raw ? " raw" : " plain"));
      TempDir dir;
      dir.put("X.MEM", original);
      RunOptions to_file;
      to_file.stdout_to = StdoutTo::kFile;
      to_file.stdout_file = dir.str() + "/x.jsonl";
      std::vector<std::string> args = {std::string("--format=") + format, "X.MEM"};
      if (raw) args.insert(args.begin(), "--raw");
      ASSERT_EQ(run_export(dir.str(), args, to_file).status, 0);
      RunResult i = run_import(dir.str(), {"-o", "Y.MEM", "x.jsonl"});
      ASSERT_EQ(i.status, 0) << i.err;
      expect_came_back(dir, raw, original);
    }
  }
}

// A line, a row or a variable's object longer than the 2 MiB block is
// refused; a json document that does not begin as the export's is refused
// at its first byte, even one that never ends.
TEST(ImportLongInput, WhatDoesNotFitABlockIsRefused) {
  const std::string text(2 * 1024 * 1024, 'x');
  const std::string jsonl =
      "{\"file\":\"A\",\"name\":\"T\",\"type\":\"C\",\"value\":\"" + text + "\"}\n";
  const struct {
    const char* format;
    std::string input;
    std::string message;
  } cases[] = {
      {"jsonl", jsonl, "in:1:1: line longer than 2097152 bytes"},
      {"csv", "name,type,value\nT,C," + text + "\n", "in:2: row longer than 2097152 bytes"},
      {
          "json",
          "[{\"file\":\"A\",\"variables\":[\n" + jsonl.substr(0, jsonl.size() - 1) + "]}]",
          "in:2:",
      },
      {"json", "{" + text, "in:1:1: not an array of files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    TempDir dir;
    dir.put("in", c.input);
    RunOptions limited;
    limited.timeout_seconds = 20;
    RunResult r =
        run_import(dir.str(), {std::string("-f") + c.format, "-o", "Y.MEM", "in"}, limited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.find("kalvo-import: " + c.message), 0u) << r.err.substr(0, 200);
    EXPECT_EQ(read_bytes(dir.str() + "/Y.MEM"), "<none>");
  }
#ifndef _WIN32
  // Zero bytes for ever: refused at the first.
  TempDir dir;
  RunOptions limited;
  limited.timeout_seconds = 10;
  RunResult r = run_import(dir.str(), {"-f", "json", "-o", "Y.MEM", "/dev/zero"}, limited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("kalvo-import: /dev/zero:1:1: not an array of files"), 0u) << r.err;
#endif
}

std::string number_line(int i) {
  std::string s = numbered("{\"file\":\"A.MEM\",\"name\":\"N", i);
  s += "\",\"type\":\"N\",\"width\":10,\"decimals\":2,\"value\":" + std::to_string(i) + "}\n";
  return s;
}

// n lines before the bad one: records, with a blank line now and then.
std::string good_lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += i % 1000 == 0 ? std::string(" \r\n") : number_line(i);
  return s;
}

TEST(ImportLongInput, ErrorsFarIntoJsonlNameTheirLine) {
  struct Case {
    const char* what;
    std::string line;  // the bad line, or lines
    std::string message;
    int bad_at = 1;     // the bad line's place in line
    bool last = false;  // no lines after it: the last of the input's last block
  };
  const std::string tail =
      "{\"file\":\"A.MEM\",\"name\":\"T\",\"type\":\"L\",\"value\":true,\"tail\":\"1a\"}\n";
  const std::string early = ":1: JSON document ended early in the middle of an object or array.";
  const Case cases[] = {
      {"malformed", "{\"file\":\"A.MEM\",\"name\":\n", early},
      {"two objects on a line", "{\"file\":\"A.MEM\"} {\"file\":\"A.MEM\"}\n",
       ":18: content after the object"},
      {"an object over two lines", "{\"file\":\"A.MEM\",\n\"name\":\"X\"}\n", early},
      {"not an object", "[1]\n", ":1: a line is not an object"},
      // Errors of the bytes themselves, which stop the reading of all the
      // lines around them at once.
      {"invalid UTF-8", "{\"file\":\"A.MEM\",\"name\":\"\xff\"}\n",
       ":1: The input is not valid UTF-8"},
      {"a string never closed", "{\"file\":\"A.MEM\",\"name\":\"X}\n",
       ":1: A string is opened, but never closed."},
      {"a variable that does not build",
       "{\"file\":\"A.MEM\",\"name\":\"D\",\"type\":\"D\",\"value\":\"2023-02-30\"}\n",
       ":1: variable D: bad date '2023-02-30'"},
      {"a record after its file's tail", tail + number_line(7),
       ":1: variable N7: a record after its file's tail", 2},
      {"the same at the end", tail + number_line(7),
       ":1: variable N7: a record after its file's tail", 2, true},
  };
  // About 100 KiB, a block of two windows of lines; about 5 MiB, several
  // blocks.
  for (int before : {1000, 60000}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " after " + std::to_string(before));
      std::string line = std::to_string(before + c.bad_at);
      TempDir dir;
      dir.put("in.jsonl", good_lines(before) + c.line + (c.last ? "" : good_lines(before / 20)));
      RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "in.jsonl"});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "kalvo-import: in.jsonl:" + line + c.message + "\n");
      EXPECT_EQ(read_bytes(dir.str() + "/OUT.MEM"), "<none>");
    }
  }
}

// Every change of file begins a new one, at the edge of a block as
// anywhere else: -o counts them all, in jsonl and in csv.
TEST(ImportLongInput, FilesChangingThroughoutAreAllCounted) {
  for (bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "csv" : "jsonl");
    std::string input = csv ? "file,name,type,width,decimals,value\n" : "";
    int files = 0;
    for (int i = 0; i < 60000; ++i) {
      // Runs of 1 to 13 records.
      if (i % 14 == 0 || i % 14 == (i / 14) % 13 + 1) ++files;
      std::string line =
          csv ? numbered("A.MEM,N", i) + ",N,10,2," + std::to_string(i) + "\n" : number_line(i);
      if (files % 2 == 0) line.replace(line.find("A.MEM"), 5, "B.MEM");
      input += line;
    }
    TempDir dir;
    dir.put("in", input);
    RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "in"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kalvo-import: the input holds " + std::to_string(files) +
                         " files; -o takes one (name a folder with --directory)\n");
  }
}

// A CR LF row whose quoted last field closes on the block's last byte, the
// CR, with its LF the first of the next.
TEST(ImportLongInput, CrLfRowSplitBetweenItsCrAndLfAtTheBlocksEnd) {
  const std::size_t block = 2 * 1024 * 1024;
  std::string input = "name,type,value\r\n";
  int rows = 0;
  while (input.size() + 100 < block) input += numbered("V", rows++) + ",C,\"text\"\r\n";
  // The last row before the edge: padded so that its CR is byte block - 1.
  std::string head = numbered("V", rows++) + ",C,\"";
  std::size_t pad = block - 1 - input.size() - head.size() - 1;
  input += head + std::string(pad, 'p') + "\"\r\n" + numbered("V", rows++) + ",C,\"last\"\r\n";
  ASSERT_EQ(input[block - 1], '\r');
  ASSERT_EQ(input[block], '\n');
  TempDir dir;
  dir.put("in.csv", input);
  RunResult r = run_import(dir.str(), {"-o", "OUT.MEM", "in.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string body = listing_body(dir.str(), "OUT.MEM");
  EXPECT_EQ(static_cast<int>(std::count(body.begin(), body.end(), '\n')), rows);
  EXPECT_NE(body.find(std::string(pad, 'p')), std::string::npos);
  EXPECT_EQ(body.substr(body.size() - 5), "last\n");
}

}  // namespace
}  // namespace kalvo
