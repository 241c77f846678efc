// The coefficient values of the master's first step, handed to a servant on its SLC file.
#include "servants/first_step_values.h"

#include <algorithm>
#include <vector>

#include "coefficients/coefficient_access.h"
#include "coefficients/coefficient_views.h"
#include "core/qd_callinfo.h"
#include "core/qd_random.h"
#include "core/stops.h"
#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "model_tables/wnmzcom1.h"
#include "reads_writes/argument_links.h"
#include "servants/servant_side.h"
#include "solution_files/record_groups.h"

namespace {

using stops::error_class;
constexpr std::string_view rname = "MZSLCV";

// Coefficient c's values of its storage kind (its reals in double precision when
// usedoublec): the view and the count the tables give (strings: their characters).
struct held_values {
  // Its flags are tested in the order single, dbl, integer by both the writer and the reader; what
  // is left is taken as characters.
  argument_links::storage_kind kind;
  int64_t count = 0;
  coefficient_views views;
};

// Shared by the writer and the reader, so both choose the kind by the same rule: from the tables
// and the run's own usedoublec, as the file records no kind. A negative size counts as 0.
held_values held(int32_t c, bool usedoublec, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  held_values h;
  h.kind = argument_links::kind_of(tables.cstp(c), usedoublec, tables.cschlen(c));
  h.count = std::max<int64_t>(tables.cssize(c), 0);
  h.views = coefficient_values::current(c, rname, errmes);
  // For strings the count is in characters while the view is checked in strings: 36 characters of
  // length 12 make 3. The inner max keeps a length of 0 from dividing by zero.
  argument_links::check_view(h.kind, h.views, h.kind.chars ? h.count / std::max(h.kind.chlen, 1) : h.count, rname,
                             errmes);
  return h;
}

bool allocated(int32_t c) {
  const auto& tables = wnmzcom1::tables;
  return tables.csisallocated(c) && tables.cssize(c) >= 0;
}

// Callers rely on this not returning: the code after each call indexes and copies without a
// further test.
void does_not_fit(std::string& errmes) {
  stops::stop(stops::routine{rname}, errmes, "E-Servant SLC file does not fit this model", error_class::user);
}

// A negative result is treated by the callers as a missing header, so a count of 0 still means the
// header is there.
int32_t count_of(int32_t unit, std::string_view header, std::string& errmes) {
  return record_groups::count_of(unit, "ha", header, false, errmes);
}

}  // namespace

// Gathers values in ascending coefficient number, one list per kind. No offsets are stored, so the
// reader must walk SVCN in the same order: single-precision coefficients of 3 and 2 values give
// five SVRV values, the first three belonging to the first.
void put_first_step_values(int32_t unit, bool usedoublec, std::string& errmes) {
  const qd_callinfo::trace_scope trace(rname);
  const quiet_exchange_files quiet(errmes);
  const auto& tables = wnmzcom1::tables;
  std::vector<int32_t> numbers, counts, ints;
  std::vector<float> reals;
  std::vector<double> doubles;
  std::vector<std::string> chars;
  for (int32_t c = 1; c <= tables.numcs; ++c) {
    if (!allocated(c)) continue;
    const held_values h = held(c, usedoublec, errmes);
    // The count is narrowed to 32 bits for SVCZ below, so a larger one must stop here.
    if (h.count > INT32_MAX) stops::stop(stops::routine{rname}, errmes, "E-Coefficient too large", error_class::user);
    // Entry i of both lists describes the same coefficient. One with no values is still listed, so
    // the reader allocates it too.
    numbers.push_back(c);
    counts.push_back(static_cast<int32_t>(h.count));
    const auto n = static_cast<size_t>(h.count);
    if (h.kind.single) reals.insert(reals.end(), h.views.cvrp.begin(), h.views.cvrp.begin() + n);
    else if (h.kind.dbl) doubles.insert(doubles.end(), h.views.cvdp.begin(), h.views.cvdp.begin() + n);
    else if (h.kind.integer) ints.insert(ints.end(), h.views.cvip.begin(), h.views.cvip.begin() + n);
    else
      for (size_t i = 0; i < n; ++i) chars.emplace_back(1, h.views.cscp[i]);
  }
  record_groups::put_ints(unit, "SVCN", numbers, "Coefficients of the master's first step", errmes);
  record_groups::put_ints(unit, "SVCZ", counts, "Their numbers of values", errmes);
  // A kind without values gets no header, which the reader takes as an empty list.
  if (!reals.empty()) {
    const auto n = static_cast<int32_t>(reals.size());
    putrm(unit, "SVRV", reals, n, 1, n, 1, "Real values", errmes);
  }
  if (!doubles.empty()) put_doubles(unit, "SVDV", doubles, "Real values in double precision", errmes);
  if (!ints.empty()) record_groups::put_ints(unit, "SVIV", ints, "Integer values", errmes);
  if (!chars.empty()) record_groups::put_strings(unit, "SVSV", chars, 1, "Characters of the strings", errmes);
  auto& generator = rt_random::model_generator();
  std::vector<int32_t> seed(static_cast<size_t>(generator.seed_size()), 0);
  generator.get_seed(seed);
  record_groups::put_ints(unit, "RNGS", seed, "Random-number generator state", errmes);
}

bool has_first_step_values(int32_t unit, std::string& errmes) {
  const quiet_exchange_files quiet(errmes);
  return count_of(unit, "SVCN", errmes) >= 0;
}

// Reads every list into memory first, then deals the values out by the coefficient order of SVCN,
// checking each coefficient's size before its values are copied.
void take_first_step_values(int32_t unit, bool usedoublec, std::string& errmes) {
  const qd_callinfo::trace_scope trace(rname);
  const quiet_exchange_files quiet(errmes);
  const auto& tables = wnmzcom1::tables;
  const int32_t n = count_of(unit, "SVCN", errmes);
  if (n < 0) does_not_fit(errmes);
  const std::vector<int32_t> numbers = record_groups::get_ints(unit, "SVCN", n, errmes);
  const std::vector<int32_t> counts = record_groups::get_ints(unit, "SVCZ", n, errmes);
  // Each kind's values, as many as the file holds.
  std::string lname;
  // A missing header gives a negative count, which would become a huge size if cast unclamped.
  std::vector<float> reals(static_cast<size_t>(std::max(count_of(unit, "SVRV", errmes), 0)));
  if (!reals.empty()) {
    const auto m = static_cast<int32_t>(reals.size());
    getrmc(unit, "SVRV", reals, m, 1, m, 1, lname, errmes);
  }
  std::vector<double> doubles = get_doubles(unit, "SVDV", false, errmes);
  const int32_t nints = count_of(unit, "SVIV", errmes);
  const std::vector<int32_t> ints =
      nints > 0 ? record_groups::get_ints(unit, "SVIV", nints, errmes) : std::vector<int32_t>{};
  const int32_t nchars = count_of(unit, "SVSV", errmes);
  const std::vector<std::string> chars =
      nchars > 0 ? record_groups::get_strings(rname, unit, "SVSV", 1, nchars, "SVSV", "E-SVSV problem", errmes)
                 : std::vector<std::string>{};
  auto& generator = rt_random::model_generator();
  const std::vector<int32_t> seed = record_groups::get_ints(unit, "RNGS", generator.seed_size(), errmes);

  // One position per kind, moved only by coefficients of that kind: reals of 3, integers of 4,
  // then reals of 2 take at_real from 0 to 3 to 5 and at_int from 0 to 4.
  size_t at_real = 0, at_double = 0, at_int = 0, at_char = 0;
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int32_t c = numbers[i];
    // The range test comes first because the tables are then looked up by c.
    if (c < 1 || c > tables.numcs || tables.cssize(c) != counts[i]) does_not_fit(errmes);
    // Must come before held, which fetches the views the values are copied into.
    if (!tables.csisallocated(c)) coefficient_access::mzal1c(c, errmes);
    const held_values h = held(c, usedoublec, errmes);
    const auto m = static_cast<size_t>(counts[i]);
    // Each kind's values taken in turn; a kind that runs short does not fit.
    const auto take = [&](const auto& from, size_t& at, auto to) {
      // Tested before copying: with 5 values on file and 3 taken, a coefficient of 3 more needs 6
      // and stops.
      if (at + m > from.size()) does_not_fit(errmes);
      std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(at), m, to.begin());
      at += m;
    };
    if (h.kind.single) take(reals, at_real, h.views.cvrp);
    else if (h.kind.dbl) take(doubles, at_double, h.views.cvdp);
    else if (h.kind.integer) take(ints, at_int, h.views.cvip);
    else {
      if (at_char + m > chars.size()) does_not_fit(errmes);
      // An empty string stands for a blank; without the test it would put a null character in the
      // coefficient.
      for (size_t k = 0; k < m; ++k) h.views.cscp[k] = chars[at_char + k].empty() ? ' ' : chars[at_char + k][0];
      at_char += m;
    }
  }
  // Values left over mean that the file and this run disagree on kinds or counts, even though no
  // coefficient ran short.
  if (at_real != reals.size() || at_double != doubles.size() || at_int != ints.size() || at_char != chars.size())
    does_not_fit(errmes);
  // Done last, so a file that does not fit stops before the generator's state is changed.
  generator.put_seed(seed);
}

void put_run_closure(int32_t unit, const std::string& exogenous, const std::string& shocked, std::string& errmes) {
  const quiet_exchange_files quiet(errmes);
  // The loop below indexes shocked by the length of exogenous.
  if (exogenous.size() != shocked.size())
    stops::stop(stops::routine{rname}, errmes, "E-Closure flags of two lengths", error_class::program);
  std::vector<int32_t> codes(exogenous.size());
  // The shocked flag counts only for exogenous columns: "xxn" with "yny" gives 2, 1, 0, which
  // reads back as "xxn" and "ynn".
  for (size_t c = 0; c < codes.size(); ++c) codes[c] = exogenous[c] != 'x' ? 0 : shocked[c] == 'y' ? 2 : 1;
  record_groups::put_ints(unit, "SVCL", codes, "Closure of the accurate complementarity run", errmes);
}

void take_run_closure(int32_t unit, int32_t totcol, std::string& exogenous, std::string& shocked, std::string& errmes) {
  const quiet_exchange_files quiet(errmes);
  // A missing header fails here too, as its negative count cannot equal a positive totcol.
  if (totcol < 1 || count_of(unit, "SVCL", errmes) != totcol) does_not_fit(errmes);
  const std::vector<int32_t> codes = record_groups::get_ints(unit, "SVCL", totcol, errmes);
  // Whatever the caller's strings held is replaced; both end with totcol characters.
  exogenous.assign(codes.size(), 'n');
  shocked.assign(codes.size(), 'n');
  for (size_t c = 0; c < codes.size(); ++c) {
    if (codes[c] < 0 || codes[c] > 2) does_not_fit(errmes);
    // Code 2 passes both this test and the next, so a shocked column is always exogenous as well.
    if (codes[c] > 0) exogenous[c] = 'x';
    if (codes[c] == 2) shocked[c] = 'y';
  }
}
