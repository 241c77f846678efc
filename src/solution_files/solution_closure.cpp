// The closure of an existing header-array Solution file.
#include "solution_files/solution_closure.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "header_array/model_identity.h"
#include "solution_files/pointer_list_files.h"
#include "solution_files/record_groups.h"
#include "solution_files/variable_headers.h"

namespace solution_closure {

namespace {

// Says that the closure of the Solution file cannot be taken (headers that disagree, or
// not this program's form).
void say_refused(int32_t unit) {
  qd_output::qd_to_out('t', 0, "\\\\n %% Cannot take the closure of Solution file '", unit_io::name_of(unit), "'.");
}

}  // namespace

// The result is built from the file's own headers: the status letters in VCS0 pick the condensed
// variables out of the kept ones, OREX gives their exogenous components, and opptr works out the
// endogenous ones, so ORND is not read here. Headers that contradict each other stop the run after
// say_refused has named the file.
file_closure rdensl(int32_t rdunit, bool justnumcvcfile, int32_t mmcomp, int32_t mmlist, std::string_view name3,
                    bool echmod, std::string& errmes) {
  const qd_callinfo::trace_scope trace("RDENSL");
  using namespace record_groups;
  // The reads below pass "ha" as a fixed form, so a file of another form has to be refused before
  // them.
  if (read_form(rdunit, false, "", errmes) != "ha") {
    say_refused(rdunit);
    stops::stop(stops::routine{"RDENSL"}, errmes, "E-Can only read HA Solution file", stops::error_class::user);
  }
  file_closure r;
  // The kept variables (condensed and backsolved) with their sizes.
  const int32_t nkept = count_of(rdunit, "ha", "VARS", true, errmes);
  const auto kept = variable_headers::rdvars(rdunit, true, "ha", nkept, "NUMBVCFILE", errmes);
  // All the model's variables with their status letters.
  const int32_t nall = count_of(rdunit, "ha", "VCNM", true, errmes);
  const auto vcnm = get_strings("RDENSL", rdunit, "VCNM", 15, nall, "NUMVCFILE", "E-VCNM strings not 15 long", errmes);
  const auto vcs0 = get_strings("RDENSL", rdunit, "VCS0", 1, nall, "NUMVCFILE", "E-VCS0 strings not 1 long", errmes);
  // The loop further down uses one index v for both arrays, so they must be equally long.
  if (vcs0.size() != vcnm.size()) {
    say_refused(rdunit);
    stops::stop(stops::routine{"RDENSL"}, errmes, "E-VCNM and VCS0 differ in length", stops::error_class::user);
  }
  r.numcvcfile = static_cast<int32_t>(std::count(vcs0.begin(), vcs0.end(), "c"));
  // The other fields keep their initial values on this return, and the tests below have not been
  // made.
  if (justnumcvcfile) return r;

  rmodel(rdunit, true, "ha", r.model, r.versn, r.modid, errmes);
  if (echmod) {
    qd_output::qd_to_out('t', 0, " INFORMATION FROM THE OLD FILE IS AS FOLLOWS:");
    tmodel(0, r.model, r.versn, r.modid, errmes);
  }
  if (kept.nvar < 1) {
    say_refused(rdunit);
    stops::stop(stops::routine{"RDENSL"}, errmes, "E-KCONDPLUSBS,NUMBVCFILE problem", stops::error_class::user);
  }
  // OREX is laid out over condensed and backsolved variables together, so its counts are read into
  // this array first and only those of condensed variables go on to excmp.
  std::vector<int32_t> exkept(static_cast<size_t>(kept.nvar), 0);
  r.exlst.assign(static_cast<size_t>(std::max(mmlist, 1)), 0);
  pointer_list_files::rptrd(rdunit, "OREX", true, "ha", kept.nvar, kept.vectle, exkept, r.texlst, mmlist, name3,
                            r.exlst, errmes);
  // The condensed variables among the file's kept ones, in variable order.
  int32_t kb = 0;
  // kb is the position, from 1, of the current variable among the kept ones; variables with other
  // letters do not advance it. For example, letters c, b, c with OREX counts 2, 0, 1 give excmp 2,
  // 1 and end with kb = 3.
  for (size_t v = 0; v < vcs0.size(); ++v) {
    const char s = vcs0[v][0];
    if (s != 'c' && s != 'b') continue;
    // Stops before exkept and vectle are read past their end. kb is then nvar + 1, so one of the
    // two tests after the loop ends the run.
    if (++kb > kept.nvar) break;
    const int32_t ex = exkept[static_cast<size_t>(kb - 1)];
    if (s == 'b') {
      // Dropping a backsolved variable leaves exlst in step with excmp only because it has no
      // entries in the joined list.
      if (ex != 0) {
        say_refused(rdunit);
        stops::stop(stops::routine{"RDENSL"}, errmes, "E-Expect EXCMPFile=0", stops::error_class::user);
      }
      continue;
    }
    r.cvcnam.push_back(vcnm[v]);
    r.cvcncp.push_back(kept.vectle[static_cast<size_t>(kb - 1)]);
    r.excmp.push_back(ex);
  }
  // numcvcfile counted every letter c, so the two differ when the loop broke off before reaching a
  // later one.
  if (static_cast<int32_t>(r.cvcncp.size()) != r.numcvcfile) {
    say_refused(rdunit);
    stops::stop(stops::routine{"RDENSL"}, errmes, "E-KCOND,NUMCVCFILE problem", stops::error_class::user);
  }
  // Too few letters are caught here as well: three kept variables but only letters c and b leave
  // kb at 2.
  if (kb != kept.nvar) {
    say_refused(rdunit);
    stops::stop(stops::routine{"RDENSL"}, errmes, "E-KCONDPLUSBS,NUMBVCFILE problem", stops::error_class::user);
  }
  // The work array cmplst has room for mmcomp components, so larger variables are refused before
  // opptr is called.
  for (int32_t n : r.cvcncp)
    if (n > mmcomp) {
      say_refused(rdunit);
      stops::stop(stops::routine{"RDENSL"}, errmes, "E-MMCOMP too small", stops::error_class::user);
    }
  // The endogenous components: the complement of the exogenous ones.
  r.endcmp.assign(static_cast<size_t>(r.numcvcfile), 0);
  r.endlst.assign(static_cast<size_t>(std::max(mmlist, 1)), 0);
  std::vector<int32_t> cmplst(static_cast<size_t>(std::max(mmcomp, 1)), 0);
  // With no condensed variables the call is skipped, tndlst stays 0 and endlst is cut to nothing
  // below.
  if (r.numcvcfile > 0)
    pointer_list_files::opptr(r.numcvcfile, r.cvcncp, r.excmp, r.texlst, r.exlst, mmlist, mmcomp, r.endcmp, r.tndlst,
                              r.endlst, cmplst, errmes);
  // Until here both lists have their full capacity; now they are cut to the entries in use.
  r.exlst.resize(static_cast<size_t>(r.texlst));
  r.endlst.resize(static_cast<size_t>(r.tndlst));
  return r;
}

// Unlike rdensl, this takes both lists as the file holds them, ORND included, and keeps every
// variable that rdvars returns without looking at status letters.
older_closure rden4(int32_t unit, int32_t mmnvar, std::string_view name1, int32_t mmlist, std::string_view name3,
                    bool echmod, std::string& errmes) {
  const qd_callinfo::trace_scope trace("RDEN4");
  const std::string form = record_groups::read_form(unit, false, "", errmes);
  older_closure r;
  rmodel(unit, true, form, r.model, r.versn, r.modid, errmes);
  if (echmod) {
    qd_output::qd_to_out('t', 0, " INFORMATION FROM THE OLD FILE IS AS FOLLOWS:");
    tmodel(0, r.model, r.versn, r.modid, errmes);
  }
  auto vars = variable_headers::rdvars(unit, true, form, mmnvar, name1, errmes);
  r.nvar = vars.nvar;
  r.vnam = std::move(vars.var);
  r.ncomp = std::move(vars.vectle);
  r.maxncomp = vars.mmaxle;
  // Needs r.nvar and r.ncomp, so it can run only after the variables are read. Both arrays get at
  // least one element for the read, even when nvar or mmlist is 0, and are then cut to nvar counts
  // and total entries.
  const auto list = [&](std::string_view label, std::vector<int32_t>& counts, int32_t& total,
                        std::vector<int32_t>& entries) {
    counts.assign(static_cast<size_t>(std::max(r.nvar, 1)), 0);
    entries.assign(static_cast<size_t>(std::max(mmlist, 1)), 0);
    pointer_list_files::rptrd(unit, label, true, form, r.nvar, r.ncomp, counts, total, mmlist, name3, entries, errmes);
    counts.resize(static_cast<size_t>(r.nvar));
    entries.resize(static_cast<size_t>(std::max(total, 0)));
  };
  list("OREX", r.excmp, r.texlst, r.exlst);
  list("ORND", r.endcmp, r.tndlst, r.endlst);
  return r;
}

}  // namespace solution_closure
