// The checking run against the capacities of the model tables: tables that extra
// statements outgrow grow with their rows kept, and a row a handler never fills is not
// counted.
#include <string>
#include <vector>

#include "model_tables/set_expression_tables.h"
#include "parser/checking_run.h"
#include "parser/exs_file.h"
#include "parser_fixture.h"

namespace {

class ParserCapacities : public ParserTest {
 protected:
  // A model with one set COM of element a, one scalar coefficient X with values, and
  // tables sized exactly: `groups` statement groups, `sets` sets, `subsets` subsets.
  void small_model(int32_t groups, int32_t sets, int32_t subsets) {
    auto& tables = wnmzcom1::tables;
    wnmzcom1::allig(groups, errmes);
    wnmzcom1::allrig(groups, errmes);
    wnmzcom1::allst("p", sets, errmes);
    wnmzcom1::allss("p", subsets, errmes);
    mzbas1::mzantermnsing(sets, errmes);
    mzbas1::mzasetexparray(1, errmes);
    mzbas1::mzasetsingletonarray(1, errmes);
    mzbas1::mzasetexpstack(true, errmes);
    wnmzcom1::wnalwr("p", 1, errmes);
    wnmzcom1::wnalds("p", 1, errmes);
    wnmzcom1::allcs(1, errmes);
    wnmzcom1::allcss(1, errmes);
    tables.numst = 1;
    tables.stnam.set(1, "COM");
    tables.stpostsim.set(1, "n");
    tables.stelst.set(1, "u");
    tables.sttp.set(1, "n");
    tables.numcs = 1;
    tables.csnam.set(1, "X");
    tables.csas(1) = 'a';
    tables.cstp(1) = 'r';
    tables.cspostsim(1) = 'n';
  }
  // The checking run with the element work file open in the test's folder.
  kopa_test::outcome check() {
    const int32_t el2un = open_element_file("run.el2");
    return kopa_test::run_captured([&] { mzpeac(exsun, exsop, exsuse, true, true, el2un, errmes); });
  }
  // The actions of the EXS file, as kind and group.
  std::vector<std::string> actions() {
    std::vector<std::string> all;
    exs_file::read_actions(exsun, [&](std::string_view kind, int32_t g) { all.push_back(std::string(kind) + std::to_string(g)); },
                           errmes);
    return all;
  }
  int32_t exsun = 0;
  bool exsop = false, exsuse = false;
};

}  // namespace

TEST_F(ParserCapacities, TablesTooSmallForTheStatementsAndWhatTheyImplyGrow) {
  small_model(2, 2, 1);
  read_command_file(
      "xset A (a) ;\n"
      "xset B (a) ;\n"
      "xset C (a) ;\n"
      "xsubset A is subset of B ;\n"
      "xsubset B is subset of C ;\n");
  const auto r = check();
  ASSERT_FALSE(r.stopped) << r.out;
  EXPECT_GE(kopa_test::line_index(r, "  [Statement \"A is subset of C ;\" added by MERIX.]"), 0) << r.out;
  const auto& tables = wnmzcom1::tables;
  ASSERT_EQ(tables.numst, 4);
  ASSERT_EQ(tables.numss, 3);
  ASSERT_EQ(tables.numig, 6);
  EXPECT_GE(tables.mmnig, 6);
  EXPECT_EQ(tables.doig.size(), tables.mmnig);
  EXPECT_EQ(tables.ssios.size(), tables.mmnss);
  EXPECT_EQ(tables.ssz.size(), tables.mmnst);
  // The rows written before each growth are kept.
  EXPECT_EQ(tables.stnam(2), "A           ");
  EXPECT_EQ(tables.stnam(4), "C           ");
  EXPECT_EQ(tables.ssltsn(1), 2);
  EXPECT_EQ(tables.ssbgsn(1), 3);
  EXPECT_EQ(tables.ssltsn(3), 2);
  EXPECT_EQ(tables.ssbgsn(3), 4);
  EXPECT_EQ(tables.igtp(6), "ss");
  EXPECT_EQ(tables.igtbn(6), 3);
  EXPECT_EQ(tables.igpostsim(6), "n");
  EXPECT_EQ(actions(), (std::vector<std::string>{"st1", "st2", "st3", "ss4", "ss5", "ss6"}));
}

TEST_F(ParserCapacities, ADisplayAfterAnErrorIsNotCounted) {
  small_model(4, 2, 1);
  read_command_file(
      "xpostsim (start) ;\n"
      "xdisplay X ;\n");
  const auto r = check();
  ASSERT_TRUE(r.stopped);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(wnmzcom1::tables.numds, 0);
  EXPECT_EQ(wnmzcom1::tables.numig, 2);
}
