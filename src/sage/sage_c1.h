// Generated data module of the model: the storage of its 17 coefficients, c00001 to c00017
// by number. Every coefficient of sage is real and kept in single precision, except the
// mapping MAPSEC (5), whose values are integers (positions in SEC); a coefficient's array
// has one dimension per argument (a scalar is one element), bounds 1 to the size of the
// argument's set when it was allocated, column-major (first argument fastest). No set of
// sage has a size fixed by the model compiler. The store has no double-precision twins.
// Every routine here stops on failure.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "coefficients/coefficient_views.h"
#include "model_routines/model_store.h"

namespace sage_c1 {

inline constexpr int32_t numcs = 17;
using model_store::coefficient_array;
using model_store::coefficient_shape;

// The model's sets by number.
namespace sets {
inline constexpr int32_t com = 1, fac = 2, fin = 3, lab = 4, sec = 5;
}  // namespace sets

// The model's coefficient table, by number.
inline constexpr std::array<coefficient_shape, numcs> shapes{{
    {"c00001", {sets::com, sets::com}},  // VINT
    {"c00002", {sets::fac, sets::com}},  // VFAC
    {"c00003", {sets::com, sets::fin}},  // VFIN
    {"c00004", {sets::com}},             // POWTAX
    {"c00005", {sets::com}, 'i'},        // MAPSEC, a mapping to SEC
    {"c00006", {sets::com}},             // VOUT
    {"c00007", {sets::com}},             // SALES
    {"c00008", {sets::fac, sets::com}},  // SFAC
    {"c00009", {sets::com, sets::com}},  // SINT
    {"c00010", {sets::com, sets::fin}},  // PURCH
    {"c00011", {sets::com, sets::fin}},  // TAX
    {"c00012", {sets::fac}},             // VFACTOT
    {"c00013", {}},                      // INC
    {"c00014", {sets::com}},             // CSHR
    {"c00015", {sets::com}},             // PP
    {"c00016", {sets::com}},             // VLAB
    {"c00017", {sets::sec}},             // VOUTSEC
}};

// The 15 variables of the model (gdp, number 15, backsolved) and, written for Newton's
// method (auxiliary files "sagenwt"), the Newton variable "$del_Newton": there it is number
// 15, declared before the equations, and gdp number 16. All three are scalars.
inline constexpr int32_t numvc = 16;

// The model's variables, by number: their argument sets.
inline constexpr std::array<coefficient_shape, numvc> variable_shapes{{
    {"v00001", {sets::fac, sets::com}},  // x
    {"v00002", {sets::com, sets::com}},  // z
    {"v00003", {sets::com}},             // p
    {"v00004", {sets::com}},             // p_PP, levels in PP
    {"v00005", {sets::com}},             // y
    {"v00006", {sets::fac}},             // w
    {"v00007", {sets::com, sets::fin}},  // d
    {"v00008", {sets::fin}},             // e
    {"v00009", {}},                      // etot
    {"v00010", {}},                      // walras
    {"v00011", {sets::com}},             // a
    {"v00012", {sets::com}},             // t
    {"v00013", {sets::fac}},             // xbar
    {"v00014", {}},                      // cpi
    {"v00015", {}},                      // gdp, backsolved (sagenwt: $del_Newton)
    {"v00016", {}},                      // sagenwt: gdp
}};

// The coefficients updated during a simulation: the four of the UPDATE statements and PP,
// the levels of p_PP.
inline constexpr std::array<int32_t, 5> updated_coefficients{1, 2, 3, 4, 15};

struct sage_c1_t {
  std::array<coefficient_array, numcs> c{};
  std::array<coefficient_array, numvc> v{};
  // Updated values, by coefficient number (only those of updated_coefficients are used).
  std::array<coefficient_array, numcs> u{};
  void reset() { *this = sage_c1_t{}; }
};
extern sage_c1_t store;

// The array of coefficient csno (1 to 17), of variable vcno (1 to 15) and of the updated
// values of coefficient csno.
coefficient_array& array(int32_t csno);
coefficient_array& variable(int32_t vcno);
coefficient_array& updated(int32_t csno);
// Whether coefficient csno is updated during a simulation.
bool is_updated(int32_t csno);

}  // namespace sage_c1

namespace sage_c3 {
// Points the view that carries coefficient csno's values (cvrp, cvip for MAPSEC) at its
// array; the caller has reset the views and checked the allocation. Another number stops
// ("E-Unexpected CSNO", class user).
void ssctp(int32_t csno, coefficient_views& views, std::string& errmes);
// The real view at the updated values of coefficient n, or at the values of variable n; a
// number without them leaves the views as they are.
void ssutp(int32_t n, coefficient_views& views, std::string& errmes);
void ssvtp(int32_t n, coefficient_views& views, std::string& errmes);
}  // namespace sage_c3

namespace sage_c5 {
// Allocates (doalloc) coefficient csno with the extents of its argument sets from ssz (set
// sizes by set number, mmnst of them), and fills it (doinit) with the "initialise
// coefficients" value when that is set. Already allocated, a size that does not fit, or
// no memory: stop (class allocation, status 5014) with errmes as it came in.
void ssal1c(bool doalloc, bool doinit, int32_t csno, int32_t mmnst, std::span<const int32_t> ssz,
            std::string& errmes);
// Allocates the variables and the updated values of the updated coefficients with the
// extents of their sets from ssz (those allocated already stay); the same stops as ssal1c.
void ssalvc(int32_t mmnst, std::span<const int32_t> ssz, std::string& errmes);
}  // namespace sage_c5

namespace sage_c6 {
// Frees coefficient csno when the model tables say it is allocated and clears that flag;
// sizes and extents in the tables stay.
void ssda1c(int32_t csno, std::string& errmes);
// Frees the updated values.
void ssdauc();
}  // namespace sage_c6
