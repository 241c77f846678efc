// The top of a simulation's Solution file and the CND work file.
#include "solution_files/solution_top.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

#include "coefficients/range_checks.h"
#include "command_file/cmf_params.h"
#include "command_file/kvinc1.h"
#include "command_file/qdcm.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "command_file/verbal_description.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "files/closing.h"
#include "files/constants.h"
#include "files/direct_open.h"
#include "files/file_names.h"
#include "files/file_open.h"
#include "files/suffixes.h"
#include "files/units.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "header_array/model_identity.h"
#include "header_array/seq_binary.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "simulation/echo_off.h"
#include "simulation/run_files.h"
#include "solution_files/column_rows.h"
#include "solution_files/pointer_list_files.h"
#include "solution_files/record_groups.h"
#include "solution_files/set_headers.h"
#include "solution_files/solution_closure.h"
#include "solution_files/variable_headers.h"
#include "variables/cmf_variable_lists.h"
#include "variables/list_commands.h"
#include "variables/pointer_lists.h"
#include "variables/variable_list.h"
#include "variables/variable_menu.h"

namespace solution_top {

namespace {

// Set when the top of the Solution file is written: once a run; with the
// cumulatively-retained components it recorded, for the results at the end.
struct mzssim_state_t {
  // It is set just before the first header goes out, so a run that fails part way through the
  // headers already counts as written. A second pass through write_solution_top finds it true and
  // stops.
  bool wrtpsl = false;
  component_list cnd, slx;
  // Assigning a fresh object puts back the defaults of all fields, so a field added here with an
  // initial value is reset without a change to this line.
  void reset() { *this = mzssim_state_t{}; }
};
mzssim_state_t mzssim_state;
const state_registry::registrar reg{state_registry::rank::solution_files, "mzssim", [] { mzssim_state.reset(); }};

constexpr std::string_view routine_name = "MZSSIM";
constexpr std::string_view blanks4 = "    ";

using model_tables::at;

const stops::routine rn{routine_name};
constexpr auto program = stops::error_class::program;

// The first n rows of a column (n checked against what it holds).
template <class C>
auto rows(C& c, int64_t n, std::string& errmes) {
  return column_rows::rows(rn, c, n, errmes);
}

// Cuts strings to their first letter for the one-letter headers. With b_as_s a capital 'B' comes
// out as 's', while a small 'b' stays: "c", "b", "B", "o" give "c", "b", "s", "o". That keeps the
// two kinds apart in VCS0, and walk_kept likewise treats only the small 'b' as kept.
std::vector<std::string> letters(std::span<const std::string> v, bool b_as_s) {
  std::vector<std::string> out;
  for (const std::string& s : v) out.emplace_back(1, b_as_s && s[0] == 'B' ? 's' : s[0]);
  return out;
}

// A record of the "4b" form holding four blanks and `payload`; a failed write stops.
void write_blank_record(int32_t unit, std::string_view payload, std::string& errmes) {
  // The payload is appended by length, not as a C string, so the raw bytes of a float may contain
  // zeros. A four-byte float gives a record of 8 bytes, and the two letters of CINA give one of 6.
  std::string rec(blanks4);
  rec.append(payload);
  const int ios = unit_io::write_record(unit, std::as_bytes(std::span<const char>(rec.data(), rec.size())));
  if (ios != unit_io::iostat_ok) {
    errmes = fixed_field::fit("E-Write error on the Solution file", 70);
    termination::stop(termination::routine{routine_name}, errmes, termination::error_class::write, ios, unit);
  }
}


// Start positions of each variable's values among values that follow variable after
// variable: 0 for a variable without any.
std::vector<int32_t> start_positions(std::span<const int32_t> counts) {
  // Positions count from 1, which leaves 0 free to mean "no values". Counts 3, 0, 2 give 1, 0, 4:
  // the empty variable does not move the next start.
  std::vector<int32_t> p;
  int32_t next = 1;
  for (int32_t n : counts) {
    p.push_back(n > 0 ? next : 0);
    next += n;
  }
  return p;
}

// The per-kept-variable counts of the closure: a condensed variable its own, a backsolved
// one none exogenous, all endogenous, none shocked.
struct kept_counts {
  // The three vectors run parallel, with one entry per kept variable in the order of walk_kept.
  // Condensed and backsolved variables are mixed in that order, so a condensed index must not be
  // used here.
  std::vector<int32_t> ex, nd, sh;
};

// Walks the model's variables: f(variable, status, condensed index, kept index); the
// indexes never pass numcvc and numbvc, and the counts must come out equal to them.
template <class F>
void walk_kept(F&& f, std::string& errmes) {
  // For a backsolved variable the condensed index passed to f is that of the last condensed one
  // before it, or 0 if there was none. A caller may therefore use kc only when the status is 'c'.
  const auto& tables = wnmzcom1::tables;
  int32_t kc = 0, kb = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    const char s = tables.vcstat(v)[0];
    if (s != 'c' && s != 'b') continue;
    // Too many variables end the walk before f can index beyond its columns. The counter is then
    // one above its limit, so the comparison after the loop fails and the excess is reported
    // there.
    if (s == 'c' && ++kc > kvinc1.numcvc) break;
    if (++kb > kvinc1.numbvc) break;
    f(v, s, kc, kb);
  }
  // These tests catch a shortfall as well as an excess. They come after f has run, so whatever f
  // collected is to be relied on only once walk_kept has returned.
  if (kc != kvinc1.numcvc) stops::stop(rn, errmes, "E-KCVC/NUMCVC problem", program);
  if (kb != kvinc1.numbvc) stops::stop(rn, errmes, "E-KBVC/NUMBVC problem", program);
}

kept_counts kept_lists(std::string& errmes) {
  // These three columns are held by condensed index, while the sizes read next are held by kept
  // index. The lambda below has to pick kc or kb to match.
  const auto ex = rows(kvinc1.excmp, kvinc1.numcvc, errmes), nd = rows(kvinc1.endcmp, kvinc1.numcvc, errmes),
             sh = rows(kvinc1.shcomp, kvinc1.numcvc, errmes);
  const auto size = rows(kvinc1.bvcncp, kvinc1.numbvc, errmes);
  kept_counts r;
  walk_kept(
      [&](int32_t, char s, int32_t kc, int32_t kb) {
        const bool c = s == 'c';
        r.ex.push_back(c ? ex[at(kc)] : 0);
        // A condensed variable with 2 exogenous and 3 endogenous components, followed by a
        // backsolved one of size 4, gives ex 2, 0 and nd 3, 4.
        r.nd.push_back(c ? nd[at(kc)] : size[at(kb)]);
        r.sh.push_back(c ? sh[at(kc)] : 0);
      },
      errmes);
  return r;
}

// ---- Policy-closure analysis ----

// What a component gets from the base (b) and current (c) status letters: 's' shocked,
// 'y' exogenous and not shocked, 'n' endogenous.
enum class given { none, coded333, base_value, current_value, coded222, coded111 };
// One row of the table that turns a pair of status letters into a decision. Both letters must
// match.
struct coding {
  char base, current;
  given what;
};
// The four pairs left out give no shock: a component endogenous in the current closure, whatever
// its base status, and one that is exogenous and not shocked in both. Since no pair occurs twice,
// the order of the rows does not matter.
constexpr std::array<coding, 5> codings{{{'s', 's', given::coded333},
                                         {'s', 'y', given::base_value},
                                         {'y', 's', given::current_value},
                                         {'n', 's', given::coded222},
                                         {'n', 'y', given::coded111}}};

given given_for(char b, char c) {
  for (const coding& k : codings)
    if (k.base == b && k.current == c) return k.what;
  return given::none;
}

// The status string over the condensed columns: 'y' exogenous, then 's' for shocked.
std::string closure_status(std::span<const int32_t> excmp, std::span<const int32_t> exlst,
                           std::span<const int32_t> shcomp, std::span<const int32_t> shlst, std::string& errmes) {
  // Builds one letter per condensed component, variable after variable, so that two closures with
  // the same sizes can be compared position by position.
  const int32_t ncol = kvinc1.totcol, ncvc = kvinc1.numcvc, mmlist = kvinc5.mmlist;
  const auto sizes = rows(kvinc1.cvcncp, ncvc, errmes);
  // Both strings start as all 'n' and have at least one character, even for a model with no
  // condensed columns.
  std::string status(static_cast<size_t>(std::max(ncol, 1)), 'n'), shocked = status;
  const int32_t d = static_cast<int32_t>(status.size());
  pointer_lists::ssltc('y', 'n', excmp, exlst, sizes, ncol, ncvc, mmlist, d, 1, status, errmes);
  pointer_lists::ssltc('s', 'n', shcomp, shlst, sizes, ncol, ncvc, mmlist, d, 1, shocked, errmes);
  // The shocked letters are built in a string of their own and laid over the exogenous ones last,
  // so 's' wins where a component is both. With "yyn" and "nsn" the result is "ysn".
  for (size_t k = 0; k < status.size(); ++k)
    if (shocked[k] == 's') status[k] = 's';
  return status;
}

// Says that the closure on the base file does not fit the current variables.
void say_base_does_not_fit(int32_t unit) {
  // The file name is taken from the unit, so this has to be called while the base file is still
  // open. policy_closure makes its calls before it closes the unit.
  qd_output::qd_to_out('t', 0, "\\\\n %% The closure on the base analyse-closure file '", unit_io::name_of(unit),
                       "'\\\\n does not fit the variables of this model.");
}

// Finds the name of the base file, opens it and returns its unit. The caller then owns the unit
// and must both close it and give the number back.
int32_t open_base_file(std::string& errmes) {
  bool iscmdf = false, found = false;
  qdcmdf(iscmdf, errmes);
  std::string name(512, ' ');
  int32_t ival = 0;
  float rval = 0.0f;
  // The question is put to the Command file alone. In a run without one, found stays false and the
  // run stops below, so this analysis needs a Command file.
  if (iscmdf) cmpsc("base analyse-closure file =", 'c', 5, found, name, ival, rval, errmes);
  if (!found) {
    qd_output::qd_to_out('t', 0, " %% Expect statement of the form \"base analyse-closure file = * ;\"",
                         "   but did not find one on the Command file.");
    stops::stop(stops::routine{routine_name}, errmes, "E-Base analyse-closure file not specified",
                stops::error_class::user);
  }
  // The buffer was made 512 blanks wide for the read. The padding is cut off before the name is
  // processed, and again afterwards because mzecmf may change the name.
  name = std::string(fixed_field::rtrim(name));
  mzecmf(name, errmes);
  name = std::string(fixed_field::rtrim(name));
  std::string suffix(20, ' ');
  int32_t lsuf = 0;
  qdsuf("sln", suffix, lsuf, errmes);
  // The suffix buffer is cut to the length reported for it, so its padding does not become part of
  // a file name. A negative length is taken as 0.
  suffix.resize(static_cast<size_t>(std::max(lsuf, 0)));
  qdomsf(name, suffix, errmes);
  int32_t unit = 0;
  qduni2("new", unit, "BASSLU", errmes);
  std::string fname(512, ' ');
  bool ok = false;
  // The base file is a header-array Solution file: opened as one, so that its headers
  // can be read.
  opflps(unit, "old", "header", fixed_field::rtrim(name), suffix, fname, ok, errmes);
  if (!ok)
    stops::stop(stops::routine{routine_name}, errmes, "E-Cannot open Base analyse-closure file",
                stops::error_class::user);
  return unit;
}

// Compares the base closure with the current one and replaces the shocks in kvinc1 and kvinc5 with
// coded values that show where they differ. The current shock values must already be in
// kvinc5.shock, and the kept counts must be made afterwards, since they read the shocked counts
// changed here.
void policy_closure(std::string& errmes) {
  const int32_t ncvc = kvinc1.numcvc, nbvc = kvinc1.numbvc, mmlist = kvinc5.mmlist;
  const auto sizes = rows(kvinc1.cvcncp, ncvc, errmes);
  // The main loop steps through the status strings by adding up these sizes, so their sum must be
  // the length of the strings. Otherwise it would read beyond them or compare the wrong
  // components.
  if (std::accumulate(sizes.begin(), sizes.end(), 0) != kvinc1.totcol)
    stops::stop(rn, errmes, "E-TOTCOL/CVCNCP problem", program);
  const auto cur_sh = rows(kvinc1.shcomp, ncvc, errmes);
  // Each 's' in the current string takes the next value of the shock array. The counts must
  // therefore add up to the number of values, and that number must lie within the limit.
  if (std::accumulate(cur_sh.begin(), cur_sh.end(), 0) != kvinc5.tshock || kvinc5.tshock > kvinc5.mmshk)
    stops::stop(rn, errmes, "E-TSHOCK/SHCOMP problem", program);
  const auto shock_now = rows(kvinc5.shock, kvinc5.tshock, errmes);
  // a. The current closure and shocks.
  const std::string current =
      closure_status(rows(kvinc1.excmp, ncvc, errmes), rows(kvinc5.exlst, kvinc5.texlst, errmes), cur_sh,
                     rows(kvinc5.shlst, kvinc5.tshlst, errmes), errmes);
  // b, c, d. The base file's closure and shocked components.
  const int32_t bun = open_base_file(errmes);
  // The base file is read with room for the largest condensed variable, even when that exceeds the
  // configured maximum.
  int32_t mmcomp = kvinc5.mmcomp;
  for (int32_t n : sizes) mmcomp = std::max(mmcomp, n);
  const auto base = solution_closure::rdensl(bun, false, mmcomp, mmlist, "MMLIST", false, errmes);
  // The number of variables is compared first, so the sizes are compared one by one only when both
  // closures have as many of them. Equal sizes are what make a position in one status string refer
  // to the same component in the other.
  if (base.numcvcfile != ncvc || !std::equal(sizes.begin(), sizes.end(), base.cvcncp.begin())) {
    say_base_does_not_fit(bun);
    stops::stop(rn, errmes, "E-Base closure does not fit the condensed variables", stops::error_class::user);
  }
  // The counts here go by kept index, because the SHCK header covers condensed and backsolved
  // variables together. They are turned into condensed counts below.
  std::vector<int32_t> bshk(static_cast<size_t>(nbvc), 0), bshlst(static_cast<size_t>(std::max(mmlist, 1)), 0);
  int32_t tbshlst = 0;
  pointer_list_files::rptrd(bun, "SHCK", true, "ha", nbvc, rows(kvinc1.bvcncp, nbvc, errmes), bshk, tbshlst, mmlist,
                            "MMLIST", bshlst, errmes);
  // e. The base shocked counts of the condensed variables; a backsolved variable has none,
  // so that the base list holds the condensed variables' entries alone.
  std::vector<int32_t> bshcvc(static_cast<size_t>(ncvc), 0);
  // With kept variables condensed, backsolved, condensed and base counts 2, 0, 1, the condensed
  // counts become 2, 1. A nonzero count in the middle would stop the run, since the condensed
  // columns have no place for those components.
  walk_kept(
      [&](int32_t, char s, int32_t kc, int32_t kb) {
        if (s == 'c')
          bshcvc[at(kc)] = bshk[at(kb)];
        else if (bshk[at(kb)] != 0) {
          say_base_does_not_fit(bun);
          stops::stop(rn, errmes, "E-Base file shocks a backsolved variable", stops::error_class::user);
        }
      },
      errmes);
  const int32_t nbase = std::accumulate(bshcvc.begin(), bshcvc.end(), 0);
  // f. The base shock values.
  if (nbase > kvinc5.mmshk) {
    say_base_does_not_fit(bun);
    stops::stop(rn, errmes, "E-Base shocks exceed MMSHK", stops::error_class::user);
  }
  int32_t onfile = 0;
  hahmd1(bun, "SHOC", onfile, errmes);
  // SHOC holds one value per shocked component, so its length must equal the sum of the SHCK
  // counts. A difference would pair later values with the wrong components.
  if (onfile != nbase) {
    say_base_does_not_fit(bun);
    stops::stop(rn, errmes, "E-Base SHOC and SHCK disagree", stops::error_class::user);
  }
  std::vector<float> bvals(static_cast<size_t>(std::max(nbase, 1)), 0.0f);
  // A base closure without shocks is valid. The read is skipped then, and the single zero in bvals
  // is never used because ib stays 0.
  if (nbase > 0) {
    std::string lname(70, ' '), status(70, ' ');
    getrmc(bun, "SHOC", bvals, static_cast<int32_t>(bvals.size()), 1, nbase, 1, lname, status);
    // This read reports through its status text, not through errmes. A text starting with 'E'
    // marks failure and is passed on as the message of the stop.
    if (status[0] == 'E') stops::stop(stops::routine{routine_name}, errmes, status, stops::error_class::user);
  }
  // Everything needed from the base file is now in memory. The file is closed and kept, and then
  // its unit number is released.
  clseq(bun, "keep", errmes);
  int32_t endun = bun;
  qdunit("end", endun, errmes);
  // g. The base status string.
  const std::string based = closure_status(
      base.excmp, base.exlst, bshcvc, std::span<const int32_t>(bshlst).first(static_cast<size_t>(tbshlst)), errmes);
  // h. The coded shocks, component by component.
  std::vector<float> values;
  // The new shocks are gathered in separate vectors and copied over the old ones only at the end,
  // because the loop still reads the current shock values while it builds the new ones.
  std::vector<int32_t> counts(static_cast<size_t>(ncvc), 0), list;
  // ib and ic count the shocks met so far and serve as positions, from 1, in the base and current
  // values. col is the position in the status strings and counts from 0.
  int32_t ib = 0, ic = 0, col = 0;
  // Take one variable of four components, base "snys" and current "syyn". The pairs are s/s, n/y,
  // y/y and s/n, so the values are 333 and 111 for components 1 and 2, and the other two get
  // nothing. The count is 2 of 4, the list gains 1, 2, and the counters end at ib = 2 and ic = 1.
  for (int32_t k = 1; k <= ncvc; ++k) {
    std::vector<int32_t> comps;
    // col is advanced in the loop header so that the continue for a component without a shock
    // still moves on in both strings.
    for (int32_t j = 1; j <= sizes[at(k)]; ++j, ++col) {
      const char b = based[static_cast<size_t>(col)], c = current[static_cast<size_t>(col)];
      // Both counters move before the case is chosen, even if the value is not used. A base shock
      // on a component that is now endogenous still takes up a place in bvals, and skipping it
      // would shift all later base values.
      if (b == 's') ++ib;
      if (c == 's') ++ic;
      // This has to come before the switch, which uses the counters to index the two value arrays.
      if (ib > nbase || ic > kvinc5.tshock) stops::stop(rn, errmes, "E-Shock counters beyond the values", program);
      float v = 0.0f;
      switch (given_for(b, c)) {
        case given::none:
          continue;
        case given::coded333:
          v = 333.0f;
          break;
        case given::base_value:
          v = bvals[at(ib)];
          break;
        case given::current_value:
          v = shock_now[at(ic)];
          break;
        case given::coded222:
          v = 222.0f;
          break;
        case given::coded111:
          v = 111.0f;
          break;
      }
      values.push_back(v);
      comps.push_back(j);
    }
    counts[at(k)] = static_cast<int32_t>(comps.size());
    // Component numbers are listed only for a variable shocked in part. If all or none of its
    // components are shocked, the count alone says so: 4 of 4 adds nothing to the list, while 2 of
    // 4 adds two numbers.
    if (!comps.empty() && counts[at(k)] < sizes[at(k)]) list.insert(list.end(), comps.begin(), comps.end());
  }
  if (ib != nbase || ic != kvinc5.tshock) stops::stop(rn, errmes, "E-Shock counters do not match the shocks", program);
  // The limit passed is the smaller of the configured maximum and the length of the array itself,
  // since the copies below write straight into that storage. All sizes are dealt with before the
  // first copy, so counts, list and values change together.
  incpar(static_cast<int32_t>(values.size()),
         std::min<int32_t>(kvinc5.mmshk, static_cast<int32_t>(kvinc5.shock.size())), "MMSHK", errmes);
  incpar(static_cast<int32_t>(list.size()), std::min<int32_t>(mmlist, static_cast<int32_t>(kvinc5.shlst.size())),
         "MMLIST", errmes);
  std::copy(counts.begin(), counts.end(), rows(kvinc1.shcomp, ncvc, errmes).begin());
  std::copy(list.begin(), list.end(), kvinc5.shlst.data().begin());
  kvinc5.tshlst = static_cast<int32_t>(list.size());
  kvinc5.tshock = static_cast<int32_t>(values.size());
  std::copy(values.begin(), values.end(), kvinc5.shock.data().begin());
}

// ---- Component lists chosen for the Solution file ----

// The kept variables as the selection routines see them.
using kept_variables = variable_selection::variable_columns;

// Gathers the kept variables' columns into vectors of its own, which choose then uses for both
// selections.
kept_variables kept_variable_list(std::string& errmes) {
  kept_variables kv;
  variable_headers::mzbvc1(kv.nind, errmes);
  const auto names = rows(kvinc1.bvcnam, kvinc1.numbvc, errmes);
  kv.names.assign(names.begin(), names.end());
  const auto sizes = rows(kvinc1.bvcncp, kvinc1.numbvc, errmes);
  kv.sizes.assign(sizes.begin(), sizes.end());
  // The set numbers stand one variable after another, one per argument, so the length needed is
  // the sum of the argument counts: 2, 0 and 1 arguments need three entries.
  const auto nsets = std::accumulate(kv.nind.begin(), kv.nind.end(), 0);
  const auto sets = rows(kvinc1.bvcsn, nsets, errmes);
  kv.sets.assign(sets.begin(), sets.end());
  // Levels are optional. If the column is shorter than the number of kept variables, levels stays
  // empty and the selection goes on without them.
  if (kvinc1.bvclvn.size() >= kvinc1.numbvc) {
    const auto lv = rows(kvinc1.bvclvn, kvinc1.numbvc, errmes);
    kv.levels.assign(lv.begin(), lv.end());
  }
  return kv;
}

// A variable chosen whole needs no entries in the list, so the two totals can differ. Choosing 4
// of 4 components of one variable and 2 of 5 of another gives totalc 6 but total 2. Use totalc for
// the number of results and total for the length of the list.
struct chosen_list {
  std::vector<int32_t> counts, list;
  int32_t total = 0;   // entries of list
  int32_t totalc = 0;  // components chosen
};

// A new list chosen from the old one (counts `oldcom`, entries `oldlis`), from the Command
// file (deflt the default letter, the default list defcom/deflis) or at the terminal.
chosen_list choose(bool iscmdf, std::string_view olddes, std::string_view newdes, char deflt, const kept_variables& kv,
                   std::span<const int32_t> oldcom, std::span<const int32_t> oldlis, std::span<const int32_t> defcom,
                   std::span<const int32_t> deflis, std::string& errmes) {
  const auto vars = kv.list();
  const int32_t mmlist = kvinc5.mmlist;
  const int32_t ncol = std::accumulate(kv.sizes.begin(), kv.sizes.end(), 0);
  chosen_list r;
  r.counts.assign(kv.sizes.size(), 0);
  // The list gets its full permitted length because the selection routines fill it in place. It is
  // cut to the entries used before it is returned.
  r.list.assign(static_cast<size_t>(std::max(mmlist, 1)), 0);
  // One letter for each component of the kept variables, and at least one character, as working
  // space for the selection.
  std::string bset(static_cast<size_t>(std::max(ncol, 1)), ' '), sset = bset;
  const auto noldls = static_cast<int32_t>(oldlis.size());
  // The default letter and default list take effect only with a Command file. At the terminal the
  // menu is given the old list, and deflt, defcom and deflis play no part.
  if (iscmdf) {
    const int32_t mmcomp = std::max(kvinc5.mmcomp, 1);
    std::vector<int32_t> comps(static_cast<size_t>(mmcomp), 0);
    std::string sbtdes;
    cmf_variable_lists::cmchss(olddes, newdes, deflt, vars, mmlist, "MMLIST", oldcom, noldls, oldlis, defcom,
                               static_cast<int32_t>(deflis.size()), deflis, r.counts, r.total, r.list, r.totalc, 80,
                               bset, sset, mmcomp, "MMCOMP", comps, true, true, sbtdes, true, errmes);
  } else {
    list_commands::list_context ctx;
    ctx.stvaav = ctx.ssinav = true;
    variable_menu::chss(olddes, newdes, "am1fsLw", vars, mmlist, "MMLIST", oldcom, noldls, oldlis, r.counts, r.total,
                        r.list, r.totalc, 80, bset, sset, ctx, errmes);
  }
  r.list.resize(static_cast<size_t>(std::max(r.total, 0)));
  return r;
}

chosen_list cumulatively_retained(bool iscmdf, const kept_variables& kv, const kept_counts& kc, std::string& errmes) {
  const auto endlst = rows(kvinc5.endlst, kvinc5.tndlst, errmes);
  if (iscmdf) {
    qd_output::qd_to_out('t', 0, "\\\\n CUMULATIVELY-RETAINED ENDOGENOUS\\\\n --------------------------------\\\\n");
    // The endogenous components serve both as the list to choose from and as the default.
    return choose(true, "endogenous", "cumulatively-retained endogenous", 'a', kv, kc.nd, endlst, kc.nd, endlst,
                  errmes);
  }
  while (true) {
    chosen_list r =
        choose(false, "endogenous", "cumulatively-retained endogenous", 'a', kv, kc.nd, endlst, kc.nd, endlst, errmes);
    // An empty choice at the terminal is refused. The question comes round again as long as qdrec
    // sets isrec; otherwise the run stops.
    if (r.totalc > 0) return r;
    qd_output::qd_to_out('t', 0, "\\\\n At least one component must be cumulatively-retained endogenous.");
    bool isrec = false;
    qdrec(isrec, errmes);
    if (!isrec)
      stops::stop(stops::routine{routine_name}, errmes, "E-No cumulatively-retained endogenous component",
                  stops::error_class::input);
    qd_output::qd_to_out('t', 0, " Please respond again.");
  }
}

// The XAC-retained components, when extrapolation is done or debug option 1 is on.
std::optional<chosen_list> xac_retained(bool iscmdf, const kept_variables& kv, const kept_counts& kc,
                                        std::string& errmes) {
  // An empty optional means that no such list applies to this run, which differs from a list with
  // nothing chosen. The callers then record a length of 0 and leave SLXR off the CND file.
  if (!(cpin1.nmsts0 > 1 || mzdebg::debg[mzdebg::extrapolation_files_always])) return std::nullopt;
  const auto endlst = rows(kvinc5.endlst, kvinc5.tndlst, errmes);
  // The old list is all components: each count equals the variable's size, so the list of entries
  // can be empty. The default is the endogenous components.
  if (iscmdf || mzpf1.svslx) return choose(iscmdf, "all", "XAC-retained", 'd', kv, kv.sizes, {}, kc.nd, endlst, errmes);
  chosen_list r;
  r.counts.assign(kc.nd.size(), 0);
  r.list.assign(static_cast<size_t>(std::max(kvinc5.mmlist, 1)), 0);
  // Without a Command file or svslx nothing is asked, and the endogenous list is copied as it
  // stands.
  pointer_lists::eqptr(static_cast<int32_t>(kc.nd.size()), kc.nd, kvinc5.mmlist, kvinc5.tndlst, endlst, r.counts,
                       r.total, r.list, errmes);
  r.list.resize(static_cast<size_t>(r.total));
  // The total comes from the counts and not from the list, because variables that are endogenous
  // throughout have no entries there.
  r.totalc = std::accumulate(kc.nd.begin(), kc.nd.end(), 0);
  qd_output::qd_to_out('t', 0, "\\\\n  Total number (of components) chosen to\\\\n   be XAC-retained is ",
                       std::to_string(r.totalc), ".\\\\n");
  return r;
}

// ---- The headers ----

void write_list(int32_t unit, std::string_view form, std::string_view header, std::string_view lname,
                std::span<const int32_t> counts, std::span<const int32_t> list, std::string& errmes) {
  // An empty list is written with a total of 0 but a declared size of 1. This single zero gives
  // the call an element to point at.
  static const int32_t none[1] = {0};
  const auto n = static_cast<int32_t>(counts.size());
  const auto total = static_cast<int32_t>(list.size());
  pointer_list_files::wrptr(unit, header, form, lname, n, n, counts, total, std::max(total, 1),
                            list.empty() ? std::span<const int32_t>(none) : list, errmes);
}

// Writes the headers of the top in a fixed order. Form "ha" uses header-array calls, and in the
// other form UVAL and CINA are written as a name followed by a blank-led record.
void write_top(int32_t unit, std::string_view form, char ssl, const kept_counts& kc, const chosen_list& cnd,
               bool analyse, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  const int32_t nvc = tables.numvc;
  record_groups::put_strings_in(routine_name, form, unit, "VCNM", rows(tables.vcnam, nvc, errmes), 15,
                                "VCNAM(NUMVC) - names of all the variables", errmes);
  record_groups::put_ints_in(routine_name, form, unit, "VCNI", rows(tables.vcnind, nvc, errmes),
                             "VCNIND(NUMVC) - how many arguments each variable has", errmes);
  record_groups::put_ints_in(routine_name, form, unit, "VCSP", rows(tables.vcstnp, nvc, errmes),
                             "VCSTNP(NUMVC) - pointers into VCSTN array for each variable", errmes);
  record_groups::put_ints_in(routine_name, form, unit, "VCSN", rows(tables.vcstn, tables.nvcstn, errmes),
                             "VCSTN(NVCSTN) - set numbers arguments range over var1,var2 etc", errmes);
  record_groups::put_strings_in(routine_name, form, unit, "VCS0", letters(rows(tables.vcstat, nvc, errmes), true), 1,
                                "VCSTAT(NUMVC) - c=condensed b=backsolved o=omitted s=subbed out", errmes);
  record_groups::put_strings_in(routine_name, form, unit, "VCT0", letters(rows(tables.vctp, nvc, errmes), false), 1,
                                "VCTP(NUMVC) p=%-change, c=change", errmes);
  record_groups::put_strings_in(routine_name, form, unit, "VCL0", rows(tables.vclb, nvc, errmes), 80,
                                "VCLB(NUMVC) - Labelling information for variables", errmes);
  record_groups::put_strings_in(routine_name, form, unit, "VPQ0", letters(rows(tables.vcvpqtype, nvc, errmes), false),
                                1, "VPQType(NUMVC). v=Value, p=Price, q=Quantity, n=None, u=Unspecified", errmes);
  wmodel(unit, form, kvinc1.model, kvinc1.vers, kvinc1.modid, errmes);
  // The number of description lines is held between 0 and the lines stored, so a wrong count
  // cannot make the span reach beyond the array.
  const std::span<const std::string> desc = std::span<const std::string>(verbal_description.desc)
                                                .first(static_cast<size_t>(std::clamp<int64_t>(
                                                    verbal_description.numdes, 0, verbal_description.desc.size())));
  record_groups::put_strings_in(routine_name, form, unit, "VDSC", desc, verbal_line_length, "Verbal description of this simulation", errmes);
  variable_headers::wrvars(unit, form, 'b', rows(kvinc1.bvcnam, kvinc1.numbvc, errmes),
                           rows(kvinc1.bvcncp, kvinc1.numbvc, errmes), errmes);
  // The stored lists cover the condensed variables only, yet they fit the longer counts unchanged.
  // A backsolved variable has 0 exogenous and 0 shocked components and is endogenous throughout,
  // and none of these needs entries.
  write_list(unit, form, "OREX", "Exogenous components (condensed+backsolved)", kc.ex,
             rows(kvinc5.exlst, kvinc5.texlst, errmes), errmes);
  write_list(unit, form, "ORND", "Endogenous components (condensed+backsolved)", kc.nd,
             rows(kvinc5.endlst, kvinc5.tndlst, errmes), errmes);
  // A local copy gives the value an address, which both the one-element span and the raw bytes
  // below need.
  const float u = mzpf1.uma28;
  if (form == "ha") {
    putrv(unit, "UVAL", std::span<const float>(&u, 1), 1, 1, 1, 1, "Value of Harwell U parameter", errmes);
  } else {
    record_groups::write_name(routine_name, unit, "UVAL", errmes);
    write_blank_record(unit, std::string_view(reinterpret_cast<const char*>(&u), sizeof u), errmes);
  }
  write_list(unit, form, "SHCK", "Shocked components (condensed+backsolved)", kc.sh,
             rows(kvinc5.shlst, kvinc5.tshlst, errmes), errmes);
  // The start positions follow from the SHCK counts, so they must be made from the same kc.sh that
  // was just written. This header goes out in the "ha" form only.
  if (form == "ha")
    record_groups::put_ints_in(routine_name, form, unit, "PSHK", start_positions(kc.sh),
                "Start pos of shocks for vars [header VARS] in shocks [header SHOC]", errmes);
  record_groups::put_reals_in(routine_name, form, unit, "SHOC", rows(kvinc5.shock, kvinc5.tshock, errmes),
                              "Shock values (nonzero ones only)", false, errmes);
  // The answer is 'y' only when ssl is 'n' and nsubtoac is 0. Either a different ssl or a nonzero
  // nsubtoac gives 'b'.
  const char cumans = ssl != 'n' ? 'b' : (mzsubt1.nsubtoac == 0 ? 'y' : 'b');
  const std::vector<std::string> cina{std::string(1, cumans), "n"};
  if (form == "ha") {
    record_groups::put_strings_in(routine_name, form, unit, "CINA", cina, 1, "Cumulative answer (b=cum+subtotals, y=cum only) and Indiv col answer",
                   errmes);
  } else {
    record_groups::write_name(routine_name, unit, "CINA", errmes);
    write_blank_record(unit, cina[0] + cina[1], errmes);
  }
  write_list(unit, form, "CMND", "Cumulatively-retained endogenous components (condensed+backsolved)", cnd.counts,
             cnd.list, errmes);
  // These positions index the cumulative results by component, so they rest on the counts and not
  // on the list. Counts 3, 0, 2 give 1, 0, 4.
  record_groups::put_ints_in(routine_name, form, unit, "PCUM", start_positions(cnd.counts),
              "Start pos of results for vars [header VARS] in cum've or subtot sols", errmes);
  if (analyse) {
    // An analysis run stops before any solution is found, so zeros stand in for the results. There
    // is one per chosen component, to agree with the positions in PCUM: counts 3, 0, 2 need five
    // zeros.
    const std::vector<float> zeros(static_cast<size_t>(cnd.totalc), 0.0f);
    record_groups::put_reals_in(routine_name, form, unit, "CUMS", zeros, "Cumulative solution (cum-retained endogenous components only)", true,
                 errmes);
  }
}

// The set and subset headers, which mzssim writes either after the top or on their own. The 32-bit
// subset maps must be set up before this is called and still be held while it runs.
void write_sets_block(int32_t unit, std::string_view form, std::string& errmes) {
  const header_echo_off echo;
  const auto& tables = wnmzcom1::tables;
  const int32_t ns = tables.numst, nss = tables.numss;
  const auto chars = [](std::span<const std::string> v) {
    std::vector<char> c;
    for (const std::string& s : v) c.push_back(s[0]);
    return c;
  };
  set_headers::wrsts(unit, form, rows(tables.stnam, ns, errmes), rows(tables.ssz, ns, errmes),
                     rows(tables.stlb, ns, errmes), errmes);
  record_groups::put_ints_in(routine_name, form, unit, "SIST", rows(tables.stist, ns, errmes),
                             "STIST - intertemporal set start positions", errmes);
  record_groups::put_strings_in(routine_name, form, unit, "STIM", rows(tables.stistm, ns, errmes), 6,
                                "STISTM - intertemporal set element stems", errmes);
  const auto& stel = tables.stel.data();
  const auto stadd = rows(tables.stadd, ns, errmes);
  const std::vector<int32_t> elad(stadd.begin(), stadd.end());
  set_headers::wrstel(unit, form, rows(tables.ssz, ns, errmes), rows(tables.stszub, ns, errmes),
                      chars(rows(tables.stelst, ns, errmes)), stel, true, elad, errmes);
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  const set_headers::subsets32 ss{rows(tables.ssltsn, nss, errmes), rows(tables.ssbgsn, nss, errmes),
                                  rows(tables.ssiosi4, nss, errmes), rows(tables.ssmpsti4, nss, errmes),
                                  rows(kvinc6_vars.ssmpi4, kvinc6_vars.nssmpi4, errmes)};
  set_headers::wrssmp(unit, form, ss, chars(rows(tables.sttp, ns, errmes)), errmes);
}

// The CND work file: a header-array file with the cumulatively-retained components and,
// when chosen, the XAC-retained ones.
void write_cnd_file(const chosen_list& cnd, const std::optional<chosen_list>& slx, std::string& errmes) {
  // The unit is needed only inside this function: the file is closed and the number released
  // before it returns. Later readers have to open the file again by its name.
  int32_t unit = 0;
  qduni2("new", unit, "CNDWKU", errmes);
  bool opened = false;
  opflpn(unit, fixed_field::rtrim(mzmemwf.cndwkfil), "new", "header", opened, errmes);
  if (!opened)
    stops::stop(stops::routine{routine_name}, errmes, "E-Unable to open CND Work file", stops::error_class::user);
  write_list(unit, "ha", "CMND", " ", cnd.counts, cnd.list, errmes);
  // The flag records whether SLXR is on the file, so that a reader can tell before looking for it.
  // It is set in both cases, which also clears a value left from before.
  mzmemwf.slxoncndwk = slx.has_value();
  if (slx) write_list(unit, "ha", "SLXR", " ", slx->counts, slx->list, errmes);
  mzmemwf.iscndwkfil = true;
  clseq(unit, "keep", errmes);
  qdunit("end", unit, errmes);
  // A work file: a stop before the end of the run deletes it (the end deletes it too).
  termination_types::add_incomplete_output(
      std::filesystem::absolute(std::string(fixed_field::rtrim(mzmemwf.cndwkfil))).string());
}

// The steps of "all" and "notstss" before the sets block.
struct top_result {
  // What mzssim still needs once the top is written: the two lists for the CND file, and the
  // endogenous counts for the total at the end.
  kept_counts kc;
  chosen_list cnd;
  std::optional<chosen_list> slx;
};

top_result write_solution_top(bool lhrhdn, char ssl, bool autacc, std::string_view form, std::string& errmes) {
  const auto& run_files_record = run_files::record;
  // Both checks come before any file is read or written, so a run in the wrong state stops with
  // the Solution file untouched by this function.
  if (cplog1.cpdoap && cplog2.cprdos) stops::stop(rn, errmes, "E-Expect CPRDOS false here", program);
  bool iscmdf = false;
  qdcmdf(iscmdf, errmes);
  if (kvinc1.scshm) stops::stop(rn, errmes, "E-Expect SCSHM false", program);
  // The shock values as read, from the shock work file.
  if (lhrhdn) {
    // The work file has already been used when this runs, so it is first brought back and placed
    // at SHOC. The values go straight into kvinc5.shock, with the room limited by both the
    // configured maximum and the array's length.
    qdrew(run_files_record.swkun, errmes);
    std::string temp(4, ' ');
    posfil(run_files_record.swkun, "SHOC", temp, errmes);
    std::string tfill(4, ' ');
    int32_t n = 0;
    r1r1bd(run_files_record.swkun, std::min<int32_t>(kvinc5.mmshk, static_cast<int32_t>(kvinc5.shock.size())), "MMSHK",
           kvinc5.shock.data(), 1, n, blanks4, tfill, errmes);
  }
  // This must stand between the read of the shocks and kept_lists. It takes the values just read
  // as the current ones, and it changes the shocked counts that kept_lists copies for SHCK and
  // PSHK.
  if (mzanalpolclosure.analysepolclosure) policy_closure(errmes);
  top_result r;
  const kept_variables kv = kept_variable_list(errmes);
  r.kc = kept_lists(errmes);
  r.cnd = cumulatively_retained(iscmdf, kv, r.kc, errmes);
  kvinc5.tcnlst = r.cnd.total;
  // A copy is kept in the file's state because r goes back to the caller and is gone when mzssim
  // ends, while the lists are wanted again for the results.
  mzssim_state.cnd.counts = r.cnd.counts;
  mzssim_state.cnd.list.assign(r.cnd.list.begin(),
                               r.cnd.list.begin() + std::clamp<ptrdiff_t>(r.cnd.total, 0, std::ssize(r.cnd.list)));
  if (iscmdf)
    ylvdcf(cpch1.meth0, cpin1.nmsts0, cpin1.mstsl0, mzrun1.nsint, cplog4.autac0, errmes);
  else
    vbdsc(kvinc1.method, kvinc5.nmstsl, kvinc5.mstsl, mzrun1.nsint, autacc, errmes);
  r.slx = xac_retained(iscmdf, kv, r.kc, errmes);
  // With no XAC list the length is set to 0 explicitly, so an earlier value cannot remain.
  kvinc5.tsxlst = r.slx ? r.slx->total : 0;
  if (r.slx) {
    mzssim_state.slx.counts = r.slx->counts;
    mzssim_state.slx.list.assign(r.slx->list.begin(),
                                 r.slx->list.begin() + std::clamp<ptrdiff_t>(r.slx->total, 0, std::ssize(r.slx->list)));
  }
  if (mzssim_state.wrtpsl) stops::stop(rn, errmes, "E-Top of Solution file written twice", program);
  mzssim_state.wrtpsl = true;
  // Either kind of analysis run makes write_top add the zero solution. mzssim tests the same two
  // flags later to end the run.
  const bool analyse = mzclospluszeros.solnisclosurepluszeros || mzanalpolclosure.analysepolclosure;
  write_top(run_files_record.slnun, form, ssl, r.kc, r.cnd, analyse, errmes);
  return r;
}

}  // namespace

bool top_written() { return mzssim_state.wrtpsl; }

// A reference to the stored state, not a copy: its contents change when the top is written and
// become empty at a reset. Before the top is written both vectors are empty.
const component_list& cumulatively_retained() { return mzssim_state.cnd; }
// It stays empty if the run made no XAC list, since the state is filled only when there is one.
const component_list& xac_retained() { return mzssim_state.slx; }

// Action "all" writes the top, the sets block and the kept variables' headers in that order,
// "notstss" does the same without the sets block, and "juststss" writes the sets block alone. Any
// other action stops the run.
void mzssim(std::string_view action, bool lhrhdn, char ssl, int32_t, bool autacc, std::string& errmes) {
  const qd_callinfo::trace_scope trace(routine_name);
  // Callers may pass an action padded with blanks. The padding is cut so that the exact
  // comparisons below work.
  const std::string act(fixed_field::rtrim(action));
  if (act != "all" && act != "notstss" && act != "juststss")
    stops::stop(rn, errmes, "E-Unexpected ACTION:" + act, program);
  // The 32-bit subset maps, released on every return.
  kvinc6::setupssi4(errmes);
  struct release_maps {
    ~release_maps() { kvinc6::deallssi4(); }
  } release;
  auto& run_files_record = run_files::record;
  const std::string form =
      record_groups::form_of(routine_name, qdbas1_variables.programslfilewritetype, "E-Unexpected WriteType:", errmes);
  // This comes before the cpdoac test, so a request for the sets block alone is carried out even
  // when cpdoac is set. For the other actions cpdoac means that nothing is written here.
  if (act == "juststss") return write_sets_block(run_files_record.slnun, form, errmes);
  if (cplog1.cpdoac) return;
  const top_result r = write_solution_top(lhrhdn, ssl, autacc, form, errmes);
  if (act == "all") write_sets_block(run_files_record.slnun, form, errmes);
  // The kept variables' headers and the per-variable flag.
  variable_headers::mzwcva('b', run_files_record.slnun, form, false, errmes);
  auto& tables = wnmzcom1::tables;
  int32_t kc = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    bool on = false;
    // kc counts the condensed variables, and its limit is tested before it is used as an index.
    // The flag is "y" for a condensed variable with at least one endogenous or shocked component;
    // one that is wholly exogenous without a shock gets "n", as do variables of any other status.
    if (tables.vcstat(v)[0] == 'c' && ++kc <= kvinc1.numcvc) on = kvinc1.endcmp(kc) >= 1 || kvinc1.shcomp(kc) >= 1;
    if (v > tables.smnd.size()) stops::stop(rn, errmes, "E-SMND shorter than NUMVC", program);
    tables.smnd.set(v, on ? "y" : "n");
  }
  const bool policy = mzanalpolclosure.analysepolclosure;
  if (mzclospluszeros.solnisclosurepluszeros || policy) {
    const std::vector<std::string> yes{"y"};
    record_groups::put_strings_in(routine_name, form, run_files_record.slnun, "ANCL", yes, 1,
                                  "This is an analyse-closure Solution file", errmes);
    // An analysis run ends here on purpose, with a stop that does not return. The file is closed
    // and its flags are set first because nothing after the stop is carried out: no CND file is
    // written and tcndr is not set.
    clseq(run_files_record.slnun, "keep", errmes);
    run_files_record.flags.slnop = false;
    run_files_record.flags.kpsln = true;
    const std::string w = policy ? "policy-closure-analyse" : "analyse-closure";
    qd_output::qd_to_out('t', 0, "\\\\n %% Have now completed the \"simulation = " + w + " ;\" case.\\\\n",
                         "  Are about to end with a fatal error.\\\\n ",
                         " You should be able to load the SL4 and SLC files into Sondrix.\\\\n ",
                         "Good luck with sorting out your closure problem! ");
    stops::stop(stops::routine{routine_name}, errmes, "E-Solution contains closure and zero endogenous values",
                stops::error_class::user);
  }
  write_cnd_file(r.cnd, r.slx, errmes);
  // The total covers backsolved variables too, which count with all their components: kept counts
  // 3 and 4 give 7.
  kvinc1.tcndr = std::accumulate(r.kc.nd.begin(), r.kc.nd.end(), 0);
}

}  // namespace solution_top
