// The option statements of the Command file, read through the real reader and applied
// by mzopcf.
#include <functional>
#include <gmock/gmock.h>

#include "command_file/option_statements.h"
#include "command_file/temporary_log.h"
#include "core/fixed_field.h"
#include "core/core_services.h"
#include "core/qdbas1.h"
#include "option_fixture.h"

using testing::HasSubstr;
using testing::Not;

namespace {

// Stores statement lines through the reader and then runs mzopcf, which takes the statements it
// knows, changes the shared settings and prints an echo. The checks look at both the settings and
// the echo, since either could be right without the other.
class OptionStatements : public OptionTest {
 protected:
  void SetUp() override {
    OptionTest::SetUp();
    // Names such as "<cmf>.cli" and "log file = yes" are built from the Command file name, so
    // every test starts with one that has the usual ending.
    set_cmf("sim.cmf");
  }
  void set_cmf(const std::string& name) {
    qdbas1_cmdline.cmdfil = path(name);
    // The field is blank-padded to 512 characters, as the command-line code leaves it.
    qdbas1_cmdline.cmdfil.resize(512, ' ');
  }
  // Stores the statements and applies them; returns what mzopcf printed.
  std::string apply(const std::vector<std::string>& lines) {
    store_lines(lines);
    // The caller word "mz" is one that mzopcf accepts; other words are tried in the last test.
    return plain(capture([&] { mzopcf("mz", main_settings, "KOPA test program", errmes); }));
  }
  // A Command-file run has recovery mode off: bad input stops the run.
  stopped apply_to_stop(const std::vector<std::string>& lines) {
    store_lines(lines);
    // Switched off after the lines are stored and before they are applied, so that it is mzopcf
    // that stops.
    qdsrec(false, errmes);
    stopped s = run_to_stop([&] { mzopcf("mz", main_settings, "KOPA test program", errmes); });
    s.out = plain(s.out);
    return s;
  }
  static std::string lu_lines() {
    return "  \n Using Quorlan optimized version of LU decompositions \n";
  }
};

TEST_F(OptionStatements, NoStatementsChangeNothingButTheResetSettings) {
  // The settings below are given values other than their defaults, because an untouched default
  // would not show whether mzopcf had reset it.
  main_settings.wtalls = true;  // dsalls follows wtalls
  mzrun1.numthreadsforfm = 7;
  mzmemwf.nzshm = true;
  main_settings.cpapproxassubtotset = 'l';
  main_settings.cpalsc = true;
  // A copy for comparing the settings that mzopcf must leave as they were.
  const main_settings_t before = main_settings;
  // A statement that mzopcf does not handle is stored, so the store is not empty but nothing in it
  // applies here.
  const std::string out = apply({"method = euler ;"});
  // The only output: the nine lines of the family's own LU, which is the default.
  EXPECT_THAT(out, HasSubstr(" Using Quorlan optimized version of LU decompositions"));
  EXPECT_THAT(out, HasSubstr(" Search depth for LU is set to 256"));
  EXPECT_THAT(out, HasSubstr(" Column Filter threshold is set to"));
  EXPECT_THAT(out, HasSubstr(" Harwell paramter for reuse is set to"));
  EXPECT_THAT(out, Not(HasSubstr("(Doing")));
  EXPECT_THAT(out, Not(HasSubstr("(Writing output to log file")));
  EXPECT_TRUE(fixed_field::rtrim_copy(qdbas1_cmdline.logfil).empty());
  // dsalls was not set by the test; it becomes true from wtalls.
  EXPECT_TRUE(main_settings.dsalls);
  EXPECT_EQ(mzrun1.wtmo, "row");
  EXPECT_EQ(mzrun1.numthreadsforfm, 1);
  EXPECT_TRUE(mzsim_qd.useqdlu);
  EXPECT_FALSE(mzmemwf.nzshm);
  EXPECT_EQ(main_settings.cpapproxassubtotset, ' ');
  // cpalsc was set to true above and carries over into this shared flag.
  EXPECT_TRUE(cplog8.cpsubtotonapprox);
  EXPECT_EQ(mzbas1::mzbas1_vars.doasch, 'y');
  EXPECT_EQ(mzchel.chstel, "wfnn");
  EXPECT_EQ(main_settings.tnsm, before.tnsm);
  EXPECT_EQ(main_settings.ceaa, before.ceaa);
  EXPECT_FALSE(mzrun1.wrcli);
  EXPECT_TRUE(fixed_field::rtrim_copy(mzrun1.clifil).empty());
  // Statements of other parts stay free in the store.
  int32_t n = 0;
  cmgnck("method", n, errmes);
  // The free "method" statement is found as number 1, its place in the store, so mzopcf has not
  // used it up.
  EXPECT_EQ(n, 1);
}

TEST_F(OptionStatements, YesNoStatementsSetTheirSettingsAndEcho) {
  // One statement, a function reading the setting it should change, the value expected there and
  // the echo. The value is given separately because many keywords are negative: "NIR = yes" has to
  // make itref false.
  struct c {
    const char* statement;
    std::function<bool()> setting;
    bool expected;
    const char* echo;
  };
  // The statements with "no" are mostly for settings that are on by default or have the opposite
  // sense, so that the expected value is a visible result and not just a repeat of the answer.
  const c cases[] = {
      {"NIR = yes ;", [] { return mzpf1.itref; }, false, "(Not doing iterative refinement of solutions.)"},
      {"NRP = no ;", [] { return mzpf1.rupiv; }, true, "(Reusing pivots.)"},
      {"NWE = yes ;", [] { return mzpf1.wrnens; }, false, "(Not warning how well equations are solved.)"},
      {"IZ1 = no ;", [] { return main_settings.kzc1; }, true, "(Not ignoring zero coefficients on step 1.)"},
      {"KZ2 = yes ;", [] { return main_settings.kzc2; }, true, "(Keeping zero coefficients on steps 2,3 etc.)"},
      {"DWS = yes ;", [] { return main_settings.dsalls; }, true,
       "(Doing displays and writes to terminal at all steps.)"},
      {"TWC = yes ;", [] { return mzrun1.wtmo == "col"; }, true, "(Writes to the terminal will be in column order.)"},
      {"NEQ = yes ;", [] { return main_settings.tneq; }, true, "(Doing no equations.)"},
      {"NDS = yes ;", [] { return main_settings.tnds; }, true, "(Doing no displays.)"},
      {"NWR = no ;", [] { return main_settings.tnwr; }, false, "(Doing writes.)"},
      {"NUD = yes ;", [] { return main_settings.tnud; }, true, "(Not doing the final updates.)"},
      {"DPN = no ;", [] { return mzdspl.dspanp; }, true,
       "(New page will be started on display file for each coefficient.)"},
      {"D1C = yes ;", [] { return mzdspl.d1drow; }, false, "(Will display 1-dimensional arrays as columns.)"},
      {"DOI = yes ;", [] { return mzdspl.dspoim; }, true,
       "(\"Identical\" row messages will be suppressed in displays.)"},
      {"NEL = yes ;", [] { return mzrun1.neltx; }, true, "(No element labels will be written on text files.)"},
      {"NWT = yes ;", [] { return main_settings.usenwt && newtl.nwtask && newtrptlog.rnwterrinit; }, true,
       "(Using Newtons method.)"},
      {"SUI = yes ;", [] { return main_settings.suvfi; }, true, "(Saving updated formula(initial) data.)"},
      {"statements to shock variable with none exogenous are ok = yes ;", [] { return sh0x.sh0xok; }, true,
       "(\"Shock <x> = select from ..\" ok even if <x> has none exogenous.)"},
      {"levels results = no ;", [] { return main_settings.dolev; }, false,
       "(Will not put levels results on Solution file.)"},
      {"randomize = no ;", [] { return main_settings.randst; }, false, "(Not randomizing at the start.)"},
      {"complementarity do_acc_run = no ;", [] { return cplog7.cpskac; }, true,
       "(Will not do accurate run for complementarities.)"},
      {"auto_shocks = no ;", [] { return main_settings.autshk; }, false, "(Will not apply any automatic shocks.)"},
      {"postsim = no ;", [] { return main_settings.nopostsimprocessing; }, true, "(Will NOT do postsim processing.)"},
      {"WHS = no ;", [] { return qdbas1_variables.writesparseha; }, false, "(Not Writing Header arrays Sparsely.)"},
      {"ESH = yes ;", [] { return qdbas1_variables.echosparseheaderreadswrites; }, true,
       "(Echoing Sparse Header Reads and Writes.)"},
      {"LU decompose transpose = yes ;", [] { return main_settings.ludecomposetranspose; }, true,
       "(Will LU decompose transpose of LHS Matrix.)"},
      {"QDLUOptimize = no ;", [] { return m_ma50flo.qdluoptimize; }, false,
       "(Not performing no simulations but optimize the LU parameters.)"},
  };
  for (const c& k : cases) {
    reset_state();
    reset_run_settings();
    // The reset clears the Command file name along with everything else, so it is set again for
    // each case.
    set_cmf("sim.cmf");
    const std::string out = apply({k.statement});
    EXPECT_EQ(k.setting(), k.expected) << k.statement;
    // The echo must begin a line after one blank, so a phrase inside another message does not
    // count.
    EXPECT_THAT(out, HasSubstr(std::string("\n ") + k.echo)) << k.statement << "\n" << out;
  }
}

TEST_F(OptionStatements, ChosenValuesAndTheirEchoes) {
  // Here a case can hold several statements, because some settings are decided by two of them
  // together. "NAS = yes" alone turns assertions off, but with "assertions = warn" they are done
  // and only warn.
  struct c {
    std::vector<std::string> statements;
    std::function<bool()> check;
    const char* echo;
  };
  // Where the expected echo is just "Using Quorlan", the LU notice printed on the default route,
  // the case rests on its check function. The check-on-read cases read chstel letter by letter:
  // "sets = no" changes the first letter of "wfnn" and "coefficients = warn" the third, giving
  // "nfwn".
  const c cases[] = {
      {{"EAA = no ;"}, [] { return main_settings.ceaa == 'n'; }, "(Not echoing all activity.)"},
      {{"simulation = analyse-closure ;"},
       [] { return mzclospluszeros.solnisclosurepluszeros && !main_settings.tnsm; },
       "(Creating SLC and SL4 files for closure analysis.)"},
      {{"simulation = no ;"}, [] { return main_settings.tnsm; }, "(Not doing a simulation.)"},
      {{"NAS = yes ;", "assertions = warn ;"},
       [] { return !main_settings.tnas && mzbas1::mzbas1_vars.doasch == 'w'; }, "(Will only warn about assertion failures.)"},
      {{"NAS = yes ;"}, [] { return main_settings.tnas && mzbas1::mzbas1_vars.doasch == 'n'; }, "(Doing no assertions.)"},
      {{"RQF = 5 ;"}, [] { return kvinc1.reqf == 5; }, "(Requiring 5 figures accuracy.)"},
      {{"report Newton errors = s ;"},
       [] {
         // Reporting after each subinterval includes the reports at the start and the end, but not
         // the one for every step that rnwterrall stands for.
         return newtrptlog.rnwterrsubint && newtrptlog.rnwterrinit && newtrptlog.rnwterrend &&
                !newtrptlog.rnwterrall;
       },
       "(Report Newton errors after each subinterval)"},
      {{"SSL = last ;", "SUP = all ;"}, [] { return main_settings.tssl == 'l' && main_settings.tsup == 'a'; },
       "Using Quorlan"},
      {{"complementarity steps_approx_run = 3 ;"}, [] { return main_settings.cpstar == 3; },
       "(Approximate run will use 3 Euler steps.)"},
      {{"complementarity redo_step_min_fraction = 0.9 ;"}, [] { return main_settings.cpslmf == 0.9f; },
       "(Complmentarities: redo_step_min_fraction set at"},
      {{"complementarity redo_step_min_fraction = 0 ;"}, [] { return main_settings.cpslmf == 0.0f; },
       "(Complmentarities: redo_step_min_fraction set at"},
      {{"complementarity state/bound_error = warn ;"}, [] { return !cplog6.cpsbef; },
       "(State/bound errors for complementarities will not be fatal.)"},
      {{"complementarity do_approx_run = yes ;", "complementarity subtotals = Accurate ;"},
       [] { return !cplog8.cpsubtotonapprox; }, "(Subtotals will be calculated on accurate run.)"},
      {{"complementarity approx_as_subtot = yes ;"}, [] { return main_settings.cpapproxassubtotset == 'f'; },
       "(Approximate solution will be first subtotal.)"},
      {{"initialise coefficients = 1e-3 ;"}, [] { return mzincf.incflg && mzincf.incfrl == 0.001f; },
       "(Will initialise all coefficients to 1e-3.)"},
      {{"initialize coefficients = YES ;"}, [] { return mzincf.incflg && mzincf.incfrl == 0.0f; },
       "(Will initialise all coefficients to zero.)"},
      {{"initialise coefficients = no ;"}, [] { return !mzincf.incflg; }, "(Will not initialise coefficients.)"},
      {{"duplicate headers = warn ;"}, [] { return true; },
       "(Duplicate headers on any file are not a fatal error.\n A warning only will be issued.)"},
      {{"set elements read style = flexible ;"}, [] { return !main_settings.sertab; },
       "(Will check set elements read using flexible style syntax.)"},
      {{"arithmetic problems = warn ;"}, [] { return !qdbas1_variables.arithmeticproblemfatal; },
       "\n (Arithmetic problems will not be fatal.)"},
      {{"WriteHAV3 = IfNeeded ;"}, [] { return qdbas1_variables.writehav3char == 'y'; },
       "(Will write version 3 header arrays only if needed.)"},
      {{"WriteHAV2 = always ;"}, [] { return qdbas1_variables.writehav2char == 'a'; },
       "(Will always write version 2 header arrays.)"},
      {{"homogeneity check = real ;", "homogeneity simulation = nominal ;"},
       [] { return mzbas1::mzbas1_vars.homotypetocheck == 'r' && mzbas1::mzbas1_vars.autohomosimtodo == 'n'; },
       "Using Quorlan"},
      {{"display width = 200 ;", "display length = 20 ;", "display decimals = 0 ;"},
       [] { return mzdspi.dsppw == 200 && mzdspi.dsppl == 20 && mzdspi.dspdec == 0; },
       "(Display file width set to 200.)\n\n (Display file length set to 20.)\n\n (0 figures after decimal "
       "place in display files.)"},
      {{"check-on-read all = yes ;", "check-on-read exact = yes ;"}, [] { return mzchel.chstel == "fffy"; },
       "Using Quorlan"},
      {{"check-on-read sets = no ;", "check-on-read coefficients = warn ;"},
       [] { return mzchel.chstel == "nfwn"; }, "Using Quorlan"},
      {{"threads = 4 ;"},
       [] {
         // Four threads reach the sm and ud counts only; fm and bs stay at 1.
         return mzrun1.numthreadsforsm == 4 && mzrun1.numthreadsforud == 4 && mzrun1.numthreadsforfm == 1 &&
                mzrun1.numthreadsforbs == 1;
       },
       "Using Quorlan"},
      {{"servants = 2 ;"},
       [] { return mslave_roles.ismaster && mslave_roles.numberslaves == 2 && mslave_roles.maxnumberslaves == 2; },
       "(Will be a master program with 2 servants.)"},
      {{"pivots modify MA48 = above ;", "pivots keep adding MA48 = no ;"},
       [] { return main_settings.modifypivotinfocmffile == "above" && main_settings.keepaddingrupivcmffile == "no "; },
       "(Will modify pivots for MA48\n   only if all new entries are above diagonal in permuted LHS.)"},
      {{"QDLUSearchDepth = 100 ;", "QDLUEpsColFilter = 0.5 ;", "QDLUMaxColDense = 7 ;",
        "QDLUHarwellReuseU = 2 ;"},
       [] {
         // The values 0.5 and 2 can be held exactly as floats, so comparing with == is exact here.
         return m_ma50flo.lu_max_search == 100 && m_ma50flo.lu_eps_col == 0.5f && m_ma50flo.lu_max_col_dense == 7 &&
                m_ma50flo.lu_reuse_u == 2.0f;
       },
       " Search depth for LU is set to 100"},
  };
  for (const c& k : cases) {
    reset_state();
    reset_run_settings();
    set_cmf("sim.cmf");
    const std::string out = apply(k.statements);
    // The check runs before the next reset, while the settings still hold the result of this case.
    EXPECT_TRUE(k.check()) << k.statements[0];
    EXPECT_THAT(out, HasSubstr(k.echo)) << k.statements[0] << "\n" << out;
  }
}

TEST_F(OptionStatements, CpuEachAction) {
  // One value sets two flags: each-action reporting also turns on the general CPU report.
  const std::string out = apply({"CPU = each-action ;"});
  EXPECT_TRUE(mzpf1.rcpu);
  EXPECT_TRUE(mzrun1.rcpueachact);
  EXPECT_THAT(out, HasSubstr(" [Reporting CPU times]\n [Reporting CPU times for each action]")) << out;
}

TEST_F(OptionStatements, BadValuesStopTheRun) {
  struct c {
    std::vector<std::string> statements;
    const char* message;
    const char* status;
  };
  // The numbers lie just outside the accepted range: 69 and 201 for a width of 70 to 200, 19 for a
  // length of at least 20, 11 for at most 10 decimals, and 0.91 where 0.9 was accepted above.
  // Other cases use statements that are valid alone but clash as a pair, such as the two spellings
  // of "initialise" or a log file with log only.
  const c cases[] = {
      {{"display width = 201 ;"}, "%% Display width must be between 70 and 200.", ""},
      {{"display width = 69 ;"}, "%% Display width must be between 70 and 200.", ""},
      {{"display length = 19 ;"}, "%% Display length must be at least 20.", ""},
      {{"display decimals = 11 ;"}, "%% Display decimals must be between 0 and 10.", ""},
      {{"NSC = yes ;"}, "are no longer available.", "E-NSC/NSE statements no longer available"},
      {{"check-on-read exact = warn ;"}, "\"check-on-read exact = warn ;\" is not allowed.",
       "E-Unexpected check-on-read statement"},
      {{"check-on-read all = yes ;", "check-on-read sets = no ;"}, "Since is a \"check-on-read all\" statement,",
       "E:Check-on-read problem"},
      {{"complementarity redo_step_min_fraction = 0.91 ;"}, "redo_step_min_fraction value must be between zero",
       "E-Unexpected redo_step_min_fraction"},
      {{"complementarity steps_approx_run = 0 ;"}, "", "E-Must be at least 1 Euler step in approx run"},
      {{"complementarity subtotals = both ;"},
       "%% Invalid statement \"COMPLEMENTARITY SUBTOTALS = both\"\n   [Should be \"APPROXIMATE\" or \"ACCURATE\" after \"=\".]",
       ""},
      {{"initialise coefficients = abc ;"}, "since \"abc\" does not represent a real number.", ""},
      {{"initialise coefficients = 1 ;", "initialize coefficients = 2 ;"}, "cannot both occur.", ""},
      {{"log file = a.log ;", "log only = b.log ;"}, "\"LOG FILE =\" and \"LOG ONLY =\" cannot both occur.", ""},
      {{"threads = 0 ;"}, "%% \"threads = 0 ;\" is not allowed: at least one thread is needed.",
       "E-Number of threads must be at least 1"},
      // The eleventh "share_memory" statement counts like the first ten.
      {{"QuorlanLU = no ;", "share_memory yes ;", "share_memory yes ;", "share_memory yes ;", "share_memory yes ;",
        "share_memory yes ;", "share_memory yes ;", "share_memory yes ;", "share_memory yes ;", "share_memory yes ;",
        "share_memory yes ;", "share_memory no ;"},
       "%% Statements \"share_memory yes ;\" and \"share_memory no ;\" not both allowed.",
       "E-Problem with share_memory statements"},
  };
  for (const c& k : cases) {
    reset_state();
    reset_run_settings();
    set_cmf("sim.cmf");
    // Recovery mode is off in this helper, so the first bad statement ends the run and its message
    // is the one in the output.
    const stopped s = apply_to_stop(k.statements);
    EXPECT_TRUE(s.stopped) << k.statements[0];
    EXPECT_EQ(s.exit_code, 1) << k.statements[0];
    EXPECT_THAT(s.out, HasSubstr(k.message)) << k.statements[0] << "\n" << s.out;
    EXPECT_THAT(s.out, HasSubstr(k.status)) << k.statements[0];
  }
  EXPECT_EQ(mzdspi.dsppw, 132);
}

TEST_F(OptionStatements, BadInputInRecoveryModeLeavesTheSettingAndGoesOn) {
  // With recovery mode on, the width of 300 is reported and dropped, the default of 132 stays, and
  // the length statement after it is still applied.
  qdsrec(true, errmes);
  const std::string out = apply({"display width = 300 ;", "display length = 30 ;"});
  EXPECT_THAT(out, HasSubstr("%% Display width must be between 70 and 200."));
  EXPECT_EQ(mzdspi.dsppw, 132);
  EXPECT_EQ(mzdspi.dsppl, 30);
}

TEST_F(OptionStatements, InformationFileNamesTakeTheCommandFileRoot) {
  set_cmf("m.cmf");
  // "<cmf>" is replaced by the Command file name with its folder but without ".cmf". The quoted
  // name has no such mark, so it is kept as written, with its blank and without the quotes.
  apply({"closure information file = <cmf>.cli ;", "SVI file = \"my svi.txt\" ;"});
  EXPECT_TRUE(mzrun1.wrcli);
  EXPECT_EQ(fixed_field::rtrim_copy(mzrun1.clifil), path("m") + ".cli");
  EXPECT_TRUE(mzrun1.wrsvi);
  EXPECT_EQ(fixed_field::rtrim_copy(mzrun1.svifil), "my svi.txt");
  // No statement asked for this third file, so its flag must stay off while the other two are set.
  EXPECT_FALSE(mzrun1.wrcdi);
}

TEST_F(OptionStatements, LogFileNamedFromTheCommandFile) {
  // "log file = yes ;" with sim.cmf opens sim.log, which takes over the temporary log.
  qdtlog("KOPA test program", errmes);
  std::string out = apply({"log file = yes ;"});
  EXPECT_THAT(out, HasSubstr("(Writing output to log file, and also to the terminal.)"));
  // False once the named log has taken over, so no later code treats the temporary log as still
  // open.
  EXPECT_FALSE(main_settings.tlogop);
  char logch = ' ';
  int32_t logun = 0;
  qdlog(logch, logun, errmes);
  // 'b' stands for output to both the log and the terminal, as "log file" asks; "log only" would
  // give 'l'.
  EXPECT_EQ(logch, 'b');
  // The units are closed before the file is read back, since lines still held in a buffer would be
  // missing from it.
  unit_io::close_all();
  EXPECT_TRUE(std::filesystem::exists(path("sim.log")));
  const std::string copied = get(path("sim.log"));
  EXPECT_THAT(copied, HasSubstr("(Writing output to log file, and also to the terminal.)")) << copied;
  // The temporary file must be gone after the takeover, not left beside sim.log.
  EXPECT_FALSE(std::filesystem::exists(path("qdxx1.log")));

  // "<cmf>-run.log" with abc.cmf and no temporary log: the LOG file gets its header.
  reset_state();
  reset_run_settings();
  set_cmf("abc.cmf");
  // Without a temporary log nothing is copied over, so the new file needs a header of its own.
  main_settings.tlogop = false;
  out = apply({"log only = <cmf>-run.log ;"});
  EXPECT_THAT(out, HasSubstr("(Writing output to log file only.)"));
  unit_io::close_all();
  const std::string log = get(path("abc-run.log"));
  EXPECT_THAT(log, HasSubstr(" This QUORLAN log file was created at ")) << log;
  EXPECT_THAT(log, HasSubstr("KOPA test program"));
  EXPECT_THAT(log, HasSubstr("which accesses some of the routines in the QUORLAN software release"));
}

// A LOG file named like the Command file, the Stored-input file or the temporary log,
// under any spelling, is refused before anything is written over it.
TEST_F(OptionStatements, LogFileNeverReplacesTheRunsOwnFiles) {
  // Pairs a statement with the existing file it would overwrite. The names are spelled differently
  // from the stored ones, by "./", a detour through a folder or the "<cmf>" mark, so a plain
  // comparison of the two strings would not catch them.
  struct c {
    const char* statement;
    const char* status;
    const char* kept;  // the file that must keep its contents
  } cases[] = {
      {"log file = sim.cmf ;", "E-LOG file would replace the Command file", "sim.cmf"},
      {"log only = ./sub/../SIM.cmf ;", "E-LOG file would replace the Command file", "SIM.cmf"},
      {"log file = <cmf>.cmf ;", "E-LOG file would replace the Command file", "sim.cmf"},
      {"log only = ./run.sti ;", "E-LOG file would replace the Stored-input file", "run.sti"},
      {"log file = ./qdxx1.log ;", "E-LOG file would replace the LOG file in use", "qdxx1.log"},
  };
  for (const c& k : cases) {
    reset_state();
    reset_run_settings();
    // The folder has to exist for "./sub/../SIM.cmf" to lead anywhere.
    std::filesystem::create_directories(path("sub"));
    // That one case names the file in capitals, so the Command file is created with the same
    // capitals.
    const std::string cmf = std::string(k.kept) == "SIM.cmf" ? "SIM.cmf" : "sim.cmf";
    set_cmf(cmf);
    put(path(cmf), "precious ;\n");
    put(path("run.sti"), "bat\n");
    qdbas1_cmdline.stifil = path("run.sti");
    qdbas1_cmdline.stifil.resize(512, ' ');
    // Only the last case needs a temporary log in use; in the others it would add a file that has
    // nothing to do with them.
    main_settings.tlogop = std::string(k.kept) == "qdxx1.log";
    if (main_settings.tlogop) capture([&] { qdtlog("KOPA test program", errmes); });
    // Read after all the files are set up and before the statement is applied, so it shows what
    // must survive.
    const std::string before = get(path(k.kept));
    const stopped s = apply_to_stop({k.statement});
    EXPECT_TRUE(s.stopped) << k.statement << "\n" << s.out;
    // The exit code is compared only in the cases that run without the temporary log.
    if (!main_settings.tlogop) {
      EXPECT_EQ(s.exit_code, 1) << k.statement;
    }
    EXPECT_THAT(s.out, HasSubstr("Creating it would destroy that file. Please choose another name."))
        << k.statement << "\n" << s.out;
    EXPECT_THAT(s.out, HasSubstr(k.status)) << k.statement;
    unit_io::close_all();
    // Compares only the beginning, because a log in use may still grow while the run stops. What
    // was there before must not change.
    EXPECT_EQ(get(path(k.kept)).substr(0, before.size()), before) << k.statement;
    // An empty text would match the beginning of any file, so this makes sure the comparison above
    // had something to compare.
    EXPECT_FALSE(before.empty());
  }
}

TEST_F(OptionStatements, LogFileYesNeedsACmfName) {
  // "yes" gives no name, so the log name has to come from the Command file by exchanging its
  // ending. With ".txt" there is no ending to exchange, and the run stops.
  set_cmf("sim.txt");
  const stopped s = apply_to_stop({"log file = yes ;"});
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("\"log file = yes ;\" statement not allowed\n    because Command file name does not end with \".CMF\"."))
      << s.out;
  EXPECT_THAT(s.out, HasSubstr("E-\"Log=yes\" problem"));
}

TEST_F(OptionStatements, Ma48RouteWithSharedMemory) {
  // Lets coefficients share memory as well; the statement alone is not enough to turn csshm on.
  main_settings.offer_csshm = true;
  // The MA48 statements are read only when the default LU is switched off, so "QuorlanLU = no" has
  // to be there for the other two to count.
  const std::string out = apply({"QuorlanLU = no ;", "share_memory = yes ;", "M28 = yes ;"});
  EXPECT_FALSE(mzsim_qd.useqdlu);
  EXPECT_TRUE(mzmemwf.csshm);
  EXPECT_TRUE(mzmemwf.nzshm);
  EXPECT_FALSE(main_settings.use48);
  // No "ma48" statement was given; sharing memory by itself picks "yes" here and the medium rate
  // below.
  EXPECT_EQ(qdbas1_variables.compressma48a, "yes");
  // The rate is padded with blanks to eight characters, which the comparison includes: "medium"
  // with two and "slow" with four.
  EXPECT_EQ(qdbas1_variables.increasemmnzratema48, "medium  ");
  EXPECT_THAT(out, HasSubstr(" [Sharing memory.]"));
  EXPECT_THAT(out, HasSubstr("(Will do compressions in MA48A since are sharing memory.)"));
  EXPECT_THAT(out, HasSubstr("(Will increase MMNZ at a medium rate in MA48 since are sharing memory.)"));
  EXPECT_THAT(out, Not(HasSubstr("Using Quorlan optimized")));

  // no_coeff with yes: nonzeros share memory, coefficients do not.
  reset_state();
  reset_run_settings();
  set_cmf("sim.cmf");
  main_settings.offer_csshm = true;
  // Explicit "ma48" statements replace the values that shared memory would choose. The keyword is
  // also accepted without an equals sign.
  const std::string out2 = apply({"QuorlanLU = no ;", "share_memory yes ;", "share_memory no_coeff ;",
                                  "ma48 compress = few ;", "ma48 increase_mmnz = slow ;"});
  EXPECT_FALSE(mzmemwf.csshm);
  EXPECT_TRUE(mzmemwf.nzshm);
  EXPECT_EQ(qdbas1_variables.compressma48a, "few");
  EXPECT_EQ(qdbas1_variables.increasemmnzratema48, "slow    ");
  EXPECT_THAT(out2, HasSubstr(" [Sharing memory, but coefficients do not.]"));

  // yes and no together stop the run.
  reset_state();
  reset_run_settings();
  set_cmf("sim.cmf");
  // One statement is written with the equals sign and the other without, and the clash must still
  // be seen.
  const stopped s = apply_to_stop({"QuorlanLU = no ;", "share_memory yes ;", "share_memory = no ;"});
  EXPECT_TRUE(s.stopped);
  EXPECT_THAT(s.out, HasSubstr("E-Problem with share_memory statements"));
}

TEST_F(OptionStatements, QuorlanLuRouteLeavesMa48StatementsAndDropsModifiedEquations) {
  // All three statements concern the other route. The first two are passed over without being
  // taken, while the third is taken but answered with a warning and has no effect.
  const std::string out = apply({"share_memory yes ;", "M28 = yes ;",
                                 "structurally singular solve modified equations = yes ;"});
  EXPECT_TRUE(main_settings.use48);
  EXPECT_FALSE(mzmemwf.nzshm);
  // Stays false although the statement said yes, so code that reads this flag later does not try
  // something the LU in use cannot do.
  EXPECT_FALSE(orsng.stsgse);
  EXPECT_THAT(out, HasSubstr("%%W-solving modified equations not implemented for new LU algorithm.\n    The option will be ignored."));
  int32_t n = 0;
  cmgnck("share_memory", n, errmes);
  // The number is the statement's place in the store: share_memory is first and M28 second.
  // Getting a number back shows that nobody has taken it.
  EXPECT_EQ(n, 1) << "the share_memory statement stays free";
  cmgnck("M28", n, errmes);
  EXPECT_EQ(n, 2);
}

TEST_F(OptionStatements, MasterFromCommandLineIgnoresServantsStatement) {
  main_settings.ismastersetcommandline = true;
  // One servant from the command line against two in the statement: the command line wins, and the
  // echo says where the number came from.
  main_settings.numberslavessetcommandline = 1;
  const std::string out = apply({"servants = 2 ;"});
  EXPECT_TRUE(mslave_roles.ismaster);
  EXPECT_EQ(mslave_roles.numberslaves, 1);
  EXPECT_THAT(out, HasSubstr("[Will be master with 1 servants (from command line)]"));
}

TEST_F(OptionStatements, ServantOpensItsOwnLogFileAndIgnoresServants) {
  // The service is a plain function pointer shared by the whole program, so the old one is kept
  // and put back.
  bool (*saved)() = core_services.isslave;
  core_services.isslave = [] { return true; };
  mslave_roles.thisslavelogfile = path("servant-log.ms0");
  // No temporary log is open in this test, so the servant's log starts as a new file.
  main_settings.tlogop = false;
  const std::string out = apply({"servants = 2 ;"});
  // Put back before the checks, so that a failed check cannot leave later tests running as a
  // servant.
  core_services.isslave = saved;
  // The statement asks for two servants, but a servant cannot become a master itself.
  EXPECT_FALSE(mslave_roles.ismaster);
  EXPECT_THAT(out, HasSubstr("(Writing output to log file, and also to the terminal.)"));
  unit_io::close_all();
  EXPECT_TRUE(std::filesystem::exists(path("servant-log.ms0")));
}

TEST_F(OptionStatements, CallerWords) {
  store_lines({"QuorlanLU = no ;"});
  stopped s = run_to_stop([&] { mzopcf("xx", main_settings, "p", errmes); });
  // Exit code 4 marks a mistake in the calling program, in contrast to the 1 used for bad
  // statements in a Command file.
  EXPECT_EQ(s.exit_code, 4);
  EXPECT_THAT(s.out, HasSubstr("E-Unexpected CALLER"));
  // The interpreter must offer coefficient sharing on the MA48 route.
  main_settings.offer_csshm = false;
  // "kv" is an accepted caller, so this run gets past the first check. "QuorlanLU = no" then puts
  // it on the MA48 route, where a false offer_csshm from this caller is refused.
  s = run_to_stop([&] { mzopcf("kv", main_settings, "p", errmes); });
  EXPECT_EQ(s.exit_code, 4);
  EXPECT_THAT(s.out, HasSubstr("E-OFFER_CSSHM problem in VANTRE"));
}

}  // namespace
