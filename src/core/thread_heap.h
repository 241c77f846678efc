// A helper thread's own heap, made ready before the thread takes work. A thread's first
// allocation makes its allocation arena, and its heap then grows by what each allocation
// lacks, one system call a growth; each such call waits for the process's memory map, which
// other threads' calls may hold for a while. Made and grown once at the start,
// the heap keeps its extent, and later allocations within it make no call.
#pragma once
#include <cstddef>

namespace thread_heap {

// Makes the calling thread's heap and grows it to about `bytes` bytes (blocks below the
// size the allocator maps apart, freed at once; only their headers are touched).
void make_ready(std::size_t bytes);

}  // namespace thread_heap
