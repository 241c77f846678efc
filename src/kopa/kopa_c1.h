// Generated data module of the model: the storage of its 40 coefficients, c00001 to
// c00040 by number. Every coefficient of kopa is real and kept in single precision; a
// coefficient's array has one dimension per argument (a scalar is one element), bounds 1
// to the size of the argument's set when it was allocated, column-major (first argument
// fastest). Sets 10 (SRC) and 12 (FAC) have fixed elements: their extents are 2 and 4
// whatever the set sizes say. The store serves only single-precision real coefficients
// (the table file's coefficient precision not 8); it has no double-precision twins.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "coefficients/coefficient_views.h"
#include "model_routines/model_store.h"

namespace kopa_c1 {

inline constexpr int32_t numcs = 40;
using model_store::coefficient_array;
using model_store::coefficient_shape;

// The model's coefficient table, by number.
inline constexpr std::array<coefficient_shape, numcs> shapes{{
    {"c00001", {}},
    {"c00002", {1, 10, 5}},
    {"c00003", {1, 10, 2, 5}},
    {"c00004", {1, 10, 11, 5}},
    {"c00005", {1, 10, 5}},
    {"c00006", {1, 10, 6}},
    {"c00007", {1, 10, 11, 5}},
    {"c00008", {3, 5}},
    {"c00009", {3, 12, 5}},
    {"c00010", {1, 3, 5}},
    {"c00011", {1, 10, 6, 5}},
    {"c00012", {2, 6, 5, 7}},
    {"c00013", {1, 10, 2, 6, 5}},
    {"c00014", {3, 5}},
    {"c00015", {3, 5}},
    {"c00016", {3, 5}},
    {"c00017", {1, 6}},
    {"c00018", {2, 5}},
    {"c00019", {1, 6}},
    {"c00020", {1, 10, 5}},
    {"c00021", {1, 10, 5}},
    {"c00022", {1, 10, 5}},
    {"c00023", {1, 10, 13}},
    {"c00024", {6, 5}},
    {"c00025", {1, 10}},
    {"c00026", {1, 10, 6, 5}},
    {"c00027", {1, 10, 5}},
    {"c00028", {1, 6}},
    {"c00029", {1, 10, 2, 5}},
    {"c00030", {2, 6, 5}},
    {"c00031", {2, 6, 5}},
    {"c00032", {6, 2}},
    {"c00033", {2, 6, 5}},
    {"c00034", {2}},
    {"c00035", {3, 4}},
    {"c00036", {3, 4, 5}},
    {"c00037", {3, 5}},
    {"c00038", {3, 5}},
    {"c00039", {3, 5}},
    {"c00040", {3, 5}},
}};

// Sizes the model compiler fixed: set 10 has 2 elements, set 12 has 4; 0 for the others.
int32_t fixed_set_size(int32_t setno);

struct kopa_c1_t {
  std::array<coefficient_array, numcs> c{};
  void reset() { *this = kopa_c1_t{}; }
};
extern kopa_c1_t store;

// The array of coefficient csno (1 to 40).
coefficient_array& array(int32_t csno);

}  // namespace kopa_c1

namespace kopa_c3 {
// Points the view that carries coefficient csno's values (cvrp) at its array; the caller
// has reset the views and checked the allocation. Another number stops ("E-Unexpected
// CSNO", class user).
void ssctp(int32_t csno, coefficient_views& views, std::string& errmes);
// The updated values of coefficient n and the values of variable n: kopa has neither, so
// both leave the views as they are.
void ssutp(int32_t n, coefficient_views& views, std::string& errmes);
void ssvtp(int32_t n, coefficient_views& views, std::string& errmes);
}  // namespace kopa_c3

namespace kopa_c5 {
// Allocates (doalloc) coefficient csno with the extents of its argument sets from ssz (set
// sizes by set number, mmnst of them), and fills it (doinit) with the "initialise
// coefficients" value when that is set. A number of the coefficient table without an
// array does nothing. Already allocated, a size that does not fit, or no memory: stop
// (class allocation, status 5014) with errmes as it came in.
void ssal1c(bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
            std::string& errmes);
}  // namespace kopa_c5

namespace kopa_c6 {
// Frees coefficient csno when the model tables say it is allocated and clears that flag;
// sizes and extents in the tables stay.
void ssda1c(int32_t csno, std::string& errmes);
}  // namespace kopa_c6
