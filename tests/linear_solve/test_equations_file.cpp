// sage's Equations file written in each form and read back by the driver's reader; damaged
// files refused as the user's error naming the file; the names of sage's LHS columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/python_tool.h"
#include "../support/sage_system.h"
#include "header_array/creation_info.h"
#include "header_array/file_form.h"
#include "header_array/model_identity.h"
#include "linear_solve/pass_system.h"
#include "linear_solve/equations_file.h"
#include "simulation/opening_headers.h"
#include "solution_files/equations_matrix.h"
#include "solution_files/record_groups.h"
#include "solution_files/variable_headers.h"
#include "model_program/run_context.h"

namespace {

using kopa_test::SageSystemTest;

// The arrays rdeq4 fills and what it returned.
struct read_back {
  linear_solve::rdeq4_result r;
  // read fills all three arrays with -1 before the call, so a place the reader left alone still
  // shows. colptr has one place more than there are columns, for the closing pointer.
  std::vector<float> a;
  std::vector<int32_t> irn, colptr;
};

// write_file lays down the opening headers and a body, and read opens the same path again and
// hands it to rdeq4. A test on the loaded system calls load first and list_condensed_arguments_ok
// second, because the variable names and argument sets come from what those two leave behind.
class EquationsFileTest : public SageSystemTest {
 protected:
  // The condensed variables' argument counts and sets, as the driver's pass begins.
  void list_condensed_arguments_ok() {
    // Captured so that a stop shows up as a failed assertion with its text. The assertion leaves
    // only this helper, so the calling test carries on after a failure here.
    const auto r = kopa_test::run_captured(
        [&] { linear_solve::list_condensed_arguments(run_context_of_run().pass_run().names, errmes); });
    ASSERT_FALSE(r.stopped) << r.text << r.out;
  }

  // A new file in the test folder with the opening headers the run writes, then `body`.
  template <class F>
  std::string write_file(const std::string& name, const std::string& form, F&& body) {
    const bool ha = form == "ha";
    int32_t unit = 0;
    qduni2("new", unit, "TEST  ", errmes);
    bool opened = false;
    const std::string path = (dir / name).string();
    opflpn(unit, path, "new", ha ? "header" : "unformatted", opened, errmes);
    // EXPECT rather than ASSERT, since the ASSERT macros return without a value and do not compile
    // in a function that returns a string.
    EXPECT_TRUE(opened);
    wrcref(unit, "kopa test", ha ? "header" : "unformatted", errmes);
    // The identity headers are header-array headers; a "4b" file has its form header alone.
    if (ha) {
      opening_headers::write_identity_headers(unit, form, "Equations", "sage", errmes);
    } else {
      std::string wt = form;
      qdflwt("wr", unit, wt, errmes);
    }
    body(unit);
    // Kept on closing, so that read can open the path as an old file.
    clseq(unit, "keep", errmes);
    return path;
  }

  // sage's Equations file from the workspace (the matrix in column order).
  std::string write_sage(const std::string& form) {
    // The round-trip test expects exactly these back from rdeq4: the name in 8 characters, version
    // 7 and the identity in 60. Change both places together.
    kvinc1.model = fixed_field::fit("sage", 8);
    kvinc1.vers = 7;
    kvinc1.modid = fixed_field::fit("sage test identity", 60);
    const auto& mzmnz_vars = mzmnz::mzmnz_vars;
    const auto nz = static_cast<size_t>(mzmnz_vars.eqnz);
    // The spans view the workspace rather than copy it, so the file must be written before the
    // workspace changes. Each is cut to the part in use: eqnz values and rows, and one starting
    // pointer for each column. The closing pointer is not among them; the reader supplies it.
    const equations_matrix::matrix m{kvinc1.totrow, std::span<const float>(mzmnz_vars.eqcoef.data()).first(nz),
                                     std::span<const int32_t>(mzmnz_vars.eqrow.data()).first(nz),
                                     std::span<const int32_t>(kvinc5.colptr.data()).first(
                                         static_cast<size_t>(kvinc1.totcol))};
    return write_file("sage." + form, form,
                      [&](int32_t unit) { equations_matrix::write_equations_file(unit, form, m, errmes); });
  }

  // rdeq4 on the file with room for `room` values and rows from entst, columns from ptrst.
  read_back read(const std::string& path, bool ha, int32_t entst, int32_t ptrst, int32_t room, int32_t columns,
                 int32_t rows) {
    int32_t unit = 0;
    qduni2("new", unit, "EQSUN ", errmes);
    bool opened = false;
    opflpn(unit, path, "old", ha ? "header" : "unformatted", opened, errmes);
    EXPECT_TRUE(opened);
    read_back b;
    b.a.assign(static_cast<size_t>(room), -1.0f);
    b.irn.assign(static_cast<size_t>(room), -1);
    b.colptr.assign(static_cast<size_t>(columns) + 1, -1);
    // Each limit travels with the name that messages use for it: too little room for equations is
    // reported as MMTOTE, too little for values as MMNZ1.
    const linear_solve::rdeq4_capacities cap{
        {100, "MMVNME"}, {rows, "MMTOTE"}, {room, "MMNZ1"}, {room, "MMNZ"}, {columns, "MMNCOL"}};
    // entst moves the start of the values and rows, and the pointers with them. The tests here
    // leave ptrst at 1.
    b.r = linear_solve::rdeq4(unit, cap, entst, ptrst, b.a, b.irn, b.colptr, errmes);
    clseq(unit, "keep", errmes);
    return b;
  }
};

// The workspace stays unchanged after writing and serves as the reference for everything read
// back.
TEST_F(EquationsFileTest, SageFileReadsBackExactlyInEachFormAndStart) {
  load({3, 2, 2, 1});
  list_condensed_arguments_ok();
  const auto& mzmnz_vars = mzmnz::mzmnz_vars;
  const int32_t nz = mzmnz_vars.eqnz, ncol = kvinc1.totcol;
  for (const std::string form : {"ha", "4b"}) {
    const std::string path = write_sage(form);
    if (form == "ha") {
      // A check made outside this program, so a layout mistake shared by writer and reader still
      // shows.
      EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), path}), 0);
    }
    // The room is an exact fit of nz + entst - 1 places. From 5 that is nz + 4: the first four
    // must keep their -1, and the values fill 5 to nz + 4.
    for (const int32_t entst : {1, 5}) {
      SCOPED_TRACE(form + " from " + std::to_string(entst));
      read_back b;
      const auto run = kopa_test::run_captured(
          [&] { b = read(path, form == "ha", entst, 1, nz + entst - 1, ncol, kvinc1.totrow); });
      ASSERT_FALSE(run.stopped) << run.text << run.out;
      EXPECT_NE(run.out.find(" The model has " + std::to_string(ncol) + " variables and " +
                             std::to_string(kvinc1.totrow) + " equations."),
                std::string::npos)
          << run.out;
      EXPECT_EQ(b.r.model, fixed_field::fit("sage", 8));
      EXPECT_EQ(b.r.versio, 7);
      EXPECT_EQ(b.r.modeli, fixed_field::fit("sage test identity", 60));
      // Asserted, because the loop below indexes var and ncomp up to this count. The workspace
      // counts from 1 and the vectors from 0, hence v - 1.
      ASSERT_EQ(b.r.nvar, kvinc1.numcvc);
      for (int32_t v = 1; v <= kvinc1.numcvc; ++v) {
        EXPECT_EQ(b.r.var[static_cast<size_t>(v - 1)], kvinc1.cvcnam(v));
        EXPECT_EQ(b.r.ncomp[static_cast<size_t>(v - 1)], kvinc1.cvcncp(v));
      }
      EXPECT_EQ(b.r.nequat, kvinc1.totrow);
      EXPECT_EQ(b.r.totnz, nz);
      EXPECT_EQ(b.r.totnum, ncol);
      // The distance to the first value, 0 from 1 and 4 from 5. Values are compared as bit
      // patterns because == would accept 0.0 for -0.0.
      const auto off = static_cast<size_t>(entst - 1);
      // Bit for bit, and nothing written before the start.
      EXPECT_TRUE(std::equal(mzmnz_vars.eqcoef.data().begin(), mzmnz_vars.eqcoef.data().begin() + nz, b.a.begin() + off,
                             [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); }));
      EXPECT_TRUE(
          std::equal(mzmnz_vars.eqrow.data().begin(), mzmnz_vars.eqrow.data().begin() + nz, b.irn.begin() + off));
      EXPECT_TRUE(std::all_of(b.a.begin(), b.a.begin() + off, [](float x) { return x == -1.0f; }));
      // Running to ncol + 1 takes in the closing pointer. A column that starts at 1 in the
      // workspace must start at 1 + 5 - 1 = 5 when entst is 5.
      for (int32_t c = 1; c <= ncol + 1; ++c)
        ASSERT_EQ(b.colptr[static_cast<size_t>(c - 1)], kvinc5.colptr(c) + entst - 1) << "column " << c;
    }
  }
}

// A small hand-made file: two variables of 2 and 1 components, 3 equations; `m` may be
// damaged. In form `form`.
struct damage_case {
  // Also the end of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  int32_t nequat;
  std::vector<float> values;
  std::vector<int32_t> rows, colptr;
  int32_t mmtote;  // the reader's room for equations
  int32_t room;    // and for values
  // Matched against the beginning of the stop's text, since a position may follow. printed is
  // looked for anywhere in the output, and an empty one always matches.
  const char* status;
  const char* printed;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside the type. A
// failure then names the case instead of dumping its bytes.
void PrintTo(const damage_case& c, std::ostream* os) { *os << c.what; }

// Three columns need three pointers. In pointers_going_back column 2 starts at 3 but column 3 at
// 2; in pointer_past_the_values the last column starts at 9 though there are three values. The
// last two cases have consistent data and too little room: 2 for 3 equations, and 4 for 5 values.
const std::vector<damage_case> damage_cases{
    {"row_0", 3, {1, 2, 3}, {1, 0, 3}, {1, 2, 3}, 3, 8, "E--TYPE: 2", " When I = 2 IRN(I) = 0"},
    {"row_beyond_the_equations", 3, {1, 2, 3}, {1, 4, 3}, {1, 2, 3}, 3, 8, "E--TYPE: 2",
     " but number of equations is 3."},
    {"no_equations", 0, {1}, {1}, {1, 1, 2}, 3, 8, "E--TYPE: 2", "**STOP because a row is out of range."},
    {"pointer_0", 3, {1, 2, 3}, {1, 2, 3}, {0, 2, 3}, 3, 8, "E--TYPE: 2", " When I = 1 COLPTR(I) = 0"},
    {"pointers_going_back", 3, {1, 2, 3}, {1, 2, 3}, {1, 3, 2}, 3, 8, "E--TYPE: 2", " but COLPTR(I+1) = 2."},
    {"pointer_past_the_values", 3, {1, 2, 3}, {1, 2, 3}, {1, 2, 9}, 3, 8, "E--TYPE: 2",
     " When I = 3 COLPTR(I) = 9"},
    {"rows_fewer_than_values", 3, {1, 2, 3}, {1, 2}, {1, 2, 3}, 3, 8,
     "E-Header RPOS of Equations file has the wrong size",
     " %% Header \"RPOS\" holds 2 values, one for each value of header \"NONZ\", which holds 3."},
    {"pointers_fewer_than_columns", 3, {1, 2, 3}, {1, 2, 3}, {1, 2}, 3, 8,
     "E-Header CPTR of Equations file has the wrong size",
     " %% Header \"CPTR\" holds 2 values, one for each variable, of which the file has 3."},
    {"equations_below_0", -4, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 3, 8, "E-NROW below 0", ""},
    {"more_equations_than_room", 3, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, 2, 8, "E-MMTOTE too small", ""},
    {"more_values_than_room", 3, {1, 2, 3, 4, 5}, {1, 2, 3, 1, 2}, {1, 2, 3}, 3, 4, "E-Parameter value problem",
     "(Parameter problem with 'MMNZ1'.)"},
};

// An empty column (equal pointers) passes; the values from position 5 move every pointer,
// the closing one included, by 4.
TEST_F(EquationsFileTest, EmptyColumnPassesAndPointersFollowTheStart) {
  // Column 1 holds entries 1 and 2, column 2 starts where column 3 does and is therefore empty,
  // and column 3 holds entries 3 and 4. The closing pointer is 5, so a shift of 4 gives 5, 7, 7,
  // 9.
  const std::vector<std::string> var{fixed_field::fit("v", 15), fixed_field::fit("u", 15)};
  const std::vector<int32_t> ncomp{2, 1};
  const std::vector<float> values{1.5f, -2.0f, 3.0f, 0.25f};
  const std::vector<int32_t> rows{1, 3, 2, 3}, colptr{1, 3, 3};
  for (const std::string form : {"ha", "4b"}) {
    SCOPED_TRACE(form);
    const std::string path = write_file("small." + form, form, [&](int32_t unit) {
      wmodel(unit, form, fixed_field::fit("small", 8), 1, fixed_field::fit("valid", 60), errmes);
      variable_headers::wrvars(unit, form, 'c', var, ncomp, errmes);
      equations_matrix::write_matrix(unit, form, {3, values, rows, colptr}, errmes);
    });
    read_back b;
    // Room 8 is the 4 values plus the 4 places skipped before position 5.
    const auto run = kopa_test::run_captured([&] { b = read(path, form == "ha", 5, 1, 8, 3, 3); });
    ASSERT_FALSE(run.stopped) << run.text << run.out;
    EXPECT_EQ(b.colptr, (std::vector<int32_t>{5, 7, 7, 9}));
    EXPECT_EQ(std::vector<float>(b.a.begin() + 4, b.a.end()), values);
    EXPECT_EQ(std::vector<int32_t>(b.irn.begin() + 4, b.irn.end()), rows);
    EXPECT_EQ((std::vector<int32_t>{b.r.nvar, b.r.nequat, b.r.totnz, b.r.totnum}), (std::vector<int32_t>{2, 3, 4, 3}));
  }
}

// The tuple type must match what Combine produces below: the form first, then the case.
class DamagedEquationsFile : public EquationsFileTest,
                             public testing::WithParamInterface<std::tuple<std::string, damage_case>> {};

TEST_P(DamagedEquationsFile, IsRefusedAsTheUsersErrorNamingTheFile) {
  const auto& [form, c] = GetParam();
  const std::vector<std::string> var{fixed_field::fit("v", 15), fixed_field::fit("u", 15)};
  const std::vector<int32_t> ncomp{2, 1};
  const std::string path = write_file("bad." + form, form, [&](int32_t unit) {
    wmodel(unit, form, fixed_field::fit("small", 8), 1, fixed_field::fit("damaged", 60), errmes);
    variable_headers::wrvars(unit, form, 'c', var, ncomp, errmes);
    equations_matrix::write_matrix(unit, form, {c.nequat, c.values, c.rows, c.colptr}, errmes);
  });
  // Only the reading is captured, so a stop while writing the damaged file cannot be mistaken for
  // the refusal.
  const auto run = kopa_test::run_captured([&] { read(path, form == "ha", 1, 1, c.room, 3, c.mmtote); });
  ASSERT_TRUE(run.stopped) << run.out;
  EXPECT_EQ(run.exit_code, 1) << run.text;
  EXPECT_EQ(std::string(fixed_field::rtrim(run.text)).rfind(c.status, 0), 0u) << run.text;
  EXPECT_NE(run.out.find(c.printed), std::string::npos) << run.out;
  // Expected of every case, including the two that only lack room.
  EXPECT_NE(run.out.find("Equations file '" + path + "' is damaged"), std::string::npos) << run.out;
}

// Two forms by eleven cases give 22 tests, named for example ha_row_0 and 4b_pointer_0.
INSTANTIATE_TEST_SUITE_P(EachForm, DamagedEquationsFile,
                         testing::Combine(testing::Values(std::string("ha"), std::string("4b")),
                                          testing::ValuesIn(damage_cases)),
                         [](const auto& info) {
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param).what;
                         });

// A "4b" NROW record whose number does not follow four blanks.
TEST_F(EquationsFileTest, NrowRecordWithoutItsBlanksIsRefused) {
  const std::vector<std::string> var{fixed_field::fit("v", 15)};
  const std::vector<int32_t> ncomp{1};
  const std::string path = write_file("fill.4b", "4b", [&](int32_t unit) {
    wmodel(unit, "4b", fixed_field::fit("small", 8), 1, fixed_field::fit("damaged", 60), errmes);
    variable_headers::wrvars(unit, "4b", 'c', var, ncomp, errmes);
    record_groups::write_name("TEST", unit, "NROW", errmes);
    // An x stands in the first of the four blanks. The number behind them, 3 in little-endian
    // order, is valid, so the refusal can only come from the filler.
    const char rec[8] = {'x', ' ', ' ', ' ', 3, 0, 0, 0};
    ASSERT_EQ(unit_io::write_record(unit, std::as_bytes(std::span<const char>(rec))), unit_io::iostat_ok);
  });
  const auto run = kopa_test::run_captured([&] { read(path, false, 1, 1, 8, 3, 3); });
  ASSERT_TRUE(run.stopped) << run.out;
  EXPECT_EQ(run.exit_code, 1) << run.text;
  EXPECT_EQ(std::string(fixed_field::rtrim(run.text)), "E--TYPE: 2  POSITION: 115");
  EXPECT_NE(run.out.find("Equations file '" + path + "' is damaged"), std::string::npos) << run.out;
}

// The LHS columns of sage with 3 commodities, 2 factors and 2 users: x(FAC,COM) 1-6,
// z(COM,COM) 7-15, p(COM) 16-18, p_PP 19-21, y 22-24, w(FAC) 25-26, d(COM,FIN) 27-32,
// e(FIN) 33-34, etot 35, walras 36 (a, t, xbar and cpi exogenous).
TEST_F(EquationsFileTest, SageColumnsAreNamedByTheirComponents) {
  load({3, 2, 2, 1});
  list_condensed_arguments_ok();
  struct named {
    int32_t column;
    const char* label;
    const char* plain;
  };
  const auto expect_names = [&](const std::vector<named>& cases) {
    for (const auto& c : cases) {
      // With stelav true the label names set elements; with it false it gives the variable and
      // component number. The tables are new for each call, so nothing found for an earlier column
      // can help.
      for (const bool all : {true, false}) {
        linear_solve::name_tables tables;
        tables.stelav = all;
        std::string chr(128, ' ');
        int32_t lchar = 0;
        linear_solve::eqdvlh(c.column, run_context_of_run().pass_run().names, tables, chr, lchar, errmes);
        const std::string want = all ? c.label : c.plain;
        EXPECT_EQ(chr.substr(0, static_cast<size_t>(lchar)), want) << "column " << c.column;
        EXPECT_EQ(chr.size(), 128u);
        EXPECT_TRUE(std::all_of(chr.begin() + lchar, chr.end(), [](char ch) { return ch == ' '; }));
      }
    }
  };
  // The first argument runs fastest: x("fac1","com3") is component 1 + 2 * (3 - 1) = 5. Column 17
  // is the second of p, which begins at 16.
  expect_names({{1, "x(\"fac1\",\"com1\")", "Variable \"x\", component number 1"},
                {5, "x(\"fac1\",\"com3\")", "Variable \"x\", component number 5"},
                {17, "p(\"com2\")", "Variable \"p\", component number 2"},
                {35, "etot", "Variable \"etot\", component number 1"},
                {36, "walras", "Variable \"walras\", component number 1"}});
  // One past the last column, 36. The exit code is 4, unlike the 1 of a damaged file.
  const auto past_end = kopa_test::run_captured([&] {
    std::string chr(128, ' ');
    int32_t lchar = 0;
    linear_solve::eqdvlh(37, run_context_of_run().pass_run().names, {}, chr, lchar, errmes);
  });
  EXPECT_TRUE(past_end.stopped);
  EXPECT_EQ(past_end.exit_code, 4);
  EXPECT_EQ(std::string(fixed_field::rtrim(past_end.text)), "E-variable number not found");

  // p and xbar partly endogenous: p("com1") and p("com3"), then xbar("fac2"); the list
  // gives the components, not the positions within the variable.
  using sage_linear::variables::p;
  using sage_linear::variables::xbar;
  // One list serves all partly endogenous variables in variable order: p takes the first two
  // entries and xbar the third. p loses a column and xbar gains one, so the total stays 36, while
  // p_PP now starts at 18 and walras moves to 35.
  kvinc1.endcmp(p) = 2;
  kvinc1.endcmp(xbar) = 1;
  auto& endlst = kvinc5.endlst.data();
  // Grown only when too short, which keeps the assignments in bounds and leaves a longer list its
  // other entries.
  if (endlst.size() < 3) endlst.resize(3);
  endlst[0] = 1;
  endlst[1] = 3;
  endlst[2] = 2;
  expect_names({{16, "p(\"com1\")", "Variable \"p\", component number 1"},
                {17, "p(\"com3\")", "Variable \"p\", component number 3"},
                {18, "p_PP(\"com1\")", "Variable \"p_PP\", component number 1"},
                {35, "walras", "Variable \"walras\", component number 1"},
                {36, "xbar(\"fac2\")", "Variable \"xbar\", component number 2"}});
}

TEST_F(EquationsFileTest, CondensedArgumentListBeyondItsRoomStops) {
  load({3, 2, 2, 1});
  kvinc1.dcvcsn = 3;  // x and z alone need 4 argument sets
  const auto r = kopa_test::run_captured(
      [&] { linear_solve::list_condensed_arguments(run_context_of_run().pass_run().names, errmes); });
  EXPECT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_EQ(std::string(fixed_field::rtrim(r.text)), "E-DCVCSN error");
  // Both counts must stand after the stop, even that of z, whose second argument set is the fourth
  // and exceeds the room of 3.
  EXPECT_EQ(kvinc1.cvcnin(1), 2);
  EXPECT_EQ(kvinc1.cvcnin(2), 2);
}

}  // namespace
