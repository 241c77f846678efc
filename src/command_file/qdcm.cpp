// The Command-file store (module qdcm) and the routines through which handlers find and
// read their statements.
#include "command_file/qdcm.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/state_registry.h"
#include "core/termination.h"
#include "files/terminal_input.h"
#include "manref/qdmanref.h"

using qd_callinfo::trace_scope;
using fixed_field::len_trim;
using fixed_field::rtrim;

namespace qdcm {

// Keeps the verified statements of the Command file in one shared character store and lets
// handlers find them, take them and read their words. cmgnck picks a statement by its leading
// words and negates its start in cmst; cmgnwc then reads single words from it, and cmpsc, cmpsoc
// and cmpyn build on both to yield a value, an option letter or a flag. Errors in the user's text
// are shown through cmsep before the run stops. qdalcm must size the store before statements go
// in, and mzcexs must run while the extra statements are still free, since it skips taken ones.
qdcm_t state;

namespace {
// Registers the callback that puts the store back to its empty state. It stands after state, so
// the store is constructed before anything here refers to it.
const state_registry::registrar reg{state_registry::rank::command_file, "qdcm", [] { state.reset(); }};
}  // namespace

// Reads the start through its absolute value, so the text is the same before and after the
// statement is taken. A slot still holding zeros, or one whose end lies before its start, gives an
// empty string.
std::string qdcm_t::statement(int32_t i) const {
  const int32_t start = std::abs(cmst[static_cast<size_t>(i)]);
  const int32_t end = cmen[static_cast<size_t>(i)];
  if (start < 1 || end < start) return std::string();
  return cmch.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
}

// The allocated flag is cleared first and set only after the assignment succeeds, so a failed
// allocation leaves the lines marked as absent.
void qdalcmfl(int32_t nlines, std::string& errmes) {
  trace_scope trace("QDALCMFL");
  state.cmflines.clear();
  state.cmflines_allocated = false;
  try {
    // One element more than nlines, because lines count from 1 and element 0 stays unused. A
    // negative nlines is treated as 0 here.
    state.cmflines.assign(static_cast<size_t>(std::max(nlines, 0)) + 1,
                         std::string(cmf_line_length, ' '));
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{"QDALCMFL"}, errmes, termination::error_class::allocation, 1);
  }
  state.cmflines_allocated = true;
  state.dimcmflines = nlines;
}

void qddacmfl(std::string& errmes) {
  trace_scope trace("QDDACMFL");
  if (!state.cmflines_allocated) {
    termination::stop(termination::routine{"QDDACMFL"}, errmes, termination::error_class::deallocation, 1);
  }
  state.cmflines.clear();
  state.cmflines.shrink_to_fit();
  state.cmflines_allocated = false;
  state.dimcmflines = 0;
}

// Action 'd' frees the old store and then falls through to the same allocation as 'p'. Control
// must not come back from termination::stop: the statements after each check rely on the check
// having passed.
void qdalcm(char action, int32_t nslots, int32_t nchars, std::string& errmes) {
  trace_scope trace("QDALCM");
  if (action == 'd') {
    if (!state.store_allocated) {
      termination::stop(termination::routine{"QDALCM"}, errmes, termination::error_class::deallocation, 1);
    }
    state.cmch.clear();
    state.cmst.clear();
    state.cmen.clear();
    state.store_allocated = false;
  } else if (action != 'p') {
    errmes = "E-Unexpected ACTION";
    termination::stop(termination::routine{"QDALCM"}, errmes, termination::error_class::program);
  }
  // After 'd' the flag is already false, so this catches only a 'p' on a store that exists, which
  // would otherwise lose its statements.
  if (state.store_allocated) {
    termination::stop(termination::routine{"QDALCM"}, errmes, termination::error_class::allocation, 1);
  }
  try {
    state.cmch.assign(static_cast<size_t>(std::max(nchars, 0)), ' ');
    // Zero in both arrays makes an unfilled slot read as empty in statement(). The extra element
    // keeps the slots 1-based.
    state.cmst.assign(static_cast<size_t>(std::max(nslots, 0)) + 1, 0);
    state.cmen.assign(static_cast<size_t>(std::max(nslots, 0)) + 1, 0);
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{"QDALCM"}, errmes, termination::error_class::allocation, 1);
  }
  state.store_allocated = true;
  state.mmcm = nslots;
  state.mmcmch = nchars;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// The field's own length selects the mode. A caller that wants the text uncut passes an empty
// string; one that wants a fixed field passes a string already filled to that length.
void put_out(std::string& field, std::string_view text) {
  if (field.empty())
    field.assign(text);
  else
    fixed_field::assign(field, text);
}

}  // namespace qdcm

namespace {
qdcm::qdcm_t& qdcm_state = qdcm::state;
}

namespace {

// Store start of statement i (positive).
int32_t start_of(int32_t i) { return std::abs(qdcm_state.cmst[static_cast<size_t>(i)]); }

using qdcm::put_out;
using qdcm::quoted;

// Number of blank-separated words of a text.
int32_t count_words(std::string_view s, std::string& errmes) {
  int32_t n = 0;
  for (;;) {
    bool found = false;
    int32_t st = 0, en = 0;
    cmsubw(s, n + 1, found, st, en, errmes);
    if (!found) return n;
    ++n;
  }
}

}  // namespace

// Scans runs of non-blanks and counts them. Only the blank separates words, so a tab would belong
// to a word. In "log file = a ;" word 2 gives stpos 5 and endpos 8. When the word does not exist,
// stpos and endpos keep the caller's values, so found has to be tested first.
void cmsubw(std::string_view str, int32_t nword, bool& found, int32_t& stpos, int32_t& endpos,
            std::string& errmes) {
  trace_scope trace("CMSUBW");
  found = false;
  if (nword < 1) {
    tstlei(1, nword, "E 1 110", errmes);
    termination::stop(termination::routine{"CMSUBW"}, errmes, termination::error_class::user);
  }
  const int32_t n = static_cast<int32_t>(str.size());
  int32_t count = 0;
  int32_t i = 1;
  while (i <= n) {
    while (i <= n && str[static_cast<size_t>(i - 1)] == ' ') ++i;
    if (i > n) break;
    const int32_t s = i;
    while (i <= n && str[static_cast<size_t>(i - 1)] != ' ') ++i;
    if (++count == nword) {
      found = true;
      stpos = s;
      // i already stands on the blank after the word, or one past the end of the text, hence the
      // step back.
      endpos = i - 1;
      return;
    }
  }
}

// The length of cmd on entry sets how much is copied, so an empty cmd receives nothing. The blanks
// are written first, which also clears old content when cpos lies beyond the end.
void cmrfpc(int32_t cmdnum, int32_t cpos, std::string& cmd) {
  trace_scope trace("CMRFPC");
  std::fill(cmd.begin(), cmd.end(), ' ');
  // cpos counts within the statement, p within the whole store: a statement starting at 101 with
  // cpos 5 is copied from 105.
  const int32_t from = start_of(cmdnum) + cpos - 1;
  const int32_t end = qdcm_state.cmen[static_cast<size_t>(cmdnum)];
  for (int32_t p = from, k = 0; p <= end && k < static_cast<int32_t>(cmd.size()); ++p, ++k)
    cmd[static_cast<size_t>(k)] = qdcm_state.ch(p);
}

// Compares word by word, and only as many words as keywrd has, so a short phrase also matches
// statements that go on with further keywords. Handlers with overlapping phrases therefore depend
// on the order in which they are called. A blank phrase has no words to compare and takes the
// first free statement.
void cmgnck(std::string_view keywrd, int32_t& number, std::string& errmes) {
  trace_scope trace("CMGNCK");
  number = 0;
  const int32_t nk = count_words(keywrd, errmes);
  for (int32_t i = 1; i <= qdcm_state.ncm; ++i) {
    // Skipping taken statements is what lets a repeated call with the same phrase find the next
    // one, and cmpsc and cmdbop use that to detect duplicates.
    if (qdcm_state.cmst[static_cast<size_t>(i)] < 0) continue;
    // The statement is held whole, so no word is ever cut at a buffer's end.
    const std::string text = qdcm_state.statement(i);
    bool same = true;
    for (int32_t j = 1; j <= nk && same; ++j) {
      bool fk = false, fs = false;
      int32_t ks = 0, ke = 0, ss = 0, se = 0;
      cmsubw(keywrd, j, fk, ks, ke, errmes);
      if (!fk) {
        errmes = "E-Word not found in KEYWRD";
        termination::stop(termination::routine{"CMGNCK"}, errmes, termination::error_class::program);
      }
      cmsubw(text, j, fs, ss, se, errmes);
      if (!fs) {
        same = false;
        break;
      }
      bool eq = false;
      iccheq(keywrd.substr(static_cast<size_t>(ks - 1), static_cast<size_t>(ke - ks + 1)),
             std::string_view(text).substr(static_cast<size_t>(ss - 1), static_cast<size_t>(se - ss + 1)),
             eq, errmes);
      same = eq;
    }
    if (same) {
      // The sign is the only mark of being taken; the position itself survives as the absolute
      // value and is still needed for reading and for error displays.
      qdcm_state.cmst[static_cast<size_t>(i)] = -qdcm_state.cmst[static_cast<size_t>(i)];
      number = i;
      return;
    }
  }
}

// Works on a copy of the statement, so positn and nextp count from the statement's first
// character, not from the start of the store. skip must be 0 or more; otherwise the loop does not
// run and word and nextp stay unchanged.
void cmgnwc(std::string& word, int32_t cmdnum, int32_t positn, int32_t& nextp, int32_t skip,
            std::string& errmes) {
  trace_scope trace("CMGNWC");
  const std::string text = qdcm_state.statement(cmdnum);
  int32_t from = std::max(positn, 1);
  for (int32_t k = 0; k <= skip; ++k) {
    bool found = false;
    int32_t ts = 0, te = 0;
    qdgnw3(text, from, false, "", true, found, ts, te, errmes);
    // Statements end with the word ";", so running out of words means the caller skipped too far.
    // That is why it stops as a program error and not as a user error.
    if (!found) {
      errmes = "E-Word not found";
      termination::stop(termination::routine{"CMGNWC"}, errmes, termination::error_class::program);
    }
    if (k == skip) {
      put_out(word, std::string_view(text).substr(static_cast<size_t>(ts - 1),
                                                  static_cast<size_t>(te - ts + 1)));
      nextp = te + 1;
      return;
    }
    // Continues just behind the word found, so each pass consumes one word.
    from = te + 1;
  }
}

// The word is fetched into an empty string and so compared at full length. nextp is set by cmgnwc
// and lets the caller go on reading behind the expected word.
void cmexwd(std::string_view exword, int32_t startp, int32_t& nextp, int32_t skip, int32_t cmdnum,
            std::string& errmes) {
  trace_scope trace("CMEXWD");
  std::string word;
  cmgnwc(word, cmdnum, startp, nextp, skip, errmes);
  bool eq = false;
  icceq2(exword, word, eq, errmes);
  if (eq) return;
  // Positions outside the store count as blank, so looking one character ahead near its end does
  // not read past it.
  const auto blank_at = [](int32_t p) { return p < 1 || p > qdcm_state.mmcmch || qdcm_state.ch(p) == ' '; };
  // From here on p is a store position, the kind cmsep expects, while startp was relative to the
  // statement.
  int32_t p = start_of(cmdnum) + startp - 1;
  if (blank_at(p)) ++p;
  for (int32_t k = 0; k < skip; ++k) {
    if (!blank_at(p + 1)) {
      ++p;
      break;
    }
    p += 2;
  }
  cmsep("sm", cmdnum, p, errmes);
  qd_output::qd_to_out('t', 0, " Expected '", rtrim(exword), "' but found '", rtrim(word), "'.");
  errmes = "E-Error in Command file statement";
  termination::stop(termination::routine{"CMEXWD"}, errmes, termination::error_class::user);
}

// wrdno counts from the first word of the statement, keywords and "=" included. For "log file = a
// ;" with keywd "log file =" the value is word 4, so three words are skipped to reach it and word
// 5 must be ";". The statement is already taken when its value is checked.
void cmpsc(std::string_view keywd, char exval, int32_t wrdno, bool& found, std::string& cval,
           int32_t& ival, float& rval, std::string& errmes) {
  trace_scope trace("CMPSC");
  // Blanking keeps the length of cval, which later serves as the limit for the word. The -1 values
  // are what the caller sees when the statement is absent or when another type was asked for.
  std::fill(cval.begin(), cval.end(), ' ');
  ival = -1;
  rval = -1.0f;
  found = false;
  int32_t num = 0;
  cmgnck(keywd, num, errmes);
  if (num == 0) return;
  found = true;
  const std::string_view kw = rtrim(keywd);
  std::string word;  // receives the word whole
  int32_t nextp = 0;
  cmgnwc(word, num, 1, nextp, wrdno - 1, errmes);
  const std::string_view w = rtrim(word);
  const auto value_error = [&](std::string_view text) {
    // The keywords are followed by one blank, so this is the first character of the next word.
    // With a 10-character keyword phrase starting at store position 101, the phrase ends at 110
    // and the mark goes to 112.
    cmsep("sm", num, start_of(num) + static_cast<int32_t>(kw.size()) + 1, errmes);
    qd_output::qd_to_out('t', 0, text, quoted(kw), ".");
  };
  if (exval == 'c') {
    // Without this test a missing value would go unnoticed here, because ";" is itself a valid
    // piece of text.
    if (w == ";") {
      value_error("Expected word after \\\\b");
      errmes = "E-Expected word in Command file statement";
      termination::stop(termination::routine{"CMPSC"}, errmes, termination::error_class::user);
    }
    // An empty cval has no limit and receives the word whole; only a field with a length can be
    // too short.
    if (!cval.empty() && w.size() > cval.size()) {
      // A value is never cut short: a shortened file name would name another file.
      cmsep("sm", num, start_of(num) + static_cast<int32_t>(kw.size()) + 1, errmes);
      qd_output::qd_to_out('t', 0, "  The word after ", quoted(kw), " has ", std::to_string(w.size()),
                           " characters; at most ", std::to_string(cval.size()), " are allowed here.");
      errmes = "E-Word too long in Command file statement";
      termination::stop(termination::routine{"CMPSC"}, errmes, termination::error_class::user);
    }
    put_out(cval, w);
  } else if (exval == 'i') {
    bool alldigits = false, toolarge = false;
    std::string mess(128, ' ');
    qdctip2(w, alldigits, toolarge, mess, ival, errmes);
    if (!alldigits) {
      value_error("Expected integer after \\\\b");
      errmes = "E-Expected integer in Command file statement";
      termination::stop(termination::routine{"CMPSC"}, errmes, termination::error_class::user);
    }
    if (toolarge) {
      cmsep("sm", num, start_of(num) + static_cast<int32_t>(kw.size()) + 1, errmes);
      qd_output::qd_to_out('t', 0, "  After ", quoted(kw), ", ", "largest integer allowed is ",
                           "2147483647", ".");
      qdmanref::manreftt("qdd9.4.1.1", "[See section 4.1.1 of QDD-9.]", errmes);
      errmes = "E-Integer is too large";
      termination::stop(termination::routine{"CMPSC"}, errmes, termination::error_class::user);
    }
  } else if (exval == 'r') {
    bool ok = false;
    qdchtr(w, ok, rval, errmes);
    if (!ok) {
      rval = -1.0f;
      value_error("Expected real number after \\\\b");
      errmes = "E-Expected real number in Command file statement";
      termination::stop(termination::routine{"CMPSC"}, errmes, termination::error_class::user);
    }
  } else {
    errmes = "E-Unexpected EXVAL";
    termination::stop(termination::routine{"CMPSC"}, errmes, termination::error_class::program);
  }
  int32_t nextp2 = 0;
  // Skipping wrdno words lands on the one right after the value, so surplus words between the
  // value and the ";" are reported.
  cmexwd(";", 1, nextp2, wrdno, num, errmes);
  int32_t again = 0;
  // The first statement is marked as taken by now, so a hit here can only be a second one with the
  // same leading words.
  cmgnck(keywd, again, errmes);
  if (again == 0) return;
  cmsep("sm", again, start_of(again), errmes);
  qd_output::qd_to_out('t', 0, "%% Found more than one command beginning with \\\\n '", kw,
                       "'\\\\n This should not happen.");
  errmes = "E-Repeated command not allowed here";
  termination::stop(termination::routine{"CMPSC"}, errmes, termination::error_class::user);
}

// Only the first character of the word is compared, so with opts "yn" the words "y", "Yes" and
// "YES" all give 'y'. The value handed back is the letter as spelled in opts, which lets callers
// compare against a single case.
void cmpsoc(std::string_view keywd, int32_t wrdno, std::string_view opts, bool& found, char& value,
            std::string& errmes) {
  trace_scope trace("CMPSOC");
  std::string cval;  // the word whole: only its first letter decides
  int32_t ival = 0;
  float rval = 0;
  cmpsc(keywd, 'c', wrdno, found, cval, ival, rval, errmes);
  if (!found) return;
  // Indexing is valid because cmpsc stops unless it has found a word, and a word has at least one
  // character.
  const char c = cval[0];
  char swapped = c;
  chcs1(c, swapped, errmes);
  for (const char letter : opts) {
    if (letter == c || letter == swapped) {
      value = letter;
      return;
    }
  }
  const std::string_view w = rtrim(cval);
  qd_output::qd_to_out('t', 0, "\\\\n %% Unexpected word number ", std::to_string(wrdno),
                       " " + quoted(w) + " in Command file\\\\n    statement beginning " +
                           quoted(rtrim(keywd)) + ".");
  qdmanref::manreftt("qdd3.18", "[See QDD-3 for allowed options for this statement.]", errmes);
  qdmanref::manreftt("qdd3.14", "[See chapter 14 of QDD-3]", errmes);
  errmes = "E-Unexpected option " + std::string(w) + " in Command file statement";
  termination::stop(termination::routine{"CMPSOC"}, errmes, termination::error_class::user);
}

// keywd is passed without its "=" and with single blanks between its words, since the position of
// the answer is worked out from the number of blanks.
void cmpyn(std::string_view keywd, bool& log, std::string_view ymes, std::string_view nmes,
           std::string& errmes) {
  trace_scope trace("CMPYN");
  const std::string_view kw = rtrim(keywd);
  // Blanks plus one gives the number of keywords; the "=" and the answer add two. A two-word
  // phrase has one blank, so the answer is word 4.
  const int32_t words = static_cast<int32_t>(std::count(kw.begin(), kw.end(), ' ')) + 1;
  bool found = false;
  char value = ' ';
  cmpsoc(keywd, words + 2, "yn", found, value, errmes);
  if (!found) return;
  if (value == 'y') {
    log = true;
    qd_output::qd_to_out('t', 0, "\\\\n (", rtrim(ymes), ".)");
  } else if (value == 'n') {
    log = false;
    if (len_trim(nmes) == 0) {
      // Works on a copy so that the case of the first letter can be changed before it follows
      // "Not", leaving the caller's text as it was.
      std::string y(rtrim(ymes));
      if (!y.empty()) chcs1(y[0], y[0], errmes);
      qd_output::qd_to_out('t', 0, "\\\\n (Not ", y, ".)");
    } else {
      qd_output::qd_to_out('t', 0, "\\\\n (", rtrim(nmes), ".)");
    }
  } else {
    // cmpsoc returns only letters from "yn" once found is true, so this branch is reached only if
    // that option string and the tests above get out of step.
    errmes = "E-Unexpected CH";
    termination::stop(termination::routine{"CMPYN"}, errmes, termination::error_class::program);
  }
}

// cmchps is a position in the store, not in the statement; callers add start_of(cmdnum)
// themselves. The routine only displays and then returns, so the caller still has to set errmes
// and stop.
void cmsep(std::string_view type, int32_t cmdnum, int32_t cmchps, std::string& errmes) {
  trace_scope trace("CMSEP");
  std::string_view kind;
  if (type == "sy")
    kind = "Syntax";
  else if (type == "sm")
    kind = "Semantic";
  else {
    errmes = "E-Unexpected TYPE";
    termination::stop(termination::routine{"CMSEP"}, errmes, termination::error_class::program);
  }
  const int32_t start = start_of(cmdnum);
  const int32_t end = qdcm_state.cmen[static_cast<size_t>(cmdnum)];
  int32_t pos = cmchps;
  // A mark up to three characters behind the end is moved onto the final character. Callers place
  // marks by adding to the length of the keywords, which can overshoot a short statement.
  if (pos > end && pos <= end + 3) pos = end;
  if (pos < start || pos > end) {
    qd_output::qd_to_out('t', 0, "\\\\n %% START=", std::to_string(start), ", END=",
                         std::to_string(end), " but CMCHPS=", std::to_string(cmchps));
    errmes = "E-CMCHPS is out of range";
    termination::stop(termination::routine{"CMSEP"}, errmes, termination::error_class::program);
  }
  constexpr int32_t width = 76;
  int32_t wstart = start;
  int32_t col = 0;
  // A statement of up to 76 characters is shown whole. A longer one is shown through a
  // 76-character window holding the marked position: the tail if the mark is within 38 of the end,
  // the head if it is within 38 of the start, otherwise a window with the mark in column 38.
  if (end - start + 1 <= width) {
    col = pos - start + 1;
  } else {
    const int32_t d = end - pos;
    if (d <= 38) {
      // With start 1, end 200 and pos 190, the distance is 10, the window begins at 125 and the
      // column is 66; 125 + 65 is 190 again.
      wstart = end - (width - 1);
      col = width - d;
    } else if (pos - start <= 38) {
      col = pos - start + 1;
    } else {
      // With start 1, end 200 and pos 100, the window covers 63 to 138 and column 38 is position
      // 100. More than 38 characters remain on either side, so the window stays inside the
      // statement.
      wstart = pos - 37;
      col = 38;
    }
  }
  if (col < 1 || col > width) {
    errmes = "E-Unexpected LNPOS";
    termination::stop(termination::routine{"CMSEP"}, errmes, termination::error_class::program);
  }
  const int32_t wend = std::min(end, wstart + width - 1);
  const std::string text =
      qdcm_state.cmch.substr(static_cast<size_t>(wstart - 1), static_cast<size_t>(wend - wstart + 1));
  std::string marker(static_cast<size_t>(width), ' ');
  // Text and marker are both written with one leading blank, which keeps the "?" directly under
  // its character.
  marker[static_cast<size_t>(col - 1)] = '?';
  // The statement is the user's text: shown as typed, without layout markers.
  qd_output::qd_to_out_1('t', 0, " ");
  terminal_input::write_raw(" " + std::string(rtrim(text)), errmes);
  terminal_input::write_raw(" " + std::string(rtrim(marker)), errmes);
  qd_output::qd_to_out('t', 0, " %% ", kind, " error in Command file statement number ",
                       std::to_string(cmdnum), " near\\\\n      character number ",
                       std::to_string(pos - start + 1), ".");
}

// Flags are only switched on; those already set in debg stay set. A number listed twice is counted
// twice in the closing message.
void cmdbop(int32_t mmdebg, std::span<bool> debg, std::string& errmes) {
  trace_scope trace("CMDBOP");
  int32_t num = 0;
  cmgnck("debug options =", num, errmes);
  if (num != 0) {
    int32_t count = 0;
    // The phrase "debug options =" is three words, so skipping 3 yields the first number. Each
    // pass rereads from the start of the statement with one more word skipped, until the closing
    // ";".
    for (int32_t skip = 3;; ++skip) {
      std::string word(128, ' ');
      int32_t nextp = 0;
      cmgnwc(word, num, 1, nextp, skip, errmes);
      const std::string_view w = rtrim(word);
      if (w == ";") break;
      ++count;
      bool isint = false;
      int32_t n = -1;
      qdctip(w, isint, n, errmes);
      if (!isint || n < 1) {
        cmsep("sm", num, start_of(num) + 1, errmes);
        qd_output::qd_to_out_1('t', 0, " %% Positive integer debug options expected but not found.");
        errmes = "E-integer debug options expected";
        termination::stop(termination::routine{"CMDBOP"}, errmes, termination::error_class::user);
      }
      // Checks the limit given by the caller and also the real length of debg, because the write
      // below uses n directly as an index.
      if (n > mmdebg || n >= static_cast<int32_t>(debg.size())) {
        cmsep("sm", num, start_of(num) + 1, errmes);
        qd_output::qd_to_out('t', 0, " %% Debug options cannot exceed ", std::to_string(mmdebg), ".");
        errmes = "E-debug option too large";
        termination::stop(termination::routine{"CMDBOP"}, errmes, termination::error_class::user);
      }
      debg[static_cast<size_t>(n)] = true;
    }
    if (count == 0) {
      cmsep("sm", num, start_of(num) + 1, errmes);
      qd_output::qd_to_out_1('t', 0, " %% No debug options listed.");
      errmes = "E-No debug options listed";
      termination::stop(termination::routine{"CMDBOP"}, errmes, termination::error_class::user);
    }
    qd_output::qd_to_out('t', 0, "(", std::to_string(count), " debug options set.)");
  }
  int32_t again = 0;
  cmgnck("debug options =", again, errmes);
  if (again != 0) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Only one ", quoted("debug options = ... ;"),
                         " statement is allowed in a Command file.");
    errmes = "E-Two 'DEBUG OPTIONS =' statements";
    termination::stop(termination::routine{"CMDBOP"}, errmes, termination::error_class::user);
  }
}

// Only counts: no statement is taken, so the handlers of the extra statements can still find them
// later. The totals are room to reserve, not numbers of objects already built.
void mzcexs(bool iscmdf, int32_t& nexfl, int32_t& nexst, int32_t& nexss, int32_t& nexwr,
            int32_t& nexds, int32_t& nexig, int32_t& nextr, std::span<const bool> debg,
            std::string& errmes) {
  trace_scope trace("MZCEXS");
  nexfl = nexst = nexss = nexwr = nexds = nexig = nextr = 0;
  if (!iscmdf) return;
  for (int32_t i = 1; i <= qdcm_state.ncm; ++i) {
    if (qdcm_state.cmst[static_cast<size_t>(i)] < 0) continue;
    std::string word(128, ' ');
    int32_t nextp = 0;
    cmgnwc(word, i, 1, nextp, 0, errmes);
    const std::string_view w = rtrim(word);
    if (w == "xfile") {
      ++nexfl;
    } else if (w == "xset") {
      ++nexst;
      // Looks at the words behind "xset" one by one, and the first one that settles the form ends
      // the scan. An xset therefore adds 2, 1 or nothing to nexss, even if an "=" is followed by a
      // "union".
      for (int32_t skip = 1;; ++skip) {
        std::string next(128, ' ');
        cmgnwc(next, i, 1, nextp, skip, errmes);
        const std::string_view x = rtrim(next);
        if (x == ";") break;
        if (x.find('=') != std::string_view::npos) {
          nexss += 2;
          break;
        }
        if (x.find('-') != std::string_view::npos) {
          nexss += 1;
          break;
        }
        bool is_union = false, is_intersect = false;
        icceq2(x, "union", is_union, errmes);
        icceq2(x, "intersect", is_intersect, errmes);
        if (is_union || is_intersect) {
          nexss += 2;
          break;
        }
      }
    } else if (w == "xsubset") {
      ++nexss;
    } else if (w == "xwrite" || w == "xdisplay") {
      ++(w == "xwrite" ? nexwr : nexds);
      // Each quoted text may be an element of a set known only at run time: room for its
      // one-element set and the subset row, each with its statement group.
      const auto first = static_cast<size_t>(qdcm_state.cmst[static_cast<size_t>(i)]);
      const auto last = static_cast<size_t>(qdcm_state.cmen[static_cast<size_t>(i)]);
      const auto quotes = std::count(qdcm_state.cmch.begin() + static_cast<std::ptrdiff_t>(first - 1),
                                     qdcm_state.cmch.begin() + static_cast<std::ptrdiff_t>(last), '"');
      // Two quote characters enclose one text, so four quotes mean two elements.
      const auto elements = static_cast<int32_t>(quotes / 2);
      nexst += elements;
      nexss += elements;
    } else if (w == "xtransfer") {
      ++nextr;
    }
  }
  // Summed after the loop so that the room for quoted elements is included. One xwrite with two
  // quoted texts gives NEXWR 1, NEXST 2 and NEXSS 2, hence NEXIG 5.
  nexig = nexfl + nexst + nexss + nexwr + nexds + nextr;
  // The length is tested first, so a caller may pass a debg too short to hold this option, or an
  // empty one.
  if (debg.size() > mzdebg::report_capacities && debg[mzdebg::report_capacities]) {
    qd_output::qd_to_out('t', 0, " NEXFL=", std::to_string(nexfl), ", NEXIG=", std::to_string(nexig));
    qd_output::qd_to_out('t', 0, " NEXST=", std::to_string(nexst), ", NEXSS=", std::to_string(nexss));
    qd_output::qd_to_out('t', 0, " NEXWR=", std::to_string(nexwr), ", NEXDS=", std::to_string(nexds));
    qd_output::qd_to_out('t', 0, " NEXTR=", std::to_string(nextr));
  }
}
