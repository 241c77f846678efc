// Multi-dimensional array helpers (column-major, 1-based), linear searches and the
// in-place sort that also returns its permutation.
// Vectors are passed as spans; entry k of a vector is element k (1-based) of the
// routine's description, held at index k - 1.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// Positions and strides. The position is computed in 64 bits; a position that does not
// fit the result type stops the run.
void qdarrposi4(int32_t acdim, int32_t sizearrays, std::span<const int32_t> argarray,
                std::span<const int32_t> dimarray, int32_t& arrposition, std::string& errmes);
void qdarrposi8(int32_t acdim, int32_t sizearrays, std::span<const int64_t> argarray,
                std::span<const int64_t> dimarray, int64_t& arrposition, std::string& errmes);
// multarray (15 entries): strides of the extents dimarray (15 entries).
void qdcmultarr(int64_t acdim, std::span<const int64_t> dimarray, std::span<int64_t> multarray,
                std::string& errmes);
// bigposbase (16 entries): base offset of dimension thisdim from the next one's.
void qdcbpbase(int64_t thisdim, int64_t acdim, std::span<const int64_t> aposarray,
               std::span<const int64_t> multarray, std::span<int64_t> bigposbase,
               std::string& errmes);

// Block copies between two 7-dimensional arrays of extents d: the block of counts n
// starting at s (all 1-based) of arr1 goes to the same places in arr2.
using dims7 = std::array<int32_t, 7>;
void qdeqar(const dims7& d, std::span<const float> arr1, std::span<float> arr2, const dims7& s,
            const dims7& n, std::string& errmes);
void qdeqardbl(const dims7& d, std::span<const double> arr1, std::span<double> arr2,
               const dims7& s, const dims7& n, std::string& errmes);
// The whole array.
void qdeqr7(const dims7& d, std::span<const float> arr1, std::span<float> arr2,
            std::string& errmes);

// An array of single or double precision reals or of integers.
using scalar_array = std::variant<std::span<const float>, std::span<const double>, std::span<const int32_t>>;

// One value by multi-index (get1vria) or linear position (get1vriap) from the array of
// declared size sizearray, into the value of its kind; the other two values become 0.
void get1vria(scalar_array array, int32_t sizearray, int32_t sizearrays, std::span<const int32_t> dimarray,
              std::span<const int32_t> argposarray, float& singlevalue, double& doublevalue,
              int32_t& intvalue, std::string& errmes);
void get1vriap(scalar_array array, int64_t sizearray, int64_t sizearrays, std::span<const int64_t> dimarray,
               int64_t arrposition, float& singlevalue, double& doublevalue, int32_t& intvalue,
               std::string& errmes);

// Searches of positions stpos .. stpos+number-1. Names match ignoring ASCII letter case
// up to the name's last non-blank character, the element blank after it.
void gicfd(std::string_view name, int32_t arrdim, std::span<const std::string> array,
           int32_t stpos, int32_t number, bool& found, int32_t& pos, std::string& errmes);
void gicfdi8(std::string_view name, int64_t arrdim, std::span<const std::string> array,
             int64_t stpos, int64_t number, bool& found, int64_t& pos, std::string& errmes);
void iarfd(int32_t int_, int32_t dim, std::span<const int32_t> iarray, int32_t stpos,
           int32_t number, bool& found, int32_t& pos, std::string& errmes);

// In-place sort of list(1..numbertosort), ascending or with rankdown descending;
// order(k) is the position the key now at k had before.
void qdqsort(int32_t numbertosort, bool rankdown, std::span<float> list,
             std::span<int32_t> order);
void qdqsorti8(int32_t numbertosort, bool rankdown, std::span<int64_t> list,
               std::span<int32_t> order);
void qdrank(int32_t numbertorank, bool rankdown, std::span<const float> rankingvalues,
            std::span<float> rankedvalues, std::span<int32_t> rankedorder2origorder,
            std::string& errmes);
