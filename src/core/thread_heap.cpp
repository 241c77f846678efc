// A helper thread's own heap, made ready before the thread takes work.
#include "core/thread_heap.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace thread_heap {

void make_ready(std::size_t bytes) {
  constexpr std::size_t block = std::size_t{120} << 10, most_blocks = 64;
  // Held through volatile pointers, which the compiler cannot leave out.
  std::array<void* volatile, most_blocks> held{};
  const std::size_t n = std::clamp<std::size_t>((bytes + block - 1) / block, 1, most_blocks);
  for (std::size_t k = 0; k < n; ++k) held[k] = std::malloc(std::clamp<std::size_t>(bytes, 1, block));
  for (std::size_t k = 0; k < n; ++k) std::free(held[k]);
}

}  // namespace thread_heap
