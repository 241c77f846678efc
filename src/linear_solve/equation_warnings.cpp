// The summary of the warnings about equations not satisfied very accurately.
#include "linear_solve/equation_warnings.h"

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/termination.h"
#include "manref/qdmanref.h"

namespace {

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// More warnings than this in the subintervals that count end the run with an error.
constexpr int32_t most_warnings = 100;

// A status that already has a length keeps it, with the text fitted to that length; only an empty
// one takes the length of the text.
void set_status(std::string& errmes, std::string_view text) {
  errmes = errmes.empty() ? std::string(text) : fixed_field::fit(text, errmes.size());
}

}  // namespace

void ylrens(int32_t nwens, bool autacc, int32_t nwensalloksubint, std::string& errmes) {
  const qd_callinfo::trace_scope trace("YLRENS");
  const int32_t n = nwens, k = nwensalloksubint;
  // Receives the status of the manual references, so that these calls leave errmes alone.
  std::string e(70, ' ');
  // This consistency test comes before the test for no warnings, so a nonzero count without
  // automatic accuracy is reported even when nwens is 0.
  if (!autacc && k != 0) {
    set_status(errmes, "E-Expect NWENSAllOKSubint=0");
    peretm("YLRENS", errmes);
    return;
  }
  if (n <= 0) return;
  // Every warning fell in a redone subinterval, so the summary is only information and the limit
  // below is not applied, however large n is.
  if (autacc && k <= 0) {
    out("\\\\n %%INFORMATION. Although there have been " + std::to_string(n) +
        " warnings about\\\\n  equations not being satisfied very accurately, all\\\\n  such warnings were in subintervals "
        "which were redone.");
    out(" So you can ignore all of these warnings since redone\\\\n  subintervals do not affect the solution.");
    qdmanref::manreftt("qdd3.12.6.1", "", e);
    return;
  }
  // With n = 12 and k = 5 the text names 5 warnings in subintervals that were kept and 12 - 5 = 7
  // in redone ones. When k equals n nothing was redone among them, and the plain text with the
  // total serves.
  if (autacc && k != n) {
    out("\\\\n %%WARNING. There have been " + std::to_string(k) +
        " warnings about\\\\n   equations not being satisfied very accurately in\\\\n   subintervals which were not "
        "redone.");
    out("\\\\n There were also " + std::to_string(n - k) +
        " such warnings in subintervals which\\\\n  were redone. You can ignore warnings in these\\\\n  redone subintervals "
        "since redone subintervals do not affect the solution.");
  } else {
    out("\\\\n %%WARNING. There have been " + std::to_string(n) +
        " warnings about\\\\n  equations not being satisfied very accurately.");
  }
  out("\\\\n The more of these not satisfied warnings there are,\\\\n   the more likely it is that the solution is not "
      "valid,\\\\n  indeed that one or more of the LHS matrices is not really invertible.");
  qdmanref::manreftt("qdd3.12.6.1", "", e);
  // Only warnings that affect the solution count towards the limit. With automatic accuracy, n =
  // 250 and k = 40 returns normally; without it, n = 250 ends in the error. Exactly 100 still
  // passes.
  const int32_t deciding = autacc ? k : n;
  if (deciding <= most_warnings) return;
  out("\\\\n %% Because of the large number of not satisfied\\\\n   warnings, this program is ending with a fatal "
      "error.\\\\n  However ALL output files have been generated, so\\\\n   otherwise it is as if no error occurred.");
  out(" %% We suggest you check your results VERY CAREFULLY\\\\n   since it is possible (even likely) they are not "
      "meaningful.");
  set_status(errmes, "E-Too many equations not well satisfied");
  peretm("YLRENS", errmes);
}
