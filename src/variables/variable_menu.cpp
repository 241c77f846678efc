/*
 * Runs the dialogue that turns an old selection of components into a new one. For the choices a, n
 * and m the menu builds the new list directly. For the others it writes the old selection into one
 * status string, lets a sub-dialogue work on a second one that starts as all 'n', and reads that
 * back into a list. Meanwhile the new list's storage holds the component offsets, so it is a real
 * list only after this last step. Sub-dialogues report failure through a flag, and the menu's loop
 * then asks again or stops.
 */
#include "variables/variable_menu.h"

#include <algorithm>
#include <vector>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "files/prompts.h"
#include "files/terminal_input.h"
#include "variables/list_commands.h"
#include "variables/one_variable.h"
#include "variables/pointer_lists.h"
#include "variables/selection_support.h"

namespace variable_menu {

using model_tables::at;
using selection_support::message_name;
using selection_support::recovery_mode;
using selection_support::say;

namespace {

constexpr std::string_view all_choices = "amn1fsLw";
constexpr int32_t max_name = 80;  // the longest variable name a dialogue reads

// One menu line per choice letter (full prompts) and its word (brief prompts).
struct choice_text {
  char letter;
  const char* full;  // "%o" stands for the old description, "%n" for the new one
  const char* brief;
};
// 'L' has no entry here: ask_choice words it itself and skips it when it goes through the letters.
constexpr choice_text choice_texts[] = {
    {'a', "  a     ALL components of ALL\\\\b %o \\\\n         variables to be %n.", "A(ll)"},
    {'m', "  m     All %o MACRO\\\\n           variables to be %n.", "M(acros)"},
    {'n', "  n     NO %o\\\\n           variables to be %n.", "N(one)"},
    {'1', "  1     All components of ONE\\\\b %o \\\\n         variable to be %n.", "1(one)"},
    {'f', "  f     All components of a FEW\\\\b %o \\\\n         variables to be %n.", "F(ew)"},
    {'s', "  s     SOME components of SOME\\\\b %o \\\\n         variables to be %n.", "S(ome)"},
    {'w', "  w     WHICH are the %o variables. ", "W(hich)"},
};

// Puts the old and new descriptions in for %o and %n: "be %n." with n = "kept" gives "be kept.".
// Any other '%', also one at the very end, is copied as it stands, and inserted text is not
// scanned again.
std::string fill(std::string_view text, const std::string& o, const std::string& n) {
  std::string r;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 'o' || text[i + 1] == 'n')) {
      r += text[i + 1] == 'o' ? o : n;
      ++i;
    } else {
      r += text[i];
    }
  }
  return r;
}

// The search result is used without a test for "not found", so c must be a letter of the table.
// The check of globan at the top of chss, and the skipping of 'L' by the callers, keep this true.
const choice_text& text_of(char c) {
  return *std::find_if(std::begin(choice_texts), std::end(choice_texts), [&](const auto& t) { return t.letter == c; });
}

// Prints the menu and reads the choice.
char ask_choice(std::string_view globan, const std::string& o, const std::string& n, int32_t llinew,
                std::string& errmes) {
  const bool lists = globan.find('L') != std::string_view::npos;
  say(" Make ONE of the following choices:");
  bool fullp = true;
  qdfprt(fullp, errmes);
  if (fullp) {
    if (lists) say(fill("  L     LISTS of variables, all or some of whose\\\\n         components are to be %n.", o, n));
    for (char c : globan)
      if (c != 'L') say(fill(text_of(c).full, o, n));
    say(lists ? " Enter your choice now. ('L' is the default.)" : " Enter your choice now.");
  } else {
    std::string line = lists ? "  L(ists - the default) " : "  ";
    for (char c : globan)
      if (c != 'L') line += std::string(text_of(c).brief) + " ";
    // The length still includes the blank after the last word: for "an" it is 2 + 6 + 7 = 15. It
    // is compared with the caller's line width and with 79 before the line is trimmed and shown.
    const auto used = static_cast<int32_t>(line.size());
    incpar(used, llinew, "LLINEW in CHSS", errmes);
    incpar(used, 79, "LLTMPL in CHSS", errmes);
    say(fixed_field::rtrim(line));
  }
  std::string allowed(globan);
  // A blank is a legal answer only when 'L' is on offer, and the return below turns it into that
  // default.
  if (lists) allowed += ' ';
  tstlei(static_cast<int32_t>(allowed.size()), 20, "E 1 133", errmes);
  std::string answer(1, ' ');
  ansck(answer, allowed, errmes);
  return answer[0] == ' ' ? 'L' : answer[0];
}

}  // namespace

// Each typed name is handed to chai1v with the answer 'a', so a variable is taken with all its old
// components or not at all. The first bad name ends the whole attempt; names already accepted are
// not kept, because chss resets the counts and the status string before it asks again.
void chfew(const variable_selection::variable_list& vars, std::span<const int32_t> colbf,
           std::span<const int32_t> oldcom, std::span<int32_t> newcom, std::string_view bset, std::string& sset,
           std::string_view olddes, std::string_view newdes, int32_t numcho, const list_commands::list_context& ctx,
           int32_t llinew, bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("CHFEW");
  const stops::routine rn{"CHFEW"};
  const std::string o = message_name(olddes), n = message_name(newdes);
  // The first name stands for all of them, since names are blank-padded to one width.
  if (vars.nvar > 0) tstlei(static_cast<int32_t>(vars.var[0].size()), max_name, "E 1 110", errmes);
  if (ctx.remord) *ctx.nvch = 0;
  if (numcho < 0) stops::stop(rn, errmes, "E-Unexpected NUMCHO", stops::error_class::program);
  doneok = false;
  // In recovery mode this returns and leaves doneok false for the caller to see; otherwise the run
  // stops here.
  auto failed = [&] {
    if (!recovery_mode(errmes)) stops::stop(rn, errmes, "E-Variables not chosen", stops::error_class::input);
  };
  int32_t count = 1;
  if (numcho == 0) {
    // Only variables with a chosen component count, and this is the upper limit of the question
    // below: old counts 3, 0, 2 allow the answers 1 and 2. As repetitions are refused, a larger
    // number could never be satisfied.
    const auto available = static_cast<int32_t>(std::count_if(oldcom.begin(), oldcom.begin() + vars.nvar,
                                                               [](int32_t c) { return c > 0; }));
    say("\\\\n  Type in the NUMBER of " + o + " vector variables you\\\\n   wish to be " + n + ".");
    if (available == 0) {
      // Nothing can be chosen: the question could have no valid answer.
      say("\\\\n   None of the " + o + " variables has any components.");
      return failed();
    }
    qdbet(1, available, count, errmes);
  }
  if (count > 1)
    say("\\\\n  Type in the " + std::to_string(count) + " NAMES of the vectors you want\\\\n   to be " + n +
        "    (one per line).");
  for (int32_t i = 1; i <= count; ++i) {
    // The test for the first comes before the test for the last, so three names are asked for as
    // first, next, last.
    const char* word = i == 1 ? "first" : i == count ? "last" : "next";
    if (count == 1) say(" Enter the NAME of the vector to be " + n + ".");
    else say(std::string(" Enter the NAME of the ") + word + " vector to be " + n + ".");
    // The whole name typed is compared: a longer name is no variable, never a cut one.
    std::string name(static_cast<size_t>(max_name), ' ');
    qdincs(name, errmes);
    int32_t vnum = 0, nadd = 0, notnew = 0;
    bool marked = false;
    one_variable::chai1v(vars, colbf, olddes, newdes, 0, bset, 0, sset, name, 'a', 'y', 't', vnum, 1, 0, 0, {}, true,
                         'y', oldcom, newcom, llinew, nadd, notnew, marked, errmes);
    if (!marked) return failed();
    // The name was accepted but brought in nothing: the variable exists, yet none of its
    // components is in the old selection.
    if (newcom[at(vnum)] == 0) {
      say("\\\\n   No components of '" + vars.name(vnum) + "' are " + o + ".");
      return failed();
    }
    // Variables are taken whole and the status string starts as all 'n', so a component that was
    // already marked means the same variable was named before.
    if (notnew > 0) {
      say("\\\\n   This is a repetition since vector '" + vars.name(vnum) + "' has\\\\n    already been chosen to be " +
          n + ".");
      return failed();
    }
    // Done only after all the checks, so the remembered order is that of the accepted names as
    // typed.
    if (ctx.remord) one_variable::remember_variable("CHFEW", vnum, ctx.dvord, ctx.vord, *ctx.nvch, errmes);
  }
  doneok = true;
}

// Goes once through the variables in order and stays at each until a, s or n is settled. Variables
// without old components are skipped unasked with a new count of 0. The unnamed parameter, the
// length of the old list, is not needed, because nlistu finds each variable's numbers.
void chsome(std::string_view olddes, std::string_view newdes, const variable_selection::variable_list& vars,
            std::span<const int32_t> colbf, std::span<const int32_t> orignu, int32_t mmlist, int32_t,
            std::span<const int32_t> origli, std::string_view bset, std::string& sset, int32_t llinew,
            std::span<int32_t> finaln, int32_t mmcomp, std::string_view dname, int32_t skcomp,
            std::span<int32_t> comps, bool& doneok, std::string& errmes) {
  qd_callinfo::trace_scope trace("CHSOME");
  const stops::routine rn{"CHSOME"};
  const std::string o = message_name(olddes), n = message_name(newdes);
  // One settled answer, even 'n', makes this true. It stays false when the old selection is empty
  // and no question is asked, and chss then treats the choice as not made.
  doneok = false;
  say("\\\\n What follows is a list of all the " + o + " variables.");
  bool fullp = true;
  qdfprt(fullp, errmes);
  if (fullp) {
    say("\\\\n In each case type:     a, s or n     and RETURN\\\\n depending on whether you wish  ALL, SOME or NONE  of the");
    say(" " + o + " components of this variable to\\\\n  be " + n + ".");
    say(" (Alternatively, type:   w   and RETURN  to find out  which are the ");
    say("  " + o + " components of this variable.");
  } else {
    say("   In each case enter A(ll)/S(ome)/N(one)/W(hich) to say which \\\\n     are to be " + n + ".");
  }
  say(" ");
  int32_t nlistu = 0;  // list entries of the partly included variables before l
  for (int32_t l = 1; l <= vars.nvar; ++l) {
    const int32_t old = orignu[at(l)];
    if (old == 0) {
      finaln[at(l)] = 0;
      continue;
    }
    const std::string name = vars.name(l);
    terminal_input::write_raw(" " + name, errmes);
    while (true) {
      std::string answer(1, ' ');
      ansck(answer, "asnw", errmes);
      const char c = answer[0];
      if (c == 'n') {
        finaln[at(l)] = 0;
        doneok = true;
        break;
      }
      // Showing the components settles nothing, so the loop asks again for the same variable.
      if (c == 'w') {
        one_variable::avlc(olddes, vars, l, orignu, mmlist, origli, nlistu, llinew, errmes);
        say(" Now enter a response  (a/s/n)  for variable '" + name + "'.");
        continue;
      }
      // For 's', chgcn first reads the component numbers into comps behind skcomp, and chai1v runs
      // only if that went well. For 'a' no numbers are read and ncmp stays 0.
      int32_t vnum = 0, nadd = 0, notnew = 0, ncmp = 0;
      bool ok = true;
      if (c == 's')
        one_variable::chgcn(name, old, newdes, mmcomp, dname, skcomp, comps, llinew, ncmp, ok, errmes);
      if (ok)
        one_variable::chai1v(vars, colbf, olddes, newdes, 0, bset, 0, sset, name, c, 'y', 't', vnum, mmcomp, skcomp,
                             ncmp, comps, true, 'y', orignu, finaln, llinew, nadd, notnew, ok, errmes);
      if (ok) {
        // chai1v is given the name and not l, so the number it returns is checked against l.
        tsteqi(vnum, l, "E 1 200", errmes);
        doneok = true;
        break;
      }
      // A message that starts as an error ends the run even in recovery mode; only a plain bad
      // answer is asked again.
      if (fixed_field::starts_with_e(errmes)) stops::stop(rn, errmes, errmes, stops::error_class::user);
      if (!recovery_mode(errmes)) stops::stop(rn, errmes, "E-Components not chosen", stops::error_class::input);
      say(" Please enter the information for variable '" + name + "' again.");
      say(" Begin by entering again the response (a/s/n/w) for this variable.");
    }
    // Only variables chosen in part have entries in the old list. With sizes 4, 3, 5 and old
    // counts 2, 3, 1, the numbers of variable 3 follow 2 entries, as variable 2 is chosen whole
    // and adds none. This must wait until the questions for l are over, since avlc needs the value
    // before l.
    if (old < vars.vectle[at(l)]) nlistu += old;
  }
}

void chss(std::string_view olddes, std::string_view newdes, std::string_view globan,
          const variable_selection::variable_list& vars, int32_t mmlist, std::string_view name1,
          std::span<const int32_t> oldcom, int32_t totold, std::span<const int32_t> oldlis, std::span<int32_t> newcom,
          int32_t& totnew, std::span<int32_t> newlis, int32_t& totalc, int32_t llinew, std::string& bset,
          std::string& sset, const list_commands::list_context& ctx, std::string& errmes) {
  qd_callinfo::trace_scope trace("CHSS");
  const stops::routine rn{"CHSS"};
  const std::string o = message_name(olddes), n = message_name(newdes);
  const int32_t nvar = vars.nvar;
  // "w" alone is refused because it reads no answer: the loop would print the same list for ever.
  if (globan.empty() || globan.find_first_not_of(all_choices) != std::string_view::npos || globan == "w")
    stops::stop(rn, errmes, "E--UNEXPECTED CHOICE IN GLOBANSCHOICE", stops::error_class::user);
  const bool single = globan.size() == 1;
  // A single a, m or n asks the user nothing, so neither the heading nor the total is shown for
  // it.
  const bool heading = !single || globan == "1" || globan == "f" || globan == "s";
  const bool none_ok = globan.find('n') != std::string_view::npos;
  // A single choice letter that reads no answer would give the same result again.
  const bool asks_nothing = single && std::string_view("amn").find(globan[0]) != std::string_view::npos;
  char choice = ' ';
  while (true) {
    // Every attempt starts with an empty order, so variables remembered in a failed one do not
    // linger.
    if (ctx.remord) *ctx.nvch = 0;
    if (heading)
      say("\\\\n   CHOICE OF WHICH " + o + " VARIABLES YOU WANT\\\\n                TO BE " + n + ".");
    choice = single ? globan[0] : ask_choice(globan, o, n, llinew, errmes);
    bool done = true;
    if (choice == 'w') {
      list_commands::whichc(0, vars, oldcom, mmlist, oldlis, olddes, llinew, errmes);
      say("\\\\n You will now be asked again to choose the\\\\n      " + n + " variables.");
      continue;
    }
    if (choice == 'a') {
      pointer_lists::eqptr(nvar, oldcom, mmlist, totold, oldlis, newcom, totnew, newlis, errmes);
    } else if (choice == 'n') {
      pointer_lists::zroptr(nvar, newcom, totnew, errmes);
    } else if (choice == 'm') {
      int32_t navmac = 0;
      pointer_lists::mcptr(nvar, vars.vectle, oldcom, newcom, totnew, navmac, errmes);
      // No macros counts as a failed choice. When 'm' is the only letter the run then ends in
      // either mode, as a retry could not differ.
      if (navmac == 0) {
        say("\\\\n  None of the " + o + " variables are macros.");
        done = false;
      }
    } else {
      int32_t total = 0;
      inttot(nvar, nvar, vars.vectle, total, errmes);
      // bset gets 'y' for each component in the old selection and 'n' for the others, which is the
      // form the sub-dialogues work from.
      pointer_lists::ssltc('y', 'n', oldcom, oldlis, vars.vectle, total, nvar, mmlist,
                           static_cast<int32_t>(bset.size()), 1, bset, errmes);
      tstlei(total, static_cast<int32_t>(sset.size()), "E 1 120", errmes);
      // Marks and counts of an earlier failed attempt must go, or they would be taken for
      // components already chosen.
      std::fill_n(sset.begin(), total, 'n');
      std::fill_n(newcom.begin(), nvar, 0);
      incpar(nvar, mmlist, name1, errmes);
      if (nvar >= 1) newlis[0] = 0;
      // Offsets are running sums of the sizes: sizes 3, 1, 2 give 0, 3, 4, so component 2 of
      // variable 3 is character 6 of the status strings.
      for (int32_t i = 1; i < nvar; ++i) newlis[at(i + 1)] = newlis[at(i)] + vars.vectle[at(i)];
      // A copy, because the calls below also receive newlis as an output and may write over the
      // offsets.
      const std::vector<int32_t> colbf(newlis.begin(), newlis.begin() + nvar);
      bool quit = false;
      int32_t nchosn = 0;
      switch (choice) {
        case '1':
        case 'f':
          chfew(vars, colbf, oldcom, newcom, bset, sset, olddes, newdes, choice == '1' ? 1 : 0, ctx, llinew, done,
                errmes);
          break;
        case 's':
          // Typed numbers go into newlis behind its first nvar entries, which still hold the
          // offsets; hence nvar as skcomp and mmlist as the capacity.
          chsome(olddes, newdes, vars, colbf, oldcom, mmlist, totold, oldlis, bset, sset, llinew, newcom, mmlist, name1,
                 nvar, newlis, done, errmes);
          break;
        // What is left is 'L', the dialogue with lists; giving it up counts as a failed choice.
        default:
          list_commands::chssl(vars, oldcom, mmlist, oldlis, bset, 1, olddes, newdes, quit, nchosn, newcom, mmlist,
                               name1, newlis, totnew, sset, 1, llinew, ctx, errmes);
          done = !quit;
      }
      // Turns the marks into the final list, from the first entry of newlis on, so the offsets
      // there are lost and no sub-dialogue may run after it. With sizes 3, 1 and marks "ynyy" the
      // counts are 2, 1 and the list is 1, 3. The counts in newcom must agree with the marks, or
      // the run stops.
      if (done)
        pointer_lists::ssctl('y', static_cast<int32_t>(sset.size()), 1, sset, nvar, vars.vectle, nvar, 0, newcom,
                             mmlist, name1, 0, newlis, totnew, errmes);
    }
    if (done) {
      inttot(nvar, nvar, newcom, totalc, errmes);
      if (heading)
        say("\\\\n  Total number (of components) chosen to\\\\n   be " + n + " is " + std::to_string(totalc) + ".");
      // An empty result is accepted only if the menu offered 'n'.
      if (none_ok || totalc > 0) break;
      say("This is not a valid choice since there must be at least one.");
      say("   Please choose again. ");
    } else {
      say("\\\\n Please make your choice again.");
      if (!recovery_mode(errmes)) stops::stop(rn, errmes, "E-Choice not made", stops::error_class::input);
    }
    // Trying again without a new answer would go on for ever.
    if (asks_nothing) stops::stop(rn, errmes, "E-No valid choice possible", stops::error_class::user);
  }
  say(" ");
  if (!ctx.remord) return;
  // For 1 and f the order is already the one typed, and the lists dialogue was given ctx itself.
  // The choices a, m and s have no typed order, so the variables with a chosen component are
  // remembered in variable order.
  if (choice == 'n') {
    *ctx.nvch = 0;
  } else if (choice == 'a' || choice == 'm' || choice == 's') {
    *ctx.nvch = 0;
    for (int32_t i = 1; i <= nvar; ++i)
      if (newcom[at(i)] > 0) one_variable::remember_variable("CHSS", i, ctx.dvord, ctx.vord, *ctx.nvch, errmes);
  }
}

}  // namespace variable_menu
