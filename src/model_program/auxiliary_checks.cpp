// Date and release checks of the auxiliary files against the program: a generated program
// is only valid with the auxiliary files of the same run of MERIX, and with libraries of
// the same release built by the same compiler.
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/build_identity.h"
#include "header_array/classic_reads.h"
#include "model_program/main_program.h"
#include "model_program/main_program_state.h"

namespace {

using fixed_field::rtrim_copy;

// Compares the dates, release number and compiler name stored in the auxiliary table file with
// those of the running program, and stops at the first that disagrees. mzcaxd handles the dates
// and the language edition, mzcgrn the release and the compiler. Both take the unit of the table
// file and fetch its text headers through read_string. A mismatch is usually explained in printed
// text first and then raised through stops::stop, so returning normally means that the checks made
// have passed.
void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// One string of `len` characters from a character header.
std::string read_string(int32_t unit, std::string_view header, int32_t len, std::string& errmes) {
  // The reader fills an array, so one blank element of the wanted length serves as its target. The
  // text comes back with its trailing blanks, and callers trim it where they need to.
  std::vector<std::string> arr(1, std::string(static_cast<size_t>(len), ' '));
  std::string lname(70, ' ');
  getcvc(unit, header, arr, 1, 1, 1, len, lname, errmes);
  return arr[0];
}

// Shared by the two release failures of mzcgrn that concern a generated program; the compiler
// mismatch there has its own wording.
constexpr std::string_view rerun_merix =
    "\\\\n Please run MERIX and then Compile and Link (PXB) again,\\\\n  ensuring that you use the same release of "
    "QUORLAN for each of these steps.\\\\n";

}  // namespace

// Tests the statement file's date (datexs) against the table file's, read here, and then the
// program's date (datepg) against datexs, so that after both tests all three agree. Callers other
// than "mz" get the first test only.
void mzcaxd(std::string_view caller, std::string_view datexs, std::string& datext, int32_t axtun,
            std::string_view datepg, std::string& errmes) {
  static constexpr std::string_view rname = "MZCAXD";
  qd_callinfo::trace_scope trace(rname);
  const bool mz = caller == "mz";
  if (mz) out("[This MZ-program was created by MERIX " + rtrim_copy(datepg) + ".]");
  const std::string dtxt = read_string(axtun, "DTXT", 40, errmes);
  // The caller's string keeps its length: a field of 60 characters stays 60 long, and an empty one
  // becomes 40.
  datext = fixed_field::fit(dtxt, datext.empty() ? 40 : datext.size());
  // Texts that differ only in trailing blanks are the same date.
  if (rtrim_copy(datexs) != rtrim_copy(dtxt)) {
    if (mz)
      out("\\\\n %% Auxiliary files were created at different times.\\\\n AXS file was created " + rtrim_copy(datexs) +
          " while\\\\n AXT was created " + rtrim_copy(dtxt) + ".");
    else if (caller == "kv")
      out("\\\\n %% Auxiliary files were created at different times.\\\\n KVS file was created " + rtrim_copy(datexs) +
          " while\\\\n KVT was created " + rtrim_copy(dtxt) + ".");
    stops::stop(stops::routine{rname}, errmes, "E-AX date problem", termination::error_class::user);
  }
  // For other callers neither datepg nor the "90CD" header is looked at.
  if (!mz) return;
  if (rtrim_copy(datepg) != rtrim_copy(datexs)) {
    out("\\\\n %% Program and Auxiliary files were created at different times.\\\\n Program was created " +
        rtrim_copy(datepg) + " while\\\\n AXS,AXT files were created " + rtrim_copy(datexs) + ".");
    stops::stop(stops::routine{rname}, errmes, "E-PG date problem", termination::error_class::user);
  }
  // The present setting is kept so that it can be put back after the "90CD" header has been read
  // under "off". Only the 'y' branch restores it, because the other two end in a stop.
  std::string eha(5, ' ');
  qdeha(eha, errmes);
  qdseha("off", errmes);
  const char ch90 = read_string(axtun, "90CD", 1, errmes)[0];
  if (ch90 == 'y') {
    qdseha(rtrim_copy(eha), errmes);
    return;
  }
  if (ch90 != 'n') stops::stop(stops::routine{rname}, errmes, "E-Unexpected CH90CD", termination::error_class::program);
  out("\\\\n %% This MERIX-generated program was generated for the Fortran 77 edition of the language,\\\\n"
      "   but it has been linked with the QUORLAN libraries for the Fortran 90 edition.");
  stops::stop(stops::routine{rname}, errmes, "E-Fortran 77 program with Fortran 90 libraries mix-up",
              termination::error_class::user);
}

// The release is tested before the compiler, so files that differ in both are reported as a
// release problem.
void mzcgrn(int32_t axtun, std::string& errmes) {
  static constexpr std::string_view rname = "MZCGRN";
  qd_callinfo::trace_scope trace(rname);
  // A number this high is taken as the sign of an old program, not as a unit to read from, so the
  // test must precede the first read: 99000 stops, 98999 goes on.
  if (axtun > 98999) {
    out("\\\\n %% This MZ-program (its generated source file kopa.for) is too old for these libraries.");
    out(std::string(rerun_merix));
    stops::stop(stops::routine{rname}, errmes, "E-MZPROG and libraries from different QUORLAN releases",
                termination::error_class::user);
  }
  std::string releas(70, ' ');
  relinf(releas, errmes);
  std::vector<int32_t> xxpr(2, 0);
  std::string lname(70, ' ');
  getimc(axtun, "XXPR", xxpr, 2, 1, 2, 1, lname, errmes);
  const int32_t library = qdrun.QDRCNI[14];
  // The second integer of "XXPR" is the release of the writing program. Any difference stops,
  // whether the file is older or newer.
  if (xxpr[1] != library) {
    // The flag selects the wording only; the stop below is the same for both.
    if (mzbas1::mzbas1_vars.istgprog) {
      out("\\\\n %% The MERIX which wrote this MERIX-generated program was from a different\\\\n   QUORLAN release than"
          "   the QUORLAN libraries used to make this executable\\\\n    version (.EXE file) of the MZ-program.");
      out("  [Merix Release number=" + std::to_string(xxpr[1]) +
          ", MZ-program Library Release number=" + std::to_string(library) + ".]");
      out(std::string(rerun_merix));
    } else {
      out("\\\\n %% The MERIX which wrote these VANTRE auxiliary files was from a different\\\\n   QUORLAN release than "
          "VANTRE.\\\\n Please run MERIX and then VANTRE again, ensuring that\\\\n  you use the same release of "
          "QUORLAN for each of these steps.\\\\n");
    }
    stops::stop(stops::routine{rname}, errmes, "E-MERIX and libraries from different QUORLAN releases",
                termination::error_class::user);
  }
  const std::string filecmp = read_string(axtun, "XXCP", 6, errmes);
  std::string thiscmp(6, ' ');
  qdccmp(thiscmp, errmes);
  // Compared untrimmed, as whole six-character fields, which is why thiscmp starts as six blanks.
  if (filecmp != thiscmp) {
    if (mzbas1::mzbas1_vars.istgprog) {
      out("\\\\n %% The MERIX which wrote this program was built with " + rtrim_copy(filecmp) + ",\\\\n" +
          "  but this MERIX-generated program EXE was built with " + rtrim_copy(thiscmp) + ".");
      out("\\\\n Please run MERIX and then Compile and Link (PXB) again,\\\\n  ensuring that you use the same compiler "
          "for each of these steps.\\\\n");
    }
    stops::stop(stops::routine{rname}, errmes, "E-MERIX and EXE built with different compilers",
                termination::error_class::user);
  }
}
