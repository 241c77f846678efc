// sage's auxiliary files, written from its model description, read by the runtime's
// model-table phase in-process: the variable, equation, occurrence and update tables and
// the statement file's counts hold what the description says, with the numbering the
// README fixes for the generated routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/python_tool.h"
#include "described_model_tables.h"
#include "command_file/kvinc1.h"
#include "core/qdbas1.h"
#include "model_program/main_program_state.h"
#include "model_program/model_setup.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/kvcomp.h"
#include "model_tables/wnmzcom1.h"

namespace {

class SageTables : public kopa_test::described_model_tables {
 protected:
  void SetUp() override { set_up_model("sage"); }

  static std::string text(const std::string& s) { return fixed_field::rtrim_copy(s); }
  // A model of one file, sets COM and FAC and coefficients V and L over COM.
  static auxwriter::model_builder small_builder() {
    auxwriter::model_builder b;
    b.file("IN", "old");
    b.read_set("COM", "", 4, "IN", "COM");
    b.read_set("FAC", "", 4, "IN", "FAC");
    b.coefficient("V", "", {"COM"});
    b.coefficient("L", "", {"COM"});
    return b;
  }
  int32_t find(const std::vector<std::string>& names, const std::string& name) const {
    for (size_t k = 0; k < names.size(); ++k)
      if (names[k] == name) return static_cast<int32_t>(k + 1);
    ADD_FAILURE() << name << " not found";
    return 0;
  }
};

// The build writes sage's files (beside the kopa program until sage has its own), from its
// description; the table file passes the independent layout check.
TEST_F(SageTables, BuildWritesSagesFilesFromItsDescription) {
  const auto built = std::filesystem::path(KOPA_BINARY).parent_path() / "sage";
  for (const char* suffix : {".axs", ".axt"}) {
    ASSERT_TRUE(std::filesystem::exists(built.string() + suffix)) << suffix;
    EXPECT_TRUE(kopa_test::read_file(built.string() + suffix) == kopa_test::read_file((dir / "sage").string() + suffix))
        << suffix;
  }
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), (dir / "sage.axt").string()}), 0);
}

TEST_F(SageTables, RuntimeReadsTheSimulationTablesAsDescribed) {
  const auto r = open_and_fill();
  ASSERT_FALSE(r.stopped) << r.text << "\n" << r.out;
  const auto& tables = wnmzcom1::tables;
  const auto n = [](const auto& v) { return static_cast<int32_t>(v.size()); };

  // Flags and counts of the statement file.
  EXPECT_TRUE(model_counts.pgdoeq);
  EXPECT_TRUE(model_counts.pgdoud);
  EXPECT_TRUE(model_counts.pgdsim);
  EXPECT_EQ(model_counts.numvc, n(m.variables));
  EXPECT_EQ(model_counts.numeq, n(m.equations));
  EXPECT_EQ(model_counts.neqpg, n(m.equations));
  // Every variable is condensed but gdp, backsolved by the last equation, E_gdp.
  EXPECT_EQ(model_counts.tnumce, n(m.equations) - 1);
  EXPECT_EQ(kvinc1.numcvc, n(m.variables) - 1);
  EXPECT_EQ(kvinc1.numbvc, n(m.variables));
  int32_t nvcstn = 0, neqstn = 0;
  for (const auto& v : m.variables) nvcstn += n(v.args);
  for (const auto& e : m.equations) neqstn += n(e.args);
  EXPECT_EQ(model_counts.nvcstn, nvcstn);
  EXPECT_EQ(model_counts.neqstn, neqstn);
  EXPECT_EQ(model_counts.xcvcsn, nvcstn);
  EXPECT_EQ(model_counts.xbvcsn, nvcstn);
  EXPECT_EQ(tables.numvc, n(m.variables));
  EXPECT_EQ(tables.numeq, n(m.equations));
  EXPECT_EQ(tables.numud, n(m.updates));

  // The numbering the generated routines are written against (models/sage/README.md).
  const std::vector<std::string> sets{"COM", "FAC", "FIN", "LAB", "SEC"};
  const std::vector<std::string> coefficients{"VINT", "VFAC", "VFIN", "POWTAX", "MAPSEC", "VOUT",
                                              "SALES", "SFAC", "SINT", "PURCH", "TAX", "VFACTOT",
                                              "INC", "CSHR", "PP", "VLAB", "VOUTSEC"};
  const std::vector<std::string> variables{"x", "z", "p", "p_PP", "y", "w", "d",
                                           "e", "etot", "walras", "a", "t", "xbar", "cpi", "gdp"};
  const std::vector<std::string> equations{"E_x", "E_z", "E_p",  "E_pp", "E_d",  "E_e",
                                           "E_etot", "E_y", "E_w", "E_cpi", "E_gdp"};
  ASSERT_EQ(tables.numst, n(sets));
  for (int32_t k = 1; k <= tables.numst; ++k) EXPECT_EQ(text(tables.stnam(k)), sets[static_cast<size_t>(k - 1)]);
  ASSERT_EQ(tables.numcs, n(coefficients));
  for (int32_t k = 1; k <= tables.numcs; ++k)
    EXPECT_EQ(text(tables.csnam(k)), coefficients[static_cast<size_t>(k - 1)]);
  ASSERT_EQ(tables.numvc, n(variables));
  ASSERT_EQ(tables.numeq, n(equations));
  for (int32_t k = 1; k <= tables.numvc; ++k) EXPECT_EQ(text(tables.vcnam(k)), variables[static_cast<size_t>(k - 1)]);
  for (int32_t k = 1; k <= tables.numeq; ++k) EXPECT_EQ(text(tables.eqnam(k)), equations[static_cast<size_t>(k - 1)]);

  // Variables: arguments, kind of change, levels coefficient, status, and the coefficients
  // of their submatrices.
  int32_t csmv = 1;
  const auto csmvc = auxwriter::coefficients_of_variables(m);
  for (int32_t v = 1; v <= tables.numvc; ++v) {
    SCOPED_TRACE("variable " + std::to_string(v));
    const auto& x = m.variables[static_cast<size_t>(v - 1)];
    EXPECT_EQ(text(tables.vclb(v)), x.label);
    EXPECT_EQ(tables.vcstat(v), std::string(1, x.status));
    EXPECT_EQ(tables.vcbseq(v), x.backsolve_equation);
    EXPECT_EQ(tables.vctp(v), std::string(1, x.change));
    EXPECT_EQ(tables.vclev(v), x.levels);
    EXPECT_EQ(tables.vcpgch(v), "y");
    ASSERT_EQ(tables.vcnind(v), n(x.args));
    for (int32_t k = 0; k < n(x.args); ++k)
      EXPECT_EQ(tables.vcstn(tables.vcstnp(v) + k), x.args[static_cast<size_t>(k)]);
    ASSERT_EQ(tables.ncsmvc(v), n(csmvc[static_cast<size_t>(v - 1)]));
    for (int32_t k : csmvc[static_cast<size_t>(v - 1)]) EXPECT_EQ(tables.csmvc(csmv++), k);
    if (x.status == 'c') {
      EXPECT_EQ(kvinc1.cvctp(v), std::string(1, x.change));
    }
    EXPECT_EQ(kvinc1.bvctp(v), std::string(1, x.change));
  }
  EXPECT_EQ(tables.tcsmvc, csmv - 1);
  // walras is the one ordinary-change variable; p_PP the levels variable of PP.
  EXPECT_EQ(tables.vctp(find(variables, "walras")), "c");
  EXPECT_EQ(tables.vclev(find(variables, "p_PP")), find(coefficients, "PP"));
  EXPECT_EQ(tables.csiufm(find(coefficients, "PP")), 'y');
  EXPECT_EQ(tables.csiufm(find(coefficients, "VOUT")), 'n');
  EXPECT_EQ(tables.vcstat(find(variables, "gdp")), "b");
  EXPECT_EQ(tables.vcbseq(find(variables, "gdp")), find(equations, "E_gdp"));

  // Equations and the occurrence lists: EOIN lists each equation's variables (ENSB of
  // them), numbering the submatrices; VOIN/VOSI give the same occurrences by variable.
  int32_t sm = 0;
  std::vector<std::vector<int32_t>> submatrices_of(static_cast<size_t>(tables.numvc) + 1);
  for (int32_t e = 1; e <= tables.numeq; ++e) {
    SCOPED_TRACE("equation " + std::to_string(e));
    const auto& q = m.equations[static_cast<size_t>(e - 1)];
    EXPECT_EQ(text(tables.eqlb(e)), q.label);
    EXPECT_EQ(tables.eqstat(e), std::string(1, q.status));
    ASSERT_EQ(tables.eqnind(e), n(q.args));
    for (int32_t k = 0; k < n(q.args); ++k)
      EXPECT_EQ(tables.eqstn(tables.eqstnp(e) + k), q.args[static_cast<size_t>(k)]);
    ASSERT_EQ(tables.eqnsubmat(e), n(q.submatrices));
    for (const auto& s : q.submatrices) {
      ++sm;
      EXPECT_EQ(tables.eqoccinfo(sm), s.variable);
      submatrices_of[static_cast<size_t>(s.variable)].push_back(sm);
    }
  }
  ASSERT_EQ(tables.topeqoccinfo, sm);
  ASSERT_EQ(tables.topvcoccinfo, sm);
  int32_t k = 0;
  for (int32_t v = 1; v <= tables.numvc; ++v)
    for (int32_t s : submatrices_of[static_cast<size_t>(v)]) {
      ++k;
      EXPECT_EQ(tables.vcoccsinfo(k), s) << "occurrence " << k;
      // The equation of submatrix s: the one whose run in EOIN holds it.
      int32_t e = 1, last = tables.eqnsubmat(1);
      while (s > last) last += tables.eqnsubmat(++e);
      EXPECT_EQ(tables.vcoccinfo(k), e) << "occurrence " << k;
    }
  // E_etot has seven submatrices; p occurs in E_x, E_z, E_p, E_pp and E_etot.
  EXPECT_EQ(tables.eqnsubmat(find(equations, "E_etot")), 7);
  EXPECT_EQ(n(submatrices_of[static_cast<size_t>(find(variables, "p"))]), 5);
  EXPECT_EQ(tables.numceq, tables.numeq - 1);  // all but E_gdp

  // Updates: the coefficient, product kind, and the variables used (as minus their numbers).
  const std::vector<std::pair<std::string, std::vector<std::string>>> updates{
      {"VINT", {"p", "z"}}, {"VFAC", {"w", "x"}}, {"VFIN", {"p", "d"}}, {"POWTAX", {"t"}}};
  ASSERT_EQ(tables.numud, n(updates));
  for (int32_t u = 1; u <= tables.numud; ++u) {
    SCOPED_TRACE("update " + std::to_string(u));
    const auto& [coefficient, used] = updates[static_cast<size_t>(u - 1)];
    EXPECT_EQ(tables.udlscn(u), find(coefficients, coefficient));
    EXPECT_EQ(tables.udtp(u), "p");
    EXPECT_EQ(tables.csiufm(tables.udlscn(u)), 'y');
    ASSERT_EQ(tables.udncvi(u), n(used));
    for (int32_t j = 0; j < n(used); ++j)
      EXPECT_EQ(tables.udcvi(tables.udcvip(u) + j), -find(variables, used[static_cast<size_t>(j)]));
  }

  // The statements of the simulation side: one per variable, equation and update, numbered
  // within their kinds; an equation's coefficient list is what its submatrices use.
  std::vector<int32_t> next(3, 0);
  const std::vector<std::string> kinds{"vc", "eq", "ud"};
  int64_t p = 1;
  for (int32_t ig = 1; ig <= tables.numig; ++ig) {
    for (size_t j = 0; j < kinds.size(); ++j)
      if (tables.igtp(ig) == kinds[j]) {
        EXPECT_EQ(tables.igtbn(ig), ++next[j]) << "statement " << ig;
      }
    if (tables.igtp(ig) == "eq") {
      std::vector<int32_t> listed, want;
      for (int32_t j = 0; j < tables.ncsrig(ig); ++j) listed.push_back(tables.csrig(p + j));
      for (const auto& s : m.equations[static_cast<size_t>(tables.igtbn(ig) - 1)].submatrices)
        for (int32_t cs : s.coefficients)
          if (std::find(want.begin(), want.end(), cs) == want.end()) want.push_back(cs);
      EXPECT_EQ(listed, want) << "statement " << ig;
    }
    p += tables.ncsrig(ig);
  }
  EXPECT_EQ(next, (std::vector<int32_t>{tables.numvc, tables.numeq, tables.numud}));

  // The mapping MAPSEC from COM to SEC, read by elements.
  const int32_t mapsec = find(coefficients, "MAPSEC");
  EXPECT_EQ(tables.csmpdm(mapsec), find(sets, "COM"));
  EXPECT_EQ(tables.csmpcd(mapsec), find(sets, "SEC"));
  for (int32_t rd = 1; rd <= tables.numrd; ++rd)
    EXPECT_EQ(tables.rdtp(rd), tables.rdcsn(rd) == mapsec ? "e" : " ") << "read " << rd;
}

// The builder refuses variables, equations and updates that name what is not there or
// break the tables' limits.
TEST_F(SageTables, BuilderRefusesInconsistentSimulationStatements) {
  const auto fresh = [] {
    auxwriter::model_builder b = small_builder();
    b.variable("x", "", {"COM"});
    return b;
  };
  using request = void (*)(auxwriter::model_builder&);
  const std::vector<std::pair<const char*, request>> bad{
      {"variable name over 15 characters", [](auxwriter::model_builder& b) { b.variable("abcdefghijklmnop", "", {}); }},
      {"variable declared twice", [](auxwriter::model_builder& b) { b.variable("X", "", {}); }},
      {"variable named as a coefficient", [](auxwriter::model_builder& b) { b.variable("v", "", {}); }},
      {"unknown argument set", [](auxwriter::model_builder& b) { b.variable("y", "", {"REG"}); }},
      {"kind of change", [](auxwriter::model_builder& b) { b.variable("y", "", {}, 'q'); }},
      {"levels coefficient over other sets", [](auxwriter::model_builder& b) { b.variable("y", "", {"FAC"}, 'p', "L"); }},
      {"equation name over 20 characters", [](auxwriter::model_builder& b) { b.equation("E_abcdefghijklmnopqrs", "", {}, {{"x", {}}}); }},
      {"equation without variables", [](auxwriter::model_builder& b) { b.equation("E", "", {}, {}); }},
      {"unknown variable", [](auxwriter::model_builder& b) { b.equation("E", "", {}, {{"y", {}}}); }},
      {"variable twice in one equation", [](auxwriter::model_builder& b) { b.equation("E", "", {}, {{"x", {}}, {"X", {}}}); }},
      {"unknown coefficient of a submatrix", [](auxwriter::model_builder& b) { b.equation("E", "", {}, {{"x", {"W"}}}); }},
      {"update of an unknown coefficient", [](auxwriter::model_builder& b) { b.update("W", 'p', {"x"}); }},
      {"kind of update", [](auxwriter::model_builder& b) { b.update("V", 'q', {"x"}); }},
      {"update using no variable", [](auxwriter::model_builder& b) { b.update("V", 'p', {}); }},
  };
  for (const auto& [what, call] : bad) {
    auto b = fresh();
    EXPECT_THROW(call(b), std::invalid_argument) << what;
  }
  // A correct equation and update set the flags the model program checks.
  auto b = fresh();
  b.equation("E", "", {"COM"}, {{"x", {"V"}}});
  b.update("V", 'p', {"x"});
  const auto m = b.take();
  for (const char* flag : {"PGDOEQ", "PGDOUD", "PGDSIM", "SKPSMD", "PCSHM"}) {
    const auto at = std::find(auxwriter::flag_names.begin(), auxwriter::flag_names.end(), std::string_view(flag));
    EXPECT_TRUE(m.flags[static_cast<size_t>(at - auxwriter::flag_names.begin())]) << flag;
  }
}

// A description whose flags disagree with its equations and updates is refused, naming the
// flag.
TEST_F(SageTables, FlagsMustAgreeWithEquationsAndUpdates) {
  const std::vector<std::pair<std::string, bool>> wrong{{"PGDOEQ", false}, {"PGDOUD", false}, {"PCSHM", false},
                                                        {"SKPSMD", false}, {"PGDOST", true}};
  std::ifstream in(kopa_test::model_description("sage"));
  const nlohmann::json j = nlohmann::json::parse(in);
  for (const auto& [flag, value] : wrong) {
    nlohmann::json changed = j;
    changed["flags"][flag] = value;
    try {
      auxwriter::model_from_json(changed);
      ADD_FAILURE() << flag << " accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(flag), std::string::npos) << e.what();
    }
  }
}

// sage's complementarity goes only to its second pair of files (sage_cp), as the build
// writes them; the runtime reads its integers, description and bound back.
TEST_F(SageTables, TheComplementarityHasItsOwnAuxiliaryFiles) {
  EXPECT_TRUE(m.complementarities.empty());
  const auto with = auxwriter::load_model(kopa_test::model_description("sage"), true);
  ASSERT_EQ(with.complementarities.size(), 1u);
  root = dir / "sage_cp";
  auxwriter::write_aux_files(with, root);
  const auto built = std::filesystem::path(KOPA_BINARY).parent_path() / "sage_cp";
  for (const char* suffix : {".axs", ".axt"}) {
    ASSERT_TRUE(std::filesystem::exists(built.string() + suffix)) << suffix;
    EXPECT_TRUE(kopa_test::read_file(built.string() + suffix) == kopa_test::read_file(root.string() + suffix)) << suffix;
  }
  EXPECT_EQ(kopa_test::run_python({kopa_test::har_layout_checker(), root.string() + ".axt"}), 0);

  const auto r = open_and_fill();
  ASSERT_FALSE(r.stopped) << r.text << "\n" << r.out;
  EXPECT_EQ(model_counts.numcp, 1);
  ASSERT_EQ(kvcomp_tables.numcp, 1);
  // p_PP (4) bounded below, t (12) released, over one argument set, COM (1).
  const std::vector<int32_t> expected{4, 1, 12, 1, 1, 0, 0, 0, 0, 0, 0};
  for (int32_t k = 1; k <= d1cpin; ++k) EXPECT_EQ(kvcomp_tables.cpint(k, 1), expected[static_cast<size_t>(k - 1)]) << k;
  EXPECT_EQ(text(kvcomp_tables.cpchar(1).substr(3, 20)), "PFLOOR");
  EXPECT_EQ(text(kvcomp_tables.cpchar(1).substr(23)), with.complementarities[0].label);
  EXPECT_EQ(kvcomp_tables.cpreal(1, 1), static_cast<float>(with.complementarities[0].bound));
}

// The builder refuses a complementarity whose variables cannot hold it.
TEST_F(SageTables, BuilderRefusesInconsistentComplementarities) {
  const auto fresh = [] {
    auxwriter::model_builder b = small_builder();
    b.variable("b", "", {"COM"}, 'p', "L");
    b.variable("r", "", {"COM"});
    b.variable("q", "", {"FAC"});
    return b;
  };
  const std::vector<std::pair<const char*, std::vector<std::string>>> bad{
      {"name over 10 characters", {"ABCDEFGHIJK", "b", "r"}},
      {"unknown variable", {"C", "u", "r"}},
      {"not a levels variable", {"C", "r", "b"}},
      {"released over another set", {"C", "b", "q"}},
      {"released is the bounded variable", {"C", "b", "b"}},
  };
  for (const auto& [what, words] : bad) {
    auto b = fresh();
    EXPECT_THROW(b.complementarity(words[0], "", words[1], true, 1.0, words[2]), std::invalid_argument) << what;
  }
  auto b = fresh();
  EXPECT_EQ(b.complementarity("C", "", "b", false, 2.0, "r"), 1);
  EXPECT_EQ(b.get().complementarities[0].kind, 2);
}

}  // namespace
