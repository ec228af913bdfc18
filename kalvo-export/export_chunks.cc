#include "export_chunks.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "chunk_cut.h"
#include "variable.h"

namespace kalvo {

struct ChunkPool {
  Writer model;  // what each worker writes as, from the file's start
  std::unique_ptr<Chunk[]> chunks;
  std::size_t slots = 0;
  // Chunks by number: filled and queued, taken by a worker, handed to the
  // output. Chunk n is in slot n % slots.
  std::atomic<std::uint64_t> filled{0};
  std::atomic<std::uint64_t> taken{0};
  std::uint64_t written = 0;
  std::atomic<bool> quit{false};
  // Waiting: a thread with nothing to do looks again for a while before it
  // sleeps, and is woken only when it sleeps: a wake-up costs far more
  // than a chunk's turn.
  std::mutex mutex;
  std::condition_variable work;      // a chunk was queued, or quit
  std::condition_variable finished;  // a chunk was written
  std::atomic<unsigned> sleepers{0};
  std::atomic<bool> main_sleeping{false};
  std::vector<std::thread> threads;
  Cutter cutter;
};

namespace {

// A slot of chunks per worker, and two more: one being filled while
// another waits to be handed on.
constexpr unsigned kSpareSlots = 2;
// The looks of a waiting thread before it sleeps: a fraction of a
// millisecond.
constexpr int kSpins = 100000;

int append(void* ctx, const char* data, std::size_t n) {
  try {
    static_cast<std::string*>(ctx)->append(data, n);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  }
  return 0;
}

// Writes the records of c as m writes them, into c.out.
// Flattened as walk_variables is, for the same reason.
[[gnu::flatten]] void write_chunk(Writer& m, char* block, std::size_t block_size, Chunk& c) {
  TextOut t;
  c.out.clear();
  out_init(t, append, &c.out, block, block_size);
  m.out = &t;
  // As though the file's variables before it had been written.
  m.variables = c.first;
  m.batch_rows = c.batch_rows;
  m.batch_text = c.batch_text;
  std::size_t position = c.first;
  kalvo_reader* r = nullptr;
  if (kalvo_open_memory(c.in.get(), c.len, &r) != KALVO_OK) {
    c.error = ENOMEM;
    return;
  }
  Variable v;
  const kalvo_var* kv = nullptr;
  while (kalvo_next(r, &kv) == KALVO_OK) {
    v.position = ++position;
    type_variable(kv, false, v);
    writer_variable(m, v);
  }
  // The last chunk ends in the file's tail, if any, which only --raw
  // writes.
  kalvo_close(r);
  out_flush(t);
  c.error = t.error;
  c.count = position - c.first;
  c.batch_rows = m.batch_rows;
  c.batch_text = m.batch_text;
}

// Takes the next chunk queued, waiting for one; false once told to quit.
bool take_chunk(ChunkPool* p, std::uint64_t* n) {
  for (int spin = 0;; ++spin) {
    if (p->quit.load()) return false;
    std::uint64_t t = p->taken.load();
    if (t < p->filled.load()) {
      if (p->taken.compare_exchange_weak(t, t + 1)) {
        *n = t;
        return true;
      }
      continue;
    }
    if (spin < kSpins) continue;
    std::unique_lock<std::mutex> lock(p->mutex);
    p->sleepers.fetch_add(1);
    p->work.wait(lock, [&] { return p->quit.load() || p->taken.load() < p->filled.load(); });
    p->sleepers.fetch_sub(1);
    spin = 0;
  }
}

void run(ChunkPool* p) {
  // The worker's writer (a few KiB, kept off the stack) and output block.
  std::unique_ptr<Writer> m;
  try {
    m.reset(new Writer(p->model));
  } catch (const std::bad_alloc&) {
  }
  constexpr std::size_t kBlock = 64 * 1024;
  std::unique_ptr<char[]> block(new (std::nothrow) char[kBlock]);
  std::uint64_t n = 0;
  while (take_chunk(p, &n)) {
    Chunk& c = p->chunks[n % p->slots];
    c.error = 0;
    if (m && block) {
      write_chunk(*m, block.get(), kBlock, c);
    } else {
      c.error = ENOMEM;
    }
    c.done.store(true);
    if (p->main_sleeping.load()) {
      std::lock_guard<std::mutex> lock(p->mutex);
      p->finished.notify_one();
    }
  }
}

// Waits until c has been written.
void wait_for(ChunkPool* p, const Chunk& c) {
  for (int spin = 0; !c.done.load(); ++spin) {
    if (spin < kSpins) continue;
    std::unique_lock<std::mutex> lock(p->mutex);
    p->main_sleeping.store(true);
    p->finished.wait(lock, [&] { return c.done.load(); });
    p->main_sleeping.store(false);
    return;
  }
}

// Hands bytes to o's sink after what o holds, without a copy.
void pass_on(TextOut& o, const std::string& bytes) {
  if (!out_flush(o) || bytes.empty()) return;
  o.error = o.write(o.ctx, bytes.data(), bytes.size());
}

}  // namespace

bool chunks_suit(const Writer& w) { return w.patterns.empty() && !w.raw; }

ChunkPool* chunk_pool_start(const Writer& w, unsigned workers) {
  auto* p = new (std::nothrow) ChunkPool;
  if (p == nullptr) return nullptr;
  p->model = w;
  // An INSERT statement may go on from the file before.
  p->cutter.batch_rows = w.batch_rows;
  p->cutter.batch_text = w.batch_text;
  p->slots = workers + kSpareSlots;
  p->chunks.reset(new (std::nothrow) Chunk[p->slots]);
  bool ok = static_cast<bool>(p->chunks);
  for (std::size_t i = 0; ok && i < p->slots; ++i) {
    // Not value-initialized: a chunk's pages are touched only when used.
    p->chunks[i].in.reset(new (std::nothrow) unsigned char[kChunkCap]);
    ok = static_cast<bool>(p->chunks[i].in);
  }
  try {
    for (unsigned i = 0; ok && i < workers; ++i) p->threads.emplace_back(run, p);
  } catch (const std::system_error&) {
    // Fewer workers than asked for still work.
  }
  if (!ok || p->threads.empty()) {
    chunk_pool_stop(p);
    return nullptr;
  }
  return p;
}

bool walk_chunks(ChunkPool* p, Writer& w, kalvo_read_fn read, void* ctx, WalkState& st) {
  Cutter& k = p->cutter;
  k.read = read;
  k.ctx = ctx;
  k.sql_batches = w.format == Format::kSql && w.how.dialect != SqlDialect::kPostgresql;
  // Nothing more is read once output has failed.
  while (w.out->error == 0) {
    if (!k.cut_done && p->filled - p->written < p->slots) {
      Chunk& c = p->chunks[p->filled % p->slots];
      cut_chunk(k, c);
      c.done.store(false);
      p->filled.fetch_add(1);
      if (p->sleepers.load() > 0) {
        std::lock_guard<std::mutex> lock(p->mutex);
        p->work.notify_one();
      }
      continue;
    }
    if (p->written == p->filled) return false;
    Chunk& c = p->chunks[p->written % p->slots];
    wait_for(p, c);
    ++p->written;
    if (c.error != 0) {
      // Records that could not be kept cannot be written: the output fails.
      out_flush(*w.out);
      w.out->error = c.error;
      return false;
    }
    pass_on(*w.out, c.out);
    // w and st as the walk leaves them after the chunk's last variable.
    st.position = c.first + c.count;
    w.variables = st.position;
    set_position_text(w, st.position);
    w.batch_rows = c.batch_rows;
    w.batch_text = c.batch_text;
    if (c.odd) {
      st.odd_met = true;
      st.odd_position = c.odd_position;
      st.odd_offset = c.odd_offset;
      st.odd_letter = c.odd_letter;
      return true;
    }
    if (c.last && w.out->error == 0) st.read_failed = k.read_failed;
  }
  return false;
}

void chunk_pool_stop(ChunkPool* p) {
  if (p == nullptr) return;
  p->quit.store(true);
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    p->work.notify_all();
  }
  for (std::thread& t : p->threads) t.join();
  delete p;
}

}  // namespace kalvo
