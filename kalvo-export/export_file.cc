#include "export_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "auto_page.h"
#include "export_chunks.h"
#include "export_walk.h"
#include "handle_source.h"
#include "kalvo.h"
#include "libkalvo_fe/files.h"
#include "libkalvo_fe/processors.h"
#include "libkalvo_fe/std_streams.h"
#include "second_read.h"

namespace kalvo {
namespace {

void print_line(const std::string& text) {
  std::string line = "kalvo-export: " + text + "\n";
  write_standard_error(line.data(), line.size());
}

// "variable 3 at byte 64 has the type letter 'X'": a printable letter in
// quotes, any other as 0xNN.
std::string odd_variable(const WalkState& st) {
  std::string letter;
  unsigned char c = st.odd_letter;
  if (c > 0x20 && c < 0x7F) {
    letter = std::string("'") + static_cast<char>(c) + "'";
  } else {
    const char* hex = "0123456789ABCDEF";
    letter = std::string("0x") + hex[c >> 4] + hex[c & 0xF];
  }
  return "variable " + std::to_string(st.odd_position) + " at byte " +
         std::to_string(st.odd_offset) + " has the type letter " + letter;
}

void print_strict_error(const std::string& title, const WalkState& st) {
  print_line(title + ": " + odd_variable(st) + "; the file is left out (--strict)");
}

void print_read_error(const std::string& title, const Source& s) {
  print_line(title + ": " + std::strerror(s.error != 0 ? s.error : EIO));
}

// What the first of two reads does: stop at an odd variable (strict),
// feed the guess (when not NULL).
struct FirstRead {
  bool strict;
  kalvo_guess* guess;
};

// Reads the source and copies every block read into the spool.
struct Tee {
  Source source;
  int spool;
  int error = 0;  // the first failure to write the copy
};

long tee_read(void* ctx, void* dst, std::size_t cap) {
  auto* t = static_cast<Tee*>(ctx);
  long n = read_handle(&t->source, dst, cap);
  if (n > 0 && t->error == 0)
    t->error = write_spool(t->spool, static_cast<unsigned char*>(dst), static_cast<std::size_t>(n));
  return t->error == 0 ? n : -1;
}

// read_ahead over what read gives; the reader's failure to start (no
// memory) is errno ENOMEM in *err.
bool check_source(kalvo_read_fn read, void* ctx, WalkState& st, const FirstRead& first, int* err) {
  kalvo_reader* r = nullptr;
  if (kalvo_open_callback(read, ctx, &r) != KALVO_OK) {
    *err = ENOMEM;
    return false;
  }
  bool odd = read_ahead(r, st, first.strict, first.guess) && first.strict;
  kalvo_close(r);
  return odd;
}

// --strict and --encoding=auto: reads the file whole. Returns the handle
// to export from (the file, back at its start, or the copy in *spool), or
// -1 after the message: the file has an odd variable (strict) or could not
// be read twice.
int read_whole_file(const std::string& title, int handle, int* spool, const FirstRead& first) {
  WalkState st;
  std::int64_t start = 0;
  int err = 0;
  if (can_read_again(handle, &start)) {
    Source source{handle};
    bool odd = check_source(read_handle, &source, st, first, &err);
    if (odd) {
      print_strict_error(title, st);
      return -1;
    }
    if (st.read_failed) {
      print_read_error(title, source);
      return -1;
    }
    if (err == 0 && (err = read_again_from(handle, start)) == 0) return handle;
  } else if ((*spool = open_spool()) >= 0) {
    Tee tee{{handle}, *spool};
    bool odd = check_source(tee_read, &tee, st, first, &err);
    if (odd) {
      print_strict_error(title, st);
      return -1;
    }
    if (st.read_failed && tee.error == 0) {
      print_read_error(title, tee.source);
      return -1;
    }
    if (err == 0) err = tee.error;
    if (err == 0 && (err = read_again_from(*spool, 0)) == 0) return *spool;
  } else {
    err = errno != 0 ? errno : EIO;
  }
  print_line(title + ": cannot read it twice for " +
             (first.strict ? "--strict" : "--encoding=auto") + ": " + std::strerror(err));
  return -1;
}

// The workers that export a file in chunks, or 0 to export it here: a
// regular file big enough to repay their start (whose reads never wait
// for another program), with processors for the reading thread and at
// least two workers.
unsigned chunk_workers(const Writer& w, int handle) {
  constexpr std::int64_t kChunkedMin = 1 << 20;
  constexpr unsigned kMaxWorkers = 4;
  if (!chunks_suit(w) || bytes_left(handle) < kChunkedMin) return 0;
  unsigned processors = usable_processors();
  if (processors < 3) return 0;
  return processors - 1 < kMaxWorkers ? processors - 1 : kMaxWorkers;
}

}  // namespace

int export_file(Writer& w, const std::string& title, int handle, bool strict, kalvo_guess* guess) {
  int spool = -1;
  FirstRead first{strict, guess};
  if (guess != nullptr) kalvo_guess_reset(guess);
  int source = strict || guess != nullptr ? read_whole_file(title, handle, &spool, first) : handle;
  if (source >= 0 && guess != nullptr && !use_guess(w, guess, title)) source = -1;
  int status = 0;
  kalvo_reader* r = nullptr;
  Source from{source};
  if (source >= 0 && kalvo_open_callback(read_handle, &from, &r) != KALVO_OK) {
    print_line(title + ": " + std::strerror(ENOMEM));
    source = -1;
  }
  if (source >= 0) {
    writer_begin_file(w, title);
    WalkState st;
    unsigned workers = chunk_workers(w, source);
    ChunkPool* pool = workers > 0 ? chunk_pool_start(w, workers) : nullptr;
    while (pool != nullptr ? walk_chunks(pool, w, read_handle, &from, st)
                           : walk_variables(r, w, st)) {
      if (strict) {
        // The file changed between the two reads.
        print_strict_error(title, st);
        status = 1;
        break;
      }
      print_line("warning: " + title + ": " + odd_variable(st) +
                 "; what follows may not be variables");
    }
    chunk_pool_stop(pool);
    // What was read before the failure has been exported; the file is not
    // whole, and the run says so.
    if (st.read_failed && w.out->error == 0) {
      print_read_error(title, from);
      status = 1;
    }
    writer_end_file(w);
    kalvo_close(r);
  } else {
    status = 1;
  }
  if (spool >= 0) close_memory_file(spool);
  return status;
}

}  // namespace kalvo
