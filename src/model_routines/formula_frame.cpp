// The frame of the model's formula routines: timing, trace, checks before and after, the DOIG skip,
// assertion failures, and the access to set sizes, subset maps and coefficient arrays.
#include "model_routines/formula_frame.h"

#include <omp.h>
#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>

#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/run_signals.h"
#include "core/state_registry.h"
#include "core/thread_heap.h"
#include "core/stops.h"
#include "core/termination.h"
#include "expressions/division_summary.h"
#include "model_routines/timing_services.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "statements/mzier.h"
#include "statements/statement_support.h"

namespace model_frame {

assertion_reporting assertion_reports{mzasf1, mzasf2};

namespace {
const state_registry::registrar reg{state_registry::rank::model_routines, "assertion_reports",
                                    [] { assertion_reports = {mzasf1, mzasf2}; }};

constexpr size_t context_width = 120;  // currentaction, currentaction2
constexpr size_t check_text_width = 61;  // the texts of the checks before and after

std::string cut(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

char doig_of(int32_t ig, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (ig < 1 || ig > tables.doig.size())
    stops::stop(stops::routine{"MZ_FORMULA"}, errmes, "E-Statement flags not set", termination::error_class::program);
  return tables.doig(ig)[0];
}
}  // namespace

std::string action_text(const routine_id& r) {
  return (r.k == kind::formula ? "formula for coefficient \"" : "assertion \"") + std::string(r.name) + "\"";
}
std::string line_text(const routine_id& r) { return "at line " + std::to_string(r.line) + " in the MXI file"; }
std::string trace_name(const routine_id& r) {
  return fixed_field::fit(r.k == kind::formula ? "Coef formula " + std::string(r.name) : action_text(r),
                          qd_callinfo::name_width);
}
std::string before_text(const routine_id& r) { return cut(" before calculating " + action_text(r), check_text_width); }
std::string after_text(const routine_id& r) { return cut(" while calculating " + action_text(r), check_text_width); }

namespace {
// The context's record of the run's first failing operation.
void record(const failure& w) {
  auto& aritherror_vars = aritherror::aritherror_vars;
  (w.op == operation::division ? aritherror_vars.errordivno : aritherror_vars.errorpowerno) = w.ordinal;
  aritherror_vars.numactiveind =
      static_cast<int32_t>(std::min<size_t>(w.indices.size(), aritherror::max_active_indices));
  for (int32_t k = 1; k <= aritherror_vars.numactiveind; ++k) {
    const loop_index& i = w.indices[static_cast<size_t>(k - 1)];
    aritherror_vars.errorindname[static_cast<size_t>(k)] = fixed_field::fit(i.name, 12);
    aritherror_vars.errorindsetno[static_cast<size_t>(k)] = i.set;
    aritherror_vars.errorindval[static_cast<size_t>(k)] = static_cast<int32_t>(i.pos);
  }
  aritherror_vars.errorrval1 = w.value1;
  aritherror_vars.errorrval2 = w.value2;
}

// Elements a thread of a team takes at least, and the most threads a routine's loops take:
// the loops are short and mostly bound by memory.
constexpr int64_t elements_per_thread = int64_t{1} << 16;
constexpr int most_threads = 4;
// Pieces a team's positions are cut into per thread.
constexpr int pieces_per_thread = 8;
}  // namespace

frame::frame(const routine_id& r, std::string& errmes) : tally(kvinc1.zdzval), id_(r), errmes_(errmes) {}

void frame::assertion_fails(const active_indices& indices) {
  std::array<int32_t, 15> args{}, sets{};
  for (size_t k = 0; k < indices.size() && k < args.size(); ++k) {
    args[k] = static_cast<int32_t>(indices[k].pos);
    sets[k] = indices[k].set;
  }
  assertion_reports.failing_position(assok, static_cast<int32_t>(indices.size()), id_.name, args, sets, errmes_);
  assok = false;
}

int team_for(int64_t n, int64_t per_position) {
  if (n < 2 || per_position < 1) return 1;
  const int64_t by_work = n * per_position / elements_per_thread;
  return static_cast<int>(std::min<int64_t>({by_work, n, most_threads, omp_get_max_threads()}));
}

int pieces_for(int64_t n, int threads) {
  return static_cast<int>(std::min<int64_t>(n, int64_t{pieces_per_thread} * threads));
}

namespace {

// A moment's pause in a wait that spins.
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// The helper threads of the formulas' teams. A team's pieces are taken one at a time by
// whoever comes first, the calling thread among them: it never waits for a helper that has
// not started (one that the system runs late, or on the calling thread's own core), only for
// pieces a helper is still running, so a team is never slower than its calling thread alone.
// Waking a sleeping thread costs its waker dearly on a loaded or virtual machine (the woken
// thread may take the waker's core, and a halted core starts late), so the calling thread
// wakes at most one: the lead helper, which waits longest for the next team before it
// sleeps, makes the other helpers and wakes them when it takes a team. The others wait a
// little for the next team, then sleep until the lead wakes them.
class crew {
 public:
  // Whether this thread is running a piece of a team (a team inside one runs on its own).
  static thread_local bool in_piece;

  // The helpers' stacks are mapped as the program loads, before the memory map's lock is
  // busy with other work.
  crew() { stacks_mapped(); }
  ~crew() { stop(); }

  void run(int threads, int pieces, const std::function<void(int)>& piece) {
    std::vector<std::exception_ptr> failed(static_cast<size_t>(pieces));
    job j{&piece, pieces, threads - 1, &failed};
    start(std::max(j.helpers, std::min(most_threads, omp_get_max_threads()) - 1));
    {
      std::lock_guard lock(m_);
      job_ = &j;
      posted_.store(++generation_, std::memory_order_release);
    }
    lead_wake_.notify_one();  // no call into the system unless the lead sleeps
    take_pieces(j);
    {
      // No helper takes the job from now on; those that did finish their pieces, which
      // are short: their end is waited for a moment before sleeping on it.
      std::unique_lock lock(m_);
      job_ = nullptr;
    }
    const auto until = std::chrono::steady_clock::now() + finish_spin;
    while (inside_.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until)
      for (int k = 0; k < 16; ++k) pause();
    if (inside_.load(std::memory_order_acquire) != 0) {
      std::unique_lock lock(m_);
      done_.wait(lock, [&] { return inside_.load(std::memory_order_acquire) == 0; });
    }
    // The floating-point flags are each thread's own: those the helpers' pieces raised are
    // raised again on the calling thread, whose flags the checks after the statement read.
    if (const int raised = j.raised.load(); raised != 0) std::feraiseexcept(raised);
    for (const std::exception_ptr& e : failed)
      if (e) std::rethrow_exception(e);
  }

  // Ends the helpers (on the calling thread, outside a team): the lead first, which alone
  // makes the others, then those it made.
  void stop() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
      posted_.store(++generation_, std::memory_order_release);
    }
    lead_wake_.notify_all();
    rest_wake_.notify_all();
    if (!threads_.empty()) pthread_join(threads_.front(), nullptr);
    for (size_t k = 1; k < threads_.size(); ++k) pthread_join(threads_[k], nullptr);
    threads_.clear();
    std::lock_guard lock(m_);
    stopping_ = false;
    wanted_ = 0;
  }

 private:
  struct job {
    const std::function<void(int)>* piece;
    int pieces;
    int helpers;  // how many helpers may take part
    std::vector<std::exception_ptr>* failed;
    std::atomic<int> next{0};    // the next piece to take
    std::atomic<int> raised{0};  // the flags the helpers' pieces raised
  };

  static void take_pieces(job& j) {
    in_piece = true;
    for (int k = j.next.fetch_add(1); k < j.pieces; k = j.next.fetch_add(1)) {
      try {
        (*j.piece)(k);
      } catch (...) {
        (*j.failed)[static_cast<size_t>(k)] = std::current_exception();
      }
    }
    in_piece = false;
  }

  // Asks for up to `helpers` helpers (on the calling thread, outside a team). The calling
  // thread makes only the lead; the lead makes the others as it takes its next team, since
  // a thread just made may take its maker's core for a while.
  void start(int helpers) {
    int wanted = 0;
    {
      std::lock_guard lock(m_);
      wanted = wanted_ = std::max(wanted_, std::min(helpers, most_helpers));
    }
    if (threads_.empty() && wanted > 0) make(0);
  }

  // Makes helper `index`, whose entry the caller has not made yet; a refusal of the system
  // leaves the teams to the threads there are. Helpers are made with the run's signals
  // blocked, which stay with the run's thread, and on stacks of their own mapped once for
  // the process (each above a page no thread may touch, so that an overflow faults): a
  // stack the system maps at each start would wait for the memory map's lock, which faulting
  // pages in elsewhere may hold for milliseconds.
  bool make(int index) {
    if (!stacks_mapped()) return false;
    threads_.reserve(most_helpers);  // never moved while the lead adds to it
    const run_signals::blocked_for_new_threads blocked;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_t t;
    char* const stack = stacks_ + static_cast<size_t>(index) * (guard_bytes + stack_bytes) + guard_bytes;
    const bool made = pthread_attr_setstack(&attr, stack, stack_bytes) == 0 &&
                      pthread_create(&t, &attr, &crew::entry, &entries_[static_cast<size_t>(index)]) == 0;
    pthread_attr_destroy(&attr);
    if (made) {
      std::lock_guard lock(m_);
      threads_.push_back(t);
    }
    return made;
  }

  struct entry_point {
    crew* c;
    int index;
  };
  static void* entry(void* p) {
    const entry_point& e = *static_cast<entry_point*>(p);
    thread_heap::make_ready(1);  // the thread's own allocation arena, before it takes pieces
    try {
      e.c->help(e.index);
    } catch (...) {
    }
    return nullptr;
  }

  void help(int index) {
    const bool lead = index == 0;
    std::condition_variable& wake = lead ? lead_wake_ : rest_wake_;
    uint64_t seen = 0;
    for (;;) {
      // A wait on the posted generation first: the formulas' teams follow each other
      // closely, and a helper that has not slept starts at once.
      const auto until = std::chrono::steady_clock::now() + (lead ? lead_spin : rest_spin);
      while (posted_.load(std::memory_order_acquire) == seen && std::chrono::steady_clock::now() < until)
        for (int k = 0; k < 64; ++k) pause();
      std::unique_lock lock(m_);
      wake.wait(lock, [&] { return generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      job* const j = job_;
      if (j == nullptr || index >= j->helpers) continue;
      inside_.fetch_add(1, std::memory_order_relaxed);
      // The lead makes the helpers asked for and not made yet, and wakes those asleep.
      const int made = static_cast<int>(threads_.size()), wanted = wanted_;
      lock.unlock();
      if (lead) {
        for (int k = made; k < wanted && make(k); ++k) {
        }
        if (j->helpers > 1) rest_wake_.notify_all();
      }
      std::feclearexcept(FE_ALL_EXCEPT);
      take_pieces(*j);
      j->raised.fetch_or(std::fetestexcept(FE_ALL_EXCEPT));
      if (inside_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        lock.lock();
        done_.notify_all();
      }
    }
  }

  // How long the lead and the other helpers wait for the next team before they sleep, and
  // the calling thread for the helpers' last pieces.
  static constexpr std::chrono::microseconds lead_spin{1000}, rest_spin{50}, finish_spin{200};
  static constexpr int most_helpers = most_threads - 1;
  static_assert(most_helpers == 3, "one entry point per helper below");
  static constexpr std::size_t stack_bytes = std::size_t{2} << 20;
  static constexpr std::size_t guard_bytes = 4096;

  // Maps the helpers' stacks, each above its guard page; kept for the process (a refusal
  // leaves the teams to the calling thread).
  bool stacks_mapped() {
    if (stacks_ != nullptr) return true;
    const std::size_t each = guard_bytes + stack_bytes, bytes = each * most_helpers;
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (p == MAP_FAILED) return false;
    char* const c = static_cast<char*>(p);
    for (int k = 0; k < most_helpers; ++k)
      if (::mprotect(c + k * each, guard_bytes, PROT_NONE) != 0) {
        ::munmap(p, bytes);
        return false;
      }
    stacks_ = c;
    return true;
  }

  std::mutex m_;
  std::condition_variable lead_wake_, rest_wake_, done_;
  std::vector<pthread_t> threads_;  // the lead first; added to under the lock
  char* stacks_ = nullptr;          // the helpers' stacks and their guard pages
  std::array<entry_point, most_helpers> entries_{entry_point{this, 0}, entry_point{this, 1}, entry_point{this, 2}};
  job* job_ = nullptr;                // the job helpers may take (under the lock)
  uint64_t generation_ = 0;           // raised at each job and at the stop (under the lock)
  int wanted_ = 0;                    // the helpers asked for (under the lock)
  bool stopping_ = false;
  std::atomic<uint64_t> posted_{0};   // generation_, for the helpers' short wait
  std::atomic<int> inside_{0};        // helpers working on the current job
};

thread_local bool crew::in_piece = false;

crew& the_crew() {
  static crew c;
  return c;
}

const state_registry::registrar crew_reg{state_registry::rank::model_routines, "formula_crew",
                                         [] { the_crew().stop(); }};
[[maybe_unused]] crew& crew_at_load = the_crew();

}  // namespace

void in_team(int threads, int pieces, const std::function<void(int)>& piece) {
  if (!crew::in_piece) {
    the_crew().run(threads, pieces, piece);
    return;
  }
  // A team inside a piece: its pieces in order on this thread, the first failure raised
  // after them all, as a team's.
  std::exception_ptr first;
  for (int k = 0; k < pieces; ++k) {
    try {
      piece(k);
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

bool distinct(const std::vector<int64_t>& map) {
  std::vector<int64_t> sorted(map);
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

void run(const routine_id& r, std::string& errmes, const std::function<void(frame&)>& body) {
  frame f(r, errmes);
  double startcpuvalue = 0.0;
  const bool timed = kvinc1.echo1 && mzrun1.rcpueachact;
  if (timed && timing_services.mzicpu1act) timing_services.mzicpu1act("fm", startcpuvalue);
  const std::string trace = trace_name(r);
  const qd_callinfo::trace_scope scope(trace);
  const std::string line = line_text(r);
  auto& aritherror_vars = aritherror::aritherror_vars;
  aritherror_vars.currentaction = fixed_field::fit(action_text(r), context_width);
  aritherror_vars.currentaction2 = fixed_field::fit(line, context_width);
  aritherror_vars.currentigno = r.ig;
  aritherror_vars.currentigtp = r.k == kind::formula ? "fm" : "as";
  aritherror_vars.currentactno1 = r.nn;
  aritherror_vars.currentactno2 = 0;
  qdaprw(before_text(r), line, errmes);
  if (doig_of(r.ig, errmes) == 'n') return;
  if (r.k == kind::assertion) mzbas1::mzbas1_vars.numassfailpos = 0;
  body(f);
  if (kvinc1.echo1) {
    if (r.divides && f.ier == 0) wnedz(f.nzdz, kvinc1.zdzval, f.nndz, kvinc1.ndzval, "fm", errmes);
    if (mzrun1.rcpueachact && timing_services.mzcpu1act) timing_services.mzcpu1act("fm", startcpuvalue, r.ig, 0, errmes);
  }
  const int32_t axtun = mz_auxiliary_units.axtun;
  if (f.ier != 0) {
    record(f.first);
    mzier(f.ier, axtun, errmes);
    // The report came back: the failure handed to it is passed on.
    stops::stop_as_given(stops::routine{"MZIER"}, errmes, fixed_field::rtrim(errmes), termination::error_class::user);
  }
  qdaprw2(true, axtun, false, 0, after_text(r), line, errmes);
  if (r.k == kind::assertion && !f.assok) assertion_reports.failed("mz", r.name, f.assok, errmes);
}

int64_t set_size(int32_t s) { return std::max<int64_t>(wnmzcom1::tables.ssz(s), 0); }

void need_element(int32_t s, int64_t pos, std::string& errmes) {
  if (set_size(s) < pos)
    stops::stop(stops::routine{"MZ_FORMULA"}, errmes, "E-Fixed element missing from set " + std::to_string(s),
                termination::error_class::program);
}

int32_t add_int(int32_t x, int32_t y) {
  constexpr int32_t bound = 1000000000;
  return x >= -bound && x <= bound && y >= -bound && y <= bound ? x + y : qdintop('+', x, y);
}

std::vector<int64_t> subset_map(int32_t k, int32_t small, int32_t big, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const auto& ssmp = kvinc6::kvinc6_vars.ssmp;
  const int64_t n = set_size(small), nbig = set_size(big);
  std::vector<int64_t> map(static_cast<size_t>(n));
  if (n == 0) return map;
  if (k < 1 || k > tables.ssmpst.size())
    stops::stop(stops::routine{"MZ_FORMULA"}, errmes, "E-Subset map not built", termination::error_class::program);
  const int64_t start = tables.ssmpst(k);
  if (start < 1 || start + n - 1 > ssmp.size())
    stops::stop(stops::routine{"MZ_FORMULA"}, errmes, "E-Subset map not built", termination::error_class::program);
  for (int64_t e = 1; e <= n; ++e) {
    const int64_t pos = ssmp(start + e - 1);
    if (pos < 1 || pos > nbig)
      stops::stop(stops::routine{"MZ_FORMULA"}, errmes, "E-Subset map outside its big set",
                  termination::error_class::program);
    map[static_cast<size_t>(e - 1)] = pos;
  }
  return map;
}

namespace {
// The array and shape of coefficient csno laid out for the routines: multipliers and size from
// the current set sizes, which must be the array's own extents, unless the routine sees no
// element at all (a fixed-size set with size 0, whose loops then never reach the array).
template <class T>
basic_coefficient<T> laid_out(model_store::coefficient_array& a, const model_store::coefficient_shape& shape,
                              char type, std::string& errmes) {
  bool same = true;
  basic_coefficient<T> c;
  int64_t m = 1;
  for (int32_t j = 0; j < shape.nargs(); ++j) {
    const int64_t e = set_size(shape.sets[static_cast<size_t>(j)]);
    same = same && a.extents[static_cast<size_t>(j)] == e;
    c.mult[static_cast<size_t>(j)] = m;
    m *= e;
  }
  if (!a.allocated || shape.type != type || !(same || m == 0))
    stops::stop(stops::routine{"MZ_FORMULA"}, errmes,
                "E-Coefficient " + std::string(shape.array) + " not allocated for the set sizes",
                termination::error_class::program);
  if constexpr (std::is_same_v<T, float>) c.p = a.values.data();
  else c.p = a.ivalues.data();
  c.size = m;
  return c;
}

// Coefficient csno of the model's store laid out.
template <class T>
basic_coefficient<T> layout(int32_t csno, char type, std::string& errmes) {
  const std::span<model_store::coefficient_array> arrays =
      store_services.arrays ? store_services.arrays() : std::span<model_store::coefficient_array>{};
  const std::span<const model_store::coefficient_shape> shapes =
      store_services.shapes ? store_services.shapes() : std::span<const model_store::coefficient_shape>{};
  if (csno < 1 || static_cast<size_t>(csno) > std::min(arrays.size(), shapes.size()))
    stops::stop(stops::routine{"MZ_FORMULA"}, errmes, "E-Coefficient " + std::to_string(csno) + " not in the store",
                termination::error_class::program);
  return laid_out<T>(arrays[static_cast<size_t>(csno - 1)], shapes[static_cast<size_t>(csno - 1)], type, errmes);
}
}  // namespace

coefficient coef(int32_t csno, std::string& errmes) { return layout<float>(csno, 'r', errmes); }
integer_coefficient icoef(int32_t csno, std::string& errmes) { return layout<int32_t>(csno, 'i', errmes); }
coefficient view(model_store::coefficient_array& a, const model_store::coefficient_shape& shape,
                 std::string& errmes) {
  return laid_out<float>(a, shape, 'r', errmes);
}

}  // namespace model_frame
