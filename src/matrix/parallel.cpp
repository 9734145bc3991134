#include "matrix/parallel.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "matrix/progress.h"
#include "platform/base/run_time_error.h"
#include "platform/base/usable_cores.h"

namespace parallel {

namespace {

// The cores this process may use (its affinity mask and CPU quota, not the
// machine's count: under taskset or a container's limit more threads than
// that would only wait for each other). Asked once: the query reads the
// system's files.
int MachineCores() {
  static const int cores = std::min(usable_cores::Count(), 256);
  return cores;
}

int g_thread_count = 0;  // 0: the process's cores
thread_local bool t_worker = false;
thread_local bool t_in_loop = false;

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits until ready() holds: watches for it for up to `watch` first (a wait
// that ends soon costs no sleep and no waking), then sleeps in wait(), which
// must return once ready() holds.
template <class Ready, class Sleep>
void WatchThenSleep(std::chrono::microseconds watch, Ready ready, Sleep sleep) {
  if (ready()) return;
  const auto until = std::chrono::steady_clock::now() + watch;
  do {
    for (int k = 0; k < 32; ++k) {
      Pause();
      if (ready()) return;
    }
  } while (std::chrono::steady_clock::now() < until);
  sleep();
}

// Worker threads that sleep between jobs. A job is one function that the
// caller runs with slot 0 and every helper that comes in time with its own.
//
// The job is published in one word: its number, the count of helpers asked
// for, the count of helpers inside it and whether it is closed. A helper
// enters by adding itself to the word, which fails once the job is closed or
// another has been published; the caller closes the job when its own part is
// done and waits only for the helpers inside. A helper that is slow to come
// (asleep, or its core taken by another program) so never holds the caller
// up: the caller's part takes whatever work is left. job_ and env_ are written
// before the word and stay as they are while a helper is inside.
class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // job(0) on the caller and job(slot) on those of the helpers 1..helpers
  // that come before the caller's part is done; returns when every one of
  // them has returned. job must not throw.
  void Run(int helpers, const std::function<void(int)>& job) {
    const uint64_t number = word_.load(std::memory_order_relaxed) >> kNumberShift;
    while (static_cast<int>(threads_.size()) < helpers) {
      const int slot = static_cast<int>(threads_.size()) + 1;
      threads_.emplace_back([this, slot, number] { Work(slot, number); });
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = &job;
      std::fegetenv(&env_);
      word_.store((number + 1) << kNumberShift | static_cast<uint64_t>(helpers), std::memory_order_release);
    }
    wake_.notify_all();
    job(0);
    word_.fetch_or(kClosed, std::memory_order_acq_rel);
    const auto nobody_inside = [this] { return Inside(word_.load(std::memory_order_acquire)) == 0; };
    WatchThenSleep(kWatch, nobody_inside, [&] {
      std::unique_lock<std::mutex> lock(m_);
      finished_.wait(lock, nobody_inside);
    });
  }

 private:
  // The jobs of a computation come one after the other with little between
  // them: a worker that finished one watches for the next for a while
  // before it sleeps, which saves the time of waking it.
  static constexpr auto kWatch = std::chrono::microseconds(300);
  // The word: number << kNumberShift | closed | inside << kInsideShift | helpers.
  static constexpr int kInsideShift = 16, kNumberShift = 33;
  static constexpr uint64_t kOneInside = uint64_t{1} << kInsideShift;
  static constexpr uint64_t kClosed = uint64_t{1} << (kNumberShift - 1);
  static int Helpers(uint64_t w) { return static_cast<int>(w & 0xFFFF); }
  static int Inside(uint64_t w) { return static_cast<int>((w >> kInsideShift) & 0xFFFF); }

  void Work(int slot, uint64_t seen) {
    t_worker = true;
    for (;;) {
      uint64_t word = 0;
      const auto fresh = [&] {
        word = word_.load(std::memory_order_acquire);
        return word >> kNumberShift != seen;
      };
      bool stop = false;
      WatchThenSleep(kWatch, fresh, [&] {
        std::unique_lock<std::mutex> lock(m_);
        wake_.wait(lock, [&] { return stop_ || fresh(); });
        stop = stop_;
      });
      if (stop) return;
      seen = word >> kNumberShift;
      if (!Enter(slot, seen, word)) continue;
      std::fesetenv(&env_);
      std::feclearexcept(FE_ALL_EXCEPT);
      (*job_)(slot);
      const uint64_t left = word_.fetch_sub(kOneInside, std::memory_order_acq_rel) - kOneInside;
      if ((left & kClosed) != 0 && Inside(left) == 0) {
        // The caller may be asleep: its test of the word and its sleep are
        // one step under the lock.
        std::lock_guard<std::mutex> lock(m_);
        finished_.notify_one();
      }
    }
  }

  // Adds the helper in slot to job `number` (word: as last read); false when
  // the job does not want it, is closed or has been followed by another.
  bool Enter(int slot, uint64_t number, uint64_t word) {
    for (;;) {
      if (word >> kNumberShift != number || (word & kClosed) != 0 || slot > Helpers(word)) return false;
      if (word_.compare_exchange_weak(word, word + kOneInside, std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
        return true;
      }
    }
  }

  std::mutex m_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  std::fenv_t env_{};
  std::atomic<uint64_t> word_{0};
  bool stop_ = false;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

// Marks the main thread as inside a loop for the loop's duration.
struct InLoop {
  InLoop() { t_in_loop = true; }
  ~InLoop() { t_in_loop = false; }
  InLoop(const InLoop&) = delete;
  InLoop& operator=(const InLoop&) = delete;
};

constexpr int kForeignException = INT_MIN;

// The state of one loop shared by its threads.
//
// The chunks are dealt out in consecutive parts, one for each slot of the
// loop's threads: a thread takes the chunks of its own part first, in order, then those
// left in the others. Loops over the same data so find their items, mostly,
// on the core that handled them in the loop before (the same fraction of the
// items falls to the same slot whatever the count).
//
// A thread marks each chunk it completes; the caller reports the completed
// prefix from those marks and, when it has no chunk left to run, watches for
// the next mark of the prefix (asleep only after a while, then woken by the
// chunk's thread).
class Loop {
 public:
  // item for one item at a time, or items for a chunk at a time (the other
  // one empty).
  Loop(int count, int grain, int threads, const std::function<int(int, int)>& item, const Items& items,
       const std::function<void(int, int)>& done)
      : count_(count),
        grain_(grain),
        chunks_((count + grain - 1) / grain),
        parts_(threads),
        item_(item),
        items_(items),
        done_(done),
        number_(++loops_),
        chunk_done_(Marks(chunks_)),
        parts_next_(Parts(parts_)) {
    for (int t = 0; t < parts_; ++t) {
      Part& part = parts_next_[static_cast<size_t>(t)];
      part.next.store(static_cast<int>(static_cast<int64_t>(chunks_) * t / parts_), std::memory_order_relaxed);
      part.end = static_cast<int>(static_cast<int64_t>(chunks_) * (t + 1) / parts_);
    }
  }

  // The part of every thread: chunks as long as there are any; the caller
  // then waits for the prefix it reports.
  void Take(int slot) {
    try {
      for (;;) {
        const int c = Claim(slot);
        if (c < 0) break;
        RunChunk(slot, c);
        if (slot == 0) Advance();
      }
      if (slot == 0) WaitForPrefix();
    } catch (...) {  // only the caller's done() can throw: end the loop early
      std::lock_guard<std::mutex> lock(m_);
      caller_exception_ = std::current_exception();
      first_fail_.store(-1);
    }
  }

  Failure Outcome() {
    if (caller_exception_) std::rethrow_exception(caller_exception_);
    const int f = first_fail_.load();
    if (f == INT_MAX) return {};
    if (fail_code_ == kForeignException) std::rethrow_exception(fail_exception_);
    return {f, fail_code_};
  }

 private:
  static constexpr auto kWatch = std::chrono::microseconds(200);

  // The next chunk for the thread in slot: of its own part, else of the
  // parts after it; -1 when none is left.
  int Claim(int slot) {
    for (int k = 0; k < parts_; ++k) {
      Part& part = parts_next_[static_cast<size_t>((slot + k) % parts_)];
      if (part.next.load(std::memory_order_relaxed) >= part.end) continue;
      const int c = part.next.fetch_add(1, std::memory_order_relaxed);
      if (c < part.end) return c;
    }
    return -1;
  }

  void RunChunk(int slot, int c) {
    const int lo = c * grain_, hi = std::min(count_, lo + grain_);
    if (items_) {
      if (lo < first_fail_.load(std::memory_order_relaxed)) RunItems(slot, lo, hi);
    } else {
      RunEach(slot, lo, hi);
    }
    // The mark and the test of the caller's sleep are ordered against its
    // announcement of the sleep and its test of the mark (all sequentially
    // consistent): either it sees the mark or the mark's thread sees it
    // asleep and wakes it (under the lock it sleeps with).
    chunk_done_[static_cast<size_t>(c)].loop.store(number_);
    if (slot != 0 && caller_asleep_.load()) {
      std::lock_guard<std::mutex> lock(m_);
      progress_.notify_one();
    }
  }

  void RunItems(int slot, int lo, int hi) {
    int at = lo;
    int code = 0;
    std::exception_ptr exception;
    try {
      code = items_(slot, lo, hi, at);
    } catch (const RunTimeError& e) {
      code = e.Code();
    } catch (...) {
      code = kForeignException;
      exception = std::current_exception();
    }
    if (code != 0) Fail(at, code, exception);
  }

  void RunEach(int slot, int lo, int hi) {
    for (int i = lo; i < hi && i < first_fail_.load(std::memory_order_relaxed); ++i) {
      int code = 0;
      std::exception_ptr exception;
      try {
        code = item_(slot, i);
      } catch (const RunTimeError& e) {
        code = e.Code();
      } catch (...) {
        code = kForeignException;
        exception = std::current_exception();
      }
      if (code != 0) {
        Fail(i, code, exception);
        break;
      }
    }
  }

  void Fail(int i, int code, std::exception_ptr exception) {
    std::lock_guard<std::mutex> lock(m_);
    if (i >= first_fail_.load()) return;
    first_fail_.store(i);
    fail_code_ = code;
    fail_exception_ = exception;
  }

  bool ChunkDone(int c) const { return chunk_done_[static_cast<size_t>(c)].loop.load() == number_; }

  // The caller's report of the completed prefix: the chunks completed since
  // the last report, at once.
  void Advance() {
    if (prefix_ >= chunks_) return;
    const int lo = prefix_ * grain_;
    int end = lo;
    while (prefix_ < chunks_ && ChunkDone(prefix_)) {
      const int hi = std::min(count_, (prefix_ + 1) * grain_);
      end = std::min(hi, first_fail_.load());  // nothing after a failure is reported
      prefix_ = end < hi ? chunks_ : prefix_ + 1;
    }
    if (done_ && end > lo) done_(lo, end);
  }

  // Until every chunk up to the first failure (or every chunk) is reported.
  void WaitForPrefix() {
    for (;;) {
      Advance();
      if (prefix_ >= chunks_) return;
      WatchThenSleep(
          kWatch, [this] { return ChunkDone(prefix_); },
          [this] {
            std::unique_lock<std::mutex> lock(m_);
            caller_asleep_.store(true);
            progress_.wait(lock, [this] { return ChunkDone(prefix_); });
            caller_asleep_.store(false);
          });
    }
  }

  // The chunks next .. end-1 of one part not taken yet (next may run past end).
  struct alignas(64) Part {
    std::atomic<int> next{0};
    int end = 0;
  };

  // The mark of one chunk, on a cache line of its own: the threads that
  // complete neighbouring chunks do not contend for it. A chunk is done when
  // its mark holds the number of its loop.
  struct alignas(64) Mark {
    std::atomic<uint64_t> loop{0};
  };
  // At least n marks, none of them holding the number of a loop to come; kept
  // from loop to loop (one loop runs at a time), so none needs clearing.
  static Mark* Marks(int n) {
    static std::unique_ptr<Mark[]> marks;
    static int count = 0;
    if (count < n) {
      count = std::max(n, 2 * count);
      marks.reset(new Mark[static_cast<size_t>(count)]);
    }
    return marks.get();
  }
  static inline uint64_t loops_ = 0;  // the loops made so far
  // At least n parts, kept from loop to loop like the marks.
  static Part* Parts(int n) {
    static std::unique_ptr<Part[]> parts;
    static int count = 0;
    if (count < n) {
      count = n;
      parts.reset(new Part[static_cast<size_t>(count)]);
    }
    return parts.get();
  }

  // What every thread reads all along, on lines of its own: written only
  // when an item fails or the caller goes to sleep.
  alignas(64) const int count_, grain_, chunks_, parts_;
  const std::function<int(int, int)>& item_;
  const Items& items_;
  const std::function<void(int, int)>& done_;
  const uint64_t number_;
  Mark* const chunk_done_;
  Part* const parts_next_;
  std::atomic<int> first_fail_{INT_MAX};
  std::atomic<bool> caller_asleep_{false};
  // The caller's, and what a failure or a sleep takes.
  alignas(64) int prefix_ = 0;
  std::mutex m_;
  std::condition_variable progress_;
  int fail_code_ = 0;  // guarded by m_ while the loop runs
  std::exception_ptr fail_exception_, caller_exception_;
};

}  // namespace

int ThreadCount() { return g_thread_count > 0 ? g_thread_count : MachineCores(); }

void SetThreadCount(int n) { g_thread_count = n < 0 ? 0 : n; }

bool OnWorkerThread() { return t_worker; }

int ThreadsFor(int count, double work) {
  if (work < 0) return 1;
  if (work == 0) return ThreadCount();
  // About 5 microseconds of work for each thread at the least: a thread's
  // part in a loop (handing the job over, its chunks' marks, the data it
  // writes moving to the caller's core) costs a microsecond or two.
  constexpr double kThreadWork = 5000;
  const double threads = std::floor(static_cast<double>(count) * work / kThreadWork);
  return static_cast<int>(std::clamp(threads, 1.0, static_cast<double>(ThreadCount())));
}

Grain GrainFor(int count, double work) {
  if (work < 0) return {std::max(count, 1), 1};  // one chunk: the caller's thread
  const int threads = ThreadsFor(count, work);
  // About 1.5 microseconds of work per chunk at the least: handing out a
  // chunk costs a small part of that.
  constexpr double kChunkWork = 1500;
  const int least = work > 0 ? static_cast<int>(std::min(1e9, std::ceil(kChunkWork / work))) : 1;
  return {std::max({1, least, count / (32 * threads)}), threads};
}

namespace {

// The loop on the calling thread alone, chunk after chunk: each chunk's
// items by run(first, end, at) (answering 0 or the code of the item at),
// done after each chunk for the items that succeeded.
template <class Run>
Failure InTurn(int count, int grain, const std::function<void(int, int)>& done, Run run) {
  for (int lo = 0; lo < count; lo += grain) {
    const int hi = std::min(count, lo + grain);
    int at = lo;
    int code = 0;
    try {
      code = run(lo, hi, at);
    } catch (const RunTimeError& e) {
      code = e.Code();
    }
    if (code != 0) {
      if (done && at > lo) done(lo, at);
      return {at, code};
    }
    if (done) done(lo, hi);
  }
  return {};
}

Failure Ordered(int count, Grain share, const std::function<int(int, int)>& item, const Items& items,
                const std::function<void(int, int)>& done) {
  if (count <= 0) return {};
  const int grain = std::max(share.items, 1);
  const int threads = share.threads > 0 ? std::min(share.threads, ThreadCount()) : ThreadCount();
  if (threads == 1 || count <= grain || t_worker || t_in_loop) {
    if (items) return InTurn(count, grain, done, [&](int lo, int hi, int& at) { return items(0, lo, hi, at); });
    return InTurn(count, grain, done, [&](int lo, int hi, int& at) {
      for (at = lo; at < hi; ++at) {
        const int code = item(0, at);
        if (code != 0) return code;
      }
      return 0;
    });
  }
  InLoop in_loop;
  const int chunks = (count + grain - 1) / grain;
  Loop loop(count, grain, std::min(threads, chunks), item, items, done);
  const std::function<void(int)> job = [&loop](int slot) { loop.Take(slot); };
  ThePool().Run(std::min(threads, chunks) - 1, job);
  return loop.Outcome();
}

}  // namespace

Failure OrderedFor(int count, Grain grain, const std::function<int(int slot, int i)>& item,
                   const std::function<void(int first, int end)>& done) {
  return Ordered(count, grain, item, Items(), done);
}

Failure OrderedChunks(int count, Grain grain, const Items& items, const std::function<void(int first, int end)>& done) {
  return Ordered(count, grain, std::function<int(int, int)>(), items, done);
}

namespace detail {

void Rows(int rows, double work, const Items& items, bool ticks) {
  const std::function<void(int, int)> tick = [](int first, int end) { ProgressTicks(end - first); };
  const Failure failure =
      OrderedChunks(rows, GrainFor(rows, work), items, ticks ? tick : std::function<void(int, int)>());
  if (!failure) return;
  if (ticks) ProgressTick();  // the tick at the start of the failing row
  throw RunTimeError(failure.code);
}

}  // namespace detail

}  // namespace parallel
