// Component pointer lists on file in both forms, and the complement of a list.
#include "solution_files/pointer_list_files.h"

#include <algorithm>
#include <vector>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "core/unit_io.h"
#include "header_array/classic_reads.h"
#include "header_array/seq_binary.h"
#include "solution_files/record_groups.h"

namespace pointer_list_files {

namespace {

// The fill text rptrd expects in the records of the counts. It must equal the fill that
// record_groups writes, or lists written by wrptr in the "4b" form would be refused as damaged.
constexpr std::string_view blanks4 = "    ";

using model_tables::at;

bool is_stream(int32_t unit) { return unit_io::inquire(unit).access == "stream"; }

// The form used on `unit`: "4b" on a file that is not open for stream access, else the
// given one, which must be "ha" or "4b" (`what` and the form otherwise).
std::string form_on(std::string_view routine, int32_t unit, std::string_view form, std::string_view what,
                    std::string& errmes) {
  // This return comes before the form word is looked at, so on such a file even an unknown word is
  // accepted and ignored.
  if (!is_stream(unit)) return "4b";
  return record_groups::form_of(routine, form, what, errmes);
}

const stops::routine rptrd_name{"RPTRD"};

// Says that a list on file breaks the rules of a pointer list: the file is damaged or foreign.
void say_damaged(int32_t unit, std::string_view header) {
  qd_output::qd_to_out('t', 0, "\\\\n %% Component list '", std::string(fixed_field::rtrim(header)), "' on file '",
                       unit_io::name_of(unit), "' is damaged or not a list of this model.");
}

// The first rule of a pointer list that the list read breaks (empty when none): counts
// within the sizes, entries within their variable, all entries used.
std::string_view list_problem(int32_t nvar, std::span<const int32_t> vectle, std::span<const int32_t> numcom,
                              int32_t totlis, int32_t room, std::span<const int32_t> list) {
  // This test must come first: with totlis within room, and room within the caller's array, the
  // entry reads below cannot run past the end of list.
  if (room < totlis) return "MMLIST is less than TOTLIS";
  // All counts are checked before they are used as offsets, since a negative one would move the
  // position in the joined list backwards.
  for (int32_t i = 1; i <= nvar; ++i) {
    if (numcom[at(i)] < 0) return " NUMCOM(I) < 0";
    if (numcom[at(i)] > vectle[at(i)]) return "  VECTLE(I) < NUMCOM(I) ";
  }
  int32_t used = 0;
  for (int32_t i = 1; i <= nvar; ++i) {
    const int32_t n = numcom[at(i)], size = vectle[at(i)];
    // A variable with none or all of its components has no entries in the joined list. With sizes
    // 5, 3, 4 and counts 2, 3, 1 the list holds 3 entries: two for variable 1, nothing for
    // variable 2, one for variable 3.
    if (n == 0 || n == size) continue;
    if (used + n > totlis) return "E 4 230";
    for (int32_t j = 1; j <= n; ++j) {
      if (list[at(used + j)] < 1) return " N3 < 1 ";
      if (list[at(used + j)] > size) return " N1 < N3  ";
    }
    used += n;
  }
  // Entries left over mean that counts and list do not belong together, such as totlis 4 where the
  // counts account for 3.
  if (used != totlis) return " TOTLIS /= NLISTU ";
  return {};
}

}  // namespace

std::string list_header(std::string_view header) {
  // fit gives four characters, so index 3 exists. "ABCD" becomes "ABCL" and "AB" becomes "AB L";
  // names that agree in their first three characters share one list header.
  std::string h = fixed_field::fit(header, 4);
  h[3] = 'L';
  return h;
}

void wrptr(int32_t unit, std::string_view header, std::string_view writetype, std::string_view complname, int32_t nvar,
           int32_t mmcomp, std::span<const int32_t> numcom, int32_t totlis, int32_t mmlist,
           std::span<const int32_t> list, std::string& errmes) {
  const qd_callinfo::trace_scope trace("WRPTR");
  const stops::routine rn{"WRPTR"};
  constexpr auto program = stops::error_class::program;
  // Both the declared capacity and the real span are tested, because first() below has undefined
  // behaviour when asked for more than the span holds. A negative totlis passes and is written as
  // an empty list.
  if (mmlist < totlis || static_cast<int64_t>(list.size()) < totlis)
    stops::stop(rn, errmes, "MMLIST is less than TOTLIS", program);
  if (nvar < 1) stops::stop(rn, errmes, "NVAR is less than 1", program);
  if (mmcomp < nvar || static_cast<int64_t>(numcom.size()) < nvar)
    stops::stop(rn, errmes, "MMCOMP is less than NVAR", program);
  const std::string name = fixed_field::fit(header, 4);
  const std::span<const int32_t> counts = numcom.first(static_cast<size_t>(nvar));
  const std::span<const int32_t> entries = list.first(static_cast<size_t>(std::max(totlis, 0)));
  // In the "4b" form the list has no name of its own: name, counts and list must follow in this
  // order, because rptrd reads them one after another.
  if (form_on("WRPTR", unit, writetype, "E-Unexpected WriteType:", errmes) == "4b") {
    record_groups::write_name("WRPTR", unit, name, errmes);
    record_groups::write_ints(unit, counts, errmes);
    record_groups::write_ints(unit, entries, errmes);
    return;
  }
  record_groups::put_ints(unit, name, counts, complname, errmes);
  const std::string lhead = list_header(name);
  // A name that already has 'L' in its 4th place, such as "ABCL", is its own list header, and
  // counts and list would then share one name.
  if (lhead == name) stops::stop(rn, errmes, "E-Headers must not agree", program);
  record_groups::put_ints(unit, lhead, entries, fixed_field::fit("LIST for " + std::string(complname), 70), errmes);
}

void rptrd(int32_t unit, std::string_view header, bool knowreadtype, std::string_view readtype, int32_t nvar,
           std::span<const int32_t> vectle, std::span<int32_t> numcom, int32_t& totlis, int32_t mmlist,
           std::string_view name2, std::span<int32_t> list, std::string& errmes) {
  const qd_callinfo::trace_scope trace("RPTRD");
  constexpr auto user = stops::error_class::user;
  if (nvar < 1) stops::stop(rptrd_name, errmes, "NVAR is less than 1", stops::error_class::program);
  if (static_cast<int64_t>(numcom.size()) < nvar || static_cast<int64_t>(vectle.size()) < nvar)
    stops::stop(rptrd_name, errmes, "E-NUMCOM shorter than NVAR", stops::error_class::program);
  const std::string name = fixed_field::fit(header, 4);
  // Room for the list: never beyond the caller's array.
  const int32_t room = static_cast<int32_t>(std::min<int64_t>(std::max(mmlist, 0), static_cast<int64_t>(list.size())));
  std::string form = "4b";
  if (is_stream(unit)) {
    form = form_on("RPTRD", unit, record_groups::read_form(unit, knowreadtype, readtype, errmes),
                   "E-Unexpected ReadType:", errmes);
  } else {
    std::string temp(4, ' ');
    posfil(unit, name, temp, errmes);
  }
  std::string_view problem;
  if (form == "4b") {
    std::string tfill(4, ' ');
    // nvar1 receives the number of counts found on file and tfill the fill text; either one
    // differing from what wrptr writes marks the file as damaged.
    int32_t nvar1 = 0;
    rd1i1b(unit, nvar, numcom, 1, nvar1, blanks4, tfill, errmes);
    if (tfill != blanks4)
      problem = "E-FILPB/TFILPB problem";
    else if (nvar1 != nvar)
      problem = "NVAR1 is not NVAR";
    if (!problem.empty()) {
      say_damaged(unit, name);
      stops::stop(rptrd_name, errmes, problem, user);
    }
    // read_ints returns at most room values, and room is no larger than list, so the copy fits.
    const std::vector<int32_t> got = record_groups::read_ints(unit, room, name2, errmes);
    totlis = static_cast<int32_t>(got.size());
    std::copy(got.begin(), got.end(), list.begin());
  } else {
    const std::vector<int32_t> counts = record_groups::get_ints(unit, name, nvar, errmes);
    std::copy(counts.begin(), counts.end(), numcom.begin());
    const std::string lhead = list_header(name);
    int32_t ndata = 0;
    hahmd1(unit, lhead, ndata, errmes);
    // The count on file is compared with room before got is sized by it, so a damaged count cannot
    // cause a huge allocation.
    if (ndata > room) {
      say_damaged(unit, lhead);
      stops::stop(rptrd_name, errmes, "MMLIST is less than TOTLIS", user);
    }
    // An empty list header holds nothing to read.
    std::vector<int32_t> got(static_cast<size_t>(std::max(ndata, 1)), 0);
    // These starting values stand when an empty list is not read: zero entries in one column,
    // which passes the test below and makes totlis 0.
    int32_t nrread = 0, ncread = 1;
    std::string lname(70, ' ');
    if (ndata > 0) getivn(unit, lhead, got, static_cast<int32_t>(got.size()), 1, nrread, ncread, lname, errmes);
    if (nrread > 0 && ncread != 1) {
      say_damaged(unit, lhead);
      stops::stop(rptrd_name, errmes, "E-Expect NCREAD=1", user);
    }
    totlis = nrread;
    std::copy_n(got.begin(), std::max(nrread, 0), list.begin());
  }
  problem = list_problem(nvar, vectle, numcom, totlis, room, list);
  if (!problem.empty()) {
    say_damaged(unit, name);
    stops::stop(rptrd_name, errmes, problem, user);
  }
  // Components out of order within a variable are warned about and kept.
  int32_t used = 0;
  for (int32_t i = 1; i <= nvar; ++i) {
    const int32_t n = numcom[at(i)];
    if (n == 0 || n == vectle[at(i)]) continue;
    for (int32_t j = 1; j < n; ++j) {
      // Neighbours must strictly increase, so a repeat is warned about too: for 2, 5, 5 the
      // warning comes at J= 2 with N3= 5 and N4= 5. Each such pair gives its own warning.
      const int32_t n3 = list[at(used + j)], n4 = list[at(used + j + 1)];
      if (n3 < n4) continue;
      qd_output::qd_to_out('t', 0, "\\\\n %%WARNING IN RPTRD", "\\\\n Components in list for variable number  ",
                           std::to_string(i), " are not in strictly increasing order.",
                           "\\\\n When J= ", std::to_string(j), " N3= ", std::to_string(n3),
                           " and N4= ", std::to_string(n4), "\\\\n");
      termination::qdwrn("in", 1, "input");
      errmes = fixed_field::fit("W-Components not in increasing order", 70);
    }
    used += n;
  }
}

// Marks the chosen components of a variable in workin and collects the unmarked ones. For size 5
// and entries 2, 4 finaln becomes 3, and 1, 3, 5 are added to finall.
void opptr(int32_t number, std::span<const int32_t> maxnum, std::span<const int32_t> orignu, int32_t totino,
           std::span<const int32_t> origli, int32_t mmlist, int32_t dmwork, std::span<int32_t> finaln, int32_t& totinf,
           std::span<int32_t> finall, std::span<int32_t> workin, std::string& errmes) {
  const qd_callinfo::trace_scope trace("OPPTR");
  const int32_t given = static_cast<int32_t>(std::min<int64_t>(totino, static_cast<int64_t>(origli.size())));
  const int32_t room = static_cast<int32_t>(std::min<int64_t>(mmlist, static_cast<int64_t>(finall.size())));
  const int32_t work = static_cast<int32_t>(std::min<int64_t>(dmwork, static_cast<int64_t>(workin.size())));
  totinf = 0;
  int32_t pos = 0;
  for (int32_t j = 1; j <= number; ++j) {
    const int32_t size = maxnum[at(j)], n = orignu[at(j)];
    // Also right for the two cases skipped next: none chosen gives the full size, all chosen gives
    // 0, and neither puts entries in finall, as the list rules demand.
    finaln[at(j)] = size - n;
    if (n == 0 || n == size) continue;
    incpar(size, work, "DMWORK", errmes);
    tstlei(pos + n, given, "E 1 110", errmes);
    std::fill_n(workin.begin(), size, 0);
    // Entries outside the variable mark nothing, so that the count check below fails.
    for (int32_t k = 1; k <= n; ++k) {
      const int32_t c = origli[at(pos + k)];
      if (c >= 1 && c <= size) workin[at(c)] = 1;
    }
    int32_t added = 0;
    for (int32_t c = 1; c <= size; ++c) {
      if (workin[at(c)] != 0) continue;
      ++totinf;
      incpar(totinf, room, "MMLIST", errmes);
      finall[at(totinf)] = c;
      ++added;
    }
    // A repeated entry marks one component once: size 5 with entries 2, 2 adds 4 components where
    // finaln says 3.
    if (added != finaln[at(j)])
      stops::stop(stops::routine{"OPPTR"}, errmes, "E-addition check failed", stops::error_class::user);
    pos += n;
  }
}

}  // namespace pointer_list_files
