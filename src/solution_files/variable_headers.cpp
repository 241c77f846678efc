// Variable description headers in both forms, their reader, and the kept variables' lists.
#include "solution_files/variable_headers.h"

#include <algorithm>

#include "coefficients/statement_memory.h"
#include "command_file/kvinc1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/stops.h"
#include "header_array/classic_reads.h"
#include "header_array/seq_binary.h"
#include "model_tables/wnmzcom1.h"
#include "solution_files/record_groups.h"

namespace variable_headers {

namespace {

using namespace record_groups;

// The long-name suffix of which-variables letter w.
std::string suffix_of(std::string_view routine, char w, std::string& errmes) {
  // The letter only shapes the long name. With '?' the suffix is empty, so the name keeps the
  // blank put before it. The default case returns nothing and relies on the stop ending the run.
  switch (w) {
    case 'c': return "(condensed only)";
    case 'b': return "(condensed+backsolved)";
    case '?': return "";
    default:
      stops::stop(stops::routine{routine}, errmes, "E-Unexpected WhichVar:" + std::string(1, w),
                  stops::error_class::program);
  }
}

// Turns single letters into one-character strings, the element type the string-header writers
// take; order and count are kept, so letter i still belongs to variable i.
std::vector<std::string> chars_as_strings(std::span<const char> c) {
  std::vector<std::string> v;
  for (char ch : c) v.emplace_back(1, ch);
  return v;
}

}  // namespace

// The names and counts are parallel: vectle[i] belongs to var[i]. The lengths are not compared
// here, so the caller must pass matching ones.
void wrvars(int32_t unit, std::string_view writetype, char whichvar, std::span<const std::string> var,
            std::span<const int32_t> vectle, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRVARS");
  const std::string form = form_of("WRVARS", writetype, "E-Unexpected WriteType:", errmes);
  // The first name sets the element length for the whole list, so the names should share one
  // length. An empty list uses 15, the length rdvars reads.
  const int32_t len = var.empty() ? 15 : static_cast<int32_t>(var.front().size());
  // The sequential form returns before suffix_of is called, so an unexpected whichvar stops only
  // the header-array form.
  if (form == "4b") {
    write_name("WRVARS", unit, "VARS", errmes);
    write_strings(unit, var, len, errmes);
    // The counts follow the names without a name record of their own. rdvars depends on this
    // order: it positions at VARS, then reads names and counts in turn.
    write_ints(unit, vectle, errmes);
    return;
  }
  const std::string suffix = suffix_of("WRVARS", whichvar, errmes);
  put_strings(unit, "VARS", var, len, "Names of the variables " + suffix, errmes);
  put_ints(unit, "VNCP", vectle, "Number of components of variables at header VARS", errmes);
}

void wrvcal(int32_t lunit, std::string_view writetype, char whichvar, std::span<const int32_t> vcnind,
            int32_t dvcstn, std::span<const int32_t> vcstn, std::span<const std::string> vclb, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRVCAL");
  const std::string form = form_of("WRVCAL", writetype, "E-Unexpected WriteType:", errmes);
  const std::string suffix = form == "ha" ? suffix_of("WRVCAL", whichvar, errmes) : "";
  // The argument counts determine how many set numbers are needed: counts 2, 0, 1 need 3. Both
  // dvcstn and the real length of vcstn must reach that total, otherwise the first() below would
  // run past the span.
  int32_t nvcstn = 0;
  for (int32_t n : vcnind) nvcstn += n;
  if (std::min<int64_t>(dvcstn, static_cast<int64_t>(vcstn.size())) < nvcstn)
    stops::stop(stops::routine{"WRVCAL"}, errmes, "DVCSTN < NVCSTN", stops::error_class::user);
  // Surplus elements of vcstn are left out, so VCAR has exactly the length that the counts in VCNA
  // add up to.
  const std::span<const int32_t> sets = vcstn.first(static_cast<size_t>(nvcstn));
  if (form == "4b") {
    write_name("WRVCAL", lunit, "VCNA", errmes);
    write_ints(lunit, vcnind, errmes);
    write_name("WRVCAL", lunit, "VCAR", errmes);
    write_ints(lunit, sets, errmes);
    write_name("WRVCAL", lunit, "VCLB", errmes);
    write_strings(lunit, vclb, 80, errmes);
    return;
  }
  put_ints(lunit, "VCNA", vcnind, "VCNIND - number of arguments for variables " + suffix, errmes);
  put_ints(lunit, "VCAR", sets, "VCSTN - arguments for variables " + suffix, errmes);
  put_strings(lunit, "VCLB", vclb, 80, "VCLB - labelling information for variables " + suffix, errmes);
}

void wrvcst(int32_t wrunit, std::string_view writetype, std::span<const char> vcstat, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRVCST");
  const std::string form = form_of("WRVCST", writetype, "E-Unexpected WriteType:", errmes);
  const std::vector<std::string> letters = chars_as_strings(vcstat);
  if (form == "4b") {
    write_name("WRVCST", wrunit, "VCST", errmes);
    write_strings(wrunit, letters, 1, errmes);
    return;
  }
  put_strings(wrunit, "VCST", letters, 1,
              "VCSTAT(NUMBVC) c=condensed b=backsolved [condensed+backsolve var only]", errmes);
}

void mzwcva(char action, int32_t lunit, std::string_view writetype, bool ignorepostsimsets, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZWCVA");
  if (action != 'c' && action != 'b')
    stops::stop(stops::routine{"MZWCVA"}, errmes, "E-Unexpected ACTION", stops::error_class::program);
  const auto& tables = wnmzcom1::tables;
  // Status 'c' is selected under both actions, status 'b' only under action 'b'; a variable with
  // any other status is skipped.
  const auto selected = [&](int32_t v) {
    const char s = tables.vcstat(v)[0];
    return s == 'c' || (action == 'b' && s == 'b');
  };
  std::vector<int32_t> nind, sets;
  std::vector<std::string> labels;
  std::vector<char> status, vpq;
  // Number of argument sets belonging to the variables before v, counted over the whole model
  // table and not just the selected ones.
  int32_t at = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    const int32_t n = tables.vcnind(v);
    if (selected(v)) {
      nind.push_back(n);
      for (int32_t k = 1; k <= n; ++k) sets.push_back(tables.vcstn(at + k));
      labels.push_back(fixed_field::fit(tables.vclb(v), 80));
      status.push_back(tables.vcstat(v)[0]);
      vpq.push_back(tables.vcvpqtype(v)[0]);
    }
    // Advances for skipped variables too. With counts 2, 1, 2 and the second variable skipped, the
    // third must still read sets 4 and 5.
    at += n;
  }
  if (ignorepostsimsets) {
    std::vector<char> postsim;
    for (int32_t s = 1; s <= tables.numst; ++s) postsim.push_back(tables.stpostsim(s)[0]);
    // Holds at least one element even when the model has no sets.
    std::vector<int32_t> ord(static_cast<size_t>(std::max(tables.numst, 1)), 0);
    mzords(tables.numst, postsim, ord, errmes);
    // Set numbers start at 1 and ord at 0, so set 3 is replaced by ord[2].
    for (int32_t& s : sets) s = ord[static_cast<size_t>(s - 1)];
  }
  if (nind.empty()) stops::stop(stops::routine{"MZWCVA"}, errmes, "E-Unexpected TempNUMVC", stops::error_class::program);
  wrvcal(lunit, writetype, action, nind, std::max(static_cast<int32_t>(sets.size()), 1), sets, labels, errmes);
  // Under action 'c' every selected variable has status 'c', so status letters would tell a reader
  // nothing.
  if (action != 'b') return;
  wrvcst(lunit, writetype, status, errmes);
  put_strings(lunit, "VPQT", chars_as_strings(vpq), 1,
              "VPQType(NUMBVC). v=Value, p=Price, q=Quantity, n=None, u=Unspecified", errmes);
}

variable_names rdvars(int32_t unit, bool knowreadtype, std::string_view readtype, int32_t mmvnme,
                      std::string_view name1, std::string& errmes) {
  const std::string form = form_of("RDVARS", read_form(unit, knowreadtype, readtype, errmes),
                                   "E-Unexpected ReadType:", errmes);
  variable_names r;
  if (form == "4b") {
    std::string temp(4, ' ');
    posfil(unit, "VARS", temp, errmes);
    r.var = read_strings(unit, mmvnme, 15, name1, errmes);
    r.vectle = read_ints(unit, mmvnme, name1, errmes);
    tsteqi(static_cast<int32_t>(r.var.size()), static_cast<int32_t>(r.vectle.size()), "E 2 110", errmes);
  } else {
    r.var = get_strings("RDVARS", unit, "VARS", 15, mmvnme, name1, "E-NCRead/LLVC problem", errmes);
    r.vectle = get_ints(unit, "VNCP", static_cast<int32_t>(r.var.size()), errmes);
  }
  r.nvar = static_cast<int32_t>(r.var.size());
  for (int32_t n : r.vectle) r.mmaxle = std::max(r.mmaxle, n);
  return r;
}

// Walks the variable table as mzwcva does with action 'b', but stores the sets in kvinc1. Elements
// of bvcsn past the sum of bvcnin are not cleared and may hold earlier values.
void mzbvc1(std::vector<int32_t>& bvcnin, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZBVC1");
  const auto& tables = wnmzcom1::tables;
  bvcnin.clear();
  int32_t at = 0, nsets = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    const int32_t n = tables.vcnind(v);
    const char s = tables.vcstat(v)[0];
    if (s == 'b' || s == 'c') {
      bvcnin.push_back(n);
      for (int32_t k = 1; k <= n; ++k) {
        // The count is raised before the test, so the run stops before a write beyond the
        // capacity: with room for 4 sets, the fifth stops it. The limit is the smaller of the
        // declared capacity and the actual array size.
        if (++nsets > std::min<int64_t>(kvinc1.dbvcsn, kvinc1.bvcsn.size()))
          stops::stop(stops::routine{"MZBVC1"}, errmes, "E-DBVCSN error", stops::error_class::program);
        kvinc1.bvcsn(nsets) = tables.vcstn(at + k);
      }
    }
    // Omitted variables also own entries in vcstn, so the offset moves past them as well.
    at += n;
  }
}

}  // namespace variable_headers
