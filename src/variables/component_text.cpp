/*
 * Turns typed lists of integers and ranges into entries of a comp vector, and prints such vectors
 * back in compact form. On input, clcmp2 splits a piece into words and runs them through a
 * three-state machine whose state stays in parse_state between calls; finished numbers go to pone
 * or prange, which place them, count them and look for repeats. A list must therefore be started
 * with 's' or 'w' before any 'c' or 'e'; rdcmp does this for lines it reads itself. On output,
 * prcmp asks prcmpc for one filled line after another, and prcmpc hands each consecutive run to
 * prseqc.
 */
#include "variables/component_text.h"

#include <algorithm>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_ranges.h"
#include "core/qd_text.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "files/terminal_input.h"
#include "variables/selection_support.h"

namespace component_text {

using model_tables::at;

namespace {

constexpr int32_t max_line = 200;
constexpr char ht = '\t';

// The parser's state between pieces: 1 expecting an item, 2 an integer read (it may
// start a range), 3 an integer and "-" read; comma_ok after a range; pending the
// integer of states 2 and 3.
struct parse_state_t {
  int32_t state = 1;
  bool comma_ok = false;
  int32_t pending = 0;
  void reset() { *this = parse_state_t{}; }
};
parse_state_t parse_state;
// The registered function drops a half-read list, such as one that broke off after "3 -", whenever
// the registry calls it.
const state_registry::registrar reg{state_registry::rank::variables, "clcmp2_state", [] { parse_state.reset(); }};

// The piece, a marker line with "?" under position tstart (HT kept where the piece has
// one) and the problem.
void show_at(std::string_view line, int32_t tstart, std::string_view problem, std::string& errmes) {
  tstlei(tstart, max_line, "E 1 410", errmes);
  std::string marker;
  // A tab before the word is repeated in the marker line, since a single blank in its place could
  // leave the "?" short of the word it points at. Past the end of the piece blanks are used.
  for (int32_t k = 1; k < tstart; ++k)
    marker += k <= static_cast<int32_t>(line.size()) && line[at(k)] == ht ? ht : ' ';
  marker += '?';
  terminal_input::write_raw(fixed_field::rtrim(line), errmes);
  terminal_input::write_raw(marker, errmes);
  qd_output::qd_to_out('t', 0, problem);
}

bool is_int(std::string_view word, int32_t& value, std::string& errmes) {
  bool isint = false;
  qdctip(word, isint, value, errmes);
  return isint && !word.empty();
}

}  // namespace

void pone(int32_t dcomp, std::string_view, std::span<int32_t> comp, int32_t skip, int32_t int_, int32_t& nsofar,
          bool& isinc, int32_t& ernum, int32_t& erval, std::string& errmes) {
  tstlei(dcomp, static_cast<int32_t>(comp.size()), "E 1 150", errmes);
  ernum = 0;
  // The count goes up before the room is checked, so with ernum 3 nsofar already includes the
  // number that was not stored; clcmp2 stops in that case and does not go on with the list.
  ++nsofar;
  const int32_t pos = skip + nsofar;
  if (pos > dcomp) {
    ernum = 3;
    erval = pos;
    return;
  }
  comp[at(pos)] = int_;
  // While the list is strictly increasing, a number above its predecessor cannot be a repeat and
  // the search is skipped. After 2, 5 the number 3 ends this: isinc goes false, and each later
  // number is searched for among all the earlier ones from skip+1 on.
  if (nsofar == 1 || (isinc && int_ > comp[at(pos - 1)])) return;
  isinc = false;
  const auto first = comp.begin() + skip, last = comp.begin() + (pos - 1);
  // The repeated number is already stored and counted when ernum becomes 1, which is what lets a
  // caller with dupok keep it.
  if (std::find(first, last, int_) != last) {
    ernum = 1;
    erval = int_;
  }
}

void prange(int32_t dcomp, std::string_view, std::span<int32_t> comp, int32_t skip, int32_t int1, int32_t int2,
            int32_t& nsofar, bool& isinc, int32_t& ernum, int32_t& erval, std::string& errmes) {
  tstlei(dcomp, static_cast<int32_t>(comp.size()), "E 1 150", errmes);
  ernum = 0;
  if (int1 > int2) {
    ernum = 2;
    return;
  }
  // 64 bits are needed here: the range 1 - 2147483647 after two numbers gives need 2147483649,
  // which an int32_t cannot hold. For erval the value is capped at INT32_MAX.
  const int64_t n = static_cast<int64_t>(int2) - int1 + 1;
  const int64_t need = static_cast<int64_t>(skip) + nsofar + n;
  if (need > dcomp) {
    ernum = 3;
    erval = static_cast<int32_t>(std::min<int64_t>(need, INT32_MAX));
    return;
  }
  const bool earlier = nsofar > 0;
  const int32_t lastval = earlier ? comp[at(skip + nsofar)] : 0;
  for (int64_t k = 0; k < n; ++k) comp[at(skip + nsofar + 1 + k)] = static_cast<int32_t>(int1 + k);
  // If the list was increasing and its last number lies below int1, no earlier number can fall
  // inside the range. Otherwise all earlier ones are searched: after 2, 8 the range 4 - 6 clears
  // isinc but finds no repeat, while 1 - 3 reports 2.
  if (earlier && (lastval >= int1 || !isinc)) {
    isinc = false;
    const auto first = comp.begin() + skip, last = comp.begin() + (skip + nsofar);
    const auto hit = std::find_if(first, last, [&](int32_t v) { return v >= int1 && v <= int2; });
    if (hit != last) {
      ernum = 1;
      erval = *hit;
    }
  }
  nsofar += static_cast<int32_t>(n);
}

void clcmp2(char action, std::string_view line, bool knvcsz, std::string_view vcname, int32_t vcsize,
            int32_t dcomp, std::string_view dname, std::span<int32_t> comp, int32_t skip, int32_t ntot,
            int32_t& nsofar, bool& ok, bool& isinc, bool& fndend, int32_t& endpos, bool endni, bool endsco,
            bool dupok, std::string& errmes) {
  qd_callinfo::trace_scope trace("CLCMP2");
  const stops::routine rn{"CLCMP2"};
  if (std::string_view("cesw").find(action) == std::string_view::npos)
    stops::stop(rn, errmes, "E-Unexpected ACTION", stops::error_class::program);
  // Each bool counts as 0 or 1, so the sum is 1 just when a single way of ending the list was
  // chosen.
  if ((ntot > 0) + endni + endsco != 1)
    stops::stop(rn, errmes, "E-NTOT,ENDNI,ENDSCO problem", stops::error_class::program);
  // A new list ignores what nsofar and isinc held before. With 'c' and 'e' both must come back
  // unchanged from the previous piece, because they belong to the same list as parse_state.
  if (action == 's' || action == 'w') {
    parse_state.reset();
    nsofar = 0;
    isinc = true;
    tstlei(0, skip, "E 1 110", errmes);
    tstlei(skip, dcomp, "E 1 120", errmes);
    if (ntot > 0) incpar(ntot + skip, dcomp, dname, errmes);
  }
  ok = true;
  fndend = false;
  int32_t wordpos = 1;      // the word the current problem lies at
  int32_t pending_pos = 1;  // the word of the pending integer (1 when an earlier piece had it)

  auto fail = [&](std::string_view problem) {
    ok = false;
    show_at(line, wordpos, problem, errmes);
  };
  auto expecting = [&] {
    // A comma is offered as a choice only straight after a range. The comma after a single integer
    // is taken while that integer is pending, so it never gets here.
    fail(parse_state.state == 1 && parse_state.comma_ok ? " Expecting ',' or an integer." : " Expecting an integer.");
  };
  auto count_problem = [&](int32_t found) {
    ok = false;
    qd_output::qd_to_out('t', 0, "\\\\n Expected ", std::to_string(ntot), " integers but found ",
                         std::to_string(found), ".");
  };
  // Stores one number or a range; false when the call must end (an error shown).
  auto store = [&](int32_t a, int32_t b, bool range) {
    // A list of ntot numbers never takes more: too many is the user's mistake, reported
    // and refused, not a capacity stop.
    if (ntot > 0) {
      const int64_t n = range ? static_cast<int64_t>(b) - a + 1 : 1;
      // A reversed range has n of zero or less and passes on to prange, which reports it as such.
      // With ntot 3, the piece "2 5-8" stores 2, then finds 1 + 4 = 5 numbers and is refused
      // before anything of the range is written.
      if (n > 0 && nsofar + n > ntot) {
        count_problem(static_cast<int32_t>(std::min<int64_t>(nsofar + n, INT32_MAX)));
        return false;
      }
    }
    int32_t ernum = 0, erval = 0;
    if (range) prange(dcomp, dname, comp, skip, a, b, nsofar, isinc, ernum, erval, errmes);
    else pone(dcomp, dname, comp, skip, a, nsofar, isinc, ernum, erval, errmes);
    if (ernum == 3) {
      if (knvcsz && vcsize < erval) {
        qd_output::qd_to_out('t', 0, "\\\\n You have specified at least ", std::to_string(erval),
                             " components of\\\\n variable '", fixed_field::rtrim(vcname), "' but this only has ",
                             std::to_string(vcsize), " components.");
        stops::stop(rn, errmes, "E-Too many components specified", stops::error_class::user);
      }
      // ernum 3 means that erval lies above dcomp, so incpar is asked for a capacity that is not
      // there. The stop below is reached only if incpar comes back.
      if (dcomp < erval) incpar(erval, dcomp, dname, errmes);
      stops::stop(rn, errmes, "E-Expect ERVAL > DCOMP", stops::error_class::program);
    }
    if (ernum == 2) {
      fail(" Input of the form M - N is only accepted if M is less than or equal to N.");
      return false;
    }
    if (ernum == 1 && !dupok) {
      fail(" Number " + std::to_string(erval) + " is duplicated.");
      return false;
    }
    return true;
  };

  int32_t p = 1;
  bool found = false;
  int32_t ts = 0, te = 0;
  while (!fndend) {
    // The characters "-", "," and ";" are passed as separators because the tests below expect each
    // of them as a word of its own.
    qdgnw2(line, p, true, "-,;", found, ts, te, errmes);
    if (!found) break;
    p = te + 1;
    const std::string_view word = line.substr(at(ts), static_cast<size_t>(te - ts + 1));
    if (endsco && word == ";") {
      wordpos = ts;
      // A range without its upper end cannot be closed by ";". A single pending integer can: it is
      // stored by finish_pending after the loop.
      if (parse_state.state == 3) {
        expecting();
        return;
      }
      fndend = true;
      endpos = te + 1;
      break;
    }
    // An integer waits in state 2 until the next word shows whether it starts a range. If that
    // word is neither "-" nor ",", it is looked at a second time after the store: in "3 5" the
    // word 5 first releases 3 and then becomes the pending integer itself.
    bool again = true;
    while (again) {
      again = false;
      int32_t value = 0;
      const bool isint = is_int(word, value, errmes);
      if (parse_state.state == 2) {
        if (word == "-") {
          parse_state.state = 3;
          break;
        }
        // A problem found now concerns the waiting integer and not the current word, so the marker
        // must point back to where that integer stood.
        wordpos = pending_pos;
        if (!store(parse_state.pending, 0, false)) return;
        parse_state.state = 1;
        if (word == ",") break;
        again = true;
        continue;
      }
      wordpos = ts;
      // One comma is allowed after a range; clearing comma_ok makes a second one an error.
      if (parse_state.state == 1 && word == "," && parse_state.comma_ok) {
        parse_state.comma_ok = false;
        break;
      }
      if (isint) {
        if (parse_state.state == 1) {
          parse_state.pending = value;
          pending_pos = ts;
          parse_state.state = 2;
          parse_state.comma_ok = false;
        } else {
          // Closes a range. In "2, 5 - 7" the comma stores 2, the "-" turns the pending 5 into a
          // lower end, and 7 stores 5, 6 and 7, so nsofar ends at 4.
          if (!store(parse_state.pending, value, true)) return;
          parse_state.state = 1;
          parse_state.comma_ok = true;
        }
        break;
      }
      // With endni a foreign word ends the list and endpos points at its start, so the caller can
      // read on from there. A stray "," or "-" still counts as an error of the list. After "3 -"
      // the foreign word ends the list too, but finish_pending then reports the missing integer.
      if (endni && word != "," && word != "-") {
        fndend = true;
        endpos = ts;
        break;
      }
      expecting();
      return;
    }
  }

  // End of the piece.
  const bool last = action == 'e' || action == 'w';
  auto finish_pending = [&] {
    if (parse_state.state == 2) {
      parse_state.state = 1;
      wordpos = pending_pos;
      return store(parse_state.pending, 0, false);
    }
    if (parse_state.state == 3) {
      expecting();
      return false;
    }
    return true;
  };
  // Until the end is found or the last piece is done, a pending integer must stay pending, since
  // the next piece may begin with "-". The result of finish_pending is not needed here because ok
  // already carries it.
  if (endni || endsco) {
    if (!fndend && !last) return;
    finish_pending();
    return;
  }
  // With the list full, a further integer still waiting is one too many: with ntot 2, "1 2 3" has
  // stored 1 and 2 and holds 3, so 3 is reported as found.
  if (nsofar > ntot || (nsofar == ntot && parse_state.state != 1)) {
    count_problem(nsofar > ntot ? nsofar : ntot + 1);
    return;
  }
  // The waiting integer completes the list, so it is stored at once without looking at another
  // piece. Nothing is lost by this: a range of two or more numbers starting there would go beyond
  // ntot.
  if (parse_state.state == 2 && nsofar == ntot - 1) {
    if (!finish_pending()) return;
    fndend = true;
    return;
  }
  if (!last) {
    fndend = nsofar == ntot;
    return;
  }
  if (!finish_pending()) return;
  // Only a last piece can be blamed for too few numbers. count_problem clears ok, and fndend
  // follows it.
  if (nsofar != ntot) count_problem(nsofar);
  fndend = ok;
}

void clcmp(char action, std::string_view line, int32_t dcomp, std::string_view dname, std::span<int32_t> comp,
           int32_t skip, int32_t ntot, int32_t& nsofar, bool& ok, bool& isinc, bool& fndend, int32_t& endpos,
           bool endni, bool endsco, bool dupok, std::string& errmes) {
  clcmp2(action, line, false, "", 0, dcomp, dname, comp, skip, ntot, nsofar, ok, isinc, fndend, endpos, endni,
         endsco, dupok, errmes);
}

void rdcmp(int32_t dcomp, std::string_view dname, std::span<int32_t> comp, int32_t ntot, int32_t skip,
           int32_t llinew, std::string& reply, std::string& errmes) {
  qd_callinfo::trace_scope trace("RDCMP");
  tstlei(1, llinew, "E 1 105", errmes);
  int32_t width = llinew;
  if (llinew > max_line) {
    width = max_line;
    qd_output::qd_to_out('t', 0, "\\\\n %%WARNING from routine 'RDCMP'.\\\\n Only the first ", std::to_string(max_line),
                         " characters per line will be read.\\\\n");
    termination::qdwrn("in", 1, "input");
    errmes = fixed_field::fit("W-INPUT LINE SHORTENED IN RDCMP", 70);
  }
  int32_t nsofar = 0;
  bool first = true;
  while (true) {
    std::string line(static_cast<size_t>(width), ' ');
    qdincs(line, errmes);
    std::string_view piece = fixed_field::rtrim(line);
    // A blank line is passed on as one blank; it holds no word, so nothing is added and the next
    // line is read.
    if (piece.empty()) piece = std::string_view(line).substr(0, 1);
    bool ok = false, isinc = true, fndend = false;
    int32_t endpos = 0;
    // Both endni and endsco are false, so ntot must be positive or clcmp2 stops. No piece is
    // marked as the last one: clcmp2 stores the final integer by itself once it makes the count
    // complete.
    clcmp(first ? 's' : 'c', piece, dcomp, dname, comp, skip, ntot, nsofar, ok, isinc, fndend, endpos, false,
          false, false, errmes);
    first = false;
    if (!ok) {
      reply = "no";
      return;
    }
    if (nsofar == ntot) {
      reply = "ok";
      return;
    }
  }
}

void prseqc(std::span<const int32_t> comp, int32_t stseq, int32_t endseq, int32_t width, int32_t& chleft,
            std::string& line, int32_t& newdn, bool& isroom, std::string& errmes) {
  newdn = 0;
  // A run of three or more is placed as a whole or not at all, so newdn is then its full length or
  // 0. Shorter runs go number by number: of 4, 5 the 4 may fit and the 5 be left for the next
  // line.
  if (endseq - stseq >= 2) {
    prdshc(comp[at(stseq)], comp[at(endseq)], width, chleft, line, isroom, errmes);
    if (isroom) newdn = endseq - stseq + 1;
    return;
  }
  for (int32_t k = stseq; k <= endseq; ++k) {
    prnumc(comp[at(k)], 1, width, chleft, line, isroom, errmes);
    if (!isroom) return;
    ++newdn;
  }
}

void prcmpc(int32_t ndim, std::span<const int32_t> comp, int32_t total, int32_t nignor, int32_t maxwid,
            std::string& line, int32_t& actwid, int32_t& ndone, std::string& errmes) {
  tstlei(0, nignor, "E 1 110", errmes);
  tstlei(1, total, "E 1 120", errmes);
  tstlei(total + nignor, ndim, "E 1 130", errmes);
  tstlei(1, maxwid, "E 1 140", errmes);
  tstlei(total + nignor, static_cast<int32_t>(comp.size()), "E 1 135", errmes);
  const int32_t width = std::min(maxwid, max_line);
  line.assign(static_cast<size_t>(width), ' ');
  int32_t chleft = width;
  ndone = 0;
  int32_t i = nignor + 1;
  const int32_t end = nignor + total;
  while (i <= end) {
    // Finds the longest run of consecutive numbers from i on: 2 4 5 6 9 gives the runs 2, 4..6 and
    // 9. The sum is formed in 64 bits, as INT32_MAX + 1 would overflow an int32_t.
    int32_t j = i;
    while (j < end && static_cast<int64_t>(comp[at(j + 1)]) == static_cast<int64_t>(comp[at(j)]) + 1) ++j;
    int32_t newdn = 0;
    bool isroom = false;
    prseqc(comp, i, j, width, chleft, line, newdn, isroom, errmes);
    ndone += newdn;
    // ndone already includes the part of this run that did fit, so the caller resumes right behind
    // it.
    if (!isroom) break;
    i = j + 1;
  }
  actwid = width - chleft;
}

void prcmp(int32_t unit, int32_t ndim, std::span<const int32_t> comp, int32_t total, int32_t nignor,
           int32_t maxwid, std::string& errmes) {
  int32_t done = 0;
  while (done < total) {
    std::string line;
    int32_t actwid = 0, ndone = 0;
    // What is printed moves from total to nignor: if 6 of 10 numbers fit on the first line, the
    // second call has 4 left and 6 more to skip. A line that takes none would repeat this forever,
    // hence the stop. With total 0 nothing is printed.
    prcmpc(ndim, comp, total - done, nignor + done, maxwid, line, actwid, ndone, errmes);
    if (ndone == 0) stops::stop(stops::routine{"PRCMP"}, errmes, "E-No room to write next part", stops::error_class::user);
    qd_output::qd_to_out('u', unit, " ", fixed_field::rtrim(line));
    done += ndone;
  }
}

}  // namespace component_text
