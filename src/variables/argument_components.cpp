/*
 * Turns a variable name with arguments into the numbers of the components it designates. clcmpa
 * drives the work: it gives every argument a range of positions and, for a subset, the chain of
 * maps leading to the required set. It then runs through all combinations, using clcma1 to carry
 * positions into the required sets and qdparg to fold them into one number. The chains of all
 * arguments lie one after another in ssmaps, with smapsk holding how many entries precede each, so
 * the arguments must be handled in order.
 */
#include "variables/argument_components.h"

#include <array>

#include "core/column_view.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_checks.h"
#include "core/qd_output.h"
#include "core/qd_text.h"
#include "core/qdrcon.h"
#include "core/stops.h"
#include "model_tables/wnmzcom1.h"
#include "sets/subset_maps.h"
#include "variables/selection_support.h"

namespace argument_components {

using model_tables::at;
using selection_support::message_name;

namespace {

// Must not fall below 7, since clcmpa fills lo and hi up to position 7 whatever narg is.
constexpr int32_t xmmarg = 15;     // room of the work tables per argument
constexpr int32_t dsmap = subset_maps::mssdec;  // the shared table of chains

}  // namespace

// With sizes 3 and 4 and positions 2 and 3, 'f' gives 1 + 1*1 + 3*2 = 8 and 'l' gives (2-1)*4 + 3
// = 7. No arguments give 1, the single component of a scalar. Each position must lie within its
// set: only the final number is tested, and a position too large could yield the number of another
// component.
int32_t qdparg(char fastin, int32_t mmarg, int32_t narg, std::span<const int32_t> argsz, std::span<const int32_t> args,
               std::string& errmes) {
  const stops::routine rn{"QDPARG"};
  if (mmarg < narg) stops::stop(rn, errmes, "E-MMARG is not large enough", stops::error_class::program);
  if (fastin != 'f' && fastin != 'l') stops::stop(rn, errmes, "E-Unexpected FASTIN", stops::error_class::program);
  if (narg > (fastin == 'f' ? 10 : 7)) stops::stop(rn, errmes, "E-Not implemented", stops::error_class::program);
  int64_t number = 1;
  if (fastin == 'f') {
    int64_t stride = 1;
    for (int32_t k = 1; k <= narg; ++k) {
      number += stride * (args[at(k)] - 1);
      stride *= argsz[at(k)];
    }
  } else if (narg > 0) {
    number = args[0];
    for (int32_t k = 2; k <= narg; ++k) number = (number - 1) * argsz[at(k)] + args[at(k)];
  }
  // The sum is kept in 64 bits so that a number too large for the 32-bit result is seen here,
  // before it is narrowed.
  if (number < 1 || number > INT32_MAX)
    stops::stop(rn, errmes, "E-Component number out of range", stops::error_class::program);
  return static_cast<int32_t>(number);
}

void clcma1(int32_t indval, int32_t indno, int32_t narg, std::span<const int32_t> arg, std::span<const int32_t> xarg,
            std::span<const int32_t> smapsk, int32_t nsmap, std::span<const int32_t> ssmaps, int32_t& xelt,
            std::string& errmes) {
  const stops::routine rn{"CLCMA1"};
  const auto& tables = wnmzcom1::tables;
  // Position 1 is neutral for an argument that does not exist: it adds nothing to a component
  // number.
  if (indno > narg) {
    xelt = 1;
    return;
  }
  const int32_t a = arg[at(indno)];
  if (a < 0) {
    xelt = xarg[at(indno)];
    return;
  }
  // With smapsk 0, 2 and nsmap 3, argument 1 owns entries 1 to 2 and argument 2 entry 3. An empty
  // chain gives last = first - 1, which is allowed and leaves the position unchanged.
  const int32_t first = smapsk[at(indno)] + 1;
  const int32_t last = indno < narg ? smapsk[at(indno + 1)] : nsmap;
  if (last < first - 1) stops::stop(rn, errmes, "E-Bad LEVEL", stops::error_class::program);
  xelt = indval;
  // For an intertemporal set each link is an offset to add, not a table of positions: position 2
  // with ssios 3 becomes 5. The test a >= 1 keeps sttp from being asked about set 0.
  const bool intertemporal = a >= 1 && tables.sttp(a) == "i";
  for (int32_t k = first; k <= last; ++k) {
    const int32_t n = ssmaps[at(k)];
    if (intertemporal) {
      if (n < 1 || n > tables.numss) stops::stop(rn, errmes, "E-Bad SSIOS POS", stops::error_class::program);
      xelt = static_cast<int32_t>(xelt + tables.ssios(n));
    } else {
      if (n < 1 || n > tables.numss) stops::stop(rn, errmes, "E-Bad POS1", stops::error_class::program);
      // The result of one link is the input of the next, so the links must be applied in stored
      // order.
      xelt = static_cast<int32_t>(subset_maps::map_entry(n, xelt, "CLCMA1", errmes));
    }
  }
}

void clcmpa(std::string_view vname, int32_t mmarg, int32_t narg, std::span<const int32_t> arg,
            std::span<const std::string> arge, const variable_selection::variable_list& vars, int32_t mmcomp,
            std::string_view dname, int32_t skcomp, std::span<int32_t> comps, int32_t& ncmp, bool levok,
            bool& argok, bool& isinc, std::string& errmes) {
  qd_callinfo::trace_scope trace("CLCMPA");
  const stops::routine rn{"CLCMPA"};
  const auto& tables = wnmzcom1::tables;
  if (narg > xmmarg) stops::stop(rn, errmes, "E-XMMARG too small", stops::error_class::program);
  if (mmarg > xmmarg) stops::stop(rn, errmes, "E-XMMARG too small [2]", stops::error_class::program);
  // Set before any test, so that each refusal returns argok false and no components; isinc is then
  // left as the caller had it.
  argok = false;
  ncmp = 0;
  tstlei(mmcomp, static_cast<int32_t>(comps.size()), "E 1 150", errmes);

  // A user's mistake: explained, then refused (recovery mode) or the end of the run.
  auto refuse = [&] {
    bool isrec = false;
    qdrec(isrec, errmes);
    if (isrec) return;
    stops::stop(rn, errmes, "E-Bad variable arguments", stops::error_class::input);
  };

  const int32_t v = vars.find(vname, levok, errmes);
  if (v == 0) {
    qd_output::qd_to_out('t', 0, "\\\\n Unknown variable '", message_name(vname), "'.");
    return refuse();
  }
  const std::string name = message_name(vname);
  const int32_t nind = vars.vcnind[at(v)];
  if (nind != narg) {
    qd_output::qd_to_out('t', 0, "\\\\n Expected ", std::to_string(nind), " arguments for variable '", name,
                         "', but found ", std::to_string(narg), ".");
    return refuse();
  }
  const std::span<const int32_t> required = vars.argument_sets(v);
  std::array<int32_t, xmmarg> argsz{}, lo{}, hi{}, smapsk{};
  std::array<int32_t, dsmap> ssmaps{};
  int32_t nsmap = 0;
  for (int32_t k = 1; k <= narg; ++k) {
    const int32_t r = required[at(k)];
    // The size is that of the required set, even when a smaller subset is given, because
    // components are numbered over the required sets.
    argsz[at(k)] = tables.ssz(r);
    smapsk[at(k)] = nsmap;
    const int32_t given = arg[at(k)];
    if (given <= 0) {
      // Only elements whose names are stored can match.
      int32_t p = 0;
      const bool stored = tables.stadd(r) >= 1 && tables.stadd(r) + tables.ssz(r) - 1 <= tables.stel.size();
      for (int32_t e = 1; stored && e <= tables.ssz(r) && p == 0; ++e) {
        bool same = false;
        iccheq(fixed_field::rtrim(tables.stel(tables.stadd(r) + e - 1)), fixed_field::rtrim(arge[at(k)]), same, errmes);
        if (same) p = e;
      }
      if (p == 0) {
        qd_output::qd_to_out('t', 0, "\\\\n Argument number ", std::to_string(k), " of variable '", name, "' is '",
                             "\"", fixed_field::rtrim(arge[at(k)]), "\"", "'.\\\\n ",
                             " This is not an element of the required set '", message_name(tables.stnam(r)), "'.");
        return refuse();
      }
      // A named element is a range of one position, already counted in the required set, so it
      // adds no links to ssmaps.
      lo[at(k)] = hi[at(k)] = p;
      continue;
    }
    bool answer = false;
    int32_t level = 0;
    subset_maps::wnsmis(given, r, true, tables.numss, answer, level, subset_maps::chain_dname, nsmap, ssmaps, errmes);
    if (!answer) {
      qd_output::qd_to_out('t', 0, "\\\\n Argument number ", std::to_string(k), " of variable '", name, "' is '",
                           message_name(tables.stnam(given)), "'.\\\\n ", " This is not a subset of the required set '",
                           message_name(tables.stnam(r)), "'.");
      return refuse();
    }
    // level is the number of links this argument added; the next argument's chain starts after
    // them.
    nsmap += level;
    lo[at(k)] = 1;
    hi[at(k)] = tables.ssz(given);
  }
  if (narg > 7) stops::stop(rn, errmes, "E-NARG too large", stops::error_class::program);
  // Negative values are refused here, which is why clcma1 can be given an empty xarg below.
  for (int32_t k = 1; k <= narg; ++k)
    if (arg[at(k)] < 0) stops::stop(rn, errmes, "E-Unexpected ARG value", stops::error_class::program);
  // Unused places get the range 1 to 1, so the stepping below always works on seven places and
  // carries straight through these.
  for (int32_t k = narg + 1; k <= 7; ++k) lo[at(k)] = hi[at(k)] = 1;

  // Every combination, the first argument fastest.
  std::array<int32_t, 7> pos{}, mapped{};
  for (int32_t k = 1; k <= 7; ++k) pos[at(k)] = lo[at(k)];
  bool any = true;
  // An empty set has hi 0 and lo 1: there is no combination, and the call succeeds with ncmp 0 and
  // isinc true.
  for (int32_t k = 1; k <= 7; ++k) any = any && lo[at(k)] <= hi[at(k)];
  while (any) {
    for (int32_t k = 1; k <= narg; ++k) {
      const int32_t chain_end = k < narg ? smapsk[at(k + 1)] : nsmap;
      if (chain_end > smapsk[at(k)])
        clcma1(pos[at(k)], k, narg, arg, {}, smapsk, nsmap, ssmaps, mapped[at(k)], errmes);
      else mapped[at(k)] = pos[at(k)];
    }
    const int32_t number = qdparg('f', xmmarg, narg, argsz, mapped, errmes);
    ++ncmp;
    // The capacity test comes before the store into comps.
    incpar(skcomp + ncmp, mmcomp, dname, errmes);
    comps[at(skcomp + ncmp)] = number;
    int32_t k = 1;
    // Steps like an odometer: with ranges 1 to 2 and 1 to 3, position (2,1) resets the first place
    // and moves to (1,2).
    while (k <= 7 && pos[at(k)] == hi[at(k)]) {
      pos[at(k)] = lo[at(k)];
      ++k;
    }
    // All seven places have wrapped, so every combination is done; leaving here also keeps the
    // increment from touching an eighth place.
    if (k > 7) break;
    ++pos[at(k)];
  }
  argok = true;
  isinc = true;
  // Needed because a subset may list its elements in another order than the required set:
  // positions 1, 2 may map to 3, 1.
  for (int32_t i = 2; i <= ncmp; ++i) isinc = isinc && comps[at(skcomp + i)] > comps[at(skcomp + i - 1)];
}

}  // namespace argument_components
