// The extra SUBSET statements: an intertemporal small set checked to be one unbroken run of the
// big set with its offset, and a big set less a third set recorded as a map.
#include "sets/extra_subset_statements.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "manref/qdmanref.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "sets/subset_maps.h"
#include "sets/subset_statements.h"

namespace {

using subset_statements::name_of;
using termination::error_class;

// Trailing blanks and case do not count, so 'Abc  ' equals 'ABC'; leading and inner blanks do. The
// sizes are compared after trimming, which keeps the loop within both names.
bool same_name(std::string_view a, std::string_view b) {
  a = fixed_field::rtrim(a);
  b = fixed_field::rtrim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fixed_field::ascii_upper(a[i]) != fixed_field::ascii_upper(b[i])) return false;
  return true;
}

// Position (from 1) of `name` among `names`, 0 when absent.
int64_t find(std::string_view name, std::span<const std::string> names, std::string& errmes) {
  // An empty list is answered here and never reaches gicfdi8. Otherwise `found` alone decides the
  // result, so whatever pos holds after a failed search is not passed on.
  if (names.empty()) return 0;
  bool found = false;
  int64_t pos = 0;
  gicfdi8(name, static_cast<int64_t>(names.size()), names, 1, static_cast<int64_t>(names.size()), found, pos, errmes);
  return found ? pos : 0;
}

// Prints only; both callers stop straight after it with their own error text.
void say_missing(std::string_view element, int32_t small, int32_t big) {
  qd_output::qd_to_out('t', 0, "\\\\n Element '", fixed_field::rtrim(element), "' of '", name_of(small),
                       "' is not an element of '", name_of(big), "'.");
}

}  // namespace

void mziss(int32_t igno, std::string& errmes) {
  // A statement already checked returns at once, and so does one for which start gives subset
  // number 0. Neither path changes ssios.
  if (mapping_methods::checked(igno)) return;
  constexpr std::string_view rname = "MZISS";
  qd_callinfo::trace_scope trace(rname);
  const int32_t ssno = subset_statements::start(igno, rname, errmes);
  if (ssno == 0) return;
  auto& tables = wnmzcom1::tables;
  const int32_t small = tables.ssltsn(ssno), big = tables.ssbgsn(ssno);
  // The status is taken from stelstorig, not stelst: mzmels reduces every stelst other than 'u' to
  // 'k', after which 'i', 'f' and '=' could no longer be told apart.
  const char elst = tables.stelstorig(small)[0];
  if (elst == 'i') {
    // Sets with status 'i' are compared by their starting values alone, without names. If the big
    // set starts at 2000 and the small one at 2005, the offset is 5 and element i of the small set
    // is element i + 5 of the big one. The subtraction is done in 64 bits so that it cannot
    // overflow.
    const int64_t offset = int64_t{tables.stist(small)} - tables.stist(big);
    tables.ssios(ssno) = offset;
    if (offset < 0) {
      qd_output::qd_to_out('t', 0, "\\\\n The first element of '", name_of(small), "' is not in '", name_of(big), "'.");
      stops::stop(stops::routine{rname}, errmes, "E-Not a subset", error_class::user);
    }
    // With offset 5 and 10 small elements the big set needs at least 15: a size of 15 passes, 14
    // stops.
    if (offset + tables.ssz(small) > tables.ssz(big)) {
      qd_output::qd_to_out('t', 0, "\\\\n The last element of '", name_of(small), "' is not in '", name_of(big), "'.");
      stops::stop(stops::routine{rname}, errmes, "E-Not a subset", error_class::user);
    }
    return;
  }
  // From here on both sets are compared by name, which is done for the statuses 'f' and '=' alone.
  if (elst != 'f' && elst != '=')
    stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected ELST:") + elst, error_class::program);
  const auto lit = subset_statements::names_of(small, rname, errmes);
  const auto bigs = subset_statements::names_of(big, rname, errmes);
  // An empty small set has no first element to look up, so it passes without ssios being set.
  if (lit.empty()) return;
  // Element i of the small set must stand at position p + i - 1 of the big set: compared
  // in place, searched only to tell a missing element from a gap.
  const int64_t p = find(lit[0], bigs, errmes);
  if (p == 0) {
    say_missing(lit[0], small, big);
    stops::stop(stops::routine{"MZISS"}, errmes, "E-Element not found", error_class::user);
  }
  // Same meaning as the offset of the 'i' case: if the first small element stands third in the big
  // set, p is 3 and ssios is 2.
  tables.ssios(ssno) = p - 1;
  for (size_t i = 1; i < lit.size(); ++i) {
    const int64_t expected = p + static_cast<int64_t>(i);
    // The bound is tested before the index, since a run that starts late may pass the end of the
    // big set. With p = 3 and i = 1 the expected position is 4, read from bigs[3].
    if (expected <= static_cast<int64_t>(bigs.size()) && same_name(lit[i], bigs[static_cast<size_t>(expected - 1)]))
      continue;
    // Reached on a mismatch, where stopping is already certain; the search just picks the message.
    // With big set a, b, c, d and small set a, c, the name c is expected at 2 but stands at 3, so
    // the set has a gap and no element is missing.
    if (find(lit[i], bigs, errmes) == 0) {
      say_missing(lit[i], small, big);
      stops::stop(stops::routine{"MZISS"}, errmes, "E-Expected element not found", error_class::user);
    }
    qd_output::qd_to_out('t', 0, "\\\\n Intertemporal set ", name_of(small), " is not a subset of intertemporal set ",
                         name_of(big), ".");
    qd_output::qd_to_out('t', 0, " The elements of ", name_of(small), " have gaps or do not respect the order of ",
                         name_of(big), ".");
    qdmanref::manreftt("qdd2.7.2.1", "[See section 7.2.1 of QDD-2.]", errmes);
    stops::stop(stops::routine{rname}, errmes, "E-Not an intertemporal subset", error_class::user);
  }
}

void mzssc(int32_t igno, std::string& errmes) {
  if (mapping_methods::checked(igno)) return;
  // Marked before the work starts, so a second call for the same statement returns at the test
  // above.
  mapping_methods::set_checked(igno);
  constexpr std::string_view rname = "MZSSC";
  qd_callinfo::trace_scope trace(rname);
  auto& tables = wnmzcom1::tables;
  if (igno < 1 || igno > tables.numig)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected statement number", error_class::program);
  // igtbn is used as a subset number only when the statement type is "ss"; its range is then
  // tested before it indexes the subset tables.
  if (tables.igtp(igno) != "ss")
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected IGTP: " + tables.igtp(igno), error_class::program);
  const int32_t ssno = tables.igtbn(igno);
  if (ssno < 1 || ssno > tables.numss)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected subset number", error_class::program);
  const int32_t small = tables.ssltsn(ssno), big = tables.ssbgsn(ssno);
  subset_statements::check_set(small, rname, errmes);
  subset_statements::check_set(big, rname, errmes);
  const int32_t cmp = tables.stiein(small);
  // The small set must be recorded as built from this same big set, with -100 in both construction
  // codes. Only then is stiein taken as the number of the third set, and it still has to pass
  // check_set.
  if (tables.stisin(small) != big || tables.stiscn(small) != -100 || tables.stiecn(small) != -100)
    stops::stop(stops::routine{rname}, errmes, "E-STISIN/CN/EN problem", error_class::program);
  subset_statements::check_set(cmp, rname, errmes);
  qd_output::qd_to_out('t', 0, "'", name_of(small), "' as a subset of '", name_of(big), "'");
  std::array<int32_t, 60> chain{};
  bool answer = false;
  int32_t level = 0;
  // Looks for the way from the third set to the big set: chain receives the maps and level how
  // many of them apply. The loop over the third set below depends on both.
  subset_maps::wnsmis(cmp, big, tables.igpostsim(igno) == "n", mznssbf(igno), answer, level,
                      "DSSDEC declared locally in MZSSC", 0, chain, errmes);
  if (!answer) stops::stop(stops::routine{rname}, errmes, "E-Not subset", error_class::program);
  mzniss2(ssno, errmes);
  // A map that already has a place keeps it. The start is read from ssmpst further down, after
  // this call, because place_map may have set it.
  if (tables.ssmpst(ssno) < 1) subset_statements::place_map(ssno, errmes);

  // The big set's positions that the third set takes, each found once.
  const int64_t nbig = tables.ssz(big), nsmall = tables.ssz(small);
  // One slot more than the big set has, so that positions index it directly from 1; slot 0 stays
  // false and is left out of the final count.
  std::vector<bool> removed(static_cast<size_t>(nbig) + 1, false);
  for (int64_t k = 1; k <= tables.ssz(cmp); ++k) {
    int64_t pos = k;
    // Each map takes the position the one before it gave: if the first map sends 2 to 5 and the
    // second sends 5 to 9, element 2 of the third set stands at 9 in the big set. With level 0 the
    // position stays k.
    for (int32_t j = 0; j < level; ++j) pos = subset_maps::map_entry(chain[static_cast<size_t>(j)], pos, rname, errmes);
    if (pos < 1 || pos > nbig)
      stops::stop(stops::routine{rname}, errmes, "E-Position " + std::to_string(pos) + " outside set " + name_of(big),
                  error_class::program);
    removed[static_cast<size_t>(pos)] = true;
  }
  const int64_t start = tables.ssmpst(ssno);
  // Room is asked for the whole small set behind the start - 1 entries that precede it, before the
  // first entry is written.
  subset_statements::check_room(start - 1, nsmall, rname, errmes);
  auto& map = kvinc6::kvinc6_vars.ssmp;
  int64_t nfound = 0;
  // Going up through the big set is what puts the map in increasing order. With five big elements,
  // of which the third set takes 2 and 4, the entries are 1, 3, 5.
  for (int64_t kbig = 1; kbig <= nbig; ++kbig) {
    if (removed[static_cast<size_t>(kbig)]) continue;
    if (nfound == nsmall) break;  // one more than the small set holds: not written
    map(start + nfound) = kbig;
    ++nfound;
  }
  // Counted over the whole big set, because nfound cannot exceed nsmall after the early break.
  // With five big elements, one taken and a small set of 3, nfound ends at 3 but left is 4, and
  // the statement stops.
  const int64_t left = std::count(removed.begin() + 1, removed.end(), false);
  if (left != nsmall) stops::stop(stops::routine{rname}, errmes, "ssz(litstn) /= nfound", error_class::user);
}
