// WRITE (TABLE): coefficients (or variables) side by side as a comma-separated table on a
// text file, one column per array, one row per element combination of the statement's
// arguments, with comment lines that say what the table holds.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_views.h"
#include "coefficients/set_labels.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/set_and_table_writes.h"
#include "sets/subset_maps.h"
#include "coefficients/coefficient_services.h"

namespace {

using termination::error_class;

constexpr std::string_view rname = "MZWRTBL";
constexpr int32_t max_links = 1000;     // chain links of one statement
constexpr int32_t max_level = 30;       // links of one chain
constexpr size_t max_line = 4095;       // characters of one line
constexpr size_t max_string = 64;       // characters of a string value in a cell
constexpr int32_t string_buffer = 1024;

std::string trimmed(std::string_view s) { return fixed_field::rtrim_copy(s); }

// One column of the table: a coefficient or a variable with, per argument, the fixed
// position of a single element or the chain that maps a row position into its own set.
struct column_t {
  bool variable = false;
  int32_t number = 0;
  char type = 'r';
  std::string name;
  std::array<int32_t, 15> fixed{};       // > 0: the argument's single element, in the own set
  std::array<int32_t, 15> chain_len{};   // > 0 maps, < 0 offsets, 0 none
  std::array<int32_t, 15> chain_start{}; // first link in the statement's list
  std::array<int64_t, 15> offset{};      // summed intertemporal offset of an offset chain
  std::vector<float> variable_values;    // a variable's values, fetched once
};

// The i-th argument set of a coefficient (or variable).
int32_t own_set(const column_t& c, int32_t a) {
  const auto& tables = wnmzcom1::tables;
  return c.variable ? tables.vcstn(tables.vcstnp(c.number) + a - 1) : wnmzcom1::cs_arg_set(c.number, a);
}

// The general real format of a cell: 8 significant digits, fixed when the rounded value
// lies in [0.1, 1e8), else one digit before the point and a two-digit exponent; a
// three-digit exponent fills the field with asterisks.
std::string real_text(double v) { return fortran_format::write_real(v, "1PG15.8E2"); }

// The text of one cell, trailing blanks removed (one blank when empty).
std::string cell_text(column_t& c, const std::array<int32_t, 7>& args, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  int64_t pos = 1;
  std::string text;
  if (c.variable) {
    // Variables are stored like coefficients: first argument fastest.
    int64_t stride = 1;
    pos = 1;
    for (int32_t a = 1; a <= tables.vcnind(c.number) && a <= 7; ++a) {
      pos += int64_t{args[static_cast<size_t>(a - 1)] - 1} * stride;
      stride *= tables.ssz(own_set(c, a));
    }
    if (pos < 1 || static_cast<size_t>(pos) > c.variable_values.size())
      stops::stop(stops::routine{rname}, errmes, "E-Variable position out of range", error_class::program);
    text = real_text(fortran_format::shortest_decimal_value(c.variable_values[static_cast<size_t>(pos - 1)]));
  } else if (c.type == 's') {
    std::vector<char> buf(string_buffer, ' ');
    int64_t end = 0;
    psimmod2_pools::get1vchcs(c.number, args, buf, 1, end, errmes);
    text.assign(buf.begin(), buf.begin() + std::clamp<int64_t>(end, 0, static_cast<int64_t>(max_string)));
  } else {
    wnmzcom1::csarrpos(c.number, args, pos, errmes);
    coefficient_views v;
    coefficient_services.mzctp(c.number, v, errmes);
    const auto at = static_cast<size_t>(pos - 1);
    const auto check = [&](size_t n) {
      if (pos < 1 || at >= n)
        stops::stop(stops::routine{rname}, errmes, "E-Coefficient position out of range", error_class::program);
    };
    if (c.type == 'i') {
      check(v.cvip.size());
      text = std::to_string(v.cvip[at]);
    } else if (mzbas1_vars.usedoublec) {
      check(v.cvdp.size());
      text = real_text(v.cvdp[at]);
    } else {
      check(v.cvrp.size());
      text = real_text(fortran_format::shortest_decimal_value(v.cvrp[at]));
    }
  }
  text = trimmed(text);
  return text.empty() ? std::string(" ") : text;
}

// Places `text` into the line buffer from 1-based position `at`.
void place(std::string& buf, size_t at, std::string_view text) {
  if (buf.size() < at - 1 + text.size()) buf.resize(at - 1 + text.size(), ' ');
  buf.replace(at - 1, text.size(), text);
}

void write_line(int32_t unit, std::string_view text, std::string& errmes) {
  const int ios = unit_io::write_line(unit, text);
  if (ios == unit_io::iostat_ok) return;
  errmes = fixed_field::fit("E-Error writing table", 70);
  termination::error_stop(rname, errmes, error_class::write, ios, unit);
  stops::stop(stops::routine{rname}, errmes, errmes, error_class::user);
}

}  // namespace

void mzwrtbl(int32_t igno, int32_t thiswriteno, int32_t wrun, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  const int32_t w = thiswriteno;
  if (w < 1 || w > tables.numwr)
    stops::stop(stops::routine{rname}, errmes, "E-Write number out of range", error_class::program);
  const char tabletype = tables.wrtabletype(w)[0];
  if (tabletype != 'S' && tabletype != 'L' && tabletype != 'N')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected wrTableType: ") + tabletype,
                error_class::program);
  const bool labels = tabletype != 'N';

  // The statement's columns in the joined list.
  int64_t first = 1;
  for (int32_t k = 1; k < w; ++k)
    if (tables.wrtabletype(k) != "n") first += tables.numcvwritetable(k);
  const int32_t ncol = tables.numcvwritetable(w);
  if (ncol < 1 || first + ncol - 1 > mmcvwritetable)
    stops::stop(stops::routine{rname}, errmes, "E-Columns of the table out of range", error_class::program);
  std::vector<column_t> cols(static_cast<size_t>(ncol));
  for (int32_t k = 0; k < ncol; ++k) {
    column_t& c = cols[static_cast<size_t>(k)];
    const int32_t e = tables.cvwritetable[static_cast<size_t>(first - 1 + k)];
    c.variable = e < 0;
    c.number = std::abs(e);
    if (c.variable ? c.number > tables.numvc : (c.number < 1 || c.number > tables.numcs))
      stops::stop(stops::routine{rname}, errmes, "E-Column of the table out of range", error_class::program);
    c.type = c.variable ? 'r' : tables.cstp(c.number);
    c.name = trimmed(c.variable ? tables.vcnam(c.number) : tables.csnam(c.number));
  }
  if (!coefficient_services.mzctp && std::any_of(cols.begin(), cols.end(), [](const column_t& c) { return !c.variable; }))
    stops::stop(stops::routine{rname}, errmes, "E-Coefficient values not available in this program",
                error_class::program);
  const int32_t nargs = cols[0].variable ? tables.vcnind(cols[0].number) : tables.csnind(cols[0].number);
  for (const column_t& c : cols)
    if ((c.variable ? tables.vcnind(c.number) : tables.csnind(c.number)) != nargs)
      stops::stop(stops::routine{rname}, errmes, "E-Columns of the table differ in their arguments",
                  error_class::program);

  // Per column and argument: a single element's own position, or the chain from the
  // statement's set up to the column's argument set.
  const bool ignorepostsimss = igno >= 1 && igno <= tables.numig && tables.igpostsim(igno) == "n";
  const int32_t nslots = std::min(nargs, 7);
  std::vector<int32_t> links;
  std::array<int32_t, 15> stmt_set{}, stmt_elt{};  // the statement's sets and single elements (column 1's sets)
  for (column_t& c : cols) {
    for (int32_t a = 1; a <= nslots; ++a) {
      const auto i = static_cast<size_t>(a - 1);
      const int32_t code = tables.wrarg(a, w), own = own_set(c, a);
      if (code > 0) {
        bool answer = false;
        int32_t level = 0;
        std::vector<int32_t> chain(max_level, 0);
        subset_maps::wnsmis(code, own, ignorepostsimss, tables.numss, answer, level, "MaxLevel", 0, chain, errmes);
        if (!answer)
          stops::stop(stops::routine{rname}, errmes,
                      "E-" + trimmed(tables.stnam(code)) + " is not a subset of " + trimmed(tables.stnam(own)),
                      error_class::program);
        if (static_cast<int64_t>(links.size()) + level > max_links)
          stops::stop(stops::routine{rname}, errmes, "E-TotNumSSMap is too small", error_class::program);
        const bool offsets = tables.sttp(code) == "i" && tables.sttp(own) == "i";
        c.chain_start[i] = static_cast<int32_t>(links.size());
        c.chain_len[i] = offsets ? -level : level;
        for (int32_t l = 0; l < level; ++l) {
          const int32_t s = chain[static_cast<size_t>(l)];
          links.push_back(s);
          if (offsets) c.offset[i] += tables.ssios(s);
        }
        if (&c == &cols[0]) stmt_set[i] = code;
      } else {
        const int32_t set = tables.wrseteltisin(a, w), pos = -code;
        const std::string element = tables.stel(tables.stadd(set) + pos - 1);
        bool found = false;
        int32_t at = 0;
        gicfd(element, static_cast<int32_t>(tables.stel.size()), tables.stel.data(), tables.stadd(own), tables.ssz(own),
              found, at, errmes);
        if (!found)
          stops::stop(stops::routine{rname}, errmes,
                      "E-Element " + trimmed(element) + " not found in " + tables.stnam(own), error_class::program);
        c.fixed[i] = at - tables.stadd(own) + 1;
        if (&c == &cols[0]) {
          stmt_set[i] = own;
          stmt_elt[i] = c.fixed[i];
        }
      }
    }
  }

  // Loop sizes and the row count.
  std::array<int32_t, 15> loop{};
  loop.fill(1);
  int64_t rows = 1;
  for (int32_t a = 1; a <= nslots; ++a) {
    if (tables.wrarg(a, w) > 0) loop[static_cast<size_t>(a - 1)] = std::max(tables.ssz(tables.wrarg(a, w)), 0);
    rows *= loop[static_cast<size_t>(a - 1)];
  }

  // The set label of the rows: "(COM:REG)", a lone set without parentheses, one blank for none.
  std::string s(std::string(max_line, ' '));
  int32_t ls = 0;
  set_labels::qdses3(nargs, ":", std::span<const int32_t>(stmt_set), std::span<const int32_t>(stmt_elt), s, ls, errmes);
  s.resize(static_cast<size_t>(std::max(ls, 1)));
  if (nargs == 1 && s.size() >= 2 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
  if (nargs == 0) s = " ";

  const auto out = [&](std::string_view text) { write_line(wrun, " " + fixed_field::rtrim_copy(text), errmes); };
  for (int k = 0; k < 3; ++k) write_line(wrun, "  ", errmes);
  out("  ! Table with " + std::to_string(ncol) + " columns of values");
  out("  ! Table has " + std::to_string(rows) + " rows which range over " + s);
  write_line(wrun, "  ", errmes);

  // The header row.
  std::string buf;
  size_t pos = 5;
  if (labels) {
    place(buf, 5, s + "  ,");
    pos = 5 + s.size() + 2;
  }
  for (const column_t& c : cols) {
    place(buf, pos + 2, c.name + ",");
    pos = pos + 2 + c.name.size() + 1;
  }
  buf.resize(pos, ' ');
  write_line(wrun, " " + buf, errmes);

  if (nargs > 2) stops::stop(stops::routine{rname}, errmes, "E-Not implemented", error_class::program);

  for (column_t& c : cols)
    if (c.variable) {
      int64_t n = 1;
      for (int32_t a = 1; a <= nargs; ++a) n *= std::max(tables.ssz(own_set(c, a)), 0);
      c.variable_values.assign(static_cast<size_t>(std::max<int64_t>(n, 1)), 0.0f);
      coefficient_access::current_values("mz", "vc", c.number, c.variable_values, {}, errmes);
    }

  // The value rows: the second argument slowest.
  const auto mapped = [&](const column_t& c, size_t i, int32_t p) {
    if (c.chain_len[i] > 0) {
      for (int32_t l = 0; l < c.chain_len[i]; ++l)
        p = static_cast<int32_t>(subset_maps::map_entry(links[static_cast<size_t>(c.chain_start[i] + l)], p, rname, errmes));
      return p;
    }
    return c.chain_len[i] < 0 ? static_cast<int32_t>(p + c.offset[i]) : p;
  };
  const int32_t lenstrings = tabletype == 'L' ? 40 : 12;
  const auto& names = tabletype == 'L' ? tables.longstel : tables.stel;
  for (int32_t p2 = 1; p2 <= loop[1]; ++p2) {
    for (int32_t p1 = 1; p1 <= loop[0]; ++p1) {
      const std::array<int32_t, 2> rowpos{p1, p2};
      buf.assign(max_line, ' ');
      pos = 5;
      for (size_t k = 0; k < cols.size(); ++k) {
        column_t& c = cols[k];
        std::array<int32_t, 7> args{};
        args.fill(1);
        for (int32_t a = 1; a <= nargs; ++a) {
          const auto i = static_cast<size_t>(a - 1);
          args[i] = c.fixed[i] > 0 ? c.fixed[i] : mapped(c, i, rowpos[i]);
        }
        if (nargs >= 1 && c.fixed[0] > 0)
          qd_output::qd_to_out('t', 0, "ArgPos(1,TableNo)=", std::to_string(args[0]));
        if (k == 0 && labels) {
          std::string label(max_line - 8, ' ');
          int32_t ll = 0;
          std::array<int32_t, 15> argset{};
          for (int32_t a = 1; a <= nargs; ++a) argset[static_cast<size_t>(a - 1)] = own_set(c, a);
          set_labels::qdatc3i4(nargs, std::span<const int32_t>(args.data(), static_cast<size_t>(std::max(nargs, 0))),
                               true, std::span<const int32_t>(argset.data(), static_cast<size_t>(std::max(nargs, 0))),
                               tables.stelst, tables.stadd, lenstrings, names, ":", false, false, {}, label, ll,
                               errmes);
          place(buf, 5, label.substr(0, static_cast<size_t>(ll)) + " ,");
          pos = 5 + static_cast<size_t>(ll) + 1;
        }
        const std::string text = cell_text(c, args, errmes);
        if (pos + 2 + text.size() > max_line)
          stops::stop(stops::routine{rname}, errmes, "E-MaxLenLine is too small", error_class::program);
        place(buf, pos + 3, text + ",");
        pos = pos + 2 + text.size() + 1;
      }
      buf.resize(pos);
      write_line(wrun, " " + buf, errmes);
    }
  }
}
