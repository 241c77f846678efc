// An array of up to 12 dimensions as a sequence of two-dimensional tables: the first two
// arguments with more than one displayed position are the rows and columns of every
// table, the others are walked through, the third fastest.
#include <omp.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/state_registry.h"
#include "displays/display_helpers.h"
#include "displays/display_pages.h"

namespace display_pages {

namespace {

using termination::error_class;
constexpr std::string_view rname = "WRRIMT";
constexpr stops::routine here{rname};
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

// The label parts of a walk's arguments by element (by argument, entry 0 unused).
using label_parts = std::array<std::vector<std::optional<std::string>>, max_args + 1>;

// The working values of one array shown as submatrices, shared by its steps. Entry 0 of
// k, the set and element numbers is a dummy slot.
struct submatrix_walk {
  char dtype = 'r';
  int32_t actdim = 0, effdim = 0;
  std::array<int64_t, max_args> mult{};
  std::array<int32_t, max_args + 1> map{}, rmap{};  // effective dimension <-> argument
  std::array<int64_t, max_args + 1> k{};            // position of each argument in the piece
  std::array<int64_t, max_args + 1> mst{}, mdo{};   // first position and count of each effective dimension
  std::array<int32_t, max_args + 1> stn{};
  std::array<int64_t, max_args + 1> keptel{};
  std::string bsech = std::string(label_width, ' ');
  int32_t lbsech = 1;
  int32_t h0 = 0;  // first matrix header of the pieces
  size_t header_width = 200;
  bool copy = false;
  std::vector<float> rwork;
  std::vector<double> dwork;
  std::vector<int32_t> iwork;
  std::string cname;
  // The label part of each argument by element, built once per display: the pieces of
  // a display repeat them.
  label_parts parts;
};

// The one kind of values the array holds: 'r' single, 'd' double, 'i' integer; none and
// strings are not displayed.
char data_type(const compact_transfer::array_kinds& v, std::string& errmes) {
  constexpr std::array<char, std::variant_size_v<compact_transfer::array_in_use>> types{' ', 'r', 'd', 'i', ' '};
  const char type = types[v.array.index()];
  if (type == ' ') stops::stop(here, errmes, "E-NHERE problem", error_class::program);
  return type;
}

// The extents, first positions and counts checked; the number of arguments displayed.
int32_t checked_dimensions(const display_driver::display_array& a, std::string& errmes) {
  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.dimarray[z(m - 1)] < 0)
      stops::stop(here, errmes, "E-Expect DimArray to be at least 0", error_class::program);
  }
  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.hmtowritearray[z(m - 1)] < 0)
      stops::stop(here, errmes, "E-Expect HMToWRiteArray to be at least 0", error_class::program);
  }
  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.stposarray[z(m - 1)] < 1) {
      qd_output::qd_to_out('t', 0, "StposArray(", std::to_string(m), ")=", std::to_string(a.stposarray[z(m - 1)]));
      stops::stop(here, errmes, "E-Expect StposArray to be at least 1", error_class::program);
    }
  }
  int32_t actdim = a.cdim;
  if (actdim < 1) {
    actdim = 0;
    for (int32_t m = 1; m <= max_args; ++m)
      if (a.hmtowritearray[z(m - 1)] > 1 || a.stposarray[z(m - 1)] > 1) actdim = m;
  }
  if (actdim > max_args) stops::stop(here, errmes, "E-Not implemented for ACTDIM>12", error_class::program);
  for (int32_t m = 1; m <= actdim; ++m) {
    const size_t k = z(m - 1);
    if (a.stposarray[k] + a.hmtowritearray[k] - 1 > a.dimarray[k]) {
      qd_output::qd_to_out('t', 0, "HMToWriteArray(", std::to_string(m), ")=", std::to_string(a.hmtowritearray[k]));
      qd_output::qd_to_out('t', 0, "StposArray=", std::to_string(a.stposarray[k]), ", DimArray=",
                           std::to_string(a.dimarray[k]));
      stops::stop(here, errmes, "E-Endpos/DimArray problem", error_class::program);
    }
  }
  return actdim;
}

// An array with nothing to show says so. True when it has a zero dimension.
bool has_zero_dimension(const display_driver::display_array& a, int32_t actdim, const display_flow& f) {
  for (int32_t m = 1; m <= actdim; ++m) {
    if (a.hmtowritearray[z(m - 1)] == 0) {
      qd_output::qd_to_out_1('u', f.lout, "\\\\n\\\\n This array has a zero dimension and hence contains no data.\\\\n");
      return true;
    }
  }
  return false;
}

// The multipliers of the argument positions in the whole array.
void multipliers(const display_driver::display_array& a, submatrix_walk& w, std::string& errmes) {
  qdcmultarr(w.actdim, a.dimarray, w.mult, errmes);
  if (fixed_field::starts_with_e(errmes)) stops::stop(here, errmes, errmes, error_class::user);
}

// The effective dimensions (more than one position shown), their first positions and
// counts; the other arguments stay at their first position.
void effective_dimensions(const display_driver::display_array& a, submatrix_walk& w, std::string& errmes) {
  for (int32_t m = 1; m <= max_args; ++m) {
    if (a.hmtowritearray[z(m - 1)] > 1) {
      w.map[z(++w.effdim)] = m;
      w.rmap[z(m)] = w.effdim;
    } else {
      w.k[z(m)] = a.stposarray[z(m - 1)];
    }
  }
  for (int32_t j = 1; j <= max_args; ++j) {
    const bool eff = j <= w.effdim;
    w.mst[z(j)] = eff ? a.stposarray[z(w.map[z(j)] - 1)] : 1;
    w.mdo[z(j)] = eff ? a.hmtowritearray[z(w.map[z(j)] - 1)] : 1;
    int32_t check = 0;
    qdi8toi4(w.mst[z(j)], check, errmes);
    qdi8toi4(w.mdo[z(j)], check, errmes);
  }
}

// The sets and fixed elements of the arguments, and the label of the whole array's sets.
void array_labels(const display_driver::display_array& a, submatrix_walk& w, std::string& errmes) {
  for (int32_t m = 1; m <= w.actdim; ++m) {
    w.stn[z(m)] = a.smallsetnoarray[z(m - 1)];
    w.keptel[z(m)] = a.eltnoarray[z(m - 1)];
  }
  const std::array<int64_t, max_args> none{};
  set_labels::qdses3i8(w.actdim, ",", std::span(w.stn).subspan(1), none, w.bsech, w.lbsech, errmes);
}

// The matrix headers the pieces' descriptions take (two with labels, else one).
void reserve_matrix_headers(page_texts& t, display_flow& f, submatrix_walk& w, std::string& errmes) {
  w.h0 = t.nmhead;
  if (w.actdim > 0) {
    const std::string_view problem =
        !t.mhead.empty() && t.mhead[0].size() < 70 ? "E-Matrix headers too short"
        : t.nmhead >= static_cast<int32_t>(t.mhead.size()) ||
                (f.usesei && t.nmhead + 1 >= static_cast<int32_t>(t.mhead.size()))
            ? "E-Too many matrix headers already defined"
            : "";
    if (!problem.empty()) {
      fixed_field::assign(f.result, problem);
      stops::stop(here, errmes, problem, error_class::user);
    }
    t.nmhead += f.usesei ? 2 : 1;
  }
  w.header_width = t.mhead.empty() ? 200 : t.mhead[0].size();
}

// A part of the array is copied piece by piece into a work array of one piece.
void allocate_work_array(const display_driver::display_array& a, submatrix_walk& w, std::string& errmes) {
  for (int32_t m = 1; m <= w.actdim; ++m)
    w.copy = w.copy || a.hmtowritearray[z(m - 1)] != a.dimarray[z(m - 1)] || a.stposarray[z(m - 1)] >= 2;
  if (!w.copy) return;
  const int64_t piece_size = w.mdo[1] * w.mdo[2];
  try {
    if (w.dtype == 'r') w.rwork.resize(z(piece_size));
    else if (w.dtype == 'd') w.dwork.resize(z(piece_size));
    else w.iwork.resize(z(piece_size));
  } catch (const std::bad_alloc&) {
    stops::stop(here, errmes, "E-Allocation failed for the work array", error_class::allocation);
  }
}

// The position in the whole array (1-based) of the piece whose arguments are at k.
int64_t piece_base(const submatrix_walk& w, const std::array<int64_t, max_args + 1>& k) {
  int64_t base = 1;
  for (int32_t m = 1; m <= w.actdim; ++m) base += (k[z(m)] - 1) * w.mult[z(m - 1)];
  return base;
}

// The position of the piece at the current positions, checked against the direct position.
int64_t checked_base(const display_driver::display_array& a, submatrix_walk& w, std::string& errmes) {
  if (w.map[1] > 0) w.k[z(w.map[1])] = w.mst[1];
  if (w.map[2] > 0) w.k[z(w.map[2])] = w.mst[2];
  const int64_t base = piece_base(w, w.k);
  int64_t direct = 1;
  qdarrposi8(w.actdim, max_args, std::span(w.k).subspan(1), a.dimarray, direct, errmes);
  if (direct != base) {
    qd_output::qd_to_out('t', 0, "ArrPos,X=", std::to_string(base), " ", std::to_string(direct));
    stops::stop(here, errmes, "E-ArrPos/X error", error_class::program);
  }
  return base;
}

// What the values of a piece are read by: the walk's constants (its positions aside).
struct walk_geometry {
  char dtype = 'r';
  bool copy = false;
  std::array<int64_t, max_args> mult{};
  std::array<int32_t, max_args + 1> map{};
  std::array<int64_t, max_args + 1> mdo{};
};

walk_geometry geometry(const submatrix_walk& w) { return {w.dtype, w.copy, w.mult, w.map, w.mdo}; }

// The values of the piece beginning at base: copied into the work arrays of one piece
// (the one of the array's type is used), or a view of the whole array.
void values_at(const display_driver::display_array& a, const walk_geometry& w, int64_t base, std::span<float> rwork,
               std::span<double> dwork, std::span<int32_t> iwork, matrix_piece& piece) {
  const auto& v = a.values;
  const int64_t rstride = w.map[1] > 0 ? w.mult[z(w.map[1] - 1)] : 0;
  const int64_t cstride = w.map[2] > 0 ? w.mult[z(w.map[2] - 1)] : 0;
  const auto source = [&](int64_t r, int64_t col) { return z(base - 1 + (r - 1) * rstride + (col - 1) * cstride); };
  piece.dtype = w.dtype;
  if (w.copy) {
    for (int64_t col = 1; col <= w.mdo[2]; ++col)
      for (int64_t r = 1; r <= w.mdo[1]; ++r) {
        const size_t to = z(r - 1 + (col - 1) * w.mdo[1]), from = source(r, col);
        if (w.dtype == 'r') rwork[to] = v.get<float>()[from];
        else if (w.dtype == 'd') dwork[to] = v.get<double>()[from];
        else iwork[to] = v.get<int32_t>()[from];
      }
    piece.rarray = rwork;
    piece.doublearray = dwork;
    piece.iarray = iwork;
  } else {
    const size_t from = z(base - 1), n = z(w.mdo[1] * w.mdo[2]);
    if (w.dtype == 'r') piece.rarray = std::span<const float>(v.get<float>()).subspan(from, n);
    else if (w.dtype == 'd') piece.doublearray = std::span<const double>(v.get<double>()).subspan(from, n);
    else piece.iarray = std::span<const int32_t>(v.get<int32_t>()).subspan(from, n);
  }
}

// The values of the piece at the current positions.
matrix_piece piece_values(const display_driver::display_array& a, submatrix_walk& w, std::string& errmes) {
  matrix_piece piece;
  values_at(a, geometry(w), checked_base(a, w, errmes), w.rwork, w.dwork, w.iwork, piece);
  return piece;
}

// Elements beyond this are labelled afresh for every piece rather than kept.
constexpr int64_t kept_elements = int64_t{1} << 16;

// The label part of argument m at element e ("(...)" of qdses3i8 without the brackets).
std::string argument_part(const submatrix_walk& w, int32_t m, int64_t e, std::string& errmes) {
  std::string sech(label_width, ' ');
  int32_t lsech = 1;
  const std::array<int32_t, 1> s{w.stn[z(m)]};
  const std::array<int64_t, 1> one{e};
  set_labels::qdses3i8(1, ",", s, one, sech, lsech, errmes);
  return sech.substr(1, z(lsech - 2));
}

// Appends the set-and-element label of the piece's arguments at the elements eln
// (1-based), as qdses3i8 writes it, joined from each argument's part, kept in w's parts
// (new ones kept through `keep`, which must be w's own parts: a part kept is read back from
// them). A placeholder element or a label longer than its room
// is left to qdses3i8. Apart from the run (no `keep`), only the parts kept can be joined:
// anything else is left to the run's thread.
void append_piece_label(std::string& line, const submatrix_walk& w, const std::array<int64_t, max_args + 1>& eln,
                        label_parts* keep, std::string& errmes) {
  const bool apart = keep == nullptr;
  const size_t from = line.size();
  bool joined = true;
  line += '(';
  for (int32_t m = 1; joined && m <= w.actdim; ++m) {
    const int64_t e = eln[z(m)];
    if (e < 0) {
      joined = false;
    } else if (e < kept_elements) {
      const auto& kept = w.parts[z(m)];
      if (kept.size() <= z(e) || !kept[z(e)]) {
        if (apart) throw left_to_run{};
        auto& own = (*keep)[z(m)];
        if (own.size() <= z(e)) own.resize(z(e) + 1);
        own[z(e)] = argument_part(w, m, e, errmes);
      }
      line += *kept[z(e)];
    } else {
      if (apart) throw left_to_run{};
      line += argument_part(w, m, e, errmes);
    }
    line += m < w.actdim ? ',' : ')';
  }
  if (joined && line.size() - from <= label_width) return;
  if (apart) throw left_to_run{};
  line.resize(from);
  std::string sech(label_width, ' ');
  int32_t lsech = 1;
  set_labels::qdses3i8(w.actdim, ",", std::span(w.stn).subspan(1), std::span(eln).subspan(1), sech, lsech, errmes);
  line += trimmed(sech, lsech);
}

void append_number(std::string& line, int64_t v) {
  char digits[24];
  const auto r = std::to_chars(digits, digits + sizeof digits, v);
  line.append(digits, r.ptr);
}

// The matrix headers that say which part of the array the piece at the positions k holds,
// built in place: first, and with labels second (apart from the run, with no `keep`: see
// append_piece_label).
void describe_piece(const display_driver::display_array& a, bool usesei, const submatrix_walk& w,
                    const std::array<int64_t, max_args + 1>& k, std::string& first, std::string& second,
                    label_parts* keep, std::string& errmes) {
  first.assign(usesei ? " Next submatrix contains numbers from " : "Next submatrix contains numbers from (");
  std::string& cpch = usesei ? second : first;
  if (usesei) cpch.assign("  positions (");
  std::array<int64_t, max_args + 1> eln{};
  for (int32_t m = 1; m <= w.actdim; ++m) {
    const size_t q = z(m - 1);
    const int64_t fixed = usesei ? a.eltnoarray[q] : 0;
    if (w.rmap[z(m)] == 1 || w.rmap[z(m)] == 2) {
      const int64_t from = fixed != 0 ? fixed : a.stposarray[q];
      append_number(cpch, from);
      cpch += '-';
      append_number(cpch, from + a.hmtowritearray[q] - 1);
    } else {
      append_number(cpch, fixed != 0 ? fixed : w.rmap[z(m)] >= 3 ? k[z(m)] : a.stposarray[q]);
    }
    cpch += m < w.actdim ? ", " : ")";
    eln[z(m)] = w.rmap[z(m)] >= 3 ? k[z(m)] : w.keptel[z(m)];
  }
  if (usesei) {
    first += w.cname;
    append_piece_label(first, w, eln, keep, errmes);
    first += " part, which are";
    cpch += " of ";
    cpch += w.cname;
    cpch.append(w.bsech, 0, z(std::max(w.lbsech, 0)));
    cpch += '.';
    cpch.resize(w.header_width, ' ');
  }
  first.resize(w.header_width, ' ');
}

// The label parts of every element the walk goes through, kept for the pieces described
// apart from the run.
void keep_label_parts(submatrix_walk& w, std::string& errmes) {
  for (int32_t m = 1; m <= w.actdim; ++m) {
    const int32_t j = w.rmap[z(m)];
    if (j < 3) continue;
    auto& kept = w.parts[z(m)];
    const int64_t last = std::min(w.mst[z(j)] + w.mdo[z(j)] - 1, kept_elements - 1);
    if (last >= 0 && kept.size() <= z(last)) kept.resize(z(last) + 1);
    for (int64_t e = std::max<int64_t>(w.mst[z(j)], 0); e <= last; ++e)
      if (!kept[z(e)]) kept[z(e)] = argument_part(w, m, e, errmes);
  }
}

// Whether the piece at the positions k is the last of the walk (the dimensions walked
// through, up to the eighth, at their last positions).
bool is_last_piece(const submatrix_walk& w, const std::array<int64_t, max_args + 1>& k) {
  bool last = true;
  for (int32_t j = 3; j <= std::min(w.effdim, 8); ++j)
    last = last && k[z(w.map[z(j)])] == w.mst[z(j)] + w.mdo[z(j)] - 1;
  return last;
}

// The piece's rows and columns: first positions, counts, sets and fixed elements; with
// d1drow one effective dimension becomes a row.
void lay_out_piece(matrix_piece& piece, display_controls& c, const display_flow& f, bool d1drow,
                   const submatrix_walk& w) {
  c.cntfmt[1] = static_cast<int32_t>(w.mst[1]);
  c.cntfmt[2] = static_cast<int32_t>(w.mst[2]);
  piece.stn1 = f.usesei ? w.stn[z(w.map[1])] : 0;
  piece.eln1 = f.usesei ? w.keptel[z(w.map[1])] : 0;
  piece.stn2 = f.usesei ? w.stn[z(w.map[2])] : 0;
  piece.eln2 = f.usesei ? w.keptel[z(w.map[2])] : 0;
  piece.dim1 = static_cast<int32_t>(w.mdo[1]);
  piece.dim2 = static_cast<int32_t>(w.mdo[2]);
  piece.n1 = piece.dim1;
  piece.n2 = piece.dim2;
  if (d1drow && w.effdim == 1) {
    std::swap(piece.dim1, piece.dim2);
    std::swap(piece.n1, piece.n2);
    std::swap(piece.stn1, piece.stn2);
    std::swap(piece.eln1, piece.eln2);
    std::swap(c.cntfmt[1], c.cntfmt[2]);
  }
}

// The positions k of the next piece: effective dimension 3 fastest. False when the walk
// is over.
bool next_position(const submatrix_walk& w, std::array<int64_t, max_args + 1>& k) {
  for (int32_t j = 3; j <= w.effdim; ++j) {
    int64_t& kj = k[z(w.map[z(j)])];
    if (kj < w.mst[z(j)] + w.mdo[z(j)] - 1) {
      ++kj;
      return true;
    }
    kj = w.mst[z(j)];
  }
  return false;
}

bool next_piece(submatrix_walk& w) { return next_position(w, w.k); }

// The page state a table starts or ends with: the page number and the lines used.
struct page_mark {
  int32_t pgenum = 0, curlin = 0;
  bool operator==(const page_mark&) const = default;
};

// The page mode of the pieces of a walk as piece_mode gives it: the caller's mode,
// whether the block of pieces has ended and the last piece's mode.
struct walk_modes {
  int32_t caller = 0;
  bool ended = false;
  int32_t last = 0;
};

// What the pages of planned pieces are built with, apart from the run: copies of the
// run's controls (laid out for the pieces), texts, flow and walk, the pieces' shape and
// the positions of the first of them.
struct apart_context {
  display_controls c;
  page_texts t;
  display_flow f;
  matrix_piece shape;
  submatrix_walk walk;  // its positions aside, with the label parts of every element walked
  std::array<int64_t, max_args + 1> first{};  // the positions of the first piece
};

// What is known of the page state after a piece built apart: not yet (`pending`), the
// state itself, or that it cannot be known apart from the run (`broken`).
enum class mark_kind : uint8_t { pending, known, broken };

// Pieces formatted ahead of their writing, in chunks handed to the helpers: their
// positions in the array, values (copies when the array is not shown whole), text and the
// layout they were formatted for, the positions after the last of them, and where the
// next one to write is. When their pages are built apart (`paged`, from the page state
// `begin`, or, chained, from the one after the batch before), also each piece's page
// mode, the page state it was built from and ends with, and its whole text, each line
// ended by a line break. A piece is the helpers'
// until it is marked ready; the page states after the pieces (`kinds`, `marks`), the
// batch's beginning and the batch after it are shared under `m`.
struct pieces_ahead {
  std::vector<int64_t> bases;
  std::vector<matrix_piece> pieces;
  std::vector<table_work> text;
  std::vector<float> rvalues;
  std::vector<double> dvalues;
  std::vector<int32_t> ivalues;
  std::optional<table_layout> layout;
  std::array<int64_t, max_args + 1> after{};
  bool more = false;  // the walk goes on after them
  size_t next = 0;
  bool available() const { return next < pieces.size(); }

  size_t per_chunk = 1;                                    // pieces in a chunk
  std::vector<std::array<int64_t, max_args + 1>> chunk_k;  // the positions of each chunk's first piece
  size_t chunks() const { return (pieces.size() + per_chunk - 1) / per_chunk; }
  std::unique_ptr<std::atomic<int32_t>[]> ready;
  size_t ready_room = 0;
  std::atomic<bool> cancel{false};

  bool paged = false;
  walk_modes modes_after;            // the page modes after the last piece
  std::optional<apart_context> context;
  std::vector<int32_t> mode;
  std::vector<page_mark> start, end;
  std::vector<std::string> built_text;  // by piece
  std::vector<char> built;

  std::mutex m;
  std::condition_variable begun;  // the beginning known, or the batch cancelled
  mark_kind begin_kind = mark_kind::pending;
  page_mark begin;
  std::vector<mark_kind> kinds;
  std::vector<page_mark> marks;
  pieces_ahead* successor = nullptr;  // the batch chained after this one
};

// Values planned ahead at a time (a batch: the next one is planned while it is written),
// the values that repay one more thread (the pieces of a display are formatted ahead only
// when the first batch, of at most `largest_team` threads' values, repays two), the values of a chunk handed to a helper at a time
// (small, so that the piece the run's thread writes next is soon ready) and the most
// helpers: the writing stays on the run's thread, which formats a chunk of the batch it
// writes itself while the next piece is not ready; more helpers cost the run (on a busy
// machine) more than they save.
constexpr size_t ahead_values = size_t{1} << 17;
constexpr size_t values_per_thread = size_t{1} << 14;
constexpr size_t chunk_values = size_t{1} << 11;
constexpr size_t largest_team = 4;
constexpr size_t most_helpers = 8;

// Plans the pieces from the positions k on, up to `values` values, for a team of at most
// `threads` threads: when the display goes to a file and its last piece's layout is
// known (the pieces of a walk share it). The team repaid by their values, 0 when none is
// (nothing planned).
size_t plan_ahead(const display_controls& c, const display_flow& f, bool d1drow, const submatrix_walk& w,
                  std::array<int64_t, max_args + 1> k, size_t values, size_t threads, pieces_ahead& b) {
  b.pieces.clear();
  b.next = 0;
  b.paged = false;
  if (f.lout == 0 || !f.layout || !f.layout->form || threads < 1) return 0;
  const table_layout& l = *f.layout;
  const auto rows = static_cast<size_t>(l.key.e1 - l.key.s1 + 1);
  size_t per_piece = 0;
  for (const column_block& blk : l.blocks) per_piece += rows * static_cast<size_t>(blk.lastc - blk.firstc + 2);
  const size_t most = std::max<size_t>(values / std::max<size_t>(per_piece, 1), 1);
  b.per_chunk = std::max<size_t>(chunk_values / std::max<size_t>(per_piece, 1), 1);
  b.bases.clear();
  b.chunk_k.clear();
  b.more = true;
  while (b.bases.size() < most && b.more) {
    if (b.bases.size() % b.per_chunk == 0) b.chunk_k.push_back(k);
    b.bases.push_back(piece_base(w, k));
    b.more = next_position(w, k);
  }
  b.after = k;
  const size_t team = std::min({threads, largest_team, b.bases.size() * per_piece / values_per_thread});
  if (team < 1) return 0;
  const size_t count = b.bases.size(), each = w.copy ? z(w.mdo[1] * w.mdo[2]) : 0;
  matrix_piece shape;
  display_controls scratch = c;
  lay_out_piece(shape, scratch, f, d1drow, w);
  try {
    if (w.dtype == 'r') b.rvalues.resize(count * each);
    else if (w.dtype == 'd') b.dvalues.resize(count * each);
    else b.ivalues.resize(count * each);
    b.pieces.assign(count, shape);
    if (b.text.size() < count) b.text.resize(count);
    if (b.ready_room < count) {
      b.ready = std::make_unique<std::atomic<int32_t>[]>(count);
      b.ready_room = count;
    }
    if (b.built_text.size() < count) b.built_text.resize(count);
    b.layout = l;
  } catch (const std::bad_alloc&) {
    b.pieces.clear();  // the pieces are formatted as they are written
    return 0;
  }
  for (size_t q = 0; q < count; ++q) {
    b.text[q].ahead = false;
    b.ready[q].store(0, std::memory_order_relaxed);
  }
  b.cancel.store(false, std::memory_order_relaxed);
  b.successor = nullptr;
  b.begin_kind = mark_kind::pending;
  return team;
}

// Makes `a` the flow a piece's pages are built apart in: the run's flow's settings and
// what its tables learnt (forms, layout, headings), nothing of its work. Assigned member
// by member, so that the room `a` holds is reused.
void apart_flow(const display_flow& f, display_flow& a) {
  a.lout = f.lout;
  a.result = f.result;
  a.intflg = false;
  a.intres = 'c';
  a.fpfm = false;
  a.nemhst = f.nemhst;
  a.usesei = f.usesei;
  a.labels = row_labels{};
  a.work.ahead = false;
  a.form = f.form;
  a.headings = f.headings;
  a.layout = f.layout;
  a.gathered.clear();
  a.chheads = f.chheads;
  a.ffch = f.ffch;
  a.build = table_build::apart;
  a.written_apart = 0;
}

// Prepares the pages of the planned pieces b (from the positions `from`, with the page
// modes `modes` before them) to be built apart from the page state `begin`, or, with none,
// chained to the batch `before` (from the page state after its last piece, once known):
// each piece's page mode, and what they are built with. Not when the page state they
// begin with cannot be known, the page mode is not one of the four, or the display goes where only the run's
// thread may write (a trace of the calls, pauses): the pages are then built as the pieces
// are written.
void plan_pages(const display_controls& c, const page_texts& t, const display_flow& f, bool d1drow,
                submatrix_walk& w, const std::array<int64_t, max_args + 1>& from,
                std::optional<page_mark> begin, const pieces_ahead* before, walk_modes modes, pieces_ahead& b,
                std::string& errmes) {
  const size_t count = b.pieces.size();
  b.mode.resize(count);
  std::array<int64_t, max_args + 1> k = from;
  for (size_t q = 0; q < count; ++q) {
    b.mode[q] = modes.last = piece_mode(modes.caller, false, is_last_piece(w, k), modes.ended, modes.last);
    next_position(w, k);
  }
  b.modes_after = modes;
  b.paged = (begin || (before != nullptr && before->paged)) && count > 0 && w.actdim > 0 && modes.caller >= 0 && modes.caller <= 3 && !f.intflg &&
            f.build == table_build::run && qd_callinfo::cinfo.info_limit == 0 && !qd_callinfo::cinfo.trace;
  if (!b.paged) return;
  if (begin) {
    b.begin = *begin;
    b.begin_kind = mark_kind::known;
  }
  if (f.usesei) keep_label_parts(w, errmes);
  // Assigned into the context of the batch before, whose room is reused.
  apart_context& x = b.context ? *b.context : b.context.emplace();
  x.c = c;
  x.t = t;
  apart_flow(f, x.f);
  x.shape = {};
  x.walk = w;
  x.first = from;
  lay_out_piece(x.shape, x.c, f, d1drow, w);
  b.start.resize(count);
  b.end.resize(count);
  b.built.assign(count, 0);
  b.kinds.assign(count, mark_kind::pending);
  b.marks.resize(count);
}

// What the pages of pieces are built in apart from the run: copies of the run's controls,
// texts and flow, and the values of one piece. Kept from chunk to chunk and from display
// to display, so that the copies reuse their room rather than allocate on a helper.
struct builder_room {
  display_controls c;
  page_texts t;
  display_flow f;
  std::vector<float> r;
  std::vector<double> d;
  std::vector<int32_t> i;
  std::string errmes;
};

// The builders' rooms not in use, one for each thread that may build at once, made on
// the run's thread before the helpers need them.
class builder_rooms {
 public:
  // Makes rooms until there are `count`.
  void ensure(size_t count) {
    std::lock_guard lock(m_);
    free_.reserve(count);
    while (made_ < count) {
      free_.push_back(std::make_unique<builder_room>());
      ++made_;
    }
  }
  // A room for a builder: one kept, else a new one (none when there is no room for it).
  std::unique_ptr<builder_room> take() noexcept {
    {
      std::lock_guard lock(m_);
      if (!free_.empty()) {
        std::unique_ptr<builder_room> r = std::move(free_.back());
        free_.pop_back();
        return r;
      }
    }
    try {
      return std::make_unique<builder_room>();
    } catch (...) {
      return nullptr;
    }
  }
  // Keeps a room for the next builder (lets it go when it cannot be kept).
  void give_back(std::unique_ptr<builder_room> r) noexcept {
    std::lock_guard lock(m_);
    try {
      free_.push_back(std::move(r));
    } catch (...) {
    }
  }

 private:
  std::mutex m_;
  std::vector<std::unique_ptr<builder_room>> free_;
  size_t made_ = 0;
};

// Builds the pages of planned pieces apart from the run, in a room of copies of its
// controls, texts and flow. Touches nothing shared: a piece whose building would is left
// to the run's thread.
class apart_builder {
 public:
  apart_builder(const apart_context& x, builder_room& room, const display_driver::display_array& a,
                const walk_geometry& g)
      : x_(x), c_(room.c), t_(room.t), f_(room.f), walk_(x.walk), a_(a), g_(g), r_(room.r), d_(room.d), i_(room.i),
        errmes_(room.errmes) {
    c_ = x.c;
    t_ = x.t;
    f_ = x.f;
    errmes_.clear();
  }
  const submatrix_walk& walk() const { return walk_; }

  // The page state after piece q, begun at `at`, from its line counts alone; none when
  // it cannot be known apart.
  std::optional<page_mark> count(const pieces_ahead& b, size_t q, page_mark at) {
    const size_t each = g_.copy ? z(g_.mdo[1] * g_.mdo[2]) : 0;
    if (g_.dtype == 'r') r_.resize(each);
    else if (g_.dtype == 'd') d_.resize(each);
    else i_.resize(each);
    matrix_piece piece = x_.shape;
    values_at(a_, g_, b.bases[q], r_, d_, i_, piece);
    f_.build = table_build::count;
    f_.work.ahead = false;
    if (!table(piece, b.mode[q], at)) return std::nullopt;
    return page_mark{c_.pgefmt[2], c_.pgefmt[4]};
  }

  // Builds the whole text of piece q at the positions k, begun at `at`, as its text, from
  // its rows formatted ahead or, with none, formatting them as they are written; false
  // when it is left to the run's thread.
  bool build(pieces_ahead& b, size_t q, const std::array<int64_t, max_args + 1>& k, page_mark at) {
    const bool own = b.text[q].ahead;
    const int32_t h0 = walk_.h0;
    try {
      describe_piece(a_, f_.usesei, walk_, k, t_.mhead.at(z(h0)), t_.mhead.at(z(h0 + (f_.usesei ? 1 : 0))),
                     nullptr, errmes_);
    } catch (...) {
      return false;
    }
    f_.build = table_build::apart;
    std::string& text = b.built_text[q];
    text.clear();
    // Room for the rows, their line breaks and a share for the page furniture, taken at
    // once rather than by doubling.
    const table_layout& l = *b.layout;
    const size_t lines = l.blocks.size() * static_cast<size_t>(l.key.e1 - l.key.s1 + 1);
    const size_t most = rows_text_bound(l) + lines;
    try {
      text.reserve(most + most / 4 + 512);
    } catch (...) {
      return false;
    }
    if (own) std::swap(f_.work, b.text[q]);
    else f_.work.ahead = false;
    f_.gathered.swap(text);
    const bool done = table(b.pieces[q], b.mode[q], at);
    f_.gathered.swap(text);
    if (own) std::swap(f_.work, b.text[q]);
    if (!done) {
      text.clear();
      return false;
    }
    b.start[q] = at;
    b.end[q] = {c_.pgefmt[2], c_.pgefmt[4]};
    b.built[q] = 1;
    return true;
  }

 private:
  bool table(const matrix_piece& piece, int32_t mode, page_mark at) {
    c_.pgefmt[2] = at.pgenum;
    c_.pgefmt[3] = mode;
    c_.pgefmt[4] = at.curlin;
    f_.fpfm = false;
    f_.intres = 'c';
    try {
      wr2dmt(piece, c_, t_, f_, errmes_);
    } catch (...) {
      return false;
    }
    return fixed_field::is_blank(f_.result) && !f_.fpfm && f_.intres == 'c';
  }

  const apart_context& x_;
  display_controls& c_;
  page_texts& t_;
  display_flow& f_;
  const submatrix_walk& walk_;
  const display_driver::display_array& a_;
  const walk_geometry& g_;
  std::vector<float>& r_;
  std::vector<double>& d_;
  std::vector<int32_t>& i_;
  std::string& errmes_;
};

// Sets the page state batch b begins with: none when it cannot be known apart. From the
// batch before, only while it is not known; the run's own (`exact`) over any found apart.
void begin_at(pieces_ahead& b, std::optional<page_mark> at, bool exact) {
  {
    std::lock_guard lock(b.m);
    if (b.begin_kind != mark_kind::pending && !exact) return;
    b.begin_kind = at ? mark_kind::known : mark_kind::broken;
    if (at) b.begin = *at;
  }
  b.begun.notify_all();
}

// Publishes the page state after piece q of b (none: it cannot be known apart) unless it
// is known already; after the last piece, it is the beginning of the batch chained after.
void publish(pieces_ahead& b, size_t q, std::optional<page_mark> at) {
  pieces_ahead* after = nullptr;
  {
    std::lock_guard lock(b.m);
    if (b.kinds[q] != mark_kind::pending) return;
    b.kinds[q] = at ? mark_kind::known : mark_kind::broken;
    if (at) b.marks[q] = *at;
    if (q + 1 == b.pieces.size()) after = b.successor;
  }
  if (after != nullptr) begin_at(*after, at, false);
}

// Chains the batch `after` to `before`: it begins with the page state after before's last
// piece, now when that is known, else when it is published.
void chain(pieces_ahead& before, pieces_ahead& after) {
  std::optional<std::optional<page_mark>> last;
  {
    std::lock_guard lock(before.m);
    before.successor = &after;
    const mark_kind kind = before.kinds.empty() ? mark_kind::broken : before.kinds.back();
    if (kind == mark_kind::known) last.emplace(before.marks.back());
    else if (kind == mark_kind::broken) last.emplace(std::nullopt);
  }
  if (last) begin_at(after, *last, false);
}

void mark_ready(pieces_ahead& b, size_t q) {
  b.ready[q].store(1, std::memory_order_release);
  b.ready[q].notify_all();
}

// The first of the pieces before `q` from which the page state is still to be published
// (0: the batch's beginning), under b's lock.
size_t first_pending(const pieces_ahead& b, size_t q) {
  while (q > 0 && b.kinds[q - 1] == mark_kind::pending) --q;
  return q;
}

// Whether the page state piece `from` of b begins with can be had without waiting for
// the batch before: the state after a piece before it, or the batch's beginning, known.
bool begins_without_waiting(pieces_ahead& b, size_t from) {
  std::lock_guard lock(b.m);
  return first_pending(b, from) > 0 || b.begin_kind != mark_kind::pending;
}

// Cancels the batch: its helpers leave their chunks' pieces to the run's thread, and a
// chunk waiting for the batch's beginning goes on at once.
void cancel(pieces_ahead& b) {
  b.cancel.store(true);
  { std::lock_guard lock(b.m); }
  b.begun.notify_all();
}

// The page state piece `from` of b begins with: counted through the pieces before it from
// the last one whose state is known (those counted are published), or from the batch's
// beginning (waited for when it is still to come from the batch before). None when it
// cannot be known apart or the batch is cancelled.
std::optional<page_mark> chunk_begin(pieces_ahead& b, apart_builder& builder, size_t from) {
  size_t q0 = from;
  std::optional<page_mark> at;
  {
    std::unique_lock lock(b.m);
    q0 = first_pending(b, from);
    if (q0 > 0) {
      if (b.kinds[q0 - 1] == mark_kind::known) at = b.marks[q0 - 1];
    } else {
      b.begun.wait(lock, [&] { return b.begin_kind != mark_kind::pending || b.cancel.load(); });
      if (b.begin_kind == mark_kind::known) at = b.begin;
    }
  }
  for (size_t q = q0; at && q < from; ++q) {
    if (b.cancel.load(std::memory_order_relaxed)) return std::nullopt;
    at = builder.count(b, q, *at);
    if (at) publish(b, q, at);
  }
  return at;
}

// Chunk `chunk` of the planned pieces of b: reads their values and formats them, and when
// their pages are built apart, builds them from the page state they begin with, each piece
// marked ready once done. Touches nothing but these pieces and the page states shared
// under b's lock; a piece that fails is left to be formatted as it is written, and one
// whose pages are not built is paged there (the pages after it are built from its line
// count where it can be had apart).
void run_chunk(const display_driver::display_array& a, const walk_geometry& g, pieces_ahead& b,
               builder_rooms& rooms, size_t chunk) noexcept {
  const size_t from = chunk * b.per_chunk, to = std::min(from + b.per_chunk, b.pieces.size());
  const size_t each = g.copy ? z(g.mdo[1] * g.mdo[2]) : 0;
  const auto part = [&](auto& v, size_t j) { return v.empty() ? std::span(v) : std::span(v).subspan(j * each, each); };
  // A piece whose pages are built here is formatted as they are built, its rows going
  // straight into its text, unless the chunk must wait for the page state it begins with
  // (its pieces are formatted ahead meanwhile) or the piece is too large to be built in
  // one text. A piece whose pages are then not built is formatted ahead after all, for
  // the run's thread to page it.
  const bool as_built = b.paged && rows_text_bound(*b.layout) < line_sink::gathered_bytes / 2 && begins_without_waiting(b, from);
  const auto format_own = [&](size_t q) {
    if (b.cancel.load(std::memory_order_relaxed) || b.text[q].ahead) return;
    try {
      format_ahead(*b.layout, b.pieces[q], b.text[q]);
    } catch (...) {
      b.text[q].ahead = false;  // formatted as it is written
    }
  };
  for (size_t q = from; q < to; ++q) {
    if (!b.cancel.load(std::memory_order_relaxed)) {
      try {
        values_at(a, g, b.bases[q], part(b.rvalues, q), part(b.dvalues, q), part(b.ivalues, q), b.pieces[q]);
      } catch (...) {
        cancel(b);  // values not read: the batch's pieces are left to the run's thread
      }
      if (!as_built) format_own(q);
    }
    if (!b.paged) mark_ready(b, q);
  }
  if (!b.paged) return;
  size_t q = from;
  std::unique_ptr<builder_room> room = rooms.take();
  try {
    if (!room) throw left_to_run{};
    apart_builder builder(*b.context, *room, a, g);
    std::optional<page_mark> at = chunk_begin(b, builder, from);
    std::array<int64_t, max_args + 1> k = b.chunk_k[chunk];
    for (; q < to; ++q, next_position(builder.walk(), k)) {
      if (at && !b.cancel.load(std::memory_order_relaxed)) {
        if (builder.build(b, q, k, *at)) {
          at = b.end[q];
        } else {
          format_own(q);
          at = builder.count(b, q, *at);
        }
      } else {
        format_own(q);
        at.reset();
      }
      publish(b, q, at);
      mark_ready(b, q);
    }
  } catch (...) {
    // the pages not built are built as the pieces are written
  }
  if (room) rooms.give_back(std::move(room));
  for (; q < to; ++q) {
    format_own(q);
    try {
      publish(b, q, std::nullopt);
    } catch (...) {
    }
    mark_ready(b, q);
  }
}

// Hands the chunks of the planned pieces of b to the helpers; without the room for them,
// the pieces are not planned (they are formatted as they are written).
void hand_over(const display_driver::display_array& a, const walk_geometry& g, pieces_ahead& b, builder_rooms& rooms) {
  try {
    std::vector<helper_pool::job> jobs;
    jobs.reserve(b.chunks());
    for (size_t k = 0; k < b.chunks(); ++k)
      jobs.emplace_back([&a, &g, &b, &rooms, k] { run_chunk(a, g, b, rooms, k); });
    display_helpers().hand_over(&b, std::move(jobs));
  } catch (const std::bad_alloc&) {
    b.pieces.clear();
  }
}

// Waits until piece q of b is ready, meanwhile running chunks of b still queued.
void wait_ready(pieces_ahead& b, size_t q) {
  std::atomic<int32_t>& r = b.ready[q];
  while (r.load(std::memory_order_acquire) == 0)
    if (!display_helpers().run_one(&b)) r.wait(0, std::memory_order_acquire);
}

// The room of the batches of pieces, kept from display to display (their room reused
// rather than freed and allocated again) and let go at the state registry's reset, never
// at the end of the process.
struct kept_batches {
  pieces_ahead one, two;
  builder_rooms rooms;
};
kept_batches* kept = nullptr;
const state_registry::registrar reg{state_registry::rank::displays, "display batches", [] {
                                      delete kept;
                                      kept = nullptr;
                                    }};

// The batches of one display: the one being written and the next, chained to it. However
// the display ends (a stop included), their chunks are cancelled and waited for before
// it returns.
class display_batches {
 public:
  display_batches() {
    if (kept == nullptr) kept = new kept_batches;
    now_ = &kept->one;
    next_ = &kept->two;
    for (pieces_ahead* b : {now_, next_}) {
      b->pieces.clear();
      b->next = 0;
      b->more = false;
      b->paged = false;
    }
  }
  display_batches(const display_batches&) = delete;
  display_batches& operator=(const display_batches&) = delete;
  ~display_batches() {
    for (pieces_ahead* b : {now_, next_}) {
      cancel(*b);
      display_helpers().drain(b);
    }
  }
  pieces_ahead& now() { return *now_; }
  pieces_ahead& next() { return *next_; }
  builder_rooms& rooms() { return kept->rooms; }
  bool started = false;  // the first batch was planned
  // The next batch becomes the one written, once the chunks of the one before are done.
  void advance() {
    display_helpers().drain(now_);
    std::swap(now_, next_);
    next_->pieces.clear();
    next_->paged = false;
  }

 private:
  pieces_ahead* now_;
  pieces_ahead* next_;
};

// Plans the batch after the one being written and hands it over, its pages chained to it.
void plan_next(const display_driver::display_array& a, const display_controls& c, const page_texts& t,
               const display_flow& f, bool d1drow, submatrix_walk& w, const walk_geometry& g, size_t threads,
               display_batches& bs, std::string& errmes) {
  pieces_ahead &now = bs.now(), &next = bs.next();
  if (!now.more || now.pieces.empty()) return;
  if (plan_ahead(c, f, d1drow, w, now.after, ahead_values, threads, next) == 0) return;
  plan_pages(c, t, f, d1drow, w, now.after, std::nullopt, &now, now.modes_after, next, errmes);
  if (next.paged) chain(now, next);
  hand_over(a, g, next, bs.rooms());
}

// The pieces to write next, from the current positions on: the first batch planned here
// (its pages built apart from the page state `now`, the run's, and the page modes
// `modes`), or the next batch, begun at `now`; and the batch after them planned and handed
// to the helpers. `done` is set once too few pieces are left to repay the work.
void pieces_to_write(const display_driver::display_array& a, const display_controls& c, const page_texts& t,
                     const display_flow& f, bool d1drow, submatrix_walk& w, const walk_geometry& g,
                     page_mark now, walk_modes modes, display_batches& bs, bool& done, std::string& errmes) {
  const auto threads = static_cast<size_t>(std::max(omp_get_max_threads(), 1));
  if (bs.started) {
    if (bs.next().pieces.empty()) {
      done = true;
      return;
    }
    if (bs.next().paged) begin_at(bs.next(), now, true);
    bs.advance();
  } else {
    bs.started = true;
    const size_t helpers = threads < 2 ? 0 : display_helpers().ensure(std::min(threads - 1, most_helpers));
    pieces_ahead& first = bs.now();
    // The first pieces, only when they repay two threads.
    if (helpers == 0 || plan_ahead(c, f, d1drow, w, w.k, largest_team * values_per_thread, threads, first) < 2) {
      first.pieces.clear();
      done = true;
      return;
    }
    plan_pages(c, t, f, d1drow, w, w.k, now, nullptr, modes, first, errmes);
    try {
      bs.rooms().ensure(helpers + 1);  // the helpers' and the run's own
    } catch (const std::bad_alloc&) {
      // the rooms are made as they are needed
    }
    hand_over(a, g, first, bs.rooms());
  }
  plan_next(a, c, t, f, d1drow, w, g, threads, bs, errmes);
}

// Whether piece q of b, its pages built apart, is the one to write now: it was built from
// the run's page state and page mode, with the run's controls, texts and flow.
bool built_for_now(const pieces_ahead& b, size_t q, const display_controls& c, const page_texts& t,
                   const display_flow& f) {
  if (!b.paged || !b.built[q] || !b.context) return false;
  const apart_context& x = *b.context;
  const auto& p = c.pgefmt;
  const auto& xp = x.c.pgefmt;
  return b.start[q] == page_mark{p[2], p[4]} && b.mode[q] == p[3] && p[0] == xp[0] && p[1] == xp[1] &&
         p[5] == xp[5] && c.outfmt == x.c.outfmt && c.cntfmt == x.c.cntfmt && c.valfmt == x.c.valfmt &&
         t.nphead == x.t.nphead && t.npfoot == x.t.npfoot && t.nmhead == x.t.nmhead && !f.fpfm && !f.intflg &&
         f.lout == x.f.lout && f.nemhst == x.f.nemhst && f.usesei == x.f.usesei && f.build == table_build::run;
}

// Writes piece q of b, its pages built apart, and takes on the page state it ends with.
void write_built(pieces_ahead& b, size_t q, display_controls& c, display_flow& f) {
  const std::string& text = b.built_text[q];
  if (!text.empty())  // without the last line break: the file's lines end as they are written
    qd_output::write_file_lines(f.lout, std::string_view(text).substr(0, text.size() - 1));
  c.pgefmt[2] = b.end[q].pgenum;
  c.pgefmt[4] = b.end[q].curlin;
  f.intres = 'c';
  ++f.written_apart;
}
}  // namespace

void wrrimt(const display_driver::display_array& a, display_controls& c, page_texts& t, display_flow& f,
            int32_t lenstringsinstel, bool d1drow, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  submatrix_walk w;
  w.dtype = data_type(a.values, errmes);
  (void)lenstringsinstel;  // element names are the set tables' own (12 characters)
  const int32_t nphead = t.nphead, npfoot = t.npfoot, nmhead = t.nmhead;
  const auto restore = [&] {
    t.nphead = nphead;
    t.npfoot = npfoot;
    t.nmhead = nmhead;
  };
  w.actdim = checked_dimensions(a, errmes);
  if (has_zero_dimension(a, w.actdim, f)) return;
  multipliers(a, w, errmes);
  effective_dimensions(a, w, errmes);
  if (f.usesei) array_labels(a, w, errmes);
  reserve_matrix_headers(t, f, w, errmes);
  allocate_work_array(a, w, errmes);
  if (w.actdim > max_dims) stops::stop(here, errmes, "E-Not implemented for ACTDIM>12", error_class::program);

  for (int32_t j = 3; j <= w.effdim; ++j) w.k[z(w.map[z(j)])] = w.mst[z(j)];
  w.cname = fixed_field::rtrim_copy(a.cname.empty() ? std::string_view(" ") : a.cname);
  const int32_t p_caller = c.pgefmt[3];
  bool first = true, block_ended = false, lfpfm = f.fpfm;
  const walk_geometry g = geometry(w);
  // The pieces and their text are kept from display to display; each display starts with
  // none of them, and its helpers' chunks are done or cancelled before it returns.
  display_batches batches;
  bool ahead_done = false;
  do {
    if (!first && !ahead_done && !batches.now().available())
      pieces_to_write(a, c, t, f, d1drow, w, g, {c.pgefmt[2], c.pgefmt[4]}, {p_caller, block_ended, c.pgefmt[3]},
                      batches, ahead_done, errmes);
    pieces_ahead& ahead = batches.now();
    // A piece formatted or built ahead is written from its text; one that failed there, as
    // any other.
    if (ahead.available()) wait_ready(ahead, ahead.next);
    const bool from_ahead = ahead.available() && (ahead.text[ahead.next].ahead || (ahead.paged && ahead.built[ahead.next]));
    matrix_piece piece;
    if (from_ahead) {
      checked_base(a, w, errmes);
      piece = ahead.pieces[ahead.next];
    } else {
      piece = piece_values(a, w, errmes);
    }
    c.pgefmt[3] = piece_mode(p_caller, first, is_last_piece(w, w.k), block_ended, c.pgefmt[3]);
    lay_out_piece(piece, c, f, d1drow, w);
    f.fpfm = lfpfm;
    if (from_ahead && built_for_now(ahead, ahead.next, c, t, f)) {
      // Its pages were built apart from the page state it begins with: its text as it stands.
      write_built(ahead, ahead.next, c, f);
    } else {
      if (w.actdim > 0)
        describe_piece(a, f.usesei, w, w.k, t.mhead[z(w.h0)], t.mhead[z(w.h0 + (f.usesei ? 1 : 0))], &w.parts, errmes);
      if (from_ahead) std::swap(f.work, ahead.text[ahead.next]);
      wr2dmt(piece, c, t, f, errmes);
      if (from_ahead) std::swap(f.work, ahead.text[ahead.next]);
    }
    if (ahead.available()) ++ahead.next;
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
  } while (next_piece(w));
  restore();
}

}  // namespace display_pages
