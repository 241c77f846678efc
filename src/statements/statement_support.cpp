// Current values copied out for generated routines, assertion failures with their labels, the
// extra actions of the Command file, and the dumps of all values after a pass.
#include "statements/statement_support.h"

#include <algorithm>
#include <array>
#include <vector>

#include "coefficients/coefficient_views.h"
#include "coefficients/set_labels.h"
#include "coefficients/statement_memory.h"
#include "command_file/mzbas1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/stop_rules.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/coefficient_value_writer.h"
#include "reads_writes/read_write_executor.h"
#include "reads_writes/transfer_statements.h"
#include "reads_writes/updated_values.h"
#include "reads_writes/value_mover.h"
#include "sets/extra_subset_statements.h"
#include "sets/set_statements.h"
#include "sets/subset_statements.h"
#include "statements/mzier.h"

namespace {

using termination::error_class;
using fixed_field::rtrim;

std::string trimmed(std::string_view s) { return std::string(fixed_field::trim(s)); }

// The line number of the statement being executed.
int32_t current_line() {
  const auto& tables = wnmzcom1::tables;
  const int32_t ig = aritherror::aritherror_vars.currentigno;
  return ig >= 1 && ig <= tables.iglno.size() ? tables.iglno(ig) : 0;
}

}  // namespace

std::string next_failure_header() {
  // The values file explains the stop: a stop keeps it once it holds values.
  stop_rules::written(mzbas1::mzbas1_vars.assertfailunit);
  // The counter rises before it is formatted, so 0 gives "0001" and 41 gives "0042". It must be
  // 9998 or less on entry for the name to fit four digits; mzasfcv tests this before calling.
  return std::string(m_str::str_from_int(++mzbas1::mzbas1_vars.numheadassertfailwritten, "I4.4").view());
}

// Validates the request, then describes it in one move_request and leaves the copying to mzwcvva.
// The range checks must stay ahead of the table lookups, which are indexed by csvcno.
void mzcuvtvsd(std::string_view caller, std::string_view csvctp, int32_t csvcno, bool copyupdatedvalues,
               std::span<float> outrealarray, int64_t outrealarraystartpos, bool copytodouble,
               std::span<double> outdoublearray, int64_t outdoublearraystartpos, std::span<int32_t> outintarray,
               int64_t outintarraystartpos, std::string& errmes) {
  static constexpr std::string_view rname = "MZCUVTVSD";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  bool integer_copy = false;
  if (csvctp == "cs") {
    if (csvcno < 1 || csvcno > tables.numcs)
      stops::stop(stops::routine{rname}, errmes, "E - csno out of range", error_class::program);
    // The coefficient's own type decides whether the integer array is filled, not a flag from the
    // caller, so a caller asking for a coefficient of type 'i' has to supply outintarray.
    integer_copy = tables.cstp(csvcno) == 'i';
  } else if (csvctp == "vc") {
    if (csvcno < 1 || csvcno > tables.numvc)
      stops::stop(stops::routine{rname}, errmes, "E - vcno out of range", error_class::program);
    const char st = tables.vcstat(csvcno)[0];
    // Only the first character of the status counts. The variable is named on the output before
    // the stop because the stop text itself does not say which one was asked for.
    if (st != 'b' && st != 'c' && st != 'B') {
      qd_output::qd_to_out('t', 0, " Variable \"", trimmed(tables.vcnam(csvcno)), "\" number ", std::to_string(csvcno),
                           " is not in condensed model");
      stops::stop(stops::routine{rname}, errmes, "E-Variable not in condensed model", error_class::program);
    }
  } else {
    stops::stop(stops::routine{rname}, errmes, "E - bad csvctp (cs/vc)", error_class::program);
  }
  if (caller != "mz" && caller != "kv")
    stops::stop(stops::routine{rname}, errmes, "E - caller should be mz or kv", error_class::program);
  // Updated values exist for coefficients only, so "vc" with this flag is refused, and
  // require_updated then checks the coefficient before any value is moved.
  if (copyupdatedvalues) {
    if (csvctp != "cs")
      stops::stop(stops::routine{rname}, errmes, "E-Expect CS when are copying updated values", error_class::program);
    updated_values::require_updated(rname, csvcno, errmes);
  }
  value_mover::move_request r;
  r.csvctp = csvctp;
  r.csvcno = csvcno;
  r.writeupdatedvalues = copyupdatedvalues;
  r.writeto = "arr-gaps";
  r.outarray = outrealarray;
  r.outarraystartpos = outrealarraystartpos;
  r.copytooutarraydbl = copytodouble;
  r.outarraydbl = outdoublearray;
  r.outarraydblstartpos = outdoublearraystartpos;
  r.copytooutintarray = integer_copy;
  r.outintarray = outintarray;
  r.outintarraystartpos = outintarraystartpos;
  r.ignorepostsimss = true;
  // The subset count is taken from the tables at the time of the call, so it covers the subsets
  // known at that moment.
  r.numsstouse = tables.numss;
  value_mover::mzwcvva(r, errmes);
}

void mzasf1(bool& assok, int32_t asnarg, std::string_view aslab, std::span<const int32_t> argarray,
            std::span<const int32_t> argsetnoarray, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZASF1");
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  // Counted before the decision to print, so that silent positions are included and mzasf2 can
  // tell how many were suppressed.
  ++mzbas1_vars.numassfailpos;
  assok = false;
  // In mode 'w' both limits apply, the number of warned assertions and the number of positions; in
  // mode 'y' only the positions count; any other mode prints each position. With mxassfailpos 10
  // in mode 'y', the 10th failing position is printed and the 11th is only counted.
  const bool report = mzbas1_vars.doasch == 'w' ? mzbas1_vars.naswn <= mzbas1_vars.mxaswn &&
                                                      mzbas1_vars.numassfailpos <= mzbas1_vars.mxassfailpos
                      : mzbas1_vars.doasch == 'y' ? mzbas1_vars.numassfailpos <= mzbas1_vars.mxassfailpos
                                                  : true;
  if (!report) return;
  if (!fixed_field::is_blank(aslab))
    qd_output::qd_to_out('t', 0, "\\\\n %% Assertion \"", trimmed(aslab), "\" does not hold");
  else
    qd_output::qd_to_out('t', 0, "\\\\n %% The assertion at line number ", std::to_string(current_line()),
                         " does not hold");
  // An assertion without quantifiers has no element labels to show, so the line above is its whole
  // report.
  if (asnarg <= 0) return;
  const auto& tables = wnmzcom1::tables;
  std::string label(1024, ' ');
  int32_t len = 0;
  set_labels::qdatc3i4(asnarg, argarray, true, argsetnoarray, tables.stelst, tables.stadd, 12, tables.stel, ",", true,
                       false, {}, label, len, errmes);
  // len comes back from the label builder and is clamped to the buffer's 1024 characters before
  // the conversion to size_t, since a negative length would turn into a huge one.
  qd_output::qd_to_out('t', 0, "  when ", asnarg == 1 ? "quantifier is" : "quantifiers are", " ",
                       label.substr(0, static_cast<size_t>(std::clamp<int32_t>(len, 0, 1024))), ".");
}

// Closes the report that mzasf1 built up position by position, so it relies on numassfailpos
// holding the count for this assertion. It prints the summary, writes the values, and only then
// chooses between warning and stop.
void mzasf2(std::string_view caller, std::string_view aslab, bool& assok, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZASF2");
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  // With mxassfailpos 10 and 13 failing positions in mode 'y', mzasf1 printed 10 and this line
  // reports another 3. In mode 'w' the line is dropped once naswn has passed mxaswn, as the
  // positions are then silent too.
  if (mzbas1_vars.numassfailpos > mzbas1_vars.mxassfailpos &&
      (mzbas1_vars.doasch != 'w' || mzbas1_vars.naswn <= mzbas1_vars.mxaswn))
    qd_output::qd_to_out('t', 0, "\\\\n [Suppressed another ",
                         std::to_string(mzbas1_vars.numassfailpos - mzbas1_vars.mxassfailpos),
                         " positions where assertion failed.]");
  const std::string line = std::to_string(current_line());
  const std::string mxi = "\"" + std::string(rtrim(mzbas1_vars.mxifilename)) + "\".";
  if (!fixed_field::is_blank(aslab))
    qd_output::qd_to_out('t', 0, "\\\\n Assertion \"", trimmed(aslab), "\" does not hold.",
                         " This Assertion is at line number ", line, " in the MXI file\\\\b  ", mxi);
  else
    qd_output::qd_to_out('t', 0, "\\\\n Assertion at line number ", line, " does not hold. MXI file is\\\\b  ", mxi);
  // Has to come before the stop below, or the values that explain the failure would not be
  // written.
  mzasfcv(caller, aritherror::aritherror_vars.currentigno, aslab, errmes);
  if (mzbas1_vars.doasch == 'w') {
    // Turns the failure back into success for the caller, so the run goes on. naswn rises only
    // now, so the limit tests for this assertion and all its positions saw the same count.
    assok = true;
    ++mzbas1_vars.naswn;
    termination::qdwrn("in", 1, "failed assertion");
    return;
  }
  stops::stop(stops::routine{"MZASF2"}, errmes, "E-Assertion does not hold", error_class::user);
}

void mzasfcv(std::string_view, int32_t ig, std::string_view assertlabel, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZASFCV");
  const auto& tables = wnmzcom1::tables;
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  const int32_t skip = coefficient_memory::list_skip(ig, errmes);
  // The first entry of a statement's list must be -100, the mark of an assertion; an empty list is
  // caught first so that the entry is not read. Without the mark a message is printed and the
  // failure report continues without values.
  if (tables.ncsrig(ig) < 1 || tables.csrig(skip + 1) != -100) {
    qd_output::qd_to_out_1('t', 0,
                           " %%  [Unable to write values - the formula is NOT\\\\n     an assertion OR no information "
                           "yet in csrig()]");
    return;
  }
  const std::string label = fixed_field::is_blank(assertlabel) ? " " : trimmed(assertlabel);
  std::string first, last;
  int32_t written = 0;
  bool sorry_said = false;
  for (int32_t k = 2; k <= tables.ncsrig(ig); ++k) {
    // The sign carries the kind: positive is a coefficient number, negative a variable number. A
    // list of -100, 7, -4 writes coefficient 7 and then variable 4.
    const int32_t e = tables.csrig(skip + k);
    const bool cs = e > 0;
    const std::string name = cs ? trimmed(tables.csnam(e)) : trimmed(tables.vcnam(-e));
    // At 9998 the next header is "9999", the last with four digits. Beyond that the loop runs on
    // without writing, and the message names only the first item left out.
    if (mzbas1_vars.numheadassertfailwritten <= 9998) {
      const std::string header = next_failure_header();
      const std::string lname = fixed_field::fit("Values of " + name + " in assertion " + label, 70);
      mzwcuvv(cs ? "cs" : "vc", cs ? e : -e, "har", mzbas1_vars.assertfailunit, header, lname, false, true, errmes);
      (written == 0 ? first : last) = header;
      ++written;
    } else if (!sorry_said) {
      qd_output::qd_to_out('t', 0, " [Sorry unable to write values of \"", name, "\" - have run out of headers]");
      sorry_said = true;
    }
  }
  const std::string file = "\"" + std::string(rtrim(mzbas1_vars.assertfailfilename)) + "\".";
  if (written == 1)
    qd_output::qd_to_out('t', 0, " Have written coeff/var values to header \"", first, "\"\\\\n  of file ", file);
  else if (written > 1)
    qd_output::qd_to_out('t', 0, " Have written coeff/var values to headers \"", first, "\" to \"", last,
                         "\"\\\\n  of file ", file);
}

void mzdeac(std::string_view caller, std::string_view actp, int32_t igno, bool lowmem, bool sertab, bool doud,
            std::string& lsactp, int32_t& lsacno, std::string& errmes) {
  static constexpr std::string_view rname = "MZDEAC";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  if (lowmem) stops::stop(stops::routine{rname}, errmes, "E-Cannot work when LOWMEM is true", error_class::program);
  // Only the first two characters of actp select the action.
  const std::string kind(actp.substr(0, 2));
  lsactp = kind;
  if (kind == "rd" || kind == "wr" || kind == "ds") {
    mzdorwd(igno, errmes);
    if (kind == "wr") lsacno = igno;
    else lsactp = "??";
  } else if (kind == "st") {
    // The set number is looked up before mzst runs, and lsacno receives it only once mzst has
    // returned.
    const int32_t set = tables.igtbn(igno);
    mzst(caller, igno, sertab, errmes);
    lsacno = set;
  } else if (kind == "ss") {
    const int32_t s = tables.igtbn(igno);
    lsacno = s;
    // Type 'C' goes straight to mzssc. For other subsets the type of the set found through ssltsn
    // decides: 'n' leads to mzniss, 'i' to mziss, and anything else stops.
    if (tables.sstp(s)[0] == 'C') {
      mzssc(igno, errmes);
    } else {
      const char settp = tables.sttp(tables.ssltsn(s))[0];
      if (settp == 'n') mzniss(igno, errmes);
      else if (settp == 'i') mziss(igno, errmes);
      else stops::stop(stops::routine{rname}, errmes, "E-Unexpected SETTP: " + std::string(1, settp), error_class::program);
    }
  } else if (kind == "tr") {
    // Passes the fixed caller "kv", not this routine's own caller, and leaves lsacno unchanged.
    mztrhd("kv", igno, doud, errmes);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ACTP: " + kind, error_class::program);
  }
}

// For ksinta 1, kmstsl 2 and kstepa 3 the result is "I1M2S3", or "I1M2AP3" with cpdoap. In a
// post-simulation job the first two numbers are dropped, giving "PSJS3".
std::string dump_header_prefix(int32_t ksinta, int32_t kmstsl, int32_t kstepa, bool cpdoap, bool postsim_job) {
  const std::string step = std::string(cpdoap ? "AP" : "S") + std::to_string(kstepa);
  if (postsim_job) return "PSJ" + step;
  return "I" + std::to_string(ksinta) + "M" + std::to_string(kmstsl) + step;
}

void mzdcuvalls(std::string_view csvctp, std::string& errmes) {
  static constexpr std::string_view rname = "MZDCUVALLS";
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  const run_value_files files = current_value_files();
  const std::string prefix =
      dump_header_prefix(mzrun1.ksinta, mzrun1.kmstsl, mzrun1.kstepa, files.cpdoap, files.postsim_job);
  // Appends a kind letter and the number to the prefix, so "I1M2S3" and coefficient 12 give
  // "I1M2S3C12". The letters C, U and V keep the three kinds of dump apart when they share a file.
  auto write = [&](std::string_view kind, int32_t n, std::string_view letter, std::string_view name) {
    const std::string header = prefix + std::string(letter) + std::to_string(n);
    mzwcuvv(kind, n, "har", files.dumpun, header, fixed_field::fit(name, 1024), false, false, errmes);
  };
  if (csvctp == "cs" || csvctp == "uc") {
    const char pass_postsim = psimmod1.postsimpass3 ? 'y' : 'n';
    for (int32_t c = 1; c <= tables.numcs; ++c) {
      if (tables.cssmch(c) == 'n') continue;
      // Current values are taken only from coefficients that have storage and belong to the
      // running part, post-simulation or not. For updated values the csiufm flag alone decides.
      const bool take =
          csvctp == "cs" ? tables.csisallocated(c) && tables.cspostsim(c) == pass_postsim : tables.csiufm(c) == 'y';
      if (take) write(csvctp, c, csvctp == "cs" ? "C" : "U", tables.csnam(c));
    }
  } else if (csvctp == "vc") {
    for (int32_t v = 1; v <= tables.numvc; ++v) {
      const char st = tables.vcstat(v)[0];
      if (st == 'b' || st == 'c') write("vc", v, "V", tables.vcnam(v));
    }
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected CSVCTP: " + std::string(csvctp), error_class::program);
  }
}
