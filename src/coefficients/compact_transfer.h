// Copies between a compact array (the block of a read or write through subsets, first
// index fastest) and the full array of a coefficient, through the subset maps.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace compact_transfer {

// The array in use (its size is the span's): none, single or double reals, integers or
// strings. Strings are one element each of the store: characters charstpos ..
// charstpos+lenstringstoreadorwrite-1 of an element are its string on file.
using array_in_use =
    std::variant<std::monostate, std::span<float>, std::span<double>, std::span<int32_t>, std::span<std::string>>;

struct array_kinds {
  array_in_use array;
  // Whether the array in use holds values of type T.
  template <class T>
  bool holds() const {
    return std::holds_alternative<std::span<T>>(array);
  }
  // The array in use as values of type T; empty when it holds another kind or none.
  template <class T>
  std::span<T> get() const {
    const auto* s = std::get_if<std::span<T>>(&array);
    return s ? *s : std::span<T>();
  }
  bool reals() const { return holds<float>() || holds<double>(); }
  int32_t lenstringsinmemory = 0;
  int32_t charstpos = 1;
  int32_t lenstringstoreadorwrite = 0;
  // On the work side: the caller's name for the size of its vector in use, reported as a
  // parameter the user can raise when it is too small for a fill ("f"); "?" for none.
  std::string_view sizename = "?";
};

using dims15 = std::array<int64_t, 15>;

// The subset maps of an array restricted to subsets, argument by argument.
struct subset_path {
  std::array<int32_t, 15> nssmap{};     // per argument: 0 none, > 0 maps, < 0 offsets
  std::span<const int64_t> ssmpsk;      // chain of map offsets or subset numbers, by argument
  std::span<const int64_t> ssmp;        // the subset-map table
  std::span<const int64_t> ssios;       // intertemporal offsets of the subsets
};

// act "t": compact (work) into full; "f": full into compact. The work array holds the
// kind of the full array: integers, strings (charstpos 1), and reals in the single
// precision vector unless the double one is in use (either converts to the full array's
// precision). Argument k's compact index i maps to the full index: nssmap(k) 0 keeps i;
// n > 0 takes i through n maps, i := ssmp[off + i - 1] for the next map offset off listed
// in ssmpsk; n < 0 adds ssios(s) of the -n subsets s listed in ssmpsk. The chain entries
// of argument k follow those of the earlier arguments. The full position is that index
// plus stpos(k) - 1. At most 9 dimensions. The arguments are checked, in this order,
// before anything moves: one full array kind, the work vector's size (a fill with a
// size name stops as a parameter problem), the extents and start positions, act, the
// number of dimensions.
void mztricss(std::string_view act, int32_t numdims, const array_kinds& work, const dims15& compact,
              const array_kinds& full, const dims15& fulldims, const dims15& stpos, std::span<const int64_t> ssmp,
              const std::array<int32_t, 15>& nssmap, std::span<const int64_t> ssmpsk, std::span<const int64_t> ssios,
              std::string& errmes);

}  // namespace compact_transfer
