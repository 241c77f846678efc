// kopa's auxiliary files, written from its model description, opened and read by the
// runtime's model-table phase (naming and opening, the statement file's counts, the
// main program's sizing, checks and filling); every table is compared with the
// description it came from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "described_model_tables.h"
#include "core/qdbas1.h"
#include "core/qdrcon.h"
#include "kopa/kopa_generated.h"
#include "model_program/model_setup.h"
#include "model_program/main_program_state.h"
#include "model_tables/auxiliary_files.h"
#include "model_tables/kvinc1_alloc.h"
#include "model_tables/table_file_reads.h"
#include "model_tables/wnmzcom1.h"

using testing::HasSubstr;

namespace {

class KopaTables : public kopa_test::described_model_tables {
 protected:
  void SetUp() override { set_up_model("kopa"); }
};

TEST_F(KopaTables, RuntimeTablesHoldTheModelDescription) {
  const auto r = open_and_fill();
  ASSERT_FALSE(r.stopped) << r.text << "\n" << r.out;
  for (const char* line : {" Auxiliary Statement File\n", " Auxiliary Table File\n",
                           " Auxiliary Table File was created by MERIX at 01:06:01 on 31-DEC-2019\n",
                           "[This MZ-program was created by MERIX at 01:06:01 on 31-DEC-2019.]"})
    EXPECT_THAT(r.out, HasSubstr(line)) << "missing: " << line << "\n" << r.out;
  const auto& t = wnmzcom1::tables;
  const auto& c = model_counts;
  const auto n = [](const auto& v) { return static_cast<int32_t>(v.size()); };

  // The counts of every family, from the statement file and in the tables.
  int32_t assertions = 0;
  for (const auto& f : m.formulas) assertions += f.lhs == 0;
  EXPECT_EQ(c.numig, n(m.statements));
  EXPECT_EQ(t.numig, n(m.statements));
  EXPECT_EQ(t.tcsrig, auxwriter::total_csr(m));
  EXPECT_EQ(t.numcs, n(m.coefficients));
  EXPECT_EQ(t.ncsstn, auxwriter::total_arguments(m));
  EXPECT_EQ(t.numst, n(m.sets));
  EXPECT_EQ(t.numss, n(m.subsets));
  EXPECT_EQ(t.numfl, n(m.files));
  EXPECT_EQ(t.numrd, n(m.reads));
  EXPECT_EQ(t.numwr, n(m.writes));
  EXPECT_EQ(t.numds, n(m.displays));
  EXPECT_EQ(t.numtr, n(m.transfers));
  EXPECT_EQ(t.numfm, n(m.formulas));
  EXPECT_EQ(c.numas, m.assertions);
  EXPECT_EQ(assertions, m.assertions);
  EXPECT_EQ(t.numloopig, n(m.loops));
  EXPECT_EQ(c.pgdods, m.flags[0]);
  EXPECT_EQ(c.pgdowr, m.flags[7]);
  EXPECT_EQ(c.pgdoas, m.flags[15]);
  EXPECT_EQ(c.datext, fixed_field::fit(m.id.date, 40));
  EXPECT_EQ(fixed_field::rtrim_copy(c.inffil), m.id.information_file);

  // Every statement: kind, number within kind, MXI line and column, coefficient list.
  int64_t p = 1;
  for (int32_t ig = 1; ig <= n(m.statements); ++ig) {
    SCOPED_TRACE("statement " + std::to_string(ig));
    const auto& s = m.statements[static_cast<size_t>(ig - 1)];
    EXPECT_EQ(t.igtp(ig), s.kind);
    EXPECT_EQ(t.igtbn(ig), s.tbn);
    EXPECT_EQ(t.iglno(ig), s.line);
    EXPECT_EQ(t.igcno(ig), s.column);
    ASSERT_EQ(t.ncsrig(ig), n(s.csr));
    for (int32_t k : s.csr) EXPECT_EQ(t.csrig(p++), k);
  }

  // Sets: names, sizes, where the elements come from; the fixed sets' elements.
  int32_t fixed_elements = 0;
  for (const auto& s : m.sets) fixed_elements += s.fixed ? n(s.elements) : 0;
  std::string e;
  const auto names = table_file_reads::read_texts(mz_auxiliary_units.axtun, "STEL", fixed_elements, 12, e);
  const auto long_names = table_file_reads::read_texts(mz_auxiliary_units.axtun, "LSTL", fixed_elements, 40, e);
  EXPECT_EQ(e, "");
  for (int32_t i = 1; i <= n(m.sets); ++i) {
    SCOPED_TRACE("set " + std::to_string(i));
    const auto& s = m.sets[static_cast<size_t>(i - 1)];
    EXPECT_EQ(fixed_field::rtrim_copy(t.stnam(i)), s.name);
    EXPECT_EQ(fixed_field::rtrim_copy(t.stlb(i)), s.label);
    EXPECT_EQ(t.stszub(i), s.size_bound);
    EXPECT_EQ(t.stelst(i), s.fixed ? "f" : "r");
    if (!s.fixed) {
      EXPECT_EQ(t.stelfn(i), s.file);
      EXPECT_EQ(fixed_field::rtrim_copy(t.stelhd(i)), s.header);
      continue;
    }
    ASSERT_EQ(n(s.elements), s.size_bound);
    for (int32_t k = 0; k < s.size_bound; ++k) {
      const auto at = static_cast<size_t>(t.stadd(i) + k - 1);
      ASSERT_LT(at, names.size());
      EXPECT_EQ(fixed_field::rtrim_copy(names[at]), s.elements[static_cast<size_t>(k)].first);
      EXPECT_EQ(fixed_field::rtrim_copy(long_names[at]), s.elements[static_cast<size_t>(k)].second);
    }
  }
  // The program's fixed facts: sets 10 and 12 have fixed elements, 2 and 4 of them.
  EXPECT_EQ(t.stelst(10), "f");
  EXPECT_EQ(t.stszub(10), 2);
  EXPECT_EQ(t.stelst(12), "f");
  EXPECT_EQ(t.stszub(12), 4);

  for (int32_t i = 1; i <= n(m.subsets); ++i) {
    SCOPED_TRACE("subset " + std::to_string(i));
    const auto& s = m.subsets[static_cast<size_t>(i - 1)];
    EXPECT_EQ(t.ssltsn(i), s.small);
    EXPECT_EQ(t.ssbgsn(i), s.big);
    EXPECT_EQ(t.sstp(i), std::string(1, s.how));
  }

  // Coefficients: names, labels, argument sets, range restrictions.
  const auto& rr = wnmzcom1::tables;
  for (int32_t i = 1; i <= n(m.coefficients); ++i) {
    SCOPED_TRACE("coefficient " + std::to_string(i));
    const auto& cf = m.coefficients[static_cast<size_t>(i - 1)];
    EXPECT_EQ(fixed_field::rtrim_copy(t.csnam(i)), cf.name);
    EXPECT_EQ(fixed_field::rtrim_copy(t.cslb(i)), cf.label);
    ASSERT_EQ(t.csnind(i), n(cf.args));
    for (int32_t k = 0; k < n(cf.args); ++k) EXPECT_EQ(t.csstn(t.csstnp(i) + k), cf.args[static_cast<size_t>(k)]);
    const int32_t vr = t.csvrp(i);
    std::string range;
    if (vr != 0) {
      const int32_t start = vr > 0 ? vr : -vr, len = vr > 0 ? 3 : 6;
      for (int32_t k = 0; k < len; ++k) range += rr.csvrst(start + k);
    }
    EXPECT_EQ(range, cf.range);
  }

  // Reads, writes and displays with their files, headers and arguments; transfers.
  const auto args_of = [&](int32_t cs, const std::vector<int32_t>& own) {
    std::vector<int32_t> a = own.empty() ? m.coefficients[static_cast<size_t>(cs - 1)].args : own;
    a.resize(7, 0);
    return a;
  };
  for (int32_t i = 1; i <= n(m.reads); ++i) {
    SCOPED_TRACE("read " + std::to_string(i));
    const auto& rd = m.reads[static_cast<size_t>(i - 1)];
    EXPECT_EQ(t.rdcsn(i), rd.coefficient);
    EXPECT_EQ(t.rdfln(i), rd.file);
    EXPECT_EQ(fixed_field::rtrim_copy(t.rdhd(i)), rd.header);
    const auto a = args_of(rd.coefficient, rd.args);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(t.rdarg(k, i), a[static_cast<size_t>(k - 1)]) << "argument " << k;
  }
  for (int32_t i = 1; i <= n(m.writes); ++i) {
    SCOPED_TRACE("write " + std::to_string(i));
    const auto& wr = m.writes[static_cast<size_t>(i - 1)];
    EXPECT_EQ(t.wrcsn(i), wr.coefficient);
    EXPECT_EQ(t.wrfln(i), wr.file);
    EXPECT_EQ(fixed_field::rtrim_copy(t.wrhd(i)), wr.header);
    const auto a = args_of(wr.coefficient, wr.args);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(t.wrarg(k, i), a[static_cast<size_t>(k - 1)]) << "argument " << k;
  }
  for (int32_t i = 1; i <= n(m.displays); ++i) {
    SCOPED_TRACE("display " + std::to_string(i));
    const auto& ds = m.displays[static_cast<size_t>(i - 1)];
    EXPECT_EQ(t.dscsn(i), ds.coefficient);
    const auto a = args_of(ds.coefficient, ds.args);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(t.dsarg(k, i), a[static_cast<size_t>(k - 1)]) << "argument " << k;
  }
  for (int32_t i = 1; i <= n(m.transfers); ++i) {
    SCOPED_TRACE("transfer " + std::to_string(i));
    const auto& tr = m.transfers[static_cast<size_t>(i - 1)];
    EXPECT_EQ(t.trfln1(i), tr.from);
    EXPECT_EQ(t.trfln2(i), tr.to);
    EXPECT_EQ(fixed_field::rtrim_copy(t.trhd(i)), tr.header);
  }

  // Formulas and assertions: the left side (none for an assertion), and each one's
  // statement of kind "fm" numbered as the formula.
  std::vector<int32_t> formula_statement(m.formulas.size() + 1, 0);
  for (int32_t ig = 1; ig <= n(m.statements); ++ig)
    if (t.igtp(ig) == "fm") formula_statement[static_cast<size_t>(t.igtbn(ig))] = ig;
  for (int32_t f = 1; f <= n(m.formulas); ++f) {
    SCOPED_TRACE("formula " + std::to_string(f));
    EXPECT_EQ(t.fmlscn(f), m.formulas[static_cast<size_t>(f - 1)].lhs);
    EXPECT_NE(formula_statement[static_cast<size_t>(f)], 0);
  }

  // Logical files: names, old or new, form.
  for (int32_t i = 1; i <= n(m.files); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const auto& f = m.files[static_cast<size_t>(i - 1)];
    EXPECT_EQ(fixed_field::rtrim_copy(t.fllnam(i)), f.name);
    EXPECT_EQ(t.fltyp(i), f.origin);
    EXPECT_EQ(t.flfm(i), std::string(1, f.form));
  }
}

}  // namespace
