// The check of an automated homogeneity simulation.
#include "simulation/homogeneity_test.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/table_columns.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/file_names.h"
#include "files/file_open.h"
#include "files/file_ops.h"
#include "files/suffixes.h"
#include "files/system_services.h"
#include "files/temp_names.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "model_tables/wnmzcom1.h"

namespace homogeneity_test {

namespace {

constexpr std::string_view routine_name = "MZTHSIM";
const stops::routine rn{routine_name};
constexpr float not_worked_out = 999999.0f;
constexpr size_t name_field = 512;

using qd_output::qd_to_out;

// The two tests: the letter of autohomosimtodo, the part of the files' names, the banner
// line and the two value types whose variables move by 1 per cent.
struct test_kind {
  char code;
  std::string_view name_part;
  std::string_view banner;
  char moves1, moves2;
};
constexpr test_kind test_kinds[] = {
    {'r', "-rhomo", " Automated sim is Real Homogeneity test\\\\n", 'q', 'v'},
    {'n', "-nhomo", " Automated sim is Nominal Homogeneity test\\\\n", 'p', 'v'},
};

const test_kind& kind_of(char code, std::string& errmes) {
  for (const auto& k : test_kinds)
    if (k.code == code) return k;
  stops::stop(rn, errmes, "E-Unexpected AutoHomoSimToDo: " + std::string(1, code), stops::error_class::program);
}

// The files of the test, all named from the Solution file's name.
struct test_files {
  std::string sln, suffix, slnroot, values, expslnroot, expsln, stiroot, sti, first_sol, second_sol, ktv;
};

test_files files_of(const test_kind& kind, std::string_view slnfil, std::string& errmes) {
  test_files f;
  f.sln = fixed_field::rtrim_copy(slnfil);
  int32_t lsuf = 0;
  qdsuf("sln", f.suffix, lsuf, errmes);
  f.suffix = fixed_field::rtrim_copy(f.suffix);
  std::string root(slnfil);
  qdomsf(root, f.suffix, errmes);
  f.slnroot = fixed_field::rtrim_copy(root);
  const std::string expected = f.slnroot + std::string(kind.name_part);
  f.values = expected + ".val";
  f.expslnroot = expected + "-expected";
  f.expsln = f.expslnroot + f.suffix;
  f.stiroot = expected + "-fendru2";
  f.sti = f.stiroot + ".sti";
  f.first_sol = f.slnroot + ".sol";
  f.second_sol = f.expslnroot + ".sol";
  f.ktv = f.slnroot + "-sl4-sol.ktv";
  // Every name must fit its field whole: a cut name would be another file.
  const std::string longest[] = {f.values, f.expsln, f.stiroot + ".log", f.sti, f.first_sol, f.second_sol, f.ktv};
  for (const std::string& n : longest) {
    if (n.size() <= name_field) continue;
    qd_to_out('t', 0, "\\\\n %% The name of the Solution file \"", f.sln,
              "\"\\\\n  is too long for the names of the homogeneity test's files\\\\n  (at most ",
              std::to_string(name_field), " characters each).");
    stops::stop(rn, errmes, "E-Solution file name too long for homogeneity files", stops::error_class::user);
  }
  return f;
}

std::string in_quotes(std::string_view name) { return "\"" + std::string(fixed_field::rtrim(name)) + "\""; }

// Entry k of a results column, which must hold it.
float value_at(const model_tables::column<float>& c, int64_t k, std::string_view what, std::string& errmes) {
  if (k < 1 || k > c.size())
    stops::stop(rn, errmes, "E-" + std::string(what) + " shorter than the variables", stops::error_class::program);
  return c(k);
}

// One variable taking part in the test (status 'b' or 'c'): where its values are.
struct kept_variable {
  int32_t v = 0;
  int32_t ncp = 0;
  int32_t nend = 0;  // endogenous results
  int64_t slot = 0;  // expendvalue slots before its own
  int64_t solpos = 0;  // endsol entries before its own
  int64_t levpos = 0;  // prelev entries before its own
  std::vector<int32_t> endogenous;  // component numbers of its endogenous results
};

// The kept variables in variable order, with the endogenous components of each.
std::vector<kept_variable> kept_variables(const simulation_results& results, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  std::vector<kept_variable> kept;
  int32_t kc = 0;
  int64_t slot = 0, solpos = 0, levpos = 0, lstpos = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    const char status = tables.vcstat(v)[0];
    if (status != 'b' && status != 'c') continue;
    kept_variable k;
    k.v = v;
    k.ncp = tables.ncp(v);
    k.slot = slot;
    k.solpos = solpos;
    k.levpos = levpos;
    if (status == 'c') {
      ++kc;
      if (kc > results.endcmp.size())
        stops::stop(rn, errmes, "E-More condensed variables than ENDCMP holds", stops::error_class::program);
      k.nend = results.endcmp(kc);
    } else {
      k.nend = k.ncp;
    }
    if (k.nend < 0 || k.nend > k.ncp)
      stops::stop(rn, errmes, "E-Endogenous count out of range", stops::error_class::program);
    for (int32_t i = 1; i <= k.nend; ++i) {
      if (k.nend == k.ncp) {
        k.endogenous.push_back(i);
        continue;
      }
      ++lstpos;
      if (lstpos > results.endlst.size())
        stops::stop(rn, errmes, "E-ENDLST shorter than the endogenous counts", stops::error_class::program);
      const int32_t comp = results.endlst(lstpos);
      if (comp < 1 || comp > k.ncp) stops::stop(rn, errmes, "E-Endogenous component out of range", stops::error_class::program);
      k.endogenous.push_back(comp);
    }
    slot += k.nend;
    solpos += k.ncp;
    if (tables.vclev(v) != 0) levpos += k.ncp;
    kept.push_back(std::move(k));
  }
  return kept;
}

// The largest difference of one kind of variable and the variable where it occurs.
struct largest_error {
  float diff = 0.0f;
  int32_t v = 1;
  void take(float d, int32_t var) {
    if (d <= diff) return;
    diff = d;
    v = var;
  }
};

std::string real_text(float r) { return std::string(fixed_field::trim(m_str::s2c(m_str::str_from_re(r)))); }

std::string name_of(int32_t v) { return in_quotes(wnmzcom1::tables.vcnam(v)); }

// Writes the values file: header "CUMS", one expected value per endogenous result.
void write_values_file(const test_files& f, const model_tables::column<float>& expendvalue, int32_t n,
                       std::string& errmes) {
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("VALUN "), errmes);
  bool opened = false;
  opflpn(unit, f.values, "new", "header", opened, errmes);
  if (!opened) stops::stop(rn, errmes, "E-Could not open Values file", stops::error_class::program);
  putrm(unit, "CUMS", expendvalue.data(), std::max(n, 1), 1, n, 1, "Expected solution values", errmes);
  clseq(unit, "keep", errmes);
  qdunit("end", unit, errmes);
}

// Writes FENDRU2B's Stored-input file.
void write_sti_file(const test_files& f, std::string& errmes) {
  int32_t unit = 0;
  qduni2("new", unit, std::string_view("STIUN "), errmes);
  bool opened = false;
  opflpn(unit, f.sti, "new", "formatted", opened, errmes);
  if (!opened) stops::stop(rn, errmes, "E-Could not open FENDRU2 STI file", stops::error_class::program);
  const std::string lines[] = {"bat", "log", "b", f.stiroot + ".log", " ", "1", "2R",
                               fixed_field::fit(f.sln, name_field), f.expslnroot, "a", f.values, "n",
                               "Expected homogenity results on this file", "**end"};
  for (const std::string& line : lines) {
    const int ios = unit_io::write_line(unit, line);
    if (ios != unit_io::iostat_ok) termination::write_failed(rn, unit, ios);
  }
  clseq(unit, "keep", errmes);
  qdunit("end", unit, errmes);
}

// The installation folder: QDDIR when set, else the folder of the running program; blank
// when neither is known.
std::string installation_folder(std::string& errmes) {
  std::string dir(name_field, ' ');
  int32_t len = 0;
  getqddir(dir, len, errmes);
  if (!fixed_field::is_blank(dir)) return fixed_field::rtrim_copy(dir);
  std::string path(name_field, ' ');
  bool full = false, relative = false;
  qdjobs::qdgetprogrampathname(path, full, relative);
  if (!full) return {};
  return std::filesystem::path(fixed_field::rtrim_copy(path)).parent_path().string();
}

// One of the four jobs: its command and the file it must create.
struct job {
  std::vector<std::string> args;
  std::string output;
  std::string_view label;  // "<label> expected output file name is"
  std::string_view sorry;
  std::string_view stop_text;
};

// A program that fails (an exit status other than 0, a signal, no output file) is outside
// this program: the user's error, shown with its status and the end of what it printed.
void run_job(const job& j, std::string& errmes) {
  qddflifex(j.output, true, errmes);
  // What the program prints goes to a temporary file, passed on to the terminal after it.
  std::string printed(name_field, ' ');
  qdlahtmn(".out", printed, errmes);
  printed = fixed_field::rtrim_copy(printed);
  std::string status;
  qdsyst(j.args, status, printed);
  bool made = false;
  qdflexst(j.output, made, errmes);
  const bool worked = !fixed_field::starts_with_e(status) && made;
  constexpr size_t shown_on_failure = 15;
  const std::vector<std::string> lines =
      file_ops::last_lines(printed, worked ? std::numeric_limits<size_t>::max() : shown_on_failure);
  std::error_code ec;
  std::filesystem::remove(printed, ec);
  if (worked) {
    for (const std::string& line : lines) qd_to_out('t', 0, line);
    return;
  }
  if (fixed_field::starts_with_e(status)) qd_to_out('t', 0, "\\\\n %% ", std::string_view(status).substr(2), ".");
  if (lines.empty()) {
    qd_to_out('t', 0, "   [It printed nothing.]");
  } else {
    qd_to_out('t', 0, "   [The end of what it printed follows.]");
    for (const std::string& line : lines) qd_to_out('t', 0, "   | ", line);
  }
  qd_to_out('t', 0, j.label, " expected output file name is ", in_quotes(j.output));
  qd_to_out('t', 0, j.sorry);
  stops::stop(rn, errmes, j.stop_text, stops::error_class::user);
}

// Steps 8 to 10: the three programs, when all are present, and their comparison in the LOG.
void compare_with_programs(const test_files& f, std::string& errmes) {
  const std::string folder = installation_folder(errmes);
  std::vector<std::string> full;
  std::vector<std::string> missing;
  for (const char* program : {fendru2b_program, kirvet_program, keltav_program}) {
    std::string name;
    bool exists = false;
    if (!folder.empty()) {
      qdflfn(folder, program, name, errmes);
      name = fixed_field::rtrim_copy(name);
      qdflexst(name, exists, errmes);
    } else {
      name = program;
    }
    if (!exists) missing.push_back(name);
    full.push_back(name);
  }
  if (!missing.empty()) {
    qd_to_out('t', 0, "\\\\n %% Sorry, the following program(s) are not present.");
    for (const std::string& m : missing) qd_to_out('t', 0, "    ", m);
    qd_to_out('t', 0,
              "  These are needed to create the Solution file containing\\\\n   expected values and to compare "
              "those values\\\\n   with your results. So will skip that part here.\\\\n");
    return;
  }
  const job jobs[] = {
      {{full[0], "-sti", f.sti}, f.expsln, "FENDRU2B job", "Sorry, FENDRU2B job has not worked",
       "E-Expected Solution file not produced by FENDRU2B"},
      {{full[1], f.slnroot, "-homo"}, f.first_sol, "First KIRVET job", "Sorry, first KIRVET job has not worked",
       "E-Expected first SOL file not produced by KIRVET"},
      {{full[1], f.expslnroot, "-homo"}, f.second_sol, "Second KIRVET job", "Sorry, second KIRVET job has not worked",
       "E-Expected second SOL file not produced by KIRVET"},
      {{full[2], f.slnroot + f.suffix, f.expsln, "-sol"}, f.ktv, "KELTAV", "Sorry, KELTAV job has not worked",
       "E-Expected KELTAV output file not produced"},
  };
  for (const job& j : jobs) {
    run_job(j, errmes);
    if (&j == &jobs[0])
      qd_to_out('t', 0, "Solution file containing expected homogeneity results is ", in_quotes(f.expsln));
  }
  char logch = 'n';
  int32_t logun = 0;
  qdlog(logch, logun, errmes);
  if (logch == 'n') return;
  qd_to_out('t', 0, "Inserting KELTAV output file into LOG file");
  qd_to_out('t', 0, "\\\\n &&& Begin KELTAV output file.");
  qd_to_out('t', 0, "  This file is\\\\b   ", in_quotes(f.ktv), "\\\\n");
  qdaptf(logun, f.ktv, errmes);
  qd_to_out('t', 0, "\\\\n &&& End KELTAV output file.\\\\n");
}

}  // namespace

void mzthsim(char kind_letter, const simulation_results& results, int32_t slnun, bool& slnop,
             std::string_view slnfil, std::string& errmes) {
  const qd_callinfo::trace_scope trace(routine_name);
  const auto& tables = wnmzcom1::tables;
  std::string e = std::string(70, ' ');
  const test_kind& kind = kind_of(kind_letter, e);
  const auto moves = [&](int32_t v) {
    const char type = tables.vcvpqtype(v)[0];
    return type == kind.moves1 || type == kind.moves2;
  };
  const auto has_levels = [&](int32_t v) { return tables.vclev(v) != 0; };

  // 1. Variables with meaningful results.
  const std::vector<kept_variable> kept = kept_variables(results, e);
  int32_t meaningful = 0;
  for (const auto& k : kept) {
    const char tp = tables.vctp(k.v)[0];
    if (tables.vcvpqtype(k.v)[0] != 'u' && (tp == 'p' || (tp == 'c' && has_levels(k.v)))) ++meaningful;
  }
  if (meaningful == 0) {
    qd_to_out('t', 0,
              "\\\\n %% No variable has meaningful results on Solution\\\\n  file containing expected homogeneity "
              "results,\\\\n   so no point in continuing.");
    stops::stop(rn, errmes, "E-No meaningful \"expected\" results", stops::error_class::user);
  }
  const test_files f = files_of(kind, slnfil, e);

  // 2. and 3. The expected values, compared with the results.
  int64_t totbvcendog = 0;
  for (const auto& k : kept) totbvcendog += k.nend;
  model_tables::column<float> expendvalue{not_worked_out};
  // At least one slot, so that the values file's header has its one column also without rows.
  model_tables::alloc_once(routine_name, e, std::max<int64_t>(totbvcendog, 1), expendvalue);
  largest_error pc, ch;
  for (const auto& k : kept) {
    const char tp = tables.vctp(k.v)[0];
    if (tables.vcvpqtype(k.v)[0] == 'u' || k.nend == 0) continue;
    if (tp == 'p') {
      const float expected = moves(k.v) ? 1.0f : 0.0f;
      for (int32_t i = 1; i <= k.nend; ++i) expendvalue(k.slot + i) = expected;
      for (int32_t c = 1; c <= k.ncp; ++c)
        pc.take(std::fabs(value_at(results.endsol, k.solpos + c, "ENDSOL", e) - expected), k.v);
    } else if (tp == 'c' && has_levels(k.v)) {
      for (int32_t i = 1; i <= k.nend; ++i) {
        const int32_t c = k.endogenous[static_cast<size_t>(i - 1)];
        const float expected = moves(k.v) ? value_at(results.prelev, k.levpos + c, "PRELEV", e) / 100.0f : 0.0f;
        expendvalue(k.slot + i) = expected;
        ch.take(std::fabs(value_at(results.endsol, k.solpos + c, "ENDSOL", e) - expected), k.v);
      }
    } else if (tp == 'c' && moves(k.v)) {
      qd_to_out('t', 0, " %%WARNING. Cannot work out expected homogeneity result for change variable");
      qd_to_out('t', 0, "  ", name_of(k.v), " since its pre-sim levels value is not known.");
    }
  }

  // 4. The summary.
  qd_to_out('t', 0, "\\\\n<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<");
  qd_to_out('t', 0, " Checking automated homogeneity sim results\\\\n ------------------------------------------\\\\n");
  qd_to_out('t', 0, kind.banner);
  qd_to_out('t', 0, "Summary (ignoring variables whose VPQType is Unspecified):");
  qd_to_out('t', 0, "Max error for percent-change variables is ", real_text(pc.diff), " (variable ", name_of(pc.v),
            ").", "\\\\n", "Max error for change variables is ", real_text(ch.diff), " (variable ", name_of(ch.v),
            ").");
  qd_to_out('t', 0, "End of summary. More details follow in KELTAV output.\\\\n");

  // 5. Variables whose type is not specified.
  bool unspecified = false;
  for (const auto& k : kept) {
    if (tables.vcvpqtype(k.v)[0] != 'u') continue;
    if (!unspecified) {
      unspecified = true;
      qd_to_out('t', 0, "\\\\n %%WARNING. Some variables have Value/Price/Quant \\\\n   type not specified. List follows.");
      qd_to_out('t', 0, "  These variables have been given value ", m_str::str_from_re(not_worked_out),
                " on the Solution\\\\n   file containing the expected homogeneity results.");
      termination::qdwrn("in", 1);
    }
    qd_to_out('t', 0, " %%WARNING. VPQType of variable ", name_of(k.v), " has not been specified.");
  }
  if (unspecified)
    qd_to_out('t', 0,
              "\\\\n Note that the KELTAV output file below only contains\\\\n  information about variables other "
              "than those listed above.\\\\n");

  // 6. and 7. The values file and FENDRU2B's Stored-input file; the Solution file closed
  // so that the programs can read it.
  write_values_file(f, expendvalue, static_cast<int32_t>(totbvcendog), e);
  write_sti_file(f, e);
  if (slnop) clseq(slnun, "keep", e);
  slnop = false;

  // 8. to 10. The programs and their comparison.
  compare_with_programs(f, e);

  // 11. The Solution file open again, at its end.
  bool opened = false;
  opflpn(slnun, f.sln, "wro", "header", opened, e);
  if (!opened) stops::stop(rn, errmes, "E-Could not reopen (WRO) Solution file", stops::error_class::program);
  slnop = true;
  bool endok = false;
  endseq(slnun, "header", endok, e);
  if (!endok) stops::stop(rn, errmes, "E-Could not go to end of Solution file", stops::error_class::program);

  // 12.
  qd_to_out('t', 0, " End of checking automated homogeneity sim results.");
  qd_to_out('t', 0, ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>\\\\n\\\\n");
  model_tables::free_all(routine_name, e, expendvalue);
  if (unspecified) errmes = "W-Some variables have Value/Price/Quant type not specified";
}

}  // namespace homogeneity_test
