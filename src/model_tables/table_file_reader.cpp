#include "model_tables/table_file_reader.h"

#include <stdexcept>

#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qdrcon.h"
#include "core/termination.h"
#include "header_array/classic_reads.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/kvcomp.h"
#include "model_tables/kvinc1_alloc.h"
#include "command_file/kvinc1.h"
#include "model_tables/kvinc5_alloc.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/table_file_reads.h"
#include "model_tables/wnmzcom1.h"

namespace {

using table_file_reads::check_count;
using table_file_reads::inconsistent;
using table_file_reads::read_rows;

// Most arguments a coefficient may have.
constexpr int32_t max_coefficient_arguments = 7;

std::string trimmed(std::string_view s) { return std::string(fixed_field::rtrim(s)); }

// The header-array echo is off while the tables are read, then back as it was.
class echo_off {
 public:
  explicit echo_off(std::string& errmes) : errmes_(errmes) {
    qdeha(saved_, errmes_);
    qdseha("off", errmes_);
  }
  ~echo_off() {
    std::string e(70, ' ');
    qdseha(trimmed(saved_), e);
  }
  echo_off(const echo_off&) = delete;
  echo_off& operator=(const echo_off&) = delete;

 private:
  std::string& errmes_;
  std::string saved_ = std::string(5, ' ');
};

// A joined argument-set list: the counts per row are checked (0..maxargs each, their
// total within the list's filled entries, which must fit its capacity), then the start
// of each row is formed, 1 for the first row.
template <class Counts, class Starts>
void derive_starts(std::string_view rname, std::string_view what, int32_t rows, const Counts& counts,
                   int32_t maxargs, int32_t filled, int32_t capacity, Starts& starts, std::string& errmes) {
  check_count(rname, "the number of " + std::string(what) + " list entries", filled, capacity, errmes);
  int64_t total = 0;
  for (int32_t i = 1; i <= rows; ++i) {
    const int32_t n = counts(i);
    if (n < 0 || (maxargs > 0 && n > maxargs))
      inconsistent(rname,
                   std::string(what) + " " + std::to_string(i) + " has " + std::to_string(n) +
                       " arguments; between 0 and " + std::to_string(maxargs) + " are allowed.",
                   errmes);
    total += n;
  }
  if (total > filled)
    inconsistent(rname,
                 "the " + std::string(what) + " arguments total " + std::to_string(total) + ", more than the " +
                     std::to_string(filled) + " entries of their list.",
                 errmes);
  check_count(rname, "the number of " + std::string(what) + " rows", rows, starts.size(), errmes);
  int32_t p = 1;
  for (int32_t i = 1; i <= rows; ++i) {
    starts(i) = p;
    p += counts(i);
  }
}

void read_statement_groups(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  read_rows(rname, unit, "IGTP", t.igtp, t.numig, errmes);
  read_rows(rname, unit, "IGLN", t.iglno, t.numig, errmes);
  read_rows(rname, unit, "IGCN", t.igcno, t.numig, errmes);
  read_rows(rname, unit, "NCSR", t.ncsrig, t.numig, errmes);
  read_rows(rname, unit, "CSRI", t.csrig, t.tcsrig, errmes);
  read_rows(rname, unit, "IGPS", t.igpostsim, t.numig, errmes);
  read_rows(rname, unit, "IGTN", t.igtbn, t.numig, errmes);
}

void read_formulas(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  read_rows(rname, unit, "FMHR", t.fmhasras, t.numfm, errmes);
  read_rows(rname, unit, "FSLM", t.fmsizelhsmapinfo, t.numfm, errmes);
  wnmzcom1::size_fmlhsmapinfo(rname, errmes);
  read_rows(rname, unit, "FMLM", t.fmlhsmapinfo, t.topfmlhsmapinfo, errmes);
  read_rows(rname, unit, "FMIN", t.fminit, t.numfm, errmes);
  read_rows(rname, unit, "FMLC", t.fmlscn, t.numfm, errmes);
  read_rows(rname, unit, "FMTP", t.fmtp, t.numfm, errmes);
  read_rows(rname, unit, "FMRA", t.fmhasrandom, t.numfm, errmes);
}

void read_loops(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = table_file_reads::read_int(unit, "NMLP", errmes);
  const int32_t cap = static_cast<int32_t>(t.loopigarray.size());
  check_count(rname, "the number of loop statements (NMLP)", n, cap, errmes);
  t.numloopig = n;
  const auto ints = [&](std::string_view h) { return table_file_reads::read_ints(unit, h, n, errmes); };
  const auto igno = ints("LPIG"), index = ints("LPIN"), set = ints("LPSN"), matching = ints("LPMI");
  const auto be = table_file_reads::read_texts(unit, "LPBE", n, 1, errmes);
  const auto name = table_file_reads::read_texts(unit, "LPNM", n, 32, errmes);
  const auto level = ints("LPLV");
  for (int32_t i = 0; i < n; ++i) {
    auto& e = t.loopigarray[static_cast<size_t>(i)];
    e.igno = igno[static_cast<size_t>(i)];
    e.indexnumber = index[static_cast<size_t>(i)];
    e.setnumber = set[static_cast<size_t>(i)];
    e.matchingigno = matching[static_cast<size_t>(i)];
    e.beginendtype = be[static_cast<size_t>(i)][0];
    fixed_field::assign(e.loopname, name[static_cast<size_t>(i)]);
    e.looplevel = level[static_cast<size_t>(i)];
    e.loopvalue = -1;
  }
  axs_splitting::assign_loop_axs_files(n);
}

void read_coefficients(int32_t unit, int32_t& numucs, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  auto& k1 = kvinc1;
  const int32_t n = t.numcs;
  read_rows(rname, unit, "CSNM", t.csnam, n, errmes);
  read_rows(rname, unit, "CNIN", t.csnind, n, errmes);
  derive_starts(rname, "coefficient", n, t.csnind, max_coefficient_arguments, t.ncsstn, k1.dcsstn, t.csstnp,
                errmes);
  read_rows(rname, unit, "CSTN", t.csstn, t.ncsstn, errmes);
  table_file_reads::read_yn(rname, unit, "CSOW", t.csow, n, "E-Unexpected CSOW", errmes);
  read_rows(rname, unit, "CSSM", t.cssmch, n, errmes);
  read_rows(rname, unit, "CSTP", t.cstp, n, errmes);
  read_rows(rname, unit, "CSAS", t.csas, n, errmes);
  read_rows(rname, unit, "CSVT", t.csvpqtype, n, errmes);
  read_rows(rname, unit, "CSCL", t.cschlen, n, errmes);
  read_rows(rname, unit, "CSNU", t.csnud, n, errmes);
  read_rows(rname, unit, "CSMD", t.csmpdm, n, errmes);
  read_rows(rname, unit, "CSMC", t.csmpcd, n, errmes);
  read_rows(rname, unit, "CSIU", t.csiufm, n, errmes);
  read_rows(rname, unit, "CSDI", t.csdif, n, errmes);
  read_rows(rname, unit, "CSLB", t.cslb, n, errmes);
  read_rows(rname, unit, "CSRP", t.csvrp, n, errmes);
  auto& rr = wnmzcom1::tables;
  rr.tpcsvr = table_file_reads::read_int(unit, "TPCR", errmes);
  read_rows(rname, unit, "CSRT", rr.csvrst, rr.tpcsvr, errmes);
  numucs = table_file_reads::read_int(unit, "NUCS", errmes);
  read_rows(rname, unit, "CSPI", t.cspostsim, n, errmes);
  read_rows(rname, unit, "CSMT", t.csmptp, n, errmes);
}

void read_sets(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numst;
  if (n > 0) {
    read_rows(rname, unit, "STNM", t.stnam, n, errmes);
    read_rows(rname, unit, "SZUB", t.stszub, n, errmes);
    read_rows(rname, unit, "ELAD", t.stadd, n, errmes);
    read_rows(rname, unit, "STLB", t.stlb, n, errmes);
    read_rows(rname, unit, "STEH", t.stelhd, n, errmes);
    read_rows(rname, unit, "STEF", t.stelfn, n, errmes);
    read_rows(rname, unit, "ELST", t.stelst, n, errmes);
    read_rows(rname, unit, "STTP", t.sttp, n, errmes);
    read_rows(rname, unit, "STIS", t.stiscn, n, errmes);
    read_rows(rname, unit, "STIE", t.stiecn, n, errmes);
    read_rows(rname, unit, "STSI", t.stisin, n, errmes);
    read_rows(rname, unit, "STEI", t.stiein, n, errmes);
    read_rows(rname, unit, "STTM", t.stistm, n, errmes);
    read_rows(rname, unit, "STZC", t.stszcn, n, errmes);
    read_rows(rname, unit, "STZS", t.stszst, n, errmes);
    read_rows(rname, unit, "STPS", t.stpostsim, n, errmes);
  }
  // The rows reserved above the model's sets are not post-simulation sets yet.
  for (int64_t i = std::max(n, 0) + 1; i <= t.stpostsim.size(); ++i) t.stpostsim.set(i, "?");
}

void read_subsets(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numss;
  read_rows(rname, unit, "SSLS", t.ssltsn, n, errmes);
  read_rows(rname, unit, "SSBS", t.ssbgsn, n, errmes);
  read_rows(rname, unit, "SSEF", t.ssenfn, n, errmes);
  read_rows(rname, unit, "SSEH", t.ssenhd, n, errmes);
  read_rows(rname, unit, "SSPS", t.sspostsim, n, errmes);
  read_rows(rname, unit, "SSTP", t.sstp, n, errmes);
  for (int64_t i = n + 1; i <= t.sspostsim.size(); ++i) {
    t.sspostsim.set(i, "?");
    t.ssenhd.set(i, "    ");
    t.ssenfn(i) = 0;
  }
}

void read_files(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numfl;
  if (n > 0) {
    table_file_reads::read_y(rname, unit, "FLSM", t.flsm, n, errmes);
    read_rows(rname, unit, "FLTP", t.fltyp, n, errmes);
    read_rows(rname, unit, "FLST", t.flstat, n, errmes);
    read_rows(rname, unit, "FLFM", t.flfm, n, errmes);
    read_rows(rname, unit, "FLLN", t.fllnam, n, errmes);
    read_rows(rname, unit, "FLAN", t.flanam, n, errmes);
    read_rows(rname, unit, "FLTO", t.fltoo, n, errmes);
    read_rows(rname, unit, "FLSP", t.flspsp, n, errmes);
  }
  read_rows(rname, unit, "FLUS", t.fludst, static_cast<int64_t>(n) + 1, errmes);
}

void read_reads(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numrd;
  read_rows(rname, unit, "RDFN", t.rdfln, n, errmes);
  read_rows(rname, unit, "RDAG", t.rdarg, n, errmes);
  read_rows(rname, unit, "RDEI", t.rdseteltisin, n, errmes);
  read_rows(rname, unit, "RDIN", t.rdinit, n, errmes);
  read_rows(rname, unit, "RDHD", t.rdhd, n, errmes);
  read_rows(rname, unit, "RDTP", t.rdtp, n, errmes);
  read_rows(rname, unit, "RDLN", t.rdlnm, n, errmes);
  read_rows(rname, unit, "RDIH", t.rdifheaderexists, n, errmes);
  if (t.numig > 0) wnmzcom1::derive_rdcsn(rname, t.numig, t.igtp, t.ncsrig, t.csrig, t.tcsrig, t, errmes);
}

void read_transfers(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numtr;
  read_rows(rname, unit, "TRF1", t.trfln1, n, errmes);
  read_rows(rname, unit, "TRF2", t.trfln2, n, errmes);
  read_rows(rname, unit, "TRHD", t.trhd, n, errmes);
  read_rows(rname, unit, "TRIH", t.trifheaderexists, n, errmes);
}

void read_writes(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numwr;
  read_rows(rname, unit, "WRFN", t.wrfln, n, errmes);
  read_rows(rname, unit, "WRHD", t.wrhd, n, errmes);
  read_rows(rname, unit, "WRVL", t.wrvltp, n, errmes);
  read_rows(rname, unit, "WRLN", t.wrln, n, errmes);
  read_rows(rname, unit, "WRLB", t.wrlb, n, errmes);
  read_rows(rname, unit, "WRAG", t.wrarg, n, errmes);
  read_rows(rname, unit, "WREI", t.wrseteltisin, n, errmes);
  read_rows(rname, unit, "WRCN", t.wrcsn, n, errmes);
  read_rows(rname, unit, "WRTB", t.wrtabletype, n, errmes);
  read_rows(rname, unit, "WRTN", t.numcvwritetable, n, errmes);
  wnmzcom1::derive_totcvwritetable(rname, errmes);
  if (t.totcvwritetable > 0) {
    const auto cv = table_file_reads::read_ints(unit, "WRCV", t.totcvwritetable, errmes);
    std::copy_n(cv.begin(), t.totcvwritetable, t.cvwritetable.begin());
  } else {
    // The list is read also when empty: the header must be there.
    (void)table_file_reads::read_ints(unit, "WRCV", 0, errmes);
  }
  const auto vr = table_file_reads::read_texts(unit, "WRVR", n, 1, errmes);
  for (int32_t w = 1; w <= n; ++w) wnmzcom1::wrvar_from_letter(rname, w, vr[static_cast<size_t>(w - 1)], errmes);
  read_rows(rname, unit, "WRTP", t.wrtp, n, errmes);
  read_rows(rname, unit, "WRMT", t.wrmaptp, n, errmes);
}

void read_displays(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numds;
  read_rows(rname, unit, "DSLB", t.dslb, n, errmes);
  read_rows(rname, unit, "DSAG", t.dsarg, n, errmes);
  read_rows(rname, unit, "DSEI", t.dsseteltisin, n, errmes);
  read_rows(rname, unit, "DSCN", t.dscsn, n, errmes);
}

}  // namespace

void mzrxt1(int32_t axtun, std::string_view /*caller*/, std::string& datext, bool /*pgdoeq*/, int32_t& numucs,
            std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT1";
  qd_callinfo::trace_scope trace(rname);
  echo_off echo(errmes);
  auto& t = wnmzcom1::tables;
  const std::string dtxt = table_file_reads::read_text(axtun, "DTXT", 40, errmes);
  datext = fixed_field::fit(dtxt, datext.empty() ? 40 : datext.size());
  read_statement_groups(axtun, errmes);
  read_formulas(axtun, errmes);
  read_loops(axtun, errmes);
  read_rows(rname, axtun, "INNM", kvinc5.innam, kvinc5.numin, errmes);
  if (t.numcs > 0) read_coefficients(axtun, numucs, errmes);
  read_sets(axtun, errmes);
  mzbas1::mzrdsetexpinfo(t.numst, axtun, errmes);
  mzbas1::mzasetexpstack(mzdebg::debg[211], errmes);
  read_subsets(axtun, errmes);
  read_files(axtun, errmes);
  if (t.numrd > 0) read_reads(axtun, errmes);
  if (t.numtr > 0) read_transfers(axtun, errmes);
  if (t.numwr > 0) read_writes(axtun, errmes);
  if (t.numds > 0) read_displays(axtun, errmes);
}

namespace {

void read_variables(int32_t unit, bool pgdsim, bool pgdoeq, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT2";
  auto& t = wnmzcom1::tables;
  auto& k1 = kvinc1;
  const int32_t n = t.numvc;
  read_rows(rname, unit, "VCNM", t.vcnam, n, errmes);
  read_rows(rname, unit, "VCST", t.vcstat, n, errmes);
  read_rows(rname, unit, "VNIN", t.vcnind, n, errmes);
  derive_starts(rname, "variable", n, t.vcnind, 0, t.nvcstn, t.dvcstn, t.vcstnp, errmes);
  read_rows(rname, unit, "VSTN", t.vcstn, t.nvcstn, errmes);
  read_rows(rname, unit, "VCPG", t.vcpgch, n, errmes);
  read_rows(rname, unit, "VCLB", t.vclb, n, errmes);
  read_rows(rname, unit, "NCSV", t.ncsmvc, n, errmes);
  read_rows(rname, unit, "CSMV", t.csmvc, t.tcsmvc, errmes);
  read_rows(rname, unit, "VCLV", t.vclev, n, errmes);
  read_rows(rname, unit, "VCLC", t.vclevc, n, errmes);
  read_rows(rname, unit, "VCVT", t.vcvpqtype, n, errmes);
  read_rows(rname, unit, "VCBE", t.vcbseq, n, errmes);
  wnmzcom1::derive_cvcvpqtype(rname, errmes);
  read_rows(rname, unit, "VCTP", t.vctp, n, errmes);
  read_rows(rname, unit, "VCHO", t.vchasios, n, errmes);
  if (pgdsim || pgdoeq) {
    read_rows(rname, unit, "CVTP", k1.cvctp, k1.numcvc, errmes);
    read_rows(rname, unit, "BVTP", k1.bvctp, k1.numbvc, errmes);
  }
}

void read_equations(int32_t unit, std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT2";
  auto& t = wnmzcom1::tables;
  const int32_t n = t.numeq;
  read_rows(rname, unit, "EQNM", t.eqnam, n, errmes);
  read_rows(rname, unit, "EQLB", t.eqlb, n, errmes);
  read_rows(rname, unit, "EQST", t.eqstat, n, errmes);
  read_rows(rname, unit, "ENIN", t.eqnind, n, errmes);
  derive_starts(rname, "equation", n, t.eqnind, 0, t.neqstn, t.deqstn, t.eqstnp, errmes);
  read_rows(rname, unit, "ESTN", t.eqstn, t.neqstn, errmes);
  read_rows(rname, unit, "EQPG", t.eqpgch, n, errmes);
  read_rows(rname, unit, "ENSB", t.eqnsubmat, n, errmes);
  read_rows(rname, unit, "EOIN", t.eqoccinfo, t.topeqoccinfo, errmes);
  read_rows(rname, unit, "VOIN", t.vcoccinfo, t.topvcoccinfo, errmes);
  read_rows(rname, unit, "VOSI", t.vcoccsinfo, t.topvcoccinfo, errmes);

  // The condensed equations: their names in order and their row information, -1 for now.
  int32_t nceq = 0;
  for (int32_t e = 1; e <= n; ++e)
    if (t.eqstat(e)[0] == 'c') ++nceq;
  t.numceq = nceq;
  const int32_t numcvc = std::max(kvinc1.numcvc, 0);
  model_tables::alloc_once(rname, errmes, nceq, t.ceqnam);
  model_tables::alloc_once(rname, errmes, static_cast<int64_t>(nceq) * numcvc, t.ceqrinfo);
  int32_t k = 0;
  for (int32_t e = 1; e <= n; ++e)
    if (t.eqstat(e)[0] == 'c') t.ceqnam.set(++k, t.eqnam(e));
  for (float& x : t.ceqrinfo.data()) x = -1.0f;
}

}  // namespace

void mzrxt2(int32_t axtun, std::string_view /*caller*/, bool pgdoeq, bool pgdsim, int32_t d1cpin,
            std::string& errmes) {
  static constexpr std::string_view rname = "MZRXT2";
  qd_callinfo::trace_scope trace(rname);
  echo_off echo(errmes);
  auto& t = wnmzcom1::tables;
  if (pgdoeq) {
    if (t.numvc > 0) read_variables(axtun, pgdsim, pgdoeq, errmes);
    if (t.numeq > 0) read_equations(axtun, errmes);
  }
  auto& cp = kvcomp_tables;
  check_count(rname, "the number of complementarities", cp.numcp, cp.mmncp, errmes);
  if (d1cpin != cp.cpint.extent())
    inconsistent(rname, "the complementarity integers have " + std::to_string(cp.cpint.extent()) + " rows, not " +
                            std::to_string(d1cpin) + ".",
                 errmes);
  // One column of d1cpin integers per complementarity, as the table keeps them.
  if (cp.cpint.rows() > 0) {
    std::string lname(70, ' ');
    getimc(axtun, "CPIN", cp.cpint.data(), d1cpin, static_cast<int32_t>(cp.cpint.rows()), d1cpin, cp.numcp, lname,
           errmes);
  }
  read_rows(rname, axtun, "CPCH", cp.cpchar, cp.numcp, errmes);
}
