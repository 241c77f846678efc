// The once-only allocators of the kvinc1 tables, each taking at least one entry.
#include "model_tables/kvinc1_alloc.h"

#include <algorithm>

#include "command_file/kvinc1.h"
#include "model_tables/wnmzcom1.h"

namespace kvinc1_alloc {

namespace {
int32_t atleast1(int32_t n) { return std::max(1, n); }
}  // namespace

void allcmv(int32_t n1, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  t.dcsmvc = atleast1(n1);
  model_tables::alloc_once("ALLCMV", errmes, t.dcsmvc, t.csmvc);
}

void allvcs(int32_t n1, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  t.dvcstn = atleast1(n1);
  model_tables::alloc_once("ALLVCS", errmes, t.dvcstn, t.vcstn);
}

void alloccinfo(int32_t n1, int32_t n2, std::string& errmes) {
  auto& t = wnmzcom1::tables;
  t.dimeqoccinfo = atleast1(n1);
  t.dimvcoccinfo = atleast1(n2);
  model_tables::alloc_once("ALLOCCINFO", errmes, t.dimeqoccinfo, t.eqoccinfo);
  model_tables::alloc_once("ALLOCCINFO", errmes, t.dimvcoccinfo, t.vcoccinfo, t.vcoccsinfo);
}

void allcvc(int32_t n1, std::string& errmes) {
  auto& k = kvinc1;
  k.mmncvc = atleast1(n1);
  model_tables::alloc_once("ALLCVC", errmes, k.mmncvc, k.cvctp, k.cvcvpqtype, k.cvcnam, k.cvcncp, k.excmp, k.endcmp,
                           k.shcomp, k.cvcnin, k.oncomp, k.colbfc, k.ovname, k.cvclvn);
}

void allbvc(int32_t n1, std::string& errmes) {
  auto& k = kvinc1;
  k.mmnbvc = atleast1(n1);
  model_tables::alloc_once("ALLBVC", errmes, k.mmnbvc, k.bvctp, k.bvcnam, k.bvcncp, k.bvcnin, k.vclvc1, k.sbcomp,
                           k.bvclvn);
}

void allcvs(int32_t n1, std::string& errmes) {
  auto& k = kvinc1;
  k.dcvcsn = atleast1(n1);
  model_tables::alloc_once("ALLCVS", errmes, k.dcvcsn, k.cvcsn);
}

void allbvs(int32_t n1, std::string& errmes) {
  auto& k = kvinc1;
  k.dbvcsn = atleast1(n1);
  model_tables::alloc_once("ALLBVS", errmes, k.dbvcsn, k.bvcsn);
}

void alcsvr(int32_t n1, std::string& errmes) {
  auto& r = wnmzcom1::tables;
  r.dcsvrs = atleast1(n1);
  model_tables::alloc_once("ALCSVR", errmes, r.dcsvrs, r.csvrst);
}

}  // namespace kvinc1_alloc
