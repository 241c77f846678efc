// The memory of the coefficient arrays, made ready ahead of the run's thread. The first
// touch of fresh pages (the system clearing them) costs far more than the fill that follows
// it, so the arrays are carved from one reserved mapping, new room in the order they are
// allocated, whose pages a helper thread faults in ahead of the carving, as far as the store
// says its arrays still to come will take. The helper faults a page in by writing a zero in
// it, only in room beyond the carving that no take() hands out until the helper is done
// with it, so an array's values are only what its own fill and its routines write, whichever
// thread met a page first. Room given back keeps its pages while the run goes on and is
// carved again for the arrays that follow (each filled whole when allocated, so what the
// room held before is never seen); the reset hands it back to the system. The reserve is
// advised as huge pages; where the helper finds them cold (slow to fault in), it faults in
// the rest as small pages. Where there is no reserve (the mapping refused, a request too
// small or beyond the reserve) the arrays come from the heap as before.
#pragma once
#include <cstddef>

namespace fresh_memory {

// The helper thread's name (as the system shows it).
constexpr const char* thread_name = "fresh pages";

// Room for `bytes` bytes carved from the reserve (page-aligned; at a huge page's bound for
// 2 MiB or more), or nullptr: the caller then takes it from the heap.
void* take(std::size_t bytes);
// Gives back room that take() returned and says so; false for memory that is not the
// reserve's. Its pages stay for the next take(), or return to the system after the reset.
bool give_back(void* p, std::size_t bytes) noexcept;
// Whether p lies in the reserve.
bool holds(const void* p);
// The arrays still to be allocated will take `bytes` bytes (as room_for() counts them): the
// helper makes ready beyond the carving what the room kept cannot serve. When everything
// carved was given back the reserve starts again from its front.
void expect(std::size_t bytes);
// The most room that take() uses for `bytes` bytes, an aligned start included (0 for a
// request the heap serves).
std::size_t room_for(std::size_t bytes);
// Bytes made ready beyond the carving so far (tests).
std::size_t ready_ahead();
// The reset: stops the helper and gives back to the system the pages it made ready ahead and
// the room kept; what is carved stays, and goes back to the system as it is given back
// until the next take() or expect().
void stop_ahead();

}  // namespace fresh_memory
