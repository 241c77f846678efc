// The LU file and the pivot work file: factors of real factorised matrices written and
// read back in both forms and solved with again; the refusals of foreign, mismatched and
// damaged files.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/mzdebg.h"
#include "../sparse_lu/lu_pipeline.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"
#include "core/fixed_field.h"
#include "core/qdbas1.h"
#include "core/state_registry.h"
#include "files/build_identity.h"
#include "files/closing.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/units.h"
#include "header_array/classic_writes.h"
#include "header_array/creation_info.h"
#include "header_array/file_form.h"
#include "header_array/header_array_hooks.h"
#include "header_array/seq_binary.h"
#include "linear_solve/lu_files.h"
#include "solution_files/record_groups.h"
#include "sparse_lu/older_factors.h"

namespace {

using linear_solve::lu_file_factors;
using linear_solve::lu_read_result;
using linear_solve::lu_read_target;

// The arrays of an LU file as they go on it, unchecked, so that a test can damage them.
struct raw_lu {
  // Chooses between the MA48 and the MA28 group of records in write_raw; idx and keep then hold
  // that kind's arrays.
  bool use48 = true;
  // Kept apart from a.size() so that a test can make the two disagree. A header array file has no
  // such record, so there the value goes unused.
  int32_t lunz_record = 0;  // the 4b value record of the MA48 group (IDISP(1) for MA28)
  std::vector<float> a;
  std::vector<int32_t> idx;  // IRN (MA48) or ICN (MA28)
  std::vector<int32_t> keep;
  // Written only in the ha form. A 4b file carries IDISP(1) alone, through lunz_record, so a test
  // that changes IDISP(1) has to set both.
  std::vector<int32_t> idisp;  // header MA28
  std::vector<float> rscal, cscal;
  // Decides whether write_raw puts out the scaling arrays at all; when false, rscal and cscal are
  // ignored even if filled.
  bool scaled = false;
};

// Factors of one real matrix, copied out of the workspace (which a fresh run state clears).
struct factored {
  lu_pipeline::lu_run run;
  int32_t lunz = 0;
  std::vector<float> factor_values, rscal, cscal;
  std::vector<int32_t> factor_rows, entry_columns;
  // Factorises at once and copies the first lunz entries of the values and row indices. The
  // vectors belong to this object, so they stay good across fresh_run and can be written again for
  // the next form or damage.
  explicit factored(sparse_matrices::coo_matrix m) : run(std::move(m), 0) {
    run.analyse_and_factorise();
    // INFO(4) serves as the length of the factors throughout: the copies below, IDISP(2) and the
    // NFAC of a pivot work file all use it.
    lunz = run.info(4);
    const auto a = run.a();
    const auto irn = run.irn(), jcn = run.jcn();
    factor_values.assign(a.begin(), a.begin() + lunz);
    factor_rows.assign(irn.begin(), irn.begin() + lunz);
    entry_columns.assign(jcn.begin(), jcn.end());
    // Made-up scale factors, never applied to the matrix; they are only carried through the files.
    // They change with the index, 1.01 and 1.99 for i = 1 and 1.02 and 1.98 for i = 2, so a
    // shifted or exchanged vector shows in a comparison.
    for (int32_t i = 1; i <= run.n; ++i) {
      rscal.push_back(1.0f + 0.01f * static_cast<float>(i));
      cscal.push_back(2.0f - 0.01f * static_cast<float>(i));
    }
  }
  const std::vector<float>& a() const { return factor_values; }
  const std::vector<int32_t>& irn() const { return factor_rows; }
  // The part of KEEP that goes on a file. Its length depends on the number of blocks, which is
  // itself held in KEEP at 1-based position KBLOCK + 3, hence the + 2 on a vector counted from 0.
  // The rest of the allocated array is left out.
  std::vector<int32_t> saved_keep() const {
    const sparse_lu::keep_layout lay{run.n, run.n};
    return {run.keep.begin(), run.keep.begin() + lay.saved(run.keep[static_cast<size_t>(lay.kblock() + 2)])};
  }
  // A fresh copy for each call, so one damage cannot carry over into the next case. The scaling
  // vectors are filled in either way; scaled alone decides whether they are written.
  raw_lu raw(bool scaled) const {
    raw_lu r;
    r.lunz_record = lunz;
    r.a = a();
    r.idx = irn();
    r.keep = saved_keep();
    r.scaled = scaled;
    r.rscal = rscal;
    r.cscal = cscal;
    return r;
  }
};

// x of A x = b with factors a, irn (la entries) and keep.
std::vector<float> solve_with(int32_t n, std::span<const float> a, std::span<const int32_t> irn,
                              std::span<const int32_t> keep) {
  // ma48i must run first, as it fills the controls that ma48c reads.
  sparse_lu::ma48_controls controls;
  sparse_lu::ma48i(controls, mzdebg::debg);
  // The right-hand side depends on n alone, so two calls with equal factors solve the same system
  // and their answers can be compared exactly.
  std::vector<float> b = lu_pipeline::test_rhs(n), x(static_cast<size_t>(n)), w(4 * static_cast<size_t>(n));
  std::vector<int32_t> iw(static_cast<size_t>(n));
  std::array<float, 3> error{};
  sparse_lu::ma48_info info;
  // LA is taken from a.size(), so a caller with a larger workspace has to pass just its first lunz
  // entries, with irn cut to match.
  sparse_lu::ma48c(n, n, false, 1, static_cast<int32_t>(a.size()), a, irn, keep, controls, b, x, error, w, iw, info,
                   mzdebg::debg);
  EXPECT_EQ(info(1), 0);
  return x;
}

// Fixture for writing and reading LU files in a test folder. The helpers share the folder and the
// message text e, and they go in the order create, write, close, read. After a captured stop a
// test calls fresh_run before it uses the run state again.
class LuFiles : public kopa_test::run_state_in_dir {
 protected:
  LuFiles() : run_state_in_dir("linear_solve") {}
  void SetUp() override {
    run_state_in_dir::SetUp();
    services();
  }
  // What both SetUp and fresh_run need after the run state is new: the hooks of the file and
  // header array code, and the call of qdscmp.
  void services() {
    files_register_hooks();
    header_array_register_hooks();
    qdscmp(e);
  }
  // A fresh run after a stop, the test folder kept.
  void fresh_run() {
    // The reset comes first, since the two calls after it set up state for the new run that a
    // later reset would undo.
    state_registry::reset_all();
    kopa_test::set_startup_store();
    services();
  }

  // Gets a free unit from qduni2 and opens the file on it. A failed open is recorded as a test
  // failure but does not end the helper, so the unit is returned in either case.
  int32_t open_file(const std::string& name, std::string_view status, bool ha) {
    int32_t unit = 0;
    qduni2("new", unit, "TEST  ", e);
    bool opened = false;
    opflpn(unit, path(name).string(), status, ha ? "header" : "unformatted", opened, e);
    EXPECT_TRUE(opened) << name;
    return unit;
  }
  // A new LU file of the form the run writes LU files in, with its form header.
  int32_t create(const std::string& name, std::string_view form) {
    // The form is stored in the run's settings as well as passed on, because the code under test
    // goes by the run's file type. Any form but "ha" is opened as an unformatted file.
    qdbas1_variables.programenvfilewritetype = std::string(form);
    const bool ha = form == "ha";
    const int32_t unit = open_file(name, "new", ha);
    wrcref(unit, "kopa test", ha ? "header" : "unformatted", e);
    // qdflwt gets a named string of its own, as the form arrives here as a view. The creation
    // record goes on before the form header.
    std::string f(form);
    qdflwt("wr", unit, f, e);
    return unit;
  }
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  void close(int32_t unit) { clseq(unit, "keep", e); }

  // An LU file written with ylwlu in `form`.
  std::string write_lu(std::string_view form, lu_file_factors f) {
    // The name comes from the form alone, lu_ha.lu or lu_4b.lu, so the files of the two forms lie
    // side by side in the folder.
    const std::string name = "lu_" + std::string(form) + ".lu";
    const int32_t unit = create(name, form);
    // Fills in the form that ma48_factors leaves empty; f is this function's own copy, so the
    // caller's record is unchanged.
    f.form = form;
    linear_solve::ylwlu(unit, f, e);
    close(unit);
    return name;
  }

  // An LU file holding exactly the given arrays.
  std::string write_raw(std::string_view form, const raw_lu& r, const std::string& name = "raw.lu") {
    // Bypasses ylwlu, which checks lengths, and puts out the arrays as they stand. The order and
    // labels of the records below must follow what ylrlu expects, or a test would see a refusal
    // for another reason than its damage.
    const int32_t unit = create(name, form);
    const float u = 0.1f;
    if (form == "ha") {
      putrv(unit, "UVAL", std::span<const float>(&u, 1), 1, 1, 1, 1, "Value of Harwell U parameter", e);
      // Writes a vector as a one-column real array whose stated size is the vector's real length.
      // Dropping an element therefore gives a well-formed header that disagrees with its
      // neighbours.
      auto reals = [&](std::string_view h, const std::vector<float>& v) {
        putrv(unit, h, v, static_cast<int32_t>(v.size()), 1, static_cast<int32_t>(v.size()), 1, "reals", e);
      };
      if (r.use48) {
        reals("MA48", r.a);
        record_groups::put_ints(unit, "IR48", r.idx, "ints", e);
        record_groups::put_ints(unit, "IK48", r.keep, "ints", e);
      } else {
        // MA28 factors need IDISP as a header of its own, and their index array goes under IC28
        // rather than IR48.
        record_groups::put_ints(unit, "MA28", r.idisp, "ints", e);
        reals("AE28", r.a);
        record_groups::put_ints(unit, "IC28", r.idx, "ints", e);
        record_groups::put_ints(unit, "IK28", r.keep, "ints", e);
      }
      if (r.scaled) {
        reals("RSCL", r.rscal);
        reals("CSCL", r.cscal);
      }
    } else {
      // A label record followed by an 8-byte record: four blanks, then the value's four bytes. It
      // takes the float of UVAL and the integer count alike, and v must be a 4-byte type for the
      // copy to be right.
      auto value = [&](std::string_view label, auto v) {
        record_groups::write_name("TEST", unit, label, e);
        std::array<std::byte, 8> rec{};
        std::memcpy(rec.data(), "    ", 4);
        std::memcpy(rec.data() + 4, &v, 4);
        unit_io::write_record(unit, rec);
      };
      // Writes the whole vector as one sequence from element 1, with the total taken from the
      // vector.
      auto reals = [&](const std::vector<float>& v) {
        wr1r1b(unit, static_cast<int32_t>(v.size()), v, 1, static_cast<int32_t>(v.size()), 8000, "    ", e);
      };
      value("UVAL", u);
      // The group label tells a reader which kind of factors follows. The record after it holds
      // the factor count for MA48 but IDISP(1) for MA28.
      value(r.use48 ? "MA48" : "MA28", r.lunz_record);
      reals(r.a);
      // Indices come before KEEP, and the scaling group, when there is one, comes last behind its
      // own label.
      record_groups::write_ints(unit, r.idx, e);
      record_groups::write_ints(unit, r.keep, e);
      if (r.scaled) {
        record_groups::write_name("TEST", unit, "SCAL", e);
        reals(r.rscal);
        reals(r.cscal);
      }
    }
    close(unit);
    return name;
  }

  // Room for reading an LU file of order n back.
  struct room {
    // The factor arrays and KEEP start out as -7, a value no good index or pointer has, so a test
    // can tell what a read left alone.
    std::vector<float> a, rscal, cscal;
    std::vector<int32_t> irn, icn, keep;
    // n sizes the scaling vectors and KEEP, cap the factor arrays. They are independent, so a test
    // can give more room than the file needs.
    room(int32_t n, int32_t cap)
        : a(static_cast<size_t>(cap), -7.0f),
          rscal(static_cast<size_t>(n)),
          cscal(static_cast<size_t>(n)),
          irn(static_cast<size_t>(cap), -7),
          icn(static_cast<size_t>(cap), -7),
          keep(static_cast<size_t>(sparse_lu::keep_layout::allocated(n)), -7) {}
    // The target refers to the room's own vectors, so the results appear in the room, which must
    // outlive the read and must not be resized meanwhile.
    lu_read_target target(int32_t lhscst) {
      lu_read_target t;
      // lhscst is one past the last usable entry: a room of 10 is passed as 11 and gives LLICN =
      // 10.
      t.llicn = lhscst - 1;
      t.a = a;
      t.icn = icn;
      t.ikeep1 = keep;
      t.mmnz48 = static_cast<int32_t>(a.size());
      t.irn = irn;
      t.mmtend = static_cast<int32_t>(rscal.size());
      t.rscal = rscal;
      t.cscal = cscal;
      t.lhscst = lhscst;
      return t;
    }
  };

  // Opens, reads and closes in one go. If ylrlu stops the run, the close below is not reached,
  // which is why the refusal tests start a fresh run before the next file.
  lu_read_result read_lu(const std::string& name, bool ha, std::string_view action, int32_t n, room& rm,
                         int32_t lhsnz) {
    const int32_t unit = open_file(name, "old", ha);
    const lu_read_result r =
        linear_solve::ylrlu(unit, action, n, rm.target(static_cast<int32_t>(rm.a.size()) + 1), lhsnz, e);
    close(unit);
    return r;
  }

  // Message text of 70 blanks, handed to nearly all the library calls here and shared between
  // them.
  std::string e = std::string(70, ' ');
};

// Describes the factors for ylwlu. IDISP(2) is the factor count, and KEEP is given at its full
// allocated length, leaving the writer to pick out the part to save. ICN stays empty, as only MA28
// factors use it.
lu_file_factors ma48_factors(const factored& f, std::span<const float> a, std::span<const int32_t> irn, bool scaled) {
  return {.use48 = true,
          .u = 0.1f,
          .nendog = f.run.n,
          .idisp = {1, f.lunz},
          .a = a,
          .icn = {},
          .irn = irn,
          .ikeep1 = f.run.keep,
          .scaleq = scaled,
          .rscal = f.rscal,
          .cscal = f.cscal,
          .form = {}};
}

// ---- round trips -----------------------------------------------------------------------

struct trip_case {
  // "ha" for a header array file or "4b" for an unformatted one; it also becomes part of the
  // file's name.
  const char* form;
  bool scaled;
  // "sage" and "dense" select their own matrices, and any other text gives the plain economic one
  // of order 90.
  const char* matrix;
};

// googletest finds this overload by the argument's type and uses it to show the case in its
// output.
void PrintTo(const trip_case& c, std::ostream* os) {
  *os << c.form << (c.scaled ? " scaled " : " unscaled ") << c.matrix;
}

class LuFileTrip : public LuFiles, public testing::WithParamInterface<trip_case> {};

// Takes factors from memory to file and back, and checks them at three levels: the questions asked
// before a read, the arrays entry by entry, and the solution they give.
TEST_P(LuFileTrip, Ma48FactorsReadBackSolveAsBefore) {
  const trip_case c = GetParam();
  const std::string m(c.matrix);
  const factored f(m == "sage"    ? sparse_matrices::sage_lhs(4, 2, 2)
                   : m == "dense" ? sparse_matrices::economic(200, 5, 8, 40)
                                  : sparse_matrices::economic(90, 11));
  // A negative INFO(1) is an error in the HSL routines, while a positive one is only a warning, so
  // warnings are let through.
  ASSERT_GE(f.run.info(1), 0);
  const std::vector<float> a = f.a();
  const std::vector<int32_t> irn = f.irn(), keep = f.saved_keep();
  // Solved with the factors still in memory, before anything is written, to give the answer that
  // the factors from the file must reproduce.
  const std::vector<float> before = solve_with(f.run.n, a, irn, f.run.keep);
  const std::string name = write_lu(c.form, ma48_factors(f, a, irn, c.scaled));

  {  // What the driver asks before reading.
    // Asks three questions of one open unit in a row: the kind and count of the factors, whether
    // they are scaled, and whether they are from MA48. The unit is closed again because read_lu
    // opens the file itself.
    const int32_t unit = open_file(name, "old", std::string(c.form) == "ha");
    bool use48 = false;
    int32_t lunz = -1;
    linear_solve::ylrnlu(unit, use48, lunz, e);
    EXPECT_TRUE(use48);
    EXPECT_EQ(lunz, f.lunz);
    EXPECT_EQ(linear_solve::lu_file_is_scaled(unit, e), c.scaled);
    linear_solve::require_ma48_lu_file(unit, e);
    close(unit);
  }
  // Ten entries more than needed, so the count has to come from the file and not from the size of
  // the room.
  room rm(f.run.n, f.lunz + 10);
  const auto out = kopa_test::run_captured([&] {
    const lu_read_result r = read_lu(name, std::string(c.form) == "ha", "all", f.run.n, rm, f.run.ne);
    EXPECT_TRUE(r.use48);
    EXPECT_EQ(r.idisp[1], f.lunz);
    EXPECT_EQ(r.scaleq, c.scaled);
    EXPECT_EQ(r.lhsnz, f.run.ne);  // the driver's left-hand-side entry count comes from here
  });
  ASSERT_FALSE(out.stopped) << out.text << out.out;
  EXPECT_NE(out.out.find("(Old LU decomposition read.)"), std::string::npos) << out.out;
  // The message must appear for scaled files and be absent for the others, so one comparison
  // covers both cases.
  EXPECT_EQ(out.out.find("(Equations are scaled.)") != std::string::npos, c.scaled) << out.out;
  EXPECT_EQ(std::vector<float>(rm.a.begin(), rm.a.begin() + f.lunz), a);
  EXPECT_EQ(std::vector<int32_t>(rm.irn.begin(), rm.irn.begin() + f.lunz), irn);
  // Only the saved part is compared; whatever lies behind it in the allocated array does not come
  // from the file.
  EXPECT_EQ(std::vector<int32_t>(rm.keep.begin(), rm.keep.begin() + static_cast<int64_t>(keep.size())), keep);
  if (c.scaled) {
    EXPECT_EQ(rm.rscal, f.rscal);
    EXPECT_EQ(rm.cscal, f.cscal);
  }
  const std::vector<float> after =
      solve_with(f.run.n, std::span<const float>(rm.a).first(static_cast<size_t>(f.lunz)),
                 std::span<const int32_t>(rm.irn).first(static_cast<size_t>(f.lunz)), rm.keep);
  // Exact equality is right here: the same routine works on identical numbers, so even the
  // rounding must agree.
  EXPECT_EQ(after, before);
  // Independent check against a dense solve of the original matrix. It needs a tolerance, because
  // the factors are in single precision and the two methods round differently.
  EXPECT_LT(lu_pipeline::relative_error(after, lu_pipeline::dense_solve(f.run.mat, lu_pipeline::test_rhs(f.run.n))),
            1e-4);
}

// The economic matrix runs through both forms with and without scaling; sage and dense run once in
// each form, with opposite scaling.
INSTANTIATE_TEST_SUITE_P(Forms, LuFileTrip,
                         testing::Values(trip_case{"ha", false, "economic"}, trip_case{"ha", true, "economic"},
                                         trip_case{"4b", false, "economic"}, trip_case{"4b", true, "economic"},
                                         trip_case{"ha", true, "sage"}, trip_case{"4b", false, "sage"},
                                         trip_case{"ha", false, "dense"}, trip_case{"4b", true, "dense"}),
                         [](const auto& i) {
                           // Gives names such as ha_scaled_sage and b4_unscaled_sage, which hold
                           // only the letters, digits and underscores that googletest allows.
                           return std::string(i.param.form == std::string("ha") ? "ha" : "b4") +
                                  (i.param.scaled ? "_scaled_" : "_unscaled_") + i.param.matrix;
                         });

// Older factors of diag(2, 4, 8) (one block): LENR 1, IP with the block's end negative, IQ,
// LENRL 0, LENOFF(1) < 0.
TEST_F(LuFiles, Ma28FactorsReadBackWholeOrPivotsOnly) {
  const int32_t n = 3;
  const std::vector<float> a{2.0f, 4.0f, 8.0f};
  const std::vector<int32_t> icn{1, 2, 3}, keep{1, 1, 1, 1, 2, -3, 1, 2, 3, 0, 0, 0, -1, 0, 0};
  for (const char* form : {"ha", "4b"}) {
    SCOPED_TRACE(form);
    lu_file_factors w;
    // Switches the writer to the MA28 group, which takes its indices from icn; irn stays empty.
    w.use48 = false;
    w.nendog = n;
    w.idisp = {1, 3};
    w.a = a;
    w.icn = icn;
    w.ikeep1 = keep;
    const std::string name = write_lu(form, w);
    const bool ha = std::string(form) == "ha";
    {
      const int32_t unit = open_file(name, "old", ha);
      bool use48 = true;
      int32_t lunz = 0;
      linear_solve::ylrnlu(unit, use48, lunz, e);
      EXPECT_FALSE(use48);
      // The count is 3 in both forms, though a 4b file does not store IDISP(2) in its value
      // record.
      EXPECT_EQ(lunz, 3);
      const auto refused = kopa_test::expect_captured_stop([&] { linear_solve::require_ma48_lu_file(unit, e); });
      EXPECT_EQ(refused.exit_code, 1);
      EXPECT_EQ(fixed_field::rtrim(refused.text), "E-LU not from MA48");
      EXPECT_NE(refused.out.find("Old LU file is not from MA48. So please adjust"), std::string::npos) << refused.out;
      EXPECT_NE(refused.out.find("\"M28\" flag in from your Command file and rerun this."), std::string::npos);
      // Closed before the reset, so that the file can be opened again by read_lu under the new run
      // state.
      close(unit);
      fresh_run();
    }
    // "all" brings back values, indices and KEEP; "pivot" brings back the indices and KEEP and
    // skips the values. The checks up to the branch hold for both.
    for (const char* action : {"all", "pivot"}) {
      SCOPED_TRACE(action);
      room rm(n, 10);
      lu_read_result r;
      kopa_test::run_captured([&] { r = read_lu(name, ha, action, n, rm, 3); });
      EXPECT_FALSE(r.use48);
      EXPECT_EQ(r.idisp, (std::array<int32_t, 2>{1, 3}));  // IDISP(2) of a 4b file: the length of A
      EXPECT_EQ(r.lhsnz, 3);
      EXPECT_EQ(std::vector<int32_t>(rm.icn.begin(), rm.icn.begin() + 3), icn);
      EXPECT_EQ(std::vector<int32_t>(rm.keep.begin(), rm.keep.begin() + 15), keep);
      if (std::string(action) == "pivot") {
        EXPECT_EQ(rm.a[0], -7.0f);  // values are left alone
        continue;
      }
      // ma28c takes no IDISP argument and reads it from this shared state, so the pair from the
      // file must be put there before the solve.
      ma28g::ma28g_vars.idisp = r.idisp;
      std::vector<float> rhs{2.0f, 8.0f, 4.0f}, wk(3);
      sparse_lu::ma28c(n, rm.a, 10, rm.icn, rm.keep, rhs, wk, 1);
      // The solution replaces the right-hand side: 2/2 = 1, 8/4 = 2 and 4/8 = 0.5. These are exact
      // in binary, so no tolerance is needed.
      EXPECT_EQ(rhs, (std::vector<float>{1.0f, 2.0f, 0.5f}));
    }
  }
}

// ---- refusals ----------------------------------------------------------------------------

TEST_F(LuFiles, FileOfAnotherMatrixOrAskedForPivotsIsRefused) {
  const factored f(sparse_matrices::economic(40, 3));
  const std::vector<float> a = f.a();
  const std::vector<int32_t> irn = f.irn();
  for (const char* form : {"ha", "4b"}) {
    SCOPED_TRACE(form);
    const std::string name = write_lu(form, ma48_factors(f, a, irn, false));
    const bool ha = std::string(form) == "ha";
    room rm(f.run.n, f.lunz);
    // Same N, one more entry in the current matrix.
    auto r = kopa_test::expect_captured_stop([&] { read_lu(name, ha, "all", f.run.n, rm, f.run.ne + 1); });
    EXPECT_EQ(r.exit_code, 1) << r.text;
    EXPECT_EQ(fixed_field::rtrim(r.text), "E-LHSNZ mismatch on LU file");
    EXPECT_NE(r.out.find("Cannot use this LU file since the number of LHS nonzeros when"), std::string::npos);
    // Clears what the stop left behind; the file on disk stays and is read again below.
    fresh_run();
    // "pivot" on MA48 factors: nothing read into the arrays.
    room untouched(f.run.n, f.lunz);
    // Here the entry count is right, so it is the action that is refused. The -7 values must
    // survive, which shows the refusal comes before any array is filled.
    r = kopa_test::expect_captured_stop([&] { read_lu(name, ha, "pivot", f.run.n, untouched, f.run.ne); });
    EXPECT_EQ(fixed_field::rtrim(r.text), "E-cannot read pivots from MA48 LU file");
    EXPECT_TRUE(std::ranges::all_of(untouched.a, [](float v) { return v == -7.0f; }));
    EXPECT_TRUE(std::ranges::all_of(untouched.keep, [](int32_t v) { return v == -7; }));
    fresh_run();
  }
}

// A damaged LU file: a change to the good file's arrays, or to its bytes on disk, and the
// text its refusal must hold. Every one ends the run as the user's error naming the file.
struct damage {
  const char* what;
  // Works on a private copy of the good arrays. n is the matrix order and ne its entry count, from
  // which the changes compute positions in KEEP and IRN.
  std::function<void(raw_lu&, int32_t n, int32_t ne)> change;
  // Searched for anywhere in the stop text. An empty string matches every text, which leaves the
  // exit code and the file name as the checks for that case.
  const char* text;
  // Added to the order the reader is asked for, leaving the file itself good: with N = 200 a value
  // of 1 asks for 201 rows.
  int32_t n_delta = 0;
  double truncate_to = 0.0;  // the file cut to this share of its size
};

// Position (0-based in IRN) of the first pivot-record entry of the first block with a dense
// part, as the factorisation lays it out; -1 when the factors have none.
int64_t dense_pivot_record(const raw_lu& r, int32_t n, int32_t ne) {
  const sparse_lu::keep_layout lay{n, n};
  // Reads KEEP by 1-based position, the way the layout's offsets are meant.
  auto K = [&](int64_t k) { return r.keep[static_cast<size_t>(k - 1)]; };
  // First column of the current block; it moves on by the block's order at the end of each round.
  int64_t k1 = 1;
  for (int32_t jb = 1; jb <= K(lay.kblock() + 3); ++jb) {
    const int32_t order = K(lay.nblock() + 3 * int64_t{jb}), np = K(lay.mblock() + 3 * int64_t{jb});
    if (np >= 0 && np < order) {
      // The first block starts right behind the ne matrix entries. Its slot in the table, KBLOCK +
      // 3, holds the number of blocks instead, as the loop's bound shows, so it must not be read
      // as a start.
      const int64_t start = ne + (jb == 1 ? 1 : K(lay.kblock() + 3 * int64_t{jb})) - 1;  // before FACT(1)
      // The pointer is that of the block's last column, k1 - 1 + order. mf is the second entry of
      // the block's area, and that many entries are skipped to reach the pivot record.
      const int64_t if1 = K(lay.iptrl() + k1 - 1 + order) + 1, mf = r.idx[static_cast<size_t>(start + 1)];
      if (mf > 0) return start + if1 + mf - 1;
    }
    k1 += order;
  }
  return -1;
}

const std::vector<damage>& damages() {
  // Built once and shared by both forms. The entries hold no changed data themselves, as each
  // works on the copy passed to it.
  static const std::vector<damage> d = {
      {"keep of 6N + 4 entries", [](raw_lu& r, int32_t n, int32_t) { r.keep.resize(6 * static_cast<size_t>(n) + 4); },
       "E-NIKeep1Read error"},
      {"block count changed", [](raw_lu& r, int32_t n, int32_t) { r.keep[6 * static_cast<size_t>(n) + 4] += 1; },
       "NIKeep1Read /=  6*NENDOG+2+3*nblock"},
      {"block count zero",
       [](raw_lu& r, int32_t n, int32_t) {
         // A count of zero calls for 6N + 2 entries, but the array is cut to 6N + 5 so that the
         // count itself is still on file. For N = 200 that is 1205 entries against 1202.
         r.keep[6 * static_cast<size_t>(n) + 4] = 0;
         r.keep.resize(6 * static_cast<size_t>(n) + 5);
       },
       "NIKeep1Read /=  6*NENDOG+2+3*nblock"},
      {"row index out of range", [](raw_lu& r, int32_t n, int32_t) { r.idx[3] = n + 1; }, "Row index outside"},
      {"negative row index", [](raw_lu& r, int32_t, int32_t) { r.idx[0] = -2; }, "Row index outside"},
      {"row permutation repeats", [](raw_lu& r, int32_t, int32_t) { r.keep[1] = r.keep[0]; }, "permutation"},
      {"column permutation out of range", [](raw_lu& r, int32_t n, int32_t) { r.keep[static_cast<size_t>(n)] = n + 5; },
       "permutation"},
      {"column pointer decreasing",
       [](raw_lu& r, int32_t n, int32_t) {
         // IPTRD(2) above IPTRD(3).
         std::swap(r.keep[4 * static_cast<size_t>(n) + 1], r.keep[4 * static_cast<size_t>(n) + 2]);
         // The swap alone would change nothing if the two pointers were equal. The extra 1 makes
         // the first one larger in that case too: 5 and 5 become 6 and 5.
         r.keep[4 * static_cast<size_t>(n) + 1] += 1;
       },
       "Column pointers"},
      {"off-diagonal pointer past the matrix",
       [](raw_lu& r, int32_t n, int32_t ne) { r.keep[5 * static_cast<size_t>(n) + 3] = ne + 50; }, "Column pointers"},
      {"entry count past the factors",
       [](raw_lu& r, int32_t n, int32_t) {
         // Nine past the last factor, taken from the array's actual length so that it is out of
         // range for any matrix.
         r.keep[6 * static_cast<size_t>(n) + 1] = static_cast<int32_t>(r.a.size()) + 9;
       },
       "entry count"},
      {"block order too large", [](raw_lu& r, int32_t n, int32_t) { r.keep[6 * static_cast<size_t>(n) + 2] = n + 1; },
       "Block order"},
      {"factor pointer past its block",
       [](raw_lu& r, int32_t n, int32_t) {
         // Sets the pointers of all N columns to 2^30, far past any factor array here, so the
         // outcome does not depend on how the blocks are divided.
         for (size_t j = 0; j < static_cast<size_t>(n); ++j) r.keep[2 * static_cast<size_t>(n) + j] = 1 << 30;
       },
       "Factor pointers"},
      {"A shorter than IRN", [](raw_lu& r, int32_t, int32_t) { r.a.pop_back(); }, "lunz"},
      {"IRN shorter than A", [](raw_lu& r, int32_t, int32_t) { r.idx.pop_back(); }, "N2 /= lunz"},
      {"one scaling value missing", [](raw_lu& r, int32_t, int32_t) { r.cscal.pop_back(); }, "nendog /= N3"},
      {"read for one row more", [](raw_lu&, int32_t, int32_t) {}, "NIKeep1Read", 1},
      {"read for one row less", [](raw_lu&, int32_t, int32_t) {}, "NIKeep1Read", -1},
      {"dense pivot row zero",
       [](raw_lu& r, int32_t n, int32_t ne) {
         const int64_t p = dense_pivot_record(r, n, ne);
         // Without a dense part the position would be -1 and could not be used as an index; the
         // assertion leaves this function before that.
         ASSERT_GE(p, 0) << "the factors have no dense part";
         r.idx[static_cast<size_t>(p)] = 0;
       },
       "Dense pivot record"},
      {"truncated", [](raw_lu&, int32_t, int32_t) {}, "", 0, 0.6},
  };
  return d;
}

TEST_F(LuFiles, DamagedFilesAreRefusedNamingTheFile) {
  // Forty share rows: the factors end in a dense part.
  const factored f(sparse_matrices::economic(200, 5, 8, 40));
  ASSERT_GE(f.run.info(1), 0);
  for (const char* form : {"ha", "4b"}) {
    for (const damage& d : damages()) {
      SCOPED_TRACE(std::string(form) + ": " + d.what);
      // Written with scaling, because one of the cases shortens a scaling vector and needs that
      // group on the file.
      raw_lu r = f.raw(true);
      d.change(r, f.run.n, f.run.ne);
      const std::string name = write_raw(form, r);
      // Cuts the closed file from the end: a share of 0.6 turns 10000 bytes into 6000.
      if (d.truncate_to > 0.0)
        std::filesystem::resize_file(
            path(name),
            static_cast<uintmax_t>(static_cast<double>(std::filesystem::file_size(path(name))) * d.truncate_to));
      // One row more than the matrix has, so that the case reading for N + 1 has room for it and
      // is refused because of the file, not the arrays.
      room rm(f.run.n + 1, f.lunz + 10);
      const auto out = kopa_test::expect_captured_stop(
          [&] { read_lu(name, std::string(form) == "ha", "all", f.run.n + d.n_delta, rm, f.run.ne); });
      EXPECT_EQ(out.exit_code, 1) << out.text;
      EXPECT_NE(out.text.find(d.text), std::string::npos) << out.text;
      // The name may stand in the stop text or in either output stream, so the three are searched
      // together.
      EXPECT_NE((out.text + out.out + out.err).find(path(name).filename().string()), std::string::npos)
          << out.text << out.out;
      fresh_run();
    }
  }
}

// The factor count that sizes the driver's workspace must fit in the file: a 4b file whose
// sequence of factor values says it holds 2^31 - 1 of them is refused as damaged, naming
// the file, before anything is sized by it.
TEST_F(LuFiles, FactorCountBeyondTheFileIsRefused) {
  raw_lu r;
  // The small record count is consistent with the arrays, so the total changed below is the only
  // thing out of line.
  r.lunz_record = 3;
  r.a = {2.0f, 4.0f, 8.0f};
  r.idx = {1, 2, 3};
  r.keep = {1, 2, 3};
  const std::string name = write_raw("4b", r);
  // After the name record "MA48" and its value record comes the values' first record
  // (filler, records to come, total, count, values), whose total is changed.
  std::fstream file(path(name), std::ios::in | std::ios::out | std::ios::binary);
  std::streamoff at = 0;
  // Steps from record to record until the one after the label has been passed. The label record, 4
  // + 4 + 4 bytes, moves at by 12 and sets after_name; the value record moves it by 16 and ends
  // the loop, leaving at on the values' first record.
  for (bool after_name = false;;) {
    int32_t len = 0;
    char payload[4] = {};
    file.seekg(at);
    file.read(reinterpret_cast<char*>(&len), 4);
    file.read(payload, 4);
    // Reading past the end clears good(), so a file without the label ends the test here and not
    // in an endless loop.
    ASSERT_TRUE(file.good()) << "no group MA48";
    // A record has its 4-byte length both before and after the payload, hence 8 more than len.
    at += 8 + len;
    if (after_name) break;
    after_name = len == 4 && std::string_view(payload, 4) == "MA48";
  }
  const int32_t total = 2147483647;
  // Skips the 4-byte length mark, then the filler and the records to come, 4 bytes each, to reach
  // the total.
  file.seekp(at + 4 + 8);
  file.write(reinterpret_cast<const char*>(&total), 4);
  // Closing flushes the changed bytes before the file is opened again through the run's own units.
  file.close();
  const int32_t unit = open_file(name, "old", false);
  bool use48 = false;
  int32_t lunz = 0;
  const auto out = kopa_test::expect_captured_stop([&] { linear_solve::ylrnlu(unit, use48, lunz, e); });
  EXPECT_EQ(out.exit_code, 1) << out.text;
  EXPECT_NE(out.text.find("E-Factor count beyond the file"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find(path(name).filename().string()), std::string::npos) << out.text;
}

// Older factors of diag(2, 4, 8) damaged one way at a time, read whole and for the pivots.
TEST_F(LuFiles, DamagedOlderFactorsAreRefusedNamingTheFile) {
  struct case28 {
    const char* what;
    std::function<void(raw_lu&)> change;
    const char* text;
  };
  // The positions in keep follow the layout LENR 0-2, IP 3-5, IQ 6-8, LENRL 9-11, LENOFF 12-14. So
  // keep[9] = 2 gives row 1 an L part longer than its single entry, keep[4] = 1 repeats the first
  // row, and keep[2] = 2 makes the lengths add up to 4 with only 3 factors.
  const std::vector<case28> cases = {
      {"column index out of range", [](raw_lu& r) { r.idx[1] = 4; }, "Column index outside"},
      {"L part longer than its row", [](raw_lu& r) { r.keep[9] = 2; }, "Keep array entry"},
      {"row permutation repeats", [](raw_lu& r) { r.keep[4] = 1; }, "Row permutation"},
      {"rows longer than the factors", [](raw_lu& r) { r.keep[2] = 2; }, "Row lengths"},
      {"IDISP(1) past the factors", [](raw_lu& r) { r.idisp[0] = r.lunz_record = 5; }, "IDISP out of range"},
      {"keep of 5N - 1 entries", [](raw_lu& r) { r.keep.pop_back(); }, "5*NENDOG"},
      {"fewer column indices than values", [](raw_lu& r) { r.idx.pop_back(); }, "N2 /= "},
  };
  for (const char* form : {"ha", "4b"}) {
    for (const char* action : {"all", "pivot"}) {
      for (const case28& c : cases) {
        SCOPED_TRACE(std::string(form) + " " + action + ": " + c.what);
        // Rebuilt for each case, since change works in place.
        raw_lu r;
        r.use48 = false;
        // For MA28 this is IDISP(1), the start of the factors, and not their number.
        r.lunz_record = 1;
        r.idisp = {1, 3};
        r.a = {2.0f, 4.0f, 8.0f};
        r.idx = {1, 2, 3};
        r.keep = {1, 1, 1, 1, 2, -3, 1, 2, 3, 0, 0, 0, -1, 0, 0};
        c.change(r);
        const std::string name = write_raw(form, r);
        room rm(3, 10);
        const auto out =
            kopa_test::expect_captured_stop([&] { read_lu(name, std::string(form) == "ha", action, 3, rm, 3); });
        EXPECT_EQ(out.exit_code, 1) << out.text;
        EXPECT_NE(out.text.find(c.text), std::string::npos) << out.text;
        // Only the stop text is searched here, so the refusal itself has to name the file.
        EXPECT_NE(out.text.find(name), std::string::npos) << out.text;
        fresh_run();
      }
    }
  }
}

// A file too short for the factors it is told to hold is a fault of the caller.
TEST_F(LuFiles, WriterRefusesFactorsLongerThanTheirArrays) {
  const std::vector<float> a{1.0f, 2.0f};
  // One index for two values, while IDISP(2) claims two factors. The same array serves as icn and
  // irn, so the writer meets the short array whichever kind it is told to write.
  const std::vector<int32_t> idx{1}, keep(15, 0);
  for (const bool use48 : {true, false}) {
    SCOPED_TRACE(use48);
    const lu_file_factors w{.use48 = use48,
                            .u = 0.1f,
                            .nendog = 1,
                            .idisp = {1, 2},
                            .a = a,
                            .icn = idx,
                            .irn = idx,
                            .ikeep1 = keep,
                            .scaleq = false,
                            .rscal = {},
                            .cscal = {},
                            .form = {}};
    const auto out = kopa_test::expect_captured_stop([&] { write_lu("ha", w); });
    // Code 4 marks a wrong call from within the program, in contrast to the 1 given for a damaged
    // file.
    EXPECT_EQ(out.exit_code, 4);
    EXPECT_EQ(fixed_field::rtrim(out.text), use48 ? "E-LUNZ,DimA,DimIRN error" : "E-LUNZ,DimA,DimICN error");
    fresh_run();
  }
}

// ---- pivot work file ---------------------------------------------------------------------

class PivotFile : public LuFiles {
 protected:
  // Plain unformatted file, opened without the creation record and form header that create puts on
  // an LU file.
  int32_t open_pwk(std::string_view status) { return open_file("run.pwk", status, false); }
};

TEST_F(PivotFile, FactorsReadBackAsWritten) {
  const factored f(sparse_matrices::economic(70, 9));
  const std::vector<float> a = f.a();
  const std::vector<int32_t> irn = f.irn();
  // The third array of the file: the entry map, which has one element for each of the matrix's ne
  // entries and not for each factor.
  const std::vector<int32_t>& jcn = f.entry_columns;
  for (const bool scaled : {false, true}) {
    SCOPED_TRACE(scaled);
    int32_t unit = open_pwk("new");
    // Written and read on the same unit with no close between them, so the reader has to find the
    // start of the file by itself.
    linear_solve::write_pivot_file(unit,
                                   {.n = f.run.n,
                                    .nfac = f.lunz,
                                    .lhsnz = f.run.ne,
                                    .rustp1 = false,
                                    .scaleq = scaled,
                                    .eqrow = irn,
                                    .eqcol = jcn,
                                    .ikeep1 = f.run.keep,
                                    .eqcoef = a,
                                    .rscal = f.rscal,
                                    .cscal = f.cscal,
                                    .mmi = 40,  // short records: every array takes several
                                    .mmr = 52},
                                   e);
    room rm(f.run.n, f.lunz + 5);
    // Sized by the factor count, which is more than the map needs; only its first ne elements are
    // compared.
    std::vector<int32_t> cols(static_cast<size_t>(f.lunz), 0);
    linear_solve::pivot_file_counts got;
    const auto out = kopa_test::run_captured([&] {
      // The arrays are passed by position: row indices, entry map, KEEP, values, row scaling,
      // column scaling. The first two are both integer arrays, so an exchange would compile.
      got = linear_solve::read_pivot_file(unit, f.run.n, scaled, {rm.irn, cols, rm.keep, rm.a, rm.rscal, rm.cscal}, e);
    });
    ASSERT_FALSE(out.stopped) << out.text;
    EXPECT_NE(out.out.find("(Read LU decomposition from PWK file.)"), std::string::npos);
    EXPECT_EQ(got.nfac, f.lunz);
    EXPECT_EQ(got.lhsnz, f.run.ne);
    EXPECT_EQ(std::vector<float>(rm.a.begin(), rm.a.begin() + f.lunz), a);
    EXPECT_EQ(std::vector<int32_t>(rm.irn.begin(), rm.irn.begin() + f.lunz), irn);
    EXPECT_EQ(std::vector<int32_t>(cols.begin(), cols.begin() + f.run.ne), jcn);
    const auto keep = f.saved_keep();
    EXPECT_EQ(std::vector<int32_t>(rm.keep.begin(), rm.keep.begin() + static_cast<int64_t>(keep.size())), keep);
    if (scaled) {
      EXPECT_EQ(rm.cscal, f.cscal);
    }
    close(unit);
  }
}

// A pivot work file with the given records after "PIV1".
struct pwk_damage {
  const char* what;
  // Goes on the file right after "PIV1"; anything but "MA48" is refused.
  const char* second_label;
  // The four arrays of a good file, changed in place before they are written; n gives the
  // positions in KEEP.
  std::function<void(std::vector<int32_t>& rows, std::vector<int32_t>& cols, std::vector<int32_t>& keep,
                     std::vector<float>& values, int32_t n)>
      change;
  const char* text;
};

TEST_F(PivotFile, DamagedFilesAreRefusedNamingTheFile) {
  const factored f(sparse_matrices::economic(50, 13));
  const std::vector<int32_t>& jcn = f.entry_columns;
  const std::vector<pwk_damage> cases = {
      {"second label not MA48", "MA28", [](auto&, auto&, auto&, auto&, int32_t) {}, "E-THEAD should be MA48"},
      {"keep of 6N + 4 entries", "MA48",
       [](auto&, auto&, auto& keep, auto&, int32_t n) { keep.resize(6 * static_cast<size_t>(n) + 4); }, "E-N1 problem"},
      {"block count changed", "MA48",
       [](auto&, auto&, auto& keep, auto&, int32_t n) { keep[6 * static_cast<size_t>(n) + 4] += 1; },
       "nkeep1 is not equal n1"},
      {"one value missing", "MA48", [](auto&, auto&, auto&, auto& values, int32_t) { values.pop_back(); },
       "n2 is not equal n3"},
      {"entry map out of range", "MA48",
       [](auto&, auto& cols, auto&, auto&, int32_t) { cols[2] = static_cast<int32_t>(cols.size()) + 1; },
       "Entry map outside"},
      {"row index out of range", "MA48", [](auto& rows, auto&, auto&, auto&, int32_t) { rows[1] = 0; },
       "Row index outside"},
      {"column permutation repeats", "MA48",
       [](auto&, auto&, auto& keep, auto&, int32_t n) {
         // The column permutation starts at keep[n], so this makes its second entry equal to its
         // first.
         keep[static_cast<size_t>(n) + 1] = keep[static_cast<size_t>(n)];
       },
       "permutation"},
  };
  for (const pwk_damage& d : cases) {
    SCOPED_TRACE(d.what);
    // Copies of the good arrays for this case; f is shared by the whole loop and stays unchanged.
    std::vector<int32_t> rows = f.irn(), cols(jcn.begin(), jcn.end()), keep = f.saved_keep();
    std::vector<float> values = f.a();
    d.change(rows, cols, keep, values, f.run.n);
    const int32_t unit = open_pwk("new");
    // The records go on in the order the reader takes them: two labels, row indices, entry map,
    // "IKP1", KEEP, the values and "LH2 ". A change of order would be refused for its labels and
    // hide the damage under test.
    for (const char* label : {"PIV1", d.second_label}) record_groups::write_name("TEST", unit, label, e);
    record_groups::write_ints(unit, rows, e);
    record_groups::write_ints(unit, cols, e);
    record_groups::write_name("TEST", unit, "IKP1", e);
    record_groups::write_ints(unit, keep, e);
    wr1r1b(unit, static_cast<int32_t>(values.size()), values, 1, static_cast<int32_t>(values.size()), 8000, "    ", e);
    record_groups::write_name("TEST", unit, "LH2 ", e);
    room rm(f.run.n, f.lunz + 5);
    std::vector<int32_t> c2(static_cast<size_t>(f.lunz));
    const auto out = kopa_test::expect_captured_stop([&] {
      // Read as unscaled, so no scaling records are needed on the file and the two scaling arrays
      // may be empty.
      linear_solve::read_pivot_file(unit, f.run.n, false, {rm.irn, c2, rm.keep, rm.a, {}, {}}, e);
    });
    EXPECT_EQ(out.exit_code, 1) << out.text;
    EXPECT_NE(out.text.find(d.text), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("run.pwk"), std::string::npos) << out.text;
    // The stop leaves the unit open, and the next case needs a new run.pwk under a clean run
    // state.
    fresh_run();
  }
}

}  // namespace
