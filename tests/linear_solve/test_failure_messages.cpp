// The explanations of the analysis, factorisation and solve statuses: every status row,
// its exact lines, its stop (class by exit code) and the run's singularity flag.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "../support/run_state.h"
#include "../support/stops.h"
#include "report_output.h"
#include "core/fixed_field.h"
#include "core/run_stop.h"
#include "core/termination.h"
#include "linear_solve/driver_records.h"
#include "linear_solve/failure_messages.h"

namespace {

using kopa_test::run_captured;
using report_output::lines;
using report_output::on_terminal;

// These go in as namec and come out word for word, both in the advice and in the stop's status.
constexpr const char* mz_name = "MMNZ1 declared in the main program";
constexpr const char* kv_name = "MMNZ1 declared in VANTRE Include file KVINC";

// Opens each block about a short dimension, so it appears twice when both dimensions are short.
const lines no_memory{"", "  %% Not enough memory has been allocated to carry out",
                      "    the LU decomposition of the left-hand-side matrix."};
// Expected only for the caller "mz"; a shortage reported for "kv" or "yl" ends without it.
const lines edit_advice{"", "  You should edit this MERIX-generated program to make this change or",
                        "   rerun MERIX and choose Code option CDM to set the desired values.",
                        "  In either case you must then recompile and relink",
                        "   the program before running it again."};
// The ma48a row adds a line with the structural rank taken from INFO(10); the ma28a row has these
// lines alone.
const lines structural{"", "  %% Left-hand-side matrix is STRUCTURALLY singular.",
                       "   This indicates that either the exogenous/endogenous split is not",
                       "    appropriate or else there is an error in the model implementation."};
// Goes with an estimated minimum; the rows with an exact minimum do not have this caution. 300 is
// the second dimension's minimum that call passes.
const lines may_not_be_enough_300{"  However the value 300 may not be large enough to ensure completion of",
                                  "   the LU decomposition, so we suggest using a larger value if possible."};

// Lets a row be written as the blocks it prints, joined in printing order.
lines join(std::initializer_list<lines> parts) {
  lines all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The fields from caller to namec are arguments of one yliflg call; those from expected to
// singular are its required outcome.
struct status_case {
  const char* what;
  const char* caller;
  const char* whichr;
  // iflag decides the ma28a rows and info1 the ma48 rows. The silent cases further down give the
  // unread one a failing value to show that it is ignored.
  int32_t iflag, info1;
  const char* calctp;
  int32_t licn, lirn;  // the minima are 150 and 300
  const char* namec;
  // The beginning of the output when the call stops, but the whole of it when the call returns.
  lines expected;      // the lines before the stop's own
  const char* status;  // the stop's status, "" when the call returns
  int exit_code;
  // True just for the rows that find the matrix singular, structurally or numerically. Shortages
  // of memory and unexpected arguments must leave the flag down.
  bool singular;
};

class FailureMessages : public kopa_test::run_state {
 protected:
  // The values differ so that a printed number shows which entry it came from: 5000 is the size
  // asked for after ma48a, 6000 the size after ma48b, 7 the numerical rank and 9 the structural
  // rank.
  static sparse_lu::ma48_info info_with(int32_t info1) {
    sparse_lu::ma48_info info;
    info(1) = info1;
    info(3) = 5000;
    info(4) = 6000;
    info(5) = 7;
    info(10) = 9;
    return info;
  }
  // Calls yliflg on the case; errmes starts as 70 blanks.
  kopa_test::outcome call(const status_case& c, std::string& errmes) {
    errmes.assign(70, ' ');
    return run_captured([&] {
      // The minima are fixed at 150 and 300, so a row creates a shortage through its own licn and
      // lirn. The flag passed is the run's own, which is why the tests read mzsin1.lhsing
      // afterwards.
      linear_solve::yliflg(c.caller, c.whichr, c.iflag, info_with(c.info1), c.calctp, c.licn, c.namec, c.lirn, "MMNZ",
                           150, 300, mzsin1.lhsing, errmes);
    });
  }
};

TEST_F(FailureMessages, EveryStatusRowPrintsItsLinesAndStopsOrReturns) {
  // The estimated ma28a rows compare each dimension with its minimum: 149 against 150 is short,
  // 150 is not, and with neither short only the editing advice remains. The ma48 rows take the
  // size from INFO instead, so 150 and 300 do not appear in their lines. One status can mean
  // different things by routine: INFO(1) = -4 is structural singularity after ma48a but a general
  // problem after ma48b, and 4 is a mere note after ma48a but a stop after ma48b.
  const status_case cases[] = {
      {"ma48a structural", "mz", "ma48a", 0, -4, "1", 0, 0, mz_name, join({structural, {"   (Structural rank is 9.)"}}),
       "E-LHS structurally singular", exit_error, true},
      {"ma28a structural", "yl", "ma28a", -1, 0, "m", 0, 0, mz_name, structural, "E-LHS structurally singular",
       exit_error, true},
      {"ma28a numerical", "kv", "ma28a", -2, 0, "1", 0, 0, kv_name,
       {"", "  %% Left-hand-side matrix is NUMERICALLY singular."}, "E-LHS numerically singular", exit_error, true},
      {"ma48a numerical", "mz", "ma48a", 0, 2, "1", 0, 0, mz_name,
       {"", "  %% Left-hand-side matrix is NUMERICALLY singular.", "  (Numerical rank seems to be 7.)"},
       "E-LHS numerically singular", exit_error, true},
      {"ma48b numerical", "mz", "ma48b", 0, 2, "m", 0, 0, mz_name,
       {"", "  %% Left-hand-side matrix is NUMERICALLY singular.", "  (Numerical rank seems to be 7.)"},
       "E-LHS numerically singular", exit_error, true},
      {"ma28a exact minimum, multi-step", "mz", "ma28a", -5, 0, "m", 100, 200, mz_name,
       join({no_memory,
             {"    (IFLAG returned from MA28A has the value -5.)", "",
              "  The parameter MMNZ1 declared in the main program must be increased",
              "   from its present value of 100 to 150.",
              "  (Increasing to this value will ensure completion of the LU decomposition",
              "   for the current step of your multi-step calculation, but it may need to ",
              "   be more for subsequent steps.)"},
             edit_advice}),
       "E-Must increase MMNZ1 declared in the main program", exit_error, false},
      {"ma48b exact minimum, one step", "mz", "ma48b", 0, -3, "1", 100, 200, mz_name,
       join({no_memory,
             {"    (INFO(1) returned from MA48B has the value -3.)", "",
              "  The parameters MMNZ and MMNZ1 declared in the main program",
              "   must be increased from their present value to 6000."},
             edit_advice}),
       "E-Must increase MMNZ1 declared in the main program", exit_error, false},
      {"ma48b exact minimum, multi-step, interpreter", "kv", "ma48b", 0, -3, "m", 100, 200, kv_name,
       join({no_memory,
             {"    (INFO(1) returned from MA48B has the value -3.)", "",
              "  The parameters MMNZ and MMNZ1 declared in VANTRE Include file KVINC",
              "   must be increased from their present value to 6000.",
              "  (Increasing to this value will ensure completion of the LU decomposition",
              "   for the current step of your multi-step calculation, but it may need to ",
              "   be more for subsequent steps.)"}}),
       "E-Must increase MMNZ1 declared in VANTRE Include file KVINC", exit_error, false},
      // 16 + 43 + 8 + 4 = 71 characters, cut to 70.
      {"ma48a estimated minimum, status cut", "kv", "ma48a", 0, -3, "1", 100, 200, kv_name,
       join({no_memory,
             {"   (INFO(1) returned from MA48A has the value -3.)", "",
              "  The parameters MMNZ and MMNZ1 declared in VANTRE Include file KVINC",
              "   must be increased from their present value to 5000.",
              "  However the value 5000 may not be large enough to ensure completion of",
              "   the LU decomposition, so we suggest using a larger value if possible."}}),
       "E-Must increase MMNZ1 declared in VANTRE Include file KVINC and/or MMN", exit_error, false},
      {"ma28a estimated, first dimension short", "mz", "ma28a", -4, 0, "1", 100, 300, mz_name,
       join({no_memory,
             {"   (IFLAG returned from MA28A has the value -4.)", "",
              "  The parameter MMNZ1 declared in the main program must be increased",
              "   from its present value of 100 to 150.",
              "  However the value 150 may not be large enough to ensure completion of",
              "   the LU decomposition, so we suggest using a larger value if possible."},
             edit_advice}),
       "E-Must increase MMNZ1 declared in the main program and/or MMNZ", exit_error, false},
      {"ma28a estimated, second dimension short", "yl", "ma28a", -6, 0, "1", 150, 200, mz_name,
       join({no_memory,
             {"   (IFLAG returned from MA28A has the value -6.)", "", "  The parameter MMNZ must be increased",
              "   from its present value of 200 to 300."},
             may_not_be_enough_300}),
       "E-Must increase MMNZ1 declared in the main program and/or MMNZ", exit_error, false},
      {"ma28a estimated, both short", "yl", "ma28a", -3, 0, "1", 149, 299, mz_name,
       join({no_memory,
             {"   (IFLAG returned from MA28A has the value -3.)", "",
              "  The parameter MMNZ1 declared in the main program must be increased",
              "   from its present value of 149 to 150.",
              "  However the value 150 may not be large enough to ensure completion of",
              "   the LU decomposition, so we suggest using a larger value if possible."},
             no_memory,
             {"   (IFLAG returned from MA28A has the value -3.)", "", "  The parameter MMNZ must be increased",
              "   from its present value of 299 to 300."},
             may_not_be_enough_300}),
       "E-Must increase MMNZ1 declared in the main program and/or MMNZ", exit_error, false},
      {"ma28a estimated, neither short", "mz", "ma28a", -3, 0, "1", 150, 300, mz_name, edit_advice,
       "E-Must increase MMNZ1 declared in the main program and/or MMNZ", exit_error, false},
      {"ma48a note", "mz", "ma48a", 0, 4, "1", 0, 0, mz_name, {"  [After call to ma48a, INFO(1) = 4.]"}, "", 0,
       false},
      {"ma48b status 4", "mz", "ma48b", 0, 4, "1", 0, 0, mz_name, {"", "  After call to ma48b, INFO(1) = 4."},
       "E--Problem detected in MA48A/MA48B", exit_error, false},
      {"ma48a other status", "kv", "ma48a", 0, -1, "m", 0, 0, kv_name, {"", "  After call to ma48a, INFO(1) = -1."},
       "E--Problem detected in MA48A/MA48B", exit_error, false},
      {"ma48b structural status", "mz", "ma48b", 0, -4, "1", 0, 0, mz_name,
       {"", "  After call to ma48b, INFO(1) = -4."},
       "E--Problem detected in MA48A/MA48B", exit_error, false},
      {"ma28a positive", "mz", "ma28a", 3, 0, "1", 0, 0, mz_name, {"", "  After call to MA28A, IFLAG = 3."},
       "E--Problem detected in MA28A", exit_error, false},
      {"ma48c other status", " ", "ma48c", 0, -1, " ", 0, 0, " ", {"", "  After call to MA48C, INFO(1) = -1."},
       "E--Problem detected in MA48C", exit_error, false},
      {"ma48c workspace status", " ", "ma48c", 0, -3, " ", 0, 0, " ", {"", "  After call to MA48C, INFO(1) = -3."},
       "E--Problem detected in MA48C", exit_error, false},
      {"unexpected routine", "mz", "ma48d", 0, 0, "1", 0, 0, mz_name, {}, "E-Unexpected WHICHR", exit_internal, false},
      {"unexpected calculation", "mz", "ma48a", 0, 0, "2", 0, 0, mz_name, {}, "E-Unexpected CALCTP", exit_internal,
       false},
      {"unexpected caller", "zz", "ma48b", 0, 0, "m", 0, 0, mz_name, {}, "E-Unexpected CALLER", exit_internal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row starts from a newly set up run state. Otherwise the singularity flag raised by an
    // early row could still be up when a later row expects it down.
    SetUp();
    std::string errmes;
    const auto r = call(c, errmes);
    const bool stops = *c.status != '\0';
    // This and the next check are asserted because the comparison after them takes as many lines
    // as are expected and would run past the end of a shorter output.
    ASSERT_EQ(r.stopped, stops) << r.out;
    ASSERT_GE(r.lines.size(), c.expected.size()) << r.out;
    EXPECT_EQ(lines(r.lines.begin(), r.lines.begin() + static_cast<std::ptrdiff_t>(c.expected.size())),
              on_terminal(c.expected))
        << r.out;
    EXPECT_EQ(mzsin1.lhsing, c.singular);
    // The whole output is searched, so the editing advice may not turn up after the expected lines
    // either.
    if (std::string_view(c.caller) != "mz") {
      EXPECT_EQ(r.out.find("MERIX-generated"), std::string::npos);
    }
    if (stops) {
      EXPECT_EQ(r.exit_code, c.exit_code);
      // Nothing of this routine's own after the expected lines: only blank lines up to the
      // stop's (an internal error's banner stands there otherwise).
      const int stop_line = kopa_test::line_index(r, " (ERROR RETURN FROM ROUTINE:YLIFLG)");
      // The cast keeps the comparison signed. A negative index, as for a line not found, then
      // fails even when no lines are expected; unsigned, it would turn into a huge number and
      // pass.
      EXPECT_GE(stop_line, static_cast<int>(c.expected.size())) << r.out;
      // The exit code is part of the loop condition, so for an internal error the loop ends at
      // once and the banner is not examined. For the structural ma28a row, with four expected
      // lines, the check begins at index 4.
      for (int k = static_cast<int>(c.expected.size()); c.exit_code == exit_error && k < stop_line; ++k)
        EXPECT_EQ(fixed_field::rtrim(r.lines[static_cast<size_t>(k)]), "") << r.out;
      // fit pads a short status with blanks to 70 characters, so leftovers behind the text would
      // show as a difference.
      EXPECT_EQ(errmes, fixed_field::fit(c.status, 70));
    } else {
      // A call that returns may print its expected lines and nothing more, and a note such as the
      // one after ma48a leaves no status behind.
      EXPECT_EQ(r.lines.size(), c.expected.size()) << r.out;
      EXPECT_EQ(errmes, std::string(70, ' '));
    }
  }
}

// Success returns silently for every routine, whichever of iflag and INFO(1) it does not
// read; the solve's calls skip the argument checks.
TEST_F(FailureMessages, SuccessAndTheSolvesCallsAreSilent) {
  // INFO(1) = -4 stands beside ma28a, and iflag is -1 beside ma48a and -5 beside ma48b; none of
  // them may have an effect. For ma48c the caller "zz" passes unremarked, while in the table above
  // the same caller with ma48b stops as unexpected.
  const status_case cases[] = {
      {"ma28a reads iflag only", "mz", "ma28a", 0, -4, "1", 0, 0, mz_name, {}, "", 0, false},
      {"ma48a reads INFO(1) only", "kv", "ma48a", -1, 0, "m", 0, 0, kv_name, {}, "", 0, false},
      {"ma48b", "yl", "ma48b", -5, 0, "1", 0, 0, mz_name, {}, "", 0, false},
      {"ma48c with blank texts", " ", "ma48c", 0, 0, " ", 0, 0, " ", {}, "", 0, false},
      {"ma48c with any caller and calculation", "zz", "ma48c", 0, 0, "x", 0, 0, "?", {}, "", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    std::string errmes;
    const auto r = call(c, errmes);
    EXPECT_FALSE(r.stopped) << r.text;
    // Compared as raw text, so not even a blank line may be printed.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(errmes, std::string(70, ' '));
    EXPECT_FALSE(mzsin1.lhsing);
  }
}

// Refinement that did not converge warns, counts one accuracy warning and returns.
TEST_F(FailureMessages, RefinementWarningIsCountedAndReturns) {
  std::string errmes;
  // call uses only the argument fields; the outcome fields are left empty here and the checks
  // below are written out instead.
  const status_case c{"ma48c -8", "zz", "ma48c", 0, -8, "x", 0, 0, " ", {}, "", 0, false};
  const auto r = call(c, errmes);
  ASSERT_FALSE(r.stopped) << r.text;
  // Equality over all lines, so nothing may follow the warning.
  EXPECT_EQ(r.lines, on_terminal({"", " %%WARNING. Iterative refinement in MA48C has not converged.",
                                    "   The LHS matrix may be very ill-conditioned."}));
  // The call returns here just as it does after success, so this W- status is what tells the two
  // apart.
  EXPECT_EQ(errmes, fixed_field::fit("W-Iterative refinement in MA48C did not converge", 70));
  EXPECT_FALSE(mzsin1.lhsing);
  // The counter is not read directly. Ending the run prints a summary, and its line shows that
  // exactly one warning was counted. This comes last because it stops the run.
  const auto end = run_captured([] { termination::qdstop(""); });
  EXPECT_GE(kopa_test::line_index(end, "  (There was 1 accuracy warning.)"), 0) << end.out;
}

}  // namespace
