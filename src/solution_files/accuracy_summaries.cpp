// The accuracy-summary store and its headers on the Solution file.
#include "solution_files/accuracy_summaries.h"

#include <algorithm>
#include <new>

#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/qd_callinfo.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "simulation/echo_off.h"

namespace qdaccsum {

// Builds the accuracy-summary tables as text lines, keeps them in the shared store qdaccsum_vars,
// and moves them to a header-array file. fill_summary has mzacsall blank and size the store for
// one kind of results, then lays its lines there and records their count and type. With action
// "w", qdwiacs hands each kind to write_summary, which skips a kind whose count is zero and picks
// the long name from the type. Action "rw" goes straight from file to file and leaves the store
// alone, so filling must come before "w" but has no bearing on "rw".
qdaccsum_t qdaccsum_vars;

namespace {
// Registers a lambda that returns the store to empty line lists, zero counts and blank types.
const state_registry::registrar reg{state_registry::rank::solution_files, "qdaccsum",
                                    [] { qdaccsum_vars.reset(); }};
constexpr size_t line_length = 132;
}  // namespace

void mzacsall(char sumtype, int32_t numstrings, std::string& errmes) {
  // The branches below treat whatever is not 'v' as data, so other letters have to be stopped
  // here.
  if (sumtype != 'v' && sumtype != 'd')
    stops::stop(stops::routine{"MZACSALL"}, errmes, "E-Unexpected SumType", stops::error_class::program);
  std::vector<std::string> blank;
  try {
    // A negative numstrings gives an empty list; without the clamp its conversion to size_t would
    // ask for a huge one.
    blank.assign(static_cast<size_t>(std::max(numstrings, 0)), std::string(line_length, ' '));
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{"MZACSALL"}, errmes, termination::error_class::allocation, 5014);
  }
  if (sumtype == 'v') {
    qdaccsum_vars.varaccsumstrings = blank;
    qdaccsum_vars.varaccsumtype = ' ';
    qdaccsum_vars.numvarsumstrings = 0;
  } else {
    qdaccsum_vars.dataaccsumstrings = blank;
    qdaccsum_vars.dataaccsumtype = ' ';
    qdaccsum_vars.numdatasumstrings = 0;
  }
}

void fill_summary(char sumtype, char type, int32_t mmfig, std::span<const int32_t> npfig, std::string& errmes) {
  constexpr stops::routine rname{"MZACSFILL"};
  if (type != '1' && type != 'o')
    stops::stop(rname, errmes, std::string("E-Unexpected summary type:") + type, stops::error_class::program);
  // The counts start at zero figures, so mmfig = 6 needs seven entries, npfig[0] to npfig[6].
  if (mmfig < 0 || npfig.size() < static_cast<size_t>(mmfig) + 1)
    stops::stop(rname, errmes, "E-Counts shorter than MMFIG", stops::error_class::program);
  const std::string_view kind = sumtype == 'v' ? "variable results" : "updated data values";
  // The room is one title, one heading, mmfig + 1 count lines and one total: 10 lines for mmfig =
  // 6. This must match the number of lines pushed below, because they are stored by index without
  // a further check.
  mzacsall(sumtype, mmfig + 4, errmes);
  // Summed in 64 bits, so that large 32-bit counts cannot overflow the total.
  int64_t total = 0;
  for (int32_t i = 0; i <= mmfig; ++i) total += npfig[static_cast<size_t>(i)];
  using fortran_format::write_int;
  using fortran_format::write_real;
  // With no results at all the division is avoided and a fixed 0.0 is shown, nine characters wide
  // like F9.1 so that the column stays aligned. One result out of 8 gives 12.5.
  const auto percent = [&](int64_t n) {
    return total > 0 ? write_real(100.0 * static_cast<double>(n) / static_cast<double>(total), "F9.1") : "      0.0";
  };
  std::vector<std::string> lines;
  lines.push_back(std::string(type == 'o' ? "Overall accuracy" : "Accuracy") + " of the " + std::string(kind) +
                  ": how many agree to how many figures");
  // The headings are 8, 9 and 9 characters wide, the widths of the I8, I9 and F9.1 fields beneath
  // them; change them together.
  lines.emplace_back(" Figures   Number  Percent");
  for (int32_t i = 0; i <= mmfig; ++i) {
    const int64_t n = npfig[static_cast<size_t>(i)];
    lines.push_back(write_int(i, "I8") + write_int(n, "I9") + percent(n));
  }
  lines.push_back("   Total" + write_int(total, "I9") + percent(total));
  auto& store = sumtype == 'v' ? qdaccsum_vars.varaccsumstrings : qdaccsum_vars.dataaccsumstrings;
  for (size_t k = 0; k < lines.size(); ++k) store[k] = fixed_field::fit(lines[k], line_length);
  (sumtype == 'v' ? qdaccsum_vars.numvarsumstrings : qdaccsum_vars.numdatasumstrings) =
      static_cast<int32_t>(lines.size());
  (sumtype == 'v' ? qdaccsum_vars.varaccsumtype : qdaccsum_vars.dataaccsumtype) = type;
}

}  // namespace qdaccsum

namespace {

struct summary_header {
  std::string_view header, typetext, one, overall;
};

void write_summary(int32_t unit, const summary_header& h, const std::vector<std::string>& lines, int32_t n, char type,
                   std::string& errmes) {
  // Tested before the type, because a cleared summary has a blank type, which would otherwise stop
  // the run.
  if (n <= 0) return;
  std::string_view lname;
  if (type == '1') lname = h.one;
  else if (type == 'o') lname = h.overall;
  else stops::stop(stops::routine{"QDWIACS"}, errmes, std::string(h.typetext) + type, stops::error_class::program);
  // A count beyond the lines held writes only the lines there are.
  const auto count = static_cast<size_t>(std::min<int64_t>(n, static_cast<int64_t>(lines.size())));
  // All lines of a header share one length: trimmed lengths of 26 and 40 give 40 for every line.
  // Starting at 1 keeps the length valid when all lines are blank.
  size_t len = 1;
  for (size_t k = 0; k < count; ++k) len = std::max(len, fixed_field::rtrim(lines[k]).size());
  std::vector<std::string> cut;
  for (size_t k = 0; k < count; ++k) cut.push_back(fixed_field::fit(lines[k], len));
  // Reached with nothing to write when the count is positive but the store holds no lines.
  if (cut.empty()) return;
  putcv(unit, h.header, cut, static_cast<int32_t>(cut.size()), 1, static_cast<int32_t>(cut.size()),
        static_cast<int32_t>(len), fixed_field::fit(lname, 70), errmes);
}

}  // namespace

void qdwiacs(std::string_view action, int32_t writeun, int32_t readun, std::string& errmes) {
  const qd_callinfo::trace_scope trace("QDWIACS");
  auto& qdaccsum_vars = qdaccsum::qdaccsum_vars;
  const std::string_view act = fixed_field::rtrim(action);
  const header_echo_off quiet;
  // The lines themselves stay in the store; a zero count is enough to make a later "w" write
  // nothing.
  if (act == "i") {
    qdaccsum_vars.numvarsumstrings = 0;
    qdaccsum_vars.numdatasumstrings = 0;
    qdaccsum_vars.varaccsumtype = ' ';
    qdaccsum_vars.dataaccsumtype = ' ';
  } else if (act == "w") {
    write_summary(
        writeun,
        {"ACSV", "E-Unexpected VarAccSumType:", "Variable Accuracy Summary", "Overall Variable Accuracy Summary"},
        qdaccsum_vars.varaccsumstrings, qdaccsum_vars.numvarsumstrings, qdaccsum_vars.varaccsumtype, errmes);
    write_summary(writeun,
                  {"ACSD", "E-Unexpected DataAccSumType:", "Updated Data Accuracy Summary",
                   "Overall Updated Data Accuracy Summary"},
                  qdaccsum_vars.dataaccsumstrings, qdaccsum_vars.numdatasumstrings, qdaccsum_vars.dataaccsumtype,
                  errmes);
  } else if (act == "rw") {
    // Each header is tested for by itself, so a file with one, both or neither of them is
    // accepted.
    for (std::string_view h : {"ACSV", "ACSD"})
      if (har_files::file_has_header(readun, h)) qdtrhd(h, readun, writeun, errmes);
  } else {
    stops::stop(stops::routine{"QDWIACS"}, errmes, "E-Unexpected ACTION:" + std::string(act),
                stops::error_class::program);
  }
}
