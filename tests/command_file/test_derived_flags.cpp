// Derived run flags: what the run does from the model's abilities and the user's choices.
#include <gmock/gmock.h>

#include "cmf_fixture.h"
#include "command_file/derived_flags.h"
#include "command_file/run_settings.h"
#include "command_file/sim_settings.h"
#include "model_program/model_setup.h"

using testing::HasSubstr;

namespace {

// Arguments of mzpop that go in, with defaults meaning a model without abilities, statements or
// user choices. A test sets only the fields its case is about.
struct pop_in {
  bool pgdoeq = false, pgdsim = false, pgdoud = false;
  int32_t pgdocp = 0;
  bool tneq = false, tnds = false, tnwr = false, tnsm = false, tnud = false, tnas = false;
  char ceaa = ' ';
  int32_t numds = 0, numwr = 0, numtr = 0, numdso = 0, numwro = 0, numas = 0, numaso = 0;
  int32_t ndspg = 0, nwrpg = 0, naspg = 0;
};

// Results of mzpop. Several of them, such as pgdsim, svef and the three counts ending in pg, are
// also inputs that the call updates in place.
struct pop_out {
  bool pgdoeq, pgdods, pgdowr, pgdsim, pgdoud, pgdoas, doud, echall, svef;
  int32_t ndspg, nwrpg, naspg;
};

// Copies the in-out values from the input before the call, so the caller's pop_in stays unchanged
// and can be reused for a variation.
pop_out run_pop(const pop_in& in, bool svef_in = false) {
  // Zeroes the pure outputs, such as doud and echall, so no check reads an unset value.
  pop_out o{};
  o.pgdoeq = in.pgdoeq;
  o.pgdsim = in.pgdsim;
  o.pgdoud = in.pgdoud;
  o.svef = svef_in;
  o.ndspg = in.ndspg;
  o.nwrpg = in.nwrpg;
  o.naspg = in.naspg;
  std::string e(70, ' ');
  mzpop(o.pgdoeq, o.pgdods, o.pgdowr, o.pgdsim, o.pgdoud, o.pgdoas, in.pgdocp, in.tneq, in.tnds,
        in.tnwr, in.tnsm, in.tnud, in.tnas, in.ceaa, o.doud, o.echall, o.svef, in.numds, in.numwr,
        in.numtr, in.numdso, in.numwro, in.numas, in.numaso, o.ndspg, o.nwrpg, o.naspg, e);
  return o;
}

class DerivedFlags : public CmfTest {};

TEST_F(DerivedFlags, ModelWithoutEquationsNeverSimulates) {
  // The model of this program: no equations; the options cannot turn a simulation on.
  for (char ceaa : {' ', 'y', 'n'}) {
    // pgdoeq stays false here, and that alone must override the two abilities claimed below.
    pop_in in;
    in.pgdsim = true;  // even if the file claimed one were possible
    in.pgdoud = true;
    in.ceaa = ceaa;
    const pop_out o = run_pop(in, false);
    EXPECT_FALSE(o.pgdsim);
    EXPECT_FALSE(o.pgdoud);
    EXPECT_FALSE(o.doud);
    EXPECT_FALSE(o.svef) << "svef is left unchanged";
    // Without a simulation, a blank choice means echo; only an explicit 'n' turns it off.
    EXPECT_EQ(o.echall, ceaa != 'n') << ceaa;
    // The answer is also copied to the shared kvinc1, where other code can read it, so both must
    // agree.
    EXPECT_FALSE(kvinc1.pgdsim);
  }
}

TEST_F(DerivedFlags, DisplaysWritesAndAssertionsCounts) {
  // The expected flags and counts for one input. The flags tell whether something is done at all,
  // the counts how many statements there are, and the two can differ.
  struct c {
    const char* what;
    pop_in in;
    bool pgdods, pgdowr, pgdoas;
    int32_t ndspg, nwrpg, naspg;
  };
  pop_in extra_displays;  // two extra display statements, none in the model
  // numds is 2 while numdso is 0, so both displays are additions and ndspg goes from 0 to 2.
  extra_displays.numds = 2;
  pop_in transfer_only;  // no WRITE statement but a TRANSFER
  // A transfer makes pgdowr true although nwrpg stays 0, so a zero count does not mean there is
  // nothing to do.
  transfer_only.numtr = 1;
  pop_in nwr_with_transfer = transfer_only;
  nwr_with_transfer.tnwr = true;
  // Starts at 3 so that the expected 0 shows the count being cleared together with the flag.
  nwr_with_transfer.nwrpg = 3;
  pop_in model_counts;  // counts from the auxiliary file stay when nothing was added
  // With numds equal to numdso nothing was added, and the count of 4 must come back as 4, not 8.
  model_counts.numds = model_counts.numdso = model_counts.ndspg = 4;
  model_counts.numwr = model_counts.numwro = model_counts.nwrpg = 5;
  model_counts.numas = model_counts.numaso = model_counts.naspg = 7;
  pop_in nas = model_counts;
  // Switching off displays and assertions zeroes their counts, while the 5 writes are untouched.
  nas.tnas = true;
  nas.tnds = true;
  const c cases[] = {
      {"extra displays", extra_displays, true, false, false, 2, 0, 0},
      {"transfer only", transfer_only, false, true, false, 0, 0, 0},
      {"NWR with transfers", nwr_with_transfer, false, false, false, 0, 0, 0},
      {"model counts", model_counts, true, true, true, 4, 5, 7},
      {"NAS and NDS", nas, false, true, false, 0, 5, 0},
  };
  for (const c& k : cases) {
    const pop_out o = run_pop(k.in);
    EXPECT_EQ(o.pgdods, k.pgdods) << k.what;
    EXPECT_EQ(o.pgdowr, k.pgdowr) << k.what;
    EXPECT_EQ(o.pgdoas, k.pgdoas) << k.what;
    EXPECT_EQ(o.ndspg, k.ndspg) << k.what;
    EXPECT_EQ(o.nwrpg, k.nwrpg) << k.what;
    EXPECT_EQ(o.naspg, k.naspg) << k.what;
  }
}

TEST_F(DerivedFlags, SimulationUpdatesAndEcho) {
  // The base case can do everything; each block below changes one or two choices in a copy.
  pop_in sim;
  sim.pgdoeq = sim.pgdsim = sim.pgdoud = true;
  {
    const pop_out o = run_pop(sim);
    EXPECT_TRUE(o.pgdsim);
    EXPECT_TRUE(o.pgdoud);
    EXPECT_TRUE(o.doud);
    EXPECT_FALSE(o.echall) << "a simulation does not echo all activity by default";
    EXPECT_FALSE(o.svef);
    EXPECT_TRUE(kvinc1.pgdsim);
  }
  {
    pop_in in = sim;
    in.ceaa = 'y';
    in.tnud = true;
    const pop_out o = run_pop(in);
    EXPECT_TRUE(o.echall);
    // pgdoud says updates are possible and doud that they will be done, so "nud" clears only the
    // second.
    EXPECT_TRUE(o.pgdoud);
    EXPECT_FALSE(o.doud);
  }
  {
    pop_in in = sim;  // equations but no simulation
    in.tnsm = true;
    const pop_out o = run_pop(in);
    EXPECT_FALSE(o.pgdsim);
    EXPECT_FALSE(o.pgdoud);
    EXPECT_FALSE(o.doud);
    EXPECT_TRUE(o.echall);
    // svef went in as false, so skipping the simulation of a model with equations is what sets it.
    EXPECT_TRUE(o.svef);
    EXPECT_TRUE(o.pgdoeq);
  }
  {
    pop_in in = sim;  // NEQ clears everything
    in.tneq = true;
    const pop_out o = run_pop(in);
    EXPECT_FALSE(o.pgdoeq);
    EXPECT_FALSE(o.pgdsim);
    // Here svef keeps its false: once equations are dropped, the rule that sets it no longer
    // applies.
    EXPECT_FALSE(o.svef);
  }
}

TEST_F(DerivedFlags, ComplementaritiesNeedFinalUpdates) {
  pop_in in;
  in.pgdoeq = in.pgdsim = in.pgdoud = true;
  in.pgdocp = 1;
  // The stop needs all three together: a simulation, a complementarity, and final updates switched
  // off.
  in.tnud = true;
  const auto s = run_to_stop([&] { run_pop(in); });
  EXPECT_TRUE(s.stopped);
  EXPECT_EQ(s.exit_code, 1);
  EXPECT_THAT(s.out, HasSubstr("%% You must do final updates for models containing Complementarity statements."));
  EXPECT_THAT(s.out, HasSubstr("[Remove \"nud = yes ;\" from your Command file if it is there.]"));
  EXPECT_THAT(s.out, HasSubstr("E-Must do final updates when are complementarities"));

  // Without a simulation the same choices are accepted.
  in.tnsm = true;
  const pop_out o = run_pop(in);
  EXPECT_FALSE(o.doud);
}

}  // namespace
