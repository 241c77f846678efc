// Set mappings and string arrays as text, and the comment block of new GAMS files. Each
// line is one message to the unit, trailing blanks removed.
#include <algorithm>
#include <string>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "model_tables/wnmzcom1.h"
#include "text_data/text_data.h"

namespace text_data {

namespace {

// Applies only to lines sent through put; the strings of txwcar may be up to 2048 long and go
// round it.
constexpr std::size_t line_width = 128;

// The cut comes before the trim, so blanks left at the end by cutting at 128 are removed too.
void put(int32_t unit, std::string line) {
  if (line.size() > line_width) line.resize(line_width);
  qd_output::qd_to_out_1('u', unit, fixed_field::rtrim_copy(line));
}

std::string trimmed(std::string_view s) { return fixed_field::rtrim_copy(s); }

}  // namespace

// Writes a two-line header, then one line for each element of the domain set. The mapping is read
// from mapint after its first mapisk entries, so the caller must supply at least mapisk + ndom of
// them.
void wrmptx(char wrtp, int32_t outun, std::string_view mapnam, std::span<const int32_t> mapint, int64_t mapisk,
            int32_t domstn, int32_t codstn, std::string& errmes) {
  qd_callinfo::trace_scope trace("WRMPTX");
  const auto& tables = wnmzcom1::tables;
  const int32_t ndom = tables.ssz(domstn), ncod = tables.ssz(codstn);
  // A set whose stadd is below 1 has no element names stored; its elements can then be described
  // only by number.
  const bool domnames = tables.stadd(domstn) >= 1, codnames = tables.stadd(codstn) >= 1;
  const std::string domnam = trimmed(tables.stnam(domstn)), codnam = trimmed(tables.stnam(codstn));
  std::string lname = "Mapping " + trimmed(mapnam) + " from " + domnam + "(" + std::to_string(ndom) + ") to " +
                      codnam + "(" + std::to_string(ncod) + ")";
  // Cut here, before the quotes and the " ;" are added: the line is then at most 75 characters,
  // and put cannot cut off the closing quote.
  lname.resize(std::min<std::size_t>(lname.size(), 70));
  if (wrtp != 'c' && wrtp != 'i') {
    errmes = "E-Unexpected WRTP";
    termination::stop(termination::routine{"WRMPTX"}, errmes, termination::error_class::program);
  }
  // Type c writes codomain names as the data itself, so it cannot fall back on numbers as the
  // notes after "!" do.
  if (wrtp == 'c' && !codnames) {
    errmes = "E-Unexpected CODESK for WRTP c";
    termination::stop(termination::routine{"WRMPTX"}, errmes, termination::error_class::program);
  }
  put(outun, " " + std::to_string(ndom) + (wrtp == 'c' ? " strings length 12 longname" : " integer longname"));
  put(outun, " \"" + lname + "\" ;");
  // Element e of set s is entry stadd(s) + e - 1 of stel: with stadd 5, element 3 is entry 7. Call
  // it only for a set with stored names and an e within the set.
  const auto name = [&](int32_t s, int64_t e) { return std::string(tables.stel(tables.stadd(s) + e - 1)); };
  for (int64_t i = 1; i <= ndom; ++i) {
    // With mapisk 20, element 1 is read from index 20, the 21st entry.
    const int32_t v = mapint[static_cast<std::size_t>(mapisk + i - 1)];
    const bool in_range = v >= 1 && v <= ncod;
    std::string line;
    if (wrtp == 'c') {
      // A value outside the codomain has no name: its number stands in the name's place.
      line = in_range ? name(codstn, v) : fixed_field::fit(std::to_string(v), 12);
      line += "   ";
    } else {
      line = fixed_field::fit(std::to_string(v), 10);
    }
    // This test must stay first: the branches after it may look up the name of v, which exists
    // only for 1 to ncod. A bad value is noted on its line and the writing goes on.
    if (!in_range) {
      line += "! %% Value not in the required range 1 to " + std::to_string(ncod);
    } else if (domnames && codnames) {
      line += "! " + trimmed(name(domstn, i)) + " maps to " + name(codstn, v);
    } else if (codnames) {
      line += "! Element number " + std::to_string(i) + " of set " + domnam + " maps to " + name(codstn, v);
    } else if (domnames) {
      line += "! " + trimmed(name(domstn, i)) + " maps to element number " + std::to_string(v) + " of set " + codnam;
    } else {
      line += "! Element number " + std::to_string(i) + " of set " + domnam + " maps to element number " +
              std::to_string(v) + " of set " + codnam;
    }
    put(outun, line);
  }
}

// Writes nput strings from position arrst (counted from 1), each cut to chl characters. With nput
// 0 only the header is written.
void txwcar(int32_t unit, std::span<const std::string> arr, int32_t arrlen, int32_t arrst, int32_t nput, int32_t chl,
            bool wrhdln, std::string_view header, std::string_view lname, std::string& errmes) {
  tstlei(1, chl, "E 1 110", errmes);
  tstlei(chl, arrlen, "E 1 120", errmes);
  tstlei(chl, 2048, "E 1 130", errmes);
  tstlei(1, arrst, "E 1 140", errmes);
  tstlei(0, nput, "E 1 150", errmes);
  // The last string used must exist: arrst 3 with nput 4 needs at least 6 strings in arr.
  tstlei(arrst + nput - 1, static_cast<int32_t>(arr.size()), "E 1 160", errmes);
  const std::string count = " " + std::to_string(nput) + " strings length " + std::to_string(chl);
  if (wrhdln) {
    put(unit, count + " header \"" + trimmed(header) + "\"  longname");
    put(unit, "  \"" + trimmed(lname) + "\" ;");
  } else {
    put(unit, count + " ;");
  }
  for (int32_t k = 0; k < nput; ++k) {
    const std::string& s = arr[static_cast<std::size_t>(arrst + k - 1)];
    // Sent directly, not through put, which would cut a string at 128 although chl may be larger.
    qd_output::qd_to_out_1('u', unit, trimmed(std::string_view(s).substr(0, std::min<std::size_t>(s.size(), chl))));
  }
}

void txtbgf(std::string_view action, int32_t outun, std::string& errmes) {
  qd_callinfo::trace_scope trace("TXTBGF");
  if (fixed_field::rtrim(action) != "top") {
    errmes = "E-Unexpected ACTION";
    termination::stop(termination::routine{"TXTBGF"}, errmes, termination::error_class::program);
  }
  // The order matters to GAMS: lines starting with "*" are comments from the outset, while "!"
  // begins one only once $eolcom has named it.
  static constexpr std::array<std::string_view, 9> lines = {
      "*", "* In what follows, any part of a line beginning with !", "* is treated as a comment.",
      "* [This is the QUORLAN comment style.]", "*", " ", "$offeolcom", "$eolcom !", " "};
  for (const std::string_view line : lines) {  // written as they stand: two are one blank
    // Writing stops at the first line that fails, and its status and unit go into the error
    // report.
    const int st = unit_io::write_line(outun, line);
    if (st == unit_io::iostat_ok) continue;
    errmes = "E-Error writing GAMS file";
    termination::error_stop("TXTBGF", errmes, termination::error_class::write, st, outun);
    termination::stop(termination::routine{"TXTBGF"}, errmes, termination::error_class::user);
  }
}

}  // namespace text_data
