// Allocators of module kvinc1 that the main program calls while it sizes the model
// tables (the module's data is the record kvinc1, command_file/kvinc1.h): the
// coefficient-to-variable list, the argument sets of variables, the
// occurrence lists, the condensed and backsolved variables with their argument sets, and
// the range restrictions of the coefficients. Each allocates once, max(1, n) entries;
// a table already allocated, or memory running out, stops with class 24200, status 5014.
// Every routine here stops on failure.
#pragma once
#include <cstdint>
#include <string>

#include "command_file/kvinc1.h"
#include "core/table_columns.h"

namespace kvinc1_alloc {
void allcmv(int32_t n1, std::string& errmes);                // csmvc, dcsmvc
void allvcs(int32_t n1, std::string& errmes);                // vcstn, dvcstn
void alloccinfo(int32_t n1, int32_t n2, std::string& errmes);  // eqoccinfo (n1); vcoccinfo, vcoccsinfo (n2)
void allcvc(int32_t n1, std::string& errmes);                // cvctp, cvcvpqtype, cvcnam, cvcncp, excmp, endcmp, shcomp, cvcnin,
                                                             // oncomp, colbfc, ovname, cvclvn
void allbvc(int32_t n1, std::string& errmes);                // bvctp, bvcnam, bvcncp, bvcnin, vclvc1, sbcomp, bvclvn
void allcvs(int32_t n1, std::string& errmes);                // cvcsn
void allbvs(int32_t n1, std::string& errmes);                // bvcsn
void alcsvr(int32_t n1, std::string& errmes);                // csvrst, dcsvrs
}  // namespace kvinc1_alloc
