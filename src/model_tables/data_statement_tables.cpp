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
  auto& t = tables;
  model_tables::reallocate("WNMZALWR", action, desval, t.mmnwr, errmes, t.wrlb, t.wrfln, t.wrcsn, t.wrhd, t.wrln,
                           t.wrvltp, t.wrvar, t.wrtp, t.wrtabletype, t.wrmaptp, t.wrarg, t.wrseteltisin,
                           t.numcvwritetable);
}

void wnalwr(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  wnmzalwr(action, desval, errmes);
  model_tables::reallocate("WNALWR", action, desval, t.mmnwr, errmes, t.wrsm, t.wrastp);
}

void mzalwr(int32_t n1, std::string& errmes) { wnmzalwr("p", n1, errmes); }

// TRANSFER.
void wnaltr(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  model_tables::reallocate("WNALTR", action, desval, t.mmntr, errmes, t.trhd, t.trfln1, t.trfln2, t.trifheaderexists);
}

void alltr(int32_t n1, std::string& errmes) { wnaltr("p", n1, errmes); }

// READ.
void wnmzalrd(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  model_tables::reallocate("WNMZALRD", action, desval, t.mmnrd, errmes, t.rdcsn, t.rdfln, t.rdinit, t.rdud, t.rdtp,
                           t.rdifheaderexists, t.rdhd, t.rdlnm, t.rdarg, t.rdseteltisin);
}

void wnalrd(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  wnmzalrd(action, desval, errmes);
  model_tables::reallocate("WNALRD", action, desval, t.mmnrd, errmes, t.rdastp, t.rdsm);
}

void mzalrd(int32_t n1, std::string& errmes) {
  auto& t = tables;
  wnmzalrd("p", n1, errmes);
  model_tables::alloc_once("MZALRD", errmes, t.mmnrd, t.rddrls, t.rdtxor);
  std::fill(t.rddrls.data().begin(), t.rddrls.data().end(), 0);
}

// DISPLAY.
void mzalds(int32_t n1, std::string& errmes) {
  auto& t = tables;
  t.mmnds = n1;
  model_tables::alloc_once("MZALDS", errmes, n1, t.dslb, t.dscsn, t.dsarg, t.dsseteltisin);
}

void wnalds(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  model_tables::reallocate("WNALDS", action, desval, t.mmnds, errmes, t.dssm, t.dsseteltisin, t.dslb, t.dscsn,
                           t.dsastp, t.dsarg);
}

// Logical files.
void wnalfl(std::string_view action, int32_t desval, std::string& errmes) {
  auto& t = tables;
  model_tables::reallocate("WNALFL", action, desval, t.mmnfl, errmes, t.fllnam, t.flstat, t.flanam, t.fltyp, t.fltoo,
                           t.flfm, t.flspsp, t.fludst, t.flsm, t.fllb);
}

void allfl(int32_t n1, std::string& errmes) {
  auto& t = tables;
  wnalfl("p", n1, errmes);
  model_tables::alloc_once("ALLFL", errmes, t.mmnfl, t.afn, t.afs, t.flrls, t.fludh1, t.flntru, t.fltempcopy);
  std::fill(t.flrls.data().begin(), t.flrls.data().end(), 0);
  std::fill(t.fltempcopy.data().begin(), t.fltempcopy.data().end(), std::string("n"));
}

// Checks of the table file's write rows.
void derive_totcvwritetable(std::string_view rname, std::string& errmes) {
  auto& t = tables;
  if (t.numwr < 0 || t.numwr > t.numcvwritetable.size() || t.numwr > t.wrtabletype.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-NUMWR exceeds MMNWR", termination::error_class::user);
  }
  int64_t total = 0;
  for (int32_t i = 1; i <= t.numwr; ++i) {
    if (t.wrtabletype(i)[0] == 'n') continue;
    const int64_t n = t.numcvwritetable(i);
    if (n < 0) {
      stops::stop_as_given(stops::routine{rname}, errmes, "E-Negative NUMCVWRITETABLE", termination::error_class::user);
    }
    // Formed in 64 bits and refused before "WRCV" fills the fixed list.
    if ((total += n) > mmcvwritetable) {
      qd_output::qd_to_out_1('t', 0, " %% The WRITE (TABLE) statements list more than " +
                                         std::to_string(mmcvwritetable) + " coefficients in all.");
      stops::stop_as_given(stops::routine{rname}, errmes, "E-TOTCVWRITETABLE too large",
                           termination::error_class::user);
    }
  }
  t.totcvwritetable = static_cast<int32_t>(total);
}

void wrvar_from_letter(std::string_view rname, int32_t wrno, std::string_view letter, std::string& errmes) {
  auto& t = tables;
  if (wrno < 1 || wrno > t.wrvar.size()) {
    stops::stop_as_given(stops::routine{rname}, errmes, "E-WRNO out of range", termination::error_class::program);
  }
  const char c = letter.empty() ? ' ' : letter[0];
  if (c == 'y' || c == 'n') {
    t.wrvar(wrno) = c == 'y';
    return;
  }
  // Any other letter leaves the write without a defined object kind: refuse the file,
  // as a bad "CSOW" letter is refused (class 15300).
  qd_output::qd_to_out_1('t', 0, " %% Header \"WRVR\" holds '" + std::string(1, c) + "' for write number " +
                                     std::to_string(wrno) + "; only 'y' or 'n' is allowed.");
  stops::stop_as_given(stops::routine{rname}, errmes, "E-Unexpected WRTP value: " + std::string(1, c),
                       termination::error_class::program);
}

void rdcsn_stop(std::string_view rname, std::string_view text, std::string& errmes) {
  stops::stop_as_given(stops::routine{rname}, errmes, text, termination::error_class::user);
}

}  // namespace wnmzcom1
