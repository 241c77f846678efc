// Allocation, fill, release and views of one array of a generated coefficient store, and the
// record of the running model's store routines.
#include "model_routines/model_store.h"

#include <omp.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

#include "command_file/mzbas1.h"
#include "command_file/sim_settings.h"
#include "core/fixed_field.h"
#include "core/state_registry.h"
#include "core/table_columns.h"
#include "core/termination.h"
#include "model_tables/coefficient_sizes.h"
#include "model_tables/wnmzcom1.h"

store_services_t store_services;

namespace {
const state_registry::registrar reg{state_registry::rank::model_routines, "store_services",
                                    [] { store_services.reset(); }};
}  // namespace

namespace model_store {

namespace {

constexpr size_t huge_page = size_t{2} << 20;

// Bytes of a fill that repay one thread of a team, and the most threads that still make
// it faster: the first touch of fresh pages (the system zeroing them) is what the threads
// share, and it stops scaling at about eight.
constexpr size_t fill_bytes_per_thread = size_t{4} << 20;
constexpr size_t most_fill_threads = 8;

// A new array of count elements, each `initial`, whose memory is touched once, by that fill.
// Where it spans 2 MiB or more of the heap its whole huge pages are advised as such before
// (fresh pages cost far more than a second pass over them; the system may refuse the
// advice: the array works the same); the reserve chooses its own page size. A large fill
// is shared out among threads by whole huge pages: a fill, the same values whatever their
// number.
template <typename T>
void allocate_filled(array_values<T>& v, size_t count, T initial) {
  v.reserve(count);
  const size_t bytes = count * sizeof(T);
  if (bytes >= huge_page && !fresh_memory::holds(v.data())) {
    const auto begin = reinterpret_cast<uintptr_t>(v.data());
    const uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1), last = (begin + bytes) & ~(huge_page - 1);
    if (last > first) (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  v.resize(count);  // uninitialised: the fill below is the first touch
  T* const p = v.data();
  const size_t available = static_cast<size_t>(std::max(omp_get_max_threads(), 1));
  const int threads = static_cast<int>(std::min({available, most_fill_threads, bytes / fill_bytes_per_thread}));
  if (threads < 2) {
    std::fill(p, p + count, initial);
    return;
  }
  // Pieces end at the huge pages' bounds, so that no page is touched by two threads.
  constexpr size_t per_page = huge_page / sizeof(T);
  const size_t lead = (huge_page - reinterpret_cast<uintptr_t>(p) % huge_page) % huge_page / sizeof(T);
  const auto bound = [&](int64_t k) { return k == 0 ? size_t{0} : std::min(count, lead + static_cast<size_t>(k - 1) * per_page); };
  const auto pieces = static_cast<int64_t>(2 + (count > lead ? (count - lead) / per_page : 0));
#pragma omp parallel for schedule(static) num_threads(threads)
  for (int64_t k = 0; k < pieces; ++k) std::fill(p + bound(k), p + bound(k + 1), initial);
}

// The extents of an array of the given shape and its number of elements; false when a set
// is beyond the sizes or the count does not fit.
bool extents_of(const coefficient_shape& shape, fixed_size_fn fixed, int32_t mmnst, std::span<const int32_t> ssz,
                std::array<int64_t, max_rank>& extents, int64_t& count) {
  const int32_t n = shape.nargs();
  extents = {};
  count = 1;
  for (int32_t j = 0; j < std::max(n, 1); ++j) {
    int64_t e = 1;
    if (n > 0) {
      const int32_t set = shape.sets[static_cast<size_t>(j)];
      if (const int32_t f = fixed ? fixed(set) : 0; f > 0) e = f;
      else if (set > mmnst || set > static_cast<int32_t>(ssz.size())) return false;
      else e = std::max(ssz[static_cast<size_t>(set - 1)], 0);
    }
    extents[static_cast<size_t>(j)] = e;
    if (__builtin_mul_overflow(count, e, &count)) return false;
  }
  int64_t bytes = 0;
  return !__builtin_mul_overflow(count, int64_t{4}, &bytes) && model_tables::fits(count, 4);
}

// The room the arrays of the store not allocated yet will take with the sizes as they are now.
size_t room_still_to_come(std::span<const coefficient_array> arrays, std::span<const coefficient_shape> shapes,
                          fixed_size_fn fixed, int32_t mmnst, std::span<const int32_t> ssz) {
  size_t room = 0;
  std::array<int64_t, max_rank> extents{};
  int64_t count = 0;
  for (size_t k = 0; k < arrays.size() && k < shapes.size(); ++k)
    if (!arrays[k].allocated && extents_of(shapes[k], fixed, mmnst, ssz, extents, count))
      room += fresh_memory::room_for(static_cast<size_t>(count) * 4);
  return room;
}

}  // namespace

void allocate(coefficient_array& a, const coefficient_shape& shape, fixed_size_fn fixed, int32_t mmnst,
              std::span<const int32_t> ssz, std::string_view rname, std::string& errmes, float initial) {
  const termination::routine r{rname};
  constexpr auto allocation = termination::error_class::allocation;
  if (a.allocated) termination::stop(r, errmes, allocation, 5014);
  std::array<int64_t, max_rank> extents{};
  int64_t count = 0;
  if (!extents_of(shape, fixed, mmnst, ssz, extents, count)) termination::stop(r, errmes, allocation, 5014);
  const int32_t n = shape.nargs();
  try {
    if (shape.type == 'i') allocate_filled(a.ivalues, static_cast<size_t>(count), int32_t{0});
    else allocate_filled(a.values, static_cast<size_t>(count), initial);
  } catch (const std::bad_alloc&) {
    termination::stop(r, errmes, allocation, 5014);
  }
  a.extents = extents;
  a.rank = std::max(n, 1);
  a.allocated = true;
}

void fill_initial(coefficient_array& a) {
  if (mzincf.incflg) std::fill(a.values.begin(), a.values.end(), mzincf.incfrl);
}

void release(coefficient_array& a) {
  array_values<float>().swap(a.values);
  array_values<int32_t>().swap(a.ivalues);
  a.allocated = false;
}

void ssal1c(std::span<coefficient_array> arrays, std::span<const coefficient_shape> shapes, fixed_size_fn fixed,
            bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
            std::string& errmes) {
  mztarsz2("cs", csno, errmes);
  if (csno < 1 || csno > static_cast<int32_t>(arrays.size())) return;
  // The store holds single-precision values only: a run that keeps real coefficients in
  // double precision would find no values behind the double views.
  if (mzbas1::mzbas1_vars.usedoublec) {
    errmes = fixed_field::fit("E-This program keeps coefficients in single precision only", 70);
    termination::stop(termination::routine{"SSAL1C"}, errmes, termination::error_class::program);
  }
  coefficient_array& a = arrays[static_cast<size_t>(csno - 1)];
  // A new array takes its initial value as it is first filled: the memory is touched once.
  const bool initial = doinit && mzincf.incflg;
  if (doalloc) {
    // The arrays still to come, this one included, are made ready ahead of the run.
    fresh_memory::expect(room_still_to_come(arrays, shapes, fixed, mmnst, ssz));
    allocate(a, shapes[static_cast<size_t>(csno - 1)], fixed, mmnst, ssz, "SSAL1C", errmes,
             initial ? mzincf.incfrl : 0.0f);
  } else if (doinit) {
    fill_initial(a);
  }
}

void ssda1c(std::span<coefficient_array> arrays, int32_t csno) {
  auto& tables = wnmzcom1::tables;
  if (csno < 1 || csno > tables.csisallocated.size() || !tables.csisallocated(csno)) return;
  if (csno <= static_cast<int32_t>(arrays.size())) release(arrays[static_cast<size_t>(csno - 1)]);
  tables.csisallocated(csno) = false;
}

void ssctp(std::span<coefficient_array> arrays, std::span<const coefficient_shape> shapes, int32_t csno,
           coefficient_views& views, std::string& errmes) {
  if (csno < 1 || csno > static_cast<int32_t>(arrays.size())) {
    errmes = fixed_field::fit("E-Unexpected CSNO", 70);
    termination::stop(termination::routine{"SSCTP"}, errmes, termination::error_class::user);
  }
  coefficient_array& a = arrays[static_cast<size_t>(csno - 1)];
  if (shapes[static_cast<size_t>(csno - 1)].type == 'i') views.cvip = std::span<int32_t>(a.ivalues);
  else views.cvrp = std::span<float>(a.values);
}

}  // namespace model_store
