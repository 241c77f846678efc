// Printing of increasing integers as ranges packed into lines of limited width, the list's
// state held in the caller's variables between calls.
#include "core/qd_ranges.h"

#include <algorithm>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_numtext.h"
#include "core/qd_output.h"
#include "core/termination.h"

using fixed_field::put_at;

namespace {

std::string digits_of(int32_t number, std::string& errmes) {
  // qdpitc fills a blank-padded field, so the digits are cut out by the length it returns; number
  // must not be negative.
  std::string work(80, ' ');
  int32_t n = 0;
  qdpitc(number, work, n, errmes);
  return work.substr(0, static_cast<size_t>(std::clamp(n, 0, 80)));
}

void print_line(int32_t lunit, const std::string& line, int32_t upto) {
  // upto can exceed the line's length when an item was wider than the line.
  const auto n = static_cast<size_t>(std::clamp<int32_t>(upto, 0, static_cast<int32_t>(line.size())));
  qd_output::qd_to_out('u', lunit, fixed_field::rtrim(std::string_view(line).substr(0, n)));
}

}  // namespace

void qdlstc(int32_t lunit, int32_t llwid, std::string& line, bool isnew, int32_t newnum,
            bool& islast, int32_t& last, int32_t& rngst, int32_t& curend, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDLSTC");
  const int32_t actwid = std::min<int64_t>(llwid, static_cast<int64_t>(line.size()));
  // islast means that a run rngst..last is still unwritten. For 1, 2, 3, 7 and the end call, 2 and
  // 3 only move last, 7 writes "1-3" and opens a new run, and the end call writes "7" and prints
  // the line.
  if (isnew) {
    if (!islast) {
      islast = true;
      rngst = last = newnum;
      // The sum is formed in 64 bits so that a last of 2147483647 does not overflow.
      curend = 0;
    } else if (static_cast<int64_t>(newnum) == static_cast<int64_t>(last) + 1) {
      last = newnum;
    } else {
      qdlspr(lunit, line, actwid, curend, rngst, last, false, errmes);
      rngst = last = newnum;
    }
  } else if (islast) {
    qdlspr(lunit, line, actwid, curend, rngst, last, true, errmes);
    // A repeated end call now does nothing, and the variables are ready for another list.
    islast = false;
  }
}

void qdlspr(int32_t lunit, std::string& line, int32_t actwid, int32_t& curend, int32_t rngst,
            int32_t rngend, bool mustpr, std::string& errmes) {
  qd_callinfo::trace_scope trace("QDLSPR");
  std::string itemtext = digits_of(rngst, errmes);
  if (rngend > rngst) itemtext.append("-").append(digits_of(rngend, errmes));
  const auto m = static_cast<int32_t>(itemtext.size());
  const int32_t c = curend;
  // An accepted item ends at c + m + 2, at most actwid - 1, which keeps a position for the "," of
  // a full line. With actwid 20 and c 10, "12-15" passes as 16 < 19 and ends at 17.
  const bool room = static_cast<int64_t>(c) + m + 1 < static_cast<int64_t>(actwid) - 1;
  if (c <= 0) {
    // The first item of a line goes on it even when the line is too narrow for it: an
    // empty line is never printed as a lone ",".
    fixed_field::assign(line, " " + itemtext);
    curend = m + 1;
  } else if (room) {
    fixed_field::blank_from(line, c + 1);
    put_at(line, c + 1, ", " + itemtext);
    curend = c + m + 2;
  } else {
    put_at(line, c + 1, ",");
    print_line(lunit, line, c + 1);
    fixed_field::assign(line, itemtext);
    // Continuation lines have no leading blank, so the end is m here and m + 1 on the first line.
    curend = m;
  }
  if (mustpr) {
    print_line(lunit, line, curend);
    curend = 0;
  }
}

void prnumc(int32_t number, int32_t which, int32_t width, int32_t& chleft, std::string& line,
            bool& isroom, std::string& errmes) {
  // The next free position, counted from 1, is width - chleft + 1. The separator is written before
  // the number is known to fit, so it stays on the line when isroom comes back false.
  if (which == 1 && chleft < width) {
    if (chleft > 1) {
      put_at(line, static_cast<int64_t>(width) - chleft + 1, ", ");
      chleft -= 2;
    } else if (chleft == 1) {
      put_at(line, width, ",");
      chleft = 0;
    } else {
      isroom = false;
      return;
    }
  }
  const std::string d = digits_of(number, errmes);
  const auto m = static_cast<int32_t>(d.size());
  // Strictly greater, so one position stays free after the number for a later ",".
  if (chleft > m) {
    put_at(line, static_cast<int64_t>(width) - chleft + 1, d);
    chleft -= m;
    isroom = true;
  } else {
    isroom = false;
  }
}

void prdshc(int32_t num1, int32_t num2, int32_t width, int32_t& chleft, std::string& line,
            bool& isroom, std::string& errmes) {
  const bool empty = chleft == width;
  const auto m1 = static_cast<int32_t>(digits_of(num1, errmes).size());
  const auto m2 = static_cast<int32_t>(digits_of(num2, errmes).size());
  // The 4 is " - " plus the free position prnumc demands. For 5 and 12 on a line in use, 1 + 2 + 4
  // + 2 = 9, and a chleft of 9 ends at 1. Testing the total first keeps a range from being split.
  const int32_t needed = m1 + m2 + 4 + (empty ? 0 : 2);
  if (needed > chleft) {
    // The "," that ends a full line goes only where a position is free.
    if (!empty && chleft >= 1) {
      put_at(line, static_cast<int64_t>(width) - chleft + 1, ",");
      chleft -= 1;
    }
    isroom = false;
    return;
  }
  bool room1 = false, room2 = false;
  prnumc(num1, 1, width, chleft, line, room1, errmes);
  const bool room_dash = chleft >= 3;
  if (room1 && room_dash) {
    put_at(line, static_cast<int64_t>(width) - chleft + 1, " - ");
    chleft -= 3;
    prnumc(num2, 2, width, chleft, line, room2, errmes);
  }
  // The test of needed already ensures room for each step, so this stop marks a disagreement
  // between that sum and prnumc.
  if (!room1 || !room_dash || !room2) {
    errmes = "E-Expected room";
    termination::stop(termination::routine{"PRDSHC"}, errmes, termination::error_class::program);
  }
  isroom = true;
}
