// The writer of coefficient-value files: the sets block, the coefficient directory and one
// header of values per coefficient, numbered or letter-coded, and the AVC averages of SLC and UDC.
#include "solution_files/coefficient_values_file.h"

#include <algorithm>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/unit_names.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "header_array/har_files.h"
#include "header_array/labelled_v3.h"
#include "header_array/putheaders.h"
#include "model_tables/kvinc6.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/coefficient_value_writer.h"
#include "simulation/echo_off.h"
#include "simulation/run_files.h"

namespace coefficient_values_file {

namespace {

using fixed_field::rtrim;

// Writes the model's sets, its coefficient directory and its coefficient values, taken from the
// shared tables in wnmzcom1, to header-array files. mzwacv turns an action into a unit, writes the
// parts that stssact selects in the order version, sets block, directory, values, and then closes
// the file if this was its last instalment. The open flags, units and keep flag in
// run_files::record carry over from one call to the next. mzwavc works on finished files: it
// reopens the SLC and UDC files, finds each coefficient by its four-digit name from
// values_header_name, and writes the averages to the AVC file.
void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// An integer column written as an n x 1 header (a column never allocated counts as one
// zero, so that an empty header can still be written).
void put_ints(int32_t unit, std::string_view header, const std::vector<int32_t>& v, int32_t n, std::string_view lname,
              std::string& errmes) {
  static const std::vector<int32_t> none{0};
  const std::vector<int32_t>& src = v.empty() ? none : v;
  putim(unit, header, src, static_cast<int32_t>(src.size()), 1, n, 1, lname, errmes);
}

void put_strings(int32_t unit, std::string_view header, const std::vector<std::string>& v, int32_t n, int32_t len,
                 std::string_view lname, std::string& errmes) {
  // As with integers, an empty column is replaced by one element, here a blank string of the full
  // length, while n stays as given.
  const std::vector<std::string> none{std::string(static_cast<size_t>(len), ' ')};
  const std::vector<std::string>& src = v.empty() ? none : v;
  putcv(unit, header, src, static_cast<int32_t>(src.size()), 1, n, len, lname, errmes);
}

// One-letter strings of a column of characters.
template <class Column>
std::vector<std::string> letters(const Column& c, int32_t n) {
  std::vector<std::string> v;
  for (int32_t i = 1; i <= n; ++i) {
    // The choice has to be made at compile time: a char has no substr, so an ordinary if would not
    // compile for columns of characters. Text columns give their first character. Column
    // subscripts start at 1.
    if constexpr (std::is_same_v<std::decay_t<decltype(c(1))>, char>) v.emplace_back(1, c(i));
    else v.emplace_back(c(i).substr(0, 1));
  }
  return v;
}

// With n = 0 the result is empty, which put_ints accepts; callers need no test of their own.
std::vector<int32_t> first_ints(const model_tables::column<int32_t>& c, int32_t n) {
  std::vector<int32_t> v;
  for (int32_t i = 1; i <= n; ++i) v.push_back(c(i));
  return v;
}

std::vector<std::string> first_texts(const model_tables::text_column& c, int32_t n) {
  std::vector<std::string> v;
  for (int32_t i = 1; i <= n; ++i) v.push_back(c(i));
  return v;
}

void write_directory(int32_t unit, int32_t ncsdo, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  put_strings(unit, "RDTX", letters(tables.rdtxor, tables.numrd), tables.numrd, 1, "RDTXOR", errmes);
  put_strings(unit, "RDLN", first_texts(tables.rdlnm, tables.numrd), tables.numrd, 70, "RDLNM", errmes);
  put_ints(unit, "LCNH", {ncsdo}, 1, "Last coefficient number which may be here", errmes);
  put_strings(unit, "CSNM", first_texts(tables.csnam, ncsdo), ncsdo, 12, "CSNAM", errmes);
  // Kept in a variable because the index counts are needed twice: as a header and to find the
  // length of CSSTN.
  const std::vector<int32_t> nind = first_ints(tables.csnind, ncsdo);
  put_ints(unit, "CSNI", nind, ncsdo, "CSNIND", errmes);
  // CSSTN holds the set numbers of all coefficients end to end, so its length is the sum of their
  // index counts. Counts of 2, 0 and 1 give three entries, the last belonging to coefficient 3.
  int32_t total = 0;
  for (int32_t k : nind) total += k;
  put_ints(unit, "CSSN", first_ints(tables.csstn, total), total, "CSSTN", errmes);
  put_strings(unit, "CSLB", first_texts(tables.cslb, ncsdo), ncsdo, 80, "CSLB", errmes);
  put_strings(unit, "CSTP", letters(tables.cstp, ncsdo), ncsdo, 1, "CSTP", errmes);
  put_ints(unit, "CSMD", first_ints(tables.csmpdm, ncsdo), ncsdo, "CSMPDM", errmes);
  put_ints(unit, "CSMC", first_ints(tables.csmpcd, ncsdo), ncsdo, "CSMPCD", errmes);
  put_strings(unit, "CSPS", letters(tables.cspostsim, ncsdo), ncsdo, 1, "CSPOSTSIM", errmes);
  put_strings(unit, "IGPS", letters(tables.igpostsim, tables.numig), tables.numig, 1, "IGPOSTSIM", errmes);
  // Written for all numcs coefficients even when ncsdo is smaller, unlike the coefficient headers
  // above. The reader in coefficient_work_files.cpp asks for numcs entries of CSCL, so the two
  // lengths have to stay the same.
  put_strings(unit, "CSCL", letters(tables.cscalc, tables.numcs), tables.numcs, 1, "CSCALC", errmes);
}

}  // namespace

std::string values_header_name(int32_t i, bool letter_coded, std::string& errmes) {
  if (!letter_coded) {
    // Four digits hold the coefficients up to 9999.
    incpar(i, 9999, "coefficients with four-digit value headers", errmes);
    std::string name = std::to_string(i);
    // Pads on the left with zeros: 47 becomes "0047". The min keeps the unsigned subtraction from
    // wrapping round.
    return std::string(4 - std::min<size_t>(name.size(), 4), '0') + name;
  }
  // The thousands choose the letter and the remainder gives three digits: 1047 has n = 1 and r =
  // 47, hence "V047", and 7000 gives "A000". For n = 24 none of the tests below applies and the
  // initial 'T' stays, so 24005 gives "T005"; larger values stop.
  const int32_t n = i / 1000, r = i % 1000;
  char first = 'T';
  if (n <= 6) first = static_cast<char>(85 + n);
  else if (n <= 23) first = static_cast<char>(58 + n);
  else if (n > 24)
    stops::stop(stops::routine{"MZWACV"}, errmes, "E-Not enough headers", termination::error_class::program);
  const std::string digits = std::to_string(r);
  return std::string(1, first) + std::string(3 - digits.size(), '0') + digits;
}

// The letter-coded case is tested first, so a name gets the "[Updated]" prefix or the "[Postsim]"
// suffix but not both. The trimmed name, one blank and the label are joined and fitted to 70
// characters: "VTOT" with the label "Total" begins "VTOT Total". A wholly blank name keeps its
// first blank.
std::string values_long_name(int32_t i, bool letter_coded) {
  const auto& tables = wnmzcom1::tables;
  const std::string& name = tables.csnam(i);
  std::string base;
  if (letter_coded) base = "[Updated] " + name;
  else if (tables.cspostsim(i) == 'y')
    base = std::string(rtrim(name)) + " [Postsim]";
  else base = name;
  std::string kept(rtrim(base));
  if (kept.empty()) kept = base.substr(0, 1);
  return fixed_field::fit(kept + " " + tables.cslb(i), 70);
}

// Each header takes its length from the tables: ns for sets, nss for subsets, and nstn for element
// names. An empty table still gives a header, through put_ints and put_strings.
void write_sets_block(int32_t unit, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const int32_t ns = tables.numst, nss = tables.numss;
  put_ints(unit, "SZUB", first_ints(tables.stszub, ns), ns, "SZUB", errmes);
  put_ints(unit, "SSZ ", first_ints(tables.ssz, ns), ns, "SSZ - set sizes", errmes);
  put_ints(unit, "SIST", first_ints(tables.stist, ns), ns, "STIST - intertemporal set start positions", errmes);
  put_strings(unit, "STNM", first_texts(tables.stnam, ns), ns, 12, "STNM - set names", errmes);
  put_strings(unit, "STTP", first_texts(tables.sttp, ns), ns, 1,
              "STTP - set types: i (intertemporal) or n (non-intertemporal)", errmes);
  put_strings(unit, "STIM", first_texts(tables.stistm, ns), ns, 6, "STISTM - intertemporal set element stems", errmes);
  put_strings(unit, "ELST", first_texts(tables.stelst, ns), ns, 1, "ELST", errmes);
  put_strings(unit, "STLB", first_texts(tables.stlb, ns), ns, 80, "STLB", errmes);
  put_ints(unit, "ELAD", first_ints(tables.stadd, ns), ns, "ELAD", errmes);
  // The element names up to the last element of a set whose elements are known.
  int32_t nstn = 0;
  // The end position is inclusive: a set starting at 5 with 3 elements ends at 7. The maximum is
  // taken, so the sets need not lie in ascending order in the element list. If no set has known
  // elements, nstn stays 0.
  for (int32_t s = 1; s <= ns; ++s)
    if (tables.stelst(s)[0] == 'k') nstn = std::max(nstn, tables.stadd(s) + tables.ssz(s) - 1);
  put_strings(unit, "STEL", first_texts(tables.stel, nstn), nstn, 12, "STEL - short set element names", errmes);
  put_strings(unit, "LSTL", first_texts(tables.longstel, nstn), nstn, 40, "LongSTEL - long set element names", errmes);
  // SSMP, SSIO and SSMS read the i4 tables, so they have to stay between setupssi4 and deallssi4.
  // SSMS has one entry more than there are subsets.
  kvinc6::setupssi4(errmes);
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  put_ints(unit, "SSMP", first_ints(kvinc6_vars.ssmpi4, kvinc6_vars.nssmpi4), kvinc6_vars.nssmpi4, "SSMAP", errmes);
  put_ints(unit, "SSIO", first_ints(tables.ssiosi4, nss), nss, "SSIOS", errmes);
  put_ints(unit, "SSMS", first_ints(tables.ssmpsti4, nss + 1), nss + 1, "SSMPST", errmes);
  kvinc6::deallssi4();
  put_ints(unit, "SSLS", first_ints(tables.ssltsn, nss), nss, "SSLTSN", errmes);
  put_ints(unit, "SSBS", first_ints(tables.ssbgsn, nss), nss, "SSBGSN", errmes);
  put_strings(unit, "STPS", first_texts(tables.stpostsim, ns), ns, 1, "STPOSTSIM", errmes);
  put_strings(unit, "SSPS", first_texts(tables.sspostsim, nss), nss, 1, "SSPOSTSIM", errmes);
}

// One call writes one instalment. An SLC file is built over several calls on the same open unit,
// so the early returns below leave it open on purpose for the next one; the closing part at the
// end decides from the pass flags whether more is to come.
void mzwacv(const write_request& rq, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZWACV");
  auto& run_files_record = run_files::record;
  const auto& tables = wnmzcom1::tables;
  const std::string_view st = rtrim(rq.stssact), act = rtrim(rq.acttp);
  // Both selectors are checked before a unit is taken or a file opened, so a bad request leaves no
  // half-written file.
  if (st != "all" && st != "notstss" && st != "juststss" && st != "none")
    stops::stop(stops::routine{"MZWACV"}, errmes, "E-Unexpected STSSACT:" + std::string(st),
                termination::error_class::program);
  if (act != "slc" && act != "udc" && act != "avc" && act != "udctmp" && act != "top")
    stops::stop(stops::routine{"MZWACV"}, errmes, "E-Unexpected ACTTP: " + std::string(act),
                termination::error_class::program);
  const bool psp1 = psimmod1.postsimpass1, psp3 = psimmod1.postsimpass3;
  // A temporary UDC file gets neither version, sets nor directory, whatever stssact says; it holds
  // values alone.
  const bool dothis = st != "none" && act != "udctmp";

  int32_t wrun = 0;
  if (act == "udctmp") {
    qduni2("new", wrun, "UDCTUN", errmes);
    std::string name(rtrim(run_files_record.udcfil));
    // The extension is compared in lower case on a copy, so the rest of the name keeps its case.
    // "RUN.UDC" with kmstsl = 2 becomes "RUN.uc6"; a name without that extension just gets the new
    // one appended.
    if (name.size() >= 4) {
      std::string tail = name.substr(name.size() - 4);
      for (char& c : tail) c = fixed_field::ascii_lower(c);
      if (tail == ".udc") name.resize(name.size() - 4);
    }
    name += ".uc" + std::to_string(rq.kmstsl + 4);
    bool opened = false;
    opflpn(wrun, name, "new", "header", opened, errmes);
    if (!opened)
      stops::stop(stops::routine{"MZWACV"}, errmes, "E-Could not open temporary UDC file",
                  termination::error_class::user);
    out("\\\\n (Writing Coefficient values to temporary UDC file.)\\\\n");
  } else if (act == "udc") {
    wrun = run_files_record.udcun;
  } else if (act == "avc") {
    wrun = run_files_record.avcun;
  } else {
    // "slc" and "top" come here. With no SLC file open, the same unit serves for the CVL file if
    // one is wanted, and otherwise there is nothing to do.
    if (!run_files_record.slcop) {
      if (!run_files_record.wrcvl) return;
      qdiefn(0, run_files_record.slcun, "CVL (Coefficient Values) file [for Sondrix] is", errmes);
    }
    // The accurate complementarity run adds nothing to this file.
    if (rq.cpdoac) return;
    wrun = run_files_record.slcun;
  }
  if (rq.echo1) {
    if (act == "slc" && !run_files_record.slcop)
      out("\\\\n (Writing the Coefficient Values (CVL) file.)");
    else if (act == "slc")
      out(st == "juststss" ? "\\\\n (Completing the Solution Coefficients (SLC) file.)"
                           : "\\\\n (Writing the Solution Coefficients (SLC) file.)");
    else if (act == "udc") out("\\\\n (Writing post-simulation values of all Coefficients to UDC file.)\\\\n");
  }
  // "slc" covers the system-initiated coefficients regardless of slcasc; the other actions do so
  // only when slcasc is set, and otherwise stop at the model's own numucs.
  const int32_t ncsdo = (rq.slcasc || act == "slc") ? tables.numcs : rq.numucs;

  bool values = true;
  {
    const header_echo_off quiet;
    // "all" writes version, sets block and directory; "notstss" leaves out the sets block;
    // "juststss" writes the sets block alone. A file begun with "notstss" can thus be completed by
    // a later "juststss" call without repeating a header.
    if (dothis) {
      if (st != "juststss") put_ints(wrun, "VRNO", {6}, 1, "SLC version number", errmes);
      if (st != "notstss") write_sets_block(wrun, errmes);
      if (st != "juststss") write_directory(wrun, ncsdo, errmes);
      if (act == "top") return;
      // Completing a file adds values in pass 3 only; in other passes the sets block is all that
      // was lacking.
      if (st == "juststss" && !psp3) values = false;
    }
    // "top" with stssact "none" has nothing to write, and must leave before the values loop.
    if (!dothis && act == "top") return;
    // In pass 1 the AVC file gets no values from here; its averages come from mzwavc.
    if (values && act == "avc" && psp1) return;
    // Pass 1 values go to the same SLC file as the four-digit headers, so they need names that
    // cannot coincide with those.
    const bool letter_coded = psp1 && act == "slc";
    for (int32_t i = 1; values && i <= ncsdo; ++i) {
      const char ps = tables.cspostsim(i);
      // The order of these tests matters: the first pass, pass 1 and temporary files leave out
      // post-simulation coefficients, and only then does pass 3 restrict the loop to them. When no
      // such flag is set, both kinds are written.
      if (rq.fstpas || psp1 || act == "udctmp") {
        if (ps == 'y') continue;
      } else if (psp3) {
        if (ps == 'n') continue;
      }
      if (tables.cscalc(i) == 'n') continue;
      // A coefficient marked as calculated must not also be flagged in csow; the tables contradict
      // each other and the run stops.
      if (tables.csow(i))
        stops::stop(stops::routine{"MZWACV"}, errmes, "E-CSCALC,CSOW mismatch", termination::error_class::program);
      // A coefficient without storage has no values to write and gets no header, so a reader must
      // allow for gaps in the numbering.
      if (!tables.csisallocated(i)) continue;
      const std::string header = values_header_name(i, letter_coded, errmes);
      // False just for integer coefficients with at most two indices; an integer coefficient with
      // three indices sets it to true.
      const bool writereal = !(tables.cstp(i) == 'i' && tables.csnind(i) <= 2);
      mzwcuvv("cs", i, "har", wrun, header, values_long_name(i, letter_coded), false, writereal, errmes);
    }
  }
  // Closing.
  if (!psp3) {
    // The temporary file is complete after this one call, so it is closed and the unit taken at
    // the start is given back.
    if (act == "udctmp") {
      clnwhf(wrun, "keep", errmes);
      qdunit("end", wrun, errmes);
      return;
    }
    // With wrcvl set the file on slcun is finished here, and control does not reach the SLC and
    // UDC closing below.
    if (run_files_record.wrcvl) {
      qdfnrp("cvl file", run_files_record.slcun, errmes);
      clnwhf(run_files_record.slcun, "keep", errmes);
      qdunit("end", run_files_record.slcun, errmes);
      return;
    }
  }
  if (wrun == run_files_record.slcun && run_files_record.slcop) {
    // Written whole on the first pass (of the approximate run, with complementarities:
    // the accurate run writes no second copy), it is kept at the end of the run.
    if (rq.fstpas && !rq.dopostsimpass1) run_files_record.kpslc = true;
    // The last instalment is pass 3, or pass 1 when no pass 3 will follow. In earlier calls the
    // file stays open.
    if (psp3 || (psp1 && !rq.dopostsimpass3)) {
      if (run_files_record.delnewslc) {
        out("Closing and deleting new SLC file");
        clseq(run_files_record.slcun, "delete", errmes);
      } else {
        qdfnrp("SLC file", run_files_record.slcun, errmes);
        clnwhf(run_files_record.slcun, "keep", errmes);
        run_files_record.kpslc = true;
      }
      // After this a further "slc" call returns at once unless a CVL file is wanted, so nothing is
      // written to the closed unit.
      run_files_record.slcop = false;
    }
  }
  // The UDC file has the same last instalment as the SLC file, but it is kept without a delete
  // option.
  if (act == "udc" && (psp3 || (psp1 && !rq.dopostsimpass3))) {
    qdfnrp("UDC file", run_files_record.udcun, errmes);
    clnwhf(run_files_record.udcun, "keep", errmes);
  }
}

void mzwavc(std::string_view udcfil, int32_t avcun, std::string_view slcfil, int32_t numucs, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZWAVC");
  const auto& tables = wnmzcom1::tables;
  // Arithmetic trouble is gathered over all coefficients, and the run stops after the files are
  // closed, so that one run names every coefficient affected.
  bool fatal = false;
  {
    const header_echo_off quiet;
    qdaprw("before calling subroutine MZWAVC", "", errmes);
    int32_t slcun = 0, udcun = 0;
    qduni2("new", slcun, "TMPUN1", errmes);
    qduni2("new", udcun, "TMPUN2", errmes);
    out("\\\\n (Writing Average values of all Coefficients to AVC file.)\\\\n");
    bool opened = false;
    // Opened as header-array files, so that their headers are indexed.
    opflpn(slcun, rtrim(slcfil), "old", "header", opened, errmes);
    if (!opened)
      stops::stop(stops::routine{"MZWAVC"}, errmes, "E-Unable to reopen SLC file", termination::error_class::user);
    opflpn(udcun, rtrim(udcfil), "old", "header", opened, errmes);
    if (!opened)
      stops::stop(stops::routine{"MZWAVC"}, errmes, "E-Unable to reopen UDC file", termination::error_class::user);
    std::vector<std::string> missing;
    for (int32_t i = 1; i <= numucs; ++i) {
      // Post-simulation coefficients and those flagged in csow are left out quietly; they do not
      // appear in the list of missing ones.
      if (tables.csow(i) || tables.cspostsim(i) == 'y') continue;
      const char tp = tables.cstp(i);
      if (tp != 'r' && tp != 'i')
        stops::stop(stops::routine{"MZWAVC"}, errmes, "E-Unexpected CSTP: " + std::string(1, tp),
                    termination::error_class::program);
      const std::string header = values_header_name(i, false, errmes);
      // A coefficient that one of the two files does not hold (not computed on that pass)
      // has nothing to average: it is left out and named below.
      if (!har_files::file_has_header(slcun, header) || !har_files::file_has_header(udcun, header)) {
        missing.push_back(std::string(rtrim(tables.csnam(i))) + " (" + header + ")");
        continue;
      }
      const int32_t nind = tables.csnind(i);
      // The product of the dimensions: 3 by 4 gives 12, and no indices gives 1. An empty set gives
      // 0.
      int64_t size = 1;
      std::vector<int64_t> dims;
      for (int32_t k = 1; k <= nind; ++k) {
        dims.push_back(tables.csdim(k, i));
        size *= tables.csdim(k, i);
      }
      // At least one element, so that the buffers and spans for an empty coefficient are not
      // themselves empty.
      const int64_t dsize = std::max<int64_t>(size, 1);
      labelled_v3::dim_array dimarray = labelled_v3::dims_of({});
      for (size_t k = 0; k < dims.size(); ++k) dimarray[k] = dims[k];
      std::vector<float> reals;
      std::vector<int32_t> ints;
      qdbas1_procedures::tphasetandeltinfo labels, udc_labels;
      qdbas1_procedures::tphabasicinfo basic;
      std::string lname(70, ' ');
      int32_t ndim = 0;
      // One buffer holds both files' values, SLC in the first half and UDC in the second. Start
      // positions count from 1, so 12 values start at 1 and at 13. The second resize asks for the
      // same length and therefore keeps the SLC values already read.
      for (int32_t which = 0; which < 2; ++which) {
        getv3_args a;
        a.readunit = which == 0 ? slcun : udcun;
        a.header = header;
        a.dimarray = dimarray;
        a.hmtoreadarray = dimarray;  // the whole coefficient
        if (tp == 'r') {
          reals.resize(static_cast<size_t>(2 * dsize));
          a.target = std::span<float>(reals);
          a.targetstpos = 1 + which * dsize;
        } else {
          ints.resize(static_cast<size_t>(2 * dsize));
          a.target = std::span<int32_t>(ints);
          a.targetstpos = 1 + which * dsize;
        }
        // The UDC labels go to a variable of their own, because the SLC labels are the ones
        // written to the AVC file.
        getv3hace(a, lname, ndim, which == 0 ? labels : udc_labels, basic, errmes);
      }
      // The mean replaces the SLC value in the first half: 3.0 and 5.0 give 4.0. Adding in double
      // keeps the sum of two large floats from overflowing. Integers are not averaged, so their
      // first half still holds the SLC values. The loop runs to size, not dsize, and so does
      // nothing for an empty coefficient.
      if (tp == 'r')
        for (int64_t k = 0; k < size; ++k)
          reals[static_cast<size_t>(k)] = static_cast<float>(
              (static_cast<double>(reals[static_cast<size_t>(k)]) + static_cast<double>(reals[static_cast<size_t>(dsize + k)])) *
              0.5);
      const std::string avg_lname = fixed_field::fit(tables.csnam(i), 12) + "  (Average values)";
      putheaders::putv3haess_args w;
      w.unitnr = avcun;
      w.header = header;
      // A coefficient without indices is written as one dimension, since the header needs at least
      // one.
      w.numdims = std::max(nind, 1);
      w.dimarray = dimarray;
      w.hmtowritearray = dimarray;
      w.stposarray = labelled_v3::dims_of({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
      if (tp == 'r') {
        // The span covers the first half alone; the UDC values behind it must not reach the file.
        w.from = std::span<const float>(reals.data(), static_cast<size_t>(dsize));
      } else {
        w.from = std::span<const int32_t>(ints.data(), static_cast<size_t>(dsize));
      }
      w.writse = true;
      w.hsei = &labels;
      w.lname = avg_lname;
      putv3haenossnc(w, errmes);
      // Set afresh for each coefficient, so that one problem is not charged to the next; the
      // overall flag remembers it.
      bool found_fatal = false;
      qdapw2(" The problem occurred while extrapolating",
             "\\\\n  to find updated values of coefficient \"" + std::string(rtrim(tables.csnam(i))) + "\".", false,
             found_fatal, errmes);
      fatal = fatal || found_fatal;
    }
    // Missing headers give a warning rather than a stop: the AVC file is still finished, without
    // those coefficients.
    if (!missing.empty()) {
      out("\\\\n %%WARNING. These coefficients are not on both the SLC and the UDC file,\\\\n   so their average "
          "values are not on the AVC file:");
      for (const std::string& m : missing) out("   " + m);
      termination::qdwrn("in", 1);
    }
    qdfnrp("AVC file", avcun, errmes);
    clnwhf(avcun, "keep", errmes);
    // Only the two units taken in this routine are given back. avcun came from the caller, so its
    // file is closed here but its number is not released.
    clseq(slcun, "keep", errmes);
    clseq(udcun, "keep", errmes);
    qdunit("end", slcun, errmes);
    qdunit("end", udcun, errmes);
  }
  if (fatal)
    stops::stop(stops::routine{"MZWAVC"}, errmes, "E-Arithmetic problem encountered during routine MZWAVC",
                termination::error_class::user);
  qdaprw("while updating coefficients in subroutine MZWAVC", "", errmes);
}

}  // namespace coefficient_values_file
