// The run's file set in steps: the range-test, accuracy and solution settings read from the
// Command file, then the Equations, Solution, coefficient-value, Display, RDT and
// assertion-failure files and the work files named and opened.
#include "simulation/run_file_set.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "coefficients/range_checks.h"
#include "command_file/cmf_params.h"
#include "command_file/cmf_state.h"
#include "command_file/file_guard.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/m_str.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/constants.h"
#include "files/dates_times.h"
#include "files/direct_open.h"
#include "files/file_names.h"
#include "files/file_open.h"
#include "files/temp_names.h"
#include "files/unit_names.h"
#include "files/units.h"
#include "header_array/creation_info.h"
#include "header_array/file_form.h"
#include "header_array/har_files.h"
#include "header_array/model_identity.h"
#include "logical_files/logical_files.h"
#include "model_tables/mslave.h"
#include "simulation/opening_headers.h"
#include "simulation/run_files.h"
#include "simulation/simulation_work_files.h"

namespace run_file_set {

namespace {

using fixed_field::rtrim;
constexpr termination::routine rname{"MZONDF"};

void out(const std::string& s) { qd_output::qd_to_out_1('t', 0, s); }

std::string real_text(float v) { return std::string(fixed_field::trim(m_str::s2c(m_str::str_from_re(v)))); }

// The value word (a file name at most) of a Command-file statement, trimmed; nothing
// when the statement is absent.
std::optional<std::string> word_value(std::string_view keyword, int32_t wrdno, std::string& errmes) {
  bool found = false;
  std::string word(512, ' ');
  int32_t ival = 0;
  float rval = 0.0f;
  cmpsc(keyword, 'c', wrdno, found, word, ival, rval, errmes);
  if (!found) return std::nullopt;
  return std::string(rtrim(word));
}

// The value word in lower case; empty when the statement is absent.
std::string lower_word(std::string_view keyword, int32_t wrdno, std::string& errmes) {
  std::optional<std::string> word = word_value(keyword, wrdno, errmes);
  if (!word) return {};
  wntrcs(*word, "LOWER", errmes);
  return *word;
}

// Word wrdno of a statement read as type ('i' or 'r'), when the statement is there.
struct scalar_word {
  bool found = false;
  int32_t ival = 0;
  float rval = 0.0f;
};
scalar_word read_scalar(std::string_view keyword, char type, int32_t wrdno, std::string& errmes) {
  scalar_word w;
  std::string word(128, ' ');
  cmpsc(keyword, type, wrdno, w.found, word, w.ival, w.rval, errmes);
  return w;
}

// The value of a statement into `value` when the statement is there; else value unchanged.
bool read_int(std::string_view keyword, int32_t wrdno, int32_t& value, std::string& errmes) {
  const scalar_word w = read_scalar(keyword, 'i', wrdno, errmes);
  if (w.found) value = w.ival;
  return w.found;
}

bool read_real(std::string_view keyword, int32_t wrdno, float& value, std::string& errmes) {
  const scalar_word w = read_scalar(keyword, 'r', wrdno, errmes);
  if (w.found) value = w.rval;
  return w.found;
}

// A choice among words: each word's letter and echo.
struct choice {
  std::string_view word;
  char letter;
  std::string_view echo;
};

const choice* find_choice(std::span<const choice> choices, std::string_view word) {
  for (const choice& c : choices)
    if (c.word == word) return &c;
  return nullptr;
}

// The choices of "range test updated values =". The message lists 'none' for no test;
// "no" is kept for existing Command files.
constexpr choice updated_choices[] = {
    {"updated", 'u', "(Will only range test updated values.)"},
    {"extrapolated", 'e', "(Will only range test extrapolated updated values.)"},
    {"both", 'b', "(Will range test both updated and extrapolated values.)"},
    {"none", 'n', "(Will range test neither updated nor extrapolated values.)"},
    {"no", 'n', "(Will range test neither updated nor extrapolated values.)"},
    {"warn", 'w', "(Range test of updated or extrapolated values will produce warnings.)"},
};
// The choices of "range test initial values =" ('none' also means no test).
constexpr choice initial_choices[] = {
    {"yes", 'y', "(Will range test initial values.)"},
    {"no", 'n', "(Will not range test initial values.)"},
    {"none", 'n', "(Will not range test initial values.)"},
    {"warn", 'w', "(Range test of initial values will produce warnings.)"},
};
constexpr choice criterion_choices[] = {
    {"data", 'd', "(Accuracy criterion is DATA.)"},
    {"solution", 's', "(Accuracy criterion is the SOLUTION.)"},
    {"both", 'b', "(Accuracy criterion is both DATA and the SOLUTION.)"},
};
constexpr choice fails_choices[] = {
    {"stop", 's', "(Will STOP if minimum subinterval length fails.)"},
    {"continue", 'c', "(Will CONTINUE if minimum subinterval length fails.)"},
};

// Percent and minimum subinterval length must be positive, as their messages say.
bool valid_percent(float v) { return v > 0.0f && v <= 100.0f; }
bool valid_length(float v) { return v > 0.0f; }

}  // namespace

void read_simulation_accuracy(const accuracy_command_line& cl, std::string& errmes) {
  auto& accuracy = run_files::record.accuracy;
  bool& autacc = mzrcw1.autacc;
  char& udrtst = mzrcw2.udrtst;
  cmpyn("scale equations", accuracy.scaleq, "The equations will be scaled before solving",
        "The equations will not be scaled before solving", errmes);
  if (cl.automaticaccuracy) {
    out("[Doing automatic accuracy (command line)]");
    autacc = true;
  } else {
    cmpyn("automatic accuracy", autacc, "Automatic accuracy testing will be done",
          "Automatic accuracy testing will not be done", errmes);
  }
  if (autacc) {
    // Figures.
    bool given = cl.figuresset;
    if (given) {
      accuracy.accfig = cl.figures;
      out("[Automatic accuracy figures set to " + std::to_string(accuracy.accfig) + " (command line).]");
    } else {
      given = read_int("accuracy figures =", 4, accuracy.accfig, errmes);
    }
    int32_t machf = 0;
    qdbnf1("machf", machf, errmes);
    if (given && (accuracy.accfig < 1 || accuracy.accfig > machf)) {
      out("\\\\n %% Accuracy figures must be between 1 and " + std::to_string(machf));
      stops::stop_as_given(rname, errmes, "E-Unexpected Accuracy figures", termination::error_class::user);
    }
    out(given ? "(Accuracy figures set at " + std::to_string(accuracy.accfig) + ".)"
              : "(Using default accuracy figures value of " + std::to_string(accuracy.accfig) + ".)");
    // Percent.
    given = cl.percentset;
    if (given) {
      accuracy.accpc = cl.percent;
      out("[Automatic accuracy percent set to " + real_text(accuracy.accpc) + " (command line).]");
    } else {
      given = read_real("accuracy percent =", 4, accuracy.accpc, errmes);
    }
    if (!valid_percent(accuracy.accpc)) {
      if (!given)
        stops::stop_as_given(rname, errmes, "E-Unexpected accuracy percent", termination::error_class::program);
      out("\\\\n %% Accuracy percent must be positive and not more than 100.");
      stops::stop_as_given(rname, errmes, "E-Unexpected Accuracy percent", termination::error_class::user);
    }
    out(given ? "(Accuracy percent set at " + real_text(accuracy.accpc) + ".)"
              : "(Using default accuracy percent value of " + real_text(accuracy.accpc) + ".)");
    // Criterion.
    std::string word;
    if (cl.criterionset) {
      word = std::string(rtrim(cl.criterion));
      out("[Automatic accuracy criterion set to " + word + " (command line).]");
      wntrcs(word, "LOWER", errmes);
    } else {
      word = lower_word("accuracy criterion =", 4, errmes);
    }
    if (word.empty()) {
      out("(Using default accuracy criterion DATA.)");
    } else if (const choice* c = find_choice(criterion_choices, word)) {
      accuracy.acctst = c->letter;
      out(std::string(c->echo));
    } else {
      out(" %% Unexpected accuracy criterion - expect data', 'solution' or 'both.");
      stops::stop_as_given(rname, errmes, "E-Unexpected accuracy criterion", termination::error_class::user);
    }
    // Minimum subinterval length.
    if (read_real("minimum subinterval length =", 5, accuracy.minsil, errmes)) {
      if (!valid_length(accuracy.minsil)) {
        out("\\\\n %% Minimum subinterval length must be positive.");
        stops::stop_as_given(rname, errmes, "E-Unexpected Min subinterval length", termination::error_class::user);
      }
      out("(Minimum subinterval length set at " + real_text(accuracy.minsil) + ".)");
    } else {
      if (!valid_length(accuracy.minsil)) {
        out("\\\\n %% Min subinterval length must be positive.");
        stops::stop_as_given(rname, errmes, "E-Unexpected Min subinterval length", termination::error_class::program);
      }
      out("(Using default minimum subinterval length of " + real_text(accuracy.minsil) + ".)");
    }
    // What happens when it fails.
    word = lower_word("minimum subinterval fails =", 5, errmes);
    if (word.empty()) {
      accuracy.minsfl = 's';
      out("(Will STOP - the default - if minimum subinterval length fails.)");
    } else if (const choice* c = find_choice(fails_choices, word)) {
      accuracy.minsfl = c->letter;
      out(std::string(c->echo));
    } else {
      out(" %% Unexpected \"minimum subinterval fails =\" value - expect 'stop' or 'continue.");
      stops::stop_as_given(rname, errmes, "E-Unexpected min subint fails value", termination::error_class::user);
    }
  }
  // Updated and extrapolated values.
  if (!autacc) udrtst = 'w';
  const std::string word = lower_word("range test updated values =", 6, errmes);
  if (word.empty()) {
    out(autacc ? "(Will range test both updated and extrapolated values.)"
                 : "(Range test of updated or extrapolated values will produce warnings.)");
  } else if (const choice* c = find_choice(updated_choices, word)) {
    udrtst = c->letter;
    out(std::string(c->echo));
  } else {
    out(" %% Unexpected \"range test updated values =\" value.\\\\n   Expect 'updated', 'extrapolated', 'both', "
        "'none' or 'warn'.");
    stops::stop_as_given(rname, errmes, "E-Unexpected range test upd values", termination::error_class::user);
  }
}

void read_initial_range_test(bool pgdsim, bool iscmdf, std::string& errmes) {
  char& inrtst = mzrcw2.inrtst;
  inrtst = pgdsim && mzrcw1.autacc ? 'y' : 'w';
  const std::string word = iscmdf ? lower_word("range test initial values =", 6, errmes) : std::string();
  if (word.empty()) {
    out(inrtst == 'y' ? "(Will range test initial values.)" : "(Range test of initial values will produce warnings.)");
  } else if (const choice* c = find_choice(initial_choices, word)) {
    inrtst = c->letter;
    out(std::string(c->echo));
  } else {
    out(" %% Unexpected \"range test initial values =\" value.\\\\n    Expect 'yes' or 'no' or 'warn.");
    stops::stop_as_given(rname, errmes, "E-Unexpected range test initial values", termination::error_class::user);
  }
}

namespace {

// Units taken on entry, in this order, with their descriptions.
void take_units(std::string& errmes) {
  auto& run_record = run_files::record;
  const std::pair<const char*, int32_t*> units[] = {
      {"EQSUN ", &run_record.eqsun}, {"DSPUN ", &run_record.dspun}, {"BCVUN ", &run_record.bcvun},
      {"CWKUN ", &run_record.cwkun}, {"SWKUN ", &run_record.swkun}, {"PWKUN ", &run_record.pwkun},
      {"SLNUN ", &run_record.slnun}, {"DWKUN ", &run_record.dwkun}, {"IWKUN ", &run_record.iwkun},
      {"SLXUN ", &run_record.slxun}, {"EWKUN ", &run_record.ewkun}, {"UWUN  ", &run_record.uwun},
      {"ENVUN ", &run_record.envun}, {"SHUN  ", &run_record.shun},  {"UXUN1 ", &run_record.uxun1},
      {"UXUN2 ", &run_record.uxun2}, {"UXUN3 ", &run_record.uxun3}, {"UXUN4 ", &run_record.uxun4},
      {"RDTUN ", &run_record.rdtun}, {"E2KUN ", &run_record.e2kun}, {"PNSUN ", &run_record.pnsun},
      {"ENSUN ", &run_record.ensun}, {"SBTUN ", &run_record.sbtun}};
  for (const auto& [desc, unit] : units) qduni2("new", *unit, desc, errmes);
  run_record.smdun = run_record.stpun = -1;
}

// "CVL file =": the file named, or with the value yes the Command file's root; ".cvl" is
// appended. Opened new, with its time stamp, form and blanks headers.
// In a simulation the statement is ignored, and the unit of the SLC file (doslc) is taken.
void open_cvl_file(bool pgdsim, bool doslc, std::string& errmes) {
  auto& run_record = run_files::record;
  const std::optional<std::string> value = word_value("CVL file =", 4, errmes);
  run_record.wrcvl = value.has_value();
  if (run_record.wrcvl && pgdsim) {
    out("\\\\n Ignoring request to write CVL file since are doing simulation.\\\\n");
    run_record.wrcvl = false;
  }
  if (doslc && run_record.wrcvl)
    stops::stop_as_given(rname, errmes, "E-DOSLC/WRCVL problem", termination::error_class::program);
  if (doslc) qduni2("new", run_record.slcun, "SLCUN ", errmes);
  if (!run_record.wrcvl) return;
  std::string name = *value;
  if (name.size() == 3) {
    bool yes = false;
    iccheq(name, "yes", yes, errmes);
    if (yes) name = "<cmf>";
  }
  qduni2("new", run_record.slcun, "CVLUN ", errmes);
  out("\\\\n (Will write CVL file)");
  mzecmf(name, errmes);
  name = std::string(rtrim(name));
  if (name.size() >= 4) {
    bool ends_cvl = false;
    iccheq(name.substr(name.size() - 4), ".cvl", ends_cvl, errmes);
    if (ends_cvl) name.resize(name.size() - 4);
  }
  name += ".cvl";
  run_record.cvlfil = fixed_field::fit(name, 512);
  refuse_run_file("MZONDF", "CVL file", name, errmes);
  bool opened = false;
  opflpn(run_record.slcun, name, "new", "header", opened, errmes);
  if (!opened) stops::stop_as_given(rname, errmes, "E-Unable to open CVL file", termination::error_class::user);
  std::string tmdate(40, ' ');
  qdtdc(tmdate, errmes);
  wrtmdt(run_record.slcun, "unformatted", tmdate, "XXTD", "when CVL file created", errmes);
  std::string form = "ha";
  qdflwt("wr", run_record.slcun, form, errmes);
  int32_t blanks = 4;
  qdflnb("wr", run_record.slcun, blanks, errmes);
}

// A file name given by a statement: "<cmf>" replaced by the Command file's root and the
// suffix removed (letter case ignored).
std::string named_file(std::string name, std::string_view suffix, std::string& errmes) {
  mzecmf(name, errmes);
  name = std::string(rtrim(name));
  if (suffix.empty()) return name;
  std::string field = fixed_field::fit(name, std::max<size_t>(name.size(), 1));
  qdomsf(field, suffix, errmes);
  return std::string(rtrim(field));
}

// A run file named by its statement or after the Command file.
struct naming {
  std::string_view what;        // "Display", "Solution"
  std::string_view keyword;     // its statement
  std::string_view suffix;      // removed from the name given
  std::string_view root_suffix; // added to the Command file's root
  std::string_view same;        // how the name follows the Command file's
};

// The name the statement gives ("<cmf>" replaced), else the Command file's root; without
// either, the run stops saying how to name the file.
std::string given_or_root_name(const naming& n, bool cmrtok, std::string_view cmroot, std::string& errmes) {
  if (std::optional<std::string> value = word_value(n.keyword, 4, errmes)) return named_file(*value, n.suffix, errmes);
  if (cmrtok) return std::string(rtrim(cmroot)) + std::string(n.root_suffix);
  const std::string what(n.what);
  std::string lower = what;
  for (char& c : lower) c = fixed_field::ascii_lower(c);
  out("\\\\n %% " + what + " file name has not been specified.\\\\n (Put a statement of the form\\\\n  \"" + lower +
      " file = <file_name> ;\"\\\\n in your Command file.)");
  out("(Alternatively, change Command file name suffix to \".CMF\".\\\\n Then " + what + " file will be given same " +
      std::string(n.same) + ".)");
  stops::stop_as_given(rname, errmes, "E-" + what + " file name not specified", termination::error_class::user);
}

void open_display_file(const request& rq, bool iscmdf, bool cmrtok, std::string_view cmroot, std::string& errmes) {
  auto& run_record = run_files::record;
  std::string name;
  if (iscmdf) {
    name = given_or_root_name({"Display", "display file =", "", ".dis", "root name as the Command file"}, cmrtok,
                              cmroot, errmes);
    run_files::refuse_display_name(name, errmes);
    int32_t acrecl = 0;
    bool opened = false;
    opsfpn(run_record.dspun, name, "new", "formatted", rq.dsppw, acrecl, opened, errmes);
    if (!opened) stops::stop_as_given(rname, errmes, "E-Display file not opened", termination::error_class::user);
    run_record.dspfil = fixed_field::fit(name, 512);
    qdiefn(0, run_record.dspun, "Display file is", errmes);
  } else {
    out(" Name of the Display file \\\\n ------------------------");
    int32_t acrecl = 0, lusnam = 0;
    bool opened = false;
    std::string used(512, ' ');
    opsfl(run_record.dspun, false, "", "new", "formatted", false, "", false, "", rq.dsppw, acrecl, used, lusnam, true,
          opened, errmes);
    if (!opened) stops::stop_as_given(rname, errmes, "E-Display file not opened", termination::error_class::user);
    run_record.dspfil = fixed_field::fit(rtrim(used), 512);
  }
  run_record.flags.dspop = true;
  run_record.ldspf = std::max(fixed_field::len_trim(run_record.dspfil), 1);
  run_record.flags.kpdsp = true;
  qd_output::qd_to_out('f', run_record.dspun, "This Display file is ", rtrim(run_record.dspfil));
  wrcref(run_record.dspun, rq.prognv, "print", errmes);
  int32_t un = run_record.dspun;
  qdunit("w" + std::to_string(rq.dsppw), un, errmes);
  qdfnrp("display file", run_record.dspun, errmes);
  ++niouf.nioufl;
}

// The RDT file: in a simulation the Solution file's root + ".rdt"; otherwise the Command
// file's root + ".rdt" when it is known, else a temporary name; up to 30 attempts.
void open_rdt_file(bool iscmdf, bool cmrtok, std::string_view cmroot, std::string_view sln_root,
                   std::string& errmes) {
  auto& run_record = run_files::record;
  std::string local(70, ' ');
  qdsefo(false, local);
  bool opened = false;
  for (int32_t attempt = 1; attempt <= 30 && !opened; ++attempt) {
    std::string name(512, ' ');
    if (!sln_root.empty()) name = std::string(sln_root) + ".rdt";
    else if (iscmdf && cmrtok) name = std::string(rtrim(cmroot)) + ".rdt";
    else qdtmpn(".rdt", name, errmes);
    name = std::string(rtrim(name));
    run_files::refuse_own_file_name("MZONDF", "RDT file", name, errmes);
    std::string e(70, ' ');
    opflpn(run_record.rdtun, name, "new", "header", opened, e);
    if (opened) run_record.rdtfil = fixed_field::fit(name, 512);
  }
  if (!opened) stops::stop_as_given(rname, errmes, "E-Unable to open RDT file", termination::error_class::user);
  run_record.rdtop = true;
}

void open_assertion_failure_file(const simulation_work_files::servant_files& servant, std::string& errmes) {
  auto& run_record = run_files::record;
  auto& mzbas1_vars = mzbas1::mzbas1_vars;
  qduni2("new", mzbas1_vars.assertfailunit, "ASFLUN", errmes);
  std::string root(rtrim(run_record.rdtfil));
  if (root.size() >= 4 && root.substr(root.size() - 4) == ".rdt") root.resize(root.size() - 4);
  if (root.empty()) root = run_record.rdtfil.substr(0, 1);
  std::string tail = "-assert-arith-fail";
  if (servant.isslave) {
    // (Under debug option 145 a servant does calculation 1.)
    if (servant.kmstsl < 1 || servant.kmstsl > 3)
      stops::stop_as_given(rname, errmes, "E-Unexpected ThisSlaveKMSTSL value", termination::error_class::program);
    tail += "-ms" + std::to_string(servant.kmstsl);
  }
  tail += ".har";
  root.resize(std::min(root.size(), 508 - tail.size()));
  const std::string name = root + tail;
  mzbas1_vars.assertfailfilename = fixed_field::fit(name, 512);
  run_files::refuse_own_file_name("MZONDF", "assertion-failure file", name, errmes);
  bool opened = false;
  opflpn(mzbas1_vars.assertfailunit, name, "new", "header", opened, errmes);
  if (!opened) stops::stop_as_given(rname, errmes, "E-Unable to open Assert Fail file", termination::error_class::user);
  run_record.assertfailopen = true;
}

// The DumpCUV file of debug option 248 (not in a servant): named from the Solution file's
// root in a simulation, else from the Command file's name without ".cmf".
void open_dumpcuv_file(const run_settings& run, bool iscmdf, std::string_view sln_root, std::string& errmes) {
  auto& run_record = run_files::record;
  run_record.dumpcuvallsteps = run.debg[mzdebg::dump_cuv] != 0;
  if (!run_record.dumpcuvallsteps || !iscmdf || run.servant.isslave) return;
  std::string root(sln_root);
  if (root.empty()) {
    root = std::string(rtrim(run.program.command_file));
    if (root.size() >= 4) {
      bool cmf = false;
      iccheq(root.substr(root.size() - 4), ".cmf", cmf, errmes);
      if (cmf) root.resize(root.size() - 4);
    }
  }
  const std::string name = root + "-DumpCUV.har";
  run_record.dumpcuvallstepsfile = fixed_field::fit(name, 512);
  qduni2("new", run_record.dumpcuvallstepsunit, "DCUVAS", errmes);
  run_files::refuse_own_file_name("MZONDF", "DumpCUV file", name, errmes);
  bool opened = false;
  opflpn(run_record.dumpcuvallstepsunit, name, "new", "header", opened, errmes);
  if (!opened)
    stops::stop_as_given(rname, errmes, "E-Unable to open DumpCUVAllSteps file", termination::error_class::user);
}

// Opens the new header-array file root + suffix (the `what` of this run) on unit, or stops
// with `failure`; its name goes into `field`.
void open_new_header_file(int32_t unit, std::string_view what, const std::string& root, std::string_view suffix,
                          std::string_view failure, std::string& field, std::string& errmes,
                          std::string_view writetype = "ha") {
  run_files::refuse_own_file_name("MZONDF", what, root + std::string(suffix), errmes);
  bool opened = false;
  field.assign(512, ' ');
  // A file of the older sequential binary form takes unformatted sequential records; the
  // headers written on it among its record groups go there as records of their own, so it
  // has an index of the headers written too.
  const bool sequential = writetype == "4b";
  opflps(unit, "new", sequential ? "unformatted" : "header", root, suffix, field, opened, errmes);
  if (!opened) stops::stop_as_given(rname, errmes, failure, termination::error_class::user);
  if (sequential) har_files::ensure_har_file_index(unit);
}

// The echo of the model's identity.
void echo_model_identity() {
  out(" (Model is '" + std::string(rtrim(kvinc1.model)) + "'.   Version number is " + std::to_string(kvinc1.vers) +
      ".)");
  if (!rtrim(kvinc1.modid).empty()) out(" (Model identifier is\\\\b '" + std::string(rtrim(kvinc1.modid)) + "'.)");
}

// The model's identity written later on the files that carry it: "model =", "version ="
// and "identifier =" (the rest of that statement, at most 60 characters), echoed.
void read_model_identity(std::string& errmes) {
  const std::optional<std::string> model = word_value("model =", 3, errmes);
  kvinc1.model = fixed_field::fit(model.value_or(""), 8);
  kvinc1.vers = 1;
  read_int("version =", 3, kvinc1.vers, errmes);
  kvinc1.modid = std::string(60, ' ');
  int32_t number = 0;
  cmgnck("identifier =", number, errmes);
  if (number > 0) {
    const std::string text = qdcm::state.statement(number);
    const size_t equals = text.find('=');
    std::string_view rest = std::string_view(text).substr(equals == std::string::npos ? text.size() : equals + 1);
    rest = rtrim(rest);
    if (rest.ends_with(";")) rest.remove_suffix(1);
    if (rest.ends_with(" ")) rest.remove_suffix(1);
    kvinc1.modid = fixed_field::fit(rest.substr(0, 60), 60);
  }
  echo_model_identity();
}

// Opens the existing header-array file `name` + suffix on unit (its full name into field),
// or stops with `failure`.
void open_old_header_file(int32_t unit, const std::string& name, std::string_view suffix, std::string_view failure,
                          std::string& field, std::string& errmes) {
  bool opened = false;
  field.assign(512, ' ');
  opflps(unit, "old", "header", name, suffix, field, opened, errmes);
  if (!opened) stops::stop_as_given(rname, errmes, failure, termination::error_class::user);
}

// The model's identity as an existing file records it (header MODL), echoed.
void read_model_identity_of(int32_t unit, std::string& errmes) {
  std::string model(8, ' '), modid(60, ' ');
  int32_t vers = 1;
  rmodel(unit, false, "  ", model, vers, modid, errmes);
  if (fixed_field::starts_with_e(errmes)) stops::stop_as_given(rname, errmes, errmes, termination::error_class::user);
  kvinc1.model = fixed_field::fit(model, 8);
  kvinc1.vers = vers;
  kvinc1.modid = fixed_field::fit(modid, 60);
  echo_model_identity();
}

// A simulation that starts from the files of an earlier run: its Equations file
// ("use equations file <name> ;") and its SLC file, used as the Base Coefficient Values
// file ("use slc file <name> ;", by default the Equations file's name).
void use_earlier_run_files(const std::string& eqname, std::string& errmes) {
  auto& run_record = run_files::record;
  auto& flags = run_record.flags;
  const std::string eqroot = named_file(eqname, ".eq4", errmes);
  // Opened as an unformatted file: a header-array file is recognised and opened as one, a
  // file of the older sequential binary form is read by its records.
  bool opened = false;
  run_record.eqsfil.assign(512, ' ');
  opflps(run_record.eqsun, "old", "unformatted", eqroot, ".eq4", run_record.eqsfil, opened, errmes);
  if (!opened) stops::stop_as_given(rname, errmes, "E-Could not open Equations file", termination::error_class::user);
  flags.eqsop = true;
  qdiefn(0, run_record.eqsun, "Using existing Equations file", errmes);
  if (word_value("use bcv file", 4, errmes)) {
    out("%% Sorry, \"use bcv file\" no longer supported.\\\\n   It was replaced in Release 10 by \"use slc file\".");
    stops::stop_as_given(rname, errmes, "E-Use BCV file no longer supported", termination::error_class::user);
  }
  const std::optional<std::string> slc = word_value("use slc file", 4, errmes);
  const std::string slcroot = slc ? named_file(*slc, ".slc", errmes) : eqroot;
  open_old_header_file(run_record.bcvun, slcroot, ".slc", "E-Could not open existing SLC file", run_record.bcvfil,
                       errmes);
  flags.bcvop = true;
  mzrun1.usoebc = true;
  qdiefn(0, run_record.bcvun, "Using existing SLC file", errmes);
}

// The Equations file of a model with equations: an existing one to start from, or a new
// one to save ("equations file ="), with its opening headers; then the model's identity.
void equations_file(const request& rq, response& res, std::string& errmes) {
  auto& run_record = run_files::record;
  auto& flags = run_record.flags;
  main_settings.svef = false;
  if (std::optional<std::string> value = word_value("use equations file", 4, errmes)) {
    if (!rq.pgdms) {
      out("\\\\n %% This program is not capable of doing simulations\\\\n (perhaps because there are no UPDATE "
          "statements in the model),   so cannot use Equations file. \\\\n  You must use TOLVA for simulations.");
      stops::stop_as_given(rname, errmes, "E-Cannot do sim so cannot use Eq file", termination::error_class::user);
    }
    use_earlier_run_files(*value, errmes);
    read_model_identity_of(run_record.eqsun, errmes);
    // A run that starts from an earlier run's Equations file writes none of its own.
    int32_t number = 0;
    cmgnck("equations file =", number, errmes);
    if (number != 0) {
      out(" %%WARNING. The Command-file statement \"equations file = ... ;\" has no effect beside \"use equations "
          "file ... ;\": no new Equations file is written.");
      termination::qdwrn("in", 1, "input");
    }
    return;
  }
  if (!rq.run.servant.isslave) {
    if (std::optional<std::string> value = word_value("equations file =", 4, errmes)) {
      main_settings.svef = true;
      const std::string root = named_file(*value, ".eq4", errmes);
      open_new_header_file(run_record.eqsun, "Equations file", root, ".eq4", "E-Could not open Equations file",
                           run_record.eqsfil, errmes, rtrim(rq.run.eqfilewritetype));
      flags.eqsop = true;
      qdiefn(0, run_record.eqsun, "New Equations file is", errmes);
      qdfnrp("equations file", run_record.eqsun, errmes);
    }
  }
  if (!main_settings.svef && !rq.pgdsim && !main_settings.usenwt && !rq.run.rnwterrinit) res.pgdoeq = false;
  read_model_identity(errmes);
  if (!main_settings.svef) return;
  std::string root(rtrim(run_record.eqsfil));
  root.resize(root.size() >= 4 ? root.size() - 4 : 0);
  if (root.empty()) stops::stop_as_given(rname, errmes, "E-EWK length error", termination::error_class::program);
  run_record.ewkfil = fixed_field::fit(root + ".ewk", 512);
  // The opening headers of the new Equations file.
  const std::string writetype(rtrim(rq.run.eqfilewritetype));
  if (writetype == "4b") {
    wrcref(run_record.eqsun, rq.prognv, "unformatted", errmes);
  } else {
    wrcref(run_record.eqsun, rq.prognv, "header", errmes);
    opening_headers::mzwhs(run_record.eqsun, "eq4", rq.prognv, {}, "", rq.run.program.command_file, errmes);
  }
  opening_headers::write_identity_headers(run_record.eqsun, writetype, "Equations", rq.prname, errmes);
}

// The Solution file's name names the run's other files too (the SLC, RDT and work files,
// the assertion-failure file): one that ends in a folder separator, or whose last part is
// "." or ".." (a folder), would make hidden files in that folder, and one whose longest
// derived name is longer than a file name can be would fail later at an opening that
// cannot say why. Each is refused before any file is made.
void refuse_solution_name(std::string_view name, const simulation_work_files::servant_files& servant,
                          std::string& errmes) {
  const size_t slash = name.rfind('/');
  const std::string_view last_part = name.substr(slash == std::string_view::npos ? 0 : slash + 1);
  if (!name.empty() && (last_part.empty() || last_part == "." || last_part == "..")) {
    out("\\\\n %% The Solution file name \"" + std::string(name) + "\" " +
        (last_part.empty() ? "ends in a folder separator." : "names a folder."));
    out("  It must name a file (its root), not a folder.");
    stops::stop_as_given(rname, errmes,
                         last_part.empty() ? "E-Solution file name ends in a folder separator"
                                           : "E-Solution file name names a folder",
                         termination::error_class::user);
  }
  std::string tail = "-assert-arith-fail";
  if (servant.isslave) tail += "-ms" + std::to_string(servant.kmstsl);
  tail += ".har";
  const size_t last = name.size() - (slash == std::string_view::npos ? 0 : slash + 1) + tail.size();
  constexpr size_t most_in_name = 255;  // characters in one part of a file name
  constexpr size_t most_in_path = 508;  // characters of a file name the run keeps
  if (last <= most_in_name && name.size() + tail.size() <= most_in_path) return;
  out("\\\\n %% The Solution file name \"" + std::string(name) + "\" is too long.");
  out("  The run names its other files from it; the longest of them, ending \"" + tail + "\", would have " +
      std::to_string(last) + " characters in its last part and " + std::to_string(name.size() + tail.size()) +
      " in all,");
  out("  more than the " + std::to_string(most_in_name) + " and " + std::to_string(most_in_path) +
      " a file name can have.");
  stops::stop_as_given(rname, errmes, "E-Solution file name too long", termination::error_class::user);
}

// The Solution file ("solution file =", else the Command file's root) with its opening
// headers (the method as settled); returns its root (the name without ".sl4") and the time
// of its creation.
std::string solution_file(const request& rq, const solution_method::outcome& method, bool cmrtok,
                          std::string_view cmroot, std::string& tmdate, std::string& errmes) {
  auto& run_record = run_files::record;
  const simulation_work_files::servant_files& servant = rq.run.servant;
  // A servant's Solution file and the work files named from it lie in its work folder.
  const std::string name =
      servant.isslave
          ? std::string(rtrim(servant.solution))
          : given_or_root_name({"Solution", "solution file =", ".sl4", "", "name as Command file"}, cmrtok, cmroot,
                               errmes);
  refuse_solution_name(name, servant, errmes);
  const std::string writetype(rtrim(rq.run.slfilewritetype));
  open_new_header_file(run_record.slnun, "Solution file", name, ".sl4", "E-Unable to open Solution file",
                       run_record.slnfil, errmes, writetype);
  qdiefn(0, run_record.slnun, "Solution file is", errmes);
  run_record.flags.slnop = true;
  std::string root(rtrim(run_record.slnfil));
  root.resize(root.size() - 4);
  // The opening headers.
  if (writetype == "4b") {
    wrcref(run_record.slnun, rq.prognv, "unformatted", errmes);
  } else {
    wrcref(run_record.slnun, rq.prognv, "header", errmes);
    opening_headers::mzwhs(run_record.slnun, "sl4", rq.prognv, method.mstsl, method.method,
                           rq.run.program.command_file, errmes);
  }
  tmdate.assign(40, ' ');
  qdtdc(tmdate, errmes);
  wrtmdt(run_record.slnun, "unformatted", tmdate, "XXTD", "when SL4 and SLC files created", errmes);
  opening_headers::write_identity_headers(run_record.slnun, writetype, "Solution", rq.prname, errmes);
  opening_headers::write_program_headers(run_record.slnun, rq.run.program, errmes);
  return root;
}

// The SLC, UDC and AVC files of a simulation: which are written ("slc file", "udc file",
// "avc file", "-udc"), the CVL statement ignored, then each opened with its creation
// information and its time stamp, form and blanks headers. A servant's coefficient values
// are its master's: it opens the SLC file its master gave it as an existing file, reads
// none of those statements and writes no coefficient-value file of its own.
void simulation_value_files(const request& rq, bool iscmdf, const std::string& root, const std::string& tmdate,
                            std::string& errmes) {
  auto& run_record = run_files::record;
  run_record.wrslc = true;
  run_record.wrudc = run_record.wravc = false;
  if (rq.run.servant.isslave) {
    qduni2("new", run_record.slcun, "SLCUN ", errmes);
    const std::string given(rtrim(rq.run.servant.slc));
    bool opened = false;
    opflpn(run_record.slcun, given, "old", "header", opened, errmes);
    if (!opened)
      stops::stop_as_given(rname, errmes, "E-Could not open existing SlaveSLCFile", termination::error_class::program);
    run_record.slcfil = fixed_field::fit(given, 512);
    run_record.slcop = false;
    return;
  }
  if (iscmdf) {
    bool keep = !run_record.delnewslc;
    cmpyn("slc file", keep, "Will produce SLC file", "Will not produce SLC file", errmes);
    run_record.delnewslc = !keep;
    if (rq.udcset) {
      out("[Will produce UDC file (command line).]");
      run_record.wrudc = true;
    } else {
      cmpyn("udc file", run_record.wrudc, "Will produce UDC file", "Will not produce UDC file", errmes);
    }
    cmpyn("avc file", run_record.wravc, "Will produce AVC file", "Will not produce AVC file", errmes);
    if (run_record.wravc && !run_record.wrudc) {
      out("\\\\n %% Can only write AVC file if producing both SLC and UDC files.\\\\n");
      stops::stop_as_given(rname, errmes, "E-AVC/SLC/UDC problem", termination::error_class::user);
    }
  }
  open_cvl_file(true, true, errmes);
  // SLC.
  const std::string slc = root + ".slc";
  if (mzrun1.usoebc) {
    bool same = false;
    iccheq(rtrim(run_record.bcvfil), slc, same, errmes);
    if (same) {
      out("\\\\n %% You are using an old SLC file which has the same name\\\\n   as the one you are about to create. "
          "Please change \\\\n          one of these names.");
      stops::stop_as_given(rname, errmes, "E-Old/new SLC name clash", termination::error_class::user);
    }
  }
  open_new_header_file(run_record.slcun, "SLC file", root, ".slc", "E-Unable to open new SLC file", run_record.slcfil,
                       errmes);
  run_record.slcop = true;
  wrcref(run_record.slcun, rq.prognv, "header", errmes);
  opening_headers::mzwhs(run_record.slcun, "slc", rq.prognv, {}, "", rq.run.program.command_file, errmes);
  // UDC and AVC.
  if (run_record.wrudc) {
    qduni2("new", run_record.udcun, "UDCUN ", errmes);
    open_new_header_file(run_record.udcun, "UDC file", root, ".udc", "E-Unable to open UDC file", run_record.udcfil,
                         errmes);
    wrcref(run_record.udcun, rq.prognv, "header", errmes);
  }
  if (run_record.wravc) {
    qduni2("new", run_record.avcun, "AVCUN ", errmes);
    open_new_header_file(run_record.avcun, "AVC file", root, ".avc", "E-Unable to open AVC file", run_record.avcfil,
                         errmes);
    wrcref(run_record.avcun, rq.prognv, "header", errmes);
  }
  const auto stamp = [&](int32_t unit, std::string_view what) {
    wrtmdt(unit, "unformatted", tmdate, "XXTD", "when SL4 and " + std::string(what) + " files created", errmes);
    // The coefficient-value files are header-array files in either form of the Solution
    // file: a later run reads them by their headers.
    std::string form = "ha";
    qdflwt("wr", unit, form, errmes);
    int32_t blanks = 4;
    qdflnb("wr", unit, blanks, errmes);
  };
  stamp(run_record.slcun, "SLC");
  if (run_record.wrudc) stamp(run_record.udcun, "UDC");
  if (run_record.wravc) stamp(run_record.avcun, "AVC");
}

}  // namespace

std::optional<std::string> solution_file_name(std::string& errmes) {
  bool cmrtok = false;
  std::string cmroot(512, ' ');
  int32_t lcmroot = 0;
  mzcmrt(cmrtok, cmroot, lcmroot, errmes);
  if (std::optional<std::string> value = word_value("solution file =", 4, errmes))
    return named_file(*value, ".sl4", errmes) + ".sl4";
  if (cmrtok) return std::string(rtrim(cmroot)) + ".sl4";
  return std::nullopt;
}

void mzondf(const request& rq, response& res, std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZONDF");
  auto& run_record = run_files::record;
  niouf.nioufl = 0;
  bool iscmdf = false;
  qdcmdf(iscmdf, errmes);
  take_units(errmes);
  if (rq.pgdoeq && !iscmdf) {
    out(" %% You must use a Command file when there\\\\n     are Equations in the MXI file.");
    stops::stop_as_given(rname, errmes, "E-Must use Command file", termination::error_class::user);
  }
  bool cmrtok = false;
  std::string cmroot(512, ' ');
  int32_t lcmroot = 0;
  if (iscmdf) mzcmrt(cmrtok, cmroot, lcmroot, errmes);
  run_record.dspfil = run_record.eqsfil = run_record.slnfil = run_record.bcvfil = std::string(512, ' ');
  run_record.ldspf = 1;
  mzrun1.usoebc = false;
  run_record.flags.bcvop = false;
  run_record.accuracy = run_files::accuracy_settings{};
  mzrcw1.autacc = false;
  mzrcw2.reset();
  solution_method::set_defaults();
  res = response{};
  res.pgdoeq = rq.pgdoeq;
  solution_method::outcome method;
  if (rq.pgdsim) {
    if (iscmdf) read_simulation_accuracy(rq.command_line, errmes);
    method.usenwt = main_settings.usenwt;
    solution_method::read_solution_method(rq.solution, iscmdf, mzrcw1.autacc, method, errmes);
    res.extrap = method.extrap;
    main_settings.usenwt = method.usenwt;
  }
  read_initial_range_test(rq.pgdsim, iscmdf, errmes);

  if (word_value("BCV file =", 4, errmes)) {
    out("%% BCV files are no longer produced so \"BCV file =\"\\\\n    statements are no lonber allowed on a "
        "Command file.\\\\n     Please delete that statement.");
    stops::stop_as_given(rname, errmes, "E-BCV files no longer produced", termination::error_class::user);
  }
  if (res.pgdoeq) equations_file(rq, res, errmes);

  simulation_work_files::context cx{.pgdsim = rq.pgdsim,
                                    .pgdoeq = res.pgdoeq,
                                    .pgdocp = rq.pgdocp,
                                    .iscmdf = iscmdf,
                                    .extrap = res.extrap,
                                    .svef = main_settings.svef,
                                    .root = {},
                                    .cmrtok = cmrtok,
                                    .cmroot = std::string(rtrim(cmroot)),
                                    .prognv = rq.prognv,
                                    .method = method.method,
                                    .mstsl = method.mstsl,
                                    .autacc = mzrcw1.autacc,
                                    .debg = rq.run.debg,
                                    .servant = rq.run.servant,
                                    .nsubto = rq.run.nsubto,
                                    .usedoublec = rq.run.usedoublec,
                                    .rnwterrend = rq.run.rnwterrend,
                                    .cpskac = rq.run.cpskac};
  run_record.wrslc = run_record.wrudc = run_record.wravc = false;
  if (rq.pgdsim) {
    std::string tmdate;
    cx.root = solution_file(rq, method, cmrtok, cmroot, tmdate, errmes);
    simulation_value_files(rq, iscmdf, cx.root, tmdate, errmes);
    const std::vector<int32_t> others = [&] {
      std::vector<int32_t> units{run_record.slcun};
      if (run_record.wrudc) units.push_back(run_record.udcun);
      if (run_record.wravc) units.push_back(run_record.avcun);
      return units;
    }();
    // A servant's files are its own work: the texts of the compilation go on its master's.
    if (!rq.run.servant.isslave)
      opening_headers::copy_compilation_texts(run_record.slnun, rq.axtun, iscmdf, rq.run.program.command_file, errmes,
                                              true, others);
    simulation_work_files::open_accuracy_and_shock_files(cx, errmes);
  } else {
    if (iscmdf) open_cvl_file(false, false, errmes);
    if (run_record.wrcvl) {
      wrcref(run_record.slcun, rq.prognv, "header", errmes);
      opening_headers::mzwhs(run_record.slcun, "slc", rq.prognv, {}, "", rq.run.program.command_file, errmes);
      opening_headers::copy_compilation_texts(run_record.slcun, rq.axtun, iscmdf, rq.run.program.command_file, errmes);
    }
  }
  // A servant does no displays: its master's Display file has them.
  if (rq.pgdods && !mzrun1.usoebc && !rq.run.servant.isslave) open_display_file(rq, iscmdf, cmrtok, cmroot, errmes);
  open_rdt_file(iscmdf, cmrtok, cmroot, cx.root, errmes);
  open_assertion_failure_file(rq.run.servant, errmes);
  simulation_work_files::open_step_work_files(cx, errmes);
  simulation_work_files::after_work_files(cx, errmes);
  open_dumpcuv_file(rq.run, iscmdf, cx.root, errmes);
}

run_settings settings_of_run() {
  const auto known = [](bool is_known, const std::string& text) {
    return is_known ? std::optional<std::string_view>(text) : std::nullopt;
  };
  return {
      .debg = mzdebg::debg,
      .servant = {.isslave = mslave::isslave,
                  .kmstsl = mslave::thisslavekmstsl,
                  .solution = mslave::thisslaveoutputfile,
                  .slc = mslave::thisslaveslcinfofile,
                  .pwk = mslave::thisslavepwkfile,
                  .iwk = mslave::thisslaveiwkfile,
                  .pns = mslave::thisslavepnsfile,
                  .ens = mslave::thisslaveensfile,
                  .sbt = mslave::thisslavesbtfile},
      .program = {.command_file = qdbas1_cmdline.cmdfil,
                  .program_path =
                      known(qdbas1_variables.programfullpathnameknown, qdbas1_variables.programfullpathname),
                  .working_folder = known(qdbas1_variables.currentdirectoryknown, qdbas1_variables.currentdirectory),
                  .command_line = qdbas1_cmdline.qdcommandline},
      .eqfilewritetype = qdbas1_variables.programeqfilewritetype,
      .slfilewritetype = qdbas1_variables.programslfilewritetype,
      .rnwterrinit = newtrptlog.rnwterrinit,
      .rnwterrend = newtrptlog.rnwterrend,
      .usedoublec = mzbas1::mzbas1_vars.usedoublec,
      .cpskac = cplog7.cpskac,
      .nsubto = kvinc5.nsubto};
}

}  // namespace run_file_set
