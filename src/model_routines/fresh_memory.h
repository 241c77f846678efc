// The memory of the coefficient arrays, made ready ahead of the run's thread. The first
// touch of fresh pages (the system clearing them) costs far more than the fill that follows
// it, so the arrays are carved, in the order they are allocated, from one reserved mapping
// whose pages a helper thread faults in ahead of the carving, as far as the store says its
// arrays still to come will take. Faulting a page in leaves its contents alone (it is
// asked of the system, never written), so an array's values are only what its own fill and
// its routines write, whichever thread met a page first. An array given back returns its
// pages to the system. Where there is no reserve (the mapping refused, the system unable to
// fault pages in ahead, a request too small or beyond the reserve) the arrays come from the
// heap as before.
#pragma once
#include <cstddef>

namespace fresh_memory {

// The helper thread's name (as the system shows it).
constexpr const char* thread_name = "fresh pages";

// Room for `bytes` bytes carved from the reserve (page-aligned; whole huge pages for 2 MiB
// or more), or nullptr: the caller then takes it from the heap.
void* take(std::size_t bytes);
// Gives back room that take() returned (its pages return to the system) and says so; false
// for memory that is not the reserve's.
bool give_back(void* p, std::size_t bytes) noexcept;
// The arrays still to be allocated will take `bytes` bytes (as take() rounds them): the
// helper makes that much ready beyond the carving. When nothing carved is still in use the
// reserve starts again from its front.
void expect(std::size_t bytes);
// The room that take() would carve for `bytes` bytes (0 for a request the heap serves).
std::size_t room_for(std::size_t bytes);
// Bytes made ready beyond the carving so far (tests).
std::size_t ready_ahead();
// Stops the helper and gives back the pages it made ready ahead; what is carved stays.
void stop_ahead();

}  // namespace fresh_memory
