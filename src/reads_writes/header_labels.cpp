// The labelling record of an array about to be written: argument sets and their kinds, and the
// element names packed at the longest name's length.
#include "reads_writes/header_labels.h"

#include <algorithm>
#include <vector>

#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/argument_links.h"

namespace {

using termination::error_class;
// Builds the labelling record of a coefficient or variable in two passes over its arguments. Once
// the name, the argument count and each argument's set and status are settled, the first pass
// counts the element names and finds the longest, and the second copies them into one block of
// equal-length strings. Both passes must visit the same names, because the first sizes the block
// that the second fills.
constexpr std::string_view rname = "MZHASECV";

// Name of element p of set s, trailing blanks dropped.
std::string_view element_name(int32_t s, int64_t p) {
  const auto& tables = wnmzcom1::tables;
  return fixed_field::rtrim(tables.stel(tables.stadd(s) + p - 1));
}

}  // namespace

void mzhasecv(std::string_view csvctp, int32_t csvcno, bool usearginfo, const std::array<int32_t, 15>& argsetno,
              const std::array<int32_t, 15>& argeltno, qdbas1_procedures::tphasetandeltinfo& info,
              std::string& errmes) {
  // Drops the name list of an earlier use, so the same record can be filled again.
  info.stel.reset();
  qd_callinfo::trace_scope trace(rname);
  const auto& tables = wnmzcom1::tables;
  qdbas1_procedures::inithasetandeltinfo(info, errmes);
  info.coeffdimknown = true;
  info.setinfoknown = true;
  // Two characters at most are compared, without trailing blanks.
  const std::string_view kind = fixed_field::rtrim(csvctp.substr(0, std::min<std::size_t>(csvctp.size(), 2)));
  int32_t n = 0;
  bool variable = false;
  if (kind == "cs") {
    if (csvcno < 1 || csvcno > tables.numcs)
      stops::stop(stops::routine{rname}, errmes, "E - csno out of range", error_class::program);
    n = tables.csnind(csvcno);
    info.csname = fixed_field::fit(tables.csnam(csvcno), 40);
  } else if (kind == "vc") {
    if (csvcno < 1 || csvcno > tables.numvc)
      stops::stop(stops::routine{rname}, errmes, "E - vcno out of range", error_class::program);
    // Only these three statuses are accepted; a variable with another one has no values to write,
    // so it is named on the terminal before the stop.
    const char stat = tables.vcstat(csvcno)[0];
    if (stat != 'c' && stat != 'b' && stat != 'B') {
      qd_output::qd_to_out('t', 0, " Variable ", fixed_field::rtrim(tables.vcnam(csvcno)), " number ",
                           std::to_string(csvcno),
                           " has been subbed out or omitted\\\\n    so cannot write its values.");
      stops::stop(stops::routine{rname}, errmes, "E-Variable not in condensed model", error_class::program);
    }
    variable = true;
    n = tables.vcnind(csvcno);
    info.csname = fixed_field::fit(tables.vcnam(csvcno), 40);
  } else {
    stops::stop(stops::routine{rname}, errmes, "E-bad csvctp (cs/vc): " + std::string(kind), error_class::program);
  }
  // The count is checked before it drives the loops below, which index arrays of 15 slots.
  argument_links::check_argument_count(n, rname, errmes);
  info.coeffdim = n;

  // Sets and statuses.
  std::array<int32_t, 15> set{};
  bool allknown = true;
  for (int32_t k = 1; k <= 15; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    // Each of the 15 slots gets a defined status and a blank name, including those past the last
    // argument.
    info.argstatus[i] = 'u';
    info.setnames[i] = std::string(40, ' ');
    if (k > n) continue;
    set[i] = usearginfo ? argsetno[i] : argument_links::declared_set(variable, csvcno, k);
    if (set[i] < 1 || set[i] > tables.numst || set[i] > tables.stnam.size())
      stops::stop(
          stops::routine{rname}, errmes,
          "E-Set number " + std::to_string(set[i]) + " of argument " + std::to_string(k) + " not in the set tables",
          error_class::program);
    info.setnames[i] = fixed_field::fit(tables.stnam(set[i]), 40);
    if (tables.stelst(set[i]) == "k") {
      // An element can be fixed only in a set whose elements are known; for another set the
      // position in argeltno is ignored and the status stays 'u'.
      const bool fixed = usearginfo && argeltno[i] >= 1;
      if (fixed) argument_links::check_element(k, argeltno[i], tables.ssz(set[i]), rname, errmes);
      info.argstatus[i] = fixed ? 'e' : 'k';
      if (fixed) info.argelno[i] = argeltno[i];
    } else {
      allknown = false;
    }
  }

  // Counts and the longest name placed.
  int32_t nk = 0;
  int64_t nstrings = 0;
  // Starting at 1 keeps the string length positive when there are no names or only blank ones.
  std::size_t longest = 1;
  for (int32_t k = 1; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    if (info.argstatus[i] == 'e') {
      ++nstrings;
      longest = std::max(longest, element_name(set[i], argeltno[i]).size());
    } else if (info.argstatus[i] == 'k') {
      ++nk;
      const int64_t size = std::max(tables.ssz(set[i]), 0);
      nstrings += size;
      for (int64_t p = 1; p <= size; ++p) longest = std::max(longest, element_name(set[i], p).size());
    }
  }
  info.numsetargwitheltshere = nk;
  info.numstringsinstel = nstrings;
  info.lenstringsinstel = static_cast<int32_t>(longest);
  // The list holds at least one character even without strings. Example: a ranging set with names
  // "wheat", "rice" and "corn" plus a fixed "north" makes 4 strings of length 5, so 20 characters.
  info.totalsizestel = nstrings == 0 ? 1 : nstrings * static_cast<int64_t>(longest);
  try {
    info.stel.emplace(static_cast<std::size_t>(info.totalsizestel), ' ');
  } catch (const std::bad_alloc&) {
    stops::stop(stops::routine{rname}, errmes, "E-Cannot allocate the element names", error_class::allocation);
  }

  // The strings, argument by argument.
  int64_t c = 0;
  int32_t nelements = 0;
  const auto place = [&](std::string_view name) {
    // String c (from 0) starts at c times the common length. The block was filled with blanks, so
    // shorter names end up padded.
    std::copy_n(name.begin(), std::min(name.size(), longest),
                info.stel->begin() + static_cast<std::ptrdiff_t>(c * static_cast<int64_t>(longest)));
    ++c;
  };
  for (int32_t k = 1; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k - 1);
    switch (info.argstatus[i]) {
      case 'e':
        // These names are packed in order of appearance, not by argument: if only argument 3 is
        // fixed, its name goes in the first slot.
        info.argeltnames[static_cast<std::size_t>(nelements++)] =
            fixed_field::fit(element_name(set[i], argeltno[i]), 40);
        info.argelad[i] = c + 1;
        place(element_name(set[i], argeltno[i]));
        break;
      case 'k':
        // The address is the 1-based number of the argument's first string: after a first argument
        // with 3 elements, the second gets 4. An empty set places nothing, so the next argument
        // with names gets the same address.
        info.argelad[i] = c + 1;
        for (int64_t p = 1; p <= std::max(tables.ssz(set[i]), 0); ++p) place(element_name(set[i], p));
        break;
      default:
        info.argelad[i] = 0;
    }
  }
  info.numargwhichareelements = nelements;
  // With an undetermined set among the arguments the counts fall short of n by design, so the
  // comparison is made only when all sets are known.
  if (allknown && nelements + nk != n) {
    qd_output::qd_to_out('t', 0, "NumArgWhichAreElements=", std::to_string(nelements),
                         ", NumSetArgWithEltsHere=", std::to_string(nk));
    stops::stop(stops::routine{rname}, errmes, "E-NumArgElt/NumSetWithElt problem", error_class::program);
  }
  // This comes last because it is handed the record itself, with the statuses and names already in
  // place.
  qdbas1_procedures::workoutcoeffplusargsasstring(info, info.coeffplusargsasstring, errmes);
}
