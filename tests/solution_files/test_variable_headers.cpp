// Variable description headers in both forms, VARS and VNCP read back, the kept
// variables' lists, the Equations file's sizes and the levels flags.
#include <gmock/gmock.h>

#include "header_array/classic_reads.h"
#include "header_array/classic_writes.h"
#include "core/unit_io.h"
#include "solution_files/equations_file_sizes.h"
#include "solution_files/record_groups.h"
#include "solution_files/variable_headers.h"
#include "../support/solution_tables.h"

using testing::HasSubstr;

namespace {

using kopa_test::trim;

class VariableHeaders : public kopa_test::SolutionTables {};

TEST_F(VariableHeaders, NamesAndComponentCountsReadBackInBothForms) {
  const std::vector<std::string> names{"p_x            ", "q              ", "t              "};
  const std::vector<int32_t> ncp{6, 1, 3};
  for (const bool ha : {true, false}) {
    SCOPED_TRACE(ha ? "ha" : "4b");
    const std::string file = ha ? "vars.sl4" : "vars4b.sl4";
    const int32_t w = create(file, ha);
    variable_headers::wrvars(w, ha ? "ha" : "4b", 'b', names, ncp, e);
    close(w);
    if (ha) expect_har_layout(file);
    const int32_t r = open_old(file, ha);
    const auto v = variable_headers::rdvars(r, true, ha ? "ha" : "4b", 10, "MMNVC", e);
    EXPECT_EQ(v.nvar, 3);
    EXPECT_EQ(trim(v.var[2]), "t");
    EXPECT_EQ(v.vectle, ncp);
    EXPECT_EQ(v.mmaxle, 6);
    close(r);
  }
}

// mzwcva 'b' takes the variables of status c and b (not B or o) with their own argument
// sets; 'c' only the condensed ones, without VCST and VPQT.
TEST_F(VariableHeaders, KeptVariablesOnly) {
  fill_sets();
  fill_variables();
  const int32_t w = create("kept.sl4");
  variable_headers::mzwcva('b', w, "ha", false, e);
  close(w);
  expect_har_layout("kept.sl4");
  int32_t r = open_old("kept.sl4");
  std::vector<int32_t> nind(3), sets(3);
  std::string lname(70, ' ');
  getimc(r, "VCNA", nind, 3, 1, 3, 1, lname, e);
  EXPECT_EQ(nind, (std::vector<int32_t>{2, 0, 1}));
  EXPECT_THAT(lname, HasSubstr("(condensed+backsolved)"));
  getimc(r, "VCAR", sets, 3, 1, 3, 1, lname, e);
  EXPECT_EQ(sets, (std::vector<int32_t>{1, 3, 3}));
  std::vector<std::string> st(3, " ");
  getcvc(r, "VCST", st, 3, 1, 3, 1, lname, e);
  EXPECT_EQ(st, (std::vector<std::string>{"c", "b", "b"}));
  EXPECT_EQ(lname.size(), 70u);
  EXPECT_TRUE(har_files::file_has_header(r, "VPQT"));
  close(r);

  const int32_t w2 = create("cond.sl4");
  variable_headers::mzwcva('c', w2, "ha", false, e);
  close(w2);
  r = open_old("cond.sl4");
  EXPECT_TRUE(har_files::file_has_header(r, "VCNA"));
  EXPECT_FALSE(har_files::file_has_header(r, "VCST"));
  EXPECT_FALSE(har_files::file_has_header(r, "VPQT"));
  close(r);

  std::vector<int32_t> bvcnin;
  allbvc_lists();
  variable_headers::mzbvc1(bvcnin, e);
  EXPECT_EQ(bvcnin, (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(kvinc1.bvcsn(1), 1);
  EXPECT_EQ(kvinc1.bvcsn(2), 3);
  EXPECT_EQ(kvinc1.bvcsn(3), 3);
}

TEST_F(VariableHeaders, LevelsFlagsOfKeptVariables) {
  fill_variables();
  std::vector<char> flags;
  int32_t tlval = -1;
  equations_file_sizes::mzlevc(3, flags, tlval, e);
  EXPECT_EQ(flags, (std::vector<char>{'y', 'n', 'n'}));
  EXPECT_EQ(tlval, 6);
  const auto r = kopa_test::expect_captured_stop([&] { equations_file_sizes::mzlevc(4, flags, tlval, e); });
  EXPECT_THAT(r.text, HasSubstr("E-Unexpected KBVC"));
}

// The sizes of an Equations file: EQLB missing leaves the equation labels unavailable.
TEST_F(VariableHeaders, EquationsFileSizes) {
  const int32_t w = create("model.eq4");
  const std::vector<std::string> vars{"p_x            "};
  const std::vector<int32_t> one{4}, nonz{1, 2, 3, 4, 5}, cptr{1, 2, 3}, eqar{1, 2};
  const std::vector<std::string> eqnm{"E_a         "};
  putcv(w, "VARS", vars, 1, 1, 1, 15, "vars", e);
  putiv(w, "VNCP", one, 1, 1, 1, 1, "ncp", e);
  putiv(w, "NROW", one, 1, 1, 1, 1, "rows", e);
  putiv(w, "NONZ", nonz, 5, 1, 5, 1, "nonzeros", e);
  putiv(w, "CPTR", cptr, 3, 1, 3, 1, "columns", e);
  putcv(w, "EQNM", eqnm, 1, 1, 1, 12, "equations", e);
  putiv(w, "EQAR", eqar, 2, 1, 2, 1, "arguments", e);
  close(w);
  const int32_t r = open_old("model.eq4");
  const auto s = equations_file_sizes::rdneq(r, true, "ha", e);
  EXPECT_EQ(s.nvar, 1);
  EXPECT_EQ(s.nequat, 4);
  EXPECT_EQ(s.eqnz, 5);
  EXPECT_EQ(s.numcol, 3);
  EXPECT_EQ(s.numeq, 1);
  EXPECT_EQ(s.neqstn, 2);
  EXPECT_FALSE(s.eqalav);
  EXPECT_FALSE(s.stav);
  close(r);
}

// A "4b" Equations file without EQNM: no equation names and no stop.
TEST_F(VariableHeaders, OlderFormEquationsFileWithoutEquationNames) {
  const int32_t w = create("old.eq4", false);
  const std::vector<std::string> vars{"p_x            "};
  const std::vector<int32_t> ncp{4}, nonz{1, 2, 3}, cptr{1, 2};
  variable_headers::wrvars(w, "4b", '?', vars, ncp, e);
  // NROW: its name record, then one record of four fill characters and the number.
  record_groups::write_name("TEST", w, "NROW", e);
  std::string rec = "    ";
  const int32_t rows = 9;
  rec.append(reinterpret_cast<const char*>(&rows), 4);
  ASSERT_EQ(unit_io::write_record(w, std::as_bytes(std::span<const char>(rec.data(), rec.size()))), 0);
  record_groups::write_name("TEST", w, "NONZ", e);
  record_groups::write_ints(w, nonz, e);
  record_groups::write_name("TEST", w, "CPTR", e);
  record_groups::write_ints(w, cptr, e);
  close(w);
  const int32_t r = open_old("old.eq4", false);
  const auto out = kopa_test::run_captured([&] {
    const auto s = equations_file_sizes::rdneq(r, false, "", e);
    EXPECT_EQ(s.nvar, 1);
    EXPECT_EQ(s.maxncp, 4);
    EXPECT_EQ(s.nequat, 9);
    EXPECT_EQ(s.eqnz, 3);
    EXPECT_EQ(s.numcol, 2);
    EXPECT_EQ(s.numeq, -1);
    EXPECT_EQ(s.neqstn, 0);
    EXPECT_FALSE(s.eqalav);
  });
  EXPECT_FALSE(out.stopped) << out.text;
  close(r);
}

// A "4b" Equations file whose NONZ sequence says it holds 2^31 - 1 nonzeros: the count that
// sizes the workspace is refused as damaged, naming the file and the header.
TEST_F(VariableHeaders, NonzeroCountBeyondTheFileIsRefused) {
  const int32_t w = create("big.eq4", false);
  const std::vector<std::string> vars{"p_x            "};
  const std::vector<int32_t> ncp{4};
  variable_headers::wrvars(w, "4b", '?', vars, ncp, e);
  const auto record = [&](const std::vector<int32_t>& fields) {
    std::string rec = "    ";
    for (const int32_t v : fields) rec.append(reinterpret_cast<const char*>(&v), 4);
    ASSERT_EQ(unit_io::write_record(w, std::as_bytes(std::span<const char>(rec.data(), rec.size()))), 0);
  };
  record_groups::write_name("TEST", w, "NROW", e);
  record({9});
  // One record of three values (records to come 1) whose total is damaged.
  record_groups::write_name("TEST", w, "NONZ", e);
  record({1, 2147483647, 3, 1, 2, 3});
  close(w);
  const int32_t r = open_old("big.eq4", false);
  const auto out = kopa_test::expect_captured_stop([&] { equations_file_sizes::rdneq(r, false, "", e); });
  EXPECT_EQ(out.exit_code, 1) << out.text;
  EXPECT_THAT(out.text, HasSubstr("E-Header NONZ of ")) << out.text;
  EXPECT_THAT(out.text, HasSubstr("big.eq4 counts more nonzeros than the file holds")) << out.text;
}

}  // namespace
