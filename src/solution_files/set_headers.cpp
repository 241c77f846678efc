// Set headers of the Solution file in both forms, and their readers.
#include "solution_files/set_headers.h"

#include <algorithm>

#include "coefficients/statement_memory.h"
#include "core/fixed_field.h"
#include "core/qd_arith.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/har_files.h"
#include "header_array/model_identity.h"
#include "solution_files/record_groups.h"
#include "solution_files/variable_headers.h"

namespace set_headers {

namespace {

using namespace record_groups;

std::vector<std::string> chars_as_strings(std::span<const char> c) {
  std::vector<std::string> v;
  for (char ch : c) v.emplace_back(1, ch);
  return v;
}

// The group name "E" + the set number in three digits; beyond 999 the run stops.
std::string element_group(std::string_view routine, int32_t setno, std::string& errmes) {
  // Group names have four characters, which leaves three digits: set 7 gives "E007", set 120 gives
  // "E120", and 1000 would no longer fit.
  if (setno > 999) {
    qd_output::qd_to_out('t', 0, "Unable to write header Eddd for set ", std::to_string(setno));
    stops::stop(stops::routine{routine}, errmes, "E - too many sets ", stops::error_class::program);
  }
  std::string d = std::to_string(setno);
  // d has at most three digits here because of the stop above; with more, the unsigned 3 -
  // d.size() would wrap round to a huge count.
  return "E" + std::string(3 - d.size(), '0') + d;
}

void count_must_be(std::string_view routine, int32_t n, int32_t expected, std::string_view text, std::string& errmes) {
  if (n != expected) stops::stop(stops::routine{routine}, errmes, text, stops::error_class::program);
}

}  // namespace

// The sizes go by two names, "SSZ " as a header and "STSZ" as a group; rdsts looks for the same
// pair, so a change must be made on both sides. The other names and the string lengths 12 and 80
// are shared by both forms.
void wrsts(int32_t lunit, std::string_view writetype, std::span<const std::string> stnam,
           std::span<const int32_t> stsz, std::span<const std::string> stlb, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRSTS");
  const std::string form = form_of("WRSTS", writetype, "E-Unexpected WriteType:", errmes);
  if (form == "ha") {
    put_strings(lunit, "STNM", stnam, 12, "STNAM(NUMST) - names of the sets", errmes);
    put_ints(lunit, "SSZ ", stsz, "SSZ(NUMST) - sizes of the sets", errmes);
    put_strings(lunit, "STLB", stlb, 80, "STLB(NUMST) - labelling information for the sets", errmes);
    return;
  }
  write_name("WRSTS", lunit, "STNM", errmes);
  write_strings(lunit, stnam, 12, errmes);
  write_name("WRSTS", lunit, "STSZ", errmes);
  write_ints(lunit, stsz, errmes);
  write_name("WRSTS", lunit, "STLB", errmes);
  write_strings(lunit, stlb, 80, errmes);
}

// Writes the element status, then the names, then on request the addresses. In the "4b" form the
// names go out twice: set by set under E001, E002 and so on, and once more whole as STEL. rdste2
// prefers STEL and turns to the set groups when it is absent.
void wrstel(int32_t lunit, std::string_view writetype, std::span<const int32_t> stsz,
            std::span<const int32_t> stszub, std::span<const char> stelst, std::span<const std::string> stel,
            bool writeelad, std::span<const int32_t> elad, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRSTEL");
  const std::string form = form_of("WRSTEL", writetype, "E-Unexpected WriteType:", errmes);
  if (!stel.empty() && stel.front().size() != 12)
    stops::stop(stops::routine{"WRSTEL"}, errmes, "E-Unexpected size of STEL(1)", stops::error_class::program);
  const auto numst = static_cast<int32_t>(stsz.size());
  const auto known = [&](int32_t s) { return stelst[static_cast<size_t>(s)] == 'k'; };
  // Addresses count from 1 in the element table. 0 means the set has none, and a set beyond the
  // end of elad is treated the same way.
  const auto address = [&](int32_t s) { return s < static_cast<int32_t>(elad.size()) ? elad[static_cast<size_t>(s)] : 0; };
  // The names written: the known sets' sizes (the bound of one still unsized), and at least
  // up to the last name of every known set, so that a set placed after a gap in the element
  // table is never cut off from its names.
  int32_t nwrite = 0, last = 0;
  for (int32_t s = 0; s < numst; ++s) {
    if (!known(s)) continue;
    // A negative size marks a set still unsized: it counts with its bound when it has an address
    // and with 0 when it has none. Size -1, bound 4 and address 4 keep names 4 to 7.
    const int32_t size = stsz[static_cast<size_t>(s)] >= 0 ? stsz[static_cast<size_t>(s)]
                         : address(s) > 0                  ? stszub[static_cast<size_t>(s)]
                                                           : 0;
    nwrite += size;
    // Last name of the set: address 6 with size 2 ends at 7. With a first set of 3 names at
    // address 1, nwrite is 5 but last is 7, and 7 names are written.
    if (address(s) > 0) last = std::max(last, address(s) + size - 1);
  }
  nwrite = std::max(nwrite, last);
  // Names beyond the element table are never read: the table must hold them all.
  incpar(nwrite, static_cast<int32_t>(stel.size()), "MMEL", errmes);
  const std::span<const std::string> names = stel.first(static_cast<size_t>(nwrite));
  const std::vector<std::string> status = chars_as_strings(stelst);
  if (form == "ha") {
    put_strings(lunit, "ELST", status, 1,
                "STELST(NUMST) - whether sets have known elements (k means known)", errmes);
    put_strings(lunit, "STEL", names, 12, "STEL array", errmes);
    if (writeelad) put_ints(lunit, "ELAD", elad, "ELAD array", errmes);
    return;
  }
  write_name("WRSTEL", lunit, "ELST", errmes);
  write_strings(lunit, status, 1, errmes);
  // Each known set's group holds its own names: from its address, or, for a set without
  // one, where the previous set's names ended.
  size_t at = 0;
  for (int32_t s = 0; s < numst; ++s) {
    const int32_t size = stsz[static_cast<size_t>(s)];
    // rdste2 skips the same sets when it looks for the groups, so the two tests must agree, or it
    // would search for a group that was not written.
    if (!known(s) || size < 0) continue;
    if (address(s) > 0) at = static_cast<size_t>(address(s) - 1);
    // Groups carry the set's own number, not a running count: if the second of three sets has no
    // known elements, the groups are E001 and E003.
    write_name("WRSTEL", lunit, element_group("WRSTEL", s + 1, errmes), errmes);
    incpar(static_cast<int32_t>(at) + size, static_cast<int32_t>(stel.size()), "MMEL", errmes);
    write_strings(lunit, stel.subspan(at, static_cast<size_t>(size)), 12, errmes);
    at += static_cast<size_t>(size);
  }
  // STEL and ELAD as groups of their own, where the readers of the "4b" form look for them.
  write_name("WRSTEL", lunit, "STEL", errmes);
  write_strings(lunit, names, 12, errmes);
  if (writeelad) {
    write_name("WRSTEL", lunit, "ELAD", errmes);
    write_ints(lunit, elad, errmes);
  }
}

// In the "4b" form the four arrays with one entry per subset share the group SSI1 and are told
// apart by their order alone; rdneqsl takes the number of subsets from that group. The
// header-array form gives each a header of its own.
void wrssmp(int32_t lunit, std::string_view writetype, const subsets32& ss, std::span<const char> sttp,
            std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRSSMP");
  const std::string form = form_of("WRSSMP", writetype, "E-Unexpected WriteType:", errmes);
  const std::vector<std::string> types = chars_as_strings(sttp);
  if (form == "ha") {
    put_strings(lunit, "STTP", types, 1, "STTP(NUMST) - set types (n=nonintertemporal, i=intertemporal)", errmes);
    put_ints(lunit, "SSLS", ss.ssltsn, "SSLTSN(NUMSS) - Subsets. Small set numbers", errmes);
    put_ints(lunit, "SSBS", ss.ssbgsn, "SSBGSN(NUMSS) - Subsets. Big set numbers", errmes);
    put_ints(lunit, "SSIO", ss.ssios, "SSIOS(NUMSS) - Subsets. Offsets when sets are intertemporal", errmes);
    put_ints(lunit, "SSMS", ss.ssmpst, "SSMPST(NUMSS) - Start position in SSMP of subset mappings", errmes);
    put_ints(lunit, "SSMP", ss.ssmp, "SSMP(NSSMP) - Values of subset mappings - starts at header SSMS", errmes);
    return;
  }
  write_name("WRSSMP", lunit, "STTP", errmes);
  write_strings(lunit, types, 1, errmes);
  write_name("WRSSMP", lunit, "SSI1", errmes);
  write_ints(lunit, ss.ssltsn, errmes);
  write_ints(lunit, ss.ssbgsn, errmes);
  write_ints(lunit, ss.ssios, errmes);
  write_ints(lunit, ss.ssmpst, errmes);
  write_name("WRSSMP", lunit, "SSMP", errmes);
  write_ints(lunit, ss.ssmp, errmes);
}

void wrssmpi8(int32_t lunit, std::string_view writetype, const subsets64& ss, std::span<const char> sttp,
              std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRSSMPI8");
  // Used for the offsets, map starts and map values, which are 64-bit; the set numbers are already
  // 32-bit and pass unchanged. Values are converted one by one, in order.
  const auto narrow = [&](std::span<const int64_t> v) {
    std::vector<int32_t> out(v.size());
    for (size_t k = 0; k < v.size(); ++k) qdi8toi4(v[k], out[k], errmes);
    return out;
  };
  const std::vector<int32_t> ssios = narrow(ss.ssios), ssmpst = narrow(ss.ssmpst), ssmp = narrow(ss.ssmp);
  wrssmp(lunit, writetype, subsets32{ss.ssltsn, ss.ssbgsn, ssios, ssmpst, ssmp}, sttp, errmes);
}

namespace {

// The new number of every set (0 for a post-simulation set); empty when no set is one.
std::vector<int32_t> ordinary_sets(std::string_view rname, int32_t numst, std::span<const char> stpostsim,
                                   std::string& errmes) {
  if (static_cast<int32_t>(stpostsim.size()) < numst)
    stops::stop(stops::routine{rname}, errmes, "E-DimSTPostsim error", stops::error_class::program);
  const std::span<const char> flags = stpostsim.first(static_cast<size_t>(std::max(numst, 0)));
  for (const char c : flags)
    if (c != 'y' && c != 'n')
      stops::stop(stops::routine{rname}, errmes, "E-Unexpected STPostsim value:" + std::string(1, c),
                  stops::error_class::program);
  // Empty stands for no filtering, and the callers then write the set data unchanged. Otherwise
  // there is one number per set: flags n, y, n give 1, 0, 2.
  if (std::find(flags.begin(), flags.end(), 'y') == flags.end()) return {};
  std::vector<int32_t> ord(flags.size());
  mzords(numst, flags, ord, errmes);
  return ord;
}

// The entries of v whose set keeps a number.
template <class T>
std::vector<T> of_ordinary(std::span<const T> v, const std::vector<int32_t>& ord) {
  // Keeps the order of v. With ord 1, 0, 2 the entries a, b, c become a, c. A v shorter than ord
  // can yield fewer entries without a stop, which is why callers compare sizes with
  // ordinary_count.
  std::vector<T> out;
  for (size_t s = 0; s < ord.size() && s < v.size(); ++s)
    if (ord[s] > 0) out.push_back(v[s]);
  return out;
}

int32_t ordinary_count(const std::vector<int32_t>& ord) {
  return static_cast<int32_t>(std::count_if(ord.begin(), ord.end(), [](int32_t n) { return n > 0; }));
}

}  // namespace

void wrsts(int32_t lunit, std::string_view writetype, std::span<const std::string> stnam,
           std::span<const int32_t> stsz, std::span<const std::string> stlb, const postsim_filter& filter,
           std::string& errmes) {
  const auto ord = ordinary_sets("WRSTS", static_cast<int32_t>(stsz.size()), filter.stpostsim, errmes);
  if (ord.empty()) return wrsts(lunit, writetype, stnam, stsz, stlb, errmes);
  const auto names = of_ordinary(stnam, ord), labels = of_ordinary(stlb, ord);
  const auto sizes = of_ordinary(stsz, ord);
  if (static_cast<int32_t>(names.size()) != ordinary_count(ord) || labels.size() != names.size())
    stops::stop(stops::routine{"WRSTS"}, errmes, "E-NumOrdSets problem", stops::error_class::program);
  wrsts(lunit, writetype, names, sizes, labels, errmes);
}

// Builds a new element table without the post-simulation sets. For known sets of sizes 3, 2, 4 at
// addresses 1, 4, 6 with the second left out, old names 1 to 3 and 6 to 9 are kept, and the new
// addresses are 1 and 4.
void wrstel(int32_t lunit, std::string_view writetype, std::span<const int32_t> stsz,
            std::span<const int32_t> stszub, std::span<const char> stelst, std::span<const std::string> stel,
            bool writeelad, std::span<const int32_t> elad, const postsim_filter& filter, std::string& errmes) {
  const auto numst = static_cast<int32_t>(stsz.size());
  const auto ord = ordinary_sets("WRSTEL", numst, filter.stpostsim, errmes);
  if (ord.empty()) return wrstel(lunit, writetype, stsz, stszub, stelst, stel, writeelad, elad, errmes);
  // The element names of the ordinary known sets one after another, each set's address
  // the place its names now begin.
  std::vector<std::string> names;
  std::vector<int32_t> addresses;
  int32_t expected = 0;
  for (int32_t s = 0; s < numst; ++s) {
    if (ord[static_cast<size_t>(s)] == 0) continue;
    // Pushed before the test for known elements, so that addresses has one entry per kept set and
    // stays in step with sizes and status.
    addresses.push_back(static_cast<int32_t>(names.size()) + 1);
    const int32_t size = stsz[static_cast<size_t>(s)];
    if (stelst[static_cast<size_t>(s)] != 'k' || size < 0) continue;
    expected += size;
    const int32_t from = s < static_cast<int32_t>(elad.size()) ? elad[static_cast<size_t>(s)] : 0;
    incpar(from - 1 + size, static_cast<int32_t>(stel.size()), "MMEL", errmes);
    for (int32_t k = 0; k < size; ++k) names.push_back(stel[static_cast<size_t>(from - 1 + k)]);
  }
  if (static_cast<int32_t>(names.size()) != expected)
    stops::stop(stops::routine{"WRSTEL"}, errmes, "E-NumEltToWrite2 problem", stops::error_class::program);
  const auto sizes = of_ordinary(stsz, ord), bounds = of_ordinary(stszub, ord);
  const auto status = of_ordinary(stelst, ord);
  if (static_cast<int32_t>(status.size()) != ordinary_count(ord))
    stops::stop(stops::routine{"WRSTEL"}, errmes, "E-NumOrdSets3 problem", stops::error_class::program);
  // The sets are now numbered without gaps, so the group names follow the new numbers: an old set
  // 3 after one left-out set is written as E002.
  wrstel(lunit, writetype, sizes, bounds, status, names, writeelad, addresses, errmes);
}

void wrssmp(int32_t lunit, std::string_view writetype, const subsets32& ss, std::span<const char> sttp,
            const postsim_filter& filter, std::string& errmes) {
  const auto ord = ordinary_sets("WRSSMP", static_cast<int32_t>(sttp.size()), filter.stpostsim, errmes);
  const size_t numss = ss.ssltsn.size();
  // sspostsim has one flag per subset, and ssltsn gives their number. These flags are checked even
  // when no set is left out, as the return for that case comes later.
  if (filter.sspostsim.size() < numss)
    stops::stop(stops::routine{"WRSSMP"}, errmes, "E-DimSSPostsim error", stops::error_class::program);
  for (const char c : filter.sspostsim.first(numss))
    if (c != 'y' && c != 'n')
      stops::stop(stops::routine{"WRSSMP"}, errmes, "E-Unexpected SSPostsim value:" + std::string(1, c),
                  stops::error_class::program);
  if (ord.empty()) return wrssmp(lunit, writetype, ss, sttp, errmes);
  std::vector<int32_t> small, big, offsets, starts;
  // Turns an old set number into the new one. A kept subset whose small or big set is left out, or
  // whose number is out of range, stops the run, since it would refer to a set the file does not
  // hold.
  const auto number = [&](int32_t set) {
    const int32_t n = set >= 1 && set <= static_cast<int32_t>(ord.size()) ? ord[static_cast<size_t>(set - 1)] : 0;
    if (n == 0) stops::stop(stops::routine{"WRSSMP"}, errmes, "E-NumOrdSubsets2 problem", stops::error_class::program);
    return n;
  };
  for (size_t k = 0; k < numss; ++k) {
    if (filter.sspostsim[k] != 'n') continue;
    small.push_back(number(ss.ssltsn[k]));
    big.push_back(number(ss.ssbgsn[k]));
    // The starts stay valid without change because ssmp is passed on whole, including the maps of
    // the subsets left out.
    offsets.push_back(ss.ssios[k]);
    starts.push_back(ss.ssmpst[k]);
  }
  const auto types = of_ordinary(sttp, ord);
  wrssmp(lunit, writetype, subsets32{small, big, offsets, starts, ss.ssmp}, types, errmes);
}

// The two forms treat absence differently: as headers the three arrays are read without asking
// whether they exist, while a missing "4b" group returns what was read so far. avail is set last,
// so callers must test it before they use the result.
set_names rdsts(int32_t lunit, bool knowreadtype, std::string_view readtype, int32_t mmnst, std::string_view dname,
                std::string& errmes) {
  const qd_callinfo::trace_scope trace("RDSTS");
  const std::string form = read_form(lunit, knowreadtype, readtype, errmes);
  set_names r;
  if (form == "ha") {
    r.stnam = get_strings("RDSTS", lunit, "STNM", 12, mmnst, dname, "E-NCRead/LLST problem", errmes);
    r.numst = static_cast<int32_t>(r.stnam.size());
    // get_ints itself stops unless there are numst sizes, so no count test follows here, unlike
    // for the labels.
    r.stsz = get_ints(lunit, "SSZ ", r.numst, errmes);
    r.stlb = get_strings("RDSTS", lunit, "STLB", 80, mmnst, dname, "E-NCRead/LLABEL problem", errmes);
    count_must_be("RDSTS", static_cast<int32_t>(r.stlb.size()), r.numst, "N1 /= NUMST", errmes);
    r.avail = true;
    return r;
  }
  if (!find_group(lunit, "STNM", errmes)) return r;
  r.stnam = read_strings(lunit, mmnst, 12, dname, errmes);
  r.numst = static_cast<int32_t>(r.stnam.size());
  if (!find_group(lunit, "STSZ", errmes)) return r;
  r.stsz = read_ints(lunit, mmnst, dname, errmes);
  count_must_be("RDSTS", static_cast<int32_t>(r.stsz.size()), r.numst, "N1 /= NUMST", errmes);
  if (!find_group(lunit, "STLB", errmes)) return r;
  r.stlb = read_strings(lunit, mmnst, 80, dname, errmes);
  count_must_be("RDSTS", static_cast<int32_t>(r.stlb.size()), r.numst, "N1 /= NUMST", errmes);
  r.avail = true;
  return r;
}

// Works in three steps that build on each other: status, addresses, names. stsz must hold the
// sizes of the sets on this file, because they rebuild missing addresses and tell how many names
// each group holds.
set_elements rdste2(int32_t lunit, bool knowreadtype, std::string_view readtype, int32_t mmnst,
                    std::string_view dname, std::span<const int32_t> stsz, int32_t mmel, std::string_view dname2,
                    std::string& errmes) {
  const qd_callinfo::trace_scope trace("RDSTE2");
  const std::string form = read_form(lunit, knowreadtype, readtype, errmes);
  const bool ha = form == "ha";
  const auto numst = static_cast<int32_t>(stsz.size());
  set_elements r;
  // Element status.
  std::vector<std::string> status;
  if (ha) {
    status = get_strings("RDSTE2", lunit, "ELST", 1, mmnst, dname, "E-NCRead problem", errmes);
  } else {
    if (!find_group(lunit, "ELST", errmes)) return r;
    status = read_strings(lunit, mmnst, 1, dname, errmes);
  }
  count_must_be("RDSTE2", static_cast<int32_t>(status.size()), numst, "N1 /= NUMST", errmes);
  for (const std::string& s : status) r.stelst.push_back(s[0]);
  // Element addresses: from the file, or rebuilt from the sizes of the known sets.
  const bool has_elad = ha ? har_files::file_has_header(lunit, "ELAD") : find_group(lunit, "ELAD", errmes);
  if (has_elad) {
    r.elad = ha ? get_ints(lunit, "ELAD", numst, errmes) : read_ints(lunit, mmnst, dname, errmes);
    // For headers get_ints has made this test already; it matters for the "4b" form, where any
    // count up to mmnst is read.
    count_must_be("RDSTE2", static_cast<int32_t>(r.elad.size()), numst, "N1 /= NUMST", errmes);
    r.eladfound = true;
  } else {
    // Known sets are laid one after another from 1. Sizes 3, 5, 2 with status k, u, k give
    // addresses 1, 0, 4: the unknown set takes no room, though its size must still be at least 0.
    int32_t next = 1;
    for (int32_t s = 0; s < numst; ++s) {
      const int32_t size = stsz[static_cast<size_t>(s)];
      if (size < 0)
        stops::stop(stops::routine{"RDSTE2"}, errmes, "E-Expect STSZ at least zero", stops::error_class::program);
      const char st = r.stelst[static_cast<size_t>(s)];
      if (st == 'k') {
        r.elad.push_back(next);
        next += size;
      } else if (st == 'u') {
        r.elad.push_back(0);
      } else {
        stops::stop(stops::routine{"RDSTE2"}, errmes, "E-Unexpected STELST:" + std::string(1, st),
                    stops::error_class::program);
      }
    }
  }
  // Element names: the whole STEL, or one group per known set.
  const bool has_stel = ha ? har_files::file_has_header(lunit, "STEL") : find_group(lunit, "STEL", errmes);
  if (has_stel) {
    int32_t neltexpect = 0;
    for (int32_t s = 0; s < numst; ++s)
      if (r.stelst[static_cast<size_t>(s)] == 'k' && stsz[static_cast<size_t>(s)] >= 0)
        neltexpect += stsz[static_cast<size_t>(s)];
    const int32_t neltfound = count_of(lunit, form, "STEL", true, errmes);
    // More names than expected are accepted, since wrstel also writes the unused places in a gap
    // between sets; fewer are not.
    if (neltfound < neltexpect) {
      qd_output::qd_to_out('t', 0, "NEltExpect=", std::to_string(neltexpect), ", NEltFound=",
                           std::to_string(neltfound));
      stops::stop(stops::routine{"RDSTE2"}, errmes, "E-NEltExpect too large", stops::error_class::program);
    }
    if (neltfound > mmel) {
      qd_output::qd_to_out('t', 0, "MMEL=", std::to_string(mmel), ", NEltFound=", std::to_string(neltfound));
      stops::stop(stops::routine{"RDSTE2"}, errmes, "E-MMEL not large enough", stops::error_class::program);
    }
    if (ha) {
      r.stel = get_strings("RDSTE2", lunit, "STEL", 12, mmel, dname2, "E-NCRead problem", errmes);
    } else {
      // count_of has worked on the unit since the group was first found, so it is found again to
      // place the unit at its values.
      find_group(lunit, "STEL", errmes);
      r.stel = read_strings(lunit, mmel, 12, dname2, errmes);
    }
    r.sizestel = static_cast<int32_t>(r.stel.size());
    for (int32_t s = 0; s < numst; ++s) {
      const int32_t size = stsz[static_cast<size_t>(s)], ad = r.elad[static_cast<size_t>(s)];
      // Address 6 with size 2 needs 7 names. The sum test above would miss this for sets placed
      // after a gap.
      if (r.stelst[static_cast<size_t>(s)] == 'k' && size >= 0 && ad > 0 && ad + size - 1 > r.sizestel) {
        qd_output::qd_to_out('t', 0, "Set number ", std::to_string(s + 1));
        stops::stop(stops::routine{"RDSTE2"}, errmes, "E-Not room for elements of set in STEL",
                    stops::error_class::program);
      }
    }
  } else {
    // A header-array file has no set groups to turn to, so the result goes back without avail
    // being set.
    if (ha) return r;
    for (int32_t s = 0; s < numst; ++s) {
      const int32_t size = stsz[static_cast<size_t>(s)], ad = r.elad[static_cast<size_t>(s)];
      if (r.stelst[static_cast<size_t>(s)] != 'k' || size < 0) continue;
      if (!find_group(lunit, element_group("RDSTE2", s + 1, errmes), errmes)) return r;
      incpar(ad + size - 1, mmel, dname2, errmes);
      const std::vector<std::string> names = read_strings(lunit, size, 12, dname2, errmes);
      count_must_be("RDSTE2", static_cast<int32_t>(names.size()), size, "N1 /= STSZ(I)", errmes);
      // Grows the table to the set's last name and leaves blank names in any gap. Sets of 3 names
      // at 1 and 2 names at 6 make stel 7 long with places 4 and 5 blank, while sizestel, which
      // adds up the names read, is 5.
      if (static_cast<int32_t>(r.stel.size()) < ad + size - 1) r.stel.resize(static_cast<size_t>(ad + size - 1), std::string(12, ' '));
      std::copy(names.begin(), names.end(), r.stel.begin() + (ad - 1));
      r.sizestel += size;
    }
  }
  r.avail = true;
  return r;
}

// Counts the variables, sets, elements and subsets on a file. The form is settled once and handed
// on as known, so the readers called here do not look it up again.
equations_set_sizes rdneqsl(int32_t eqsun, bool knowreadtype, std::string_view readtype, std::string& errmes) {
  const qd_callinfo::trace_scope trace("RDNEQSL");
  const std::string form = form_of("RDNEQSL", read_form(eqsun, knowreadtype, readtype, errmes),
                                   "E-Unexpected ThisReadType:", errmes);
  equations_set_sizes r;
  r.nvar = count_of(eqsun, form, "VARS", true, errmes);
  // The count sizes the names read: each takes 15 bytes of the file, so a count the file
  // cannot hold is damaged.
  if (15 * int64_t{r.nvar} > unit_io::inquire(eqsun).size)
    stops::stop_as_given(stops::routine{"RDNEQSL"}, errmes,
                         "E-Header VARS of " + unit_io::name_of(eqsun) + " counts more variables than the file holds",
                         stops::error_class::user);
  const variable_headers::variable_names vars =
      variable_headers::rdvars(eqsun, true, form, std::max(r.nvar, 0), "MMNVC - local to this routine", errmes);
  r.maxncp = vars.mmaxle;
  r.numst = count_of(eqsun, form, "STNM", false, errmes);
  // A header with 0 sets counts as present, and an absent one leaves numst at -1 in the result.
  r.stav = r.numst >= 0;
  r.stelav = count_of(eqsun, form, "ELST", false, errmes) >= 0;
  // The element count needs both the sizes and the status, so it is taken when both are on file.
  if (r.stav && r.stelav) {
    const set_names sets = rdsts(eqsun, true, form, r.numst, "MMNST - local to this routine", errmes);
    std::vector<char> status(static_cast<size_t>(std::max(r.numst, 1)), ' ');
    bool stelav = false;
    qdhmel(eqsun, form, r.numst, r.numst, sets.stsz, stelav, status, r.numstel, errmes);
  }
  const int32_t nvcar = count_of(eqsun, form, "VCAR", false, errmes);
  r.nvarstn = std::max(nvcar, 0);
  r.vcalav = nvcar >= 0 && count_of(eqsun, form, "VCLB", false, errmes) >= 0;
  // The number of subsets is the length of the array of small set numbers, which wrssmp writes
  // first in group SSI1 or as header SSLS.
  const int32_t nss = count_of(eqsun, form, form == "4b" ? "SSI1" : "SSLS", false, errmes);
  r.ssinav = nss >= 0;
  if (r.ssinav) {
    r.numss = nss;
    r.nssmp = std::max(count_of(eqsun, form, "SSMP", false, errmes), 0);
  }
  return r;
}

}  // namespace set_headers
