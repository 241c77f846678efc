#include "sparse_lu/block_factorisation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/run_signals.h"
#include "core/stops.h"
#include "manref/qdmanref.h"
#include "sparse_lu/dense_kernels.h"

namespace sparse_lu {
namespace {

constexpr stops::routine rname{"MA50BG"};
using qd_output::qd_to_out;

// The working scalars of one call; a suspension keeps them in ma50b_hold.
struct scalars {
  int32_t k = 0, j = 0, ia1 = 0, ia2 = 0, iu1 = 0, iu2 = 0, il1 = 0, il2 = 0, if1 = 0, if2 = 0;
  int32_t mf = 0, nf = 0, mord = 0, neu = 0, jlast = 0, lp = 0, mp = 0;
  bool drop = false;
  float amult = 0.0f, asw = 0.0f, maxent = 0.0f, pivlim = 0.0f, u = 0.0f;
};

// HOLDINT50B slot (1-based) of each integer scalar; the slots of this table's
// gaps (BEGCOL, ENDCOL, EYE, ...) hold 0.
constexpr std::pair<int, int32_t scalars::*> int_slots[] = {
    {8, &scalars::ia1},  {9, &scalars::ia2},  {10, &scalars::if1}, {11, &scalars::if2},  {13, &scalars::il1},
    {14, &scalars::il2}, {17, &scalars::iu1}, {18, &scalars::iu2}, {20, &scalars::j},    {23, &scalars::jlast},
    {24, &scalars::k},   {25, &scalars::lp},  {26, &scalars::mf},  {27, &scalars::mord}, {28, &scalars::mp},
    {29, &scalars::neu}, {30, &scalars::nf}};
constexpr float scalars::*real_slots[] = {&scalars::amult, &scalars::asw, &scalars::maxent, &scalars::pivlim,
                                          &scalars::u};

constexpr int32_t int32_max = std::numeric_limits<int32_t>::max();
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(v, int32_max)); }

// One call of ma50bg: the arguments as 1-based views and the working scalars.
class block_call {
 public:
  block_call(int32_t m, int32_t n, int32_t ne, int32_t job, std::span<const float> aa, std::span<const int32_t> irna,
             std::span<const int32_t> iptra, std::span<const float> cntl, std::span<const int32_t> icntl,
             std::span<int32_t> ip, std::span<const int32_t> iq, int32_t np, int32_t lfact, std::span<float> fact,
             std::span<int32_t> irnf, std::span<int32_t> iptrl, std::span<int32_t> iptru, std::span<float> w,
             std::span<int32_t> iw, std::span<int32_t> info, float& rinfo, std::span<const bool> debg, ma50b_hold& hold,
             std::string& errmes, float& sgemm_seconds)
      : m_(m),
        n_(n),
        ne_(ne),
        job_(job),
        aa_(aa),
        irna_(irna),
        iptra_(iptra),
        cntl_(cntl),
        icntl_(icntl),
        ip_(ip),
        iq_(iq),
        np_(np),
        lfact_(lfact),
        fact_(fact),
        irnf_(irnf),
        iptrl_(iptrl),
        iptru_(iptru),
        w_(w),
        iw_(iw),
        info_(info),
        rinfo_(rinfo),
        debg_(debg),
        hold_(hold),
        errmes_(errmes),
        sgemm_seconds_(sgemm_seconds) {}

  void run() {
    switch (hold_.holdint[0]) {
      case 0:
        if (!start()) return;
        if (job_ == 2) {
          refactorise();
          return;
        }
        if (job_ == 3) rebuild_recommended_order();
        column_loop(s_.jlast + 1, false);
        return;
      case 1:
        info(1) = 0;
        restore();
        column_loop(s_.k, true);
        return;
      default:
        stops::stop(rname, errmes_, "E-Unexpected value of HoldInt50B(1)", stops::error_class::program);
    }
  }

 private:
  // 1-based accessors.
  int32_t& info(int32_t k) { return info_[static_cast<size_t>(k - 1)]; }
  float& fact(int64_t p) { return fact_[static_cast<size_t>(p - 1)]; }
  int32_t& irnf(int64_t p) { return irnf_[static_cast<size_t>(p - 1)]; }
  int32_t& ipr(int32_t i) { return ip_[static_cast<size_t>(i - 1)]; }
  int32_t& iptrl(int32_t k) { return iptrl_[static_cast<size_t>(k - 1)]; }
  int32_t& iptru(int32_t k) { return iptru_[static_cast<size_t>(k - 1)]; }
  float& w(int32_t i) { return w_[static_cast<size_t>(i - 1)]; }
  // Row marks IW(N+1 .. N+M): the column that last reached the row (negated:
  // the row is one of its given entries); the depth-first search keeps its
  // stack of pivot steps in IW(1 .. N) and the positions reached in their L
  // parts in IW(N+M+1 .. N+M+N).
  int32_t& mark(int32_t i) { return iw_[static_cast<size_t>(n_ + i - 1)]; }
  int32_t& stack_step(int32_t t) { return iw_[static_cast<size_t>(t)]; }
  int32_t& stack_pos(int32_t t) { return iw_[static_cast<size_t>(n_ + m_ + t)]; }
  float cntl(int32_t k) const { return cntl_[static_cast<size_t>(k - 1)]; }
  int32_t icntl(int32_t k) const { return icntl_[static_cast<size_t>(k - 1)]; }
  bool debug(size_t option) const { return option < debg_.size() && debg_[option]; }
  int32_t column_of(int32_t k) const { return iq_[0] <= 0 ? k : iq_[static_cast<size_t>(k - 1)]; }
  int32_t column_end(int32_t j) const { return j == n_ ? ne_ : iptra_[static_cast<size_t>(j)] - 1; }

  // Checks and set-up of a new factorisation; false when a status ends the
  // call.
  bool start() {
    info(1) = 0;
    for (int32_t k = 4; k <= 7; ++k) info(k) = 0;
    rinfo_ = 0.0f;
    s_.lp = icntl(3) <= 0 ? 0 : icntl(1);
    s_.mp = icntl(3) <= 1 ? 0 : icntl(2);
    const int32_t minimum = std::max(m_, ne_ + 2);
    const int32_t status = m_ < 1 || n_ < 1            ? -1
                           : ne_ <= 0                  ? -2
                           : np_ < 0 || np_ > n_       ? -7
                           : lfact_ < minimum          ? -3
                           : job_ < 1 || job_ > 3      ? -5
                           : job_ != 1 && irnf(1) != 0 ? -6
                                                       : 0;
    if (status != 0) {
      if (status == -3) info(4) = minimum;
      info(1) = status;
      return false;
    }
    s_.u = cntl(2);
    if (!(s_.u <= 1.0f)) s_.u = 1.0f;
    if (s_.u < 0.0f) s_.u = 0.0f;
    std::fill(w_.begin(), w_.begin() + m_, 0.0f);
    std::fill(iw_.begin() + n_, iw_.begin() + n_ + m_, 0);
    const int32_t changed = icntl(6);
    s_.jlast = changed >= 1 && changed < n_ ? std::min(np_, n_ - changed) : 0;
    s_.mord = 0;
    s_.neu = 0;
    s_.if1 = lfact_ + 1;
    s_.if2 = 0;
    s_.nf = n_ - np_;
    s_.mf = 0;
    s_.iu2 = s_.jlast > 0 ? iptrl(s_.jlast) : 2;
    return true;
  }

  // JOB 3: the recommended row order from the previous factors, the kept
  // leading columns' pivot rows marked as pivoted.
  void rebuild_recommended_order() {
    for (int32_t jj = 1; jj <= np_; ++jj) {
      if (iptrl(jj) <= iptru(jj)) continue;
      const int32_t row = irnf(iptru(jj) + 1);
      if (jj <= s_.jlast) {
        ipr(row) = -jj;
        ++s_.mord;
      } else {
        ipr(row) = jj;
      }
    }
    const int32_t mf = irnf(2);
    const int32_t list = (n_ > 0 ? iptrl(n_) : 2) + 1;
    for (int32_t t = 0; t < mf; ++t) ipr(irnf(list + t)) = np_ + 1 + t;
    info(5) = s_.mord;
  }

  void column_loop(int32_t kstart, bool resuming) {
    for (int32_t k = kstart; k <= n_; ++k) {
      // A signal to stop ends the run between two columns (looked at every 64th).
      if (k % 64 == 0) run_signals::act_if_pending();
      if (!resuming) {
        s_.k = k;
        if (debug(mzdebg::ma50bg_progress) && k % 50 == 0)
          qd_to_out('t', 0, "MA50BG. When K=", std::to_string(k), ", INFO(4)=", std::to_string(info(4)));
        if (k == np_ + 1) start_full_part();
        s_.j = column_of(k);
        s_.ia1 = iptra_[static_cast<size_t>(s_.j - 1)];
        s_.ia2 = column_end(s_.j);
        s_.drop = false;
        s_.iu1 = s_.iu2 + 1;
        s_.il1 = s_.if1 - 1 + s_.ia1 - s_.ia2;
        s_.il2 = s_.il1 - 1;
        info(4) = std::max(info(4), clamp32(int64_t{lfact_} + s_.neu - s_.il1 + s_.iu2 + m_ + 1));
        if (s_.il1 - s_.iu2 <= m_ && !make_room()) return;
      } else {
        resume();
        resuming = false;
      }
      if (!factorise_column()) return;
    }
    finish();
  }

  // The rows not yet pivoted, in increasing row number, as the full part's rows
  // at the end of IRNF, numbered on from NP + 1. `at` is the position before
  // the list (the end of IRNF less MF unless given).
  void list_full_rows(int32_t at = -1) {
    s_.mf = m_ - s_.mord;
    const int32_t before = at >= 0 ? at : lfact_ - s_.mf;
    int32_t t = before;
    for (int32_t i = 1; i <= m_; ++i) {
      if (ipr(i) > 0) {
        irnf(++t) = i;
        ipr(i) = np_ + (t - before);
      }
    }
  }

  // MF x NF; a product beyond 32 bits stops at `position`.
  int32_t full_size(int position) {
    const int64_t size = int64_t{s_.mf} * s_.nf;
    if (size >= std::numeric_limits<int32_t>::min() && size <= std::numeric_limits<int32_t>::max())
      return static_cast<int32_t>(size);
    const std::string digit(1, static_cast<char>('0' + position));
    qd_to_out('t', 0, " Integer overflow calculating MF*NF since\\\\n    MF=", std::to_string(s_.mf),
              ", NF=", std::to_string(s_.nf), " (in pos ", digit, ").");
    qd_to_out('t', 0,
              " This occurs because wanted to swith to full matrix "
              "processing\\\\n  for a submatrix with ",
              std::to_string(s_.mf), " rows in a diagonal block with ", std::to_string(m_), " rows.");
    qd_to_out('t', 0,
              " At present, this software cannot handle such a large full\\\\n "
              " submatrix since it would have more "
              "than 2^31 entries\\\\n   so must stop with an error.");
    stops::stop(rname, errmes_, "E-Integer overflow calculating MF*NF, pos " + digit, stops::error_class::user);
  }

  // At K = NP + 1: the full part's rows and its area at the end of FACT.
  void start_full_part() {
    list_full_rows();
    const int32_t size = full_size(1);
    if (counting_) {
      s_.if1 = lfact_ + 1 - s_.mf;
      return;
    }
    s_.if1 = lfact_ + 1 - std::max(size, s_.mf + s_.nf);
    s_.if2 = s_.if1 - 1 + s_.mf * std::max(0, s_.jlast - np_);
  }

  // Fewer than M + 1 free positions before column K: suspend, or (debug option
  // 109) count. False when the call returns.
  bool make_room() {
    if (debug(mzdebg::size_only_when_short)) return count_instead();
    const int64_t needed = int64_t{lfact_} + m_ + 1 - (s_.il1 - s_.iu2);
    if (needed <= 0 || needed > int32_max) {
      qd_to_out('t', 0,
                "\\\\n It seems that there has been integer overflow when "
                "\\\\n  calculating minimum size of MMNZ for LU "
                "decomposition.");
      qd_to_out('t', 0,
                " Sorry, that means that you cannot access enough memory\\\\n  "
                "to complete the LU decomposition.");
      qdmanref::manreftt("qdd9.4.1.1", "", errmes_);
      qd_to_out('t', 0, " [Current value of LFACT is ", std::to_string(lfact_), ". Now need to add ",
                std::to_string(int64_t{m_} + 1 - s_.il1 + s_.iu2), " to it.]");
      stops::stop(rname, errmes_, "E-MinMMNZ too large", stops::error_class::user);
    }
    save();
    hold_.holdint[32] = static_cast<int32_t>(needed);
    hold_.holdint[33] = lfact_;
    info(1) = 11;
    return false;
  }

  void save() {
    hold_.holdint.fill(0);
    hold_.holdint[0] = 1;
    hold_.holdint[2] = s_.drop ? 1 : 0;
    for (const auto& [slot, field] : int_slots) hold_.holdint[static_cast<size_t>(slot - 1)] = s_.*field;
    for (size_t t = 0; t < std::size(real_slots); ++t) hold_.holdreal[t] = s_.*real_slots[t];
  }

  void restore() {
    const int32_t drop = hold_.holdint[2];
    if (drop != 0 && drop != 1)
      stops::stop(rname, errmes_, "E-Unexpected HoldInt50B(3) value", stops::error_class::program);
    s_.drop = drop == 1;
    for (const auto& [slot, field] : int_slots) s_.*field = hold_.holdint[static_cast<size_t>(slot - 1)];
    for (size_t t = 0; t < std::size(real_slots); ++t) s_.*real_slots[t] = hold_.holdreal[t];
  }

  // The suspended column again, after the caller lengthened FACT and IRNF in
  // place: the tail moves up by the growth.
  void resume() {
    hold_.holdint[0] = 0;
    const int32_t previous = hold_.holdint[33];
    const int32_t extra = lfact_ - previous;
    if (extra <= 0) {
      qd_to_out('t', 0, "\\\\n [MA50BG. LFACT=", std::to_string(lfact_), ", PreviousLFACT=", std::to_string(previous),
                ".]");
      stops::stop(rname, errmes_, "E-Expect LFACTExtra > 0", stops::error_class::program);
    }
    for (int32_t i = s_.if2; i >= s_.if1; --i) fact(i + extra) = fact(i);
    // (A full part that did not fit yet started below position 1: nothing is
    // there.)
    if (s_.k > np_)
      for (int32_t i = lfact_; i >= std::max(lfact_ - s_.mf - s_.nf + 1, extra + 1); --i) irnf(i) = irnf(i - extra);
    s_.if1 += extra;
    s_.if2 += extra;
    s_.il1 += extra;
    s_.il2 += extra;
    if (s_.il1 - s_.iu2 <= m_)
      stops::stop(rname, errmes_, "E-Reallocation does not solve problem", stops::error_class::program);
  }

  // Debug option 109: on the first shortage drop the U parts, pack the L parts
  // to the front and go on counting the space needed; at a second shortage give
  // up.
  bool count_instead() {
    if (!counting_) {
      counting_ = true;
      info(1) = -3;
      int32_t to = s_.jlast > 0 ? iptrl(s_.jlast) : 2;
      int32_t previous_end = to;
      for (int32_t kk = s_.jlast + 1; kk < s_.k; ++kk) {
        const int32_t u_end = iptru(kk), l_end = iptrl(kk);
        s_.neu += u_end - previous_end;
        iptru(kk) = to;
        for (int32_t p = u_end + 1; p <= l_end; ++p) {
          ++to;
          fact(to) = fact(p);
          irnf(to) = irnf(p);
        }
        iptrl(kk) = to;
        previous_end = l_end;
      }
      s_.iu2 = to;
      s_.if1 = lfact_ + 1 - s_.mf;
      s_.if2 = s_.if1 - 1;
      s_.iu1 = s_.iu2 + 1;
      s_.il1 = s_.if1 - 1 + s_.ia1 - s_.ia2;
      s_.il2 = s_.il1 - 1;
      if (s_.il1 - s_.iu2 > m_) return true;
    }
    end_counting();
    return false;
  }

  // Counting mode ends: IP recommends the pivots chosen so far, in their order,
  // then the other rows in their recommended order; INFO(4) the space found
  // needed.
  void end_counting() {
    int64_t needed = int64_t{s_.iu2} + s_.neu + std::max(int64_t{s_.mf} * s_.nf, int64_t{s_.mf} + s_.nf) + m_ + 1;
    info(4) = std::max(info(4), clamp32(needed));
    info(1) = -3;
    auto rows = iw_.subspan(static_cast<size_t>(n_), static_cast<size_t>(m_));
    for (int32_t i = 1; i <= m_; ++i) rows[static_cast<size_t>(i - 1)] = i;
    // Pivoted rows first by pivot position, then the others by IP and row number
    // (a total order, sorted in place).
    const auto key = [&](int32_t i) {
      const int32_t v = ipr(i);
      return v < 0 ? std::tuple{0, -v, i} : std::tuple{1, v, i};
    };
    std::sort(rows.begin(), rows.end(), [&](int32_t a, int32_t b) { return key(a) < key(b); });
    for (int32_t t = 0; t < m_; ++t) ipr(rows[static_cast<size_t>(t)]) = t + 1;
  }

  // Marks the pattern of column K reachable from pivot row `root` through the L
  // parts of the earlier pivot steps, depth first with an explicit stack.
  // Finished steps go to IRNF(IU1 + nu ..) in post-order; rows not yet pivoted
  // to IRNF(IF1 - 1 - nl ..) downward.
  void reach(int32_t root, int32_t& nu, int32_t& nl) {
    const int32_t k = s_.k;
    mark(root) = k;
    int32_t top = 0;
    stack_step(0) = -ipr(root);
    stack_pos(0) = iptru(stack_step(0)) + 2;
    while (top >= 0) {
      const int32_t step = stack_step(top);
      const int32_t end = iptrl(step);
      int32_t p = stack_pos(top);
      bool descended = false;
      for (; p <= end; ++p) {
        const int32_t r = irnf(p);
        if (mark(r) == k) continue;
        mark(r) = k;
        if (ipr(r) < 0) {
          stack_pos(top) = p + 1;
          ++top;
          stack_step(top) = -ipr(r);
          stack_pos(top) = iptru(-ipr(r)) + 2;
          descended = true;
          break;
        }
        irnf(s_.if1 - 1 - nl++) = r;
      }
      if (!descended) {
        irnf(s_.iu1 + nu++) = step;
        --top;
      }
    }
  }

  // AMULT of pivot step `step` for the column in W: minus its pivot row's value
  // times the reciprocal pivot; the pivot row's value is used up.
  void take_multiplier(int32_t step) {
    const int32_t head = iptru(step) + 1;
    float& v = w(irnf(head));
    s_.amult = -v * fact(head);
    v = 0.0f;
  }
  // W += AMULT x the rest of the L part of `step` (the fill-in lands in W).
  void update_by(int32_t step) {
    const int32_t head = iptru(step) + 1;
    const int32_t end = iptrl(step);
    for (int32_t p = head + 1; p <= end; ++p) w(irnf(p)) += s_.amult * fact(p);
    rinfo_ += static_cast<float>(1 + 2 * (end - head));
  }

  // Column K, left-looking: scatter, pattern, updates by the earlier pivot
  // steps in topological order, then the pivot (K <= NP) or the full part's
  // values (K > NP). False (status -4) when a row occurs twice in the column.
  bool factorise_column() {
    const int32_t k = s_.k;
    for (int32_t p = s_.ia1; p <= s_.ia2; ++p) {
      const int32_t i = irna_[static_cast<size_t>(p - 1)];
      if (mark(i) == -k) {
        info(1) = -4;
        return false;
      }
      mark(i) = -k;
      w(i) = aa_[static_cast<size_t>(p - 1)];
    }
    int32_t nu = 0, nl = 0;
    for (int32_t p = s_.ia1; p <= s_.ia2; ++p) {
      const int32_t i = irna_[static_cast<size_t>(p - 1)];
      if (ipr(i) < 0 && mark(i) != k) reach(i, nu, nl);
    }
    for (int32_t p = s_.ia1; p <= s_.ia2; ++p) {
      const int32_t i = irna_[static_cast<size_t>(p - 1)];
      if (mark(i) != k) {
        mark(i) = k;
        irnf(s_.if1 - 1 - nl++) = i;
      }
    }
    // Reverse post-order is a topological order of the steps.
    std::reverse(irnf_.begin() + (s_.iu1 - 1), irnf_.begin() + (s_.iu1 - 1 + nu));
    const float dropt = cntl(3);
    int32_t kept = 0;
    for (int32_t t = 0; t < nu; ++t) {
      const int32_t step = irnf(s_.iu1 + t);
      take_multiplier(step);
      if (dropt > 0.0f && std::fabs(s_.amult) < dropt) {
        ++info(6);
        s_.drop = true;
        continue;
      }
      update_by(step);
      irnf(s_.iu1 + kept) = step;
      fact(s_.iu1 + kept) = s_.amult;
      ++kept;
    }
    if (counting_) {
      s_.neu += kept;
      kept = 0;
    }
    iptru(k) = s_.iu1 + kept - 1;
    const int32_t lb = iptru(k) + 1;
    if (k > np_) {
      iptrl(k) = iptru(k);
      s_.iu2 = iptru(k);
      gather_full_column(nl);
      return true;
    }
    // The L rows, found downward from IF1 - 1, move behind the U part with
    // their values.
    std::copy(irnf_.begin() + (s_.if1 - 1 - nl), irnf_.begin() + (s_.if1 - 1), irnf_.begin() + (lb - 1));
    int32_t nlk = 0;
    s_.maxent = 0.0f;
    for (int32_t t = 0; t < nl; ++t) {
      const int32_t r = irnf(lb + t);
      const float v = w(r);
      w(r) = 0.0f;
      if (dropt > 0.0f && std::fabs(v) < dropt) {
        ++info(6);
        s_.drop = true;
        continue;
      }
      irnf(lb + nlk) = r;
      fact(lb + nlk) = v;
      s_.maxent = std::max(s_.maxent, std::fabs(v));
      ++nlk;
    }
    s_.pivlim = s_.u * s_.maxent;
    const float pivtol = cntl(4);
    int32_t best = m_ + n_, at = 0;
    for (int32_t t = 0; t < nlk; ++t) {
      const float a = std::fabs(fact(lb + t));
      const int32_t r = irnf(lb + t);
      if (a >= s_.pivlim && a > pivtol && ipr(r) < best) {
        best = ipr(r);
        at = lb + t;
      }
    }
    if (at == 0) {
      iptrl(k) = iptru(k);  // no acceptable pivot: the rank only drops
    } else {
      std::swap(fact(at), fact(lb));
      std::swap(irnf(at), irnf(lb));
      const int32_t row = irnf(lb);
      fact(lb) = 1.0f / fact(lb);
      ++info(5);
      ++s_.mord;
      rinfo_ += 1.0f;
      ipr(row) = -k;
      if (debug(mzdebg::trace_pivot_row_changes) && row != k)
        qd_to_out('t', 0, " [MA50BG. Recommended pivot number ", std::to_string(k), " changed to be in row ",
                  std::to_string(row), ".]");
      iptrl(k) = lb + nlk - 1;
    }
    s_.iu2 = iptrl(k);
    return true;
  }

  // Column K > NP: its values in the full part's rows go to FACT(IF2 + 1 ..) in
  // the order of the row list, and W is cleared.
  void gather_full_column(int32_t nl) {
    if (counting_) {
      for (int32_t t = 0; t < nl; ++t) w(irnf(s_.if1 - 1 - t)) = 0.0f;
      return;
    }
    check_full_room("");
    const int32_t list = lfact_ - s_.mf;
    for (int32_t t = 1; t <= s_.mf; ++t) {
      float& v = w(irnf(list + t));
      fact(++s_.if2) = v;
      v = 0.0f;
    }
  }

  // Room for one more column of the full part; `job_note` marks the
  // refactorisation.
  void check_full_room(std::string_view job_note) {
    if (int64_t{s_.if2} + s_.mf <= lfact_) return;
    qd_to_out('t', 0, "\\\\n %% IF2=", std::to_string(s_.if2), ", MF=", std::to_string(s_.mf),
              " so LFACT=", m_str::str_from_re(static_cast<float>(lfact_)), " is too small.", job_note);
    stops::stop(rname, errmes_, std::string("E-LFACT too small. Full column case") + std::string(job_note),
                stops::error_class::program);
  }

  // After the column loop: pivot positions in IP, the reserved positions, the
  // full part moved behind the packed part and factorised densely.
  void finish() {
    if (counting_) {
      record_reserved();
      end_counting();
      return;
    }
    const int32_t to = s_.iu2 + 1;
    if (np_ == n_) {
      // No full part was started: the rows left unpivoted are listed in their
      // final place behind the packed part.
      list_full_rows(s_.iu2);
      full_size(2);
    }
    for (int32_t i = 1; i <= m_; ++i)
      if (ipr(i) < 0) ipr(i) = -ipr(i);
    record_reserved();
    s_.if2 -= full_size(3);
    if (np_ < n_) {
      const int32_t size = s_.mf * s_.nf;
      std::copy(fact_.begin() + (s_.if1 - 1), fact_.begin() + (s_.if1 - 1 + size), fact_.begin() + (to - 1));
      std::copy(irnf_.begin() + (lfact_ - s_.mf), irnf_.begin() + lfact_, irnf_.begin() + (to - 1));
    }
    s_.if1 = to;
    factorise_full_part();
  }

  void record_reserved() {
    irnf(1) = info(6);
    irnf(2) = s_.mf;
    info(7) = s_.mf;
    fact(1) = cntl(3);
    fact(2) = cntl(4);
  }

  // The MF x NF full part at FACT(IF1), its pivot record to IRNF(IF1 + MF ..);
  // then the status by the rank.
  void factorise_full_part() {
    const int32_t mf = s_.mf, nf = s_.nf;
    if (mf > 0 && nf > 0) {
      auto a = fact_.subspan(static_cast<size_t>(s_.if1 - 1));
      auto ipiv = irnf_.subspan(static_cast<size_t>(s_.if1 - 1 + mf), static_cast<size_t>(nf));
      int32_t rank = 0;
      const int32_t kernel = icntl(5);
      if (kernel > 1) {
        ma50g(mf, nf, a, mf, kernel, cntl(4), ipiv, rank, sgemm_seconds_);
      } else if (kernel == 1) {
        ma50f(mf, nf, a, mf, cntl(4), ipiv, rank);
      } else {
        ma50e(mf, nf, a, mf, cntl(4), ipiv, rank);
      }
      info(5) += rank;
      double ops = 0.0;
      for (int64_t i = 1; i <= std::min(mf, nf); ++i)
        ops += static_cast<double>((mf - i + 1) + 2 * (mf - i) * (nf - i));
      rinfo_ += static_cast<float>(ops);
    }
    if (info(5) < std::min(m_, n_)) info(1) = 1;
  }

  // JOB 2: the pivot sequence, pattern and positions of the previous JOB 1
  // call, new values; no search and no interchanges.
  void refactorise() {
    s_.mf = irnf(2);
    s_.if1 = iptrl(n_) + 1;
    s_.if2 = s_.if1 - 1;
    const float pivtol = cntl(4);
    for (int32_t k = 1; k <= n_; ++k) {
      s_.k = k;
      s_.j = column_of(k);
      s_.ia1 = iptra_[static_cast<size_t>(s_.j - 1)];
      s_.ia2 = column_end(s_.j);
      for (int32_t p = s_.ia1; p <= s_.ia2; ++p) {
        const int32_t i = irna_[static_cast<size_t>(p - 1)];
        if (mark(i) == -k) {
          info(1) = -4;
          return;
        }
        mark(i) = -k;
        w(i) = aa_[static_cast<size_t>(p - 1)];
      }
      const int32_t ubegin = k == 1 ? 3 : iptrl(k - 1) + 1;
      for (int32_t q = ubegin; q <= iptru(k); ++q) {
        const int32_t step = irnf(q);
        take_multiplier(step);
        update_by(step);
        fact(q) = s_.amult;
      }
      if (k > np_) {
        check_full_room(" [JOB=2]");
        for (int32_t t = 0; t < s_.mf; ++t) {
          float& v = w(irnf(s_.if1 + t));
          fact(++s_.if2) = v;
          v = 0.0f;
        }
      } else if (iptrl(k) > iptru(k)) {
        s_.maxent = 0.0f;
        for (int32_t p = iptru(k) + 1; p <= iptrl(k); ++p) {
          float& v = w(irnf(p));
          fact(p) = v;
          v = 0.0f;
          s_.maxent = std::max(s_.maxent, std::fabs(fact(p)));
        }
        const int32_t head = iptru(k) + 1;
        const float pivot = std::fabs(fact(head));
        // The reused pivot must still pass the threshold test against the
        // largest entry of its column: a pivot that has become small relative
        // to its column gives poor factors, so the refactorisation fails and
        // the caller analyses afresh.
        s_.pivlim = s_.u * s_.maxent;
        if (pivot <= pivtol || pivot < s_.pivlim) {
          info(1) = -(7 + k);
          clear_given();
          return;
        }
        fact(head) = 1.0f / fact(head);
        ++info(5);
        rinfo_ += 1.0f;
      }
      clear_given();
    }
    info(4) = std::max(s_.if2, s_.if1 + s_.mf + s_.nf - 1);
    factorise_full_part();
  }

  // Values of the given column K outside the recorded pattern are not used: W
  // is cleared at every given row.
  void clear_given() {
    for (int32_t p = s_.ia1; p <= s_.ia2; ++p) w(irna_[static_cast<size_t>(p - 1)]) = 0.0f;
  }

  int32_t m_, n_, ne_, job_;
  std::span<const float> aa_;
  std::span<const int32_t> irna_, iptra_;
  std::span<const float> cntl_;
  std::span<const int32_t> icntl_;
  std::span<int32_t> ip_;
  std::span<const int32_t> iq_;
  int32_t np_, lfact_;
  std::span<float> fact_;
  std::span<int32_t> irnf_, iptrl_, iptru_;
  std::span<float> w_;
  std::span<int32_t> iw_, info_;
  float& rinfo_;
  std::span<const bool> debg_;
  ma50b_hold& hold_;
  std::string& errmes_;
  float& sgemm_seconds_;
  scalars s_;
  bool counting_ = false;
};

}  // namespace

void ma50bg(int32_t m, int32_t n, int32_t ne, int32_t job, std::span<const float> aa, std::span<const int32_t> irna,
            std::span<const int32_t> iptra, std::span<const float> cntl, std::span<const int32_t> icntl,
            std::span<int32_t> ip, std::span<const int32_t> iq, int32_t np, int32_t lfact, std::span<float> fact,
            std::span<int32_t> irnf, std::span<int32_t> iptrl, std::span<int32_t> iptru, std::span<float> w,
            std::span<int32_t> iw, std::span<int32_t> info, float& rinfo, std::span<const bool> debg, ma50b_hold& hold,
            std::string& errmes, float& sgemm_seconds) {
  block_call(m, n, ne, job, aa, irna, iptra, cntl, icntl, ip, iq, np, lfact, fact, irnf, iptrl, iptru, w, iw, info,
             rinfo, debg, hold, errmes, sgemm_seconds)
      .run();
}

}  // namespace sparse_lu
