// The allocation limit of table columns (physical memory, or a ceiling set by tests) and the stops
// of the allocation protocol: failed, not allocated, unexpected action.
#include "core/table_columns.h"

#include <unistd.h>


#include "core/fixed_field.h"
#include "core/state_registry.h"
#include "core/termination.h"

namespace model_tables {

namespace {
// Column allocators call fits before taking memory, and it measures the request against physical
// memory or, when positive, this override. An allocator that cannot go on ends in one of the stops
// below, which pass its routine name and a status text to termination.
int64_t ceiling_for_tests = 0;

namespace {
const state_registry::registrar reg{state_registry::rank::core, "allocation_ceiling",
                                    [] { ceiling_for_tests = 0; }};
}  // namespace

int64_t physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 for a value it cannot determine; 2^40 bytes then keeps the ceiling
  // positive.
  if (pages <= 0 || page <= 0) return int64_t{1} << 40;
  return static_cast<int64_t>(pages) * page;
}
}  // namespace

int64_t allocation_ceiling() {
  // Measured on the first call only, while the override is read on every call and so takes effect
  // at once.
  static const int64_t phys = physical_memory();
  return ceiling_for_tests > 0 ? ceiling_for_tests : phys;
}

void set_allocation_ceiling_for_tests(int64_t bytes) { ceiling_for_tests = bytes; }

bool fits(int64_t n, int64_t elem_bytes) {
  if (n <= 0) return true;
  if (elem_bytes <= 0) return true;
  // Dividing avoids the overflow n * elem_bytes could reach: a ceiling of 100 with 8-byte rows
  // gives 12, so 12 rows fit and 13 do not.
  return n <= allocation_ceiling() / elem_bytes;
}

void text_column::set(int64_t i, std::string_view text) { (*this)(i) = fixed_field::fit(text, static_cast<size_t>(width_)); }

void allocation_failed(std::string_view rname, std::string_view errmes) {
  termination::stop(termination::routine{rname}, errmes, termination::error_class::allocation, 5014);
}

void not_allocated(std::string_view rname, std::string_view errmes) {
  termination::stop(termination::routine{rname}, errmes, termination::error_class::deallocation, 1);
}

// Replaces the caller's status text, which the other two stops pass on unchanged.
void unexpected_action(std::string_view rname, std::string& errmes) {
  errmes = "E-Unexpected ACTION";
  termination::stop(termination::routine{rname}, errmes, termination::error_class::program);
}

bool action_is(std::string_view action, std::string_view word) {
  // The whole word must match, so "dnc" is not taken for "d".
  return fixed_field::rtrim(action) == word;
}

}  // namespace model_tables
