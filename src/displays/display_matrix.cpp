// One two-dimensional matrix as a labelled table: column blocks that fit the page width,
// row and column totals, repeated rows collapsed into a note, page breaks through the
// page control. Integer totals are summed in 64 bits: a total too wide for its field
// shows as asterisks, never as a wrapped-around number.
//
// The rows of a column block are formatted before the block is written (on several
// threads for a large block; the text of a row does not depend on the page) and written
// in order, with the page control deciding the breaks from the line counts alone, so
// that the file does not depend on the number of threads. The lines for a file, the page
// furniture among them, are gathered and written in large pieces (line_sink).
#include <omp.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "displays/display_pages.h"
#include "files/constants.h"
#include "model_tables/wnmzcom1.h"

namespace display_pages {

namespace {

using termination::error_class;
constexpr std::string_view rname = "WR2DMT";
constexpr int32_t mmnc = 100;

bool named_side(bool usesei, int32_t stn, int64_t eln) {
  const auto& tables = wnmzcom1::tables;
  return usesei && stn > 0 && stn <= tables.stelst.size() && eln == 0 && fixed_field::rtrim(tables.stelst(stn)) == "k";
}

// Values of one matrix, read by row and column of the named array.
struct values {
  const matrix_piece& m;
  size_t at(int32_t row, int32_t col) const {
    return static_cast<size_t>(row - 1) + static_cast<size_t>(col - 1) * static_cast<size_t>(m.dim1);
  }
  bool same(int32_t r1, int32_t r2, int32_t col) const {
    switch (m.dtype) {
      case 'r': return m.rarray[at(r1, col)] == m.rarray[at(r2, col)];
      case 'd': return m.doublearray[at(r1, col)] == m.doublearray[at(r2, col)];
      default: return m.iarray[at(r1, col)] == m.iarray[at(r2, col)];
    }
  }
};

bool with_row_totals(const column_block& b, int32_t conten) {
  return (b.lastcl == 1 && (conten == 1 || conten == 5)) || b.sloop == 1;
}

// Whether some block of the table shows the row totals.
bool totals_shown(const std::vector<column_block>& blocks, int32_t conten) {
  return std::any_of(blocks.begin(), blocks.end(),
                     [&](const column_block& b) { return b.lastcl == 1 || with_row_totals(b, conten); });
}

// The row totals of rows s1 .. e1 over columns s2 .. e2: summed column by column, each row
// in the order of its columns.
void sum_rows(const matrix_piece& m, int32_t e1, int32_t e2, std::vector<row_total>& totals) {
  const values v{m};
  totals.assign(static_cast<size_t>(e1 - m.s1 + 1), row_total{});
  for (int32_t col = m.s2; col <= e2; ++col)
    for (int32_t row = m.s1; row <= e1; ++row) {
      const size_t k = v.at(row, col);
      row_total& s = totals[static_cast<size_t>(row - m.s1)];
      if (m.dtype == 'r') s.r += m.rarray[k];
      else if (m.dtype == 'd') s.d += m.doublearray[k];
      else s.i += m.iarray[k];
    }
}

// Whether a row repeats the row before it in block b (its values and, in a block that
// shows them, its total): such a row is held back and formatted only if it is written.
bool repeats_row_before(const matrix_piece& m, int32_t threshold, int32_t conten,
                        const std::vector<row_total>& totals, int32_t row, const column_block& b) {
  const auto total = [&](int32_t r) { return totals[static_cast<size_t>(r - m.s1)]; };
  bool same = row > m.s1 && threshold != 0 && (!with_row_totals(b, conten) || total(row) == total(row - 1));
  const values v{m};
  for (int32_t col = b.firstc; same && b.sloop == 0 && col <= b.lastc; ++col) same = v.same(row, row - 1, col);
  return same;
}

// The text of one row in block b: its label, the block's values and, in the last block,
// its total.
row_fault format_row(std::string_view label, const value_format& form, const matrix_piece& m,
                     const std::vector<row_total>& totals, int32_t row, const column_block& b, std::string& line) {
  line.assign(label);
  const values v{m};
  const auto add = [&](size_t k) {
    switch (m.dtype) {
      case 'r': return form.append_real(line, static_cast<double>(m.rarray[k]));
      case 'd': return form.append_real(line, m.doublearray[k]);
      default: return form.append_int(line, m.iarray[k]);
    }
  };
  if (b.sloop == 0)
    for (int32_t col = b.firstc; col <= b.lastc; ++col)
      if (const row_fault f = add(v.at(row, col)); f != row_fault::none) return f;
  if (b.sloop == 1 || b.lastcl == 1) {
    // The row totals are recomputed for rows written after a page break or as held rows.
    const row_total& s = totals[static_cast<size_t>(row - m.s1)];
    const row_fault f = m.dtype == 'r'   ? form.append_real(line, static_cast<double>(s.r))
                        : m.dtype == 'd' ? form.append_real(line, s.d)
                                         : form.append_int(line, s.i);
    if (f != row_fault::none) return f;
  }
  line.resize(fixed_field::rtrim(line).size());
  return row_fault::none;
}

// Which totals lines follow block b: 0 none, 1 the matrix total, 2 the column totals.
int32_t totals_kind(int32_t conten, const column_block& b) {
  if (conten == 2 || conten == 5) return 0;
  if (b.sloop == 1) return conten == 1 || conten == 3 ? 1 : 0;
  return conten == 1 || conten == 4 ? 2 : 0;
}

// The totals lines after block b of rows s1 .. e1 (the matrix total and the column
// totals, summed into mattot and imttot block by block). Formatting ends at the first
// value in fault.
void block_totals_text(const value_format& form, const matrix_piece& m, int32_t conten, int32_t e1, int32_t e2,
                       const column_block& b, double& mattot, int64_t& imttot, totals_text& out) {
  out.kind = 0;
  out.fault = row_fault::none;
  out.line.clear();
  if (conten == 2 || conten == 5) return;
  const values v{m};
  if (conten == 3) {
    for (int32_t col = m.s2; col <= e2; ++col)
      for (int32_t row = m.s1; row <= e1; ++row) {
        const size_t k = v.at(row, col);
        if (m.dtype == 'r') mattot += static_cast<double>(m.rarray[k]);
        else if (m.dtype == 'd') mattot += m.doublearray[k];
        else imttot += m.iarray[k];
      }
  }
  std::string& line = out.line;
  const auto add = [&](double d, int64_t i) {
    if (out.fault != row_fault::none) return;
    out.fault = m.dtype == 'r'   ? form.append_real(line, static_cast<double>(static_cast<float>(d)))
                : m.dtype == 'd' ? form.append_real(line, d)
                                 : form.append_int(line, i);
  };
  out.kind = totals_kind(conten, b);
  if (out.kind == 0) return;
  if (out.kind == 1) {
    line.assign("   TOTAL");  // in the line's own room (a new text would replace it)
    line.resize(17, ' ');
    add(mattot, imttot);
  } else {
    line.assign("   TOTALS");
    line.resize(17, ' ');
    for (int32_t col = b.firstc; col <= b.lastc; ++col) {
      double s = 0;
      int64_t si = 0;
      for (int32_t row = m.s1; row <= e1; ++row) {
        const size_t k = v.at(row, col);
        if (m.dtype == 'r') s += static_cast<double>(m.rarray[k]);
        else if (m.dtype == 'd') s += m.doublearray[k];
        else si += m.iarray[k];
      }
      mattot += s;
      imttot += si;
      add(s, si);
    }
    if (b.lastcl == 1) add(mattot, imttot);
  }
  line.resize(fixed_field::rtrim(line).size());
}

class matrix_writer {
 public:
  matrix_writer(const matrix_piece& m, display_controls& c, page_texts& t, display_flow& f, std::string& errmes)
      : m_(m), c_(c), t_(t), f_(f), errmes_(errmes), v_{m}, sink_(f.lout, f.gathered, f.build),
        labels_(f.label_room), blocks_(f.block_room), text_(f.work.text), offset_(f.work.offset),
        length_(f.work.length), ready_(f.work.ready), faults_(f.work.faults), todo_(f.work.todo), line_(f.work.line),
        totals_(f.work.totals) {
    labels_.clear();
    blocks_.clear();
  }

  void run();

 private:
  void check();
  void layout();
  void blocks();
  // The rows of the current block; false when the display is ended at a pause.
  bool block_rows();
  bool page_control(int32_t row);
  bool write_held_rows(int32_t from, int32_t to);
  void write_row(int32_t row);
  void block_totals();
  void note(int32_t numidr, int32_t lastrw);
  void prepare_rows();
  void learn_layout();
  table_key key() const;
  // Whether the display's layout is this table's.
  bool layout_is_this() const { return f_.layout && f_.layout->key == key() && f_.layout->blocks == blocks_; }
  void keep(size_t k, std::string_view line);
  bool with_row_totals(const column_block& b) const { return display_pages::with_row_totals(b, p_.conten); }
  size_t slot(int32_t row) const {
    return (block_ - first_block_) * static_cast<size_t>(e1_ - m_.s1 + 1) + static_cast<size_t>(row - m_.s1);
  }
  void emit(std::string_view line) { sink_.line(line); }
  // Before anything that touches what is shared (a stop, the output routine, the model's
  // tables): a table built apart is left to the run's thread.
  void leave_if_apart() const {
    if (f_.build != table_build::run) throw left_to_run{};
  }
  bool counting() const { return f_.build == table_build::count; }
  void flush() { sink_.flush(); }
  // The element-name heading of the block (kept in the flow until the next block's).
  const std::string& element_heading();
  const row_total& total_of_row(int32_t row) const { return totals_[static_cast<size_t>(row - m_.s1)]; }

  const matrix_piece& m_;
  display_controls& c_;
  page_texts& t_;
  display_flow& f_;
  std::string& errmes_;
  values v_;
  page_state p_;
  int32_t e1_ = 0, e2_ = 0, ndec_ = 0, valwid_ = 0, maxnc_ = 1, threshold_ = 1;
  row_total rowt_, lrowt_;
  double mattot_ = 0;
  int64_t imttot_ = 0;
  line_sink sink_;                         // the lines of the table
  std::vector<const std::string*>& labels_;  // the row labels, by row - s1
  std::vector<column_block>& blocks_;        // the column blocks in their order
  size_t block_ = 0;                        // the block being written
  size_t first_block_ = 0, end_block_ = 0;  // the blocks formatted
  bool ahead_ = false;                      // the work holds this table formatted ahead
  bool summed_ = false;                     // the row totals are summed
  std::vector<char>& text_;                 // their rows, by block and row - s1 (slot)
  std::vector<size_t>& offset_;             // where each slot's row begins
  std::vector<uint16_t>& length_;           // the length of each slot's row
  std::vector<char>& ready_;
  std::vector<row_fault>& faults_;
  std::vector<size_t>& todo_;
  std::string& line_;                       // a row formatted as it is written
  std::vector<row_total>& totals_;          // the row totals, by row - s1 (when a block shows them)
};

// Blocks are formatted together up to this many values (at least one block), on one
// thread for every values_per_thread of them. A team costs its start and, between regions,
// the spinning wait of its idle threads while the rows are written on one thread: a share
// smaller than this costs more than it saves (and slows the writing thread on a busy
// machine), whatever the OpenMP environment says about waiting.
constexpr size_t group_values = size_t{1} << 20;
constexpr size_t values_per_thread = size_t{1} << 14;
// The room of a formatted row (a row holds at most 200 characters).
constexpr size_t slot_bytes = 256;

void matrix_writer::check() {
  if (m_.dtype != 'r' && m_.dtype != 'i' && m_.dtype != 'd') {
    leave_if_apart();
    stops::stop(stops::routine{rname}, errmes_, std::string("E-Unexpected DTYPE: ") + m_.dtype, error_class::program);
  }
  if (m_.dim1 <= 0 || m_.dim2 <= 0) {
    leave_if_apart();
    stops::stop(stops::routine{rname}, errmes_, "E - Array dimensions non positive", error_class::user);
  }
  if (m_.n1 < 0 || m_.n2 < 0) {
    leave_if_apart();
    stops::stop(stops::routine{rname}, errmes_, "E - Sub array dimensions non positive", error_class::user);
  }
  if (m_.s1 <= 0 || m_.s2 <= 0) {
    leave_if_apart();
    stops::stop(stops::routine{rname}, errmes_, "E - Start positions non positive", error_class::user);
  }
  e1_ = m_.s1 + m_.n1 - 1;
  e2_ = m_.s2 + m_.n2 - 1;
  const size_t held = m_.dtype == 'r' ? m_.rarray.size() : m_.dtype == 'd' ? m_.doublearray.size() : m_.iarray.size();
  const bool outside = e2_ > m_.dim2 || e1_ > m_.dim1 ||
                       held < static_cast<size_t>(m_.dim1) * static_cast<size_t>(m_.dim2);
  if (!outside) return;
  leave_if_apart();
  if (m_.dtype == 'd') {
    qd_output::qd_to_out('t', 0, "E1=", std::to_string(e1_), ", E2=", std::to_string(e2_));
    qd_output::qd_to_out('t', 0, "DoubleDim1,2 =", std::to_string(m_.dim1), " ", std::to_string(m_.dim2));
  }
  stops::stop(stops::routine{rname}, errmes_,
              m_.dtype == 'r'   ? "E - End positions outside real array bounds"
              : m_.dtype == 'i' ? "E - End positions outside integer array bounds"
                                : "E - End positions outside double prec array bounds",
              error_class::program);
}

void matrix_writer::run() {
  check();
  if (m_.n1 == 0 || m_.n2 == 0) {
    leave_if_apart();
    qd_output::qd_to_out_1('u', f_.lout, "\\\\n\\\\n This array has a zero dimension and hence contains no data.\\\\n");
    return;
  }
  auto& pg = c_.pgefmt;
  auto& cn = c_.cntfmt;
  auto& vf = c_.valfmt;
  const int32_t content_on_entry = cn[0];
  c_.outfmt[0] = 1;
  pg[0] = std::max(pg[0], 15);
  pg[1] = std::max(pg[1], 40);
  pg[2] = std::max(pg[2], 0);
  if (pg[3] < 0 || pg[3] > 3) pg[3] = 0;
  pg[4] = std::clamp(pg[4], 0, pg[0]);
  pg[5] = std::max(pg[5], 2);
  p_.luout = f_.lout;
  p_.build = f_.build;
  p_.sink = &sink_;
  p_.headings = &f_.headings;
  p_.texts = &t_;
  p_.pgewid = pg[1];
  p_.pgenum = pg[2];
  p_.curlin = pg[4];
  p_.minlin = pg[5];
  p_.newpge = pg[3] & 1;
  if (p_.newpge == 1) {
    p_.chkpft = 0;
    p_.curlin = 0;
  } else {
    p_.chkpft = 1;
  }
  if (cn[0] < 1 || cn[0] > 5) cn[0] = 1;
  cn[1] = std::max(cn[1], 1);
  cn[2] = std::max(cn[2], 1);
  cn[3] = 1;
  p_.rowoff = cn[1] - m_.s1;
  p_.coloff = cn[2] - m_.s2;
  vf[0] = std::max(vf[0], 3);
  vf[1] = std::max(vf[1], 0);
  if (vf[2] != 1 && vf[2] != 2) vf[2] = 1;
  if (vf[3] < 0) vf[3] = 2;
  if (vf[4] != 0 && vf[4] != 1) vf[4] = 1;
  ndec_ = vf[1];
  threshold_ = vf[3];

  p_.pgelen = pg[0] - t_.npfoot - t_.nphead - 2;
  if (p_.pgelen < p_.minlin + t_.nmhead) {
    leave_if_apart();
    fixed_field::assign(f_.result, "E-Page length too small");
    stops::stop(stops::routine{rname}, errmes_, "E-Page length too small", error_class::user);
  }
  int32_t conten = cn[0];
  if (m_.n1 == 1) conten = conten == 1 ? 5 : conten == 4 ? 2 : conten;
  if (m_.n2 == 1) conten = conten == 1 ? 4 : conten == 5 ? 2 : conten;
  p_.conten = conten;
  cn[0] = conten;

  layout();
  if (f_.build == table_build::run) {
    int32_t ff = 12;
    qdbnf1("ff", ff, errmes_);
    f_.ffch = static_cast<char>(ff);
  }
  p_.ffch = f_.ffch;
  p_.intflg = f_.intflg;
  p_.lfpfm = f_.fpfm;
  p_.nemhst = f_.nemhst;
  p_.s1 = m_.s1;
  p_.e1 = e1_;
  blocks();
  flush();
  pg[2] = p_.pgenum;
  pg[4] = p_.curlin;
  cn[0] = content_on_entry;
  f_.intflg = p_.intflg;
  f_.intres = p_.intres;
  f_.fpfm = p_.lfpfm;
}

void matrix_writer::layout() {
  const bool real = m_.dtype != 'i';
  valwid_ = real ? std::max({c_.valfmt[0], 6, ndec_ + 6}) : 11;
  p_.lsp = real ? (valwid_ - 3) / 2 : 4;
  p_.rsp = real ? valwid_ - 3 - p_.lsp : 4;
  const bool with_totals_column = p_.conten == 1 || p_.conten == 3 || p_.conten == 5;
  maxnc_ = std::max((p_.pgewid - 17) / (valwid_ + 1), 1);
  maxnc_ = std::min(maxnc_, with_totals_column ? m_.n2 + 1 : m_.n2);
  if (!f_.form || !f_.form->same_form(m_.dtype, ndec_, valwid_)) {
    leave_if_apart();
    f_.form.emplace(m_.dtype, ndec_, valwid_, errmes_);
  }
  if (maxnc_ > mmnc) leave_if_apart();
  incpar(maxnc_, mmnc, "MMNC", errmes_);
  p_.ncleft = p_.conten == 1 || p_.conten == 5 ? m_.n2 % maxnc_ : 0;

  // The heading templates, made again only when what they are made from changes.
  heading_templates& h = f_.templates;
  if (h.maxnc != maxnc_ || h.ncleft != p_.ncleft || h.valwid != valwid_ || h.lsp != p_.lsp) {
    h.maxnc = -1;  // until they are made
    const std::string column_prefix = "  COLUMN" + std::string(9, ' ');
    const std::string lsp(static_cast<size_t>(p_.lsp), ' ');
    h.fclnt = {column_prefix, maxnc_, "", "  ROW"};
    h.fcln2 = {column_prefix, p_.ncleft, "", "  ROW"};
    if (p_.ncleft > 0) {
      h.fclt = {column_prefix, p_.ncleft, lsp + "ROW",
                "  ROW" + std::string(12, ' ') +
                    std::string(static_cast<size_t>(p_.ncleft) * static_cast<size_t>(valwid_ + 1), ' ') + lsp +
                    "TOTALS"};
    } else {
      h.fclt = {std::string(17, ' '), 0, lsp + "ROW", "  ROW" + std::string(12, ' ') + lsp + "TOTALS"};
    }
    h.maxnc = maxnc_;
    h.ncleft = p_.ncleft;
    h.valwid = valwid_;
    h.lsp = p_.lsp;
  }
  p_.fclnt = &h.fclnt;
  p_.fcln2 = &h.fcln2;
  p_.fclt = &h.fclt;
}

const std::string& matrix_writer::element_heading() {
  // The tables of a display repeat their blocks' headings: each is built once.
  const std::array<int64_t, 9> from{m_.stn1, m_.eln1, m_.stn2, m_.eln2, p_.coloff, p_.firstc, p_.lastc, valwid_, p_.sloop};
  for (const auto& [key, heading] : f_.chheads)
    if (key == from) return heading;
  leave_if_apart();
  constexpr size_t kept_headings = 16;
  if (f_.chheads.size() >= kept_headings) f_.chheads.clear();
  if (!(f_.usesei && p_.sloop == 0 && named_side(f_.usesei, m_.stn2, m_.eln2))) return f_.chheads.emplace_back(from, " ").second;
  const auto& tables = wnmzcom1::tables;
  std::string line = fixed_field::fit(named_side(f_.usesei, m_.stn1, m_.eln1) ? " No. Name" : " No.", 17);
  for (int32_t col = p_.firstc; col <= p_.lastc; ++col) {
    std::string slot(static_cast<size_t>(valwid_ + 1), ' ');
    const int64_t at = int64_t{tables.stadd(m_.stn2)} + p_.coloff + col - 1;
    if (at < 1 || at > tables.stel.size()) {
      sink_.flush();
      stops::stop(stops::routine{rname}, errmes_, "E-Element beyond the names", error_class::program);
    }
    qdptcs("c", tables.stel(at), slot, errmes_);
    line += slot;
  }
  return f_.chheads.emplace_back(from, std::move(line)).second;
}

void matrix_writer::blocks() {
  // The column blocks: the only one of the row totals, or blocks of maxnc_ columns, the
  // last closed by the row totals (as a column of its own when it does not fit).
  blocks_.clear();
  if (p_.conten == 3) {
    blocks_.push_back({1, 1, 1, 0});
  } else {
    const bool row_totals = p_.conten == 1 || p_.conten == 5;
    const int32_t limit = row_totals ? e2_ + 1 : e2_;
    int32_t lastcl = 0;
    for (int32_t firstc = m_.s2; firstc <= limit; firstc += maxnc_) {
      column_block b{firstc, firstc + maxnc_ - 1, 0, lastcl};
      if (b.lastc >= e2_) {
        b.lastc = e2_;
        if (p_.ncleft > 0) b.lastcl = lastcl = 1;
      }
      if (row_totals && firstc > e2_) b = {1, 1, 1, lastcl};
      blocks_.push_back(b);
    }
  }
  first_block_ = end_block_ = 0;
  for (block_ = 0; block_ < blocks_.size(); ++block_) {
    const column_block& b = blocks_[block_];
    p_.firstc = b.firstc;
    p_.lastc = b.lastc;
    p_.sloop = b.sloop;
    p_.lastcl = b.lastcl;
    p_.chhead = element_heading();
    if (!block_rows()) return;
    block_totals();
  }
  if (c_.pgefmt[3] == 2 || c_.pgefmt[3] == 3) {
    p_.newpge = 2;
    page_control(e1_);
  }
}

bool matrix_writer::page_control(int32_t row) {
  p_.row = row;
  if (!chknpg_writes(p_)) {
    p_.intres = 'c';
    return true;
  }
  chknpg(p_, errmes_);
  return !(p_.intflg && p_.intres == 'f');
}

void matrix_writer::note(int32_t numidr, int32_t lastrw) {
  if (!counting()) emit(std::string(22, ' ') + "NEXT " + std::to_string(numidr) + " ROWS ARE IDENTICAL WITH ROW " +
       std::to_string(lastrw + p_.rowoff) + ".");
  p_.curlin += 1;
}

// Held-back rows lastrw + 1 .. row - 1 as a note, or written when fewer than the
// threshold.
bool matrix_writer::write_held_rows(int32_t from, int32_t to) {
  for (int32_t r = from; r <= to; ++r) {
    if (r > from && !page_control(r)) return false;
    write_row(r);
  }
  return true;
}

bool matrix_writer::block_rows() {
  int32_t lastrw = m_.s1 - 1;
  // The row totals decide only whether a row repeats the one before.
  const bool with_totals = with_row_totals(blocks_[block_]) && threshold_ != 0;
  prepare_rows();
  for (int32_t row = m_.s1; row <= e1_; ++row) {
    if (with_totals) {
      lrowt_ = rowt_;
      rowt_ = total_of_row(row);
    }
    if (!page_control(row)) return false;
    bool write = true;
    if (p_.newpge == 1 || row == m_.s1) {
      // Rows held back before a page break are noted at the top of the new page, not lost.
      const int32_t numidr = row - lastrw - 1;
      if (numidr > 0 && threshold_ > 0 && numidr >= threshold_) note(numidr, lastrw);
      else if (numidr > 0 && !write_held_rows(lastrw + 1, row - 1)) return false;
      lastrw = row - 1;
      p_.newpge = 0;
    } else if (threshold_ != 0) {
      bool same = !with_totals || rowt_ == lrowt_;
      for (int32_t col = p_.firstc; same && p_.sloop == 0 && col <= p_.lastc; ++col) same = v_.same(row, row - 1, col);
      write = !same;
    }
    if (!write) continue;
    const int32_t numidr = row - lastrw - 1;
    if (numidr > 0 && numidr >= threshold_) note(numidr, lastrw);
    else if (numidr > 0 && !write_held_rows(lastrw + 1, row - 1)) return false;
    write_row(row);
    lastrw = row;
  }
  if (lastrw != e1_) {
    const int32_t numidr = e1_ - lastrw;
    if (numidr >= threshold_) note(numidr, lastrw);
    else if (!write_held_rows(lastrw + 1, e1_)) return false;
  }
  return true;
}

table_key matrix_writer::key() const {
  return {m_.dtype, m_.dim1, m_.dim2, m_.s1,     e1_,     m_.s2,   e2_,      threshold_,
          p_.conten, ndec_,   valwid_, p_.rowoff, m_.stn1, m_.eln1, f_.usesei};
}

// The display's layout follows this table; text formatted ahead is this table's only
// when the layout it was formatted for is this table's.
void matrix_writer::learn_layout() {
  const bool same = layout_is_this();
  ahead_ = same && f_.work.ahead;
  f_.work.ahead = false;
  if (same) return;
  table_layout& l = f_.layout.emplace(table_layout{key(), blocks_, {}, f_.form});
  l.labels.reserve(labels_.size());
  for (const std::string* label : labels_) l.labels.push_back(*label);
  l.plain_labels = std::all_of(l.labels.begin(), l.labels.end(), [](const std::string& label) { return line_sink::plain(label); });
}

// The labels of the matrix's rows, and the text of the rows that can be written in the
// block about to be written and the blocks after it, as many as make group_values (the
// first and every row that differs from the one before in its block; a repeated row is
// formatted when it is written). The labels are built first, in order, so that the
// formatting reads only the values and the prepared forms. A table formatted ahead holds
// the text of all its blocks.
void matrix_writer::prepare_rows() {
  const auto n = static_cast<size_t>(e1_ - m_.s1 + 1);
  if (labels_.size() != n) {
    labels_.assign(n, nullptr);
    if (f_.build == table_build::run) {
      f_.labels.label(p_.rowoff + e1_, m_.stn1, m_.eln1, f_.usesei, errmes_);
      for (int32_t row = m_.s1; row <= e1_; ++row)
        labels_[static_cast<size_t>(row - m_.s1)] = &f_.labels.label(p_.rowoff + row, m_.stn1, m_.eln1, f_.usesei, errmes_);
      learn_layout();
    } else {
      // Built apart: the table is one of the display's layout, labelled, and its rows
      // formatted ahead or, when not, as they are written (nothing of them kept).
      if (!layout_is_this()) throw left_to_run{};
      for (size_t r = 0; r < n; ++r) labels_[r] = &f_.layout->labels[r];
      ahead_ = !counting() && f_.work.ahead;
      if (!ahead_ && !counting()) ready_.assign(blocks_.size() * n, 0);
    }
    if (ahead_ || f_.build != table_build::run) {
      first_block_ = 0;
      end_block_ = blocks_.size();
      summed_ = ahead_;
    }
  }
  // Only counted, the rows need their totals only to be compared.
  if (!summed_ && totals_shown(blocks_, p_.conten) && !(counting() && threshold_ == 0)) {
    sum_rows(m_, e1_, e2_, totals_);
    summed_ = true;
  }
  if (block_ >= first_block_ && block_ < end_block_) return;
  first_block_ = end_block_ = block_;
  size_t values = 0;
  while (end_block_ < blocks_.size() && (end_block_ == block_ || values < group_values)) {
    values += n * static_cast<size_t>(blocks_[end_block_].lastc - blocks_[end_block_].firstc + 2);
    ++end_block_;
  }
  const size_t slots = (end_block_ - first_block_) * n;
  if (text_.size() < slots * slot_bytes) text_.resize(slots * slot_bytes);
  offset_.resize(slots);
  for (size_t k = 0; k < slots; ++k) offset_[k] = k * slot_bytes;
  length_.assign(slots, 0);
  ready_.assign(slots, 0);
  faults_.assign(slots, row_fault::none);
  std::vector<size_t>& todo = todo_;
  todo.clear();
  for (size_t k = 0; k < slots; ++k) {
    const column_block& b = blocks_[first_block_ + k / n];
    if (!repeats_row_before(m_, threshold_, p_.conten, totals_, m_.s1 + static_cast<int32_t>(k % n), b))
      todo.push_back(k);
  }
  const auto count = static_cast<int64_t>(todo.size());
  std::exception_ptr failure;
  const int team = static_cast<int>(std::min<size_t>(static_cast<size_t>(omp_get_max_threads()), values / values_per_thread));
#pragma omp parallel num_threads(team) if (team > 1)
  {
    try {
      std::string line;
      line.reserve(slot_bytes);
#pragma omp for schedule(dynamic, 64)
      for (int64_t j = 0; j < count; ++j) {
        const size_t k = todo[static_cast<size_t>(j)];
        const int32_t row = m_.s1 + static_cast<int32_t>(k % n);
        faults_[k] = format_row(*labels_[k % n], *f_.form, m_, totals_, row, blocks_[first_block_ + k / n], line);
        keep(k, line);
      }
    } catch (...) {
#pragma omp critical(display_rows_failure)
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) {
    flush();
    std::rethrow_exception(failure);
  }
}

// A formatted row into its slot (a row in fault is not written: what fits is kept).
void matrix_writer::keep(size_t k, std::string_view line) {
  const size_t len = std::min(line.size(), slot_bytes);
  std::copy_n(line.data(), len, text_.data() + offset_[k]);
  length_[k] = static_cast<uint16_t>(len);
  ready_[k] = 1;
}

void matrix_writer::write_row(int32_t row) {
  if (counting()) {
    p_.curlin += 1;
    return;
  }
  const size_t k = slot(row);
  if (!ready_[k]) {
    // A row formatted as it is written (in a table built apart without its rows formatted
    // ahead), or a repeated row written after all (held back before a page break, or too
    // few to note).
    const row_fault f = format_row(*labels_[static_cast<size_t>(row - m_.s1)], *f_.form, m_, totals_, row, blocks_[block_], line_);
    if (f != row_fault::none) {
      leave_if_apart();
      flush();
      stop_on_row_fault(f, errmes_);
    }
    // Values are plain text: a row is a plain line when its label is.
    if (f_.build == table_build::apart && f_.layout->plain_labels) sink_.plain_line(line_);
    else emit(line_);
    p_.curlin += 1;
    return;
  }
  if (faults_[k] != row_fault::none) {
    leave_if_apart();
    flush();
    stop_on_row_fault(faults_[k], errmes_);
  }
  const std::string_view text(text_.data() + offset_[k], length_[k]);
  if (ahead_ && f_.work.plain[k]) sink_.plain_line(text);
  else emit(text);
  p_.curlin += 1;
}

void matrix_writer::block_totals() {
  if (counting()) {
    if (totals_kind(p_.conten, blocks_[block_]) != 0) p_.curlin += 3;
    return;
  }
  totals_text own;
  if (!ahead_) block_totals_text(*f_.form, m_, p_.conten, e1_, e2_, blocks_[block_], mattot_, imttot_, own);
  const totals_text& t = ahead_ ? f_.work.block_totals[block_] : own;
  if (t.kind == 0) return;
  emit(t.kind == 1 ? "   MATRIX" : "   COLUMN");
  if (t.fault != row_fault::none) {
    leave_if_apart();
    flush();
    stop_on_row_fault(t.fault, errmes_);
  }
  emit(t.line);
  p_.curlin += 3;
}

}  // namespace

void wr2dmt(const matrix_piece& m, display_controls& c, page_texts& t, display_flow& f, std::string& errmes) {
  matrix_writer(m, c, t, f, errmes).run();
}

size_t rows_text_bound(const table_layout& l) {
  const auto n = static_cast<size_t>(l.key.e1 - l.key.s1 + 1);
  size_t widest = 0;
  for (const column_block& b : l.blocks)
    widest += n * std::min(slot_bytes, static_cast<size_t>(17 + (b.lastc - b.firstc + 2) * (l.key.valwid + 1)));
  return widest;
}

void format_ahead(const table_layout& l, const matrix_piece& m, table_work& w) noexcept {
  w.ahead = false;
  try {
    const auto n = static_cast<size_t>(l.key.e1 - l.key.s1 + 1);
    const size_t slots = l.blocks.size() * n;
    w.text.clear();
    w.text.reserve(rows_text_bound(l));  // at once rather than by doubling
    w.offset.assign(slots, 0);
    w.length.assign(slots, 0);
    w.ready.assign(slots, 0);
    w.faults.assign(slots, row_fault::none);
    w.plain.assign(slots, 0);
    w.totals.clear();
    if (totals_shown(l.blocks, l.key.conten)) sum_rows(m, l.key.e1, l.key.e2, w.totals);
    for (size_t k = 0; k < slots; ++k) {
      const column_block& b = l.blocks[k / n];
      const int32_t row = l.key.s1 + static_cast<int32_t>(k % n);
      if (repeats_row_before(m, l.key.threshold, l.key.conten, w.totals, row, b)) continue;
      w.faults[k] = format_row(l.labels[k % n], *l.form, m, w.totals, row, b, w.line);
      const size_t len = std::min(w.line.size(), slot_bytes);
      w.offset[k] = w.text.size();
      w.text.insert(w.text.end(), w.line.data(), w.line.data() + len);
      w.length[k] = static_cast<uint16_t>(len);
      w.ready[k] = 1;
      w.plain[k] = len == w.line.size() && line_sink::plain(w.line) ? 1 : 0;
    }
    // Entries past the blocks keep their room for a later table.
    if (w.block_totals.size() < l.blocks.size()) w.block_totals.resize(l.blocks.size());
    double mattot = 0;
    int64_t imttot = 0;
    for (size_t b = 0; b < l.blocks.size(); ++b)
      block_totals_text(*l.form, m, l.key.conten, l.key.e1, l.key.e2, l.blocks[b], mattot, imttot, w.block_totals[b]);
    w.ahead = true;
  } catch (...) {
    w.ahead = false;
  }
}

}  // namespace display_pages
