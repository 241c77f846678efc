// The once-only allocators of the kvinc1 tables, each taking at least one entry.
#include "model_tables/kvinc1_alloc.h"

#include <algorithm>

#include "command_file/kvinc1.h"
#include "model_tables/wnmzcom1.h"

namespace kvinc1_alloc {

namespace {
// A count of 0 or less becomes 1, so an empty model still gets allocated tables. The stored
// capacities are therefore no guide to whether any entries are in use.
int32_t atleast1(int32_t n) { return std::max(1, n); }
}  // namespace

void allcmv(int32_t n1, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  // The raised size is stored first and then used for the allocation, so dcsmvc matches the length
  // asked for.
  tables.dcsmvc = atleast1(n1);
  model_tables::alloc_once("ALLCMV", errmes, tables.dcsmvc, tables.csmvc);
}

void allvcs(int32_t n1, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  tables.dvcstn = atleast1(n1);
  model_tables::alloc_once("ALLVCS", errmes, tables.dvcstn, tables.vcstn);
}

// The two lists have separate sizes, and vcoccinfo and vcoccsinfo share the second: n1 = 12 with
// n2 = 0 asks for 12, 1 and 1 entries.
void alloccinfo(int32_t n1, int32_t n2, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  tables.dimeqoccinfo = atleast1(n1);
  tables.dimvcoccinfo = atleast1(n2);
  model_tables::alloc_once("ALLOCCINFO", errmes, tables.dimeqoccinfo, tables.eqoccinfo);
  model_tables::alloc_once("ALLOCCINFO", errmes, tables.dimvcoccinfo, tables.vcoccinfo, tables.vcoccsinfo);
}

// Fills the record kvinc1. The record kvinc1_tables has columns named cvctp and cvcvpqtype as
// well, and those are not touched here.
void allcvc(int32_t n1, std::string& errmes) {
  kvinc1.mmncvc = atleast1(n1);
  model_tables::alloc_once("ALLCVC", errmes, kvinc1.mmncvc, kvinc1.cvctp, kvinc1.cvcvpqtype, kvinc1.cvcnam,
                           kvinc1.cvcncp, kvinc1.excmp, kvinc1.endcmp, kvinc1.shcomp, kvinc1.cvcnin, kvinc1.oncomp,
                           kvinc1.colbfc, kvinc1.ovname, kvinc1.cvclvn);
}

// bvctp here is likewise the column of kvinc1, not the one in kvinc1_tables.
void allbvc(int32_t n1, std::string& errmes) {
  kvinc1.mmnbvc = atleast1(n1);
  model_tables::alloc_once("ALLBVC", errmes, kvinc1.mmnbvc, kvinc1.bvctp, kvinc1.bvcnam, kvinc1.bvcncp, kvinc1.bvcnin,
                           kvinc1.vclvc1, kvinc1.sbcomp, kvinc1.bvclvn);
}

void allcvs(int32_t n1, std::string& errmes) {
  kvinc1.dcvcsn = atleast1(n1);
  model_tables::alloc_once("ALLCVS", errmes, kvinc1.dcvcsn, kvinc1.cvcsn);
}

void allbvs(int32_t n1, std::string& errmes) {
  kvinc1.dbvcsn = atleast1(n1);
  model_tables::alloc_once("ALLBVS", errmes, kvinc1.dbvcsn, kvinc1.bvcsn);
}

// Unlike the condensed and backsolved lists above, this one and its capacity live in
// wnmzcom1::tables.
void alcsvr(int32_t n1, std::string& errmes) {
  auto& tables = wnmzcom1::tables;
  tables.dcsvrs = atleast1(n1);
  model_tables::alloc_once("ALCSVR", errmes, tables.dcsvrs, tables.csvrst);
}

}  // namespace kvinc1_alloc
