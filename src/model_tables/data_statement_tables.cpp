// The allocators of the READ, WRITE, TRANSFER, DISPLAY and logical-file columns, and the checks
// of the table file's write rows.
#include "model_tables/data_statement_tables.h"

#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_tables/wnmzcom1.h"

namespace wnmzcom1 {

// WRITE.
void wnmzalwr(std::string_view action, int32_t desval, std::string& errmes) {
  // These columns serve both the parser and the program side. All share the one capacity mmnwr, so
  // a column added for writes belongs in this list, or its rows would not follow that capacity.
  model_tables::reallocate("WNMZALWR", action, desval, tables.mmnwr, errmes, tables.wrlb, tables.wrfln, tables.wrcsn,
                           tables.wrhd, tables.wrln, tables.wrvltp, tables.wrvar, tables.wrtp, tables.wrtabletype,
                           tables.wrmaptp, tables.wrarg, tables.wrseteltisin, tables.numcvwritetable);
}

// Parser side: the shared columns come first, then the two that only the parser uses. Both calls
// must get the same action and desval, since both work on the capacity mmnwr.
void wnalwr(std::string_view action, int32_t desval, std::string& errmes) {
  wnmzalwr(action, desval, errmes);
  model_tables::reallocate("WNALWR", action, desval, tables.mmnwr, errmes, tables.wrsm, tables.wrastp);
}

// Program side: a first allocation ("p") of the shared columns only, so wrsm and wrastp stay
// unallocated here and must not be indexed.
void mzalwr(int32_t n1, std::string& errmes) { wnmzalwr("p", n1, errmes); }

// TRANSFER.
void wnaltr(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNALTR", action, desval, tables.mmntr, errmes, tables.trhd, tables.trfln1, tables.trfln2,
                           tables.trifheaderexists);
}

// TRANSFER has no parser-only columns, so the program side takes the same set as the parser.
void alltr(int32_t n1, std::string& errmes) { wnaltr("p", n1, errmes); }

// READ.
void wnmzalrd(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNMZALRD", action, desval, tables.mmnrd, errmes, tables.rdcsn, tables.rdfln, tables.rdinit,
                           tables.rdud, tables.rdtp, tables.rdifheaderexists, tables.rdhd, tables.rdlnm, tables.rdarg,
                           tables.rdseteltisin);
}

void wnalrd(std::string_view action, int32_t desval, std::string& errmes) {
  wnmzalrd(action, desval, errmes);
  model_tables::reallocate("WNALRD", action, desval, tables.mmnrd, errmes, tables.rdastp, tables.rdsm);
}

// Adds to the shared READ columns the two that only the program side has.
void mzalrd(int32_t n1, std::string& errmes) {
  wnmzalrd("p", n1, errmes);
  // Sized from mmnrd, which the call above was given as its capacity, so this has to come second.
  model_tables::alloc_once("MZALRD", errmes, tables.mmnrd, tables.rddrls, tables.rdtxor);
  std::fill(tables.rddrls.data().begin(), tables.rddrls.data().end(), 0);
}

// DISPLAY.
void mzalds(int32_t n1, std::string& errmes) {
  // The capacity is set by hand because this routine does not go through wnalds; dsastp and dssm
  // are left unallocated.
  tables.mmnds = n1;
  model_tables::alloc_once("MZALDS", errmes, n1, tables.dslb, tables.dscsn, tables.dsarg, tables.dsseteltisin);
}

void wnalds(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNALDS", action, desval, tables.mmnds, errmes, tables.dssm, tables.dsseteltisin,
                           tables.dslb, tables.dscsn, tables.dsastp, tables.dsarg);
}

// Logical files.
void wnalfl(std::string_view action, int32_t desval, std::string& errmes) {
  model_tables::reallocate("WNALFL", action, desval, tables.mmnfl, errmes, tables.fllnam, tables.flstat, tables.flanam,
                           tables.fltyp, tables.fltoo, tables.flfm, tables.flspsp, tables.fludst, tables.flsm,
                           tables.fllb);
}

void allfl(int32_t n1, std::string& errmes) {
  wnalfl("p", n1, errmes);
  // afn and afs have nine version slots per file, so a capacity of 20 files means 180 names of 512
  // characters each.
  model_tables::alloc_once("ALLFL", errmes, tables.mmnfl, tables.afn, tables.afs, tables.flrls, tables.fludh1,
                           tables.flntru, tables.fltempcopy);
  // Both fills cover the full capacity, not just rows 1 to numfl, so rows beyond the current count
  // hold defined values too.
  std::fill(tables.flrls.data().begin(), tables.flrls.data().end(), 0);
  std::fill(tables.fltempcopy.data().begin(), tables.fltempcopy.data().end(), std::string("n"));
}

// Checks of the table file's write rows.
void derive_totcvwritetable(std::string_view rname, std::string& errmes) {
  // The loop below indexes both columns up to numwr, so numwr is held against both sizes first.
  // With numwr 0 the loop is skipped and the total becomes 0.
  if (tables.numwr < 0 || tables.numwr > tables.numcvwritetable.size() || tables.numwr > tables.wrtabletype.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-NUMWR exceeds MMNWR", termination::error_class::user);
  }
  int64_t total = 0;
  for (int32_t i = 1; i <= tables.numwr; ++i) {
    // Skipped before its count is looked at, so whatever numcvwritetable holds for such a row
    // neither adds to the total nor stops the run.
    if (tables.wrtabletype(i)[0] == 'n') continue;
    const int64_t n = tables.numcvwritetable(i);
    if (n < 0) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Negative NUMCVWRITETABLE", termination::error_class::user);
    }
    // Formed in 64 bits and refused before "WRCV" fills the fixed list.
    if ((total += n) > mmcvwritetable) {
      // Counts of 6000 and 4000 reach exactly 10000 and pass; one more coefficient gives 10001 and
      // ends here.
      qd_output::qd_to_out_1('t', 0, " %% The WRITE (TABLE) statements list more than " +
                                         std::to_string(mmcvwritetable) + " coefficients in all.");
      stops::stop_as_given(stops::routine{rname}, errmes, "E-TOTCVWRITETABLE too large",
                           termination::error_class::user);
    }
  }
  // The total is at most mmcvwritetable by now, so the narrowing loses nothing.
  tables.totcvwritetable = static_cast<int32_t>(total);
}

void wrvar_from_letter(std::string_view rname, int32_t wrno, std::string_view letter, std::string& errmes) {
  // Rows are 1-based, so 0 is refused as well as anything past the column's size.
  if (wrno < 1 || wrno > tables.wrvar.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-WRNO out of range", termination::error_class::program);
  }
  // An empty letter counts as a blank and is therefore refused below. Only the first character
  // matters, and case does too: 'Y' is refused.
  const char c = letter.empty() ? ' ' : letter[0];
  if (c == 'y' || c == 'n') {
    tables.wrvar(wrno) = c == 'y';
    return;
  }
  // Any other letter leaves the write without a defined object kind: refuse the file,
  // as a bad "CSOW" letter is refused (class 15300).
  qd_output::qd_to_out_1('t', 0, " %% Header \"WRVR\" holds '" + std::string(1, c) + "' for write number " +
                                     std::to_string(wrno) + "; only 'y' or 'n' is allowed.");
  stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected WRTP value: " + std::string(1, c),
                       termination::error_class::program);
}

// Lets the derive_rdcsn template stop the run without its header having to include core/stops.h.
void rdcsn_stop(std::string_view rname, std::string_view text, std::string& errmes) {
  stops::stop_as_given(stops::routine{rname}, errmes, text, termination::error_class::user);
}

}  // namespace wnmzcom1
