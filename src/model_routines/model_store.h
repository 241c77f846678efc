// The parts of a generated coefficient store that every model shares: the shape of one
// coefficient (its argument sets) and its array (values and extents, column-major, 1-based,
// a scalar as one element), the allocation, fill and release of one array, and the record
// through which the generic hooks and the formula frame reach the store of the model that
// runs (filled by the model's register_hooks).
// Every routine here stops on failure.
#pragma once
#include <array>
#include <memory>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "coefficients/coefficient_views.h"
#include "model_routines/fresh_memory.h"

namespace model_store {

// The largest number of arguments the views carry.
inline constexpr int32_t max_rank = 7;

// The argument sets of one coefficient or variable, in order (0 ends the list), and its
// kind of value: 'r' real (single precision), 'i' integer (a mapping).
struct coefficient_shape {
  std::string_view array;  // "c" (or "v") and the number in five digits
  std::array<int32_t, max_rank> sets;
  char type = 'r';
  int32_t nargs() const {
    int32_t n = 0;
    while (n < max_rank && sets[static_cast<size_t>(n)] != 0) ++n;
    return n;
  }
};

// The allocator of the arrays' values: room from the reserve whose pages are faulted in
// ahead of the run (model_routines/fresh_memory.h), else from the heap; a new element is left
// uninitialised (the types are trivial), so that the fill that follows an allocation is the
// only write before the routines'.
template <typename T>
struct fill_once_allocator : std::allocator<T> {
  using value_type = T;
  template <typename U>
  struct rebind {
    using other = fill_once_allocator<U>;
  };
  fill_once_allocator() = default;
  template <typename U>
  fill_once_allocator(const fill_once_allocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    if (n <= SIZE_MAX / sizeof(T))
      if (void* p = fresh_memory::take(n * sizeof(T))) return static_cast<T*>(p);
    return std::allocator<T>::allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (!fresh_memory::give_back(p, n * sizeof(T))) std::allocator<T>::deallocate(p, n);
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <typename T>
using array_values = std::vector<T, fill_once_allocator<T>>;

// One array: its values (real or integer, by its shape's type) and the extent of each
// dimension (rank 1 with extent 1 for a scalar).
struct coefficient_array {
  bool allocated = false;
  int32_t rank = 0;
  std::array<int64_t, max_rank> extents{};
  array_values<float> values;
  array_values<int32_t> ivalues;
};

// Sizes that the model compiler fixed for a set (0: the set's size in SSZ counts).
using fixed_size_fn = int32_t (*)(int32_t setno);

// Allocates array a of the given shape with the extents of its sets from ssz (set sizes by
// set number, mmnst of them) or the fixed sizes, its real elements filled with `initial`
// (integers with 0); stops (caller rname, class allocation,
// status 5014, errmes as it came in) when it is allocated already, a size does not fit or
// there is no memory.
void allocate(coefficient_array& a, const coefficient_shape& shape, fixed_size_fn fixed, int32_t mmnst,
              std::span<const int32_t> ssz, std::string_view rname, std::string& errmes, float initial = 0.0f);
// Every real element set to the "initialise coefficients" value when that is set.
void fill_initial(coefficient_array& a);
// Frees the array's values.
void release(coefficient_array& a);

// ssal1c of a store whose coefficients 1 to shapes.size() are real in single precision or
// integer: the size check, then allocation (doalloc) and fill (doinit).
void ssal1c(std::span<coefficient_array> arrays, std::span<const coefficient_shape> shapes, fixed_size_fn fixed,
            bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
            std::string& errmes);
// ssda1c of such a store: frees coefficient csno when the model tables say it is allocated
// and clears that flag (sizes and extents in the tables stay).
void ssda1c(std::span<coefficient_array> arrays, int32_t csno);
// ssctp of such a store: the real (or integer) view at coefficient csno's array; another
// number stops ("E-Unexpected CSNO", class user).
void ssctp(std::span<coefficient_array> arrays, std::span<const coefficient_shape> shapes, int32_t csno, coefficient_views& views, std::string& errmes);

}  // namespace model_store

// The generated store routines of the model that runs, reached by number; the model's
// register_hooks fills them. An empty entry leaves the views reset (ssutp, ssvtp), does
// nothing (ssalvc, ssdauc) or stops as an internal error (the others).
struct store_services_t {
  void (*ssctp)(int32_t csno, coefficient_views& views, std::string& errmes) = nullptr;
  void (*ssutp)(int32_t csno, coefficient_views& views, std::string& errmes) = nullptr;
  void (*ssvtp)(int32_t vcno, coefficient_views& views, std::string& errmes) = nullptr;
  void (*ssal1c)(bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
                 std::string& errmes) = nullptr;
  void (*ssda1c)(int32_t csno, std::string& errmes) = nullptr;
  void (*ssalvc)(int32_t mmnst, std::span<const int32_t> ssz, std::string& errmes) = nullptr;
  void (*ssdauc)() = nullptr;
  // The coefficients' arrays and shapes by number (entry csno - 1), as the formula
  // routines index them.
  std::span<model_store::coefficient_array> (*arrays)() = nullptr;
  std::span<const model_store::coefficient_shape> (*shapes)() = nullptr;

  void reset() { *this = store_services_t{}; }
};
extern store_services_t store_services;
