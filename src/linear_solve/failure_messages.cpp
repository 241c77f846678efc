// Explanations of the analysis, factorisation and solve statuses.
#include "linear_solve/failure_messages.h"

#include <algorithm>
#include <array>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "linear_solve/driver_records.h"

namespace linear_solve {
namespace {

using qd_output::qd_to_out;
using stops::error_class;

constexpr std::string_view rname = "YLIFLG";
constexpr stops::routine who{rname};

std::string i2s(int64_t v) { return std::to_string(v); }

// With silent, note and refinement yliflg returns; the rest end in a stop, and structural and
// numerical raise lhsing first. exact_space gives a size that is enough for the present
// decomposition, while estimated_space adds a warning that the size may still be too small.
enum class outcome { silent, structural, numerical, exact_space, estimated_space, note, refinement, problem };

// The outcome of a routine's status; the first matching row wins, routine "" is any
// routine, and a status not listed is a problem.
struct dispatch_row {
  std::string_view routine;
  int32_t status;
  outcome what;
};
// The same number can mean different things by routine: -3 is exact_space for ma48b but
// estimated_space for ma48a and ma28a, and 2 is numerical for ma48a and ma48b but unlisted for
// ma48c. The array length must grow with the rows, or an added row does not compile.
constexpr std::array<dispatch_row, 14> dispatch{{
    {"", 0, outcome::silent},
    {"ma28a", -1, outcome::structural},
    {"ma48a", -4, outcome::structural},
    {"ma28a", -2, outcome::numerical},
    {"ma48a", 2, outcome::numerical},
    {"ma48b", 2, outcome::numerical},
    {"ma28a", -5, outcome::exact_space},
    {"ma48b", -3, outcome::exact_space},
    {"ma48a", -3, outcome::estimated_space},
    {"ma28a", -3, outcome::estimated_space},
    {"ma28a", -4, outcome::estimated_space},
    {"ma28a", -6, outcome::estimated_space},
    {"ma48a", 4, outcome::note},
    {"ma48c", -8, outcome::refinement},
}};

constexpr std::string_view routines[] = {"ma28a", "ma48a", "ma48b", "ma48c"};
constexpr std::string_view calculation_types[] = {"1", "m"};
constexpr std::string_view caller_kinds[] = {"mz", "kv", "yl"};

template <size_t N>
bool one_of(std::string_view text, const std::string_view (&choices)[N]) {
  // Matching is exact and case-sensitive, so blank-padded text fails unless it is trimmed first,
  // as yliflg does.
  return std::find(std::begin(choices), std::end(choices), text) != std::end(choices);
}

outcome outcome_of(std::string_view routine, int32_t status) {
  const auto row = std::find_if(dispatch.begin(), dispatch.end(), [&](const dispatch_row& r) {
    return (r.routine.empty() || r.routine == routine) && r.status == status;
  });
  // For ma48b, status 0 matches the first row and -3 gives exact_space, but 4 matches nothing,
  // because the row for 4 names ma48a, and so it becomes a problem.
  return row == dispatch.end() ? outcome::problem : row->what;
}

constexpr std::string_view not_enough = "\\\\n  %% Not enough memory has been allocated to carry out";
constexpr std::string_view of_the_lhs = "    the LU decomposition of the left-hand-side matrix.";

// "The parameter <name> must be increased from <present> to <minimum>".
void parameter_increase(std::string_view name, int32_t present, int32_t minimum) {
  qd_to_out('t', 0, "\\\\n  The parameter ", name, " must be increased\\\\n   from its present value of ", i2s(present),
            " to ", i2s(minimum), ".");
}

// Printed only with sizes that are estimates; the exact_space case leaves it out.
void may_not_be_enough(int32_t value) {
  qd_to_out('t', 0, "  However the value ", i2s(value), " may not be large enough to ensure completion of");
  qd_to_out('t', 0, "   the LU decomposition, so we suggest using a larger value if possible.");
}

// The end of every workspace case before its stop: the advice for a generated program.
void edit_advice(std::string_view caller) {
  // Only "mz" gets this advice, compared without padding, so the caller's text must already be
  // trimmed. For "kv" and "yl" nothing is printed.
  if (caller == "mz") {
    qd_to_out('t', 0,
              "\\\\n  You should edit this MERIX-generated program to make this change or\\\\n"
              "   rerun MERIX and choose Code option CDM to set the desired values.");
    qd_to_out('t', 0,
              "  In either case you must then recompile and relink\\\\n   the program before running it again.");
  }
}

}  // namespace

// Checks its text arguments, picks the status, lets the dispatch table classify it, and then
// prints and either returns or stops. Cases that finish with stops::stop have no break: they
// depend on that call not returning, since control would otherwise run on into the next case's
// messages. A new case must end in one of these ways, or break to reach the general report after
// the switch.
void yliflg(std::string_view caller, std::string_view whichr, int32_t iflag, const sparse_lu::ma48_info& info,
            std::string_view calctp, int32_t licn, std::string_view namec, int32_t lirn, std::string_view namer,
            int32_t minicn, int32_t minirn, bool& lhsing, std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const std::string_view routine = fixed_field::rtrim(whichr);
  const std::string_view kind = fixed_field::rtrim(caller);
  const std::string_view calc = fixed_field::rtrim(calctp);
  if (!one_of(routine, routines)) stops::stop(who, errmes, "E-Unexpected WHICHR", error_class::program);
  // The outcomes possible for ma48c use neither calc nor kind, so these are left unchecked for it.
  if (routine != "ma48c") {
    if (!one_of(calc, calculation_types)) stops::stop(who, errmes, "E-Unexpected CALCTP", error_class::program);
    if (!one_of(kind, caller_kinds)) stops::stop(who, errmes, "E-Unexpected CALLER", error_class::program);
  }
  // MA28A hands back its status separately, while for the MA48 routines it is the first entry of
  // info. So iflag has no effect for the others, and info is not read at all for ma28a.
  const int32_t s = routine == "ma28a" ? iflag : info(1);
  const std::string_view colname = fixed_field::rtrim(namec);
  const std::string_view rowname = fixed_field::rtrim(namer);

  switch (outcome_of(routine, s)) {
    case outcome::silent:
      return;
    case outcome::structural:
      qd_to_out('t', 0, "\\\\n  %% Left-hand-side matrix is STRUCTURALLY singular.");
      qd_to_out('t', 0, "   This indicates that either the exogenous/endogenous split is not");
      qd_to_out('t', 0, "    appropriate or else there is an error in the model implementation.");
      if (routine == "ma48a") qd_to_out('t', 0, "   (Structural rank is ", i2s(info(10)), ".)");
      // The flag must be raised before the stop, because no statement after that call is reached.
      lhsing = true;
      stops::stop(who, errmes, "E-LHS structurally singular", error_class::user);
    case outcome::numerical:
      qd_to_out('t', 0, "\\\\n  %% Left-hand-side matrix is NUMERICALLY singular.");
      if (routine != "ma28a") qd_to_out('t', 0, "  (Numerical rank seems to be ", i2s(info(5)), ".)");
      lhsing = true;
      stops::stop(who, errmes, "E-LHS numerically singular", error_class::user);
    case outcome::exact_space:
      qd_to_out('t', 0, not_enough);
      qd_to_out('t', 0, of_the_lhs);
      // For MA28A the shortage is reported against licn alone: with licn 1000 and minicn 1500 the
      // text says from 1000 to 1500. For MA48B the one figure info(4) is quoted for both
      // parameters, without their present values.
      if (routine == "ma28a") {
        qd_to_out('t', 0, "    (IFLAG returned from MA28A has the value ", i2s(s), ".)");
        parameter_increase(colname, licn, minicn);
      } else {
        qd_to_out('t', 0, "    (INFO(1) returned from MA48B has the value ", i2s(s), ".)");
        qd_to_out('t', 0, "\\\\n  The parameters ", rowname, " and ", colname,
                  "\\\\n   must be increased from their present value to ", i2s(info(4)), ".");
      }
      // Printed for multi-step runs only, as a one-step run has no later step whose decomposition
      // could need more.
      if (calc == "m") {
        qd_to_out('t', 0, "  (Increasing to this value will ensure completion of the LU decomposition");
        qd_to_out('t', 0,
                  "   for the current step of your multi-step calculation, but it may need to \\\\n"
                  "   be more for subsequent steps.)");
      }
      edit_advice(kind);
      stops::stop(who, errmes, std::string("E-Must increase ").append(colname), error_class::user);
    case outcome::estimated_space:
      if (routine == "ma48a") {
        qd_to_out('t', 0, not_enough, "\\\\n", of_the_lhs);
        qd_to_out('t', 0, "   (INFO(1) returned from MA48A has the value ", i2s(s), ".)");
        qd_to_out('t', 0, "\\\\n  The parameters ", rowname, " and ", colname,
                  "\\\\n   must be increased from their present value to ", i2s(info(3)), ".");
        may_not_be_enough(info(3));
      } else {
        // The two sizes are tested separately, so both messages can appear. With licn 500 against
        // minicn 800 and lirn 600 against minirn 400, only the first is printed. A size equal to
        // its minimum counts as enough.
        if (licn < minicn) {
          qd_to_out('t', 0, not_enough, "\\\\n", of_the_lhs);
          qd_to_out('t', 0, "   (IFLAG returned from MA28A has the value ", i2s(s), ".)");
          parameter_increase(colname, licn, minicn);
          may_not_be_enough(minicn);
        }
        if (lirn < minirn) {
          qd_to_out('t', 0, not_enough, "\\\\n", of_the_lhs, "\\\\n   (IFLAG returned from MA28A has the value ",
                    i2s(s), ".)");
          parameter_increase(rowname, lirn, minirn);
          may_not_be_enough(minirn);
        }
      }
      edit_advice(kind);
      stops::stop(who, errmes, std::string("E-Must increase ").append(colname).append(" and/or ").append(rowname),
                  error_class::user);
    case outcome::note:
      qd_to_out('t', 0, "  [After call to ", routine, ", INFO(1) = ", i2s(s), ".]");
      return;
    case outcome::refinement:
      qd_to_out('t', 0,
                "\\\\n %%WARNING. Iterative refinement in MA48C has not converged.\\\\n"
                "   The LHS matrix may be very ill-conditioned.");
      // This outcome does not end the run: errmes carries a text beginning with W rather than E,
      // and control returns, so a caller that wants to react must look at errmes.
      fixed_field::put_result(errmes, "W-Iterative refinement in MA48C did not converge");
      termination::qdwrn("in", 1, "accuracy");
      return;
    case outcome::problem:
      break;
  }
  // Statuses without a row in the table arrive here. MA28A is split off because its status is
  // known as IFLAG rather than INFO(1), and the split also decides which routine the stop message
  // names.
  if (routine == "ma28a") {
    qd_to_out('t', 0, "\\\\n  After call to MA28A, IFLAG = ", i2s(s), ".");
    stops::stop(who, errmes, "E--Problem detected in MA28A", error_class::user);
  }
  if (routine == "ma48c") {
    qd_to_out('t', 0, "\\\\n  After call to MA48C, INFO(1) = ", i2s(s), ".");
    stops::stop(who, errmes, "E--Problem detected in MA48C", error_class::user);
  }
  // Only ma48a and ma48b are left at this point, because the check at the top refuses other names
  // and the two blocks above end in a stop.
  qd_to_out('t', 0, "\\\\n  After call to ", routine, ", INFO(1) = ", i2s(s), ".");
  stops::stop(who, errmes, "E--Problem detected in MA48A/MA48B", error_class::user);
}

}  // namespace linear_solve
