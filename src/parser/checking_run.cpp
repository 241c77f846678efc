// The checking run of the extra statements: work files named after the Command file, the postsim
// checks, each statement parsed and recorded, and the stop once all are checked.
#include "parser/checking_run.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "command_file/cmf_params.h"
#include "command_file/file_guard.h"
#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/run_inputs.h"
#include "core/termination.h"
#include "expressions/expression_stacks.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/suffixes.h"
#include "files/temp_names.h"
#include "files/units.h"
#include "model_tables/capacity_requests.h"
#include "model_tables/wnmzcom1.h"
#include "parser/argument_lists.h"
#include "parser/exs_file.h"
#include "parser/file_transfer.h"
#include "parser/set_statement.h"
#include "parser/subset_statement.h"
#include "parser/write_display.h"
#include "parser/name_checks.h"
#include "parser/parser_state.h"
#include "statements/wncnsi.h"

namespace {

using fixed_field::rtrim;
auto& wnsdec_state = wnsdec::state;

// One extra statement: its group, already numbered and of its kind. Each handler records
// its statement only when it is free of errors; one whose text ends before its ";" has had
// its syntax error reported like any other, and the run stops once every statement is
// checked (a user's error, not the program's).
struct statement_context {
  std::string_view keyword;
  int32_t exsun;
  bool& exsuse;
  const wnsdec::cmf_args& cm;
  std::string& errmes;
};

// A statement with an error keeps its group number and kind but records nothing else:
// no flag, no count, no action (the run stops once every statement is checked).
void postsim_statement(const statement_context& s) {
  auto& tables = wnmzcom1::tables;
  const char before = wnsdec_state.dfpostsim;  // the group's flag is the default before the statement
  bool eof = false;
  wnsps(eof, s.cm, s.errmes);
  if (!wnsdec_state.qdok) return;
  tables.igpostsim.set(tables.numig, std::string(1, before));
  tables.ncsrig(tables.numig) = 0;
}

// "xfile": the declared file is opened with the model's own files; no statement of the
// model updates it.
void file_statement(const statement_context& s) {
  auto& tables = wnmzcom1::tables;
  tables.igpostsim.set(tables.numig, std::string(1, wnsdec_state.dfpostsim));
  incpar(tables.numfl + 1, tables.mmnfl, "MMNFL", s.errmes);
  bool eof = false;
  int32_t tbn = 0;
  std::string fllab(80, ' ');
  wnsfl(eof, tbn, fllab, s.cm, s.errmes);
  if (wnsdec_state.qdok) {
    tables.flsm(tables.numfl) = true;
    tables.fludst.set(tables.numfl, "n");
    // A file the run creates is none of the files it reads.
    if (tables.fltyp(tables.numfl) != "old") run_inputs::remove_role(logical_file_role(tables.fllnam(tables.numfl)));
  }
  tables.ncsrig(tables.numig) = 0;
}

// "xtransfer": recorded as a "tr" action unless it asks for the updated version of a file
// that nothing updates.
void transfer_statement(const statement_context& s) {
  auto& tables = wnmzcom1::tables;
  tables.igpostsim.set(tables.numig, std::string(1, wnsdec_state.dfpostsim));
  incpar(tables.numtr + 1, tables.mmntr, "MMNTR", s.errmes);
  bool eof = false;
  int32_t tbn = 0;
  wnstr(eof, tbn, s.cm, s.errmes);
  if (wnsdec_state.qdok) {
    const int32_t f = tables.trfln1(tbn);
    if (tables.trfln1(tbn) + tables.trfln2(tbn) == 0 && tables.fludst(f) != "y") {
      qd_output::qd_to_out('b', wnunits::infun, "%% Semantic problem. Nothing on file '", rtrim(tables.fllnam(f)),
                           "' is being\\\\n   updated, so updated version of this file is  .\\\\n  Hence transferring "
                           "to updated version is not allowed.");
      wnsdec_state.qdok = wnsdec_state.semok = false;
      --tables.numtr;  // the row stays out of the table, as every refused statement's does
    } else {
      exs_file::write_action(s.exsun, "tr", tables.numig, s.errmes);
      s.exsuse = true;
      tables.igtbn(tables.numig) = tables.numtr;
      tables.igtp.set(tables.numig, "tr");
    }
  }
  tables.ncsrig(tables.numig) = 0;
}

// The construction code of a ranked set.
constexpr int32_t ranked_code = -210;

// "xset": the set's columns that the SET action reads, the coefficients it needs first,
// and its "st" action. The coefficient giving a size must have values.
void set_statement(const statement_context& s) {
  auto& tables = wnmzcom1::tables;
  const int32_t g = tables.numig, s0 = tables.numss;
  wnincp(tables.numst + 1, tables.mmnst, "MMNST", s.errmes);
  bool eof = false;
  wnsdec::set_statement_t st;
  wnsst(eof, kvinc1.tpstel, st, s.cm, s.errmes);
  if (wnsdec_state.qdok) {
    // A ranked set needs the values of the coefficient that ranks it.
    const int32_t ranking = st.iscn == ranked_code && st.iein > 0 ? st.iein : 0;
    for (const int32_t c : {st.szcn, st.iscn, st.iecn, ranking}) {
      if (c <= 0) continue;
      const char as = tables.csas(c);
      if (as == 'a') continue;
      if (as != 'n' && as != 's') {
        s.errmes = "E-Unexpected CSAS";
        termination::stop(termination::routine{"MZPEST"}, s.errmes, termination::error_class::program);
      }
      qd_output::qd_to_out('b', wnunits::infun, "\\\\n Coefficient '", rtrim(tables.csnam(c)),
                           "' used in \"extra\" statement to define set '", rtrim(tables.stnam(tables.numst)), "'.");
      if (as == 'n') {
        qd_output::qd_to_out('b', wnunits::infun, "%% Semantic problem. No values have been assigned to this coefficient.");
        wnsdec_state.qdok = wnsdec_state.semok = false;
      } else {
        qd_output::qd_to_out('b', wnunits::infun, "%%WARNING Only some values have been assigned to this coefficient.");
        termination::qdwrn("in", 1);
        s.errmes = "W-Only some values assigned to coefficient in \"extra\" set statement";
      }
    }
  }
  if (!wnsdec_state.qdok) return;
  const int32_t n = tables.numst;
  tables.stiscn(n) = st.iscn;
  tables.stiecn(n) = st.iecn;
  tables.stisin(n) = st.isin;
  tables.stiein(n) = st.iein;
  tables.stistm.set(n, st.istm);
  tables.stelhd.set(n, st.elhd);
  tables.stelfn(n) = st.elfn;
  tables.stszst.set(n, std::string(1, st.szst));
  tables.stszcn(n) = st.szcn;
  tables.stpostsim.set(n, std::string(1, wnsdec_state.dfpostsim));
  for (int32_t k = g; k <= tables.numig; ++k) tables.ncsrig(k) = 0;
  const auto needs = [&](int32_t c) {
    if (c <= 0) return;
    ++tables.tcsrig;
    wnincp(tables.tcsrig, tables.dcsrig, "DCSRIG", s.errmes);
    tables.csrig(tables.tcsrig) = c;
    ++tables.ncsrig(g);
  };
  const char tp = tables.sttp(n)[0];
  if (tp == 'n') {
    needs(st.szcn);
    if (st.iscn == ranked_code) needs(st.iein);
  } else if (tp == 'i') {
    needs(st.iscn);
    needs(st.iecn);
  } else {
    s.errmes = "E-Unexpected STTP";
    termination::stop(termination::routine{"MZPEST"}, s.errmes, termination::error_class::program);
  }
  for (int32_t k = g; k <= tables.numig; ++k) tables.igpostsim.set(k, std::string(1, wnsdec_state.dfpostsim));
  exs_file::write_action(s.exsun, "st", g, s.errmes);
  tables.igtbn(g) = n;
  s.exsuse = true;
  // The subset rows the statement implied, one group each after the set's own.
  for (int32_t k = g + 1; k <= tables.numig; ++k) {
    const int32_t row = s0 + (k - g);
    if (tables.igtp(k) != "ss") {
      s.errmes = "E-Expect ss";
      termination::stop(termination::routine{"MZPEST"}, s.errmes, termination::error_class::program);
    }
    exs_file::write_action(s.exsun, "ss", k, s.errmes);
    tables.igtbn(k) = row;
    tables.sstp.set(row, std::string(1, st.stp));
    tables.ssenhd.set(row, "    ");
    tables.ssenfn(row) = 0;
  }
  if (tables.numss == s0) return;
  // Then every subset relation that follows from them.
  for (int32_t row = s0 + 1; row <= tables.numss; ++row)
    tables.sspostsim.set(row, std::string(1, wnsdec_state.dfpostsim));
  for (int32_t row = s0 + 1, k = g + 1; row <= tables.numss; ++row, ++k) {
    int32_t added = 0;
    wnaddss(row, wnsdec_state.dfpostsim == 'n', added, s.errmes);
    tables.sspostsim.set(row, std::string(1, wnsdec_state.dfpostsim));
    tables.ncsrig(k) = 0;
    exs_file::write_action(s.exsun, "ss", k, s.errmes);
  }
}

// "xsubset": the subset row, then for it and every subset it implies an "ss" action.
void subset_statement(const statement_context& s) {
  auto& tables = wnmzcom1::tables;
  tables.igpostsim.set(tables.numig, std::string(1, wnsdec_state.dfpostsim));
  wnincp(tables.numss + 1, tables.mmnss, "MMNSS", s.errmes);
  tables.ncsrig(tables.numig) = 0;
  bool eof = false;
  int32_t tbn = 0, enfn = 0;
  char stp = 'e';
  std::string enhd(4, ' ');
  wnsss(eof, tbn, stp, enfn, enhd, s.cm, s.errmes);
  if (!wnsdec_state.qdok) return;
  tables.ssenfn(tables.numss) = enfn;
  tables.ssenhd.set(tables.numss, enhd);
  tables.sstp.set(tables.numss, std::string(1, stp));
  tables.igtbn(tables.numig) = tables.numss;
  tables.igtp.set(tables.numig, "ss");
  // The rows that wnaddss appends are walked in turn, each with the group made for it.
  for (int32_t row = tables.numss, g = tables.numig;; ++row, ++g) {
    int32_t added = 0;
    wnaddss(row, wnsdec_state.dfpostsim == 'n', added, s.errmes);
    tables.sspostsim.set(row, std::string(1, wnsdec_state.dfpostsim));
    tables.ncsrig(g) = 0;
    exs_file::write_action(s.exsun, "ss", g, s.errmes);
    if (row == tables.numss) break;
  }
  s.exsuse = true;
}

// A variable substituted out of the model has no values to write or display.
void check_not_substituted(int32_t v, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (v <= 0 || tables.vcstat(v) == "b" || tables.vcstat(v) == "c") return;
  qd_output::qd_to_out('t', 0, "\\\\n %% Sorry, cannot write or display values of variable \"",
                       fixed_field::fit(tables.vcnam(v), 15),
                       "\"\\\\n  since it has been substituted out of the model.\\\\n");
  errmes = "E-Cannot write subbed out variable";
  termination::stop(termination::routine{"MZPE3T"}, errmes, termination::error_class::user);
}

// "xwrite", "xdisplay": the write or display row, the SET and SUBSET actions of the
// one-element sets its arguments implied, and its own action after them, run after the
// model's statements of every pass.
void write_display_statement(const statement_context& s, std::string_view igtype) {
  auto& tables = wnmzcom1::tables;
  const bool write = igtype == "wr";
  const int32_t g = tables.numig;
  int32_t kst = tables.numst, kss = tables.numss;
  if (write)
    incpar(tables.numwr + 1, tables.mmnwr, "MMNWR", s.errmes);
  else
    incpar(tables.numds + 1, tables.mmnds, "MMNDS", s.errmes);
  bool eof = false;
  wnsdec::write_display_t row;
  const int32_t numwr0 = tables.numwr, numds0 = tables.numds;
  wnsdec::token_buffer_t records;  // the statement's token records; nothing reads them back
  wnsrwd(igtype, eof, row, records, s.cm, s.errmes);
  if (!wnsdec_state.semok) {
    // A row this handler does not fill is not counted (the run stops after the checks).
    tables.numwr = numwr0;
    tables.numds = numds0;
    return;
  }
  tables.igtbn(g) = row.tbn;
  ++tables.tcsrig;
  wnincp(tables.tcsrig, tables.dcsrig, "DCSRIG", s.errmes);
  // The statement's own group goes behind the groups it implied.
  const int32_t n = tables.numig;
  if (n > g) {
    const std::string own_tp = tables.igtp(g);
    const int32_t own_tbn = tables.igtbn(g);
    for (int32_t k = g; k < n; ++k) {
      tables.igtp.set(k, tables.igtp(k + 1));
      tables.igtbn(k) = tables.igtbn(k + 1);
      tables.ncsrig(k) = tables.ncsrig(k + 1);
    }
    tables.igtp.set(n, own_tp);
    tables.igtbn(n) = own_tbn;
  }
  tables.ncsrig(n) = 1;
  const auto& seteltisin = wnsdec::wnsrwd1.seteltisin;
  if (write) {
    const int32_t w = tables.numwr;
    tables.wrfln(w) = row.xwrfln;
    tables.wrhd.set(w, row.xwrhd);
    tables.wrvltp.set(w, std::string(1, row.xwrvltp));
    tables.wrcsn(w) = row.xwrcsn;
    tables.wrlb.set(w, row.xwrlb);
    tables.wrln.set(w, row.xwrln);
    for (int k = 1; k <= 7; ++k) {
      tables.wrarg(k, w) = row.xrdarg[static_cast<size_t>(k - 1)];
      tables.wrseteltisin(k, w) = seteltisin[static_cast<size_t>(k - 1)];
    }
    tables.wrvar(w) = row.xwrvar;
    tables.wrtp.set(w, std::string(1, row.wrtype));
    tables.wrmaptp.set(w, std::string(1, row.xwrmaptp));
  } else {
    const int32_t d = tables.numds;
    tables.dscsn(d) = row.xdscsn;
    tables.dslb.set(d, row.xdslb);
    for (int k = 1; k <= 7; ++k) {
      tables.dsarg(k, d) = row.xrdarg[static_cast<size_t>(k - 1)];
      tables.dsseteltisin(k, d) = seteltisin[static_cast<size_t>(k - 1)];
    }
  }
  const std::string p(1, row.xigpsim == 'y' ? 'y' : wnsdec_state.dfpostsim);
  for (int32_t k = g; k <= n; ++k) tables.igpostsim.set(k, p);
  for (int32_t k = g; k < n; ++k) {
    tables.ncsrig(k) = 0;
    if (tables.igtp(k) == "st") {
      exs_file::write_action(s.exsun, "st", k, s.errmes);
      tables.igtbn(k) = ++kst;
      tables.stpostsim.set(kst, p);
    } else if (tables.igtp(k) == "ss") {
      exs_file::write_action(s.exsun, "ss", k, s.errmes);
      tables.igtbn(k) = ++kss;
      tables.sspostsim.set(kss, p);
    } else {
      s.errmes = "E - Unexpected IGTP";
      termination::stop(termination::routine{"MZPE3T"}, s.errmes, termination::error_class::program);
    }
  }
  tables.csrig(tables.tcsrig) = write ? row.xwrcsn : row.xdscsn;
  if (n > g && kss != tables.numss) {
    s.errmes = "E-expect NUMSS=KSS here";
    termination::stop(termination::routine{"MZPE3T"}, s.errmes, termination::error_class::program);
  }
  exs_file::write_action(s.exsun, igtype, n, s.errmes);
  tables.igtbn(n) = write ? tables.numwr : tables.numds;
  tables.igtp.set(n, igtype);
  if (write && tables.wrtabletype(tables.numwr) != "n") {
    // Every variable of the WRITE (TABLE) list, its entries the last of the joined list.
    const int32_t count = tables.numcvwritetable(tables.numwr);
    for (int32_t k = tables.totcvwritetable - count; k < tables.totcvwritetable; ++k)
      check_not_substituted(-tables.cvwritetable[static_cast<size_t>(k)], s.errmes);
  } else {
    check_not_substituted(write ? (row.xwrvar ? row.xwrcsn : 0) : -row.xdscsn, s.errmes);
  }
  s.exsuse = true;
}
void write_statement(const statement_context& s) { write_display_statement(s, "wr"); }
void display_statement(const statement_context& s) { write_display_statement(s, "ds"); }

struct extra_kind {
  std::string_view keyword;
  std::string_view igtp;
  void (*handle)(const statement_context&);
};
constexpr std::array<extra_kind, 7> extra_kinds = {{
    {"xfile", "fl", file_statement},
    {"xset", "st", set_statement},
    {"xsubset", "ss", subset_statement},
    {"xwrite", "wr", write_statement},
    {"xdisplay", "ds", display_statement},
    {"xtransfer", "tr", transfer_statement},
    {"xpostsim", "ps", postsim_statement},
}};

// A work file's name: the Command file's root with `code`'s suffix when the Command
// file's name ends in ".cmf" and no file of that name exists (it is created empty at
// once, so nobody else takes it), else a new temporary name.
std::string work_file_name(std::string_view code, std::string& errmes) {
  std::string suffix(8, ' ');
  int32_t lsuf = 0;
  qdsuf(code, suffix, lsuf, errmes);
  suffix = std::string(rtrim(suffix));
  bool cmrtok = false;
  std::string root;
  int32_t lroot = 0;
  mzcmrt(cmrtok, root, lroot, errmes);
  if (cmrtok) {
    std::string name = std::string(rtrim(root)) + suffix;
    if (name.size() > 512) name.resize(512);
    int err = 0;
    if (reserve_new_file(name, err)) return name;
  }
  std::string name;
  qdtmpn(suffix, name, errmes);
  return std::string(rtrim(name));
}

void open_work_file(int32_t unit, std::string_view code, std::string_view form, std::string_view failure,
                    std::string& errmes) {
  const std::string name = work_file_name(code, errmes);
  bool ok = false;
  opflpn(unit, name, "new", form, ok, errmes);
  if (!ok) {
    errmes = std::string(failure);
    termination::stop(termination::routine{"MZPEBG"}, errmes, termination::error_class::user);
  }
}

// Every set and subset must carry the postsim flag 'y' or 'n'.
void check_postsim_flags(std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const auto good = [](const std::string& f) { return f == "y" || f == "n"; };
  bool bad = false;
  for (int32_t i = 1; i <= tables.numst; ++i) {
    if (good(tables.stpostsim(i))) continue;
    bad = true;
    qd_output::qd_to_out('t', 0, " \\\\n %% STPOSTSIM(", std::to_string(i), ")=\"", tables.stpostsim(i),
                         "\" - bad value - STNAM here is \"", rtrim(tables.stnam(i)), "\"");
  }
  for (int32_t i = 1; i <= tables.numss; ++i) {
    if (good(tables.sspostsim(i))) continue;
    bad = true;
    qd_output::qd_to_out('t', 0, " \\\\n %% SSPOSTSIM(", std::to_string(i), ")=\"", tables.sspostsim(i),
                         "\" - bad value");
    const auto name = [&](int32_t s) {
      return s >= 1 && s <= tables.numst ? std::string(rtrim(tables.stnam(s))) : std::string();
    };
    qd_output::qd_to_out('t', 0, " STNAM(LITSN)=\"", name(tables.ssltsn(i)), "\" and STNAM(BIGSN)=\"",
                         name(tables.ssbgsn(i)), "\" here");
  }
  if (bad) {
    errmes = "E-Bad ST/SSPOSTSIM - see earlier messages";
    termination::stop(termination::routine{"MZPEAC"}, errmes, termination::error_class::program);
  }
}

}  // namespace

void mzpebg(int32_t& exsun, bool& exsop, int32_t& infun, bool& infop, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZPEBG");
  qdsefo(false, errmes);
  qduni2("new", exsun, std::string_view("EXSUN "), errmes);
  open_work_file(exsun, "exs", "unformatted", "E-Unable to open EXS file", errmes);
  exsop = true;
  open_work_file(infun, "inx", "formatted", "E-Unable to open INF file", errmes);
  infop = true;
  qdsefo(true, errmes);
  wnsdec_state.semchk = wnsdec_state.semok = true;
}

void mzpend(int32_t exsun, bool exsuse, int32_t& infun, bool& infop, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZPEND");
  clseq(infun, "delete", errmes);
  infop = false;
  infun = 0;  // nothing may write to the closed INF file any more
  if (!wnsdec_state.semok) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Stopping because errors have been found in\\\\n  the \"extra\" "
                                 "MERIX-like statements on the Command file.");
    errmes = "E-Errors found in \"extra\" statements on Command file";
    termination::stop(termination::routine{"MZPEND"}, errmes, termination::error_class::user);
  }
  if (!exsuse) return;
  exs_file::write_action(exsun, "dn", 0, errmes);
  qdrew(exsun, errmes);
}

void mzpeac(int32_t& exsun, bool& exsop, bool& exsuse, bool allexs, bool extras, int32_t el2un, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZPEAC");
  auto& qdcm_state = qdcm::state;
  auto& tables = wnmzcom1::tables;
  qd_output::qd_to_out('t', 0, "\\\\n [Starting to check \"extra\" statements on the Command file.]\\\\n");
  qduni2("new", wnunits::infun, std::string_view("INFUN "), errmes);
  kvl1::flags.vantre = true;
  kvl1::flags.mzprog = false;
  wnsdec_state.dfpostsim = 'n';
  wnsdec_state.eltun = el2un;
  wnsdec_state.recun = 0;
  // The extra statements number their indices from 1 in the index-name table; the model's
  // own names come back after the checking, for the arithmetic-error report that prints
  // the model's formulas with them.
  const auto& innam = kvinc5.innam.data();
  const std::vector<std::string> model_index_names(
      innam.begin(), innam.begin() + std::clamp<std::ptrdiff_t>(kvinc5.numin, 0, std::ssize(innam)));
  kvinc5.numin = 0;
  wnsdec_state.semchk = wnsdec_state.semok = true;
  wnsdec_state.rqszub = false;
  wnsdec_state.currentpostsim = 'n';
  bool infop = false;
  mzpebg(exsun, exsop, wnunits::infun, infop, errmes);

  for (int32_t cmdnum = 1; cmdnum <= qdcm_state.ncm; ++cmdnum) {
    if (qdcm_state.taken(cmdnum)) continue;
    std::string word;
    int32_t nextp = 0;
    cmgnwc(word, cmdnum, 1, nextp, 0, errmes);
    const std::string_view w = rtrim(word);
    const auto kind = std::find_if(extra_kinds.begin(), extra_kinds.end(),
                                   [&](const extra_kind& k) { return k.keyword == w; });
    if (kind == extra_kinds.end()) continue;
    if (!allexs) {
      qd_output::qd_to_out('t', 0, "\\\\n Cannot have \"extra\" statements here.\\\\n (These can only be allowed "
                                   "if you rerun MERIX\\\\n  without selecting option NXS at the Code stage.)");
      errmes = "E-Extra statements not allowed";
      termination::stop(termination::routine{"MZPEAC"}, errmes, termination::error_class::user);
    }
    const wnsdec::cmf_args args{cmdnum, qdcm_state.cmen[static_cast<size_t>(cmdnum)], extras};
    wnsdec_state.rdcpos =
        std::abs(qdcm_state.cmst[static_cast<size_t>(cmdnum)]) + std::max<int32_t>(static_cast<int32_t>(w.size()), 1);
    ++tables.numig;
    wnincp(tables.numig, tables.mmnig, "MMNIG", errmes);
    wnsdec_state.qdok = true;
    tables.igtp.set(tables.numig, kind->igtp);
    kind->handle(statement_context{kind->keyword, exsun, exsuse, args, errmes});
  }

  mzpend(exsun, exsuse, wnunits::infun, infop, errmes);
  check_postsim_flags(errmes);
  std::copy(model_index_names.begin(), model_index_names.end(), kvinc5.innam.data().begin());
  kvinc5.numin = static_cast<int32_t>(model_index_names.size());
  qd_output::qd_to_out('t', 0, "\\\\n [Finished checking \"extra\" statements on the Command file.]\\\\n");
}
