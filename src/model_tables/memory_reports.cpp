// The memory estimates and reports of the run (coefficients and simulation, model tables, total
// with LU arrays and work-file savings) and the short size text.
#include "model_tables/memory_reports.h"

#include <algorithm>
#include <cmath>

#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/fortran_format.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/table_columns.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/constants.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/kvinc4.h"
#include "model_tables/psimmod2.h"
#include "command_file/mzbas1.h"
#include "model_tables/wnmzcom1.h"

namespace {

using m_str::str;
using qd_output::qd_to_out;

// A value as the string type writes a 32-bit real.
str re(float x) { return m_str::str_from_re(x); }
str i32(int64_t n) { return m_str::str_from_int8(n); }

// The comparison is exact, so a caller text with trailing blanks is refused too.
void check_caller(std::string_view rname, std::string_view caller, std::string& errmes) {
  if (caller != "mz" && caller != "kv") {
    errmes = "E-Unexpected CALLER";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
}

// The sizes come back as floats because the estimates multiply them into 32-bit real sums; mzmem2
// turns them back into 64-bit integers.
void bytes_per_value(float& r, float& i, std::string& errmes) {
  int32_t chprl = 0, chpi = 0;
  qdbnf1("chprl", chprl, errmes);
  qdbnf1("chpi", chpi, errmes);
  r = static_cast<float>(chprl);
  i = static_cast<float>(chpi);
}

// The bytes of the pivot sequences the LU keeps for the next analysis.
double kept_pivot_bytes() {
  // Capacity is counted and not size, since a vector holds its reserved storage even when fewer
  // elements are in use. The pivot records themselves and the two integer arrays inside each are
  // added separately.
  const auto& pivs = m_ma50flo.pivs;
  double b = static_cast<double>(pivs.capacity() * sizeof(pivot_save));
  for (const pivot_save& p : pivs) b += static_cast<double>((p.ipiv.capacity() + p.jpiv.capacity()) * sizeof(int32_t));
  return b;
}

// The Gragg and midpoint methods keep more one-step solutions.
bool two_step_method() {
  // Trailing blanks are dropped first, so a blank-padded method name still matches.
  const std::string_view m = fixed_field::rtrim(kvinc1.method);
  return m == "gragg" || m == "midpt";
}

}  // namespace

// Adds up the bytes of the coefficients that are allocated now, as opposed to the estimates of
// mzmem1. Current and updated values are summed separately, as a coefficient can have either or
// both, and mztmem calls this just before it prints the two figures.
void csucmemalloc(std::string& errmes) {
  static constexpr std::string_view rname = "CSUCMEMALLOC";
  qd_callinfo::trace_scope trace(rname);
  float rf = 0, if_ = 0;
  bytes_per_value(rf, if_, errmes);
  // With usedoublec a real coefficient value takes twice the basic real size: 1,000,000 values at
  // 4 bytes count as 8,000,000 bytes.
  const double r = mzbas1::mzbas1_vars.usedoublec ? 2.0 * rf : rf, i = if_;
  const auto& tables = wnmzcom1::tables;
  double current = 0, updated = 0;
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    // The flag column may be unallocated or shorter than numcs; a coefficient without a flag
    // counts as not allocated.
    const bool cur = tables.csisallocated.allocated() && c <= tables.csisallocated.size() && tables.csisallocated(c);
    const bool upd =
        tables.csucisallocated.allocated() && c <= tables.csucisallocated.size() && tables.csucisallocated(c);
    if (!cur && !upd) continue;
    double per = 0;
    switch (tables.cstp(c)) {
      case 'r': per = r; break;
      case 'i': per = i; break;
      // String coefficients add nothing here because their characters are counted through the two
      // pools after the loop; a size here would count them twice.
      case 's': per = 0; break;
      default:
        errmes = std::string("E-Unexpected CSTP: ") + tables.cstp(c);
        termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
    }
    int64_t n = 0;
    // The size is fetched only for coefficients that hold storage, and the count is 64-bit so that
    // a large one does not wrap.
    mzcvsizi8("cs", c, n, errmes);
    if (cur) current += static_cast<double>(n) * per;
    if (upd) updated += static_cast<double>(n) * per;
  }
  // Both string pools count in full.
  current += static_cast<double>(kvinc4.dimchcsmem) + static_cast<double>(psimmod2.dimchcsmemps);
  mzmemwf.coeffmemalloc = static_cast<float>(current);
  mzmemwf.updatedcoeffmemalloc = static_cast<float>(updated);
}

namespace model_tables {

namespace {
// The largest total the memory reports have given in this run, in megabytes.
struct most_memory_t {
  // Raised by mztmem and never lowered by it, so it holds the peak until the registry resets it.
  float mb = 0;
  void reset() { *this = most_memory_t{}; }
};
most_memory_t most_memory;
const state_registry::registrar reg_most_memory{state_registry::rank::model_tables, "most_memory",
                                                [] { most_memory.reset(); }};
}  // namespace

float most_memory_reported() { return most_memory.mb; }

// As a 32-bit real the factor is exactly 2**-20, so the only rounding is that of the byte count
// itself: 5,242,880 bytes give 5.
float bytes_to_mb(double bytes) { return static_cast<float>(bytes) * 9.536743e-07f; }
float bytes_to_kb(double bytes) { return static_cast<float>(bytes) * 0.0009765625f; }

// Values under 10000 get two decimals and larger ones get one. The blank field is only working
// space, and the returned text is cut to the length the formatter reports.
std::string report_figure(float value, std::string& errmes) {
  std::string field(16, ' ');
  int32_t len = 0;
  mzr2dnc(value, "F", 10, value < 10000.0f ? 2 : 1, 0, field, len, errmes);
  return field.substr(0, static_cast<size_t>(len));
}

// Estimates the bytes of the condensed-system and simulation arrays from the counts in c and
// leaves the parts in mzmemwf, where mztmem later combines them. Real, integer and character
// storage are counted side by side in rv, iv and cv, while the named parts are worked out directly
// in bytes. A new array therefore has to enter both its running count and the part it belongs to.
void mzmem1(std::string_view caller, const mzmem1_counts& c, std::string& errmes) {
  static constexpr std::string_view rname = "MZMEM1";
  qd_callinfo::trace_scope trace(rname);
  qd_arith::runtime_fp_scope fp_scope;
  check_caller(rname, caller, errmes);
  float r = 0, i = 0;
  bytes_per_value(r, i, errmes);
  mzmemwf.mstsolmem = 0;
  mzmemwf.vnfgamem = 0;
  mzmemwf.dimmvmem = 0;
  const bool pgdsim = kvinc1.pgdsim;
  // rv and iv count values and are multiplied by their byte sizes only in tmem1; cv is already in
  // bytes. Each addition is rounded to 32 bits, so changing the order of the additions can change
  // the last digits printed.
  float rv = static_cast<float>(kvinc4.tprcmdouble);
  float iv = static_cast<float>(kvinc4.tpicmdouble);
  float cv = 0;
  const double C = c.xmncoldouble, W = c.xmnrowdouble, P = c.xmcompdouble;
  const double M = c.mmsbt;
  const double B = static_cast<double>(c.xbncol), S = static_cast<double>(c.xsmres),
               U = static_cast<double>(c.tpucm), T = c.tlval;
  // A character of the condensed system's and the grading's text arrays is one row of a
  // text column, which holds a whole string: counted at what the row holds.
  const double t1 = static_cast<double>(text_column::row_bytes(1));
  const double t6 = static_cast<double>(text_column::row_bytes(6));

  // Condensed system.
  float xmnrowmem = 0, xmncolmem = 0, mmlistmem = 0, mcomem = 0;
  // Widened before the 1 is added, so the largest 32-bit column count does not overflow.
  const int64_t mmlist = static_cast<int64_t>(c.xmncol) + 1;
  if (c.doeqmd) {
    // The text share is (6 + M) characters for each column, the same factor that xmncolmem uses
    // below; each character is charged at t1, the cost of a whole row.
    cv = static_cast<float>(cv + (5 * C + (M + 1) * C) * t1);
    iv = static_cast<float>(iv + 2 * C + 1 + 4 * (C + 1));
    rv = static_cast<float>(rv + 4 * C + (M + 1) * W + 2 * P);
    xmnrowmem = static_cast<float>((M + 1) * r * W + i);
    xmncolmem = static_cast<float>((2 * i + 3 * r + (6 + M) * t1) * C + 1);
    mmlistmem = static_cast<float>(4 * (C + 1) * i);
    mcomem = static_cast<float>(P * (3 * i + r));
  }

  // Simulation arrays.
  float mmshkmem = 0, xbncolmem = 0, xbncolmem8 = 0, levresmem = 0;
  // These fixed work-array counts stand unless a simulation run replaces them below with counts
  // that depend on the number of rows.
  double lui = 26, lur = 5;
  int64_t mmshkuse = 0, dvnfgause = 0, dimmvuse = 0, dlevresuse = 0;
  if (pgdsim || c.doshck) {
    rv = static_cast<float>(rv + ((C - W) + P + 1));
    mmshkmem = static_cast<float>(((C - W) + P + 1) * r);
    // The same count as in the real arithmetic above, kept as an integer for the report. With 1000
    // columns, 400 rows and 50 components it is 1000 - 400 + 50 + 1 = 651.
    mmshkuse = (static_cast<int64_t>(c.xmncol) - c.xmnrow) + c.xmcomp + 1;
    if (pgdsim) rv = static_cast<float>(rv + U);
    rv = static_cast<float>(rv + S + 2 * B + c.newterr_dim + (M + 1) * B * c.nmstsl);
    // With M = 3, B = 1000 and nmstsl = 2 this is 4 * 1000 * 2 = 8000 reals, or 32,000 bytes at 4
    // bytes each.
    mzmemwf.mstsolmem = static_cast<float>((M + 1) * B * c.nmstsl * r);
    xbncolmem = static_cast<float>(2 * B * r);
    // Used only in the printed comparison; it enters no total.
    xbncolmem8 = static_cast<float>((((M + 1) * 4 + 13) * r + 28 + 2 * i) * B);
    // The monitoring arrays have one entry per B when nsint is above 1 or autacc is on, and
    // otherwise a single entry, so their sizes below never drop to zero through the switch itself.
    const double mon = (c.nsint > 1 || c.autacc) ? B : 1;
    mzmemwf.vnfgamem = static_cast<float>(t6 * mon);
    cv = static_cast<float>(cv + t6 * mon);
    rv = static_cast<float>(rv + 4 * mon);
    iv = static_cast<float>(iv + mon);
    cv = static_cast<float>(cv + t1 * mon);
    mzmemwf.dimmvmem = static_cast<float>(4 * mon * r + mon * i + t1 * mon);
    dvnfgause = dimmvuse = static_cast<int64_t>(mon);
    const double l = pgdsim ? B : 1;
    rv = static_cast<float>(rv + l);
    levresmem = static_cast<float>(l * r);
    dlevresuse = static_cast<int64_t>(l);
    // Number of solution columns of length B. With M = 3, gragg and midpt need 6 and other methods
    // need 2.
    const double f = two_step_method() ? M + 3 : 2;
    rv = static_cast<float>(rv + B * f);
    mzmemwf.sol1mem = static_cast<float>(B * f * r);
    if (pgdsim) {
      if (two_step_method()) rv = static_cast<float>(rv + static_cast<double>(c.xrcow));
      // Replaces the fixed counts. For W = 100 this gives 1907 integers and 1100 reals, or 1300
      // reals when scaleq adds its two further vectors.
      lui = 19 * W + 7;
      lur = 11 * W;
      if (c.scaleq) lur += 2 * W;
    }
  } else {
    // Still needed without a simulation because simwkmem below includes it; rv is not raised in
    // this branch.
    xbncolmem = static_cast<float>(2 * B * r);
  }

  const float mmlvalmem = static_cast<float>(4 * T * r);
  const float simwkmem = static_cast<float>(C * (i + 5 + 4 * r) + xbncolmem + mmlvalmem);
  const float sim1mem = static_cast<float>(lui * i + lur * r);
  // Brings the three running counts together in bytes. The LU work counts lui and lur and the four
  // real arrays of length T join here, as they were not added to rv or iv before.
  mzmemwf.tmem1 = static_cast<float>(cv + (lui + iv) * i + (rv + lur + 4 * T) * r);

  mzmemwf.coeffmem = static_cast<float>(r * kvinc4.tprcmdouble + i * kvinc4.tpicmdouble);
  mzmemwf.updatedcoeffmem = pgdsim ? static_cast<float>(U * r) : 0.0f;
  // From here the parts build on each other: formulasmem goes into updatemem, and that into the
  // unshareable remainder, so the order of these assignments matters.
  mzmemwf.formulasmem = mzmemwf.updatedcoeffmem + mzmemwf.coeffmem;
  mzmemwf.variablesmem = static_cast<float>(r * S);
  mzmemwf.updatemem = mzmemwf.formulasmem + mzmemwf.variablesmem;
  mzmemwf.lusolvememexcmmnz = sim1mem + mzmemwf.mstsolmem;
  mzmemwf.backsolvemem =
      mzmemwf.coeffmem + mzmemwf.variablesmem + mzmemwf.dimmvmem + mzmemwf.sol1mem + mzmemwf.mstsolmem;
  mzmemwf.extrapmem = mzmemwf.mstsolmem + mzmemwf.dimmvmem + mzmemwf.vnfgamem;
  mzmemwf.submatricesmem = mcomem;
  // What is left of tmem1 once the separately tracked parts are taken out. updatemem already
  // contains the coefficients, updated coefficients and variables, so those are not subtracted
  // again by name.
  mzmemwf.unshareablemzmem1 = mzmemwf.tmem1 - mzmemwf.updatemem -
                              (mzmemwf.mstsolmem + mzmemwf.dimmvmem + mzmemwf.vnfgamem + mzmemwf.sol1mem) -
                              (sim1mem + simwkmem) - mcomem;

  // The sizes are all stored by now; the debug switch decides only whether they are printed, and
  // mztmem gets the same figures either way.
  if (!mzdebg::debg[mzdebg::memory_details]) return;
  const auto mb = [](float bytes) { return re(bytes_to_mb(bytes)); };
  qd_to_out('t', 0,
            "\\\\n Memory required for coefficient and sim-related\\\\n  arrays (MZMEM1 part) in this program will "
            "be\\\\n   approximately ",
            report_figure(bytes_to_mb(mzmemwf.tmem1), errmes), " MB (megabytes).");
  qd_to_out('t', 0, "  [This includes ", mb(mzmemwf.coeffmem), " MB for the Coefficients and\\\\n   ",
            mb(mzmemwf.updatedcoeffmem), " MB for the Updated Coefficients.]");
  if (pgdsim) {
    // For caller "mz" the line reports two copies of the variables; the stored variablesmem stays
    // at one.
    const float vars = caller == "mz" ? static_cast<float>(2 * r * S) : static_cast<float>(r * S);
    qd_to_out('t', 0, "  [It also includes ", mb(vars), " MB for the Variables.]");
  }
  if (c.doeq) qd_to_out('t', 0, "  [This does NOT include memory related to MMNZ,MMNZ1.]");
  qd_to_out('t', 0, "  [Some of the associated arrays may not have been allocated memory at this\\\\n   point.]");
  if (c.doeqmd) {
    qd_to_out('t', 0, "\\\\n  [XMNROWMEM=", mb(xmnrowmem), " MB (MMNROW=", i32(c.xmnrow), ").]");
    qd_to_out('t', 0, "  [XMNCOLMEM=", mb(xmncolmem), " MB (MMNCOL=", i32(c.xmncol), ").]");
    qd_to_out('t', 0, "  [MMLISTMEM=", mb(mmlistmem), " MB (MMLIST=", i32(mmlist), ").]");
    qd_to_out('t', 0, "  [MCOMEM=", mb(mcomem), " MB (MMCOMP=", i32(c.xmcomp), ").]");
  }
  if (pgdsim || c.doshck) {
    qd_to_out('t', 0, "  [XBNCOLMEM=", mb(xbncolmem), " MB (MBNCOL=", i32(c.xbncol), ").]");
    qd_to_out('t', 0, "  [XBNCOLMEM was ", mb(xbncolmem8), " MB for Release 8.0.]");
    qd_to_out('t', 0, "  [MMSHKMEM=", mb(mmshkmem), " MB (MMSHKUSE=", i32(mmshkuse), ").]");
    qd_to_out('t', 0, "  [DIMMVMEM=", mb(mzmemwf.dimmvmem), " MB (DIMMVUSE=", i32(dimmvuse), ").]");
    qd_to_out('t', 0, "  [VNFGAMEM=", mb(mzmemwf.vnfgamem), " MB (DVNFGAUSE=", i32(dvnfgause), ").]");
    qd_to_out('t', 0, "  [LEVRESMEM is ", mb(levresmem), " MB (DLEVRESUSE=", i32(dlevresuse), ").]");
    qd_to_out('t', 0, "  [SOL1MEM is ", mb(mzmemwf.sol1mem), " MB (MBNCOL=", i32(c.xbncol), ").]");
    qd_to_out('t', 0, "  [MSTSOLMEM is ", mb(mzmemwf.mstsolmem), " MB (MBNCOL=", i32(c.xbncol), ").]");
    qd_to_out('t', 0, "  [MMLVALMEM is ", mb(mmlvalmem), " MB (TLVAL=", i32(c.tlval), ").]");
    qd_to_out('t', 0, "  [SIMWKMEM is ", mb(simwkmem), " MB.]");
  }
  qd_to_out('t', 0, "  [FormulasMem is ", mb(mzmemwf.formulasmem), " MB, LUSolveMemExcMMNZ is ",
            mb(mzmemwf.lusolvememexcmmnz), " MB.]");
  qd_to_out('t', 0, "  [BacksolveMem is ", mb(mzmemwf.backsolvemem), " MB, UpdateMem is ", mb(mzmemwf.updatemem),
            " MB.]");
  qd_to_out('t', 0, "  [ExtrapMem is ", mb(mzmemwf.extrapmem), " MB, UnShareableMZMem1 is ",
            mb(mzmemwf.unshareablemzmem1), " MB.]");
  qd_to_out('t', 0, "  [SubmatricesMem is ", mb(mzmemwf.submatricesmem), " MB, Sim1Mem is ", mb(sim1mem), " MB.]");
}

// Estimates the bytes of the model tables as weighted counts: each weight is the number of
// integers, characters or reals that one item of that kind takes. Only tmem2 is stored, for mztmem
// to add. A column added to or removed from a table means changing the matching weight.
void mzmem2(std::string_view caller, const mzmem2_counts& c, std::string& errmes) {
  static constexpr std::string_view rname = "MZMEM2";
  qd_callinfo::trace_scope trace(rname);
  qd_arith::runtime_fp_scope fp_scope;
  check_caller(rname, caller, errmes);
  float rf = 0, if_ = 0;
  bytes_per_value(rf, if_, errmes);
  const int64_t r = static_cast<int64_t>(rf), i = static_cast<int64_t>(if_);
  // 64-bit counts: a large model's tables need more than 2**31 bytes without wrapping.
  int64_t im = 16 * c.numcs + c.tcsmvc + c.xnumig + c.xcsrig + 8 * c.xnumst + 4 * c.xnumss + c.ncsstn +
               c.xnumwr + 10 * c.numrd + 2 * c.xnumfl;
  int64_t cm = 1231 * c.xnumfl + 96 * c.numcs + 3 * c.xnumig + 104 * c.xnumst + 4 * c.xnumwr + 72 * c.numrd;
  if (c.doeq) {
    im += 14 * c.numvc + c.nvcstn + 4 * c.numeq + c.neqstn + 7 * c.numcvc;
    cm += 31 * c.numcvc + 102 * c.numeq + 114 * c.numvc;
  }
  if (c.pgdsim) {
    cm += 29 * c.numbvc;
    im += 3 * c.numbvc + c.xcvcsn + c.xbvcsn;
  }
  int64_t rm = 0;
  if (caller == "kv") {
    // Equal to (dmmtog + 1) * mxkvrs reals; other callers leave rm at zero.
    rm = c.dmmtog * c.mxkvrs + c.mxkvrs;
    im += (c.mxkvlg + c.mxkvis) * c.dmmtog + c.mxkvin + c.mxkvic;
    cm += 2 * c.mxkvop;
  }
  // Summed exactly in 64-bit integers, with characters at one byte each, and rounded to a 32-bit
  // real only when stored.
  const int64_t total = im * i + rm * r + cm;
  mzmemwf.tmem2 = static_cast<float>(total);

  if (!mzdebg::debg[mzdebg::memory_details]) return;
  // The unit changes at a million bytes and not at 2**20: 999,999 bytes print as about 976.56 KB,
  // and 1,000,000 bytes as about 0.95 MB.
  const bool in_kb = mzmemwf.tmem2 <= 999999.0f;
  const float shown = in_kb ? bytes_to_kb(mzmemwf.tmem2) : bytes_to_mb(mzmemwf.tmem2);
  qd_to_out('t', 0,
            "\\\\n Memory required for arrays whose size is \\\\n   determined by the MERIX file and condensation\\\\n  (the MZMEM2 part) in this program will be approximately ",
            report_figure(shown, errmes), in_kb ? " KB (kilobytes)." : " MB (megabytes).");
  if (c.doeq) qd_to_out('t', 0, "  [This does NOT include memory related to MMNZ,MMNZ1.]");
  qd_to_out('t', 0, "  [Some of the associated arrays may not have been allocated memory at this\\\\n   point.]");
}

// Loads the largest sizes seen so far into the counts before mztmem runs. mztmem then raises the
// three MMNZ maxima and put_largest_sizes carries them back, so a peak survives from one call to
// the next.
void take_largest_sizes(mztmem_counts& c, const mznzbg_t& largest) {
  c.mmnzbig = largest.mmnzbig;
  c.mmnz1big = largest.mmnz1big;
  c.mmnz2big = largest.mmnz2big;
  c.lhsnzbig = largest.lhsnzbig;
  c.luworkbig = largest.luworkbig;
}

// lhsnzbig and luworkbig are left out because mztmem only reads them; there is nothing new to
// carry back.
void put_largest_sizes(const mztmem_counts& c, mznzbg_t& largest) {
  largest.mmnzbig = c.mmnzbig;
  largest.mmnz1big = c.mmnz1big;
  largest.mmnz2big = c.mmnz2big;
}

// Combines the parts left in mzmemwf by mzmem1 and mzmem2 with the LU sizes in c, so both must
// have run for the same model first. It works out one total with separate arrays and one with
// arrays sharing storage through work files, reports the one that applies and records the peak.
void mztmem(mztmem_counts& c, std::string& errmes) {
  static constexpr std::string_view rname = "MZTMEM";
  qd_callinfo::trace_scope trace(rname);
  qd_arith::runtime_fp_scope fp_scope;
  // The maxima are raised before they are used below, so the current sizes are always covered by
  // them.
  c.mmnzbig = std::max(c.mmnzbig, c.mmnz);
  c.mmnz1big = std::max(c.mmnz1big, c.mmnz1);
  c.mmnz2big = std::max(c.mmnz2big, c.mmnz2);
  std::string pending;
  // A message starting with 'E' means the report is being made while an error is on its way out.
  // The text is set aside and blanked, keeping its length, because the calls below use errmes
  // themselves; it is put back at the end.
  const bool error_pending = !errmes.empty() && errmes[0] == 'E';
  if (error_pending) {
    pending = errmes;
    errmes.assign(errmes.size(), ' ');
  }
  float r = 0, i = 0;
  bytes_per_value(r, i, errmes);
  // Megabytes per value, so that the products below are in megabytes from the start.
  const float rb = r * 9.5367431640625e-07f, ib = i * 9.5367431640625e-07f;
  const bool nzshm = mzmemwf.nzshm;
  // With nzshm the estimate has to cover the largest sizes met in the run; without it, the sizes
  // in use now.
  const int32_t n = nzshm ? c.mmnzbig : c.mmnz, n1 = nzshm ? c.mmnz1big : c.mmnz1,
                n2 = nzshm ? c.mmnz2big : c.mmnz2;

  // One real and one integer array go with n1 and n2, and a further integer array with n. The two
  // integer counts are added in 64 bits: 1,500,000,000 each would overflow 32.
  const float mmnz_noshare = static_cast<float>(n1) * rb + static_cast<float>(static_cast<int64_t>(n2) + n) * ib;
  float ma48a = 0, ma48b = 0, mmnz_ifshare = mmnz_noshare;
  if (c.use48) {
    ma48a = mmnz_noshare;
    ma48b = static_cast<float>(n) * rb + static_cast<float>(static_cast<int64_t>(n1) + c.lhsnzbig) * ib;
    // The two MA48 stages do not need their arrays together when sharing, so the larger one
    // decides. With all three sizes at 1,000,000, lhsnzbig at 500,000 and 4-byte values, the
    // stages take about 11.4 and 9.5 MB, and 11.4 is used.
    mmnz_ifshare = std::max(ma48a, ma48b);
  }
  // The LU memory outside MMNZ: the driver's vectors, the LU routines' own work arrays and
  // the pivot sequences kept for the next analysis.
  const float lu_outside = bytes_to_mb(mzmemwf.lusolvememexcmmnz) + bytes_to_mb(static_cast<double>(c.luworkbig)) +
                           bytes_to_mb(kept_pivot_bytes());
  const float lusolve_noshare = mmnz_noshare + lu_outside;
  const float lusolve_ifshare = mmnz_ifshare + lu_outside;
  const float lusolve_use = nzshm ? lusolve_ifshare : lusolve_noshare;

  // Sharing counts only if every group of arrays the run uses is shared; one switch that is off
  // makes the report fall back to the unshared total. The switches for solution and monitoring
  // arrays are asked only in runs that have those arrays.
  bool domemshare = nzshm && mzmemwf.csshm;
  if (c.pgdsim) domemshare = domemshare && mzmemwf.usesol1wk && mzmemwf.usemstsolwk;
  if (c.autacc || c.nsint > 1) domemshare = domemshare && mzmemwf.usemvwk && mzmemwf.usefgawk;

  const auto mb = [](float bytes) { return bytes_to_mb(bytes); };
  float tmem_noshare = 0, mzmem1_ifshare = 0;
  if (c.pgdsim) {
    tmem_noshare = (mb(mzmemwf.tmem2) + mb(mzmemwf.unshareablemzmem1) + mb(mzmemwf.coeffmem) +
                    mb(mzmemwf.updatedcoeffmem) + mb(mzmemwf.variablesmem) + mb(mzmemwf.dimmvmem) +
                    mb(mzmemwf.vnfgamem) + mb(mzmemwf.sol1mem) + mb(mzmemwf.mstsolmem)) +
                   lusolve_noshare;
    const float shareable =
        std::max({mb(mzmemwf.formulasmem), mb(mzmemwf.backsolvemem), mb(mzmemwf.updatemem), mb(mzmemwf.extrapmem)});
    // Under sharing the LU solve and the other phases take turns in the same storage, so only the
    // largest is charged. With 300 MB for LU, 120, 200, 150 and 90 for the others and 50
    // unshareable, the result is 350.
    mzmem1_ifshare = std::max(lusolve_ifshare, shareable) + mb(mzmemwf.unshareablemzmem1);
  } else if (c.svef) {
    tmem_noshare = (mb(mzmemwf.tmem2) + mb(mzmemwf.unshareablemzmem1) + mb(mzmemwf.coeffmem) + mb(mzmemwf.dimmvmem) +
                    mb(mzmemwf.vnfgamem) + mb(mzmemwf.sol1mem) + mb(mzmemwf.mstsolmem)) +
                   lusolve_noshare;
    // Without a simulation the formulas are the only phase that is weighed against the LU solve.
    mzmem1_ifshare = std::max(lusolve_ifshare, mb(mzmemwf.formulasmem)) + mb(mzmemwf.unshareablemzmem1);
  } else {
    // With neither a simulation nor svef, no LU memory enters the total.
    tmem_noshare = mb(mzmemwf.unshareablemzmem1) + mb(mzmemwf.tmem2) + mb(mzmemwf.coeffmem);
    mzmem1_ifshare = 0;
  }
  // What the run holds beside the arrays above, in memory whether or not it is shared
  // through work files: the steps' own copies of the solution columns and the buffers of
  // the files written behind the run.
  const float held_beside =
      mb(static_cast<float>(mzmemwf.stepsmembig)) + mb(static_cast<float>(unit_io::behind_buffer_bytes()));
  // Added to both totals, so the figures with and without sharing stay comparable.
  tmem_noshare += held_beside;
  const float tmem_ifshare = mb(mzmemwf.tmem2) + mzmem1_ifshare + held_beside;
  const float tmem_use = domemshare ? tmem_ifshare : tmem_noshare;
  // Records the figure that is reported, not the alternative, and does so before any printing.
  most_memory.mb = std::max(most_memory.mb, tmem_use);

  qd_to_out('t', 0,
            nzshm ? "\\\\n Total memory estimate for all arrays is approximately "
                  : "\\\\n Total memory currently used for all arrays is approximately ",
            report_figure(tmem_use, errmes), " megabytes.");
  if (c.pgdsim || c.svef) {
    if (n == 1 && n1 == 1 && n2 == 1)
      qd_to_out('t', 0, " [This does NOT include memory related to MMNZ, MMNZ1 and MMNZ2. The\\\\n  associated arrays are not allocated.]");
    else
      qd_to_out('t', 0, " [This includes memory relating to current values: \\\\b   MMNZ=", i32(n), ", MMNZ1=",
                i32(n1), " and MMNZ2=", i32(n2), ".]");
  }
  qd_to_out('t', 0, " [Add about 5-10 megabytes for the memory used by the code.]");
  if (domemshare)
    qd_to_out('t', 0, " [If memory sharing was not being used, this would be approx ",
              report_figure(tmem_noshare, errmes), " megabytes.]");
  // The breakdown is also printed when an error is pending, even with the debug switch off.
  if (mzdebg::debg[mzdebg::memory_details] || error_pending) {
    qd_to_out('t', 0, " [FormulasMem=", re(mb(mzmemwf.formulasmem)), " MB, LUSolveMemExcMMNZ=", re(lu_outside),
              " MB.]");
    qd_to_out('t', 0, " [BacksolveMem=", re(mb(mzmemwf.backsolvemem)), " MB, UpdateMem=", re(mb(mzmemwf.updatemem)),
              " MB.]");
    qd_to_out('t', 0, " [ExtrapMem=", re(mb(mzmemwf.extrapmem)), " MB.]");
    if (c.use48) qd_to_out('t', 0, " [LHSNZBIG=", i32(c.lhsnzbig), ".]");
    qd_to_out('t', 0, " In megabytes, LUSolveMemUse_RMB = ", re(lusolve_use));
    qd_to_out('t', 0, " In megabytes, TmemUseIfShare_RMB = ", re(tmem_ifshare));
    qd_to_out('t', 0, " In megabytes, MZMem1UseIfShare_RMB= ", re(mzmem1_ifshare));
    if (c.use48) {
      qd_to_out('t', 0, " In megabytes, LUSolveMemUseIfShare_RMB = ", re(lusolve_ifshare),
                ",\\\\n               LUSolveMemUseNoShare_RMB = ", re(lusolve_noshare));
      qd_to_out('t', 0, " In megabytes, MA48AMMNZMemUseIfShare_RMB= ", re(ma48a),
                "\\\\n               MA48BMMNZMemUseIfShare_RMB= ", re(ma48b));
      qd_to_out('t', 0, " In megabytes, MMNZMemUseIfShare_RMB = ", re(mmnz_ifshare),
                ",\\\\n               MMNZMemUseNoShare_RMB = ", re(mmnz_noshare), "\\\\n");
    }
    if (domemshare) {
      // The work files are taken as the sum of what is written to them plus a tenth: 100 MB of
      // MMNZ arrays and 50 MB of the others give 165. Totals of 0.1 MB or less are not printed.
      const float work = 1.1f * (mmnz_ifshare + mb(mzmemwf.vnfgamem + mzmemwf.dimmvmem + mzmemwf.sol1mem +
                                                   mzmemwf.mstsolmem + mzmemwf.coeffmem));
      if (work > 0.1f)
        qd_to_out('t', 0, " [Total size of work files used to share memory is about ",
                  fortran_format::write_real(work, "F10.1", 4), " MB.]");
    }
  }

  // Must run before the next line, which prints the two figures it stores.
  csucmemalloc(errmes);
  qd_to_out('t', 0, " [Total memory currently allocated for Coefficients and Updated\\\\n  Coefficients is about ",
            fortran_format::write_real(mb(mzmemwf.coeffmemalloc), "F10.1", 4), " and ",
            fortran_format::write_real(mb(mzmemwf.updatedcoeffmemalloc), "F10.1", 4), " MB respectively.]");
  // Hands the original error back to the caller in place of whatever the calls above left in
  // errmes.
  if (error_pending) errmes = pending;
}

// Writes a size as a whole number with an optional "thousand" or "million", cut down and not
// rounded: 9,999,999 becomes "9999 thousand" and 25,000,000 becomes "25 million". The incoming
// length of outputstring is the field width, and an empty string means that any length will do.
void qdrpsize(float inputreal, std::string& outputstring, std::string& errmes) {
  static constexpr std::string_view rname = "QDRPSIZE";
  qd_callinfo::trace_scope trace(rname);
  qd_arith::runtime_fp_scope fp_scope;
  if (!(inputreal >= 0.0f)) {  // a NaN is refused as well
    errmes = "E-Expect InputReal to be positive";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  float scaled = inputreal;
  std::string_view word;
  // Values below 10000 are written in full without a word, so a scaled "thousand" figure is at
  // least 10.
  if (inputreal >= 10000.0f) {
    if (inputreal < 10000000.0f) {
      scaled = inputreal / 1000.0f;
      word = "thousand";
    } else {
      scaled = inputreal / 1000000.0f;
      word = "million";
    }
  }
  // Counts beyond the 64-bit range (or infinite) cannot be written in any field.
  const int64_t whole = scaled < 9.0e18f ? static_cast<int64_t>(std::trunc(scaled)) : -1;
  std::string digits(20, ' ');
  int32_t len = 0;
  if (whole >= 0) qdpi8tc(whole, false, digits, len, errmes);
  std::string text = digits.substr(0, static_cast<size_t>(len));
  if (!word.empty()) text += " " + std::string(word);
  // A plain number must leave at least one blank in the field, while a text with a word may fill
  // it: a field of 4 takes "999" but not "9999", and "12 thousand" fits a field of exactly 11.
  const bool fits = whole >= 0 && (outputstring.empty() ||
                                   (word.empty() ? text.size() < outputstring.size()
                                                 : text.size() <= outputstring.size()));
  if (!fits) {
    errmes = "E-OutputString too short";
    termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
  }
  // An empty string takes the text as it is; any other keeps its length, with blanks after the
  // text. The fit test above keeps the subtraction from going below zero.
  if (outputstring.empty()) outputstring = text;
  else outputstring = text + std::string(outputstring.size() - text.size(), ' ');
}

}  // namespace model_tables
