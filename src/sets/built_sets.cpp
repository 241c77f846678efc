// The size and element-name stages of built sets: intertemporal, ranked, equal, set-expression,
// condition and product sets, the element tables grown as names are placed.
#include "sets/built_sets.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "coefficients/coefficient_access.h"
#include "command_file/kvinc1.h"
#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/qd_arrays.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "manref/qdmanref.h"
#include "model_tables/kvinc6.h"
#include "model_tables/psimmod1.h"
#include "model_tables/wnmzcom1.h"
#include "model_tables/work_arrays.h"
#include "sets/product_names.h"
#include "sets/set_element_reads.h"
#include "sets/set_expressions.h"

namespace built_sets {

namespace {

using termination::error_class;

constexpr std::string_view rname = "MZST";

// Compares the first character only, so the text after a status or type letter plays no part.
bool letter_is(const model_tables::text_column& c, int32_t i, char letter) { return c(i)[0] == letter; }

std::string name_of(int32_t setno) { return std::string(fixed_field::rtrim(wnmzcom1::tables.stnam(setno))); }

// Set numbers start at 1. The number is tested against the length of ssz as well as numst, so that
// the reads of the set tables that follow stay within the sizes held.
void require_set(int32_t setno, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  if (setno < 1 || setno > tables.numst || setno > tables.ssz.size())
    stops::stop(stops::routine{rname}, errmes, "E-Set number " + std::to_string(setno) + " out of range",
                error_class::program);
}

// The size of an operand set, which its SET statement has worked out.
int32_t size_of(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  const int32_t n = wnmzcom1::tables.ssz(setno);
  // A negative size means not worked out yet. Zero is a valid size, that of an empty set, and
  // passes.
  if (n < 0)
    stops::stop(stops::routine{rname}, errmes, "E-Size of set " + name_of(setno) + " not known yet",
                error_class::program);
  return n;
}

// Element tables large enough for positions up to `last`.
void hold(int64_t last, std::string& errmes) {
  // The position arrives in 64 bits, so a block start plus a count cannot wrap round before this
  // test. The tables grow only when the position lies beyond mmel.
  if (last > std::numeric_limits<int32_t>::max())
    stops::stop(stops::routine{rname}, errmes, "E-Too many elements for the element tables", error_class::user);
  if (last > wnmzcom1::tables.mmel) mzincp(static_cast<int32_t>(last), wnmzcom1::tables.mmel, "MMEL", errmes);
}

// Copies name and long name of element position `from` to position `to`.
void copy_element(int64_t from, int64_t to) {
  auto& tables = wnmzcom1::tables;
  tables.stel(to) = tables.stel(from);
  tables.longstel(to) = tables.longstel(from);
}

// The block of set setno (its names go from stadd on), or 0 when it has none; the
// tables then hold positions up to stadd + n - 1.
int64_t block_of(int32_t setno, int64_t n, std::string& errmes) {
  const int32_t first = wnmzcom1::tables.stadd(setno);
  // Positions start at 1, so 0 can tell the caller that there are no names to place. An empty set
  // with a block still gets its start back, and hold is then asked only for the position before
  // it.
  if (first <= 0) return 0;
  hold(int64_t{first} + n - 1, errmes);
  return first;
}

// The start and end integers of an intertemporal set, 64-bit.
std::pair<int64_t, int64_t> intertemporal_range(int32_t setno, std::string& errmes) {
  const auto& tables = wnmzcom1::tables;
  int64_t start = tables.stisin(setno), end = tables.stiein(setno);
  // The coefficient's value is added to the fixed integer and does not replace it: stisin 2 with a
  // coefficient value of 5 starts the set at 7.
  if (tables.stiscn(setno) > 0) start += coefficient_access::first_integer(tables.stiscn(setno), errmes);
  if (tables.stiecn(setno) > 0) end += coefficient_access::first_integer(tables.stiecn(setno), errmes);
  // Only the start is limited here, because intertemporal_names stores it in stist as 32 bits. The
  // end may lie outside that range, as it serves only to work out the size, which has its own
  // check.
  if (start < std::numeric_limits<int32_t>::min() || start > std::numeric_limits<int32_t>::max()) {
    qd_output::qd_to_out('t', 0, "\\\\n %% The first element of set '", name_of(setno), "' would be number ",
                         std::to_string(start), ".");
    stops::stop(stops::routine{rname}, errmes, "E-Intertemporal start out of range", error_class::user);
  }
  return {start, end};
}

// 64-bit size checked against what the tables can hold.
int32_t checked_size(int32_t setno, int64_t n, std::string& errmes) {
  if (n > std::numeric_limits<int32_t>::max()) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Set '", name_of(setno), "' would have ", std::to_string(n),
                         " elements, more than this program can hold.");
    stops::stop(stops::routine{rname}, errmes, "E-Set too large", error_class::user);
  }
  return static_cast<int32_t>(n);
}

}  // namespace

void intertemporal_size(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const auto [start, end] = intertemporal_range(setno, errmes);
  // Both ends count: 3 to 7 gives 5 elements and 5 to 4 gives none. An end further below the start
  // would give a negative number, which elsewhere means an unknown size, so it is raised to 0.
  tables.ssz(setno) = checked_size(setno, std::max<int64_t>(0, end - start + 1), errmes);
  if (letter_is(tables.stszst, setno, 'f') && tables.ssz(setno) != tables.stszub(setno))
    stops::stop(stops::routine{rname}, errmes, "E-Size and Max size expected equal", error_class::program);
}

// Runs after intertemporal_size: the range is worked out again for its start, but the number of
// names comes from ssz. stist is set even when no name is then written.
void intertemporal_names(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const int64_t start = intertemporal_range(setno, errmes).first;
  const int32_t size = tables.ssz(setno);
  tables.stist(setno) = static_cast<int32_t>(start);
  const std::string_view stem_text = fixed_field::rtrim(tables.stistm(setno));
  // A blank stem counts as a single blank, so L is at least 1 and the names begin with that blank.
  const std::string stem = stem_text.empty() ? std::string(1, ' ') : std::string(stem_text);
  // The form by the number of names: the bracket form below 10^(10-L), the plain form
  // below 10^(12-L), L the stem's length.
  const auto below_power = [&](int64_t exponent) {
    // The power is 64-bit because the exponent can reach 11. An exponent of zero or less leaves it
    // at 1, which only an empty set is below.
    int64_t power = 1;
    for (int64_t k = 0; k < exponent; ++k) power *= 10;
    return size < power;
  };
  const int64_t l = static_cast<int64_t>(stem.size());
  // Of the 12 characters, two go to the brackets and L to the stem. The stem "year" (L = 4) leaves
  // 6 digits, so it takes brackets below 1000000 elements and the plain form below 100000000. The
  // test looks at the number of elements, not at the integers themselves, so a late start can
  // still make a name too long.
  const bool brackets = below_power(10 - l);
  if (!brackets && !below_power(12 - l)) {
    qd_output::qd_to_out('t', 0, "\\\\n %% Set '", name_of(setno), "' has ", std::to_string(size),
                         " elements, too many to name from the stem '", stem, "'.");
    stops::stop(stops::routine{rname}, errmes, "E-ISTEM too long", error_class::program);
  }
  // Unless runtsz is set, no more than stszub names are written, even when the size is larger. The
  // block is nevertheless held for the full size.
  const int64_t count = kvinc1.runtsz ? size : std::min(size, tables.stszub(setno));
  if (count <= 0) return;
  const int64_t first = block_of(setno, size, errmes);
  if (first == 0) return;
  bool cut = false;
  for (int64_t k = 0; k < count; ++k) {
    const std::string n = std::to_string(start + k);
    // Cut to 12 characters: a large first integer may lose the closing bracket.
    const std::string full = brackets ? stem + "[" + n + "]" : stem + n;
    // With the stem "year" and a start of 10000000, the first two names, year[10000000] and
    // year[10000001], are both cut to year[1000000. One cut name is enough to call for the
    // duplicate check after the loop.
    cut = cut || full.size() > 12;
    const std::string name = full.substr(0, 12);
    tables.stel.set(first + k, name);
    tables.longstel.set(first + k, name);
  }
  // Names cut to 12 characters may repeat, which a set's elements never do.
  if (cut) set_element_reads::refuse_duplicate_names(first, static_cast<int32_t>(count), errmes);
}

// The names are copied one at a time within the same table, so the two blocks must not overlap: an
// early copy would otherwise replace a source name still to be read.
void mzstrnk(int32_t thissetsize, bool rankdown, int32_t origsetelad, int32_t rankedsetelad, int32_t mmel,
             std::span<std::string> stel, std::span<const float> rankingvalues, std::string& errmes) {
  qd_callinfo::trace_scope trace("MZSTRNK");
  if (thissetsize <= 0) return;
  const int64_t limit = std::min<int64_t>(mmel, static_cast<int64_t>(stel.size()));
  // Both blocks are checked whole before anything is copied, with 64-bit sums so that a large
  // start cannot wrap round. The limit is the smaller of mmel and the span's real length.
  if (origsetelad < 1 || rankedsetelad < 1 || int64_t{origsetelad} + thissetsize - 1 > limit ||
      int64_t{rankedsetelad} + thissetsize - 1 > limit)
    stops::stop(stops::routine{"MZSTRNK"}, errmes, "E-Ranked set outside the element table", error_class::program);
  std::vector<float> ranked(static_cast<size_t>(thissetsize));
  std::vector<int32_t> perm(static_cast<size_t>(thissetsize));
  // perm gives, for each rank, the source position counted from 1. Values 3, 9, 5 ranked down give
  // perm 2, 3, 1, so the second source name comes first. The sorted values in ranked are not used
  // afterwards.
  qdrank(thissetsize, rankdown, rankingvalues, ranked, perm, errmes);
  auto& longstel = wnmzcom1::tables.longstel;
  for (int32_t i = 0; i < thissetsize; ++i) {
    const int64_t from = int64_t{origsetelad} + perm[static_cast<size_t>(i)] - 1, to = int64_t{rankedsetelad} + i;
    stel[static_cast<size_t>(to - 1)] = stel[static_cast<size_t>(from - 1)];
    // The limits above were tested against stel alone, so the long names have their own test.
    if (to <= longstel.size() && from <= longstel.size()) longstel(to) = longstel(from);
  }
}

// The source set needs its size and its names in place first, since the result is a reordering of
// them. Nothing is evaluated when the ranked set has no block.
void ranked_names(int32_t setno, std::string_view caller, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const int32_t source = tables.stisin(setno);
  const int32_t n = size_of(source, errmes);
  if (block_of(setno, n, errmes) == 0) return;
  const int32_t object = tables.stiein(setno);
  // The sign tells a coefficient from a variable, so zero names neither.
  if (object == 0)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected IEIN value for ranked set", error_class::program);
  // Both buffers keep at least one entry, even for an empty set. The call below still receives
  // exactly n real values to fill.
  std::vector<float> values(static_cast<size_t>(std::max(n, 1)));
  // An integer coefficient's values come in its own array; they rank as reals.
  const bool integers = object > 0 && tables.cstp(object) == 'i';
  std::vector<int32_t> int_values(integers ? values.size() : 1);
  coefficient_access::current_values(caller, object > 0 ? "cs" : "vc", object > 0 ? object : -object,
                                     std::span<float>(values).first(static_cast<size_t>(n)), int_values, errmes);
  if (integers) std::copy_n(int_values.begin(), n, values.begin());
  // For a ranked set stistm holds the direction, not a stem for names.
  const std::string_view direction = fixed_field::rtrim(tables.stistm(setno));
  if (direction != "d" && direction != "u")
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ISTEM value for Set Ranked:" + tables.stistm(setno),
                error_class::program);
  // The span over stel is taken only now, after block_of may have grown the tables, so that it
  // covers the new block.
  mzstrnk(n, direction == "d", tables.stadd(source), tables.stadd(setno), tables.mmel, tables.stel.data(), values,
          errmes);
}

// Only the size is copied here. The kinds of the two sets are compared to report a conversion, and
// a pair other than 'i' and 'n' stops.
void equality_size(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const int32_t source = tables.stisin(setno);
  tables.ssz(setno) = size_of(source, errmes);
  const char to = tables.sttp(setno)[0], from = tables.sttp(source)[0];
  if (to == from) return;
  if (to == 'i' && from == 'n')
    qd_output::qd_to_out('t', 0, "  [Converting non-intertemporal set to intertemporal]");
  else if (to == 'n' && from == 'i')
    qd_output::qd_to_out('t', 0, "  [Converting intertemporal set to non-intertemporal]");
  else
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected STTP combination in Set Equality case",
                error_class::program);
}

void equality_names(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const int32_t source = tables.stisin(setno), n = size_of(source, errmes);
  const int64_t first = block_of(setno, n, errmes);
  // An empty source ends here, before its first name is looked at to decide about the brackets.
  if (first == 0 || n == 0) return;
  const int64_t from = tables.stadd(source);
  // A source that was never given a block has no valid start, and its names cannot be copied. The
  // table's length is read after block_of, which may have changed it.
  if (from < 1 || from + n - 1 > tables.stel.size())
    stops::stop(stops::routine{rname}, errmes, "E-Elements of set " + name_of(source) + " not in place",
                error_class::program);
  // The first name decides for the whole set, since intertemporal_names uses one form for all the
  // names of a set.
  const bool unbracket =
      tables.sttp(setno)[0] == 'n' && tables.sttp(source)[0] == 'i' && tables.stel(from).find('[') != std::string::npos;
  for (int64_t k = 0; k < n; ++k) {
    copy_element(from + k, first + k);
    if (!unbracket) continue;
    // The copy is edited, so the source keeps its brackets, and so does the long name of the new
    // element. Each bracket is looked for separately because a name cut to 12 characters may have
    // lost the closing one.
    std::string name = tables.stel(first + k);
    if (const size_t b = name.find('['); b != std::string::npos) name.erase(b, 1);
    if (const size_t b = name.find(']'); b != std::string::npos) name.erase(b, 1);
    tables.stel.set(first + k, name);
  }
}

// There are two ways to the size. The difference of two sizes leaves nothing on the element stack,
// so expression_names has a result to take only after the evaluation by mzstexp.
void expression_size(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  if (setno > mzbas1_vars.ntermssetexp.size())
    stops::stop(stops::routine{rname}, errmes, "E-Set " + std::to_string(setno) + " has no expression row",
                error_class::program);
  // The terms of all the expressions lie one after another in setexparray, so the earlier sets'
  // term counts add up to the offset. With counts 3, 1 and 5, the terms of set 3 start at entry 5.
  int64_t p = 0;
  for (int32_t k = 1; k < setno; ++k) p += mzbas1_vars.ntermssetexp(k);
  if (mzbas1_vars.ntermssetexp(setno) == 3 && p + 3 <= mzbas1_vars.setexparray.size()) {
    const int32_t a = mzbas1_vars.setexparray(p + 1), op = mzbas1_vars.setexparray(p + 2),
                  b = mzbas1_vars.setexparray(p + 3);
    // This is the case of a difference whose second set has unknown elements while the first set's
    // are known. There are no names to compare, so the sizes must do.
    if (a > 0 && op == -6 && b > 0 && a <= tables.numst && b <= tables.numst && letter_is(tables.stelst, b, 'u') &&
        !letter_is(tables.stelst, a, 'u')) {
      // The elements left over cannot be known either, so the result must carry the unknown status
      // too.
      if (!letter_is(tables.stelst, setno, 'u')) {
        qd_output::qd_to_out('t', 0, "BIGSETNO=", std::to_string(a), ", COMPSETNO=", std::to_string(b), ", SETNO=",
                             std::to_string(setno));
        qd_output::qd_to_out('t', 0, "STELST(SETNO)=", tables.stelst(setno), ", STELST(BIGSETNO)=", tables.stelst(a),
                             ", STELST(COMPSETNO)=", tables.stelst(b));
        stops::stop(stops::routine{rname}, errmes, "E-Expect stelstUnknown", error_class::program);
      }
      if (!letter_is(tables.sttp, a, 'n') || !letter_is(tables.sttp, b, 'n'))
        stops::stop(stops::routine{rname}, errmes, "E-Expect Non-Intertemporal sets", error_class::program);
      // The subtraction relies on the second set lying within the first: sizes 10 and 4 give 6.
      tables.ssz(setno) = size_of(a, errmes) - size_of(b, errmes);
      return;
    }
  }
  const auto out = set_expressions::mzstexp("mz", setno, 0, true, false, 0, {}, errmes);
  if (!out.doneok) stops::stop(stops::routine{rname}, errmes, "E-Expect DoneOK true [1]", error_class::program);
  tables.ssz(setno) = out.setsize;
}

void expression_names(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const auto& mzbas1_vars = mzbas1::mzbas1_vars;
  const int32_t n = tables.ssz(setno);
  // The stack must hold exactly one result, of the size recorded for this set. This catches a
  // result that another evaluation has replaced or added to since expression_size.
  if (mzbas1_vars.topsetexpstack != 1 || mzbas1_vars.setexpsizestack(1) != n)
    stops::stop(stops::routine{rname}, errmes, "E-Expression result of set " + name_of(setno) + " not on the stack",
                error_class::program);
  const int64_t first = block_of(setno, n, errmes);
  if (first == 0) return;
  const int32_t from = mzbas1_vars.setexpstartstack(1);
  for (int32_t k = 0; k < n; ++k) {
    tables.stel(first + k) = mzbas1_vars.setexpeltstack(from + k);
    tables.longstel(first + k) = mzbas1_vars.setexplongeltstack(from + k);
  }
}

namespace {
// The map of the condition's subset: its first entry and the bigger set's size, checked
// to lie within the maps.
std::pair<int64_t, int32_t> condition_map(int32_t setno, std::string& errmes) {
  // Both condition stages go through this check, so they work on the same stretch of the map: one
  // entry for each element of the bigger set, selected or not.
  const auto& tables = wnmzcom1::tables;
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  if (tables.stiscn(setno) != -200) stops::stop(stops::routine{rname}, errmes, "E-Expect SETCND", error_class::program);
  const int32_t big = tables.stisin(setno), ssno = tables.stiein(setno);
  const int32_t n = size_of(big, errmes);
  if (ssno < 1 || ssno > tables.numss || ssno > tables.ssmpst.size())
    stops::stop(stops::routine{rname}, errmes, "E-Subset number " + std::to_string(ssno) + " out of range",
                error_class::program);
  const int64_t p = tables.ssmpst(ssno);
  if (p < 1)
    stops::stop(stops::routine{rname}, errmes, "E-Map of subset " + std::to_string(ssno) + " not placed",
                error_class::program);
  // The last entry must lie within both the declared length dssmp and the array's real length,
  // because condition_size also writes to these entries.
  if (p + n - 1 > std::min(kvinc6_vars.dssmp, kvinc6_vars.ssmp.size()))
    stops::stop(stops::routine{rname}, errmes, "E-Map of subset " + std::to_string(ssno) + " beyond the maps",
                error_class::program);
  return {p, n};
}
}  // namespace

// Runs once for each filling of the map, as it replaces the marks by positions. A second run would
// take a position 1 for a mark and miss all the others.
void condition_size(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  auto& kvinc6_vars = kvinc6::kvinc6_vars;
  const auto [p, n] = condition_map(setno, errmes);
  int32_t count = 0;
  // The marks are counted before the next loop starts to overwrite them.
  for (int64_t l = 0; l < n; ++l) count += kvinc6_vars.ssmp(p + l) == 1 ? 1 : 0;
  tables.ssz(setno) = count;
  int64_t next = p;
  // The map is packed in place. next never passes the entry being read, so no unread mark is lost.
  // Marks 0 1 0 1 1 become 2 4 5, and the zeros written below complete them to 2 4 5 0 0, with
  // size 3.
  for (int32_t l = 1; l <= n; ++l)
    if (kvinc6_vars.ssmp(p + l - 1) == 1) kvinc6_vars.ssmp(next++) = l;
  if (next - p != count) stops::stop(stops::routine{rname}, errmes, "E-ELPOS problem", error_class::program);
  // Clearing the tail removes marks left over from before the packing, which condition_names would
  // otherwise take for selected elements.
  for (int64_t k = p + count; k <= p + n - 1; ++k) kvinc6_vars.ssmp(k) = 0;
  // The maps in use advance by the exact count only when runtss is set in the preliminary pass or
  // in postsimpass2. Otherwise they advance by the upper bound stszub, whatever the number
  // selected.
  kvinc6_vars.nssmp += ((kvinc1.prelim || psimmod1.postsimpass2) && kvinc1.runtss) ? count : tables.stszub(setno);
}

// Runs after condition_size and reads the map as positions within the bigger set. Before that
// stage the entries are still marks, and each 1 would select the first element.
void condition_names(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const auto& kvinc6_vars = kvinc6::kvinc6_vars;
  const auto [p, n] = condition_map(setno, errmes);
  const int32_t big = tables.stisin(setno);
  int64_t first = tables.stadd(setno);
  if (first <= 0) return;
  for (int64_t l = 0; l < n; ++l) {
    const int64_t e = kvinc6_vars.ssmp(p + l);
    // Zeros fill the rest of the map after the last selected position.
    if (e <= 0) continue;
    if (e > n)
      stops::stop(stops::routine{rname}, errmes, "E-Selected element " + std::to_string(e) + " beyond its set",
                  error_class::program);
    // Room is made one name at a time, so the tables grow only as far as the names actually
    // placed.
    hold(first, errmes);
    // Positions count from 1 within the bigger set: with its block at 101, entry 4 copies the name
    // at 104. The target moves on only after a copy, so the new block has no gaps.
    copy_element(int64_t{tables.stadd(big)} + e - 1, first++);
  }
}

void product_size(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  // One factor is widened before multiplying, so the product is exact: 50000 by 50000 gives
  // 2500000000, which checked_size then refuses as beyond 32 bits.
  const int64_t n = int64_t{size_of(tables.stisin(setno), errmes)} * size_of(tables.stiein(setno), errmes);
  tables.ssz(setno) = checked_size(setno, n, errmes);
}

void product_names(int32_t setno, std::string& errmes) {
  require_set(setno, errmes);
  auto& tables = wnmzcom1::tables;
  const int32_t a = tables.stisin(setno), b = tables.stiein(setno);
  const int64_t n1 = size_of(a, errmes), n2 = size_of(b, errmes);
  // The block is made ready before the call below takes the data of stel and mmel, so that both
  // already reflect any growth.
  const int64_t first = block_of(setno, n1 * n2, errmes);
  if (first == 0) return;
  const auto pr = product_names::mzelpr(0, tables.mmel, tables.stel.data(), tables.stnam(a), tables.stnam(b),
                                        tables.stnam(setno), tables.stadd(a), tables.stadd(b), first, n1, n2, errmes);
  if (pr.doneok) return;
  // A failure must say which of the two sets holds the pair of elements that clash, as the message
  // below names that set. Any other answer is a program error, whereas the clash itself is a user
  // error.
  if (pr.probsetno != 1 && pr.probsetno != 2)
    stops::stop(stops::routine{rname}, errmes, "E-Unexpected ProbSetNo", error_class::program);
  const std::string q = "\"";
  qd_output::qd_to_out('t', 0, " Unable to assign names for elements of Set product.\\\\n [Problem occurs with elements ",
                       q, fixed_field::fit(pr.origprobelt1, 12), q, " (number ", std::to_string(pr.prben1), ") and\\\\n   ",
                       q, fixed_field::fit(pr.origprobelt2, 12), q, " (number ", std::to_string(pr.prben2), ") of the ",
                       fixed_field::fit(pr.probsetno == 1 ? "first" : "second", 6), " set.");
  // The pair is shown first in its original form with its element numbers, then in the shortened
  // form that both share, so the user can tell which names to change.
  qd_output::qd_to_out('t', 0, "  When trying to assign elements, these elements are both\\\\n   truncated to ", q,
                       fixed_field::rtrim(pr.prbel1), q, ".]");
  qdmanref::manreftt("qdd2.4.6.10", "[See Section 4.6.10 of QDD-2.]", errmes);
  stops::stop(stops::routine{rname}, errmes, "E-Product not set up", error_class::user);
}

}  // namespace built_sets
