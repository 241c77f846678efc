// The comparison of a header's stored labels with the model's (coefficient name, argument count,
// set and element names), each kind fatal, warned about or skipped by its setting letter.
#include "reads_writes/check_on_read.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/labelled_v3.h"
#include "manref/qdmanref.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/argument_links.h"

namespace {

using termination::error_class;
using fixed_field::rtrim;
constexpr std::string_view rname = "MZCSE";
// Fixes the length of the per-argument arrays below. The argument counts used to index them, the
// model's and the file's, are both cut to it in mzcse.
constexpr int32_t mmargold = argument_links::max_coefficient_args;

// Both names are brought to the same width first, so a difference in trailing blanks alone is no
// mismatch. Callers pass 12 for set names and 40 for element and coefficient names.
bool same(std::string_view a, std::string_view b, std::size_t width) {
  bool answer = false;
  std::string e;
  iccheq(fixed_field::fit(a, width), fixed_field::fit(b, width), answer, e);
  return answer;
}

std::string quoted(std::string_view s) { return "'" + std::string(rtrim(s)) + "'"; }

// Name of element p of model set s; blank outside the set.
std::string model_element(int32_t s, int64_t p) {
  // stadd(s) is the 1-based place of the set's first name in the shared list stel, hence the -1:
  // with stadd(s) = 11, element 3 is entry 13. A start below 1 means there are no stored names to
  // index, and the answer is blank.
  const auto& tables = wnmzcom1::tables;
  if (p < 1 || p > tables.ssz(s) || tables.stadd(s) < 1) return "";
  return std::string(tables.stel(tables.stadd(s) + p - 1));
}

// One discrepancy: its summary word and the detail messages printed before a fatal stop.
struct finding {
  // The detail may be empty: the unexpected-set case has had its message printed already, and a
  // warning prints the summary alone.
  std::string summary;
  std::vector<std::string> detail;
};

// The labels of the header, as the older fixed lists give them, with the names it holds.
struct file_labels {
  // These arrays run in parallel, one place per file argument, counted from 0. An elno of 0 marks
  // an argument that ranges over a whole set, a positive one a single element; elad is the 1-based
  // place in names where the argument's set begins. Element names are compared only where status
  // is 'k'.
  std::array<std::string, mmargold> setname;
  std::array<int32_t, mmargold> position{};
  std::array<char, mmargold> status{};
  std::array<int32_t, mmargold> elno{};
  std::array<int32_t, mmargold> elad{};
  std::array<std::string, mmargold> eltname;
  std::vector<std::string> names;
  old_labelling old;

  file_labels(const qdbas1_procedures::tphabasicinfo& basic, const qdbas1_procedures::tphasetandeltinfo& rec,
              std::string& errmes) {
    setname.fill(std::string(40, ' '));
    eltname.fill(std::string(40, ' '));
    // At least one entry is made, so the list given to the conversion is never empty even when the
    // header holds no names. held_names keeps the true count, so that name_at does not offer the
    // filler entry as a name.
    const int64_t held = std::max<int64_t>(rec.numstringsinstel, 1);
    try {
      names.assign(static_cast<std::size_t>(std::min<int64_t>(held, std::numeric_limits<int32_t>::max())), std::string(40, ' '));
    } catch (const std::bad_alloc&) {
      stops::stop(stops::routine{rname}, errmes, "E-Cannot allocate the element list", error_class::allocation);
    }
    // The lists are sized and blanked before the conversion runs. Afterwards mzcse takes the
    // flags, the argument count and the coefficient name from old, and the set names, element
    // numbers and status letters from the members.
    old.csname = std::string(40, ' ');
    old.rdstnm = setname;
    old.stno = position;
    old.rdelst = status;
    old.elno = elno;
    old.rdelad = elad;
    old.stel = names;
    old.argeltnamearray = eltname;
    convhaseteltinfotooldbits(basic, rec, mmargold, old, true, static_cast<int32_t>(names.size()),
                                           "STEL local to MZCSE", errmes);
    held_names = std::max<int64_t>(rec.numstringsinstel, 0);
  }
  int64_t held_names = 0;
  // The name at 1-based position p of the header's list; none outside the names it holds.
  std::optional<std::string> name_at(int64_t p) const {
    // Tested against held_names, not names.size(): with no names held, names still has one blank
    // entry, and position 1 must give none.
    if (p < 1 || p > held_names) return std::nullopt;
    return names[static_cast<std::size_t>(p - 1)];
  }
};

}  // namespace

// Works in three steps: the header's labels are converted to fixed lists, the arguments to be
// compared are picked on both sides, and check runs over them at most twice. Pass 1 looks for a
// fatal discrepancy and pass 2, reached only if none stopped the run, for one to warn about. Keep
// that order: in a single pass an early warning would hide a later fatal discrepancy.
void mzcse(std::string_view chstel, std::string_view header, int32_t csno, const std::array<int32_t, 7>& rdargsetno,
           const std::array<int32_t, 7>& rdargeltno, const std::array<int64_t, 7>& rssz,
           const qdbas1_procedures::tphasetandeltinfo& rec, const qdbas1_procedures::tphabasicinfo& basic, bool& ok,
           std::string& errmes) {
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  ok = true;
  const std::string ch = fixed_field::fit(chstel, 4);
  const char S = ch[0], E = ch[1], C = ch[2];
  const bool exact = ch[3] == 'y';
  // The argument count follows the set letter, but only in the exact form. The other form drops
  // arguments of one element, so there a differing count is no discrepancy.
  const char N = exact ? S : 'n';
  const auto fatal = [](char c) { return c == 'y' || c == 'f'; };
  const std::string head(rtrim(header));

  const file_labels f(basic, rec, errmes);
  // Without labelled, check returns at once and even the coefficient name goes uncompared. Without
  // setinfo, only the coefficient name can still be compared.
  const bool labelled = f.old.acdmkn, setinfo = f.old.acdmkn && f.old.stknow;
  const int32_t n = std::min(tables.csnind(csno), mmargold);
  // The file's arguments beyond the fixed lists are not compared; their count is.
  const int32_t nfile = std::clamp(f.old.acdim, 0, mmargold);

  // A fixed argument may come without its set: the coefficient's own set stands there.
  const auto expected_set = [&](int32_t j) {
    // j counts from 0 here while cs_arg_set counts arguments from 1, hence j + 1. A set number
    // outside 1..numst, such as 0 for a fixed argument, falls through to the coefficient's own
    // set.
    const int32_t s = rdargsetno[static_cast<std::size_t>(j)];
    return s >= 1 && s <= tables.numst ? s : wnmzcom1::cs_arg_set(csno, j + 1);
  };
  // The compared lists: expected arguments (0-based places in the read), file arguments
  // (0-based places in the header's lists).
  std::vector<int32_t> expected, onfile;
  bool unexpected_set = false;
  std::string unexpected_name;
  // Outside the exact form, fixed arguments and sets of one element are left out. With sets of 5,
  // 1 and 4 elements, expected becomes {0, 2}, and the third argument is then compared at place 2.
  for (int32_t j = 0; j < n; ++j)
    if (exact || (rdargeltno[static_cast<std::size_t>(j)] == 0 && tables.ssz(expected_set(j)) > 1))
      expected.push_back(j);
  for (int32_t i = 0; i < nfile; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Only the first file set unknown to the model is kept. The test covers arguments over whole
    // sets and is left out in the exact form, where the comparison place by place finds a wrong
    // set.
    if (!exact && setinfo && f.elno[k] == 0 && S != 'n' && !unexpected_set) {
      bool found = false;
      int32_t pos = 0;
      gicfd(f.setname[k], tables.numst, tables.stnam.data(), 1, tables.numst, found, pos, errmes);
      if (!found) {
        unexpected_set = true;
        unexpected_name = rtrim(f.setname[k]);
      }
    }
    // The file side is thinned by the number of positions read, which matches the thinning of
    // expected: counts of 5, 1 and 4 give {0, 2} here too, so equal places in both lists belong
    // together.
    if (exact || rssz[k] > 1) onfile.push_back(i);
  }
  // The message goes out here, ahead of the passes; the finding made for this case later has no
  // detail, so it is not printed twice.
  if (unexpected_set && fatal(S)) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Unexpected set \"", unexpected_name,
                         "\" on the file.\\\\n   Unexpected since this set is not in the MXI file.");
  }

  const auto expected_elt = [&](int32_t j) { return rdargeltno[static_cast<std::size_t>(j)]; };
  const auto known = [&](int32_t s) { return tables.stelst(s) == "k"; };

  // The first discrepancy that reports in this pass: in pass 1 those whose letter is
  // fatal, in pass 2 those whose letter is not 'n'.
  const auto check = [&](int pass) -> std::optional<finding> {
    // Pass 2 also accepts the fatal letters, which does no harm: a discrepancy under such a letter
    // has already stopped the run in pass 1.
    const auto reports = [&](char letter) { return pass == 1 ? fatal(letter) : letter != 'n'; };
    // A set on one side and an element on the other concerns both letters, so either one being
    // fatal makes it fatal. In pass 2 it can be plainly true, because the enclosing block already
    // requires S or E to differ from 'n'.
    const bool set_or_elt = pass == 1 ? fatal(S) || fatal(E) : true;
    if (!labelled) return std::nullopt;
    // The count is compared with the file's full acdim, not with nfile, which is cut to the fixed
    // lists.
    if (N != 'n' && setinfo && tables.csnind(csno) != f.old.acdim && reports(N))
      return finding{"Number of arguments",
                     {"\\\\n%% Number of arguments on file is " + std::to_string(f.old.acdim) + ", expected " +
                      std::to_string(tables.csnind(csno)) + "."}};
    if (setinfo && (S != 'n' || E != 'n')) {
      // unexpected_set is set only when S is not 'n', and a fatal S never gets as far as pass 2,
      // so this is a warning.
      if (pass == 2 && unexpected_set) return finding{"Set", {}};
      for (std::size_t i = 0; i < expected.size(); ++i) {
        const int32_t j = expected[i];
        const int32_t es = expected_set(j), ee = expected_elt(j);
        const std::string place = std::to_string(i + 1);
        const std::string esname(rtrim(tables.stnam(es)));
        if (i >= onfile.size()) {
          // No argument of the file stands at this place: a set that does not agree.
          if (S != 'n' && reports(S))
            return finding{"Set", {"\\\\n%% Set at argument " + place + " on file is '' but expected '" + esname + "'."}};
          continue;
        }
        const auto k = static_cast<std::size_t>(onfile[i]);
        const bool sets_agree = same(tables.stnam(es), f.setname[k], 12);
        if (!sets_agree && S != 'n' && reports(S))
          return finding{"Set", {"\\\\n%% Set at argument " + place + " on file is " + quoted(f.setname[k]) +
                                 " but expected '" + esname + "'."}};
        // Exact form: the read fixes one element where the file has a whole set.
        if (exact && ee > 0 && f.elno[k] == 0 && known(es) && set_or_elt)
          return finding{"Set/Element", {"\\\\n%% Found set " + quoted(f.setname[k]) + " at argument " + place +
                                         " on file but\\\\n  expected element " + quoted(model_element(es, ee)) + "."}};
        // Single elements on both sides. They are compared only if the sets agree, since positions
        // in different sets say nothing about each other. The file's name stands at elad + elno -
        // 1: a set starting at 21 with element 3 gives entry 23.
        if (ee > 0 && f.elno[k] > 0 && sets_agree && known(es) && f.status[k] == 'k') {
          const std::string fname = f.name_at(int64_t{f.elad[k]} + f.elno[k] - 1).value_or("");
          if (!same(model_element(es, ee), fname, 40) && E != 'n' && reports(E))
            return finding{"Element", {"\\\\n%% Element at argument " + place + " on file is " + quoted(fname) +
                                       " but\\\\n  expected " + quoted(model_element(es, ee)) + "."}};
        }
        // The reverse case: the file has one element where the read ranges over a set.
        if (exact && ee == 0 && f.elno[k] > 0 && f.status[k] == 'k' && set_or_elt) {
          const std::string fname = f.name_at(int64_t{f.elad[k]} + f.elno[k] - 1).value_or("");
          return finding{"Set/Element", {"\\\\n%% Found element " + quoted(fname) + " at argument " + place +
                                         " on file but\\\\n  expected set '" + esname + "'."}};
        }
      }
      // Comes after the loop above, so a set discrepancy at a later argument is reported before
      // differing element names at an earlier one.
      if (E != 'n' && reports(E)) {
        // Whole sets on both sides: their element names, position by position, as far as
        // the model's set goes; a name the header does not hold counts as different.
        for (std::size_t i = 0; i < expected.size() && i < onfile.size(); ++i) {
          const int32_t j = expected[i];
          const int32_t es = expected_set(j);
          const auto k = static_cast<std::size_t>(onfile[i]);
          // Skips places where either side is a single element, the sets differ, or one side's
          // element names are not known.
          if (expected_elt(j) != 0 || f.elno[k] != 0 || !same(tables.stnam(es), f.setname[k], 12) || !known(es) ||
              f.status[k] != 'k')
            continue;
          for (int64_t p = 1; p <= tables.ssz(es); ++p) {
            const std::string fname = f.name_at(int64_t{f.elad[k]} + p - 1).value_or("");
            if (same(model_element(es, p), fname, 40)) continue;
            return finding{
                "Element",
                {"\\\\n%% Element number " + std::to_string(p) + " in set at argument " + std::to_string(i + 1) +
                     " on file\\\\n  is " + quoted(fname) + " but expected " + quoted(model_element(es, p)) + ".",
                 "(Set is '" + std::string(rtrim(tables.stnam(es))) + "'.)"}};
          }
        }
      }
    }
    // Stands outside the set block because it needs only the basic labels, and comes last, so set
    // and element discrepancies take precedence.
    if (C != 'n' && reports(C) && !same(tables.csnam(csno), f.old.csname, 40))
      return finding{"Coefficient",
                     {"\\\\n%% Coefficient name on file is " + quoted(f.old.csname) + " but expected " +
                      quoted(tables.csnam(csno)) + "."}};
    return std::nullopt;
  };

  std::optional<finding> stop_with;
  // An unexpected set takes precedence over whatever pass 1 would find, so the summary agrees with
  // the message already printed.
  if (unexpected_set && fatal(S)) stop_with = finding{"Set", {}};
  else stop_with = check(1);
  if (stop_with) {
    for (const std::string& line : stop_with->detail) qd_output::qd_to_out('t', 0, line);
    qd_output::qd_to_out('t', 0, "(", stop_with->summary, " information mismatch reading from header '", head, "')");
    qd_output::qd_to_out('t', 0, " You can turn off check-on-read.");
    qdmanref::manreftt("qdd3.4.4", "[See section 4.4 of QDD-3.]", errmes);
    stops::stop(stops::routine{rname}, errmes, "E:Check-on-read fatal error", error_class::user);
  }
  // One warning at most, as check returns at its first finding. The caller learns of it from ok
  // and errmes, and the values read are left as they are.
  if (const auto warn = check(2)) {
    qd_output::qd_to_out('t', 0, "(%%WARNING. ", warn->summary, " info mismatch reading from header '", head, "')");
    qdmanref::manreftt("qdd3.4.4", "[See section 4.4 of QDD-3.]", errmes);
    errmes = "W-Check-on-read warning";
    termination::qdwrn("in", 1);
    ok = false;
  }
}
