// The frame every formula and assertion routine of the model runs in: CPU timing, call
// trace, the arithmetic-error context, the arithmetic checks before and after, the skip
// when the statement's DOIG flag is 'n', the division-by-zero summary, the arithmetic
// error report and the assertion protocol; and the access of the routines to set sizes,
// subset maps and the coefficient arrays of the model's store (through store_services).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model_routines/model_store.h"

namespace model_frame {

enum class kind { formula, assertion };

// What a routine carries: its number (the digits of its name), its statement, the MXI line
// of its statement, formula or assertion, the NAME of the coefficient it computes or the
// assertion's label, and whether it divides (the division-by-zero summary).
struct routine_id {
  int32_t nn = 0, ig = 0, line = 0;
  kind k = kind::formula;
  std::string_view name;
  bool divides = false;
};

// The texts of the frame: the action ("formula for coefficient "NAME"" or "assertion
// "LABEL""), the line ("at line N in the MXI file"), the call-trace name (32 characters)
// and the texts of the checks before and after (at most 61 characters).
std::string action_text(const routine_id& r);
std::string line_text(const routine_id& r);
std::string trace_name(const routine_id& r);
std::string before_text(const routine_id& r);
std::string after_text(const routine_id& r);

// One active loop index: its name, the set it runs over and its position (1-based).
struct loop_index {
  std::string_view name;
  int32_t set = 0;
  int64_t pos = 0;
};
using active_indices = std::vector<loop_index>;

// Codes of the failing operations.
inline constexpr int32_t ier_divide_by_zero = 2;        // division by zero not allowed
inline constexpr int32_t ier_nonzero_by_zero = 4;       // nonzero by zero where 0/0 has a default
inline constexpr int32_t ier_zero_power_zero = 11;
inline constexpr int32_t ier_zero_power_negative = 12;
inline constexpr int32_t ier_negative_power_zero = 13;
inline constexpr int32_t ier_negative_power_real = 14;

enum class operation { division, power };

// The first failing operation of a run: its code, kind, ordinal among the routine's
// operations of its kind, the two values and the active indices.
struct failure {
  int32_t code = 0;
  operation op = operation::division;
  int32_t ordinal = 0;
  float value1 = 0.0f, value2 = 0.0f;
  active_indices indices;
};

// What a routine's loops count and find, kept apart from the shared records: its error code,
// division counts, first failing operation and the holds flag. The frame of a run is one;
// each piece of loops shared out among threads counts in one of its own (see share_out).
class tally {
 public:
  explicit tally(float zdzval) : zdzval_(zdzval) {}
  int32_t ier = 0;
  int32_t nzdz = 0, nndz = 0;
  bool assok = true;
  failure first;

  // Records the first failing operation of the run; later ones record nothing. The caller
  // puts 1 in place of the result.
  template <class Indices>
  void fail(int32_t code, operation op, int32_t ordinal, float value1, float value2, Indices&& indices) {
    if (ier != 0) return;
    ier = code;
    first = {code, op, ordinal, value1, value2, indices()};
  }
  // A quotient under the zero-divided-by-zero default: the quotient, widened operands
  // divided once and rounded; 0/0 gives ZDZVAL (counted); a nonzero (or not a number)
  // over 0 fails with code 4 and gives 1.
  template <class Indices>
  float divide_zdz(double num, double den, Indices&& indices) {
    if (den != 0.0) return static_cast<float>(num / den);
    if (num == 0.0) {
      ++nzdz;
      return zdzval_;
    }
    fail(ier_nonzero_by_zero, operation::division, 1, static_cast<float>(num), static_cast<float>(den),
         std::forward<Indices>(indices));
    return 1.0f;
  }
  // y[k] = divide_zdz(num(k), den[k]) for k = 0 .. n - 1, in k order; at(k) gives the active
  // indices of element k. A run where every zero denominator has a zero numerator is divided
  // in one loop the compiler vectorises, each quotient the same as divide_zdz's (a zero
  // denominator divides nothing: its element takes ZDZVAL and is counted); a run with a
  // nonzero over zero is taken element by element, so that the first failure is the same too.
  template <class Num, class At>
  void divide_zdz_run(float* y, const float* den, int64_t n, Num&& num, At&& at) {
    int32_t zeros = 0, failing = 0;
    for (int64_t k = 0; k < n; ++k) {
      const int32_t zero = den[k] == 0.0f ? 1 : 0;
      zeros += zero;
      failing += zero & (num(k) == 0.0f ? 0 : 1);
    }
    if (failing != 0) {
      for (int64_t k = 0; k < n; ++k) y[k] = divide_zdz(num(k), den[k], [&] { return at(k); });
      return;
    }
    // The choices are made on the bits, without a branch, so that the compiler vectorises the
    // loop: a zero denominator is divided into as 1 (0 / 1 raises no flag) and its quotient
    // replaced by ZDZVAL.
    const auto pick = [](uint32_t mask, float a, float b) {
      return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
    };
    const float zdz = zdzval_;
    for (int64_t k = 0; k < n; ++k) {
      const uint32_t zero = den[k] == 0.0f ? ~uint32_t{0} : uint32_t{0};
      const float q = static_cast<float>(static_cast<double>(num(k)) / static_cast<double>(pick(zero, 1.0f, den[k])));
      y[k] = pick(zero, zdz, q);
    }
    nzdz += zeros;
  }
  // A quotient where division by zero is not allowed: widened operands divided once and
  // rounded; a zero denominator fails with code 2 (the division's ordinal among the
  // routine's divisions) and gives 1.
  template <class Indices>
  float divide(double num, double den, int32_t ordinal, Indices&& indices) {
    if (den != 0.0) return static_cast<float>(num / den);
    fail(ier_divide_by_zero, operation::division, ordinal, static_cast<float>(num), static_cast<float>(den),
         std::forward<Indices>(indices));
    return 1.0f;
  }
  // An assertion fails at the position given by the indices (quantifier order): a piece
  // only notes it (the frame reports the failing positions again, in order).
  void assertion_fails(const active_indices&) { assok = false; }

  float zdzval() const { return zdzval_; }

 private:
  float zdzval_;
};

// The run of one routine: a tally whose failing assertion positions are reported as met.
class frame : public tally {
 public:
  frame(const routine_id& r, std::string& errmes);
  // An assertion fails at the position given by the indices (quantifier order).
  void assertion_fails(const active_indices& indices);

 private:
  const routine_id& id_;
  std::string& errmes_;
};

// The number of threads that loops over n positions of an outermost index, each covering
// `per_position` elements, repay (1: the calling thread alone).
int team_for(int64_t n, int64_t per_position);
// The number of pieces the n positions of a team of `threads` are cut into: a few per thread,
// so that the pieces of a thread that starts late are taken by the others.
int pieces_for(int64_t n, int threads);
// Runs piece(k) for k = 0 .. pieces - 1 on the calling thread and up to threads - 1 helper
// threads, each piece by the first thread free to take it (inside a piece, all on its
// thread, in order); the floating-point flags the helpers raise are raised again on the
// calling thread, and an exception out of a piece is raised after all pieces end (the first
// in piece order).
void in_team(int threads, int pieces, const std::function<void(int)>& piece);

// A copy of the loops for one piece. The routines' loops capture their arrays and sizes by
// value and are marked always_inline: inlined into the piece, they work on the piece's own
// copy, whose addresses and sizes the compiler keeps in registers across the loops' calls
// on a failure (loops reading them through a shared closure reload them at every element).
template <class Loops>
std::decay_t<Loops> own_copy(const Loops& loops) {
  return loops;
}

// Runs loops(t, lo, hi) over positions 1 to n of a routine's outermost index: on the calling
// thread with the frame as the tally, or, when the elements repay a team, in contiguous
// pieces of positions on their own threads, each counting in a tally of its own. The pieces
// are then joined in order, so the frame ends as the serial loops leave it: the division
// counts added, the first failing operation of the first piece that failed; an assertion
// that failed in a piece is looked at again on the calling thread from that piece on, so
// that its positions are reported in order. The loops read and write only their own
// positions' elements and touch no shared record.
template <class Loops>
void share_out(frame& f, int64_t n, int64_t per_position, Loops&& loops) {
  const int team = team_for(n, per_position);
  if (team <= 1) {
    own_copy(loops)(f, int64_t{1}, n);
    return;
  }
  const int count = pieces_for(n, team);
  const auto lo = [&](int t) { return 1 + n * t / count; };
  std::vector<tally> pieces(static_cast<size_t>(count), tally(f.zdzval()));
  // Each piece counts in a tally on its own thread's stack and hands it over at its end:
  // tallies side by side in one vector would share cache lines, and a count raised at
  // many elements would then bounce between the cores.
  in_team(team, count, [&](int t) {
    tally mine(f.zdzval());
    own_copy(loops)(mine, lo(t), lo(t + 1) - 1);
    pieces[static_cast<size_t>(t)] = std::move(mine);
  });
  for (int t = 0; t < count; ++t) {
    tally& p = pieces[static_cast<size_t>(t)];
    if (!p.assok) {  // from here on counted and reported as the serial loops do
      own_copy(loops)(f, lo(t), n);
      break;
    }
    f.nzdz += p.nzdz;
    f.nndz += p.nndz;
    if (f.ier == 0 && p.ier != 0) {
      f.ier = p.ier;
      f.first = std::move(p.first);
    }
  }
}

// The same for loops that neither fail nor count: loops(lo, hi).
template <class Loops>
void share_out(int64_t n, int64_t per_position, Loops&& loops) {
  const int team = team_for(n, per_position);
  if (team <= 1) {
    own_copy(loops)(int64_t{1}, n);
    return;
  }
  const int count = pieces_for(n, team);
  in_team(team, count, [&](int t) { own_copy(loops)(1 + n * t / count, n * (t + 1) / count); });
}

// Whether the positions of a subset map are all different (a loop over the subset then
// writes each of its elements once).
bool distinct(const std::vector<int64_t>& map);

// Runs routine r: the frame's opening steps, body (unless DOIG of its statement is 'n'),
// the closing steps.
void run(const routine_id& r, std::string& errmes, const std::function<void(frame&)>& body);

// The reporting of one failing position of an assertion and of the failed assertion
// (mzasf1 and mzasf2 of the runtime); tests put recorders in their place.
struct assertion_reporting {
  void (*failing_position)(bool& assok, int32_t asnarg, std::string_view aslab, std::span<const int32_t> argarray,
                           std::span<const int32_t> argsetnoarray, std::string& errmes);
  void (*failed)(std::string_view caller, std::string_view aslab, bool& assok, std::string& errmes);
};
extern assertion_reporting assertion_reports;

// Number of elements of set s as the loops use it (a size below 0 counts as 0).
int64_t set_size(int32_t s);
// A formula naming element pos of set s: stops (internal error) when the set is smaller.
void need_element(int32_t s, int64_t pos, std::string& errmes);

// An integer running value x grown by y: directly while x lies within +-1,000,000,000,
// else through the overflow-guarded operation (1 and the integer-overflow flag when the
// sum does not fit).
int32_t add_int(int32_t x, int32_t y);

// Positions (1-based) in big set `big` of the elements of small set `small` of subset k;
// entry e - 1 for element e. A map that does not fit its sets stops (internal error).
std::vector<int64_t> subset_map(int32_t k, int32_t small, int32_t big, std::string& errmes);

// A coefficient's array as the routines index it: 1-based arguments, column-major, extents
// the current sizes of its argument sets; real values, or integer ones (a mapping).
template <class T>
struct basic_coefficient {
  T* p = nullptr;
  int64_t size = 0;  // number of elements
  std::array<int64_t, model_store::max_rank> mult{};
  template <class... I>
  T& operator()(I... i) const {
    return p[offset(i...)];
  }
  // The address of an element, where a loop walks a run of elements from it.
  template <class... I>
  T* at(I... i) const {
    return p + offset(i...);
  }
  // The offset of an element from the first.
  template <class... I>
  int64_t offset(I... i) const {
    int64_t off = 0;
    size_t k = 0;
    ((off += (static_cast<int64_t>(i) - 1) * mult[k++]), ...);
    return off;
  }
};
using coefficient = basic_coefficient<float>;
using integer_coefficient = basic_coefficient<int32_t>;
// Real (coef) or integer (icoef) coefficient csno of the store; stops (internal error) when
// it is not allocated with the extents of its argument sets' current sizes or holds values
// of the other kind.
coefficient coef(int32_t csno, std::string& errmes);
integer_coefficient icoef(int32_t csno, std::string& errmes);
// A real array of the given shape outside the coefficients (a variable, updated values),
// laid out and checked the same way.
coefficient view(model_store::coefficient_array& a, const model_store::coefficient_shape& shape,
                 std::string& errmes);

}  // namespace model_frame
