#include "matrix/parallel.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "matrix/progress.h"
#include "platform/base/run_time_error.h"

namespace parallel {

namespace {

// Asked once: the query reads the system's files.
int MachineCores() {
  static const int cores = [] {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(std::min(n, 256u));
  }();
  return cores;
}

int g_thread_count = 0;  // 0: the machine's cores
thread_local bool t_worker = false;
thread_local bool t_in_loop = false;

// Worker threads that sleep between jobs. A job is one function that every
// taking part thread runs once with its slot number.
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

  // job(slot) on the helpers 1..helpers and job(0) on the caller; returns
  // when every one of them has returned. job must not throw.
  void Run(int helpers, const std::function<void(int)>& job) {
    while (static_cast<int>(threads_.size()) < helpers) {
      const int slot = static_cast<int>(threads_.size()) + 1;
      threads_.emplace_back([this, slot] { Work(slot); });
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      job_ = &job;
      active_ = helpers;
      running_ = helpers;
      std::fegetenv(&env_);
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(m_);
    finished_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
  }

 private:
  // The jobs of a computation come one after the other with little between
  // them: a worker that finished one watches for the next for a while
  // before it sleeps, which saves the time of waking it.
  static constexpr auto kWatch = std::chrono::microseconds(300);

  void Work(int slot) {
    t_worker = true;
    uint64_t seen = 0;
    for (;;) {
      const auto until = std::chrono::steady_clock::now() + kWatch;
      while (generation_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until) {
        for (int k = 0; k < 64; ++k) Pause();
      }
      std::unique_lock<std::mutex> lock(m_);
      wake_.wait(lock, [&] { return stop_ || generation_.load(std::memory_order_relaxed) != seen; });
      if (stop_) return;
      seen = generation_.load(std::memory_order_relaxed);
      if (slot > active_) continue;
      const std::function<void(int)>* job = job_;
      const std::fenv_t env = env_;
      lock.unlock();
      std::fesetenv(&env);
      std::feclearexcept(FE_ALL_EXCEPT);
      (*job)(slot);
      lock.lock();
      if (--running_ == 0) finished_.notify_one();
    }
  }

  static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  std::mutex m_;
  std::condition_variable wake_, finished_;
  std::vector<std::thread> threads_;
  const std::function<void(int)>* job_ = nullptr;
  std::fenv_t env_{};
  std::atomic<uint64_t> generation_{0};
  int active_ = 0;
  int running_ = 0;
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
class Loop {
 public:
  Loop(int count, int grain, const std::function<int(int, int)>& item, const std::function<void(int, int)>& done)
      : count_(count),
        grain_(grain),
        chunks_((count + grain - 1) / grain),
        item_(item),
        done_(done),
        chunk_done_(static_cast<size_t>(chunks_)) {}

  // The part of every thread: chunks as long as there are any; the caller
  // then waits for the prefix it reports.
  void Take(int slot) {
    try {
      for (;;) {
        const int c = next_.fetch_add(1, std::memory_order_relaxed);
        if (c >= chunks_) break;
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
  void RunChunk(int slot, int c) {
    const int lo = c * grain_, hi = std::min(count_, lo + grain_);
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
    {
      std::lock_guard<std::mutex> lock(m_);
      chunk_done_[static_cast<size_t>(c)] = true;
    }
    progress_.notify_one();
  }

  void Fail(int i, int code, std::exception_ptr exception) {
    std::lock_guard<std::mutex> lock(m_);
    if (i >= first_fail_.load()) return;
    first_fail_.store(i);
    fail_code_ = code;
    fail_exception_ = exception;
  }

  // The caller's reports of the completed prefix.
  void Advance() {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m_);
        if (prefix_ >= chunks_ || !chunk_done_[static_cast<size_t>(prefix_)]) return;
      }
      const int lo = prefix_ * grain_, hi = std::min(count_, lo + grain_);
      const int end = std::min(hi, first_fail_.load());  // nothing after a failure is reported
      if (done_ && end > lo) done_(lo, end);
      prefix_ = end < hi ? chunks_ : prefix_ + 1;
    }
  }

  // Until every chunk up to the first failure (or every chunk) is reported.
  void WaitForPrefix() {
    for (;;) {
      Advance();
      std::unique_lock<std::mutex> lock(m_);
      if (prefix_ >= chunks_) return;
      progress_.wait(lock, [this] { return chunk_done_[static_cast<size_t>(prefix_)]; });
    }
  }

  const int count_, grain_, chunks_;
  const std::function<int(int, int)>& item_;
  const std::function<void(int, int)>& done_;
  std::atomic<int> next_{0};
  std::atomic<int> first_fail_{INT_MAX};
  std::mutex m_;
  std::condition_variable progress_;
  std::vector<bool> chunk_done_;  // guarded by m_
  int prefix_ = 0;                // the caller's
  int fail_code_ = 0;
  std::exception_ptr fail_exception_, caller_exception_;
};

}  // namespace

int ThreadCount() { return g_thread_count > 0 ? g_thread_count : MachineCores(); }

void SetThreadCount(int n) { g_thread_count = n < 0 ? 0 : n; }

bool OnWorkerThread() { return t_worker; }

int GrainFor(int count, double work) {
  if (work < 0) return std::max(count, 1);  // one chunk: the caller's thread
  // About 5 microseconds of work per chunk at the least.
  constexpr double kChunkWork = 5000;
  const int least = work > 0 ? static_cast<int>(std::min(1e9, std::ceil(kChunkWork / work))) : 1;
  return std::max({1, least, count / (32 * ThreadCount())});
}

Failure OrderedFor(int count, int grain, const std::function<int(int slot, int i)>& item,
                   const std::function<void(int first, int end)>& done) {
  if (count <= 0) return {};
  grain = std::max(grain, 1);
  const int threads = ThreadCount();
  if (threads == 1 || count <= grain || t_worker || t_in_loop) {
    for (int lo = 0; lo < count; lo += grain) {
      const int hi = std::min(count, lo + grain);
      for (int i = lo; i < hi; ++i) {
        int code = 0;
        try {
          code = item(0, i);
        } catch (const RunTimeError& e) {
          code = e.Code();
        }
        if (code != 0) {
          if (done && i > lo) done(lo, i);
          return {i, code};
        }
      }
      if (done) done(lo, hi);
    }
    return {};
  }
  InLoop in_loop;
  Loop loop(count, grain, item, done);
  const int chunks = (count + grain - 1) / grain;
  const std::function<void(int)> job = [&loop](int slot) { loop.Take(slot); };
  ThePool().Run(std::min(threads, chunks) - 1, job);
  return loop.Outcome();
}

namespace {

void Rows(int rows, double work, const std::function<void(int, int)>& row, bool ticks) {
  const std::function<void(int, int)> tick = [](int first, int end) { ProgressTicks(end - first); };
  const Failure failure = OrderedFor(
      rows, GrainFor(rows, work),
      [&row](int slot, int i) {
        row(slot, i + 1);
        return 0;
      },
      ticks ? tick : std::function<void(int, int)>());
  if (!failure) return;
  if (ticks) ProgressTick();  // the tick at the start of the failing row
  throw RunTimeError(failure.code);
}

}  // namespace

void ForRows(int rows, double work, const std::function<void(int slot, int row)>& row) {
  Rows(rows, work, row, false);
}

void TickedRows(int rows, double work, const std::function<void(int slot, int row)>& row) {
  Rows(rows, work, row, true);
}

}  // namespace parallel
