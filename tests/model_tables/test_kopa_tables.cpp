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

// Holds the runtime's filled tables against the description object m, which set_up_model selects
// by name and the fixture supplies. One test runs open_and_fill once and then walks the global
// tables family by family: counts first, then statements, sets, subsets, coefficients, input and
// output statements, formulas and files. The tables are indexed from 1 and the description's
// vectors from 0, so the loops subtract 1 on the description side. Later checks lean on earlier
// ones, because loop bounds come from the description and are used to index the tables.
class KopaTables : public kopa_test::described_model_tables {
 protected:
  void SetUp() override { set_up_model("kopa"); }
};

TEST_F(KopaTables, RuntimeTablesHoldTheModelDescription) {
  const auto r = open_and_fill();
  // A stopped run ends the test here, because everything below reads tables that only a completed
  // filling has made.
  ASSERT_FALSE(r.stopped) << r.text << "\n" << r.out;
  for (const char* line : {" Auxiliary Statement File\n", " Auxiliary Table File\n",
                           " Auxiliary Table File was created by MERIX at 01:06:01 on 31-DEC-2019\n",
                           "[This MZ-program was created by MERIX at 01:06:01 on 31-DEC-2019.]"})
    EXPECT_THAT(r.out, HasSubstr(line)) << "missing: " << line << "\n" << r.out;
  const auto& tables = wnmzcom1::tables;
  // Sizes are brought to int32_t so that they compare with the tables' signed counters and can
  // bound the loops that count from 1.
  const auto n = [](const auto& v) { return static_cast<int32_t>(v.size()); };

  // The counts of every family, from the statement file and in the tables.
  int32_t assertions = 0;
  // An assertion is a formula whose left side is 0. The number counted this way must agree with
  // both the description's own total and the statement file's numas.
  for (const auto& f : m.formulas) assertions += f.lhs == 0;
  EXPECT_EQ(model_counts.numig, n(m.statements));
  EXPECT_EQ(tables.numig, n(m.statements));
  EXPECT_EQ(tables.tcsrig, auxwriter::total_csr(m));
  EXPECT_EQ(tables.numcs, n(m.coefficients));
  EXPECT_EQ(tables.ncsstn, auxwriter::total_arguments(m));
  EXPECT_EQ(tables.numst, n(m.sets));
  EXPECT_EQ(tables.numss, n(m.subsets));
  EXPECT_EQ(tables.numfl, n(m.files));
  EXPECT_EQ(tables.numrd, n(m.reads));
  EXPECT_EQ(tables.numwr, n(m.writes));
  EXPECT_EQ(tables.numds, n(m.displays));
  EXPECT_EQ(tables.numtr, n(m.transfers));
  EXPECT_EQ(tables.numfm, n(m.formulas));
  EXPECT_EQ(model_counts.numas, m.assertions);
  EXPECT_EQ(assertions, m.assertions);
  EXPECT_EQ(tables.numloopig, n(m.loops));
  // The flags are picked by position from 0, so these three are the first, eighth and sixteenth
  // entries of m.flags.
  EXPECT_EQ(model_counts.pgdods, m.flags[0]);
  EXPECT_EQ(model_counts.pgdowr, m.flags[7]);
  EXPECT_EQ(model_counts.pgdoas, m.flags[15]);
  // The date is compared as a 40-column field, whereas the information file's name on the next
  // line is compared without its trailing blanks.
  EXPECT_EQ(model_counts.datext, fixed_field::fit(m.id.date, 40));
  EXPECT_EQ(fixed_field::rtrim_copy(model_counts.inffil), m.id.information_file);

  // Every statement: kind, number within kind, MXI line and column, coefficient list.
  int64_t p = 1;
  // p runs on through csrig across all statements and is not reset, because the coefficient lists
  // lie end to end. Lists of 3 and 2 entries would take positions 1 to 3 and 4 to 5.
  for (int32_t ig = 1; ig <= n(m.statements); ++ig) {
    SCOPED_TRACE("statement " + std::to_string(ig));
    const auto& s = m.statements[static_cast<size_t>(ig - 1)];
    EXPECT_EQ(tables.igtp(ig), s.kind);
    EXPECT_EQ(tables.igtbn(ig), s.tbn);
    EXPECT_EQ(tables.iglno(ig), s.line);
    EXPECT_EQ(tables.igcno(ig), s.column);
    // A wrong length has to end the test: p would be out of step for this statement and all that
    // follow, and the failures after it would mean nothing.
    ASSERT_EQ(tables.ncsrig(ig), n(s.csr));
    for (int32_t k : s.csr) EXPECT_EQ(tables.csrig(p++), k);
  }

  // Sets: names, sizes, where the elements come from; the fixed sets' elements.
  int32_t fixed_elements = 0;
  // Only sets with fixed elements count here; a set filled at run time adds 0. The sum is the
  // number of texts asked for from both element lists below.
  for (const auto& s : m.sets) fixed_elements += s.fixed ? n(s.elements) : 0;
  std::string e;
  // Names are read 12 characters wide and long names 40 wide, with the same count, so one position
  // serves both lists.
  const auto names = table_file_reads::read_texts(mz_auxiliary_units.axtun, "STEL", fixed_elements, 12, e);
  const auto long_names = table_file_reads::read_texts(mz_auxiliary_units.axtun, "LSTL", fixed_elements, 40, e);
  EXPECT_EQ(e, "");
  for (int32_t i = 1; i <= n(m.sets); ++i) {
    SCOPED_TRACE("set " + std::to_string(i));
    const auto& s = m.sets[static_cast<size_t>(i - 1)];
    EXPECT_EQ(fixed_field::rtrim_copy(tables.stnam(i)), s.name);
    EXPECT_EQ(fixed_field::rtrim_copy(tables.stlb(i)), s.label);
    EXPECT_EQ(tables.stszub(i), s.size_bound);
    EXPECT_EQ(tables.stelst(i), s.fixed ? "f" : "r");
    // A set filled at run time has no entries in the two lists. Its tables give the file number
    // and header to read from, so those are checked and the element comparison is skipped.
    if (!s.fixed) {
      EXPECT_EQ(tables.stelfn(i), s.file);
      EXPECT_EQ(fixed_field::rtrim_copy(tables.stelhd(i)), s.header);
      continue;
    }
    // The loop below runs to size_bound but indexes s.elements, so the two sizes must agree before
    // it starts.
    ASSERT_EQ(n(s.elements), s.size_bound);
    for (int32_t k = 0; k < s.size_bound; ++k) {
      // stadd(i) is the position, from 1, of the set's first element in the lists. With stadd 3, k
      // = 0 gives index 2 and k = 1 gives index 3. A stadd of 0 would give -1, which becomes a
      // huge size_t and is caught by the next line.
      const auto at = static_cast<size_t>(tables.stadd(i) + k - 1);
      ASSERT_LT(at, names.size());
      EXPECT_EQ(fixed_field::rtrim_copy(names[at]), s.elements[static_cast<size_t>(k)].first);
      EXPECT_EQ(fixed_field::rtrim_copy(long_names[at]), s.elements[static_cast<size_t>(k)].second);
    }
  }
  // The program's fixed facts: sets 10 and 12 have fixed elements, 2 and 4 of them.
  EXPECT_EQ(tables.stelst(10), "f");
  // These values are written out and not taken from m, so an error shared by the description and
  // the tables would still show.
  EXPECT_EQ(tables.stszub(10), 2);
  EXPECT_EQ(tables.stelst(12), "f");
  EXPECT_EQ(tables.stszub(12), 4);

  for (int32_t i = 1; i <= n(m.subsets); ++i) {
    SCOPED_TRACE("subset " + std::to_string(i));
    const auto& s = m.subsets[static_cast<size_t>(i - 1)];
    EXPECT_EQ(tables.ssltsn(i), s.small);
    EXPECT_EQ(tables.ssbgsn(i), s.big);
    EXPECT_EQ(tables.sstp(i), std::string(1, s.how));
  }

  // Coefficients: names, labels, argument sets, range restrictions.
  for (int32_t i = 1; i <= n(m.coefficients); ++i) {
    SCOPED_TRACE("coefficient " + std::to_string(i));
    const auto& cf = m.coefficients[static_cast<size_t>(i - 1)];
    EXPECT_EQ(fixed_field::rtrim_copy(tables.csnam(i)), cf.name);
    EXPECT_EQ(fixed_field::rtrim_copy(tables.cslb(i)), cf.label);
    // The argument count is settled first, since the loop reads that many entries of csstn from
    // the coefficient's start position csstnp(i).
    ASSERT_EQ(tables.csnind(i), n(cf.args));
    for (int32_t k = 0; k < n(cf.args); ++k)
      EXPECT_EQ(tables.csstn(tables.csstnp(i) + k), cf.args[static_cast<size_t>(k)]);
    // csvrp encodes the place and the length of the range text in one number. Zero means no
    // restriction, a positive value starts a text of 3 characters and a negative one a text of 6.
    // So 4 reads positions 4 to 6, and -7 reads positions 7 to 12.
    const int32_t vr = tables.csvrp(i);
    std::string range;
    if (vr != 0) {
      const int32_t start = vr > 0 ? vr : -vr, len = vr > 0 ? 3 : 6;
      for (int32_t k = 0; k < len; ++k) range += tables.csvrst(start + k);
    }
    EXPECT_EQ(range, cf.range);
  }

  // Reads, writes and displays with their files, headers and arguments; transfers.
  const auto args_of = [&](int32_t cs, const std::vector<int32_t>& own) {
    // A statement without arguments of its own takes those its coefficient was declared with. The
    // list is then filled with zeros to seven places, so {4} becomes {4, 0, 0, 0, 0, 0, 0}.
    std::vector<int32_t> a = own.empty() ? m.coefficients[static_cast<size_t>(cs - 1)].args : own;
    a.resize(7, 0);
    return a;
  };
  for (int32_t i = 1; i <= n(m.reads); ++i) {
    SCOPED_TRACE("read " + std::to_string(i));
    const auto& rd = m.reads[static_cast<size_t>(i - 1)];
    EXPECT_EQ(tables.rdcsn(i), rd.coefficient);
    EXPECT_EQ(tables.rdfln(i), rd.file);
    EXPECT_EQ(fixed_field::rtrim_copy(tables.rdhd(i)), rd.header);
    const auto a = args_of(rd.coefficient, rd.args);
    // All seven places are compared, so the zeros in unused places are checked too. The argument
    // place is the first index and the statement the second.
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(tables.rdarg(k, i), a[static_cast<size_t>(k - 1)]) << "argument " << k;
  }
  for (int32_t i = 1; i <= n(m.writes); ++i) {
    SCOPED_TRACE("write " + std::to_string(i));
    const auto& wr = m.writes[static_cast<size_t>(i - 1)];
    EXPECT_EQ(tables.wrcsn(i), wr.coefficient);
    EXPECT_EQ(tables.wrfln(i), wr.file);
    EXPECT_EQ(fixed_field::rtrim_copy(tables.wrhd(i)), wr.header);
    const auto a = args_of(wr.coefficient, wr.args);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(tables.wrarg(k, i), a[static_cast<size_t>(k - 1)]) << "argument " << k;
  }
  for (int32_t i = 1; i <= n(m.displays); ++i) {
    SCOPED_TRACE("display " + std::to_string(i));
    const auto& ds = m.displays[static_cast<size_t>(i - 1)];
    EXPECT_EQ(tables.dscsn(i), ds.coefficient);
    const auto a = args_of(ds.coefficient, ds.args);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(tables.dsarg(k, i), a[static_cast<size_t>(k - 1)]) << "argument " << k;
  }
  for (int32_t i = 1; i <= n(m.transfers); ++i) {
    SCOPED_TRACE("transfer " + std::to_string(i));
    const auto& tr = m.transfers[static_cast<size_t>(i - 1)];
    EXPECT_EQ(tables.trfln1(i), tr.from);
    EXPECT_EQ(tables.trfln2(i), tr.to);
    EXPECT_EQ(fixed_field::rtrim_copy(tables.trhd(i)), tr.header);
  }

  // Formulas and assertions: the left side (none for an assertion), and each one's
  // statement of kind "fm" numbered as the formula.
  std::vector<int32_t> formula_statement(m.formulas.size() + 1, 0);
  // Turns the statement table round, from formula number to statement number. Slot 0 stays unused
  // because formulas count from 1, which is why the vector has one extra entry.
  for (int32_t ig = 1; ig <= n(m.statements); ++ig)
    if (tables.igtp(ig) == "fm") formula_statement[static_cast<size_t>(tables.igtbn(ig))] = ig;
  for (int32_t f = 1; f <= n(m.formulas); ++f) {
    SCOPED_TRACE("formula " + std::to_string(f));
    EXPECT_EQ(tables.fmlscn(f), m.formulas[static_cast<size_t>(f - 1)].lhs);
    // A zero left here means that no statement of kind "fm" carries this formula's number.
    EXPECT_NE(formula_statement[static_cast<size_t>(f)], 0);
  }

  // Logical files: names, old or new, form.
  for (int32_t i = 1; i <= n(m.files); ++i) {
    SCOPED_TRACE("file " + std::to_string(i));
    const auto& f = m.files[static_cast<size_t>(i - 1)];
    EXPECT_EQ(fixed_field::rtrim_copy(tables.fllnam(i)), f.name);
    EXPECT_EQ(tables.fltyp(i), f.origin);
    EXPECT_EQ(tables.flfm(i), std::string(1, f.form));
  }
}

}  // namespace
