// SUBSET statements run once per run: the map placed in the shared store and built by element
// names, by numbers from a header, or composed along a chain of earlier statements.
#include "sets/subset_statements.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <new>
#include <vector>

#include "command_file/kvinc1.h"
#include "command_file/run_settings.h"
#include "core/fixed_field.h"
#include "core/mzdebg.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_dupnames.h"
#include "core/qd_output.h"
#include "core/state_registry.h"
#include "core/stops.h"
#include "core/termination.h"
#include "header_array/classic_reads.h"
#include "logical_files/file_switching.h"
#include "manref/qdmanref.h"
#include "model_tables/kvinc6.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sets/subset_maps.h"

namespace mapping_methods {

mapping_methods_t mapping_methods_vars;

namespace {
const state_registry::registrar reg{state_registry::rank::sets, "mapping_methods",
                                    [] { mapping_methods_vars.reset(); }};

// Both checked and set_checked reach the dictionary through here, so it exists before either of
// them uses it.
qd_dict_str_int::dict_str_int& dict() {
  auto& mapping_checked = mapping_methods_vars.mapping_checked;
  if (!mapping_checked.created()) mapping_checked = qd_dict_str_int::create_dict(40, "Map Checks");
  return mapping_checked;
}
}  // namespace

// The key is the statement number in decimal, so 12 is looked up as "12"; set_checked has to build
// it the same way.
bool checked(int32_t igno) { return qd_dict_str_int::dict_str_int_haskey(dict(), m_str::str(std::to_string(igno))); }

void set_checked(int32_t igno) { qd_dict_str_int::dict_str_int_set(dict(), m_str::str(std::to_string(igno)), 1); }

// For flag 'n', the first pass executes the statement unless dopre is set without prelim, and a
// later pass does so only with both set. Flag 'y' depends on postsimpass2 alone, and other flags
// execute in every pass.
bool pass_executes(char postsim) {
  switch (postsim) {
    case 'n': return mzrun1.fstpas ? (!kvinc1.dopre || kvinc1.prelim) : (kvinc1.prelim && kvinc1.dopre);
    case 'y': return psimmod1.postsimpass2;
    default: return true;
  }
}

}  // namespace mapping_methods

namespace {

using fixed_field::rtrim;
using termination::error_class;

}  // namespace

namespace subset_statements {
// There is no range check here, so setno must already have passed one, as it has in check_set's
// second test.
std::string name_of(int32_t setno) { return std::string(rtrim(wnmzcom1::tables.stnam(setno))); }

// A size of zero is accepted, because an empty set is valid; a negative size means that it is not
// known. The range test comes first, since ssz and the name are read with setno afterwards.
void check_set(int32_t setno, std::string_view rname, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (setno < 1 || setno > tables.numst || setno > tables.ssz.size())
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected set number " + std::to_string(setno),
                error_class::program);
  if (tables.ssz(setno) < 0)
    stops::stop(stops::routine{rname}, errmes, "E-Size of set " + name_of(setno) + " not known", error_class::program);
}

// The element names of a set: its block of stel, checked against the tables.
std::span<const std::string> names_of(int32_t setno, std::string_view rname, std::string& errmes) {
  // The result is a view into stel, not a copy, and holds only while stel keeps its storage. With
  // first 11 and n 3 it covers stel entries 11 to 13, which are offsets 10 to 12.
  const auto& tables = wnmzcom1::tables;
  check_set(setno, rname, errmes);
  const int64_t first = tables.stadd(setno), n = tables.ssz(setno);
  // An empty set returns before its start is examined, so it needs no valid place in stel.
  if (n == 0) return {};
  if (first < 1 || first + n - 1 > tables.stel.size())
    stops::stop(stops::routine{rname}, errmes, "E-Elements of set " + name_of(setno) + " not known",
                error_class::program);
  return std::span<const std::string>(tables.stel.data())
      .subspan(static_cast<size_t>(first - 1), static_cast<size_t>(n));
}

// The map entries skip+1 .. skip+n must lie within the store.
void check_room(int64_t skip, int64_t n, std::string_view rname, std::string& errmes) {
  // With skip 100 and n 3 the entries are 101 to 103, and both the declared limit dssmp and the
  // actual size of ssmp must reach 103.
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  if (skip < 0 || skip + n > kvinc6_vars.dssmp || skip + n > kvinc6_vars.ssmp.size())
    stops::stop(stops::routine{rname}, errmes, "E-DSSMP problem", error_class::program);
}

}  // namespace subset_statements

namespace {

using fixed_field::rtrim;
using termination::error_class;
using subset_statements::name_of;
using subset_statements::names_of;
using subset_statements::check_set;
using subset_statements::check_room;

// This only writes the explanation and returns; the caller makes the stop.
void explain_not_satisfied(int32_t small, int32_t big, std::string_view element, std::string& errmes) {
  const std::string s = name_of(small), b = name_of(big), e(rtrim(element));
  qd_output::qd_to_out('t', 0, "\\\\n Must stop because set '", s, "' is not");
  qd_output::qd_to_out('t', 0, "  a subset of the set '", b, "'. This is because");
  qd_output::qd_to_out('t', 0, "   element '", e, "' of set '", s, "' is not");
  qd_output::qd_to_out('t', 0, "    an element of set '", b, "'.");
  const auto& tables = wnmzcom1::tables;
  // The note about quoted elements needs a name that begins with s@ in either case and has at
  // least one more character, and it is given only for a set of one element.
  const bool quoted = s.size() > 2 && (s[0] == 's' || s[0] == 'S') && s[1] == '@';
  if (tables.ssz(small) == 1 && quoted) {
    qd_output::qd_to_out('t', 0, " Please note that the set '", s,
                         "' is probably a set\\\\n  introduced by MERIX to handle the quoted element\\\\n  \"", e,
                         "\" in a statement in your MERIX Input file.");
    qdmanref::manreftt("qdd2.4.2.4", "[See section 4.2.4 of QDD-2.]", errmes);
  }
}

// The map of an implied subset composed along its chain of earlier statements.
void compose(int32_t ssno, int32_t small, int32_t big, std::string& errmes) {
  constexpr std::string_view rname = "MZNISS";
  const auto& tables = wnmzcom1::tables;
  std::array<int32_t, subset_maps::mssdec> chain{};
  bool answer = false;
  int32_t level = 0;
  // Only statements before ssno are searched, so the statement cannot serve in its own chain.
  // Postsim statements are left out when this one is flagged "n". Passing chain_dname is what
  // allows chains of more than one statement.
  subset_maps::wnsmis(small, big, tables.sspostsim(ssno) == "n", ssno - 1, answer, level, subset_maps::chain_dname, 0,
                      chain, errmes);
  if (!answer)
    stops::stop(stops::routine{rname}, errmes, "E-Expect subset in ThisSSTP=\"s\" case", error_class::program);
  if (level == 1)
    stops::stop(stops::routine{rname}, errmes, "E-Expect LEVEL>1 ThisSSTP=\"s\" case", error_class::program);
  // All maps of the chain must have a place before anything is written, so a missing one stops the
  // run with this statement's entries untouched.
  for (int32_t j = 0; j < level; ++j)
    if (tables.ssmpst(chain[static_cast<size_t>(j)]) < 1)
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected SSMPST when SSTP=\"s\"", error_class::program);
  const int64_t n = tables.ssz(small), start = tables.ssmpst(ssno);
  check_room(start - 1, n, rname, errmes);
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  for (int64_t i = 1; i <= n; ++i) {
    // Each element is followed through the maps in chain order. If entry 2 of the first map is 5
    // and entry 5 of the second is 9, element 2 gets the value 9.
    int64_t pos = i;
    for (int32_t j = 0; j < level; ++j) pos = subset_maps::map_entry(chain[static_cast<size_t>(j)], pos, rname, errmes);
    kvinc6_vars.ssmp(start + i - 1) = pos;
  }
}

}  // namespace

namespace subset_statements {

// Turns the statement number igno into its subset number, marks the statement as done and
// announces it. A result of 0 means that the current pass does not execute it, and callers must
// then do nothing more.
int32_t start(int32_t igno, std::string_view rname, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (igno < 1 || igno > tables.numig || tables.igtp(igno) != "ss")
    stops::stop(stops::routine{rname}, errmes, "E-Expect subset", error_class::program);
  const int32_t ssno = tables.igtbn(igno);
  if (ssno < 1 || ssno > tables.numss)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected subset number", error_class::program);
  // This return comes before the mark is set, so a statement passed over now can still run in a
  // later pass.
  if (!mapping_methods::pass_executes(tables.igpostsim(igno)[0])) return 0;
  mapping_methods::set_checked(igno);
  const int32_t small = tables.ssltsn(ssno), big = tables.ssbgsn(ssno);
  check_set(small, rname, errmes);
  check_set(big, rname, errmes);
  qd_output::qd_to_out('t', 0, "'", name_of(small), "' as a subset of '", name_of(big), "'");
  return ssno;
}

// Takes the next free block at the end of the maps in use. With nssmp at 100 and a small set of 3
// elements, the map starts at 101 and nssmp becomes 103. Each call takes new room, so callers
// first test that ssmpst is below 1.
void place_map(int32_t ssno, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  const int32_t small = tables.ssltsn(ssno);
  check_set(small, "MZNISS2", errmes);
  const int64_t old = kvinc6_vars.nssmp;
  tables.ssmpst(ssno) = old + 1;
  kvinc6_vars.nssmp += tables.ssz(small);
  // At least one entry is asked for even when the set is empty, because its start, old + 1, is
  // still recorded. An empty set leaves nssmp as it was, so the next map placed gets the same
  // start.
  mzincpi8(old + std::max<int64_t>(tables.ssz(small), 1), kvinc6_vars.dssmp, "DSSMP", errmes);
}

}  // namespace subset_statements

void mzniss2(int32_t ssno, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZNISS2");
  const auto& tables = wnmzcom1::tables;
  const std::string& ps = tables.sspostsim(ssno);
  const bool now = (kvinc1.prelim && ps == "n") || (psimmod1.postsimpass2 && ps == "y");
  // A map that already has a place keeps it, so repeated calls neither move it nor use more room.
  if (now && tables.ssmpst(ssno) < 1) subset_statements::place_map(ssno, errmes);
}

void mzniss(int32_t igno, std::string& errmes) {
  // The mark is made in start, so a second call for the same statement returns here without
  // placing or building anything.
  if (mapping_methods::checked(igno)) return;
  constexpr std::string_view rname = "MZNISS";
  qd_callinfo::trace_scope trace(rname);
  const int32_t ssno = subset_statements::start(igno, rname, errmes);
  if (ssno == 0) return;
  auto& tables = wnmzcom1::tables;
  const int32_t small = tables.ssltsn(ssno), big = tables.ssbgsn(ssno);
  char sstp = tables.sstp(ssno)[0];
  // Placement comes before the choice of method, so a statement of type 'f', which returns below
  // without filling a map, may still receive a place.
  mzniss2(ssno, errmes);
  // An implied subset whose two sets both have stelst "k" is built by matching element names, and
  // its chain is not consulted. The debug switch compose_implied_subsets keeps the composed route.
  if (sstp == 's' && tables.stelst(small) == "k" && tables.stelst(big) == "k" &&
      !mzdebg::debg[mzdebg::compose_implied_subsets])
    sstp = 'e';
  switch (sstp) {
    case 'e':
    case 'n':
    case 's':
      break;
    case 'f':
      return;
    default:
      stops::stop(stops::routine{rname}, errmes, std::string("E-Unexpected ThisSSTP: ") + sstp, error_class::program);
  }
  // A map still without a place (a pass that mzniss2 does not place in) gets one now.
  if (tables.ssmpst(ssno) < 1) subset_statements::place_map(ssno, errmes);
  if (sstp == 's') {
    compose(ssno, small, big, errmes);
    return;
  }
  // The builders count entries from 1 after skip: a map starting at 101 gives skip 100, and
  // element 1 goes to entry 101.
  const int64_t skip = tables.ssmpst(ssno) - 1;
  if (sstp == 'e') {
    mzssel(small, big, skip, errmes);
  } else {
    // Only type 'n' arrives here. The numbers come from header ssenhd of file ssenfn, and the two
    // set sizes give the expected count and the largest value allowed.
    mzssen(tables.ssenfn(ssno), mzrun1.lfnord, mzrun1.rdfsno, tables.mmnfl, tables.afn, tables.afs, mzrun1.rdun,
           tables.ssenhd(ssno), tables.ssz(small), tables.ssz(big), skip, errmes);
  }
}

// Finds each element of setno1 among the names of setno2 by hashing and stores its position after
// skip. Under the debug switch a linear search runs first, and the two results must agree element
// by element.
void mzssel(int32_t setno1, int32_t setno2, int64_t skip, std::string& errmes) {
  constexpr std::string_view rname = "MZSSEL";
  qd_callinfo::trace_scope trace(rname);
  const auto small = names_of(setno1, rname, errmes);
  const auto big = names_of(setno2, rname, errmes);
  const auto n1 = static_cast<int32_t>(small.size()), n2 = static_cast<int32_t>(big.size());
  check_room(skip, n1, rname, errmes);
  auto& map = kvinc6::kvinc6_vars.ssmp;
  const bool crosscheck = mzdebg::debg[mzdebg::linear_subset_search];
  bool linear_subset = true;
  int32_t badelno1 = 0;
  // The linear search writes its positions straight into the map, where the hash loop later
  // compares them. It ends at the first element it cannot find and remembers that number in
  // badelno1.
  if (crosscheck) {
    for (int32_t i = 1; i <= n1; ++i) {
      bool found = false;
      int32_t p = 0;
      gicfd(small[static_cast<size_t>(i - 1)], n2, big, 1, n2, found, p, errmes);
      if (!found) {
        linear_subset = false;
        badelno1 = i;
        break;
      }
      map(skip + i) = p;
    }
  }
  bool isdup = false;
  int32_t p1 = 0, p2 = 0;
  // This must precede the lookups, which read the hash table kept in qddup1_vars. A name occurring
  // twice in the big set is refused, since its position would be ambiguous.
  qdcda("allfirst", n2, big, 12, true, isdup, p1, p2, errmes);
  if (isdup) {
    qddup1::dallhst(errmes);
    stops::stop(stops::routine{rname}, errmes, "E-Found duplicate elements in set " + wnmzcom1::tables.stnam(setno2),
                error_class::program);
  }
  const auto& qddup1_vars = qddup1::qddup1_vars;
  for (int32_t i = 1; i <= n1; ++i) {
    int32_t pos = 0, stat = 0, skips = 0;
    const std::string& element = small[static_cast<size_t>(i - 1)];
    qddup1::qdhashpr(element, big, n2, 12, 12, true, qddup1_vars.hashtable, qddup1_vars.lenhashtable, pos, stat, skips,
                     errmes);
    // A stat of 1 means found and 0 not found; another value stops the run.
    if (stat == 1) {
      if (!crosscheck) map(skip + i) = pos;
      else if (map(skip + i) != pos)
        stops::stop(stops::routine{rname}, errmes, "E-Simple/Hash SSMP problem", error_class::program);
    } else if (stat == 0) {
      qddup1::dallhst(errmes);
      // Disagreement between the searches is tested before the user's message, so a fault in
      // either search is reported as a program error and not as a wrong declaration.
      if (crosscheck && linear_subset)
        stops::stop(stops::routine{rname}, errmes, "E-Simple thinks is subset, hash does not", error_class::program);
      if (crosscheck && badelno1 != i)
        stops::stop(stops::routine{rname}, errmes, "E-BadElno1/ELNO1 problem", error_class::program);
      explain_not_satisfied(setno1, setno2, element, errmes);
      stops::stop(stops::routine{"MZSSEL"}, errmes, "E-Subset declaration not satisfied", error_class::user);
    } else {
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected STAT value", error_class::program);
    }
  }
  qddup1::dallhst(errmes);
  // Reaching this point means that the hash search found every element, so a miss by the linear
  // search is a contradiction.
  if (crosscheck && !linear_subset) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Simple thinks that \"", rtrim(small[static_cast<size_t>(badelno1 - 1)]),
                         "\" (element number ", std::to_string(badelno1), " of set \"", name_of(setno1), "\")");
    qd_output::qd_to_out('t', 0, "   is not in the big set \"", name_of(setno2), "\".");
    stops::stop(stops::routine{rname}, errmes, "E-Hash thinks is subset, simple does not", error_class::program);
  }
}

// Reads the map from a header as integers: the file is made current, the shape is checked, then
// the values are checked for range and repetition, and only after that is the map written.
void mzssen(int32_t rdfno, int32_t& lfnord, int32_t rdfsno, int32_t mmnfl,
            const model_tables::column2<std::string>& afn, model_tables::column2<std::string>& afs, int32_t unit,
            std::string_view header, int32_t litsz, int32_t bigsz, int64_t skip, std::string& errmes) {
  constexpr std::string_view rname = "MZSSEN ";
  qd_callinfo::trace_scope trace(rname);
  // The file is switched only when lfnord names another one, so the file already in use is not
  // opened again.
  if (lfnord != rdfno) {
    mzcfn(mmnfl, afn, rdfno, rdfsno, errmes);
    std::string status(70, ' ');
    mzcofl(afn(rdfsno, rdfno), unit, lfnord, ' ', 'r', 'h', rdfno, rdfsno, mmnfl, afs, 0, status);
    // The status text starts with E on failure and then serves as the stop message itself.
    if (rtrim(status).starts_with('E')) stops::stop(stops::routine{rname}, errmes, rtrim(status), error_class::user);
  }
  check_room(skip, std::max(litsz, 0), rname, errmes);
  const std::string h(rtrim(header));
  // The shape first, so that a header of another size is reported as such.
  char found = ' ';
  int32_t numdim = 0, total = 0;
  std::array<int32_t, 15> dims{};
  hahmd7(unit, header, true, true, false, '?', found, numdim, dims, total, errmes);
  // The first dimension counts as rows and the product of the others as columns: 2 by 3 by 2 is
  // treated as 2 by 6. Without dimensions both counts are 1, which fits a small set of one
  // element.
  int64_t nrread = numdim >= 1 ? dims[0] : 1, ncread = 1;
  for (int32_t d = 1; d < std::min(numdim, 15); ++d) ncread *= std::max(dims[static_cast<size_t>(d)], 0);
  // Both orientations are accepted: for 5 elements, 5 by 1 and 1 by 5 pass.
  const bool vector = (ncread == 1 && nrread == litsz) || (nrread == 1 && ncread == litsz);
  if (!vector) {
    if (nrread != 1 && ncread != 1) {
      qd_output::qd_to_out('t', 0, "\\\\n  At header '", h, "' expected vector of ", std::to_string(litsz),
                           " integers but");
      qd_output::qd_to_out('t', 0, "   found a matrix of size ", std::to_string(nrread), " by ", std::to_string(ncread),
                           ".");
      stops::stop(stops::routine{rname}, errmes, "E-Matrix found when vector expected", error_class::user);
    }
    // One of the two counts is 1 here, so the larger is normally the number of integers found: a 7
    // by 1 header for 5 elements is reported as 7.
    qd_output::qd_to_out('t', 0, "\\\\n  At header '", h, "' expected ", std::to_string(litsz), " integers but found ",
                         std::to_string(std::max(nrread, ncread)), ".");
    stops::stop(stops::routine{rname}, errmes, "E-Size mismatch", error_class::user);
  }
  std::vector<int32_t> values;
  try {
    // One entry is allocated even for an empty set, so that getivn has somewhere to write.
    values.assign(static_cast<size_t>(std::max(litsz, 1)), 0);
  } catch (const std::bad_alloc&) {
    termination::stop(termination::routine{rname}, errmes, error_class::allocation, 5014);
  }
  int32_t nr = 0, nc = 0;
  std::string lname(1024, ' ');
  getivn(unit, header, values, litsz, 1, nr, nc, lname, errmes);
  // The extra entry for an empty set is dropped before the checks, since its filler 0 would fail
  // the range test.
  values.resize(static_cast<size_t>(std::max(litsz, 0)));
  for (int32_t v : values) {
    if (v < 1 || v > bigsz) {
      qd_output::qd_to_out('t', 0, "\\\\n  At header '", h, "' expected numbers between one and ", std::to_string(bigsz),
                           "\\\\n    but one is equal to ", std::to_string(v), ".");
      stops::stop(stops::routine{rname}, errmes, "E-Value out of range", error_class::user);
    }
  }
  // With less_equal the test passes only for strictly increasing values, which cannot repeat: 2 5
  // 9 skips the search, while 2 5 5 and 9 2 5 go through it.
  if (!std::is_sorted(values.begin(), values.end(), std::less_equal<>())) {
    // The first value, in order, that occurs again later.
    std::vector<int32_t> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int32_t> repeated;
    // Each repeated value is entered once and in ascending order, as binary_search needs. For 7 3
    // 7 3 the list is 3 7, and the loop below reports 7 because it comes first in the header.
    for (size_t i = 1; i < sorted.size(); ++i)
      if (sorted[i] == sorted[i - 1] && (repeated.empty() || repeated.back() != sorted[i])) repeated.push_back(sorted[i]);
    for (int32_t v : values) {
      if (std::binary_search(repeated.begin(), repeated.end(), v)) {
        qd_output::qd_to_out('t', 0, "\\\\n  At header '", h,
                             "' expected numbers to be distinct,but\\\\n   found two equal to ", std::to_string(v), ".");
        stops::stop(stops::routine{rname}, errmes, "E-Values not distinct", error_class::user);
      }
    }
  }
  // Nothing has been stored up to here, so a header that fails a check leaves the map entries as
  // they were.
  auto& map = kvinc6::kvinc6_vars.ssmp;
  for (int32_t i = 1; i <= litsz; ++i) map(skip + i) = values[static_cast<size_t>(i - 1)];
}

// Counts the SUBSET statements that come before statement igno, not including igno itself. If
// statements 1 and 3 are of type "ss", igno 3 gives 1 and igno 4 gives 2.
int32_t mznssbf(int32_t igno) {
  qd_callinfo::trace_scope trace("MZNSSBF ");
  const auto& tables = wnmzcom1::tables;
  int32_t n = 0;
  // An igno of 1 or less gives an empty loop and the result 0; one beyond the table counts its
  // whole length.
  const int32_t last = std::min<int32_t>(igno - 1, static_cast<int32_t>(tables.igtp.size()));
  for (int32_t i = 1; i <= last; ++i) n += tables.igtp(i) == "ss";
  return n;
}
