// Work shared among the machine's cores by a small pool of threads.
//
// The calling (main) thread takes part in the work and is the only one that
// shows anything: progress ticks, the keyboard and every screen write stay on
// it. The other threads run nothing but the items they are handed. Each thread
// has its own floating-point environment; a worker starts every job with the
// caller's modes and with clear exception flags.
//
// A loop of items runs in ascending order of the items as far as its outcome
// is concerned: the first item that fails (in that order) is the one the caller
// hears of, and the items before it have all been completed. Whatever an item
// computes must not depend on which thread runs it or on the other items of
// the same loop.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace parallel {

// The threads that share the work, the caller included: the cores this
// process may run on (usable_cores::Count) unless SetThreadCount chose
// otherwise.
int ThreadCount();
// n threads from now on (n >= 1); 0 puts back the process's cores. For tests
// and benchmarks; call it on the main thread while no loop runs.
void SetThreadCount(int n);
// True on the pool's worker threads (never on the main thread).
bool OnWorkerThread();

// The first failing item of a loop (item < 0: none) and its code.
struct Failure {
  int item = -1;
  int code = 0;
  explicit operator bool() const { return item >= 0; }
};

// How a loop is shared: chunks of `items` consecutive items, on at most
// `threads` threads (0: ThreadCount()). GrainFor chooses both from the work;
// a plain number of items is a grain for all the threads.
struct Grain {
  int items = 1;
  int threads = 0;
  Grain(int n) : items(n) {}  // NOLINT: implicit, a number of items
  Grain(int n, int t) : items(n), threads(t) {}
  operator int() const { return items; }  // NOLINT: implicit, the number of items
};

// Runs item(slot, i) for i = 0 .. count-1 on the threads of the grain (at
// most ThreadCount()); slot is the number 0 .. ThreadCount()-1 of the thread
// that runs it (0: the caller), so
// that an item may use scratch of its thread. Items are handed out in chunks
// of `grain` consecutive items; each thread starts on the chunks of its own
// share of the items, in ascending order (so the same share of every loop
// falls to the same thread), then takes those left elsewhere. Threads that
// are slow to come (asleep, or their core busy) take no part.
//
// An item answers 0 when it succeeded, any other value when it failed; a
// RunTimeError that leaves an item fails it with the error's code (other
// exceptions are passed on to the caller after the loop). After a failure no
// item beyond it is started, while every item before it still runs to its end;
// the answer is the first failing item.
//
// While the items run, the caller's thread calls done(first, end) for the
// items first .. end-1 as the completed prefix grows, in ascending order,
// once for every item that succeeded and stands before any failure (for the
// progress ticks).
//
// Called on a worker thread, or from within an item, the loop runs on the
// calling thread alone.
Failure OrderedFor(int count, Grain grain, const std::function<int(int slot, int i)>& item,
                   const std::function<void(int first, int end)>& done = {});

// The loop of OrderedFor with the items of a chunk handed over in one call:
// items(slot, first, end, at) runs the items first .. end-1 in ascending
// order with `at` the item it is at, and answers 0 when they all succeeded,
// else the code of the item at, the first that failed (a RunTimeError that
// leaves it fails the item at with its code). A chunk once begun runs to its
// end or its own first failure; after a failure no chunk beyond it is begun.
using Items = std::function<int(int slot, int first, int end, int& at)>;
Failure OrderedChunks(int count, Grain grain, const Items& items,
                      const std::function<void(int first, int end)>& done = {});

// OrderedChunks of item(slot, i) called for each item in turn, the calls
// inlined into the loop over a chunk (for items of a few nanoseconds).
template <class Item>
Failure OrderedForEach(int count, Grain grain, Item&& item, const std::function<void(int first, int end)>& done = {}) {
  return OrderedChunks(
      count, grain,
      [&item](int slot, int first, int end, int& at) {
        for (at = first; at < end; ++at) {
          const int code = item(slot, at);
          if (code != 0) return code;
        }
        return 0;
      },
      done);
}

// The threads worth sharing a loop of count items among: work is the cost
// of one item in multiply-adds (0: unknown, taken as large: all threads;
// < 0: the caller's alone). A thread takes part only for a share of the whole
// work that pays for handing it over, so a small loop stays on the caller's
// thread; the answer depends on the sizes alone, never on a clock.
int ThreadsFor(int count, double work);

// A grain that gives each thread of ThreadsFor several chunks of a loop of
// count items, each chunk at least worth waking a thread for (work as for
// ThreadsFor; < 0: one chunk).
Grain GrainFor(int count, double work = 0);

// n values of scratch for each thread of a loop, Of(slot) those of the thread
// in slot, zero at first. The parts of two threads lie a cache line apart at
// the least, so that one thread's writes do not hold up another's.
template <class T>
class ThreadScratch {
 public:
  explicit ThreadScratch(size_t n)
      : stride_((n + kPad - 1) / kPad * kPad + kPad),
        values_(stride_ * static_cast<size_t>(ThreadCount()) + kPad) {}
  T* Of(int slot) { return values_.data() + kPad + stride_ * static_cast<size_t>(slot); }

 private:
  static constexpr size_t kPad = (64 + sizeof(T) - 1) / sizeof(T);  // a cache line of values
  size_t stride_;
  std::vector<T> values_;
};

// The rows 1..rows of a kernel, each of about `work` multiply-adds:
// row(slot, i) on all cores (work < 0: on the calling thread alone, for
// matrices whose Get must not be called from several threads). A RunTimeError in
// row i (the first such row) is raised on the caller's thread, as a loop over
// the rows one by one raises it.
template <class Row>
void ForRows(int rows, double work, Row&& row);

// The same for a kernel that ticks once at the start of each row:
// row(slot, i) on all cores, the caller's progress ticks for the rows of the
// completed prefix. A RunTimeError in row i (the first such row) is raised on
// the caller's thread after the ticks of rows 1..i, as a loop over the rows
// one by one raises it.
template <class Row>
void TickedRows(int rows, double work, Row&& row);

namespace detail {
// The rows of ForRows (ticks false) and TickedRows, a chunk of them in each
// call of items.
void Rows(int rows, double work, const Items& items, bool ticks);

template <class Row>
Items RowsOf(Row& row) {
  return [&row](int slot, int first, int end, int& at) {
    for (at = first; at < end; ++at) row(slot, at + 1);
    return 0;
  };
}
}  // namespace detail

template <class Row>
void ForRows(int rows, double work, Row&& row) {
  detail::Rows(rows, work, detail::RowsOf(row), false);
}

template <class Row>
void TickedRows(int rows, double work, Row&& row) {
  detail::Rows(rows, work, detail::RowsOf(row), true);
}

}  // namespace parallel
