// An array of up to 12 dimensions as a sequence of two-dimensional tables: the first two
// arguments with more than one displayed position are the rows and columns of every
// table, the others are walked through, the third fastest.
#include <omp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "coefficients/set_labels.h"
#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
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
  // a display repeat them (by argument, entry 0 unused).
  std::array<std::vector<std::optional<std::string>>, max_args + 1> parts;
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
// (1-based), as qdses3i8 writes it, joined from each argument's part, kept for the
// display. A placeholder element or a label longer than its room is left to qdses3i8.
// Apart from the run, only the parts kept can be joined: anything else is left to the
// run's thread.
void append_piece_label(std::string& line, submatrix_walk& w, const std::array<int64_t, max_args + 1>& eln,
                        bool apart, std::string& errmes) {
  const size_t from = line.size();
  bool joined = true;
  line += '(';
  for (int32_t m = 1; joined && m <= w.actdim; ++m) {
    const int64_t e = eln[z(m)];
    if (e < 0) {
      joined = false;
    } else if (e < kept_elements) {
      auto& kept = w.parts[z(m)];
      if (apart && (kept.size() <= z(e) || !kept[z(e)])) throw left_to_run{};
      if (kept.size() <= z(e)) kept.resize(z(e) + 1);
      if (!kept[z(e)]) kept[z(e)] = argument_part(w, m, e, errmes);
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
// built in place: first, and with labels second (apart from the run: see append_piece_label).
void describe_piece(const display_driver::display_array& a, bool usesei, submatrix_walk& w,
                    const std::array<int64_t, max_args + 1>& k, std::string& first, std::string& second,
                    bool apart, std::string& errmes) {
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
    append_piece_label(first, w, eln, apart, errmes);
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

// Pieces formatted ahead of their writing: their positions in the array, values (copies
// when the array is not shown whole), text and the layout they were formatted for, the
// positions after the last of them, and where the next one to write is. When their
// pages are built apart (`paged`, from the page state `begin`), also each piece's page
// mode, the page state it was built from and ends with, and its whole text: in the text
// of the share of the batch that built it, each line ended by a line break.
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

  bool paged = false;
  page_mark begin;
  walk_modes modes_after;            // the page modes after the last piece
  std::optional<apart_context> context;
  std::vector<int32_t> mode;
  std::vector<page_mark> start, end;
  std::vector<std::string> share_text;  // by share
  struct text_span {
    size_t share = 0, from = 0, to = 0;
  };
  std::vector<text_span> pages;
  std::vector<char> built;
  // The page state after the last piece, when its pages were built.
  std::optional<page_mark> end_state() const {
    if (!paged || pieces.empty() || !built.back()) return std::nullopt;
    return end.back();
  }
};

// Values formatted ahead at a time (their text stays in the cache for its writing), the
// share of one thread of a team (the pieces of a display are formatted on several threads
// only when each thread gets this many) and the largest team: the writing stays on one
// thread, four threads format and page the next pieces (with the run's thread as a fifth
// once it has written the pieces before), and more threads cost the run (on a busy
// machine) more than they save.
constexpr size_t ahead_values = size_t{1} << 17;
constexpr size_t values_per_thread = size_t{1} << 14;
constexpr size_t largest_team = 4;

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
  b.bases.clear();
  b.more = true;
  while (b.bases.size() < most && b.more) {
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
    b.layout = l;
  } catch (const std::bad_alloc&) {
    b.pieces.clear();  // the pieces are formatted as they are written
    return 0;
  }
  for (size_t q = 0; q < count; ++q) b.text[q].ahead = false;
  return team;
}

// The flow a piece's pages are built apart in: the run's flow's settings and what its
// tables learnt (forms, layout, headings), nothing of its work.
display_flow apart_flow(const display_flow& f) {
  display_flow a;
  a.lout = f.lout;
  a.result = f.result;
  a.nemhst = f.nemhst;
  a.usesei = f.usesei;
  a.form = f.form;
  a.headings = f.headings;
  a.layout = f.layout;
  a.chheads = f.chheads;
  a.ffch = f.ffch;
  a.fpfm = false;
  a.build = table_build::apart;
  return a;
}

// Prepares the pages of the planned pieces b (from the positions `from`, with the page
// modes `modes` before them) to be built apart from the page state `begin`: each piece's
// page mode, and what they are built with. Not when the page state they begin with is not
// known, the page mode is not one of the four, or the display goes where only the run's
// thread may write (a trace of the calls, pauses): the pages are then built as the pieces
// are written.
void plan_pages(const display_controls& c, const page_texts& t, const display_flow& f, bool d1drow,
                submatrix_walk& w, const std::array<int64_t, max_args + 1>& from,
                std::optional<page_mark> begin, walk_modes modes, pieces_ahead& b, std::string& errmes) {
  const size_t count = b.pieces.size();
  b.mode.resize(count);
  std::array<int64_t, max_args + 1> k = from;
  for (size_t q = 0; q < count; ++q) {
    b.mode[q] = modes.last = piece_mode(modes.caller, false, is_last_piece(w, k), modes.ended, modes.last);
    next_position(w, k);
  }
  b.modes_after = modes;
  b.paged = begin && count > 0 && w.actdim > 0 && modes.caller >= 0 && modes.caller <= 3 && !f.intflg &&
            f.build == table_build::run && qd_callinfo::cinfo.info_limit == 0 && !qd_callinfo::cinfo.trace;
  if (!b.paged) return;
  b.begin = *begin;
  if (f.usesei) keep_label_parts(w, errmes);
  apart_context& x = b.context.emplace(apart_context{c, t, apart_flow(f), {}, w, from});
  lay_out_piece(x.shape, x.c, f, d1drow, w);
  b.pages.resize(count);
  b.start.resize(count);
  b.end.resize(count);
  b.built.assign(count, 0);
}

// Builds the pages of planned pieces apart from the run, with copies of its controls,
// texts and flow of its own. Touches nothing shared: a piece whose building would is left
// to the run's thread.
class apart_builder {
 public:
  apart_builder(const apart_context& x, const display_driver::display_array& a, const walk_geometry& g)
      : x_(x), c_(x.c), t_(x.t), f_(x.f), walk_(x.walk), a_(a), g_(g) {}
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

  // Builds the whole text of piece q at the positions k, begun at `at`, onto the text of
  // share s; false when it is left to the run's thread.
  bool build(pieces_ahead& b, size_t s, size_t q, const std::array<int64_t, max_args + 1>& k, page_mark at) {
    if (!b.text[q].ahead) return false;
    const int32_t h0 = walk_.h0;
    try {
      describe_piece(a_, f_.usesei, walk_, k, t_.mhead.at(z(h0)), t_.mhead.at(z(h0 + (f_.usesei ? 1 : 0))), true,
                     errmes_);
    } catch (...) {
      return false;
    }
    f_.build = table_build::apart;
    std::string& text = b.share_text[s];
    const size_t from = text.size();
    std::swap(f_.work, b.text[q]);
    f_.gathered.swap(text);
    const bool done = table(b.pieces[q], b.mode[q], at);
    f_.gathered.swap(text);
    std::swap(f_.work, b.text[q]);
    if (!done) {
      text.resize(from);
      return false;
    }
    b.pages[q] = {s, from, text.size()};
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
  display_controls c_;
  page_texts t_;
  display_flow f_;
  submatrix_walk walk_;
  const display_driver::display_array& a_;
  const walk_geometry& g_;
  std::vector<float> r_;
  std::vector<double> d_;
  std::vector<int32_t> i_;
  std::string errmes_;
};

// Reads the values of the planned pieces from..to - 1 and formats them, and when their
// pages are built apart, builds them: the page state the share begins with is counted
// through the pieces before it. Touches nothing but those pieces; a piece that fails is
// left to be formatted as it is written, and the pages after a piece left to the run's
// thread are built there too.
void format_planned(const display_driver::display_array& a, const walk_geometry& g, pieces_ahead& b, size_t share,
                    size_t from, size_t to) noexcept {
  const size_t each = g.copy ? z(g.mdo[1] * g.mdo[2]) : 0;
  const auto part = [&](auto& v, size_t j) { return v.empty() ? std::span(v) : std::span(v).subspan(j * each, each); };
  for (size_t q = from; q < to; ++q) {
    try {
      values_at(a, g, b.bases[q], part(b.rvalues, q), part(b.dvalues, q), part(b.ivalues, q), b.pieces[q]);
      format_ahead(*b.layout, b.pieces[q], b.text[q]);
    } catch (...) {
      b.text[q].ahead = false;
    }
  }
  if (!b.paged) return;
  try {
    b.share_text[share].clear();
    apart_builder builder(*b.context, a, g);
    std::optional<page_mark> at = b.begin;
    std::array<int64_t, max_args + 1> k = b.context->first;
    for (size_t q = 0; at && q < from; ++q, next_position(builder.walk(), k)) at = builder.count(b, q, *at);
    for (size_t q = from; at && q < to; ++q, next_position(builder.walk(), k))
      at = builder.build(b, share, q, k, *at) ? std::optional(b.end[q]) : std::nullopt;
  } catch (...) {
    // the pages not built are built as the pieces are written
  }
}

// The room of the texts of `team` shares of b (kept from batch to batch).
void share_texts(pieces_ahead& b, size_t team) {
  if (b.share_text.size() < team) b.share_text.resize(team);
}

// Where share k of `team` shares of the planned pieces of b begins (share `team`: the
// end). When the pages are built, a share first counts the lines of the pieces before it,
// at about an eighth of the cost of building them: each share is an eighth smaller than
// the one before, so that the shares end together; the first share, when the run's thread
// builds it after writing the pieces before the batch, is half of that.
size_t share_start(const pieces_ahead& b, size_t k, size_t team, bool first_to_run) {
  const size_t count = b.pieces.size();
  if (!b.paged) return count * k / team;
  double before = 0, all = 0, weight = 1;
  for (size_t j = 0; j < team; ++j, weight *= 7.0 / 8.0) {
    const double share = j == 0 && first_to_run ? weight / 2 : weight;
    if (j < k) before += share;
    all += share;
  }
  return k >= team ? count : static_cast<size_t>(static_cast<double>(count) * before / all);
}

// The planned pieces formatted on a team of OpenMP threads, a share of them in order each.
void format_planned(const display_driver::display_array& a, const walk_geometry& g, pieces_ahead& b,
                    size_t team) noexcept {
#pragma omp parallel num_threads(static_cast<int>(team)) if (team > 1)
  {
    const auto k = static_cast<size_t>(omp_get_thread_num()), n = static_cast<size_t>(omp_get_num_threads());
    format_planned(a, g, b, k, share_start(b, k, n, false), share_start(b, k + 1, n, false));
  }
}

// The threads that format the next pieces, each a share of them in order, while the run's
// thread writes the ones before them (plain threads: an OpenMP team started from a thread
// of its own is built and ended with it); the first share can be left to the run's thread,
// for when it has written them. They read only the array's values and their own pieces;
// they are joined before the pieces are used and, however the display ends (a stop
// included), before the pieces go.
class ahead_threads {
 public:
  ahead_threads() = default;
  ahead_threads(const ahead_threads&) = delete;
  ahead_threads& operator=(const ahead_threads&) = delete;
  ~ahead_threads() { join(); }
  // Starts `team` shares of b on threads, the first left to finish() when first_to_run;
  // what no thread could be started for is formatted here.
  void start(const display_driver::display_array& a, const walk_geometry& g, pieces_ahead& b, size_t team,
             bool first_to_run) {
    left_ = first_to_run ? std::optional(share{&a, &g, &b, share_start(b, 1, team, true)}) : std::nullopt;
    for (size_t k = first_to_run ? 1 : 0; k < team; ++k) {
      const size_t from = share_start(b, k, team, first_to_run), to = share_start(b, k + 1, team, first_to_run);
      try {
        threads_.emplace_back([&a, &g, &b, k, from, to] { format_planned(a, g, b, k, from, to); });
      } catch (const std::exception&) {
        format_planned(a, g, b, k, from, b.pieces.size());
        break;
      }
    }
  }
  bool running() const { return !threads_.empty() || left_; }
  // The share left to the run's thread, formatted here, and the threads joined.
  void finish() {
    if (left_) format_planned(*left_->a, *left_->g, *left_->b, 0, 0, left_->to);
    join();
  }
  void join() {
    left_.reset();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  struct share {
    const display_driver::display_array* a;
    const walk_geometry* g;
    pieces_ahead* b;
    size_t to;
  };
  std::optional<share> left_;
  std::vector<std::thread> threads_;
};

// The pieces to write next, from the current positions on: the ones the helper threads
// formatted ahead, or else formatted here on a team (their pages built apart from the page
// state `now`, the run's, and the page modes `modes`); then the ones after them given to
// the helpers. `done` is set once too few pieces are left to repay the work.
void pieces_to_write(const display_driver::display_array& a, const display_controls& c, const page_texts& t,
                     const display_flow& f, bool d1drow, submatrix_walk& w, const walk_geometry& g,
                     page_mark now, walk_modes modes, pieces_ahead& ahead, pieces_ahead& following,
                     ahead_threads& thread, bool& done, std::string& errmes) {
  const auto threads = static_cast<size_t>(std::max(omp_get_max_threads(), 1));
  if (thread.running()) {
    thread.finish();
    std::swap(ahead, following);
    ahead.next = 0;
  } else {
    following.pieces.clear();
    if (threads < 2) {
      done = true;
      return;
    }
    // The first pieces, formatted while nothing else is, only as many as keep a full team busy.
    const size_t team = plan_ahead(c, f, d1drow, w, w.k, largest_team * values_per_thread, threads, ahead);
    if (team < 2) {
      ahead.pieces.clear();
      done = true;
      return;
    }
    plan_pages(c, t, f, d1drow, w, w.k, now, modes, ahead, errmes);
    share_texts(ahead, team);
    format_planned(a, g, ahead, team);
  }
  if (!ahead.more || ahead.pieces.empty()) return;
  // With their pages built on the helpers, the run's thread also builds a share, the first,
  // once it has written the pieces before them; else the helpers leave it to the writing and
  // paging.
  const size_t team = plan_ahead(c, f, d1drow, w, ahead.after, ahead_values, threads, following);
  if (team == 0) return;
  plan_pages(c, t, f, d1drow, w, ahead.after, ahead.end_state(), ahead.modes_after, following, errmes);
  const bool first_to_run = following.paged && team > 1;
  const size_t shares = first_to_run ? std::min(team + 1, threads) : std::min(team, threads - 1);
  if (shares == 0) return;
  share_texts(following, shares);
  thread.start(a, g, following, shares, first_to_run);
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
  const pieces_ahead::text_span& at = b.pages[q];
  if (at.to > at.from)  // without the last line break: the file's lines end as they are written
    qd_output::write_file_lines(f.lout, std::string_view(b.share_text[at.share]).substr(at.from, at.to - at.from - 1));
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
  // The pieces and their text are kept from display to display (their room is reused
  // rather than freed and allocated again); each display starts with none of them.
  thread_local pieces_ahead ahead, following;
  for (pieces_ahead* b : {&ahead, &following}) {
    b->pieces.clear();
    b->next = 0;
    b->more = false;
    b->paged = false;
  }
  ahead_threads thread;  // joined before the pieces change
  bool ahead_done = false;
  do {
    if (!first && !ahead_done && !ahead.available())
      pieces_to_write(a, c, t, f, d1drow, w, g, {c.pgefmt[2], c.pgefmt[4]}, {p_caller, block_ended, c.pgefmt[3]},
                      ahead, following, thread, ahead_done, errmes);
    // A piece formatted ahead is written from its text; one that failed there, as any other.
    const bool from_ahead = ahead.available() && ahead.text[ahead.next].ahead;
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
        describe_piece(a, f.usesei, w, w.k, t.mhead[z(w.h0)], t.mhead[z(w.h0 + (f.usesei ? 1 : 0))], false, errmes);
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
