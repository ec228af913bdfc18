#include "line_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "libkalvo_fe/processors.h"

namespace kalvo {
namespace {

// What a chunk's records take prepared; a worker stops at one that would
// not fit (a text padded to a great width, say). Chunks are a few hundred
// of the export's lines (LineWork's chunk_size): enough to keep the locks
// rare, few enough that the workers' chunks stay small in memory.
constexpr std::size_t kArenaSize = 64 * 1024;
constexpr unsigned kMaxWorkers = 12;
// How often a worker without work looks for more before it sleeps, and the
// importer for the chunk it waits for.
constexpr int kLooks = 50;

}  // namespace

struct LineChunk {
  const char* begin;
  const char* end;
  const char* stop;
  std::size_t lines;
  std::size_t used, read;  // the arena's bytes written, and taken
  std::atomic<bool> done;  // prepared: read without the lock by the importer
  alignas(8) char arena[kArenaSize];
};

struct LinePool {
  LineWork task;
  std::vector<std::thread> threads;
  std::unique_ptr<LineChunk[]> slots;
  std::size_t slot_count = 0;
  std::mutex mutex;
  std::condition_variable work, ready;
  std::size_t head = 0, taken = 0;   // queued: [head, tail); begun: [head, taken)
  std::atomic<std::size_t> tail{0};  // also read without the lock, by a worker looking for work
  bool quit = false, cancel = false;
  unsigned sleeping = 0;  // workers waiting for work
  bool main_waiting = false;
};

namespace {

void run(LinePool* pool) {
  const LineWork& work = pool->task;
  void* state = work.begin(work.config);
  std::unique_lock<std::mutex> lock(pool->mutex);
  for (;;) {
    if (pool->quit) break;
    if (pool->taken == pool->tail) {
      // The importer queues a chunk every few microseconds while it writes:
      // one looked for a little before sleeping spares both a wake-up.
      std::size_t taken = pool->taken;
      lock.unlock();
      for (int i = 0; i < kLooks && pool->tail.load(std::memory_order_relaxed) == taken; ++i)
        std::this_thread::yield();
      lock.lock();
      if (pool->quit || pool->taken < pool->tail) continue;
      ++pool->sleeping;
      pool->work.wait(lock);
      --pool->sleeping;
      continue;
    }
    LineChunk& c = pool->slots[pool->taken++ % pool->slot_count];
    bool skip = pool->cancel;
    lock.unlock();
    c.used = c.read = 0;
    c.stop = c.begin;
    c.lines = 0;
    if (!skip) c.stop = work.prepare(state, c.begin, c.end, c.arena, kArenaSize, c.used, c.lines);
    lock.lock();
    c.done.store(true, std::memory_order_release);
    if (pool->main_waiting) pool->ready.notify_one();
  }
  lock.unlock();
  work.end(state);
}

}  // namespace

LinePool* line_pool_start(const LineWork& work) {
  unsigned cores = usable_processors();
  if (cores < 2) return nullptr;
  // With two processors the importer's own thread mostly waits for the
  // workers, whose parsing is most of the work: both processors parse.
  unsigned workers = cores == 2 ? 2 : std::min(cores - 1, kMaxWorkers);
  auto* pool = new LinePool;
  pool->task = work;
  pool->slot_count = 2 * workers;
  // Not value-initialized: an arena's pages are touched only when used.
  pool->slots.reset(new LineChunk[pool->slot_count]);
  try {
    for (unsigned i = 0; i < workers; ++i) pool->threads.emplace_back(run, pool);
  } catch (const std::system_error&) {
    // Fewer threads than asked for still work; none, and one thread reads.
  }
  if (pool->threads.empty()) {
    delete pool;
    return nullptr;
  }
  return pool;
}

void line_pool_stop(LinePool* pool) {
  if (pool == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    pool->quit = true;
  }
  pool->work.notify_all();
  for (std::thread& t : pool->threads) t.join();
  delete pool;
}

namespace {

// The end of the chunk that begins at p, within [p, end), which ends after
// a newline: after a newline, or end.
const char* line_chunk_end(const LinePool* pool, const char* p, const char* end) {
  std::size_t size = pool->task.chunk_size;
  if (static_cast<std::size_t>(end - p) <= size) return end;
  const char* from = p + size - 1;
  const char* nl =
      static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
  return nl != nullptr ? nl + 1 : end;
}

// Queues the lines [begin, end); false when every slot is taken.
bool line_pool_queue(LinePool* pool, const char* begin, const char* end) {
  {
    std::lock_guard<std::mutex> lock(pool->mutex);
    if (pool->tail - pool->head == pool->slot_count) return false;
    LineChunk& c = pool->slots[pool->tail++ % pool->slot_count];
    c.begin = begin;
    c.end = end;
    c.done = false;
    if (pool->sleeping == 0) return true;
  }
  pool->work.notify_one();
  return true;
}

}  // namespace

const char* line_pool_queue_lines(LinePool* pool, const char* p, const char* end) {
  while (p < end) {
    const char* e = line_chunk_end(pool, p, end);
    if (!line_pool_queue(pool, p, e)) break;
    p = e;
  }
  return p;
}

LineChunk* line_pool_wait(LinePool* pool) {
  std::unique_lock<std::mutex> lock(pool->mutex);
  if (pool->head == pool->tail) return nullptr;
  LineChunk& c = pool->slots[pool->head % pool->slot_count];
  if (!c.done.load(std::memory_order_acquire)) {
    lock.unlock();
    for (int i = 0; i < kLooks && !c.done.load(std::memory_order_acquire); ++i)
      std::this_thread::yield();
    lock.lock();
  }
  pool->main_waiting = true;
  pool->ready.wait(lock, [&] { return c.done.load(); });
  pool->main_waiting = false;
  return &c;
}

// Only the importer queues and releases chunks: it reads head and the
// slots' bounds without the lock.
const char* line_pool_oldest(const LinePool* pool) {
  if (pool->head == pool->tail.load(std::memory_order_relaxed)) return nullptr;
  return pool->slots[pool->head % pool->slot_count].begin;
}

LineChunk* line_pool_ready(LinePool* pool) {
  if (pool->head == pool->tail.load(std::memory_order_relaxed)) return nullptr;
  LineChunk& c = pool->slots[pool->head % pool->slot_count];
  return c.done.load(std::memory_order_acquire) ? &c : nullptr;
}

bool line_chunk_next(LineChunk* c, Run& out) { return run_next(c->arena, c->used, c->read, out); }

const char* line_chunk_stop(const LineChunk* c, std::size_t& lines, const char*& end) {
  lines = c->lines;
  end = c->end;
  return c->stop;
}

void line_pool_release(LinePool* pool) {
  std::lock_guard<std::mutex> lock(pool->mutex);
  ++pool->head;
}

void line_pool_cancel(LinePool* pool) {
  std::unique_lock<std::mutex> lock(pool->mutex);
  pool->cancel = true;
  pool->work.notify_all();
  pool->main_waiting = true;
  pool->ready.wait(lock, [&] {
    for (std::size_t i = pool->head; i < pool->tail; ++i)
      if (!pool->slots[i % pool->slot_count].done) return false;
    return true;
  });
  pool->main_waiting = false;
  pool->head = pool->tail;
  pool->cancel = false;
}

}  // namespace kalvo
