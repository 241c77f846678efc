/*
 * Reads the command file statements that choose variables or components and builds the chosen set.
 * cmchss drives the work: it goes through the statements of one keyword word by word, sends each
 * word to the handler for its form, and collects the choices as a count per variable in newcom and
 * a flag per component in sset. cmgas reads an argument list and cmgvcl a variable with optional
 * component numbers; both may use up several words and return in nextp where reading resumes. Once
 * all statements are read, the flags become the pointer list newlis.
 */
#include "variables/cmf_variable_lists.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "coefficients/argument_lists.h"
#include "command_file/qdcm.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "variables/argument_components.h"
#include "variables/component_text.h"
#include "variables/one_variable.h"
#include "variables/pointer_lists.h"
#include "variables/selection_support.h"

namespace cmf_variable_lists {

using model_tables::at;
using selection_support::message_name;

namespace {

// The room of arg and arge in cmchss, matching the seven argument places that
// argument_components::clcmpa can step through.
constexpr int32_t mmarg = 7;

// The store position of position pos of statement cmdnum, for the error display.
int32_t store_pos(int32_t cmdnum, int32_t pos) {
  // An entry of cmst may be negative, hence the absolute value. Positions count from 1: a
  // statement stored at 100 has its position 3 at 102.
  return std::abs(qdcm::state.cmst[static_cast<size_t>(cmdnum)]) + pos - 1;
}

// The word at or after position pos of statement cmdnum, with its first position.
std::string word_at(int32_t cmdnum, int32_t pos, int32_t& start, int32_t& nextp, std::string& errmes) {
  std::string word;
  cmgnwc(word, cmdnum, pos, nextp, 0, errmes);
  // Counted back from the end of the word, so blanks skipped before it do not matter: nextp 15 and
  // a word of 5 characters give start 10.
  start = nextp - static_cast<int32_t>(word.size());
  return word;
}

// Gives cmchss the number of keyword words to pass over at the head of a statement; an empty
// phrase counts 0.
int32_t word_count(std::string_view phrase, std::string& errmes) {
  int32_t n = 0, p = 1, ts = 0, te = 0;
  bool found = true;
  while (true) {
    qdgnwl(phrase, p, found, ts, te, errmes);
    if (!found) return n;
    ++n;
    p = te + 1;
  }
}

}  // namespace

// Reads the list from the first "(" of the word at beginp until clas reports its end. A list with
// blanks inside arrives as several words, which are passed on one at a time. argeok is handed to
// clas and says whether element names may stand among the sets.
void cmgas(int32_t cmdnum, int32_t beginp, int32_t& nextp, bool argeok, int32_t mmarg_, int32_t& narg,
           std::span<int32_t> arg, std::span<std::string> arge, std::string& errmes) {
  qd_callinfo::trace_scope trace("CMGAS");
  const stops::routine rn{"CMGAS"};
  const auto& tables = wnmzcom1::tables;
  int32_t start = 0, np = 0;
  std::string word = word_at(cmdnum, beginp, start, np, errmes);
  const size_t paren = word.find('(');
  if (paren == std::string::npos) stops::stop(rn, errmes, "E-no (", stops::error_class::program);
  const std::span<const std::string> stnam(tables.stnam.data().data(), static_cast<size_t>(tables.numst));
  bool syntok = true, argok = true, fndend = false;
  int32_t endpos = 0;
  char action = 's';
  // Text before the "(" is skipped, and the start moves with it: for "x(COM" at position 10 the
  // piece "(COM" starts at 11.
  int32_t piece_start = start + static_cast<int32_t>(paren);
  std::string piece = word.substr(paren);
  while (true) {
    argument_lists::clas(action, piece, tables.numst, stnam, argeok, mmarg_, narg, arg, arge, syntok, argok, fndend,
                         endpos, false, errmes);
    if (!syntok || !argok) stops::stop(rn, errmes, "E-Error reading set arguments", stops::error_class::user);
    if (fndend) break;
    // From the second piece on clas is told to continue, so narg, arg and arge must not be touched
    // between calls.
    action = 'c';
    // np serves both as the place to read from and as the result; this works because word_at takes
    // the position by value.
    piece = word_at(cmdnum, np, piece_start, np, errmes);
  }
  // With a piece starting at 10 and endpos 5, nextp is 15, the position after character 5 of the
  // piece.
  nextp = piece_start + endpos;
}

// Returns which 'a' when no component numbers follow the name, meaning the whole variable with
// comps unused, and 's' when the ncmp numbers in comps apply. A name not found ends the run after
// the statement has been displayed.
void cmgvcl(int32_t cmdnum, int32_t beginp, int32_t& nextp, int32_t& vnum, char& which,
            const variable_selection::variable_list& vars, bool levok, int32_t mmcomp, std::string_view dname,
            std::span<int32_t> comps, int32_t& ncmp, bool& isinc, std::string& errmes) {
  qd_callinfo::trace_scope trace("CMGVCL");
  const stops::routine rn{"CMGVCL"};
  which = 'a';
  ncmp = 0;
  isinc = true;
  int32_t start = 0, np = 0;
  const std::string name = word_at(cmdnum, beginp, start, np, errmes);
  vnum = vars.find(name, levok, errmes);
  if (vnum == 0) {
    cmsep("sm", cmdnum, store_pos(cmdnum, start), errmes);
    qd_output::qd_to_out('t', 0, " '", name,
                         levok ? "' is not one of the variables (linear or levels)." : "' is not one of the variables.");
    stops::stop(rn, errmes, "E-Unknown variable", stops::error_class::user);
  }
  bool first = true;
  while (true) {
    int32_t wstart = 0, wnext = 0;
    const std::string word = word_at(cmdnum, np, wstart, wnext, errmes);
    // The digit test is made only on the first word after the name. Once a list has begun, clcmp2
    // alone decides where it ends, so later words need not start with a digit.
    if (which == 'a') {
      if (!std::isdigit(static_cast<unsigned char>(word[0]))) {
        // The word belongs to the next item, so nextp points at its start and the caller reads it
        // again.
        nextp = wstart;
        return;
      }
      which = 's';
    }
    bool ok = false, fndend = false;
    int32_t endpos = 0;
    // The first word starts the list and later ones continue it, adding to the same comps and
    // ncmp.
    component_text::clcmp2(first ? 's' : 'c', word, true, vars.name(vnum), vars.vectle[at(vnum)], mmcomp, dname,
                           comps, 0, 0, ncmp, ok, isinc, fndend, endpos, true, false, false, errmes);
    first = false;
    if (!ok) stops::stop(rn, errmes, "E- can not find components.", stops::error_class::user);
    if (fndend) {
      // Here nextp falls on character endpos itself, not after it as in cmgas: a word at 10 with
      // endpos 5 gives 14.
      nextp = wstart + endpos - 1;
      return;
    }
    np = wnext;
  }
}

// Chooses newcom and newlis out of the old set given by oldcom and oldlis. deflt counts only when
// no statement with the keyword newdes exists. bset and sset are working flags, one character per
// component, sized by the caller; they are filled only when there is a statement.
void cmchss(std::string_view olddes, std::string_view newdes, char deflt, const variable_selection::variable_list& vars,
            int32_t mmlist, std::string_view name1, std::span<const int32_t> oldcom, int32_t noldls,
            std::span<const int32_t> oldlis, std::span<const int32_t> defcom, int32_t ndefls,
            std::span<const int32_t> deflis, std::span<int32_t> newcom, int32_t& nnewls, std::span<int32_t> newlis,
            int32_t& totalc, int32_t llinew, std::string& bset, std::string& sset, int32_t mmcomp,
            std::string_view dname, std::span<int32_t> comps, bool stvaav, bool ssinav, std::string& sbtdes,
            bool levok, std::string& errmes) {
  qd_callinfo::trace_scope trace("CMCHSS");
  const stops::routine rn{"CMCHSS"};
  const int32_t nvar = vars.nvar;
  int32_t ncol = 0;
  // ncol is the number of components of all variables together, and so the number of flags in use.
  inttot(nvar, nvar, vars.vectle, ncol, errmes);
  const bool subtotal = fixed_field::lower(fixed_field::trim(newdes)) == "subtotal";
  // A subtotal statement has its description after the names, so its list ends at "=" and not at
  // the final ";".
  const std::string endword = subtotal ? "=" : ";";
  const std::string desc = subtotal ? "summed over" : message_name(newdes);
  const int32_t nkey = word_count(newdes, errmes);

  int32_t cmdnum = 0;
  cmgnck(newdes, cmdnum, errmes);
  if (cmdnum == 0) {
    // Without a statement, a takes the whole old set, n nothing and d the caller's default list,
    // while ? makes the statement compulsory.
    switch (deflt) {
      case 'a':
        pointer_lists::eqptr(nvar, oldcom, mmlist, noldls, oldlis, newcom, nnewls, newlis, errmes);
        break;
      case 'n':
        pointer_lists::zroptr(nvar, newcom, nnewls, errmes);
        break;
      case 'd':
        pointer_lists::eqptr(nvar, defcom, mmlist, ndefls, deflis, newcom, nnewls, newlis, errmes);
        break;
      case '?':
        qd_output::qd_to_out('t', 0, "\\\\n The ", message_name(newdes), " variables have not been specified.");
        stops::stop(rn, errmes, "E-set not specified", stops::error_class::user);
      default:
        stops::stop(rn, errmes, "E-Unexpected DEFLT", stops::error_class::program);
    }
  } else {
    const auto dbset = static_cast<int32_t>(bset.size()), dsset = static_cast<int32_t>(sset.size());
    // Spreads the old set out as flags in bset, against which the choices below are made.
    pointer_lists::ssltc('y', 'n', oldcom, oldlis, vars.vectle, ncol, nvar, mmlist, dbset, 1, bset, errmes);
    tstlei(ncol, dsset, "E 1 120", errmes);
    // Cleared once, before the loop over statements, so that several statements with the same
    // keyword add up.
    std::fill_n(sset.begin(), ncol, 'n');
    std::fill_n(newcom.begin(), nvar, 0);
    std::vector<int32_t> colbf(static_cast<size_t>(nvar), 0);
    // Number of components before each variable: sizes 3, 5, 2 give 0, 3, 8, so component 1 of
    // variable 2 has flag 4.
    for (int32_t i = 2; i <= nvar; ++i) colbf[at(i)] = colbf[at(i - 1)] + vars.vectle[at(i - 1)];

    std::array<int32_t, mmarg> arg{};
    std::array<std::string, mmarg> arge;
    while (cmdnum != 0) {
      int32_t start = 0, np = 0;
      std::string word;
      // The count nkey makes the reading pass over the keyword, which may be several words long.
      cmgnwc(word, cmdnum, 1, np, nkey, errmes);
      start = np - static_cast<int32_t>(word.size());
      // Takes start by reference, so the display points at the word being handled when it is
      // called, not at the first one.
      auto semantic = [&] { cmsep("sm", cmdnum, store_pos(cmdnum, start), errmes); };
      // Marks the components of one variable; a component chosen twice ends the run.
      auto mark = [&](std::string_view vname, char which, int32_t ncmp, std::string_view twice) {
        int32_t vnum = 0, nadd = 0, notnew = 0;
        bool doneok = false;
        one_variable::cai1v2(vars, colbf, olddes, desc, 0, bset, 0, sset, vname, which, 'y', '?', vnum, mmcomp, 0,
                             ncmp, comps, true, 'y', oldcom, newcom, llinew, nadd, notnew, levok, stvaav, true,
                             cmdnum, store_pos(cmdnum, start), doneok, errmes);
        if (!doneok) stops::stop(rn, errmes, "E-CHAI1V error", stops::error_class::program);
        // A repeat is an error for variables named one by one; after the chsvs calls below only an
        // empty result is tested.
        if (notnew > 0) {
          semantic();
          qd_output::qd_to_out('t', 0, "\\\\n Some components of '", vars.name(vnum),
                               "' have been specified more than once.");
          stops::stop(rn, errmes, twice, stops::error_class::user);
        }
      };
      while (word != endword) {
        // The default for the % words, which use up just themselves; the other forms replace nextp
        // with the end of what they read.
        int32_t nextp = np;
        if (word[0] == '%') {
          const std::string rest = fixed_field::lower(word.substr(1));
          const auto len = word.size();
          int32_t nfound = 0, nvch = 0;
          if (len >= 2 && len <= 7 && rest == "all") {
            // Assigns instead of marking: whatever was chosen before, also by earlier statements,
            // is replaced by the whole old set. %none in the same way wipes out earlier choices,
            // but words after it can still add.
            std::copy_n(oldcom.begin(), nvar, newcom.begin());
            std::copy_n(bset.begin(), ncol, sset.begin());
          } else if (len >= 2 && len <= 7 && rest == "none") {
            std::fill_n(newcom.begin(), nvar, 0);
            std::fill_n(sset.begin(), ncol, 'n');
          } else if (len >= 2 && len <= 7 && (rest == "macro" || rest == "scalar")) {
            // Both words select by an argument count of 0 and an empty set list, the same call
            // that a set list makes with its own arguments.
            one_variable::chsvs(olddes, desc, vars, colbf, oldcom, newcom, llinew, 0, bset, 0, sset, 0, {}, nfound,
                                false, 0, {}, nvch, true, 'y', errmes);
            if (nfound == 0) stops::stop(rn, errmes, "E-No macros chosen", stops::error_class::user);
          } else {
            semantic();
            qd_output::qd_to_out('t', 0, "\\\\n Unknown % command '", word, "',.");
            stops::stop(rn, errmes, "E-Unknown % command", stops::error_class::user);
          }
        } else if (word[0] == '(') {
          if (!stvaav) {
            semantic();
            qd_output::qd_to_out('t', 0, "Cannot process '", word, "'.\\\\n ",
                                 "Set name and/or variable argument info is not available.");
            stops::stop(rn, errmes, "E-Set or variable info not available", stops::error_class::user);
          }
          int32_t narg = 0, nfound = 0, nvch = 0;
          // Only set names are allowed here, since no single variable is named whose required sets
          // could hold an element.
          cmgas(cmdnum, start, nextp, false, mmarg, narg, arg, arge, errmes);
          one_variable::chsvs(olddes, desc, vars, colbf, oldcom, newcom, llinew, 0, bset, 0, sset, narg, arg, nfound,
                              false, 0, {}, nvch, true, 'y', errmes);
          if (nfound == 0) stops::stop(rn, errmes, "E-None chosen from set specification", stops::error_class::user);
        } else if (word.find('(') != std::string::npos) {
          // Subset information is needed as well, because the arguments may be subsets reached
          // through a chain of maps.
          if (!stvaav || !ssinav) {
            semantic();
            qd_output::qd_to_out('t', 0, "Cannot process '", word, "'.\\\\n ",
                                 "Set,subset and/or variable argument info is not available.");
            stops::stop(rn, errmes, "E-Set or variable info not available", stops::error_class::user);
          }
          const std::string vname = word.substr(0, word.find('('));
          int32_t narg = 0, ncmp = 0;
          bool argok = false, isinc = true;
          cmgas(cmdnum, start, nextp, true, mmarg, narg, arg, arge, errmes);
          // comps is filled from its start for each word, so mark has to use it before the next
          // word is read.
          argument_components::clcmpa(vname, mmarg, narg, arg, arge, vars, mmcomp, dname, 0, comps, ncmp, levok,
                                      argok, isinc, errmes);
          // In recovery mode clcmpa returns with argok false instead of stopping, and the run is
          // ended here.
          if (!argok) stops::stop(rn, errmes, "E-CLCMPA error", stops::error_class::program);
          mark(vname, 's', ncmp, "E-NOTNEW > 0 after CLCMPA called.");
        } else {
          int32_t vnum = 0, ncmp = 0;
          char which = 'a';
          bool isinc = true;
          // Starts at start, not np: cmgvcl reads the variable name again itself, then looks for
          // numbers after it.
          cmgvcl(cmdnum, start, nextp, vnum, which, vars, levok, mmcomp, dname, comps, ncmp, isinc, errmes);
          mark(word, which, ncmp, "E-NOTNEW > 0 after CHAI1V called.");
        }
        // Also renews start and np, on which the error display and the subtotal description
        // depend.
        word = word_at(cmdnum, nextp, start, np, errmes);
      }
      if (subtotal) {
        // The description: the rest of the statement after "=", without the blanks
        // around it and the final ";".
        std::string rest = qdcm::state.statement(cmdnum).substr(static_cast<size_t>(np - 1));
        std::string_view d = fixed_field::trim(rest);
        if (!d.empty() && d.back() == ';') d = fixed_field::trim(d.substr(0, d.size() - 1));
        // The limit is the present size of sbtdes, so the caller must size it before the call.
        if (d.size() > sbtdes.size()) {
          semantic();
          qd_output::qd_to_out('t', 0, "\\\\n Subtotal description is too long.\\\\n  (Subtotal descriptions cannot exceed ",
                               std::to_string(sbtdes.size()), " characters.)");
          stops::stop(rn, errmes, "E-Subtotal too long", stops::error_class::user);
        }
        fixed_field::assign(sbtdes, d);
        qd_output::qd_to_out('t', 0, " (Subtotal description is\\\\b '", std::string(d), "'.)");
        // Only one subtotal statement is handled in a call, as sbtdes has room for a single
        // description.
        break;
      }
      // Moves on to the next statement with this keyword; 0 means there are no more.
      cmgnck(newdes, cmdnum, errmes);
    }
    // Turns the flags into newlis and nnewls. It must follow the last statement, since any of them
    // may change the flags.
    pointer_lists::ssctl('y', dsset, 1, sset, nvar, vars.vectle, nvar, 0, newcom, mmlist, name1, 0, newlis, nnewls,
                         errmes);
  }
  // Summed from newcom, which the defaults also set, so the total holds with or without a
  // statement.
  inttot(nvar, nvar, newcom, totalc, errmes);
  qd_output::qd_to_out('t', 0, "\\\\n  Total number (of components) chosen to\\\\n   be ", desc, " is ",
                       std::to_string(totalc), ".\\\\n");
}

}  // namespace cmf_variable_lists
