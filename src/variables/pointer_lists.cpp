/*
 * Copies, empties and filters pointer lists, and converts them to and from status strings with one
 * character per component. In a pointer list a variable chosen whole or not at all is told by its
 * count alone; only partly chosen variables have numbers in the list. Both conversions therefore
 * walk the variables in order, moving through the string by each variable's size and through the
 * list only for partial ones. Inconsistent counts or numbers stop the run.
 */
#include "variables/pointer_lists.h"

#include <algorithm>

#include "core/column_view.h"
#include "core/qd_checks.h"
#include "core/stops.h"

namespace pointer_lists {

namespace {
using model_tables::at;
}  // namespace

void eqptr(int32_t nvar, std::span<const int32_t> oldnum, int32_t mmlist, int32_t totold,
           std::span<const int32_t> oldlis, std::span<int32_t> newnum, int32_t& totnew,
           std::span<int32_t> newlis, std::string& errmes) {
  // The copy never reaches past the capacity of either list.
  tstlei(totold, mmlist, "E 1 110", errmes);
  // The spans are tested as well, since mmlist is only the capacity the caller states.
  tstlei(totold, static_cast<int32_t>(std::min(oldlis.size(), newlis.size())), "E 1 120", errmes);
  std::copy_n(oldnum.begin(), nvar, newnum.begin());
  totnew = totold;
  std::copy_n(oldlis.begin(), std::max(totold, 0), newlis.begin());
}

// Only the counts and the total are cleared; old list entries may stay, as a total of zero puts
// them out of use.
void zroptr(int32_t nvar, std::span<int32_t> newcom, int32_t& totnew, std::string&) {
  std::fill_n(newcom.begin(), nvar, 0);
  totnew = 0;
}

// The test is on size alone: a variable counts here if it has one component and that one is
// chosen. One of one is a whole choice, so the new list needs no entries and its total is zero.
void mcptr(int32_t nvar, std::span<const int32_t> vectle, std::span<const int32_t> oldnum,
           std::span<int32_t> newnum, int32_t& totnew, int32_t& navmac, std::string&) {
  navmac = 0;
  for (int32_t i = 1; i <= nvar; ++i) {
    const bool macro = vectle[at(i)] == 1 && oldnum[at(i)] == 1;
    newnum[at(i)] = macro ? 1 : 0;
    navmac += macro ? 1 : 0;
  }
  totnew = 0;
}

void ssltc(char ch1, char ch2, std::span<const int32_t> scomp, std::span<const int32_t> list,
           std::span<const int32_t> ncomp, int32_t ncol, int32_t nvar, int32_t mmlist, int32_t dchlst,
           int32_t schlst, std::string& chlst, std::string& errmes) {
  ssltc2(false, ch1, ch2, scomp, list, ncomp, ncol, nvar, mmlist, dchlst, schlst, chlst, errmes);
}

// With sizes 3 and 4, counts 3 and 2, list 2, 4 and schlst 1, characters 1 to 3 are filled for the
// first variable. The second starts at 4, so characters 5 and 7 are marked.
void ssltc2(bool justspecial, char ch1, char ch2, std::span<const int32_t> scomp, std::span<const int32_t> list,
            std::span<const int32_t> ncomp, int32_t ncol, int32_t nvar, int32_t mmlist, int32_t dchlst,
            int32_t schlst, std::string& chlst, std::string& errmes) {
  tstlei(schlst + ncol - 1, dchlst, "E 1 110", errmes);
  tstlei(dchlst, static_cast<int32_t>(chlst.size()), "E 1 115", errmes);
  // With justspecial the other characters keep their values, so a list can be laid over marks
  // already there.
  if (!justspecial) std::fill_n(chlst.begin() + (schlst - 1), std::max(ncol, 0), ch2);
  int32_t start = schlst;
  int32_t p = 0;
  for (int32_t i = 1; i <= nvar; ++i) {
    const int32_t s = ncomp[at(i)];
    const int32_t c = scomp[at(i)];
    // A count or a listed number outside the variable would mark another variable's
    // components (or characters past the string): the list is inconsistent.
    if (c < 0 || c > s) stops::stop(stops::routine{"SSLTC2"}, errmes, "E-Count out of range", stops::error_class::program);
    // This also takes a variable of size zero, for which nothing is written.
    if (c == s) {
      std::fill_n(chlst.begin() + (start - 1), s, ch1);
    } else if (c > 0) {
      if (p + c > mmlist || p + c > static_cast<int32_t>(list.size()))
        stops::stop(stops::routine{"SSLTC2"}, errmes, "E-List beyond MMLIST", stops::error_class::program);
      for (int32_t k = 1; k <= c; ++k) {
        const int32_t comp = list[at(p + k)];
        if (comp < 1 || comp > s)
          stops::stop(stops::routine{"SSLTC2"}, errmes, "E-Component number out of range",
                      stops::error_class::program);
        chlst[at(start + comp - 1)] = ch1;
      }
      // p moves on only for partial variables, because the others have no list entries.
      p += c;
    }
    start += s;
  }
}

// scomp is input here: the counts must already be known, and each is compared with what the string
// shows.
void ssctl(char ch1, int32_t dchlst, int32_t schlst, std::string_view chlst, int32_t nvar,
           std::span<const int32_t> ncomp, int32_t, int32_t scskip, std::span<const int32_t> scomp,
           int32_t dslist, std::string_view dslnam, int32_t slskip, std::span<int32_t> slist, int32_t& tslist,
           std::string& errmes) {
  // The status string read must lie inside the array.
  int32_t ncol = 0;
  inttot(nvar, nvar, ncomp, ncol, errmes);
  tstlei(schlst + ncol - 1, dchlst, "E 1 110", errmes);
  tstlei(dchlst, static_cast<int32_t>(chlst.size()), "E 1 115", errmes);
  tstlei(dslist, static_cast<int32_t>(slist.size()), "E 1 120", errmes);
  tslist = 0;
  int32_t pos = schlst;
  for (int32_t i = 1; i <= nvar; ++i) {
    const int32_t s = ncomp[at(i)];
    if (s <= 0) continue;
    const std::string_view mine = chlst.substr(at(pos), static_cast<size_t>(s));
    int32_t count = 0;
    // If all characters are equal the variable is whole or absent, and no numbers are stored.
    if (mine.find_first_not_of(mine.front()) == std::string_view::npos) {
      count = mine.front() == ch1 ? s : 0;
    } else {
      // For "ynyy" and ch1 'y' the numbers 1, 3, 4 are stored and the count is 3.
      for (int32_t j = 1; j <= s; ++j) {
        if (mine[at(j)] != ch1) continue;
        ++tslist;
        // The capacity is checked before the write, and dslnam names the array concerned.
        incpar(slskip + tslist, dslist, dslnam, errmes);
        slist[at(slskip + tslist)] = j;
        ++count;
      }
    }
    if (count != scomp[at(scskip + i)])
      stops::stop(stops::routine{"SSCTL"}, errmes, "E-Count mismatch", stops::error_class::program);
    pos += s;
  }
}

}  // namespace pointer_lists
