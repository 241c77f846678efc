// An array of up to 12 dimensions as a sequence of two-dimensional tables: the first two
// arguments with more than one displayed position are the rows and columns of every
// table, the others are walked through, the third fastest.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/statement_stops.h"
#include "core/termination.h"
#include "displays/display_pages.h"

namespace display_pages {

namespace {

using termination::error_class;
constexpr std::string_view rname = "WRRIMT";
constexpr int32_t max_args = 15, max_dims = 12;
constexpr size_t label_width = 128;

size_t z(int64_t i) { return static_cast<size_t>(i); }

std::string trimmed(std::string_view s, int32_t len) {
  return std::string(s.substr(0, z(std::max(len, 0))));
}

// Page mode of a piece from the caller's mode p: the request to begin on a new page goes
// to the first piece, the request to close the page to the last.
int32_t piece_mode(int32_t p, bool first, bool last, bool& block_ended, int32_t unchanged) {
  static constexpr std::array<int32_t, 4> first_last{0, 1, 3, 3}, first_only{0, 1, 0, 1}, closing{0, 0, 2, 2};
  const bool known = p >= 0 && p <= 3;
  int32_t code = 0;
  if (first && last) {
    code = known ? first_last[z(p)] : unchanged;
    block_ended = true;
  } else if (first) {
    code = known ? first_only[z(p)] : unchanged;
  } else if (last || block_ended) {
    code = known ? closing[z(p)] : unchanged;
    block_ended = true;
  } else {
    code = known ? 0 : unchanged;
  }
  return code;
}

}  // namespace

void wrrimt(const display_driver::display_array& a, display_controls& c, page_texts& t, display_flow& f,
            int32_t lenstringsinstel, bool d1drow, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const auto& v = a.values;
  if (int(v.usesinglearray) + int(v.usedoublearray) + int(v.useintarray) != 1)
    statement_stops::stop(rname, errmes, "E-NHERE problem", error_class::program);
  const char dtype = v.usesinglearray ? 'r' : v.usedoublearray ? 'd' : 'i';
  (void)lenstringsinstel;  // element names are the set tables' own (12 characters)
  const int32_t nphead = t.nphead, npfoot = t.npfoot, nmhead = t.nmhead;
  const auto restore = [&] {
    t.nphead = nphead;
    t.npfoot = npfoot;
    t.nmhead = nmhead;
  };

  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.dimarray[z(m - 1)] < 0)
      statement_stops::stop(rname, errmes, "E-Expect DimArray to be at least 0", error_class::program);
  }
  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.hmtowritearray[z(m - 1)] < 0)
      statement_stops::stop(rname, errmes, "E-Expect HMToWRiteArray to be at least 0", error_class::program);
  }
  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.stposarray[z(m - 1)] < 1) {
      qd_output::qd_to_out('t', 0, "StposArray(", std::to_string(m), ")=", std::to_string(a.stposarray[z(m - 1)]));
      statement_stops::stop(rname, errmes, "E-Expect StposArray to be at least 1", error_class::program);
    }
  }
  int32_t actdim = a.cdim;
  if (actdim < 1) {
    actdim = 0;
    for (int32_t m = 1; m <= max_args; ++m)
      if (a.hmtowritearray[z(m - 1)] > 1 || a.stposarray[z(m - 1)] > 1) actdim = m;
  }
  if (actdim > max_args) statement_stops::stop(rname, errmes, "E-Not implemented for ACTDIM>12", error_class::program);
  for (int32_t m = 1; m <= actdim; ++m) {
    const size_t k = z(m - 1);
    if (a.stposarray[k] + a.hmtowritearray[k] - 1 > a.dimarray[k]) {
      qd_output::qd_to_out('t', 0, "HMToWriteArray(", std::to_string(m), ")=", std::to_string(a.hmtowritearray[k]));
      qd_output::qd_to_out('t', 0, "StposArray=", std::to_string(a.stposarray[k]), ", DimArray=",
                           std::to_string(a.dimarray[k]));
      statement_stops::stop(rname, errmes, "E-Endpos/DimArray problem", error_class::program);
    }
  }
  for (int32_t m = 1; m <= actdim; ++m) {
    if (a.hmtowritearray[z(m - 1)] == 0) {
      qd_output::qd_to_out_1('u', f.lout, "\\\\n\\\\n This array has a zero dimension and hence contains no data.\\\\n");
      return;
    }
  }
  std::array<int64_t, max_args> mult{};
  qdcmultarr(actdim, a.dimarray, mult, errmes);
  if (fixed_field::starts_with_e(errmes)) statement_stops::stop(rname, errmes, errmes, error_class::user);

  // Effective dimensions; entry 0 of k, the set and element numbers is a dummy slot.
  std::array<int32_t, max_args + 1> map{}, rmap{};
  std::array<int64_t, max_args + 1> k{};
  std::array<int64_t, max_args + 1> mst{}, mdo{};
  int32_t effdim = 0;
  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.hmtowritearray[z(m - 1)] > 1) {
      map[z(++effdim)] = m;
      rmap[z(m)] = effdim;
    } else {
      k[z(m)] = a.stposarray[z(m - 1)];
    }
  }
  for (int32_t j = 1; j <= max_args; ++j) {
    const bool eff = j <= effdim;
    mst[z(j)] = eff ? a.stposarray[z(map[z(j)] - 1)] : 1;
    mdo[z(j)] = eff ? a.hmtowritearray[z(map[z(j)] - 1)] : 1;
    int32_t check = 0;
    qdi8toi4(mst[z(j)], check, errmes);
    qdi8toi4(mdo[z(j)], check, errmes);
  }

  std::array<int32_t, max_args + 1> stn{};
  std::array<int64_t, max_args + 1> keptel{};
  std::string bsech(label_width, ' ');
  int32_t lbsech = 1;
  if (f.usesei) {
    for (int32_t m = 1; m <= actdim; ++m) {
      stn[z(m)] = a.smallsetnoarray[z(m - 1)];
      keptel[z(m)] = a.eltnoarray[z(m - 1)];
    }
    const std::array<int64_t, max_args> none{};
    set_labels::qdses3i8(actdim, ",", std::span(stn).subspan(1), none, bsech, lbsech, errmes);
  }
  int32_t h0 = t.nmhead;
  if (actdim > 0) {
    const std::string_view problem =
        !t.mhead.empty() && t.mhead[0].size() < 70 ? "E-Matrix headers too short"
        : t.nmhead >= static_cast<int32_t>(t.mhead.size()) ||
                (f.usesei && t.nmhead + 1 >= static_cast<int32_t>(t.mhead.size()))
            ? "E-Too many matrix headers already defined"
            : "";
    if (!problem.empty()) {
      fixed_field::assign(f.result, problem);
      statement_stops::stop(rname, errmes, problem, error_class::user);
    }
    t.nmhead += f.usesei ? 2 : 1;
  }
  const size_t header_width = t.mhead.empty() ? 200 : t.mhead[0].size();

  // A part of the array is copied piece by piece into a work array of one piece.
  bool copy = false;
  for (int32_t m = 1; m <= actdim; ++m)
    copy = copy || a.hmtowritearray[z(m - 1)] != a.dimarray[z(m - 1)] || a.stposarray[z(m - 1)] >= 2;
  const int64_t piece_size = mdo[1] * mdo[2];
  std::vector<float> rwork;
  std::vector<double> dwork;
  std::vector<int32_t> iwork;
  if (copy) {
    try {
      if (dtype == 'r') rwork.resize(z(piece_size));
      else if (dtype == 'd') dwork.resize(z(piece_size));
      else iwork.resize(z(piece_size));
    } catch (const std::bad_alloc&) {
      statement_stops::stop(rname, errmes, "E-Allocation failed for the work array", error_class::allocation);
    }
  }
  if (actdim > max_dims) statement_stops::stop(rname, errmes, "E-Not implemented for ACTDIM>12", error_class::program);

  for (int32_t j = 3; j <= effdim; ++j) k[z(map[z(j)])] = mst[z(j)];
  const std::string cname = fixed_field::rtrim_copy(a.cname.empty() ? std::string_view(" ") : a.cname);
  const int32_t p_caller = c.pgefmt[3];
  bool first = true, block_ended = false, lfpfm = f.fpfm;
  const std::array<int64_t, max_args> dims = a.dimarray;

  for (;;) {
    const int64_t row0 = mst[1], col0 = mst[2];
    if (map[1] > 0) k[z(map[1])] = row0;
    if (map[2] > 0) k[z(map[2])] = col0;
    // The piece's first element, from the partial sums, checked against the direct position.
    int64_t base = 1;
    for (int32_t m = 1; m <= actdim; ++m) base += (k[z(m)] - 1) * mult[z(m - 1)];
    int64_t direct = 1;
    qdarrposi8(actdim, max_args, std::span(k).subspan(1), dims, direct, errmes);
    if (direct != base) {
      qd_output::qd_to_out('t', 0, "ArrPos,X=", std::to_string(base), " ", std::to_string(direct));
      statement_stops::stop(rname, errmes, "E-ArrPos/X error", error_class::program);
    }
    const int64_t rstride = map[1] > 0 ? mult[z(map[1] - 1)] : 0, cstride = map[2] > 0 ? mult[z(map[2] - 1)] : 0;
    const auto source = [&](int64_t r, int64_t col) { return z(base - 1 + (r - 1) * rstride + (col - 1) * cstride); };
    matrix_piece piece;
    piece.dtype = dtype;
    if (copy) {
      for (int64_t col = 1; col <= mdo[2]; ++col)
        for (int64_t r = 1; r <= mdo[1]; ++r) {
          const size_t to = z(r - 1 + (col - 1) * mdo[1]), from = source(r, col);
          if (dtype == 'r') rwork[to] = v.singlearray[from];
          else if (dtype == 'd') dwork[to] = v.doublearray[from];
          else iwork[to] = v.intarray[from];
        }
      piece.rarray = rwork;
      piece.doublearray = dwork;
      piece.iarray = iwork;
    } else {
      const size_t from = z(base - 1), n = z(piece_size);
      if (dtype == 'r') piece.rarray = std::span<const float>(v.singlearray).subspan(from, n);
      else if (dtype == 'd') piece.doublearray = std::span<const double>(v.doublearray).subspan(from, n);
      else piece.iarray = std::span<const int32_t>(v.intarray).subspan(from, n);
    }

    if (actdim > 0) {
      std::string cpch;
      std::array<int64_t, max_args + 1> eln{};
      for (int32_t m = 1; m <= actdim; ++m) {
        const size_t q = z(m - 1);
        const int64_t fixed = f.usesei ? a.eltnoarray[q] : 0;
        if (rmap[z(m)] == 1 || rmap[z(m)] == 2) {
          const int64_t from = fixed != 0 ? fixed : a.stposarray[q];
          cpch += std::to_string(from) + "-" + std::to_string(from + a.hmtowritearray[q] - 1);
        } else {
          cpch += std::to_string(fixed != 0 ? fixed : rmap[z(m)] >= 3 ? k[z(m)] : a.stposarray[q]);
        }
        cpch += m < actdim ? ", " : ")";
        eln[z(m)] = rmap[z(m)] >= 3 ? k[z(m)] : keptel[z(m)];
      }
      if (f.usesei) {
        std::string sech(label_width, ' ');
        int32_t lsech = 1;
        set_labels::qdses3i8(actdim, ",", std::span(stn).subspan(1), std::span(eln).subspan(1), sech, lsech, errmes);
        t.mhead[z(h0)] = fixed_field::fit(
            " Next submatrix contains numbers from " + cname + trimmed(sech, lsech) + " part, which are", header_width);
        t.mhead[z(h0 + 1)] = fixed_field::fit("  positions (" + cpch + " of " + cname + trimmed(bsech, lbsech) + ".",
                                              header_width);
      } else {
        t.mhead[z(h0)] = fixed_field::fit("Next submatrix contains numbers from (" + cpch, header_width);
      }
    }

    bool last = true;
    for (int32_t j = 3; j <= std::min(effdim, 8); ++j) last = last && k[z(map[z(j)])] == mst[z(j)] + mdo[z(j)] - 1;
    c.pgefmt[3] = piece_mode(p_caller, first, last, block_ended, c.pgefmt[3]);

    c.cntfmt[1] = static_cast<int32_t>(mst[1]);
    c.cntfmt[2] = static_cast<int32_t>(mst[2]);
    piece.stn1 = f.usesei ? stn[z(map[1])] : 0;
    piece.eln1 = f.usesei ? keptel[z(map[1])] : 0;
    piece.stn2 = f.usesei ? stn[z(map[2])] : 0;
    piece.eln2 = f.usesei ? keptel[z(map[2])] : 0;
    piece.dim1 = static_cast<int32_t>(mdo[1]);
    piece.dim2 = static_cast<int32_t>(mdo[2]);
    piece.n1 = piece.dim1;
    piece.n2 = piece.dim2;
    if (d1drow && effdim == 1) {
      std::swap(piece.dim1, piece.dim2);
      std::swap(piece.n1, piece.n2);
      std::swap(piece.stn1, piece.stn2);
      std::swap(piece.eln1, piece.eln2);
      std::swap(c.cntfmt[1], c.cntfmt[2]);
    }
    f.fpfm = lfpfm;
    wr2dmt(piece, c, t, f, errmes);
    if (fixed_field::starts_with_e(errmes) || fixed_field::starts_with_e(f.result)) {
      peret(rname);
      return;
    }
    lfpfm = false;
    f.fpfm = false;
    if (f.intflg && f.intres == 'f') {
      restore();
      return;
    }
    first = false;

    // The next piece: effective dimension 3 fastest.
    int32_t j = 3;
    for (; j <= effdim; ++j) {
      int64_t& kj = k[z(map[z(j)])];
      if (kj < mst[z(j)] + mdo[z(j)] - 1) {
        ++kj;
        break;
      }
      kj = mst[z(j)];
    }
    if (j > effdim) break;
  }
  restore();
}

}  // namespace display_pages
