/*
 * Lets a user pick a set of variable components out of a bigger set by one-letter commands. chssl
 * lays out the work areas, then reads a line at a time and passes it to chasl for changes, to
 * whichc and chwch for display or to chhlp for help. The selection under way lives in a status
 * string, one character per component of the model, with a count per variable beside it; chssl
 * turns it into a component list at the end. Until then the output list serves as work room, so
 * the order of steps in chssl matters.
 */
#include "variables/list_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "coefficients/argument_lists.h"
#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_ranges.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "files/prompts.h"
#include "files/terminal_input.h"
#include "model_tables/wnmzcom1.h"
#include "variables/argument_components.h"
#include "variables/component_text.h"
#include "variables/one_variable.h"
#include "variables/pointer_lists.h"
#include "variables/selection_support.h"

namespace list_commands {

using model_tables::at;
using selection_support::message_name;
using selection_support::recovery_mode;
using selection_support::say;

namespace {

constexpr int32_t max_line = 200;
constexpr int32_t max_marking_width = 80;  // the widest line the marking prints
constexpr std::string_view legcom = "aswfqmc?";

// A user's mistake in batch mode ends the run; in recovery mode the caller goes on.
void refuse_in_batch(std::string_view rname, std::string& errmes) {
  // In recovery mode this returns, so the code after a call must leave things fit for the next
  // item or command.
  if (!recovery_mode(errmes)) stops::stop(stops::routine{rname}, errmes, "E-Unexpected input", stops::error_class::input);
}

// The command letter a word names (case ignored), or 0.
char command_letter(std::string_view word) {
  // Only a word of one character can be a command: "A" gives 'a', but "all" gives 0. The cast to
  // unsigned char is needed because tolower is undefined for negative char values other than EOF.
  if (word.size() != 1) return 0;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(word[0])));
  return legcom.find(c) != std::string_view::npos ? c : 0;
}

}  // namespace

void chhlp(std::string_view line, int32_t startp, std::string_view bname, std::string_view sname,
           std::string& errmes) {
  qd_callinfo::trace_scope trace("CHHLP");
  const std::string b = message_name(bname), s = message_name(sname);
  int32_t p = startp, ts = 0, te = 0;
  bool found = false;
  // With no word after startp the general list is shown; otherwise each word gets its own text.
  // chssl uses this by passing an empty line when it wants the general list.
  qdgnwl(line, p, found, ts, te, errmes);
  if (!found) {
    say("\\\\nThe commands are:\\\\nCOMMAND          MEANING");
    say("a <list>         All  " + b + " components of                 the variables in the list.");
    say("s <list>         Some " + b + " components of                 the variables in the list.");
    say("m                Choose all " + b + " MACRO variables.");
    say("w                Which are the " + b + " variables?");
    say("c                Which are the " + s + " variables (so far)?");
    say("f                Finish.");
    say("q                Quit. (Give up this attempt\\\\n                 to choose a set of variables.)");
    say("?                Help.\\\\n? <list>         Detailed help for the specified commands.");
    return;
  }
  while (found) {
    const std::string_view word = line.substr(at(ts), static_cast<size_t>(te - ts + 1));
    switch (command_letter(word)) {
      case 'a':
        say("\\\\n TO CHOOSE ALL " + b + " COMPONENTS OF A VARIABLE\\\\n\\\\n Command:  a <list>     (for 'choosing ALL components')");
        say("\\\\n  <list>  is the variables which are to have all components selected.");
        break;
      case 's':
        say("\\\\n TO CHOOSE SOME " + b + " COMPONENTS OF A VARIABLE\\\\n\\\\n Command:  s <list>     (for 'choosing SOME components')");
        say("\\\\n  <list>  is the variables which are to have some components selected.");
        break;
      case 'm':
        say("\\\\n TO CHOOSE ALL " + b + " MACRO VARIABLES\\\\n\\\\n Command:  m   (for 'MACRO')");
        say("\\\\n [Here, MACRO just means variables with exactly 1 component.]");
        break;
      case 'w':
        say("\\\\n TO BE REMINDED OF WHICH COMPONENTS OF");
        say(" THE VARIABLES ARE " + b + "\\\\n\\\\n Command:  w     (for 'WHICH')");
        break;
      case 'c':
        say("\\\\n TO BE REMINDED OF WHICH COMPONENTS OF THE VARIABLES");
        say(" HAVE ALREADY BEEN CHOSEN AS " + s + "\\\\n\\\\n Command:  c     (for 'CHOSEN?')");
        break;
      case 'f':
        say("\\\\n TO FINISH SELECTING A SET OF VARIABLES\\\\n\\\\n Command:  f     (for 'FINISH')");
        break;
      case 'q':
        say("\\\\n TO QUIT THIS ATTEMPT AT CHOOSING A SET OF VARIABLES\\\\n\\\\n Command  q     (for 'QUIT')");
        say("\\\\n (Note that if you quit you will lose any changes you have made,\\\\n and will be able to start choosing a set of variables again.)");
        break;
      // Accepted as a known command without a text, so that it does not fall into the "no command"
      // message.
      case '?':
        break;
      default:
        terminal_input::write_raw("", errmes);
        terminal_input::write_raw(" There is no command called '" + std::string(word) + "'.", errmes);
    }
    qdgnwl(line, te + 1, found, ts, te, errmes);
  }
}

void chwch(int32_t unit, const variable_selection::variable_list& vars, std::span<const int32_t> scomp,
           std::string_view sset, int32_t sksset, std::string_view setdes, char setch, int32_t linwid,
           std::string& errmes) {
  qd_callinfo::trace_scope trace("CHWCH");
  int32_t total = 0;
  inttot(vars.nvar, vars.nvar, scomp, total, errmes);
  qd_output::qd_to_out('u', unit, "\\\\n  TOTAL NUMBER OF ", message_name(setdes), " VARIABLES (SO FAR) IS ",
                       std::to_string(total), ".\\\\n    THEY ARE AS FOLLOWS:\\\\n");
  // offset is the number of status characters that belong to the variables before v. It must grow
  // by the full size of each variable, also of those with nothing chosen, or the lookups for later
  // variables would read the wrong characters.
  int32_t offset = 0;
  for (int32_t v = 1; v <= vars.nvar; ++v) {
    const int32_t count = scomp[at(v)], size = vars.vectle[at(v)];
    if (count != 0) {
      tstlei(0, count, "E 1 110", errmes);
      tstlei(count, size, "E 1 120", errmes);
      if (count == size) {
        qd_output::qd_to_out('u', unit, " All ", std::to_string(count), " components of '", vars.name(v), "'");
      } else {
        qd_output::qd_to_out('u', unit, " Just ", std::to_string(count), " of the ", std::to_string(size),
                             " components of '", vars.name(v), "' -- namely components:");
        std::string line(static_cast<size_t>(std::max(linwid, 1)), ' ');
        // These four carry the state of the printed list from one qdlstc call to the next, so they
        // start afresh for each variable.
        bool islast = false;
        int32_t last = 0, rngst = 0, curend = 0;
        for (int32_t k = 1; k <= size; ++k)
          if (sset[at(sksset + offset + k)] == setch)
            qdlstc(unit, linwid, line, true, k, islast, last, rngst, curend, errmes);
        // The closing call brings no number; it tells qdlstc that the list is over, so that what
        // it still holds can be written.
        qdlstc(unit, linwid, line, false, 0, islast, last, rngst, curend, errmes);
      }
    }
    offset += size;
  }
}

void whichc(int32_t unit, const variable_selection::variable_list& vars, std::span<const int32_t> numcom,
            int32_t mmlist, std::span<const int32_t> list, std::string_view descri, int32_t llinew,
            std::string& errmes) {
  qd_callinfo::trace_scope trace("WHICHC");
  tstlei(0, unit, "E 1 110", errmes);
  int32_t total = 0;
  inttot(vars.nvar, vars.nvar, numcom, total, errmes);
  qd_output::qd_to_out('u', unit, "\\\\n  TOTAL NUMBER OF ", message_name(descri), " VARIABLES IS ", std::to_string(total),
                       ".\\\\n    THEY ARE AS FOLLOWS:\\\\n");
  // Unlike the offset in chwch, skip moves only past variables chosen in part, because the list
  // holds no numbers for those chosen in full. With sizes 3, 4, 5 and counts 3, 2, 1 the second
  // variable is read at skip 0 and the third at skip 2.
  int32_t skip = 0;
  for (int32_t v = 1; v <= vars.nvar; ++v) {
    const int32_t count = numcom[at(v)], size = vars.vectle[at(v)];
    if (count == 0) continue;
    tstlei(0, count, "E 1 110", errmes);
    tstlei(count, size, "E 1 120", errmes);
    if (count == size) {
      qd_output::qd_to_out('u', unit, " All ", std::to_string(count), " components of '", vars.name(v), "'");
      // Going on here leaves skip alone on purpose: adding count for a complete variable would
      // shift the numbers of all later ones.
      continue;
    }
    qd_output::qd_to_out('u', unit, " Just ", std::to_string(count), " of the ", std::to_string(size),
                         " components of '", vars.name(v), "' -- namely components:");
    component_text::prcmp(unit, mmlist, list, count, skip, llinew, errmes);
    skip += count;
  }
}

void chasl(std::string_view line, int32_t startp, const variable_selection::variable_list& vars,
           std::span<const int32_t> colbf, std::string_view bsdesc, std::string_view ssdesc, int32_t skbset,
           std::string_view bigset, int32_t sksset, std::string& subset, char which, int32_t mmcomp,
           std::string_view dname, int32_t skcomp, std::span<int32_t> comps, std::span<const int32_t> bgcomp,
           std::span<int32_t> sscomp, int32_t llinew, int32_t mmarg, const list_context& ctx, std::string& errmes) {
  qd_callinfo::trace_scope trace("CHASL");
  const stops::routine rn{"CHASL"};
  // 15 is the size of arg and arge below; the three numbers must be changed together.
  if (mmarg > 15) stops::stop(rn, errmes, "E-XMMARG too small", stops::error_class::program);
  const auto& tables = wnmzcom1::tables;
  const std::span<const std::string> stnam(tables.stnam.data().data(), static_cast<size_t>(std::max(tables.numst, 0)));
  std::array<int32_t, 15> arg{};
  std::array<std::string, 15> arge;
  int32_t unused_count = 0;
  // nvch always refers to something: without a counter in ctx it is a local that is dropped at the
  // end, so the calls below need no second form.
  int32_t& nvch = ctx.nvch ? *ctx.nvch : unused_count;
  // Used for the items that name a single variable. Items made of set names only pass the order
  // data to chsvs instead, as they may take several variables.
  auto remember = [&](int32_t v) {
    if (ctx.remord) one_variable::remember_variable("CHASL", v, ctx.dvord, ctx.vord, nvch, errmes);
  };
  auto ignore_rest = [&] { say("\\\\n Ignoring the rest of this input line."); };

  int32_t p = startp, ts = 0, te = 0;
  bool found = false;
  qdgnwl(line, p, found, ts, te, errmes);
  if (!found) {
    say("\\\\n No variables specified. (No change made.)");
    return refuse_in_batch("CHASL", errmes);
  }
  while (found) {
    const std::string word(line.substr(at(ts), static_cast<size_t>(te - ts + 1)));
    // The next item normally starts after this word. An argument list may run over several words,
    // and in that case next is moved behind its end further down.
    int32_t next = te + 1;
    const size_t paren = word.find('(');
    int32_t vnum = 0, nadd = 0, notnew = 0;
    bool doneok = false;
    if (which == 'a' && paren != std::string::npos) {
      // "(COM)" asks for variables by their argument sets and needs only stvaav; "x(COM)" names a
      // variable whose arguments may also be subsets or elements and needs ssinav as well. With
      // 's' a parenthesis has no special meaning and the word is looked up whole.
      const bool sets_only = paren == 0;
      if (!ctx.stvaav || (!sets_only && !ctx.ssinav)) {
        terminal_input::write_raw("Cannot process '" + word + "'.", errmes);
        say(sets_only ? " Set name and/or variable argument info is not available."
                      : " Set,subset and/or variable argument info is not available.");
        refuse_in_batch("CHASL", errmes);
        qdgnwl(line, next, found, ts, te, errmes);
        continue;
      }
      const std::string vname = word.substr(0, paren);
      if (vname.size() > 80) stops::stop(rn, errmes, "E-VNAME not long enough", stops::error_class::program);
      // The argument list may hold blanks: it is parsed from its "(" to its ")".
      const int32_t from = ts + static_cast<int32_t>(paren);
      // from is the position of "(" in the line: a word starting at 5 with "(" as its second
      // character has paren 1, so from is 6.
      int32_t narg = 0, endpos = 0;
      bool syntok = true, argok = true, fndend = false;
      argument_lists::clas('w', line.substr(at(from)), tables.numst, stnam, !sets_only, mmarg, narg, arg, arge, syntok,
                           argok, fndend, endpos, false, errmes);
      // After a syntax error the end of the argument list is not known, so the rest of the line is
      // given up. With mere argument errors the end is known, and only this item is skipped.
      if (!syntok) {
        refuse_in_batch("CHASL", errmes);
        return ignore_rest();
      }
      // endpos counts from the "(" and not from the start of the line, so from is added to get
      // back to a position in line.
      next = from + endpos;
      if (!argok) {
        refuse_in_batch("CHASL", errmes);
        qdgnwl(line, next, found, ts, te, errmes);
        continue;
      }
      if (!fndend) stops::stop(rn, errmes, "E-FNDEND should be TRUE", stops::error_class::program);
      if (sets_only) {
        int32_t nfound = 0;
        one_variable::chsvs(bsdesc, ssdesc, vars, colbf, bgcomp, sscomp, llinew, skbset, bigset, sksset, subset, narg,
                            arg, nfound, ctx.remord, ctx.dvord, ctx.vord, nvch, true, 'y', errmes);
        // No variable with these argument sets counts as a mistake of the user, which ends a batch
        // run.
        if (nfound == 0) refuse_in_batch("CHASL", errmes);
      } else {
        int32_t ncmp = 0;
        bool isinc = true;
        // The arguments are first turned into component numbers, placed in comps after the first
        // skcomp entries. From there the item is handled like a choice of some components, hence
        // the 's' in the chai1v call.
        argument_components::clcmpa(vname, mmarg, narg, arg, arge, vars, mmcomp, dname, skcomp, comps, ncmp, false,
                                    argok, isinc, errmes);
        if (!argok) {
          refuse_in_batch("CHASL", errmes);
        } else {
          one_variable::chai1v(vars, colbf, bsdesc, ssdesc, skbset, bigset, sksset, subset, vname, 's', 'y', 't',
                               vnum, mmcomp, skcomp, ncmp, comps, true, 'y', bgcomp, sscomp, llinew, nadd, notnew,
                               doneok, errmes);
          // Components that were in the subset already are reported, and in batch mode this ends
          // the run. In recovery mode the variable still counts as done and is remembered.
          if (doneok && notnew > 0) {
            qd_output::qd_to_out('t', 0, "\\\\n Some components of '", vars.name(vnum),
                                 "' have been specified more than once.");
            refuse_in_batch("CHASL", errmes);
          }
          if (doneok) remember(vnum);
        }
      }
    } else if (which == 'a') {
      // For a whole variable no component numbers are needed, so chai1v gets an empty span and a
      // count of 0.
      one_variable::chai1v(vars, colbf, bsdesc, ssdesc, skbset, bigset, sksset, subset, word, 'a', 'y', 't', vnum, 1,
                           0, 0, {}, true, 'y', bgcomp, sscomp, llinew, nadd, notnew, doneok, errmes);
      if (doneok) remember(vnum);
    } else {
      const int32_t v = vars.find(word, false, errmes);
      int32_t ncmp = 0;
      // asked stays true for a name that is not found: no numbers are asked for, and the word
      // still goes to chai1v, whose doneok decides whether anything is remembered. It turns false
      // only when chgcn did not get its numbers, and then the subset is left as it was.
      bool asked = true;
      if (v > 0) {
        one_variable::chgcn(vars.name(v), vars.vectle[at(v)], ssdesc, mmcomp, dname, skcomp, comps, llinew, ncmp,
                            asked, errmes);
        if (!asked) {
          terminal_input::write_raw(" (No change made to the variable '" + word + "'.)", errmes);
          refuse_in_batch("CHASL", errmes);
        }
      }
      if (asked) {
        one_variable::chai1v(vars, colbf, bsdesc, ssdesc, skbset, bigset, sksset, subset, word, 's', 'y', 't', vnum,
                             mmcomp, skcomp, ncmp, comps, true, 'y', bgcomp, sscomp, llinew, nadd, notnew, doneok,
                             errmes);
        if (doneok) remember(vnum);
      }
    }
    // Must start from next and not from te + 1, or the later words of an argument list with blanks
    // would be read as variable names.
    qdgnwl(line, next, found, ts, te, errmes);
  }
}

void chssl(const variable_selection::variable_list& vars, std::span<const int32_t> bcomp, int32_t dblist,
           std::span<const int32_t> blist, std::string& bset, int32_t stbset, std::string_view bname,
           std::string_view sname, bool& quit, int32_t& nchosn, std::span<int32_t> scomp, int32_t dslist,
           std::string_view dslnam, std::span<int32_t> slist, int32_t& tslist, std::string& sset, int32_t stsset,
           int32_t mmline, const list_context& ctx, std::string& errmes) {
  qd_callinfo::trace_scope trace("CHSSL");
  const stops::routine rn{"CHSSL"};
  const int32_t nvar = vars.nvar;
  int32_t unused_count = 0;
  int32_t& nvch = ctx.nvch ? *ctx.nvch : unused_count;
  // Each selection starts its own order of variables, so the caller's counter is cleared before
  // the first command.
  if (ctx.remord) nvch = 0;
  if (ctx.stvaav) tstlei(nvar, static_cast<int32_t>(vars.vcnind.size()), "E 1 95", errmes);
  if (mmline > max_line) stops::stop(rn, errmes, "E-Variable LINE not long enough", stops::error_class::program);
  int32_t total = 0;
  inttot(nvar, nvar, vars.vectle, total, errmes);
  // slist needs room for nvar entries even if nothing is chosen in the end, because the offsets
  // below are kept in it.
  incpar(nvar, dslist, dslnam, errmes);
  tstlei(dslist, static_cast<int32_t>(slist.size()), "E 1 100", errmes);
  if (nvar >= 1) slist[0] = 0;
  // Entry i becomes the number of components before variable i: sizes 3, 2, 4 give 0, 3, 5. colbf
  // is a view of these entries, not a copy, so they must stay untouched while commands are read.
  for (int32_t i = 1; i < nvar; ++i) slist[at(i + 1)] = slist[at(i)] + vars.vectle[at(i)];
  const std::span<const int32_t> colbf = slist.first(static_cast<size_t>(nvar));
  // bset must be filled from bcomp and blist before the first command, since the routines that add
  // components are given it as the set to choose from.
  pointer_lists::ssltc('y', 'n', bcomp, blist, vars.vectle, total, nvar, dblist, static_cast<int32_t>(bset.size()),
                       stbset, bset, errmes);
  // stsset is the position of the first status character, counted from 1, so the last one used is
  // stsset + total - 1. The routines called below take the number of characters to skip instead,
  // hence stsset - 1 and stbset - 1 in their calls.
  tstlei(stsset + total - 1, static_cast<int32_t>(sset.size()), "E 1 110", errmes);
  // Nothing is chosen at the start: every status is 'n' and every count 0. The two must agree from
  // here on, because chwch compares the counts with the sizes and reads the statuses only for
  // partly chosen variables.
  std::fill_n(sset.begin() + (stsset - 1), total, 'n');
  std::fill_n(scomp.begin(), nvar, 0);
  quit = false;
  const int32_t width = std::min(mmline, max_marking_width);

  while (true) {
    say("\\\\n > Next command (or ? for help)");
    std::string line(static_cast<size_t>(mmline), ' ');
    qdincs(line, errmes);
    const std::string_view whole = fixed_field::rtrim(line);
    // m, w, c, f and q count only as the sole character of the line, trailing blanks aside and in
    // either case. "f x", or an f after a blank, goes on to the word test below and is answered as
    // an unexpected command.
    const char alone = whole.size() == 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(whole[0]))) : 0;
    if (alone == 'm') {
      int32_t nfound = 0;
      // An argument count of 0 with an empty list makes this the same search as for "a (SET)", but
      // for variables without arguments.
      one_variable::chsvs(bname, sname, vars, colbf, bcomp, scomp, width, stbset - 1, bset, stsset - 1, sset, 0, {},
                          nfound, ctx.remord, ctx.dvord, ctx.vord, nvch, true, 'y', errmes);
      continue;
    }
    if (alone == 'w') {
      whichc(0, vars, bcomp, dblist, blist, bname, mmline, errmes);
      continue;
    }
    if (alone == 'c') {
      chwch(0, vars, scomp, sset, stsset - 1, sname, 'y', 79, errmes);
      continue;
    }
    if (alone == 'f') break;
    if (alone == 'q') {
      // In batch mode there is nobody to confirm, so q takes effect at once. In recovery mode any
      // answer but y returns to the prompt with the selection unchanged.
      if (!recovery_mode(errmes)) {
        quit = true;
        break;
      }
      say("\\\\n Are you sure [y/n] ?   ");
      std::string answer(1, ' ');
      ansck(answer, "yn", errmes);
      if (answer == "y") {
        quit = true;
        break;
      }
      continue;
    }
    bool found = false;
    int32_t ts = 0, te = 0;
    qdgnwl(line, 1, found, ts, te, errmes);
    // A blank line is no mistake; the prompt is just shown again.
    if (!found) continue;
    const std::string_view word = std::string_view(line).substr(at(ts), static_cast<size_t>(te - ts + 1));
    // A word that merely starts with "?" is enough for help. The details are taken from the words
    // after it, so "? a" explains a, while "?a" shows the general list.
    const char command = word[0] == '?' ? '?' : command_letter(word);
    if (command == '?') {
      chhlp(line, te + 1, bname, sname, errmes);
    } else if (command == 'a' || command == 's') {
      // The free part of slist takes the component numbers: passing nvar as the number of entries
      // to skip keeps them behind the offsets that colbf still looks at. The 7 is the most
      // arguments one variable may be given here and must not exceed the 15 that chasl has room
      // for.
      chasl(line, te + 1, vars, colbf, bname, sname, stbset - 1, bset, stsset - 1, sset, command, dslist, dslnam,
            nvar, slist, bcomp, scomp, width, 7, ctx, errmes);
    } else {
      say("\\\\n This is not one of the expected commands.");
      refuse_in_batch("CHSSL", errmes);
      say(" Do you want a list of the legal commands?   [Y/n]");
      std::string answer(1, ' ');
      // A blank is a legal answer and counts as yes, since only n suppresses the list.
      ansck(answer, " yn", errmes);
      if (answer != "n") chhlp("", 1, bname, sname, errmes);
    }
  }
  // Both f and q lead here, so the results are set after a quit as well and the caller has to look
  // at quit first. slist is now handed over from its first entry on, which ends its use as the
  // store of the offsets; colbf must not be read after this.
  pointer_lists::ssctl('y', static_cast<int32_t>(sset.size()), stsset, sset, nvar, vars.vectle, nvar, 0, scomp,
                       dslist, dslnam, 0, slist, tslist, errmes);
  inttot(nvar, nvar, scomp, nchosn, errmes);
}

}  // namespace list_commands
