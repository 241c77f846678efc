// The model-table phase of the main program: counts from the statement file, the tables
// sized and allocated in their fixed order, the auxiliary files checked against the
// program, and the tables filled from the table file.
#include <algorithm>
#include <vector>

#include "command_file/file_guard.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/run_inputs.h"
#include "simulation/complementarities.h"
#include "simulation/run_files.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_reads.h"
#include "model_program/generated_model.h"
#include "model_program/main_program.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_tables/kvcomp.h"
#include "model_tables/kvinc1_alloc.h"
#include "command_file/kvinc1.h"
#include "model_tables/kvinc5_alloc.h"
#include "command_file/mzbas1.h"
#include "model_tables/set_expression_tables.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/table_file_reads.h"
#include "model_tables/table_file_reader.h"
#include "model_tables/wnmzcom1.h"

namespace {

constexpr std::string_view rname = "MZPROG";

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

// A size of the allocation sequence: formed in 64 bits, at least 1, and refused when it
// does not fit the 32-bit capacities of the tables.
int32_t size_of(int64_t n, std::string& errmes) {
  // The test stands before the cast, which could not hold a larger value: 2147483648 stops here,
  // 2147483647 passes, and 0 becomes 1.
  if (n > INT32_MAX) {
    out("\\\\n %% A model table would need " + std::to_string(n) + " rows, more than this program can hold.");
    stops::stop(stops::routine{rname}, errmes, "E-Model table too large", termination::error_class::user);
  }
  return static_cast<int32_t>(std::max<int64_t>(n, 1));
}

// The string-constant pools of the interpreter-style statements.
void allocate_string_pools(int32_t mxgsstr, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  model_tables::alloc_once(rname, errmes, tables.dimgschconst, tables.gschconst);
  model_tables::alloc_once(rname, errmes, tables.dimlengschconst, tables.lengschconst);
  // The capacity is raised to at least 1 and stored first, because the two allocations below take
  // it from the record. The dim sizes come from the record as it stands, not from the model.
  tables.mmgsstr = std::max(1, mxgsstr);
  model_tables::alloc_once(rname, errmes, tables.mmgsstr, tables.gsstrlen);
  model_tables::alloc_once(rname, errmes, tables.mmgsstr, tables.gsstrstartpos);
  model_tables::alloc_once(rname, errmes, tables.dimgsstrwork, tables.gsstrwork);
}

// Step 4: a model without equations runs its data job in low memory unless the Command
// file says otherwise.
void data_job_memory(std::string& errmes) {
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  // Having no equations is enough to clear these four flags; the low-memory choice below also
  // needs the model to have no variables (numvc 0).
  if (model_counts.numeq == 0) mzrun1.wrcli = mzrun1.wrsvi = mzrun1.wrcdi = mzrun1.wrsmz = false;
  if (model_counts.numeq == 0 && model_counts.numvc == 0) {
    // Low memory is the value that holds unless the Command file overrides it through cmpyn, so it
    // is set before that call.
    mzbas1_vars.datamaniplowmem = true;
    cmpyn("data job low memory", mzbas1_vars.datamaniplowmem, "Using low memory for data jobs",
          "Not using low memory for data jobs", errmes);
    // The minimum-memory mode follows the debug switch alone; no Command file statement is
    // consulted for it here.
    mzbas1_vars.datamanipminmem = mzdebg::debg[mzdebg::minimum_memory_data];
  } else {
    mzbas1_vars.datamaniplowmem = false;
    mzbas1_vars.datamanipminmem = false;
  }
}

// Step 5: every table in its fixed order.
void allocate_tables(std::string& errmes) {
  // Every size is formed before the first of these tables is allocated, so a size that does not
  // fit stops the run ahead of this whole sequence.
  const model_table_sizes s =
      model_sizes(model_counts, option_phase_results.nexig, option_phase_results.nexst, option_phase_results.nexss,
                  option_phase_results.nexwr, option_phase_results.nexds, option_phase_results.nexfl,
                  option_phase_results.nextr, mzdebg::debg[mzdebg::exact_table_sizes]);
  auto& tables = wnmzcom1::tables;
  kvinc1_alloc::allcmv(s.allcmv, errmes);
  wnmzcom1::allig(s.allig, errmes);
  wnmzcom1::allfm(s.allfm, errmes);
  kvinc5_alloc::allin(s.allin, errmes);
  wnmzcom1::allrig(s.allrig, errmes);
  wnmzcom1::allst("p", s.allst, errmes);
  mzbas1::mzantermssetexp(tables.mmnst, errmes);
  mzbas1::mzanumsetsingleton(tables.mmnst, errmes);
  wnmzcom1::allss("p", s.allss, errmes);
  wnmzcom1::allcs(s.allcs, errmes);
  // A generated program keeps the position of every coefficient in its own storage.
  if (mzbas1::mzbas1_vars.istgprog)
    model_tables::alloc_once(rname, errmes, std::max(tables.mmncs, 0), wnmzcom1::tables.cspos);
  wnmzcom1::allcss(s.allcss, errmes);
  wnmzcom1::mzalwr(s.mzalwr, errmes);
  wnmzcom1::alltr(s.alltr, errmes);
  wnmzcom1::mzalrd(s.mzalrd, errmes);
  wnmzcom1::mzalds(s.mzalds, errmes);
  wnmzcom1::allfl(s.allfl, errmes);
  wnmzcom1::allvc(s.allvc, errmes);
  kvinc1_alloc::allvcs(s.allvcs, errmes);
  wnmzcom1::alleq(s.alleq, errmes);
  wnmzcom1::alleqs(s.alleqs, errmes);
  kvinc1_alloc::alloccinfo(s.occ_eq, s.occ_vc, errmes);
  kvinc1_alloc::allcvc(s.allcvc, errmes);
  kvinc1_alloc::allbvc(s.allbvc, errmes);
  kvinc1_alloc::allcvs(s.allcvs, errmes);
  kvinc1_alloc::allbvs(s.allbvs, errmes);
  kvcomp::mzalcp("p", s.mzalcp, errmes);
}

// The counts the filling routines read from the tables' own records.
void set_table_counts() {
  // These are rows in use, not capacities. With numig 10, nexig 2, no extra writes or displays and
  // reserves on, allig gets 10 + 2 + 3050 = 3062 rows while numig starts at 10, which leaves the
  // rest free for extra statements.
  auto& tables = wnmzcom1::tables;
  tables.numig = model_counts.numig;
  tables.tcsrig = model_counts.tcsrig;
  tables.numfm = model_counts.numfm;
  tables.numcs = model_counts.numcs;
  tables.ncsstn = model_counts.ncsstn;
  tables.numst = model_counts.numst;
  tables.numss = model_counts.numss;
  tables.numfl = model_counts.numfl;
  tables.numrd = model_counts.numrd;
  tables.numwr = model_counts.numwr;
  tables.numds = model_counts.numds;
  tables.numtr = model_counts.numtr;
  // The gate on pgdoeq matches model_sizes, which gives these tables one row when the program does
  // no equations. A model with numvc 200 then has a one-row table and a count of 0, so loops up to
  // the count stay out of it.
  tables.numvc = model_counts.pgdoeq ? model_counts.numvc : 0;
  tables.numeq = model_counts.pgdoeq ? model_counts.numeq : 0;
  tables.nvcstn = model_counts.pgdoeq ? model_counts.nvcstn : 0;
  tables.neqstn = model_counts.pgdoeq ? model_counts.neqstn : 0;
  // Not gated, because allcmv is sized from tcsmvc whether or not equations are done.
  tables.tcsmvc = model_counts.tcsmvc;
  tables.topeqoccinfo = model_counts.pgdoeq ? model_counts.topeqoccinfo : 0;
  tables.topvcoccinfo = model_counts.pgdoeq ? model_counts.topvcoccinfo : 0;
  kvinc5.numin = model_counts.numin;
  kvinc1.numcvc = model_counts.numcvc;
  kvinc1.numbvc = model_counts.numbvc;
  kvcomp_tables.numcp = model_counts.numcp;
}

// Step 11: the program flags must agree with each other.
void check_program_flags(std::string& errmes) {
  // A program with lowmem set stops in either case; runtcs decides which message and error class
  // it stops with.
  if (model_counts.lowmem) {
    if (kvinc1.runtcs)
      stops::stop(stops::routine{rname}, errmes, "E-LOWMEM and RUNTSS incompatible", termination::error_class::user);
    stops::stop(stops::routine{rname}, errmes, "E-Program flag inconsistency", termination::error_class::program);
  }
  // A program that does equations needs pcshm and skpsmd set, and ndewk, ucshm and pgdost clear.
  // One that does no equations passes this test whatever those flags are.
  if (model_counts.pgdoeq &&
      (model_counts.ndewk || model_counts.ucshm || model_counts.pgdost || !model_counts.pcshm || !model_counts.skpsmd))
    stops::stop(stops::routine{rname}, errmes, "E-Program flag inconsistency", termination::error_class::program);
}

// Step 14: the update table.
void read_updates(int32_t axtun, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // PGCN is read as 20 integers. The vector counts from 0, so pgcn[10], the number of updates, is
  // the eleventh of them.
  std::vector<int32_t> pgcn(20, 0);
  std::string lname(70, ' ');
  getimc(axtun, "PGCN", pgcn, 20, 1, 13, 1, lname, errmes);
  const int32_t numud = pgcn[10];
  table_file_reads::check_count(rname, "the number of updates (PGCN)", numud, INT32_MAX, errmes);
  // The table gets at least one row, but numud keeps the true count: a model without updates has
  // one unused row and numud 0.
  wnmzcom1::allud(std::max(1, numud), errmes);
  tables.numud = numud;
  int32_t total = 0;
  if (numud > 0) {
    table_file_reads::read_rows(rname, axtun, "UDTP", tables.udtp, numud, errmes);
    table_file_reads::read_rows(rname, axtun, "UDLC", tables.udlscn, numud, errmes);
    table_file_reads::read_rows(rname, axtun, "UDNC", tables.udncvi, numud, errmes);
    table_file_reads::read_rows(rname, axtun, "UDCP", tables.udcvip, numud, errmes);
    // The total can be formed once the update rows are in, and it must be known before udcvi is
    // allocated and the UDCV entries are read.
    total = wnmzcom1::udcvi_total(rname, errmes);
  }
  // Without updates the total is still 0, so one entry is allocated and nothing is read into it.
  wnmzcom1::alludcvi(std::max(1, total), errmes);
  if (total > 0) table_file_reads::read_rows(rname, axtun, "UDCV", tables.udcvi, total, errmes);
}

// Step 16: the mapping table, and the post-simulation flag of each mapping from its
// statement.
void read_mappings(int32_t axtun, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const int32_t nummf = table_file_reads::read_int(axtun, "NOMF", errmes);
  table_file_reads::check_count(rname, "the number of mappings (NOMF)", nummf, INT32_MAX, errmes);
  wnmzcom1::mzallmf("p", std::max(1, nummf), errmes);
  tables.nummf = nummf;
  if (nummf > 0) {
    table_file_reads::read_rows(rname, axtun, "MFDM", tables.mfdomain, nummf, errmes);
    table_file_reads::read_rows(rname, axtun, "MFCD", tables.mfcodomain, nummf, errmes);
    table_file_reads::read_rows(rname, axtun, "MFGT", tables.mfneededformzorkv, nummf, errmes);
    // The table file columns read above do not include the post-simulation flag, so it is fetched
    // from the mapping statements. The statement columns igtp, igtbn and igpostsim must therefore
    // be filled before this function runs.
    for (int32_t ig = 1; ig <= tables.numig; ++ig) {
      if (tables.igtp(ig) != "mf") continue;
      const int32_t mf = tables.igtbn(ig);
      // The row number comes from the file and is checked before it is used as an index: with 3
      // mappings, 0 and 4 both stop the run.
      if (mf < 1 || mf > nummf)
        table_file_reads::inconsistent(
            rname, "mapping statement " + std::to_string(ig) + " names mapping " + std::to_string(mf) + ".", errmes);
      tables.mfpostsim.set(mf, tables.igpostsim(ig));
    }
  }
  wnmzcom1::mzallmfval("p", 1, errmes);
}

}  // namespace

void read_statement_file_counts(int32_t rqvno, model_counts_t& c, bool& pgdocp, std::string& errmes) {
  mzraxs(mz_auxiliary_units.axsun, rqvno, c, pgdocp, errmes);
  // model_sizes takes pgdsim from kvinc1 and not from its counts argument, so this copy must be
  // made before the sizes are formed.
  kvinc1.pgdsim = c.pgdsim;
}

model_table_sizes model_sizes(const model_counts_t& c, int32_t nexig, int32_t nexst, int32_t nexss, int32_t nexwr,
                              int32_t nexds, int32_t nexfl, int32_t nextr, bool noreserves) {
  // The function has no status argument. A size that is too large ends in the stop inside size_of,
  // which needs a field to work with.
  std::string errmes(70, ' ');
  // The three reserves drop to 0 together when noreserves is set; the counted rows stay.
  const int64_t r3050 = noreserves ? 0 : 3050, r3000 = noreserves ? 0 : 3000, r50 = noreserves ? 0 : 50;
  // Each extra write or display statement is given room for 7 further entries: 1 display and 2
  // writes make e7 = 21. The cast comes before the sum, so the arithmetic is done in 64 bits.
  const int64_t e7 = 7 * (int64_t{nexds} + nexwr);
  const bool eq = c.pgdoeq;
  const auto sz = [&](int64_t n) { return size_of(n, errmes); };
  model_table_sizes s{};
  s.allcmv = sz(c.tcsmvc);
  // With numig 100, nexig 4 and e7 21 this is 100 + 4 + 42 + 3050 = 3196 rows, or 146 without
  // reserves.
  s.allig = sz(int64_t{c.numig} + nexig + 2 * e7 + r3050);
  s.allfm = sz(c.numfm);
  s.allin = sz(c.numin);
  // Two entries go to each extra set, each of the e7 entries and each reserve, and one more to
  // each extra write or display. With tcsrig 30, nexst 0, 1 display and 2 writes: 30 + 2 * (0 + 21
  // + 50) + 2 + 1 = 175.
  s.allrig = sz(int64_t{c.tcsrig} + 2 * (nexst + e7 + r50) + nexwr + nexds);
  s.allst = sz(int64_t{c.numst} + nexst + e7 + r50);
  s.allss = sz(int64_t{c.numss} + nexss + e7 + r3000);
  s.allcs = sz(c.numcs);
  s.allcss = sz(c.ncsstn);
  s.mzalwr = sz(int64_t{c.numwr} + nexwr);
  s.alltr = sz(int64_t{c.numtr} + nextr);
  s.mzalrd = sz(c.numrd);
  s.mzalds = sz(int64_t{c.numds} + nexds);
  // The 3 spare file rows do not depend on noreserves: 5 model files and 1 extra file give 9 rows
  // either way.
  s.allfl = sz(int64_t{c.numfl} + nexfl + 3);
  // A program that does no equations still gets one row in these tables, in keeping with the
  // minimum of 1 that size_of sets.
  s.allvc = eq ? sz(c.numvc) : 1;
  s.allvcs = eq ? sz(c.nvcstn) : 1;
  s.alleq = eq ? sz(c.numeq) : 1;
  s.alleqs = eq ? sz(c.neqstn) : 1;
  s.occ_eq = eq ? sz(c.topeqoccinfo) : 1;
  s.occ_vc = eq ? sz(c.topvcoccinfo) : 1;
  s.allcvc = eq ? sz(c.numcvc) : 1;
  s.allbvc = eq ? sz(c.numbvc) : 1;
  // These two follow the simulation flag in kvinc1 instead of pgdoeq, so the result depends on
  // read_statement_file_counts having run.
  s.allcvs = kvinc1.pgdsim ? sz(c.xcvcsn) : 1;
  s.allbvs = kvinc1.pgdsim ? sz(c.xbvcsn) : 1;
  s.mzalcp = sz(c.numcp);
  return s;
}

void mz_model_tables_phase(std::string& errmes) {
  // The counts go into the shared model_counts, which the later steps read, and pgdocp into the
  // option-phase results.
  read_statement_file_counts(this_model().rqvno, model_counts, option_phase_results.pgdocp, errmes);
  mz_size_and_fill_tables(errmes);
  // The model's tables now say which logical files are read: the others' files are
  // written by the run and leave the list of files it reads.
  const auto& tables = wnmzcom1::tables;
  // The type is trimmed before the comparison so that trailing blanks in the field do not matter.
  // A file of any type but "old" loses its role.
  for (int32_t i = 1; i <= tables.numfl; ++i)
    if (fixed_field::rtrim(tables.fltyp(i)) != "old") run_inputs::remove_role(logical_file_role(tables.fllnam(i)));

  // Comes last because it works on the tables filled above.
  mz_setup_phase(errmes);
}

void mz_size_and_fill_tables(std::string& errmes) {
  const int32_t axtun = mz_auxiliary_units.axtun;
  auto& debg = mzdebg::debg;

  allocate_string_pools(model_counts.mxkvstr, errmes);
  // Stops ahead of the main allocation sequence; the string pools already exist at this point.
  if (model_counts.ucshm)
    stops::stop(stops::routine{rname}, errmes, "E-Expect UCSHM false", termination::error_class::program);
  data_job_memory(errmes);
  // Capacities come first and row counts second; the reads further down rely on both.
  allocate_tables(errmes);
  set_table_counts();

  run_files::record.slcop = run_files::record.kpslc = false;
  qdseha("off", errmes);
  // With this switch on, the run ends once the tables are allocated and before this function reads
  // anything from the table file.
  if (debg[mzdebg::stop_after_tables])
    stops::stop(stops::routine{rname}, errmes, "E-Error because DEBG(260) is set", termination::error_class::user);

  // Besides comparing dates, mzcaxd puts the table file's date into model_counts.datext, which
  // mzrxt1 receives below. When the check is skipped, datext keeps the value it had.
  if (!debg[mzdebg::skip_date_check])
    mzcaxd("mz", model_counts.datexs, model_counts.datext, axtun, this_model().datepg, errmes);
  out("When MERIX was run, QDDIR=\\\\b\"" + std::string(this_model().generation_qddir) + "\"");

  const int32_t copr = table_file_reads::read_int(axtun, "COPR", errmes);
  // The comparison is made first and its result goes to both flags: a COPR of 8 sets them, any
  // other value clears them.
  mzbas1::mzbas1_vars.usedoublec = mzbas1::mzbas1_vars.usedoubleu = copr == 8;
  mzcgrn(axtun, errmes);
  check_program_flags(errmes);

  mzpf1.abtsim = false;
  kvinc1.zdzval = kvinc1.ndzval = 0.0f;
  kvinc1.scshm = false;

  // Step 13: range restrictions of the coefficients.
  const int32_t tpcsvr = table_file_reads::read_int(axtun, "TPCR", errmes);
  // The count is checked before it becomes an allocation size. With no restrictions, one row is
  // allocated while tpcsvr stays 0.
  table_file_reads::check_count(rname, "the number of range restrictions (TPCR)", tpcsvr, INT32_MAX, errmes);
  wnmzcom1::tables.tpcsvr = tpcsvr;
  kvinc1_alloc::alcsvr(std::max(1, tpcsvr), errmes);

  read_updates(axtun, errmes);
  mzrxt1(axtun, "mz", model_counts.datext, model_counts.pgdoeq, model_counts.numucs, errmes);
  read_mappings(axtun, errmes);

  // Step 17: converted integer sums and the evaluation stacks of the model's formulas.
  wnmzcom1::tables.haveconvertediinstosums = table_file_reads::read_text(axtun, "CITS", 1, errmes)[0] == 'y';
  // The evaluation stacks are allocated just for models whose table file says 'y' here. Each
  // capacity is raised to at least 1, so a zero count still gives a usable size.
  if (table_file_reads::read_text(axtun, "SVFM", 1, errmes)[0] == 'y') {
    kvinc1b::allril(std::max(1, model_counts.mxkvrs), std::max(1, model_counts.mxkvis),
                    std::max(1, model_counts.mxkvlg), errmes);
    kvinc1b::alloir(std::max(1, model_counts.mxkvop), std::max(1, model_counts.mxkvin),
                    std::max(1, model_counts.mxkvrc), std::max(1, model_counts.mxkvic), errmes);
  }
  wnmzcom1::tables.maxdimptrtgprog = table_file_reads::read_int(axtun, "MXDP", errmes);

  // The second read is also needed by a program with pgdost set, even when it does no equations.
  if (model_counts.pgdoeq || model_counts.pgdost)
    mzrxt2(axtun, "mz", model_counts.pgdoeq, kvinc1.pgdsim, d1cpin, errmes);

  kvinc3::mzaiinsvsk("p", 1, 1, errmes);
  // Skipped when the model has no complementarities; otherwise it runs after the table reads
  // above.
  if (model_counts.numcp > 0) complementarities::mzcpbt(main_settings.iscmdf, errmes);
  // Reaching this stop means the program's own flags are wrong, hence the program error class and
  // not the user one.
  if (!kvinc1.runtcs)
    stops::stop(stops::routine{rname}, errmes, "E-Expect RUNTCS to be true", termination::error_class::program);
}
