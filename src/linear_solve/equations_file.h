// The Equations file as the linear-system driver reads it, and the names of the
// left-hand side's columns.
//
// rdeq4 reads the model identity, the variables and the matrix of the linearised
// equations (NROW, NONZ, RPOS, CPTR) in compressed-column form into the caller's arrays
// and checks every count, row number and pointer before it is used: a damaged file stops
// the run as the user's error naming the file. eqdvlh names the variable component an
// LHS column stands for. list_condensed_arguments gives the condensed variables their
// argument counts and sets, which those names need.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "linear_solve/name_tables.h"

namespace linear_solve {

// The name of LHS column colno (the endogenous components, variable after variable; a
// partly endogenous variable's in the order of its group of kvinc5.endlst) into chr (the
// caller's text of its own length, blank-padded), lchar its used length, at least 1.
// With all of `tables` it is the component's label ("x(\"fac1\",\"com3\")"), else
// 'Variable "x", component number 7'. Reads the condensed variables it is handed and the
// set tables of wnmzcom1.
void eqdvlh(int32_t colno, const condensed_names& names, const name_tables& tables, std::string& chr, int32_t& lchar,
            std::string& errmes);

// The condensed variables' arguments (cvcnin) and their sets (cvcsn) from the model's
// variables of status 'c' (wnmzcom1 numvc, vcstat, vcnind, vcstn), in order.
void list_condensed_arguments(const condensed_names& names, std::string& errmes);

// A capacity of the caller's arrays and the name under which a shortage is reported.
struct rdeq4_capacity {
  int32_t size = 0;
  std::string_view name;
};
struct rdeq4_capacities {
  rdeq4_capacity mmvnme, mmtote, llicn, llirn, mmtcol;
};
struct rdeq4_result {
  std::string model, modeli;
  int32_t versio = 0, nvar = 0, nequat = 0, totnz = 0, totnum = 0;
  std::vector<std::string> var;
  std::vector<int32_t> ncomp;
};
// Reads the Equations file open on eqsuni: values into a and row numbers into irn from
// position entst, totnum + 1 column pointers into colptr from position ptrst (they address
// the values where they were stored). Arrays are 1-based (element k-1 is entry k).
rdeq4_result rdeq4(int32_t eqsuni, const rdeq4_capacities& cap, int32_t entst, int32_t ptrst, std::span<float> a,
                   std::span<int32_t> irn, std::span<int32_t> colptr, std::string& errmes);

}  // namespace linear_solve
