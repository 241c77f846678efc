// A small model for the selection tests, filled straight into the model tables: the
// sets COM (agr, man, ser), REG (north, south), FOOD (ser, agr: a subset of COM out of
// COM's order) and SFOOD (agr, a subset of FOOD and so, through FOOD, of COM); and six
// variables x(COM,REG), y(REG), z, w(REG,COM), m and t(COM,REG) with levels names
// x_l ... t_l. Standard input can be fed answers (the real terminal reader takes them).
#pragma once
#include <unistd.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/fixed_field.h"
#include "core/qdrcon.h"
#include "files/file_open.h"
#include "files/files_hooks.h"
#include "files/terminal_input.h"
#include "files/units.h"
#include "model_tables/kvinc6.h"
#include "model_tables/wnmzcom1.h"
#include "variables/variable_list.h"

#include "../support/run_state.h"
#include "../support/stdin_feed.h"
#include "../support/stops.h"
#include "../support/temp_dir.h"

namespace kopa_test {

class SelectionTest : public run_state_in_dir {
 protected:
  SelectionTest() : run_state_in_dir("variables") {}
  std::string errmes;
  std::vector<std::string> names{"x", "y", "z", "w", "m", "t"}, levels{"x_l", "y_l", "z_l", "w_l", "m_l", "t_l"};
  std::vector<int32_t> sizes{6, 2, 1, 6, 1, 6};
  std::vector<int32_t> nind{2, 1, 0, 2, 0, 2};
  std::vector<int32_t> argsets{1, 2, 2, 2, 1, 1, 2};
  variable_selection::variable_list vars;
  std::vector<int32_t> colbf;
  int32_t ncol = 22;
  // The old set of the tests: components 1, 2 and 4 of x, all of y, z and t; nothing of
  // w and m. As a pointer list and as a status string.
  std::vector<int32_t> oldcom{3, 2, 1, 0, 0, 6}, oldlis{1, 2, 4};
  std::string old_status = "yynynn" "yy" "y" "nnnnnn" "n" "yyyyyy";
  // The order in which variables are chosen.
  std::vector<int32_t> vord = std::vector<int32_t>(6, 0);
  int32_t nvch = -1;
  int saved_stdin = -1;

  void SetUp() override {
    run_state_in_dir::SetUp();
    for (auto* v : {&names, &levels})
      for (auto& n : *v) n = fixed_field::fit(n, 15);
    vars = {6, names, sizes, nind, argsets, levels};
    colbf.assign(6, 0);
    for (size_t i = 1; i < 6; ++i) colbf[i] = colbf[i - 1] + sizes[i - 1];
    fill_sets();
    saved_stdin = ::dup(0);
  }
  void TearDown() override {
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    terminal_input::reset_for_tests();
    run_state_in_dir::TearDown();
  }

  static void fill_sets() {
    auto& tables = wnmzcom1::tables;
    const std::vector<std::string> stnam{"COM", "REG", "FOOD", "SFOOD"};
    const std::vector<int32_t> ssz{3, 2, 2, 1}, stadd{1, 4, 6, 8};
    const std::vector<std::string> stel{"agr", "man", "ser", "north", "south", "ser", "agr", "agr"};
    tables.numst = tables.mmnst = 4;
    for (auto* c : {&tables.stnam, &tables.stelst, &tables.sttp, &tables.stpostsim}) c->try_allocate(4);
    for (auto* c : {&tables.ssz, &tables.stadd}) c->try_allocate(4);
    tables.stel.try_allocate(8);
    for (int32_t s = 1; s <= 4; ++s) {
      tables.stnam.set(s, stnam[s - 1]);
      tables.ssz(s) = ssz[s - 1];
      tables.stadd(s) = stadd[s - 1];
      tables.stelst.set(s, "k");
      tables.sttp.set(s, "n");
      tables.stpostsim.set(s, "n");
    }
    for (int32_t e = 1; e <= 8; ++e) tables.stel.set(e, stel[e - 1]);
    tables.numss = tables.mmnss = 2;
    for (auto* c : {&tables.ssltsn, &tables.ssbgsn}) c->try_allocate(2);
    tables.sspostsim.try_allocate(2);
    tables.ssios.try_allocate(2);
    tables.ssmpst.try_allocate(3);
    tables.ssltsn(1) = 3, tables.ssbgsn(1) = 1, tables.ssmpst(1) = 1;
    tables.ssltsn(2) = 4, tables.ssbgsn(2) = 3, tables.ssmpst(2) = 3;
    tables.ssmpst(3) = 4;
    tables.sspostsim.set(1, "n");
    tables.sspostsim.set(2, "n");
    auto& kvinc6_vars = kvinc6::kvinc6_vars;
    kvinc6_vars.ssmp.try_allocate(3);
    kvinc6_vars.dssmp = kvinc6_vars.nssmp = 3;
    kvinc6_vars.ssmp(1) = 3, kvinc6_vars.ssmp(2) = 1, kvinc6_vars.ssmp(3) = 2;
  }

  // Standard input holds `text`; answers are read from it.
  void feed(const std::string& text) { feed_stdin((dir_ / "stdin.txt").string(), text); }
  void recovery(bool on) { qdsrec(on, errmes); }
  // Answers come from a Stored-input file holding `text`.
  void stored_input(const std::string& text) {
    write_file(dir_ / "run.sti", text);
    files_register_hooks();
    int32_t u = 0;
    qduni2("begin", u, std::string_view(), errmes);
    qdunit("new", u, errmes);
    bool ok = false;
    opflpn(u, (dir_ / "run.sti").string(), "old", "formatted", ok, errmes);
    ASSERT_TRUE(ok);
    qdssti("u", u, errmes);
  }
  // Runs a call that must not stop, returning its terminal output.
  template <typename F>
  outcome run(F&& f) {
    auto r = run_captured(std::forward<F>(f));
    EXPECT_FALSE(r.stopped) << r.text << "\n" << r.out;
    return r;
  }
};

// Whether `text` occurs in the output.
inline bool has(const outcome& r, const std::string& text) { return r.out.find(text) != std::string::npos; }

}  // namespace kopa_test
