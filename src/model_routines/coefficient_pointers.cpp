// The routines that reach a coefficient or variable by number: storage views, allocation and
// release through the model's store, and the copy of current values.
#include "model_routines/coefficient_pointers.h"

#include <algorithm>
#include <array>
#include <span>

#include "command_file/mzbas1.h"
#include "core/fixed_field.h"
#include "core/qd_callinfo.h"
#include "core/qd_output.h"
#include "core/stops.h"
#include "core/termination.h"
#include "model_routines/model_store.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/string_pools.h"
#include "model_tables/wnmzcom1.h"
#include "statements/statement_support.h"

namespace {

// The model's store routine of entry `entry`; an empty one is the program's fault.
template <class F>
F& store_routine(F*& entry, std::string_view rname, std::string& errmes) {
  // The entry is looked up at the moment of the call, so a routine registered late still counts. A
  // null entry stops the run under the caller's name rather than being called through.
  if (!entry)
    stops::stop(stops::routine{rname}, errmes, "E-Store routine not registered", termination::error_class::program);
  return *entry;
}

// The range tests come before the lookup, so a number below 1, above numcs or beyond the flag
// table counts as not allocated and is never used as an index.
bool is_allocated(int32_t csno) {
  const auto& tables = wnmzcom1::tables;
  return csno >= 1 && csno <= tables.numcs && csno <= tables.csisallocated.size() && tables.csisallocated(csno);
}

}  // namespace

void mzctp(int32_t csno, coefficient_views& views, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  views = coefficient_views{};
  if (!is_allocated(csno)) {
    // The number may be the very thing that is wrong, so the name is fetched only when csno lies
    // inside the name table; otherwise the message shows an empty name.
    const std::string name =
        csno >= 1 && csno <= tables.csnam.size() ? fixed_field::rtrim_copy(tables.csnam(csno)) : "";
    qd_output::qd_to_out('t', 0, "\\\\n %% Coeff number ", std::to_string(csno),
                         " \"" + name + "\" is not allocated yet are about to use it.\\\\n");
    stops::stop(stops::routine{"MZCTP"}, errmes, "E-Coeff not allocated", termination::error_class::program);
  }
  // Type 's' is the one handled here, from the string pools; every other type gets its views from
  // the store routine, which must be registered.
  if (tables.cstp(csno) != 's') return store_routine(store_services.ssctp, "MZCTP", errmes)(csno, views, errmes);
  // From the coefficient's first byte to the end of its pool.
  const std::span<char> pool = string_pools::pool_of(csno);
  const int64_t start = tables.cschwkst(csno);
  // The start is 1-based. In a pool of 100 bytes a start of 41 gives subspan(40), the last 60
  // bytes; 0 and 101 both stop. The view runs on past this coefficient's own strings, so the
  // caller must limit its length.
  if (start < 1 || start > static_cast<int64_t>(pool.size()))
    stops::stop(stops::routine{"MZCTP"}, errmes, "E-String coefficient outside its pool",
                termination::error_class::program);
  views.cscp = pool.subspan(static_cast<size_t>(start - 1));
}

void mzutp(int32_t csno, coefficient_views& views, std::string& errmes) {
  // Just these two views are cleared, unlike in mzctp and mzvtp, which reset the whole struct.
  views.cvrp = {};
  views.cvdp = {};
  // Inside the interpreter the updated values may not exist yet; a generated program's store
  // makes them with the coefficient.
  const auto& tables = wnmzcom1::tables;
  if (mzbas1::mzbas1_vars.isvantre &&
      !(csno >= 1 && csno <= tables.csucisallocated.size() && tables.csucisallocated(csno))) {
    const std::string name =
        csno >= 1 && csno <= tables.csnam.size() ? fixed_field::rtrim_copy(tables.csnam(csno)) : "";
    qd_output::qd_to_out('t', 0, "\\\\n %% Updated coeff number ", std::to_string(csno),
                         " \"" + name + "\" is not allocated yet are about to use it.\\\\n");
    stops::stop(stops::routine{"MZUTP"}, errmes, "E-Coeff not allocated", termination::error_class::program);
  }
  if (store_services.ssutp) store_services.ssutp(csno, views, errmes);
}

void mzvtp(int32_t vcno, coefficient_views& views, std::string& errmes) {
  views = coefficient_views{};
  if (store_services.ssvtp) store_services.ssvtp(vcno, views, errmes);
}

void mzal1cv2(bool doalloc, bool doinit, int32_t csno, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  const std::span<const int32_t> ssz(tables.ssz.data());
  if (!doalloc) {
    if (!is_allocated(csno))
      stops::stop(stops::routine{"MZAL1CV2"}, errmes, "E-Expect CSNO to be allocated",
                  termination::error_class::program);
    return store_routine(store_services.ssal1c, "MZAL1CV2", errmes)(false, doinit, csno, tables.mmnst, ssz, errmes);
  }
  // Repeating an allocation does nothing: doinit is ignored and the present values, size and
  // extents stay.
  if (is_allocated(csno)) return;
  // The store allocates first and the flag is set after the size is known, so a stop in either
  // call leaves the coefficient unmarked.
  store_routine(store_services.ssal1c, "MZAL1CV2", errmes)(true, doinit, csno, tables.mmnst, ssz, errmes);
  int64_t size = 0;
  mzcvsizi8("cs", csno, size, errmes);
  tables.csisallocated(csno) = true;
  tables.cssize(csno) = size;
  const int32_t n = std::min(tables.csnind(csno), 7);
  // Each multiplier is the product of the extents before it, first argument fastest. Set sizes 3,
  // 4, 5 give multipliers 1, 3, 12.
  for (int32_t i = 1; i <= n; ++i) {
    tables.csdim(i, csno) = tables.ssz(wnmzcom1::cs_arg_set(csno, i));
    tables.csmult(i, csno) = i == 1 ? 1 : tables.csmult(i - 1, csno) * tables.csdim(i - 1, csno);
  }
  // Unused positions up to 7 get extent 1 and repeat the last used multiplier, 12 in that example,
  // or 1 for a scalar.
  for (int32_t i = n + 1; i <= 7; ++i) {
    tables.csdim(i, csno) = 1;
    tables.csmult(i, csno) = n == 0 ? 1 : tables.csmult(n, csno);
  }
}

void mzal1c(int32_t csno, std::string& errmes) { mzal1cv2(true, true, csno, errmes); }

// Release needs a registered entry and stops without one, whereas ssdauc then does nothing.
void mzda1c(int32_t csno, std::string& errmes) { store_routine(store_services.ssda1c, "MZDA1C", errmes)(csno, errmes); }

void mzcuvtv(std::string_view caller, std::string_view kind, int32_t number, bool copy_updated,
             std::span<float> real_out, int64_t real_start, std::span<int32_t> int_out, int64_t int_start,
             std::string& errmes) {
  const qd_callinfo::trace_scope trace("MZCUVTV");
  // A one-element placeholder fills the double argument; the false passed before it turns the
  // double copy off.
  std::array<double, 1> no_doubles{};
  mzcuvtvsd(fixed_field::rtrim(caller), fixed_field::rtrim(kind), number, copy_updated, real_out, real_start, false,
            no_doubles, 1, int_out, int_start, errmes);
}

void ssalvc(int32_t mmnst, std::span<const int32_t> ssz, std::string& errmes) {
  if (store_services.ssalvc) store_services.ssalvc(mmnst, ssz, errmes);
}

void ssdauc() {
  if (store_services.ssdauc) store_services.ssdauc();
}
